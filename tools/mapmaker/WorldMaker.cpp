// worldmaker: writes the World's own files from a short description: the shapes it draws with (models of
// boxes, glTF binary content), the light of the zones ("Map/Light.txt", "Map/indoor.txt", see Packages/World/DayLight.h),
// and the named effects with their index (see Packages/World/EffectFile.h). Each light and effect is read
// back with the World's own reader before anything is written.
//   worldmaker <description> <output folder>
// Lines (paths below the output folder):
//   shape <file> <min x> <min y> <min z> <max x> <max y> <max z> <0xAARRGGBB>   a box of a shape (the
//                                lines naming one file make one shape)
//   light <file>                 a light file; its "day" and "night" lines follow
//   index <file>                 where the index of effect names goes
//   effect <file>                an effect file; its lines follow ("length", "speed", "particles",
//                                "billboard", "decal", "model")
//   name <text>                  a name of the effect last opened, the rest of the line, with \xNN for
//                                the bytes of the game's code page
//   picture <file> <glow|ring|marker|arrow> <size>   an effect's picture: a white square TGA of that
//                                side (8 to 256) whose alpha draws a soft glow, a ring, a ring with four
//                                arrows pointing in (a target), or an arrow pointing down
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Packages/World/DayLight.h"
#include "Packages/World/EffectFile.h"
#include "tools/datamakers/BoxModels.h"
#include "tools/datamakers/Description.h"
#include "tools/datamakers/TgaWriter.h"

namespace {

using DataMaker::Description;
using DataMaker::Line;

struct Output {
    std::string path;
    std::string text;
    enum { Light, Effect } kind;
};

// The rest of the line with its \xNN escapes turned into bytes.
bool Unescape(const std::string& text, std::string* out) {
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out->push_back(text[i]);
            continue;
        }
        if (i + 3 >= text.size() || text[i + 1] != 'x') return false;
        const std::string hex = text.substr(i + 2, 2);
        char* end = nullptr;
        const long value = std::strtol(hex.c_str(), &end, 16);
        if (hex.size() != 2 || *end) return false;
        out->push_back(static_cast<char>(value));
        i += 3;
    }
    return !out->empty();
}

// How much of a picture's pixel the shape covers (0 to 1), for a point of the square -1 to 1 (y down).
float Cover(const std::string& kind, float x, float y) {
    const float r = std::sqrt(x * x + y * y);
    if (r >= 1.0f) return 0.0f;
    auto band = [&](float at, float width) { return std::exp(-((r - at) / width) * ((r - at) / width)); };
    if (kind == "glow") return (1.0f - r) * (1.0f - r);
    if (kind == "ring") return std::min(1.0f, band(0.72f, 0.11f) + 0.18f * (1.0f - r));
    if (kind == "marker") {
        // The ring, and four arrows on the diagonals with their points towards the middle.
        float arrow = 0.0f;
        for (int k = 0; k < 4; ++k) {
            const float a = 0.7853982f + 1.5707964f * static_cast<float>(k);
            const float along = x * std::cos(a) + y * std::sin(a), across = -x * std::sin(a) + y * std::cos(a);
            if (along > 0.32f && along < 0.62f && std::fabs(across) < (along - 0.32f) * 0.8f) arrow = 1.0f;
        }
        return std::min(1.0f, band(0.82f, 0.07f) + arrow);
    }
    if (kind == "arrow") {
        const bool stem = std::fabs(x) < 0.2f && y > -0.85f && y < 0.05f;
        const bool head = y >= 0.05f && y < 0.85f && std::fabs(x) < (0.85f - y) * 0.85f;
        return stem || head ? 1.0f : 0.0f;
    }
    return -1.0f;
}

