// stagemaker: writes the selection stage's text files (models, ".act" and ".fov") from their description.
//   stagemaker <description> <output folder>
// Lines, paths below the output folder:
//   box <file> <min x> <min y> <min z> <max x> <max y> <max z> <AARRGGBB>   a one-box model file
//   file <file>                                                          opens a text file
//   line <text>                                                          a line of it, verbatim
#include <cstdio>
#include "Description.h"

namespace {

struct Output {
    std::string path;
    std::string text;
};

constexpr char MODEL_HEADER[] = "VDMODEL 1\n";

bool Build(const DataMaker::Description& d, std::vector<Output>* outputs) {
    for (const DataMaker::Line& line : d.Lines()) {
        const std::string& key = line.words[0];
        if (key == "box") {
            if (!d.Words(line, 9)) return false;
            float v[6];
            for (size_t i = 0; i < 6; ++i)
                if (!d.Float(line, i + 2, &v[i])) return false;
            long long colour = 0;
            if (!d.Integer(line, 8, 0, 0xFFFFFFFFLL, &colour)) return false;
            char body[256];
            std::snprintf(body, sizeof body, "box %g %g %g %g %g %g\ncolour %08llX\n", v[0], v[1], v[2], v[3], v[4],
                          v[5], colour);
            outputs->push_back(Output{line.words[1], std::string(MODEL_HEADER) + body});
        } else if (key == "file") {
            if (!d.Words(line, 2)) return false;
            outputs->push_back(Output{line.words[1], ""});
        } else if (key == "line") {
            if (outputs->empty()) return d.Fail(line, "a line before the first \"file\"");
            outputs->back().text += line.Rest() + "\n";
        } else {
            return d.Fail(line, "unknown word \"" + key + "\"");
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: stagemaker <description> <output folder>\n");
        return 2;
    }
    DataMaker::Description d("stagemaker");
    std::vector<Output> outputs;
    if (!d.Read(argv[1]) || !Build(d, &outputs)) return 1;
    for (const Output& o : outputs)
        if (!DataMaker::WriteFile(std::string(argv[2]) + "/" + o.path, o.text)) return 1;
    return 0;
}
