// monstermaker: writes the installation's monster table ("Monster/MobInfo.dat") and the monsters' models
// (glTF binary content) from their description.
//   monstermaker <description> <output folder>
// Lines, paths below the output folder:
//   table <file>                                              the monster table the mob lines go to
//   mob <type> <name> <model stem> <effect|NULL> <effect ms>  one record of the table
//   beast <file> <size> <0xAARRGGBB>                          a four-legged model ("Monster/<stem>.mod")
#include <set>
#include <string>

#include "Beast.h"
#include "Description.h"
#include "GltfWriter.h"
#include "data/MobInfo.h"

namespace {

// A table word: no longer than its field, which the reader would cut.
bool TableWord(const DataMaker::Description& d, const DataMaker::Line& line, size_t n) {
    if (line.words[n].size() >= MOB_INFO_FIELD_SIZE)
        return d.Fail(line, "\"" + line.words[n] + "\" is longer than " + std::to_string(MOB_INFO_FIELD_SIZE - 1));
    return true;
}

bool Build(const DataMaker::Description& d, std::vector<DataMaker::Output>* outputs) {
    std::string table, records;
    std::set<long long> types;
    std::set<std::string> stems, models;
    int tableLine = 0;
    for (const DataMaker::Line& line : d.Lines()) {
        const std::string& key = line.words[0];
        if (key == "table") {
            if (!d.Words(line, 2)) return false;
            if (!table.empty()) return d.Fail(line, "one table only");
            table = line.words[1];
            tableLine = line.number;
        } else if (key == "mob") {
            long long type = 0, time = 0;
            if (!d.Words(line, 6) || !d.Integer(line, 1, 0, 65535, &type) || !d.Integer(line, 5, 0, 0x7fffffff, &time))
                return false;
            for (size_t n = 2; n <= 4; ++n)
                if (!TableWord(d, line, n)) return false;
            if (!types.insert(type).second) return d.Fail(line, "type " + line.words[1] + " is given twice");
            stems.insert(line.words[3]);
            records += std::to_string(type) + " " + line.words[2] + " " + line.words[3] + " " + line.words[4] + " " +
                       std::to_string(time) + "\r\n";
        } else if (key == "beast") {
            float size = 0;
            long long colour = 0;
            if (!d.Words(line, 4) || !d.Float(line, 2, &size) || !d.Integer(line, 3, 0, 0xFFFFFFFFLL, &colour))
                return false;
            if (size <= 0.0f || size > 10.0f) return d.Fail(line, "the size is above 0 and at most 10");
            float rgba[4];
            for (int c = 0; c < 4; ++c) rgba[c] = static_cast<float>((colour >> (c == 3 ? 24 : 16 - 8 * c)) & 0xFF) / 255.0f;
            std::string bytes = gltf::Write(beast::Model(size, rgba));
            if (bytes.empty()) return d.Fail(line, "the model does not hold together");
            models.insert(line.words[1]);
            outputs->push_back(DataMaker::Output{line.words[1], std::move(bytes)});
        } else {
            return d.Fail(line, "unknown word \"" + key + "\"");
        }
    }
    if (table.empty()) return d.Fail(0, "no table line");
    for (const std::string& stem : stems)
        if (!models.count(std::string("Monster/") + stem + ".mod"))
            return d.Fail(tableLine, "no beast line makes Monster/" + stem + ".mod");
    outputs->push_back(DataMaker::Output{table, std::string(MOB_INFO_MAGIC) + "\r\n" + records});
    return true;
}

}  // namespace

int main(int argc, char** argv) { return DataMaker::RunMaker(argc, argv, "monstermaker", Build); }
