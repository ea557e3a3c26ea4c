// motionmaker: writes a motion table ("Body/Character.pkz", "Vehicle/vehicle.pkz", "Monster/monster.pkz")
// from its description.
//   motionmaker <description> <output file>
// Words of the description:
//   table character|vehicle|monster   (first)
//   version <n>                      (default 100)
//   name <id> <name>                 a name table entry, written with its terminator
//   namecount <n>                    writes n as the name count instead of the number of entries
// character and vehicle:
//   sets <kind 0|1> <count>          the number of sets of the kind (all records 0 unless given)
//   ignored <n>                      the value before the kind-2 set (default 0)
//   motion <kind> <index|*> <block> <row> <phase> <start> <end> <body id> <weapon id> <sound id>
//                                    kind 2 has the single index 0; * gives every set of the kind;
//                                    kind, index, block and row may be a range <first>-<last>
// monster:
//   monster <kind id> [<g0 first> <g0 second> <g1 first> <g1 second>]
//   item <group 0|1> <index 0-8> <start> <end> <animation id> <sound id> <present>   (the last monster)
//   count <n>                        writes n as the record count instead of the number of records
#include <cstdio>
#include <map>
#include <optional>
#include "data/ActionMgr.h"
#include "Description.h"

namespace {

using DataMaker::Description;
using DataMaker::Line;

struct Table {
    std::string kind;
    uint32_t version = MotionFile::VERSION;
    std::vector<std::pair<uint32_t, std::string>> names;
    std::optional<int32_t> nameCount;
    // character and vehicle
    std::vector<std::string> sets[3];  // bytes of each set by kind
    uint32_t ignored = 0;
    // monster
    std::vector<MotionFile::MonsterRecord> monsters;
    std::optional<int32_t> recordCount;

