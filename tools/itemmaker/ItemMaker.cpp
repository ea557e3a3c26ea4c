// itemmaker: writes the item catalogue file from its text description, or a stand-in picture for
// every picture the description names.
//   itemmaker <description.txt> <ItemInfo.dat>
//   itemmaker --pictures <description.txt> <folder>
// The description holds one block per item: a line "[<id>]" followed by "key = value" lines; '#' starts
// a comment. Texts are taken as bytes (CP949 texts stay as they are).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include "Packages/ItemInfoMgr/ItemCatalogue.h"
#include "tools/common/BmpWriter.h"

namespace {

using ItemCatalogue::Entry;

// Carriage returns go too, since the description is opened in binary and CRLF line ends would
// otherwise stay on each line. A text of blanks alone comes back empty.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Reads the description line by line; each value goes to the last entry begun, so a block lasts
// until the next "[id]". The line count and the ids seen are kept between calls, so use a new
// parser for another description. On an error the entries read so far stay in the vector.
class Parser {
public:
    bool Parse(std::istream& in, std::vector<Entry>* entries) {
        std::string line;
        while (std::getline(in, line)) {
            // Counted before blank and comment lines are skipped, so that messages give the line
            // as an editor shows it.
            ++m_nLine;
            // The cut comes before the trim, so "price = 10 # gold" leaves "price = 10" with no
            // blank at its end. A value therefore cannot hold a '#'.
            size_t hash = line.find('#');
            if (hash != std::string::npos) line.erase(hash);
            line = Trim(line);
            if (line.empty()) continue;
            if (line.front() == '[') {
                if (!BeginItem(line, entries)) return false;
                continue;
            }
            // Split at the first '=', so later ones belong to the value: "name = a=b" gives the
            // text "a=b".
            size_t eq = line.find('=');
            if (eq == std::string::npos) return Error("expected \"key = value\"");
            if (entries->empty()) return Error("a value before the first \"[id]\"");
            // The entry is looked up anew for each line, because adding an item can move the
            // vector's entries.
            if (!SetValue(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)), &entries->back())) return false;
        }
        return true;
    }

