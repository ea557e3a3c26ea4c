// SDL makes the whole surface that a BMP file's header announces before it reads a pixel, so a file of a
// few bytes could ask for gigabytes. The loaders ask here first.
#pragma once
#include <string>

namespace Platform {

// Whether the header (the file's first bytes; fields past them count as zero, as SDL reads them) announces
// no more than a file of that size can give: plain rows must all be in the file, a run-length picture
// (whose runs may end early) has at most kMostRlePixels pixels. What is not a BMP header counts as
// credible: SDL refuses it.
constexpr long long kMostRlePixels = 1LL << 24;
bool BmpSizeCredible(const std::string& head, long long fileSize);
// The same for a file by its path; a file that cannot be read counts as credible too.
bool BmpFileSizeCredible(const std::string& path);

}  // namespace Platform
