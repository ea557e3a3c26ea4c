// modelmaker: writes the installation's models and clips as glTF binary content (".mod", ".ani") from
// their description.
//   modelmaker <description> <output folder>
// Lines, paths below the output folder:
//   part <file> <hair|face|body|coat|pants|boots> <m|w> <look 1-4>   a body part on the humanoid skeleton
//   clip <file> <stand|walk|run|attack|cast|hit|die|sit|greet|ride|gallop|weaponattack> <last frame>
//        a motion of that skeleton (weaponattack: the right hand's path through attack, for a held model)
//   equip <file> <sword|bow|staff|rod|helmet|shield> <look 1-4>   a piece of equipment held or worn
//   scenery <file> <floor|backdrop>   the selection stage's dais or its lit back wall (Stage.h)
//   box <file> <min x> <min y> <min z> <max x> <max y> <max z> <AARRGGBB>    a box of a model of boxes
//        (the lines naming one file make one model)
#include <cstdio>
#include "BoxModels.h"
#include "Description.h"
#include "GltfWriter.h"
#include "Humanoid.h"
#include "Stage.h"

namespace {

bool Build(const DataMaker::Description& d, std::vector<DataMaker::Output>* outputs) {
    DataMaker::BoxModels boxes;
    for (const DataMaker::Line& line : d.Lines()) {
        const std::string& key = line.words[0];
        gltf::Document doc;
        if (key == "part") {
            if (!d.Words(line, 5)) return false;
            const int part = humanoid::PartOf(line.words[2]);
            const std::string& sex = line.words[3];
            int look = 0;
            if (part < 0) return d.Fail(line, "unknown part \"" + line.words[2] + "\"");
            if (sex != "m" && sex != "w") return d.Fail(line, "the sex is m or w");
            if (!d.Integer(line, 4, 1, 4, &look)) return false;
            doc = humanoid::BodyPart(static_cast<humanoid::Part>(part), look, sex == "w");
        } else if (key == "equip") {
            if (!d.Words(line, 4)) return false;
            const int gear = humanoid::GearOf(line.words[2]);
            int look = 0;
            if (gear < 0) return d.Fail(line, "unknown equipment \"" + line.words[2] + "\"");
            if (!d.Integer(line, 3, 1, 4, &look)) return false;
            doc = humanoid::GearModel(static_cast<humanoid::Gear>(gear), look);
        } else if (key == "clip") {
            if (!d.Words(line, 4)) return false;
            int frames = 0;
            if (!d.Integer(line, 3, 4, 3000, &frames)) return false;
            doc = humanoid::Motion(line.words[2], frames);
            if (doc.animations.empty()) return d.Fail(line, "unknown motion \"" + line.words[2] + "\"");
        } else if (key == "scenery") {
            if (!d.Words(line, 3)) return false;
            const std::string& kind = line.words[2];
            if (kind != "floor" && kind != "backdrop") return d.Fail(line, "the scenery is floor or backdrop");
            doc = stage::Scenery(kind == "floor" ? stage::FloorPieces() : stage::BackdropPieces());
        } else if (key == "box") {
            if (!boxes.Add(d, line)) return false;
            continue;
        } else {
            return d.Fail(line, "unknown word \"" + key + "\"");
        }
        std::string bytes = gltf::Write(doc);
        if (bytes.empty()) return d.Fail(line, "the model does not hold together");
        outputs->push_back(DataMaker::Output{line.words[1], std::move(bytes)});
    }
    return boxes.Write(d, outputs);
}

}  // namespace

int main(int argc, char** argv) { return DataMaker::RunMaker(argc, argv, "modelmaker", Build); }