private:
    // Returns false in all cases, so that a caller can report and give up in one statement.
    bool Error(const std::string& what) {
        std::fprintf(stderr, "itemmaker: line %d: %s\n", m_nLine, what.c_str());
        return false;
    }

    bool BeginItem(const std::string& line, std::vector<Entry>* entries) {
        // A lone "[" ends here, so the line has at least two characters below and size() - 2
        // cannot wrap round.
        if (line.back() != ']') return Error("expected \"[id]\"");
        unsigned long id = 0;
        if (!Number(line.substr(1, line.size() - 2), 0xFFFF, &id)) return false;
        // Ids are compared as numbers, so "[16]" and "[0x10]" are the same item. emplace leaves
        // the first one in place and reports the second as not inserted.
        if (!m_ids.emplace(id, m_nLine).second) return Error("item " + std::to_string(id) + " given twice");
        if (entries->size() >= ItemCatalogue::MAX_RECORDS) return Error("too many items");
        Entry e;
        // The id is stored in both records, which have to agree. Number has held it to 0xFFFF, so
        // the cast loses nothing.
        e.info.m_wID = static_cast<WORD>(id);
        e.data.m_wID = static_cast<WORD>(id);
        // Kind and class for a block that has no such keys; its later lines may overwrite them.
        e.data.m_wKind = ITEM_KIND_NONE;
        e.info.m_btClass = ITEM_CLASS_OTHER;
        entries->push_back(e);
        return true;
    }

    // Base 0 lets the text choose its base: "0x1F" is 31, but "010" is octal and gives 8. On
    // failure *out keeps its value.
    bool Number(const std::string& text, unsigned long max, unsigned long* out) {
        if (text.empty()) return Error("a number is missing");
        char* end = nullptr;
        // strtoul sets errno on overflow but does not clear it on success, so an older error would
        // look like a bad number.
        errno = 0;
        unsigned long v = std::strtoul(text.c_str(), &end, 0);
        // strtoul accepts a minus sign and wraps the value round, hence the test for '-'. A
        // character left at *end means that the text was not wholly a number.
        if (errno || *end || text[0] == '-' || v > max) return Error("bad number \"" + text + "\"");
        *out = v;
        return true;
    }

    bool Float(const std::string& text, float* out) {
        char* end = nullptr;
        errno = 0;
        float v = std::strtof(text.c_str(), &end);
        if (text.empty() || errno || *end) return Error("bad number \"" + text + "\"");
        *out = v;
        return true;
    }

    // The room counts the closing zero, so a field of 32 bytes takes at most 31.
    bool Text(const std::string& text, char* field, size_t room) {
        if (text.size() >= room) return Error("text longer than " + std::to_string(room - 1) + " bytes");
        // Clearing the whole field ends the text with a zero and leaves nothing of a longer value
        // given earlier by the same key.
        std::memset(field, 0, room);
        std::memcpy(field, text.data(), text.size());
        return true;
    }

    // max has to fit T, because the cast drops higher bits silently. The field is written only
    // once the number has passed.
    template <class T>
    bool Set(const std::string& text, unsigned long max, T* field) {
        unsigned long v;
        if (!Number(text, max, &v)) return false;
        *field = static_cast<T>(v);
        return true;
    }

    bool SetClass(const std::string& v, Entry* e) {
        static const std::map<std::string, BYTE> classes = {
            {"weapon", ITEM_CLASS_WEAPON}, {"armour", ITEM_CLASS_ARMOUR}, {"skill", ITEM_CLASS_SKILL},
            {"other", ITEM_CLASS_OTHER}};
        auto it = classes.find(v);
        if (it == classes.end()) return Error("class is weapon, armour, skill or other");
        e->info.m_btClass = it->second;
        return true;
    }

    // Keys match exactly, case included, and a key given twice keeps its last value. Name, level
    // and price go into both info and data, so a change to one must reach the other.
    bool SetValue(const std::string& key, const std::string& v, Entry* e) {
        ItemInfo& i = e->info;
        ItemData& d = e->data;
        ItemSkillData& s = e->skill;
        // Packed fields go through locals.
        WORD w = 0;
        DWORD dw = 0;
        if (key == "name") return Text(v, i.m_szName, sizeof i.m_szName) && Text(v, d.m_szName, sizeof d.m_szName);
        if (key == "class") return SetClass(v, e);
        if (key == "effect") return Text(v, i.m_szSkillName, sizeof i.m_szSkillName);
        if (key == "weapon_type") return Set(v, 0xFF, &i.m_btWeaponType);
        if (key == "level") {
            if (!Set(v, 0xFFFF, &w)) return false;
            i.m_wLevel = w;
            d.m_wLevel = w;
            return true;
        }
        if (key == "price") {
            if (!Set(v, 0xFFFFFFFFul, &dw)) return false;
            i.m_dwPrice = dw;
            d.m_dwPrice = dw;
            return true;
        }
        if (key == "picture") return Text(v, i.m_szPicture, sizeof i.m_szPicture);
        if (key == "male") return Text(v, i.m_szMaleModel, sizeof i.m_szMaleModel);
        if (key == "female") return Text(v, i.m_szFemaleModel, sizeof i.m_szFemaleModel);
        if (key == "male_colour") return Set(v, 0xFF, &i.m_btMaleColour);
        if (key == "female_colour") return Set(v, 0xFF, &i.m_btFemaleColour);
        if (key == "position") {
            if (!Set(v, 9, &w)) return false;
            i.m_wEquipPosition = w;
            return true;
        }
        if (key == "kind") return Set(v, 0xFFFF, &d.m_wKind);
        if (key == "weight") return Set(v, 0xFFFF, &d.m_wWeight);
        if (key == "durability") return Set(v, 0xFFFF, &d.m_wDurability);
        if (key == "attack") {
            // One number serves as both ends: "5 9" gives 5 to 9, "7" gives 7 to 7. An empty value
            // fails in Number as a missing number.
            std::istringstream words(v);
            std::string lo, hi;
            words >> lo >> hi;
            return Set(lo, 0xFFFF, &d.m_wAttackMin) && Set(hi.empty() ? lo : hi, 0xFFFF, &d.m_wAttackMax);
        }
        if (key == "defense") return Set(v, 0xFFFF, &d.m_wDefense);
        if (key == "range") return Set(v, 0xFFFF, &d.m_wRange);
        if (key == "flags") return Set(v, 0xFFFFFFFFul, &d.m_dwFlags);
        // Any one of these keys marks the entry as having a skill. A misspelt one such as
        // "skill_foo" matches nothing below and falls through to the unknown key error.
        if (key.rfind("skill", 0) == 0) {
            e->hasSkill = true;
            if (key == "skill") return Text(v, s.m_szName, sizeof s.m_szName);
            if (key == "skill_id") return Set(v, 0xFFFF, &s.m_wSkillID);
            if (key == "skill_mana") return Set(v, 0xFFFF, &s.m_wMana);
            if (key == "skill_cast") return Set(v, 0xFFFFFFFFul, &s.m_dwCastTime);
            if (key == "skill_cool") return Set(v, 0xFFFFFFFFul, &s.m_dwCoolTime);
            if (key == "skill_range") return Float(v, &s.m_fRange);
            if (key == "skill_duration") return Set(v, 0xFFFFFFFFul, &s.m_dwDuration);
            if (key == "skill_value") return Set(v, 0xFFFF, &s.m_wValue);
            if (key == "skill_target") return Set(v, 0xFF, &s.m_btTarget);
            if (key == "skill_level") return Set(v, 0xFF, &s.m_btLevel);
        }
        return Error("unknown key \"" + key + "\"");
    }

    int m_nLine = 0;
    std::map<unsigned long, int> m_ids;
};