    bool IsCharacter() const { return kind == "character"; }
    size_t SetSize() const { return IsCharacter() ? MotionFile::CHARACTER_SET_SIZE : MotionFile::VEHICLE_SET_SIZE; }
    int Blocks() const { return IsCharacter() ? MotionFile::CHARACTER_BLOCKS : MotionFile::VEHICLE_BLOCKS; }
};

void PutU32(std::string* out, uint32_t v) {
    uint8_t b[4];
    MotionFile::PutU32(b, v);
    out->append(reinterpret_cast<char*>(b), 4);
}

// Word n as a number or a range "<first>-<last>" within [min, max].
bool Range(const Description& d, const Line& line, size_t n, long long min, long long max, long long* first,
           long long* last) {
    const std::string& w = line.words[n];
    const size_t dash = w.find('-', 1);
    if (dash == std::string::npos) {
        if (!d.Integer(line, n, min, max, first)) return false;
        *last = *first;
        return true;
    }
    Line part = line;
    part.words = {w.substr(0, dash), w.substr(dash + 1)};
    if (!d.Integer(part, 0, min, max, first) || !d.Integer(part, 1, min, max, last)) return false;
    return *first <= *last || d.Fail(line, "an empty range \"" + w + "\"");
}

bool Motion(const Description& d, const Line& line, Table* t) {
    if (!d.Words(line, 11)) return false;
    long long kinds[2] = {}, blocks[2] = {}, rows[2] = {};
    int phase = 0;
    MotionFile::Record r;
    if (!Range(d, line, 1, 0, 2, &kinds[0], &kinds[1]) || !Range(d, line, 3, 0, t->Blocks() - 1, &blocks[0], &blocks[1]) ||
        !Range(d, line, 4, 0, MotionFile::ROWS - 1, &rows[0], &rows[1]) ||
        !d.Integer(line, 5, 0, MotionFile::PHASES - 1, &phase) || !d.Integer(line, 6, 0, UINT32_MAX, &r.dwStart) ||
        !d.Integer(line, 7, 0, UINT32_MAX, &r.dwEnd) || !d.Integer(line, 8, 0, 0xFFFF, &r.wBody) ||
        !d.Integer(line, 9, 0, 0xFFFF, &r.wWeapon) || !d.Integer(line, 10, 0, 0xFFFF, &r.wSound))
        return false;
    for (long long kind = kinds[0]; kind <= kinds[1]; ++kind) {
        std::vector<std::string>& sets = t->sets[kind];
        long long first = 0, last = static_cast<long long>(sets.size()) - 1;
        if (line.words[2] != "*" && !Range(d, line, 2, 0, last, &first, &last))
            return d.Fail(line, "no such set (give \"sets\" first)");
        for (long long i = first; i <= last; ++i)
            for (long long block = blocks[0]; block <= blocks[1]; ++block)
                for (long long row = rows[0]; row <= rows[1]; ++row) {
                    const int b = static_cast<int>(block), w = static_cast<int>(row);
                    const size_t offset = t->IsCharacter() ? MotionFile::CharacterRecordOffset(b, w, phase)
                                                           : MotionFile::VehicleRecordOffset(b, w, phase);
                    MotionFile::EncodeRecord(r, reinterpret_cast<uint8_t*>(sets[static_cast<size_t>(i)].data()) + offset);
                }
    }
    return true;
}

bool Item(const Description& d, const Line& line, Table* t) {
    if (t->monsters.empty()) return d.Fail(line, "an item before the first monster");
    if (!d.Words(line, 8)) return false;
    int group = 0, index = 0;
    MotionFile::MonsterItem item;
    if (!d.Integer(line, 1, 0, 1, &group) || !d.Integer(line, 2, 0, MotionFile::MONSTER_ITEMS - 1, &index) ||
        !d.Integer(line, 3, 0, UINT32_MAX, &item.dwStart) || !d.Integer(line, 4, 0, UINT32_MAX, &item.dwEnd) ||
        !d.Integer(line, 5, 0, 0xFFFF, &item.wAnimation) || !d.Integer(line, 6, 0, 0xFFFF, &item.wSound) ||
        !d.Integer(line, 7, 0, UINT32_MAX, &item.dwPresent))
        return false;
    t->monsters.back().aGroup[group].aItem[index] = item;
    return true;
}

bool Build(const Description& d, Table* t) {
    for (const Line& line : d.Lines()) {
        const std::string& key = line.words[0];
        if (key == "table") {
            if (!d.Words(line, 2)) return false;
            t->kind = line.words[1];
            if (t->kind != "character" && t->kind != "vehicle" && t->kind != "monster")
                return d.Fail(line, "the table is character, vehicle or monster");
            t->sets[2].assign(1, std::string(t->SetSize(), '\0'));
            continue;
        }
        if (t->kind.empty()) return d.Fail(line, "\"table\" comes first");
        const bool monster = t->kind == "monster";
        if (key == "version") {
            if (!d.Words(line, 2) || !d.Integer(line, 1, 0, UINT32_MAX, &t->version)) return false;
        } else if (key == "name") {
            if (line.words.size() < 2 || line.words.size() > 3) return d.Fail(line, "name <id> [<name>]");
            uint32_t id = 0;
            if (!d.Integer(line, 1, 0, UINT32_MAX, &id)) return false;
            t->names.emplace_back(id, line.words.size() == 3 ? line.words[2] : "");
        } else if (key == "namecount") {
            int32_t n = 0;
            if (!d.Words(line, 2) || !d.Integer(line, 1, INT32_MIN, INT32_MAX, &n)) return false;
            t->nameCount = n;
        } else if (!monster && key == "sets") {
            int kind = 0;
            size_t count = 0;
            if (!d.Words(line, 3) || !d.Integer(line, 1, 0, 1, &kind) || !d.Integer(line, 2, 0, 1000, &count))
                return false;
            t->sets[kind].assign(count, std::string(t->SetSize(), '\0'));
        } else if (!monster && key == "ignored") {
            if (!d.Words(line, 2) || !d.Integer(line, 1, 0, UINT32_MAX, &t->ignored)) return false;
        } else if (!monster && key == "motion") {
            if (!Motion(d, line, t)) return false;
        } else if (monster && key == "monster") {
            if (line.words.size() != 2 && line.words.size() != 6) return d.Fail(line, "monster <kind> [4 values]");
            MotionFile::MonsterRecord m;
            if (!d.Integer(line, 1, 0, UINT32_MAX, &m.dwKind)) return false;
            for (size_t i = 2; i < line.words.size(); ++i)
                if (!d.Integer(line, i, 0, UINT32_MAX, &m.aGroup[(i - 2) / 2].adwValue[(i - 2) % 2])) return false;
            t->monsters.push_back(m);
        } else if (monster && key == "item") {
            if (!Item(d, line, t)) return false;
        } else if (monster && key == "count") {
            int32_t n = 0;
            if (!d.Words(line, 2) || !d.Integer(line, 1, INT32_MIN, INT32_MAX, &n)) return false;
            t->recordCount = n;
        } else {
            return d.Fail(line, "unknown word \"" + key + "\"");
        }
    }
    if (t->kind.empty()) return d.Fail(0, "no \"table\"");
    return true;
}

std::string Encode(const Table& t) {
    std::string out;
    PutU32(&out, t.version);
    PutU32(&out, static_cast<uint32_t>(t.nameCount.value_or(static_cast<int32_t>(t.names.size()))));
    for (const auto& [id, name] : t.names) {
        PutU32(&out, id);
        PutU32(&out, static_cast<uint32_t>(name.size() + 1));
        out.append(name);
        out.push_back('\0');
    }
    if (t.kind == "monster") {
        PutU32(&out, static_cast<uint32_t>(t.recordCount.value_or(static_cast<int32_t>(t.monsters.size()))));
        for (const MotionFile::MonsterRecord& m : t.monsters) {
            uint8_t bytes[MotionFile::MONSTER_RECORD_SIZE];
            MotionFile::EncodeMonster(m, bytes);
            out.append(reinterpret_cast<char*>(bytes), sizeof bytes);
        }
        return out;
    }
    for (int kind = 0; kind < 2; ++kind) {
        PutU32(&out, static_cast<uint32_t>(t.sets[kind].size()));
        for (const std::string& set : t.sets[kind]) out += set;
    }
    PutU32(&out, t.ignored);
    out += t.sets[2][0];
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: motionmaker <description> <output file>\n");
        return 2;
    }
    Description d("motionmaker");
    Table t;
    if (!d.Read(argv[1]) || !Build(d, &t)) return 1;
    return DataMaker::WriteFile(argv[2], Encode(t)) ? 0 : 1;
}
