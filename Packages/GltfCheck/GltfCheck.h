// What glTF binary content must be before assimp reads it: assimp trusts the references inside a file
// (a skin without its matrices, an index past a buffer, a joint past its skin) and crashes on them. The
// check is structural only; it reads no mesh. Accepted: one binary buffer in the file, views and
// accessors inside it (no sparse accessors, no morph targets), triangle primitives, skins with their
// matrices, node trees, animations of nodes, pictures inside the buffer, and no extensions.
#pragma once
#include <string>

namespace Graphics {

// false (with the reason) for content that does not pass.
bool CheckGltf(const std::string& bytes, std::string* reason);

}  // namespace Graphics