// Writes beside the target and renames at the end, so a failed write leaves an existing file as it
// was. The temporary name shares the target's folder, as a rename may not cross file systems.
bool WriteAtomic(const std::string& path, const std::string& bytes) {
    const std::string temp = path + ".tmp";
    FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "itemmaker: cannot write %s\n", temp.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // because buffered bytes may reach the disk only then.
    ok = (std::fclose(out) == 0) && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        std::fprintf(stderr, "itemmaker: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// A 32 x 32 picture in 24-bit BMP: a frame and a fill whose colour comes from the name.
std::string Picture(const std::string& name) {
    const int size = 32;
    // The same name gives the same colour on each run. The OR lifts each channel to at least 0x40,
    // so the fill is never near black: 0x345678 becomes 0x745678.
    const uint32_t colour = ItemCatalogue::Crc32(name.data(), name.size()) | 0x404040;
    return BmpWriter::Bmp24(size, size, [&](int x, int y) {
        const bool frame = x < 2 || y < 2 || x >= size - 2 || y >= size - 2;
        return frame ? 0xC0C0C0u : colour;
    });
}

// Items sharing a picture name write the same bytes again. A bad name stops the run, but pictures
// of earlier items stay written.
bool WritePictures(const std::vector<Entry>& entries, const std::string& folder) {
    for (const Entry& e : entries) {
        const std::string name = e.info.m_szPicture;
        if (name.empty()) continue;
        // The name is joined to the folder as it stands, so a separator or a dot name would lead
        // out of it.
        if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == "." || name == "..") {
            std::fprintf(stderr, "itemmaker: item %u: picture \"%s\" is not a plain file name\n",
                         static_cast<unsigned>(e.info.m_wID), name.c_str());
            return false;
        }
        if (!WriteAtomic(folder + "/" + name, Picture(name))) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool pictures = argc == 4 && std::string(argv[1]) == "--pictures";
    if (argc != 3 && !pictures) {
        std::fprintf(stderr, "usage: itemmaker <description.txt> <ItemInfo.dat>\n"
                             "       itemmaker --pictures <description.txt> <folder>\n");
        return 2;
    }
    const char* description = argv[pictures ? 2 : 1];
    const char* output = argv[pictures ? 3 : 2];
    std::ifstream in(description, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "itemmaker: cannot read %s\n", description);
        return 1;
    }
    std::vector<Entry> entries;
    Parser parser;
    if (!parser.Parse(in, &entries)) return 1;
    // Pictures need no models, so this mode ends before the female ones are filled in.
    if (pictures) return WritePictures(entries, output) ? 0 : 1;
    // Items without a female model use the male one.
    for (Entry& e : entries)
        if (!e.info.m_szFemaleModel[0]) {
            std::memcpy(e.info.m_szFemaleModel, e.info.m_szMaleModel, sizeof e.info.m_szFemaleModel);
            // The colour goes with the model, so a female_colour given without a female model is
            // replaced.
            e.info.m_btFemaleColour = e.info.m_btMaleColour;
        }
    return WriteAtomic(output, ItemCatalogue::Write(entries)) ? 0 : 1;
}
