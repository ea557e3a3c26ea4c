// creaturemaker: writes the models and sound scripts of the installation's NPCs and mercenaries from
// their description: whole humanoid figures in one model each, so that one model plays one clip (the
// clips are modelmaker's, from data/CreatureClips.txt).
//   creaturemaker <description> <output folder>
// Lines, paths below the output folder:
//   figure <file> <m|w> <look 1-4>   the six body parts of a look in one model
//   sound <file> <wave> <period ms> <distance>   an NPC sound script: "[WAVE]", "[LIMIT]", "[DISTANCE]"
#include <string>

#include "Description.h"
#include "GltfWriter.h"
#include "Humanoid.h"

namespace {

// Every part's boxes, each part in its own colours, skinned to the one skeleton.
gltf::Document Figure(int look, bool female) {
    gltf::Document doc = humanoid::Skeleton();
    for (int part = 0; part < humanoid::PART_COUNT; ++part) {
        const auto kind = static_cast<humanoid::Part>(part);
        for (const gltf::Mesh& mesh : humanoid::BodyPart(kind, look, female).meshes) {
            doc.meshes.push_back(mesh);
            doc.nodes[doc.AddNode(std::string(humanoid::PartName(kind)) + std::to_string(doc.meshes.size()), -1)].mesh =
                static_cast<int>(doc.meshes.size()) - 1;
        }
    }
    return doc;
}

std::string SoundScript(const std::string& wave, long long period, long long distance) {
    return "[WAVE] " + wave + "\n[LIMIT] " + std::to_string(period) + "\n[DISTANCE] " + std::to_string(distance) + "\n";
}

bool Build(const DataMaker::Description& d, std::vector<DataMaker::Output>* outputs) {
    for (const DataMaker::Line& line : d.Lines()) {
        const std::string& key = line.words[0];
        if (key == "sound") {
            long long period = 0, distance = 0;
            if (!d.Words(line, 5)) return false;
            if (line.words[2].size() > 127) return d.Fail(line, "the wave name is longer than 127 bytes");
            if (!d.Integer(line, 3, 0, 2147483647, &period) || !d.Integer(line, 4, 0, 2147483647, &distance))
                return false;
            outputs->push_back(DataMaker::Output{line.words[1], SoundScript(line.words[2], period, distance)});
            continue;
        }
        if (key != "figure") return d.Fail(line, "unknown word \"" + key + "\"");
        if (!d.Words(line, 4)) return false;
        const std::string& sex = line.words[2];
        int look = 0;
        if (sex != "m" && sex != "w") return d.Fail(line, "the sex is m or w");
        if (!d.Integer(line, 3, 1, 4, &look)) return false;
        std::string bytes = gltf::Write(Figure(look, sex == "w"));
        if (bytes.empty()) return d.Fail(line, "the model does not hold together");
        outputs->push_back(DataMaker::Output{line.words[1], std::move(bytes)});
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) { return DataMaker::RunMaker(argc, argv, "creaturemaker", Build); }
