// Models made of boxes, described a box a line ("<word> <file> <min x y z> <max x y z> <0xAARRGGBB>", the
// game's space); the lines that name one file add their boxes to one model, written as glTF binary
// content through GltfWriter.h.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "Description.h"
#include "GltfWriter.h"

namespace DataMaker {

class BoxModels {
public:
    // The model's meshes hang from a root node of this name when one is given, so that a clip moving it
    // moves the whole model.
    explicit BoxModels(std::string root = "") : m_root(std::move(root)) {}

    bool Add(const Description& d, const Line& line) {
        float v[6];
        long long colour = 0;
        if (!d.Box(line, v, &colour)) return false;
        const gltf::BoxPiece piece{{v[0], v[1], v[2]}, {v[3], v[4], v[5]}, static_cast<uint32_t>(colour)};
        for (auto& [file, pieces] : m_models)
            if (file == line.words[1]) {
                pieces.push_back(piece);
                return true;
            }
        m_models.emplace_back(line.words[1], std::vector<gltf::BoxPiece>{piece});
        return true;
    }

    // The models in the order their files were first named.
    bool Write(const Description& d, std::vector<Output>* outputs) const {
        for (const auto& [file, pieces] : m_models) {
            std::string bytes = gltf::Write(gltf::BoxModel(pieces, m_root.empty() ? "box" : m_root + " box", m_root));
            if (bytes.empty()) return d.Fail(0, file + ": the model does not hold together");
            outputs->push_back(Output{file, std::move(bytes)});
        }
        return true;
    }

private:
    std::string m_root;
    std::vector<std::pair<std::string, std::vector<gltf::BoxPiece>>> m_models;
};

}  // namespace DataMaker
