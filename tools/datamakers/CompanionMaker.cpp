// companionmaker: writes the companions' data from their description: the spirit guide's model, its
// billboard and talk script, and the pets' and mounts' four-legged models (glTF binary content). Their
// clips are animmaker's (data/Animations.txt), moving the root bone "Bip01" every model here has.
//   companionmaker <description> <output folder>
// Lines, paths below the output folder:
//   spirit <file> <size> <0xAARRGGBB>                  a small glowing spirit: a core, a halo and two wings
//   beast <file> <size> <0xAARRGGBB>                   a four-legged model (Beast.h)
//   picture <file> <size> <0xRRGGBB>                   a square TGA glow, bright in the middle
//   billboard <file> <picture> <frames> <frame ms> <width> <height> <0xAARRGGBB>   a "VDBBS 1" file
//   file <file>                                        opens a text file
//   line <text>                                        a line of it, verbatim
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Beast.h"
#include "Description.h"
#include "GltfWriter.h"
#include "TgaWriter.h"

namespace {

void Colour(long long argb, float rgba[4]) {
    for (int c = 0; c < 4; ++c) rgba[c] = static_cast<float>((argb >> (c == 3 ? 24 : 16 - 8 * c)) & 0xFF) / 255.0f;
}

bool Colour(const DataMaker::Description& d, const DataMaker::Line& line, size_t n, float rgba[4]) {
    long long argb = 0;
    if (!d.Integer(line, n, 0, 0xFFFFFFFFLL, &argb)) return false;
    Colour(argb, rgba);
    return true;
}

bool Size(const DataMaker::Description& d, const DataMaker::Line& line, size_t n, float* size) {
    if (!d.Float(line, n, size)) return false;
    if (*size <= 0.0f || *size > 10.0f) return d.Fail(line, "the size is above 0 and at most 10");
    return true;
}

// The spirit floats with its root "Bip01" at its middle (1.2 above the ground at size 1): an opaque core
// in its colour, a see-through halo around it and two wings, all skinned to the root.
gltf::Document Spirit(float size, const float colour[4]) {
    gltf::Document doc;
    const gltf::Vec3 middle = beast::Scaled({0, 0, 1.2f}, size);
    doc.AddNode("Bip01", -1, gltf::FromGame(middle));
    doc.skinJoints.push_back(0);
    auto box = [&](gltf::Mesh* mesh, gltf::Vec3 lo, gltf::Vec3 hi) {
        gltf::AddGameBox(mesh, beast::Scaled(lo, size), beast::Scaled(hi, size), 0);
    };
    gltf::Mesh core, halo;
    core.skinned = halo.skinned = true;
    for (int c = 0; c < 3; ++c) {
        core.colour[c] = colour[c];
        halo.colour[c] = std::min(1.0f, colour[c] * 0.5f + 0.5f);  // paler, so it reads as light
    }
    core.colour[3] = 1.0f;
    halo.colour[3] = std::min(colour[3], 0.45f);
    box(&core, {-0.08f, -0.08f, 1.12f}, {0.08f, 0.08f, 1.28f});
    box(&core, {-0.03f, 0.06f, 1.17f}, {0.03f, 0.12f, 1.23f});  // the face's point, to the front
    box(&halo, {-0.15f, -0.15f, 1.05f}, {0.15f, 0.15f, 1.35f});
    box(&halo, {-0.32f, -0.04f, 1.18f}, {-0.12f, 0.02f, 1.34f});  // wings
    box(&halo, {0.12f, -0.04f, 1.18f}, {0.32f, 0.02f, 1.34f});
    doc.meshes.push_back(core);
    doc.meshes.push_back(halo);
    doc.nodes[doc.AddNode("core", -1)].mesh = 0;
    doc.nodes[doc.AddNode("halo", -1)].mesh = 1;
    return doc;
}

// A round glow fading from the colour in the middle to black at the rim (the billboard adds it).
std::string Glow(int size, long long rgb) {
    return TgaWriter::Tga24(size, size, [&](int x, int y) {
        const float half = static_cast<float>(size) / 2.0f;
        const float dx = (static_cast<float>(x) + 0.5f - half) / half, dy = (static_cast<float>(y) + 0.5f - half) / half;
        const float f = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
        uint32_t out = 0;
        for (int shift = 0; shift <= 16; shift += 8)
            out |= static_cast<uint32_t>(static_cast<float>((rgb >> shift) & 0xFF) * f) << shift;
        return out;
    });
}

bool Model(const DataMaker::Description& d, const DataMaker::Line& line, const gltf::Document& doc,
           std::vector<DataMaker::Output>* outputs) {
    std::string bytes = gltf::Write(doc);
    if (bytes.empty()) return d.Fail(line, "the model does not hold together");
    outputs->push_back(DataMaker::Output{line.words[1], std::move(bytes)});
    return true;
}

bool Build(const DataMaker::Description& d, std::vector<DataMaker::Output>* outputs) {
    bool text = false;  // the last output is an open text file
    for (const DataMaker::Line& line : d.Lines()) {
        const std::string& key = line.words[0];
        const bool wasText = text;
        text = false;
        if (key == "spirit" || key == "beast") {
            float size = 0, rgba[4];
            if (!d.Words(line, 4) || !Size(d, line, 2, &size) || !Colour(d, line, 3, rgba)) return false;
            if (!Model(d, line, key == "spirit" ? Spirit(size, rgba) : beast::Model(size, rgba), outputs)) return false;
        } else if (key == "picture") {
            long long size = 0, rgb = 0;
            if (!d.Words(line, 4) || !d.Integer(line, 2, 2, 1024, &size) || !d.Integer(line, 3, 0, 0xFFFFFF, &rgb))
                return false;
            outputs->push_back(DataMaker::Output{line.words[1], Glow(static_cast<int>(size), rgb)});
        } else if (key == "billboard") {
            long long frames = 0, ms = 0, argb = 0;
            float width = 0, height = 0;
            if (!d.Words(line, 8) || !d.Integer(line, 3, 1, 64, &frames) || !d.Integer(line, 4, 1, 60000, &ms) ||
                !d.Float(line, 5, &width) || !d.Float(line, 6, &height) || !d.Integer(line, 7, 0, 0xFFFFFFFFLL, &argb))
                return false;
            if (width <= 0 || height <= 0 || width > 1000 || height > 1000)
                return d.Fail(line, "the size is above 0 and at most 1000");
            char body[256];
            std::snprintf(body, sizeof body, "VDBBS 1\npicture %s\nframes %lld %lld\nsize %g %g\ncolour %08llX\n",
                          line.words[2].c_str(), frames, ms, width, height, argb);
            outputs->push_back(DataMaker::Output{line.words[1], body});
        } else if (key == "file") {
            if (!d.Words(line, 2)) return false;
            outputs->push_back(DataMaker::Output{line.words[1], ""});
            text = true;
        } else if (key == "line") {
            if (!wasText) return d.Fail(line, "a line outside a \"file\"");
            outputs->back().bytes += line.Rest() + "\n";
            text = true;
        } else {
            return d.Fail(line, "unknown word \"" + key + "\"");
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) { return DataMaker::RunMaker(argc, argv, "companionmaker", Build); }
