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
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Packages/World/DayLight.h"
#include "Packages/World/EffectFile.h"
#include "tools/datamakers/BoxModels.h"
#include "tools/datamakers/Description.h"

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

bool Build(const Description& d, DataMaker::BoxModels* shapes, std::vector<Output>* outputs, std::string* index,
           std::string* indexFile) {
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
    if (!Build(d, &shapes, &outputs, &names, &indexFile) || !Check(outputs) || !shapes.Write(d, files)) return false;
    for (Output& o : outputs) files->push_back(DataMaker::Output{std::move(o.path), std::move(o.text)});
    if (!indexFile.empty())
        files->push_back(DataMaker::Output{indexFile, "# Made by worldmaker: <file below Effect/> <name>.\n" + names});
    return true;
}

}  // namespace

int main(int argc, char** argv) { return DataMaker::RunMaker(argc, argv, "worldmaker", Make); }