// The picture's file, white with the shape in its alpha, each pixel the mean of 4 x 4 samples so
// that hard edges come out soft; "" for an unknown kind.
std::string Picture(const std::string& kind, int size) {
    if (Cover(kind, 0.0f, 0.5f) < 0.0f) return "";
    return TgaWriter::Tga32(size, size, [&](int px, int py) {
        float sum = 0.0f;
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) {
                const float x = (static_cast<float>(px) + (static_cast<float>(i) + 0.5f) / 4.0f) / static_cast<float>(size) * 2.0f - 1.0f;
                const float y = (static_cast<float>(py) + (static_cast<float>(j) + 0.5f) / 4.0f) / static_cast<float>(size) * 2.0f - 1.0f;
                sum += Cover(kind, x, y);
            }
        const uint32_t alpha = static_cast<uint32_t>(std::clamp(sum / 16.0f, 0.0f, 1.0f) * 255.0f + 0.5f);
        return (alpha << 24) | 0xFFFFFFu;
    });
}

bool Build(const Description& d, DataMaker::BoxModels* shapes, std::vector<Output>* outputs, std::string* index,
           std::string* indexFile, std::vector<DataMaker::Output>* pictures) {
    Output* open = nullptr;
    for (const Line& line : d.Lines()) {
        const std::string& key = line.words[0];
        if (key == "shape") {
            if (!shapes->Add(d, line)) return false;
            open = nullptr;
        } else if (key == "light" || key == "effect") {
            if (!d.Words(line, 2)) return false;
            const bool light = key == "light";
            outputs->push_back(Output{line.words[1], light ? "VDLIGHT 1\n" : "VDFX 1\n", light ? Output::Light : Output::Effect});
            open = &outputs->back();
        } else if (key == "picture") {
            long long size = 0;
            if (!d.Words(line, 4) || !d.Integer(line, 3, 8, 256, &size)) return false;
            std::string bytes = Picture(line.words[2], static_cast<int>(size));
            if (bytes.empty()) return d.Fail(line, "a picture is a glow, ring, marker or arrow");
            pictures->push_back(DataMaker::Output{line.words[1], std::move(bytes)});
            open = nullptr;
        } else if (key == "index") {
            if (!d.Words(line, 2)) return false;
            *indexFile = line.words[1];
        } else if (key == "name") {
            std::string name;
            if (!open || open->kind != Output::Effect) return d.Fail(line, "a name before any effect");
            if (!Unescape(line.Rest(), &name)) return d.Fail(line, "a name needs text, and \\x with two hex digits");
            const std::string file = open->path.substr(open->path.find('/') + 1);
            *index += file + " " + name + "\n";
        } else if (open) {
            open->text += line.text + "\n";
        } else {
            return d.Fail(line, "unknown word \"" + key + "\"");
        }
    }
    if (!index->empty() && indexFile->empty()) return d.Fail(0, "names without an \"index\" line");
    return true;
}

// Every light and effect must read back with the World's readers.
bool Check(const std::vector<Output>& outputs) {
    for (const Output& o : outputs) {
        std::string error;
        bool ok = true;
        if (o.kind == Output::Light) {
            world::DayLight light;
            ok = light.Parse(o.text, &error);
        } else if (o.kind == Output::Effect) {
            world::EffectDesc effect;
            ok = effect.Parse(o.text, &error);
        }
        if (!ok) {
            std::fprintf(stderr, "worldmaker: %s does not read back: %s\n", o.path.c_str(), error.c_str());
            return false;
        }
    }
    return true;
}

// The files in the order written, the index of effect names last.
bool Make(const Description& d, std::vector<DataMaker::Output>* files) {
    std::vector<Output> outputs;
    DataMaker::BoxModels shapes;
    std::string names, indexFile;
    std::vector<DataMaker::Output> pictures;
    if (!Build(d, &shapes, &outputs, &names, &indexFile, &pictures) || !Check(outputs) || !shapes.Write(d, files)) return false;
    for (DataMaker::Output& p : pictures) files->push_back(std::move(p));
    for (Output& o : outputs) files->push_back(DataMaker::Output{std::move(o.path), std::move(o.text)});
    if (!indexFile.empty())
        files->push_back(DataMaker::Output{indexFile, "# Made by worldmaker: <file below Effect/> <name>.\n" + names});
    return true;
}

}  // namespace

int main(int argc, char** argv) { return DataMaker::RunMaker(argc, argv, "worldmaker", Make); }
