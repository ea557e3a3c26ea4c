// bmpmaker: writes pictures as 24-bit BMP files (TGA for a name ending in ".tga") from their description.
//   bmpmaker <description> <output folder>
//   picture <file below the folder> <width> <height> <top colour 0xRRGGBB> <bottom colour 0xRRGGBB>
// A picture is a vertical blend of its two colours with a lighter frame a twentieth of its height inside.
#include <cstdio>
#include "Description.h"
#include "TgaWriter.h"
#include "tools/common/BmpWriter.h"

namespace {

std::string Picture(const std::string& file, int width, int height, uint32_t top, uint32_t bottom) {
    const int frame = height / 20;
    const auto pixel = [&](int x, int y) {
        uint32_t c = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = (top >> shift) & 0xFF, b = (bottom >> shift) & 0xFF;
            int v = a + (b - a) * y / (height > 1 ? height - 1 : 1);
            const bool onFrame = (x == frame || x == width - 1 - frame || y == frame || y == height - 1 - frame);
            if (onFrame) v = 255 - (255 - v) / 3;
            c |= static_cast<uint32_t>(v) << shift;
        }
        return c;
    };
    const bool tga = file.size() > 4 && file.compare(file.size() - 4, 4, ".tga") == 0;
    return tga ? TgaWriter::Tga24(width, height, pixel) : BmpWriter::Bmp24(width, height, pixel);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bmpmaker <description> <output folder>\n");
        return 2;
    }
    DataMaker::Description d("bmpmaker");
    if (!d.Read(argv[1])) return 1;
    for (const DataMaker::Line& line : d.Lines()) {
        if (line.words[0] != "picture") {
            d.Fail(line, "unknown word \"" + line.words[0] + "\"");
            return 1;
        }
        int width = 0, height = 0;
        uint32_t top = 0, bottom = 0;
        if (!d.Words(line, 6) || !d.Integer(line, 2, 1, 8192, &width) || !d.Integer(line, 3, 1, 8192, &height) ||
            !d.Integer(line, 4, 0, 0xFFFFFF, &top) || !d.Integer(line, 5, 0, 0xFFFFFF, &bottom))
            return 1;
        if (!DataMaker::WriteFile(std::string(argv[2]) + "/" + line.words[1], Picture(line.words[1], width, height, top, bottom)))
            return 1;
    }
    return 0;
}
