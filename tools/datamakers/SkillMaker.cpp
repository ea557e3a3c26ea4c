// skillmaker: writes "Skill/Skill.dat" from its description, padded to a length when one is given.
//   skillmaker <description> <output file> [<length>]
// One block per skill:
//   [skill]
//   name <skill name>      effect <effect name>      weapon <value>  (may repeat)
//   male <animation file>  female <animation file>
//   raw <text>             a line written as it stands (also outside blocks)
//   [/skill]               closes the block before the next one begins (the next [skill] closes it too)
// The file ends with "[END]"; the table reads nothing after it, so the padding (line breaks) follows it.
#include <cstdio>
#include <cstdlib>
#include "Description.h"
#include "data/Skill.h"

namespace {

using DataMaker::Description;
using DataMaker::Line;

bool Build(const Description& d, std::string* out) {
    bool inBlock = false;
    auto close = [&] {
        if (inBlock) *out += std::string(SkillFile::CLOSE) + "\n";
        inBlock = false;
    };
    auto value = [&](const Line& line, const char* keyword, size_t room) {
        if (!d.Words(line, 2)) return false;
        if (line.words[1].size() > room) return d.Fail(line, "longer than " + std::to_string(room) + " bytes");
        *out += std::string(keyword) + " " + line.words[1] + "\n";
        return true;
    };
    for (const Line& line : d.Lines()) {
        const std::string& key = line.words[0];
        if (key == "raw") {
            *out += line.Rest() + "\n";
            continue;
        }
        if (line.IsBlock() && line.BlockName() == "/skill") {
            close();
            continue;
        }
        if (line.IsBlock()) {
            if (line.BlockName() != "skill") return d.Fail(line, "blocks are [skill]");
            close();
            *out += std::string(SkillFile::BEGIN) + "\n";
            inBlock = true;
            continue;
        }
        if (!inBlock) return d.Fail(line, "a value outside [skill]");
        bool ok = false;
        if (key == "name") {
            ok = value(line, SkillFile::NAME, SkillFile::MAX_NAME);
        } else if (key == "effect") {
            ok = value(line, SkillFile::EFFECT, SkillFile::MAX_NAME);
        } else if (key == "male") {
            ok = value(line, SkillFile::MALE_ACTION, SkillFile::MAX_ACTION);
        } else if (key == "female") {
            ok = value(line, SkillFile::FEMALE_ACTION, SkillFile::MAX_ACTION);
        } else if (key == "weapon") {
            int weapon = 0;
            ok = d.Words(line, 2) && d.Integer(line, 1, INT32_MIN, INT32_MAX, &weapon);
            if (ok) *out += std::string(SkillFile::WEAPON) + " " + std::to_string(weapon) + "\n";
        } else {
            return d.Fail(line, "unknown word \"" + key + "\"");
        }
        if (!ok) return false;
    }
    close();
    *out += std::string(SkillFile::END_UPPER) + "\n";
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: skillmaker <description> <output file> [<length>]\n");
        return 2;
    }
    Description d("skillmaker");
    std::string out;
    if (!d.Read(argv[1]) || !Build(d, &out)) return 1;
    if (argc == 4) {
        char* end = nullptr;
        const unsigned long long length = std::strtoull(argv[3], &end, 10);
        if (*end || length < out.size()) {
            std::fprintf(stderr, "skillmaker: the skills take %zu bytes, more than the length %s\n", out.size(),
                         argv[3]);
            return 1;
        }
        out.append(length - out.size(), '\n');
    }
    return DataMaker::WriteFile(argv[2], out) ? 0 : 1;
}
