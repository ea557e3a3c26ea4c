// stagemaker: writes the selection stage's text files (models, ".act" and ".fov") from their description.
//   stagemaker <description> <output folder>
// Lines, paths below the output folder:
//   box <file> <min x> <min y> <min z> <max x> <max y> <max z> <AARRGGBB>   a one-box model file
//   file <file>                                                          opens a text file
//   line <text>                                                          a line of it, verbatim
#include <cstdio>
#include "Description.h"

namespace {

constexpr char MODEL_HEADER[] = "VDMODEL 1\n";

bool Build(const DataMaker::Description& d, std::vector<DataMaker::Output>* outputs) {
    for (const DataMaker::Line& line : d.Lines()) {
        const std::string& key = line.words[0];
        if (key == "box") {
            float v[6];
            long long colour = 0;
            if (!d.Box(line, v, &colour)) return false;
            char body[256];
            std::snprintf(body, sizeof body, "box %g %g %g %g %g %g\ncolour %08llX\n", v[0], v[1], v[2], v[3], v[4],
                          v[5], colour);
            outputs->push_back(DataMaker::Output{line.words[1], std::string(MODEL_HEADER) + body});
        } else if (key == "file") {
            if (!d.Words(line, 2)) return false;
            outputs->push_back(DataMaker::Output{line.words[1], ""});
        } else if (key == "line") {
            if (outputs->empty()) return d.Fail(line, "a line before the first \"file\"");
            outputs->back().bytes += line.Rest() + "\n";
        } else {
            return d.Fail(line, "unknown word \"" + key + "\"");
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) { return DataMaker::RunMaker(argc, argv, "stagemaker", Build); }
