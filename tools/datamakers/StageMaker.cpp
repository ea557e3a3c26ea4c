// stagemaker: writes the selection stage's files from their description: its models (glTF binary content),
// the camera actions (".act") and fields of view (".fov").
//   stagemaker <description> <output folder>
// Lines, paths below the output folder:
//   box <file> <min x> <min y> <min z> <max x> <max y> <max z> <AARRGGBB>   a box of a model (the lines
//        naming one file make one model), hung from a root bone "Bip01" that the model's clip moves
//   camera <file>                                                        a camera model: a node "Camera"
//        that its clip places at the eye (a small dark box, never drawn, keeps it a model)
//   file <file>                                                          opens a text file
//   line <text>                                                          a line of it, verbatim
#include <cstdio>
#include "BoxModels.h"
#include "Description.h"
#include "GltfWriter.h"

namespace {

constexpr char CUT_ROOT[] = "Bip01";
constexpr char CAMERA_NODE[] = "Camera";
constexpr float CAMERA_BOX = 0.05f;

std::string CameraModel() {
    gltf::Document doc;
    gltf::Mesh mesh;
    mesh.colour[0] = mesh.colour[1] = mesh.colour[2] = 0.0f;
    gltf::AddGameBox(&mesh, {-CAMERA_BOX, -CAMERA_BOX, -CAMERA_BOX}, {CAMERA_BOX, CAMERA_BOX, CAMERA_BOX});
    doc.meshes.push_back(mesh);
    doc.nodes[doc.AddNode(CAMERA_NODE, -1)].mesh = 0;
    return gltf::Write(doc);
}

bool Build(const DataMaker::Description& d, std::vector<DataMaker::Output>* outputs) {
    DataMaker::BoxModels boxes(CUT_ROOT);
    std::vector<DataMaker::Output> files;
    for (const DataMaker::Line& line : d.Lines()) {
        const std::string& key = line.words[0];
        if (key == "box") {
            if (!boxes.Add(d, line)) return false;
        } else if (key == "camera") {
            if (!d.Words(line, 2)) return false;
            outputs->push_back(DataMaker::Output{line.words[1], CameraModel()});
        } else if (key == "file") {
            if (!d.Words(line, 2)) return false;
            files.push_back(DataMaker::Output{line.words[1], ""});
        } else if (key == "line") {
            if (files.empty()) return d.Fail(line, "a line before the first \"file\"");
            files.back().bytes += line.Rest() + "\n";
        } else {
            return d.Fail(line, "unknown word \"" + key + "\"");
        }
    }
    outputs->insert(outputs->end(), files.begin(), files.end());
    return boxes.Write(d, outputs);
}

}  // namespace

int main(int argc, char** argv) { return DataMaker::RunMaker(argc, argv, "stagemaker", Build); }
