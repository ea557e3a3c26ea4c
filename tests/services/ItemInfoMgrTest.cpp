/*
 * Checks the item catalogue from three sides: the manager that answers lookups by id, the reader
 * and writer of its binary file, and the command line tool that builds that file from a text
 * description. The fixture loads the package, makes one manager and lets tests feed it either the
 * staged catalogue or altered bytes written to a temporary file. Records are read both by field
 * name and by raw byte offset, so a change of layout shows up here. Tests on the package's
 * lifetime and on the tool stand outside the fixture because they manage their own scopes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <zlib.h>

#include "Common/Interface/ItemInfoMgr.h"
#include "Packages/ItemInfoMgr/ItemCatalogue.h"
#include "support/Folders.h"
#include "support/Packages.h"

namespace {

using support::InFolder;
using support::PackageScope;
using support::ReadFile;
using support::StageFolder;
using support::TempFolder;
using support::WriteFile;

std::string StagedCatalogue() { return StageFolder() + "/Item/ItemInfo.dat"; }

// The fields at the byte offsets the creatures read.
template <class T>
T At(const void* record, size_t offset) {
    // Copying the bytes works at any offset, including ones that are not aligned for the type.
    T v;
    std::memcpy(&v, static_cast<const char*>(record) + offset, sizeof v);
    return v;
}
const char* TextAt(const void* record, size_t offset) { return static_cast<const char*>(record) + offset; }

// The CRC-32 of the bytes after the header, by zlib rather than by the catalogue's own code.
uint32_t PayloadCrc(const std::string& bytes) {
    // Bytes shorter than the header give 0, which keeps the subtraction below from wrapping round.
    const size_t header = ItemCatalogue::HEADER_SIZE;
    if (bytes.size() < header) return 0;
    return static_cast<uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data() + header),
              static_cast<uInt>(bytes.size() - header)));
}
// The checksum field of the header.
uint32_t HeaderCrc(const std::string& bytes) {
    // The checksum occupies bytes 12 to 15, so at least 16 bytes are needed; anything shorter
    // gives 0.
    uint32_t crc = 0;
    if (bytes.size() >= 16) std::memcpy(&crc, bytes.data() + 12, 4);
    return crc;
}

// Gives each test a freshly loaded package and one reference to its manager. No catalogue is
// loaded yet: a test chooses between Init, Load and LoadBytes.
class ItemInfoMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_package.Loaded());
        m_pMgr = MakeComponentAs<ItemInfoMgr>("ItemInfoMgr");
        ASSERT_NE(m_pMgr, nullptr);
    }
    void TearDown() override {
        if (m_pMgr) m_pMgr->Release();
    }

    // A catalogue file whose CRC is made to match the bytes after the header.
    static std::string WithCrc(std::string bytes) {
        // The bytes must be at least 16 long, as the checksum is written in place at offset 12.
        // With a matching checksum, a refused file was refused for the damage the case names and
        // not for a CRC that no longer fits.
        const uint32_t crc = PayloadCrc(bytes);
        std::memcpy(&bytes[12], &crc, 4);
        return bytes;
    }

    // Sends bytes through the manager's real file path. The same file is overwritten on each call,
    // so only the latest bytes count.
    bool LoadBytes(const std::string& bytes) {
        const std::string path = m_temp / "ItemInfo.dat";
        WriteFile(path, bytes);
        return m_pMgr->Load(path.c_str()) != 0;
    }

    // Members are destroyed in reverse order and after TearDown, so the package is unloaded only
    // once the manager has been given back.
    PackageScope m_package{"ItemInfoMgr"};
    ItemInfoMgr* m_pMgr = nullptr;
    TempFolder m_temp;
};

TEST_F(ItemInfoMgrTest, InitLoadsTheInstallationsCatalogue) {
    // Init takes no path and finds the catalogue from the current folder, which is why the test
    // moves there first.
    InFolder here(StageFolder());
    ASSERT_EQ(m_pMgr->Init(), 1);
    EXPECT_GT(m_pMgr->GetItemCount(), 10);
}

TEST_F(ItemInfoMgrTest, RecordsReadBackAtTheirOffsets) {
    ASSERT_EQ(m_pMgr->Load(StagedCatalogue().c_str()), 1);

    const ItemInfo* sword = m_pMgr->GetItemInfo(1001);
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(At<WORD>(sword, 0), 1001);
    EXPECT_EQ(At<BYTE>(sword, 131), 1);
    EXPECT_STREQ(TextAt(sword, 244), "wp_sw_a001.mod");
    EXPECT_STREQ(TextAt(sword, 565), "wp_sw_a001.mod");  // the female model defaults to the male one
    EXPECT_EQ(At<WORD>(sword, 888), 1);
    // An item without a skill holds a null pointer at this offset; readers have to test it before
    // following it.
    EXPECT_EQ(At<const ItemSkillData*>(sword, 892), nullptr);
    EXPECT_STREQ(sword->m_szPicture, "sword01.bmp");

    const ItemInfo* hair = m_pMgr->GetItemInfo(10011);
    ASSERT_NE(hair, nullptr);
    EXPECT_STREQ(TextAt(hair, 244), "ma_hr_a001_1.mod");
    EXPECT_EQ(At<BYTE>(hair, 564), 1);
    EXPECT_STREQ(TextAt(hair, 565), "fe_hr_a001_1.mod");
    EXPECT_EQ(At<BYTE>(hair, 885), 1);

    const ItemInfo* bolt = m_pMgr->GetItemInfo(2501);
    ASSERT_NE(bolt, nullptr);
    EXPECT_STREQ(TextAt(bolt, 67), "FireBolt");
    // The record holds the address of its skill data, not the data itself. It has to be the same
    // address that GetSkillData returns, since both ways of reading are in use.
    const auto* skill = At<const ItemSkillData*>(bolt, 892);
    ASSERT_NE(skill, nullptr);
    EXPECT_EQ(skill, bolt->GetSkillData());
    EXPECT_EQ(At<BYTE>(skill, 86), 0);
    EXPECT_EQ(skill->m_wMana, 12);
    EXPECT_FLOAT_EQ(skill->m_fRange, 15.0f);

    const ItemData* great = m_pMgr->GetItemData(1002);
    ASSERT_NE(great, nullptr);
    EXPECT_EQ(At<WORD>(great, 58), 1);
    EXPECT_EQ(m_pMgr->GetItemData(2001)->m_wKind, ITEM_KIND_NONE);

    for (WORD id : {10452, 10453, 10454, 10455}) {
        const ItemInfo* pk = m_pMgr->GetItemInfo(id);
        ASSERT_NE(pk, nullptr) << id;
        EXPECT_LE(std::strlen(pk->m_szPicture), 26u) << id;  // the client's "Item/%s" has room for 31 bytes
    }
    for (WORD id : {10091, 10092, 10093, 10094}) EXPECT_NE(m_pMgr->GetItemInfo(id), nullptr) << id;
}

// The GUI shows "Item/<picture>"; the build installs a picture for every one the catalogue names.
TEST_F(ItemInfoMgrTest, EveryPictureIsInstalled) {
    // The catalogue is read directly here, because the test walks every entry while the manager is
    // asked by id.
    std::vector<ItemCatalogue::Entry> entries;
    ASSERT_TRUE(ItemCatalogue::Read(ReadFile(StagedCatalogue()), &entries, nullptr));
    for (const ItemCatalogue::Entry& e : entries) {
        // An entry may have no picture; its name is then empty and there is no file to look for.
        if (!e.info.m_szPicture[0]) continue;
        EXPECT_EQ(ReadFile(StageFolder() + "/Item/" + e.info.m_szPicture).substr(0, 2), "BM") << e.info.m_szPicture;
    }
}

TEST_F(ItemInfoMgrTest, UnknownIdsGiveNull) {
    ASSERT_EQ(m_pMgr->Load(StagedCatalogue().c_str()), 1);
    EXPECT_EQ(m_pMgr->GetItemInfo(0), nullptr);
    EXPECT_EQ(m_pMgr->GetItemInfo(65535), nullptr);
    EXPECT_EQ(m_pMgr->GetItemData(7), nullptr);
    // 1001 + 0x10000 is 66537. Kept to 16 bits it would be 1001 again and wrongly find the sword.
    EXPECT_EQ(m_pMgr->GetItemData(1001 + 0x10000), nullptr);  // not cut to a WORD
    EXPECT_EQ(m_pMgr->GetModelName(7), nullptr);
}

TEST_F(ItemInfoMgrTest, KindChoosesTheModelName) {
    ASSERT_EQ(m_pMgr->Load(StagedCatalogue().c_str()), 1);
    // Without a call to SetKind the male name is given; after kind 1 the same id gives the female
    // one.
    EXPECT_STREQ(m_pMgr->GetModelName(2001), "ma_up_b001_1.mod");
    m_pMgr->SetKind(1);
    EXPECT_EQ(m_pMgr->GetKind(), 1);
    EXPECT_STREQ(m_pMgr->GetModelName(2001), "fe_up_b001_1.mod");
}

TEST_F(ItemInfoMgrTest, MissingFileFailsInit) {
    // The temporary folder holds no catalogue, so Init has to fail and leave the manager empty.
    InFolder here(m_temp.Path());
    EXPECT_EQ(m_pMgr->Init(), 0);
    EXPECT_EQ(m_pMgr->GetItemCount(), 0);
    EXPECT_EQ(m_pMgr->Load(nullptr), 0);
}

TEST_F(ItemInfoMgrTest, EveryTruncationFails) {
    const std::string good = ReadFile(StagedCatalogue());
    ASSERT_GT(good.size(), 100u);
    // Tries each shorter length from 0 up to one byte less than the whole. The assertion stops at
    // the first length that is wrongly accepted and prints it.
    for (size_t n = 0; n < good.size(); ++n) ASSERT_FALSE(LoadBytes(good.substr(0, n))) << n;
    EXPECT_EQ(m_pMgr->GetItemCount(), 0);
    // The same manager takes the whole file afterwards, so earlier failures leave nothing behind
    // that blocks a later load.
    EXPECT_TRUE(LoadBytes(good));
}

// The checksum is the common CRC-32 (zlib's) of everything after the header, in the staged file and in
// what the catalogue writes.
TEST_F(ItemInfoMgrTest, TheChecksumIsTheCrc32OfTheRecords) {
    const std::string staged = ReadFile(StagedCatalogue());
    ASSERT_GT(staged.size(), 100u);
    EXPECT_EQ(HeaderCrc(staged), PayloadCrc(staged));
    ItemCatalogue::Entry one;
    one.info.m_wID = 5;
    const std::string written = ItemCatalogue::Write({one});
    EXPECT_EQ(HeaderCrc(written), PayloadCrc(written));
    // Both helpers return 0 for bytes that are too short, so two zeros would also compare equal;
    // this rules that out.
    EXPECT_NE(PayloadCrc(written), 0u);
    // The CRC-32 of "123456789" is the standard check value.
    EXPECT_EQ(ItemCatalogue::Crc32("123456789", 9), 0xCBF43926u);
    // Puts the check text behind an empty header to show that the helper skips exactly the header
    // and nothing more.
    EXPECT_EQ(PayloadCrc(std::string(ItemCatalogue::HEADER_SIZE, '\0') + "123456789"), 0xCBF43926u);
}

TEST_F(ItemInfoMgrTest, GarbledFilesFail) {
    const std::string good = ReadFile(StagedCatalogue());
    ASSERT_TRUE(LoadBytes(good));
    ItemCatalogue::Entry one;
    one.info.m_wID = 5;
    const std::string single = ItemCatalogue::Write({one});
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Overwrites as many bytes as the replacement has, so the length stays the same and later
    // offsets do not move.
    auto patched = [](std::string s, size_t at, std::string with) { return s.replace(at, with.size(), with); };
    // Cases passed through WithCrc carry a correct checksum, so the damage lies in the records or
    // their count. Offset 8 holds the count, low byte first: 02 00 00 00 claims 2 records where
    // one is held, and 00 00 01 00 claims 65536. The flipped bytes use a nonzero XOR, which
    // changes the byte whatever it was.
    const Case cases[] = {
        {"empty", ""},
        {"magic", patched(good, 0, "XDIC")},
        {"version", patched(good, 4, std::string("\x02\x00", 2))},
        {"header size", patched(good, 6, std::string("\x20\x00", 2))},
        {"a flipped payload byte", patched(good, good.size() / 2, std::string(1, good[good.size() / 2] ^ 0x5A))},
        {"a flipped checksum", patched(good, 12, std::string(1, good[12] ^ 1))},
        {"more records than held", WithCrc(patched(single, 8, std::string("\x02\x00\x00\x00", 4)))},
        {"too many records", WithCrc(patched(single, 8, std::string("\x00\x00\x01\x00", 4)))},
        {"bytes after the last record", WithCrc(single + "x")},
        {"a name longer than its field", WithCrc(patched(single, 18, std::string("\x41\x00", 2)))},
        {"a repeated id", ItemCatalogue::Write({one, one})},
    };
    for (const Case& c : cases) {
        // A good catalogue is loaded before each case, so the count of 0 below shows that a failed
        // load empties the manager and does not keep the previous items.
        ASSERT_TRUE(LoadBytes(good));
        EXPECT_FALSE(LoadBytes(c.bytes)) << c.what;
        EXPECT_EQ(m_pMgr->GetItemCount(), 0) << c.what;
        EXPECT_EQ(m_pMgr->GetItemInfo(1001), nullptr) << c.what;
    }
    EXPECT_TRUE(LoadBytes(single));
    EXPECT_NE(m_pMgr->GetItemInfo(5), nullptr);
}

TEST_F(ItemInfoMgrTest, SharedInstance) {
    ASSERT_EQ(m_pMgr->Load(StagedCatalogue().c_str()), 1);
    ItemInfoMgr* again = MakeComponentAs<ItemInfoMgr>("ItemInfoMgr");
    // Making the component again returns the same object and raises its count, so each maker owes
    // one Release.
    ASSERT_EQ(again, m_pMgr);
    EXPECT_EQ(m_pMgr->GetRefCount(), 2);
    EXPECT_NE(again->GetItemInfo(1001), nullptr);  // initialised by its first maker
    again->Release();
    EXPECT_EQ(m_pMgr->GetRefCount(), 1);
}

// A reference never given back ends with the package; one given back leaves nothing for the hook.
TEST(ItemInfoMgrPackage, EndsAtUnloadWhateverItsCount) {
    {
        PackageScope package("ItemInfoMgr");
        ASSERT_TRUE(package.Loaded());
        ItemInfoMgr* kept = MakeComponentAs<ItemInfoMgr>("ItemInfoMgr");
        ASSERT_NE(kept, nullptr);
        // Now two references are held and neither is given back; leaving the scope has to end the
        // object all the same, and the pointer must not be used after that.
        EXPECT_EQ(MakeComponent("ItemInfoMgr"), kept);
        ASSERT_EQ(kept->Load(StagedCatalogue().c_str()), 1);
    }
    EXPECT_EQ(MakeComponent("ItemInfoMgr"), nullptr);
    {
        PackageScope package("ItemInfoMgr");
        ItemInfoMgr* fresh = MakeComponentAs<ItemInfoMgr>("ItemInfoMgr");
        ASSERT_NE(fresh, nullptr);
        // An empty manager shows that this is a new object, as the one before had the staged
        // catalogue loaded.
        EXPECT_EQ(fresh->GetItemCount(), 0);
        fresh->Release();
    }
}

int RunMaker(const std::string& description, const std::string& output) {
    // The quotes keep a path with spaces together in the shell. Error output is thrown away
    // because several tests expect the tool to fail; the result is 0 on success.
    const std::string command = std::string("'") + VD_ITEMMAKER + "' '" + description + "' '" + output + "' 2>/dev/null";
    return std::system(command.c_str());
}

TEST(ItemMaker, WritesWhatTheCatalogueReads) {
    TempFolder temp;
    WriteFile(temp / "items.txt",
              "# two items\n[7]\nname = Stick\nclass = weapon\nweapon_type = 4\nkind = 3\nposition = 1\n"
              "male = a.mod\nfemale = b.mod\npicture = stick.bmp\n\n[8]\nname = Heal\nclass = skill\n"
              "effect = Heal\nskill = Heal\nskill_target = 1\n");
    ASSERT_EQ(RunMaker(temp / "items.txt", temp / "out.dat"), 0);
    std::vector<ItemCatalogue::Entry> entries;
    std::string error;
    ASSERT_TRUE(ItemCatalogue::Read(ReadFile(temp / "out.dat"), &entries, &error)) << error;
    ASSERT_EQ(entries.size(), 2u);
    // Entries come back in the order of the description, so index 0 is item 7 and index 1 is item
    // 8.
    EXPECT_EQ(entries[0].info.m_wID, 7);
    EXPECT_EQ(entries[0].info.m_btWeaponType, 4);
    EXPECT_EQ(entries[0].data.m_wKind, 3);
    EXPECT_STREQ(entries[0].info.m_szFemaleModel, "b.mod");
    EXPECT_FALSE(entries[0].hasSkill);
    EXPECT_TRUE(entries[1].hasSkill);
    EXPECT_EQ(entries[1].skill.m_btTarget, 1);
    // The second item gives no kind, and a missing kind has to read as none.
    EXPECT_EQ(entries[1].data.m_wKind, ITEM_KIND_NONE);
}

TEST(ItemMaker, RefusesBadDescriptions) {
    TempFolder temp;
    const char* bad[] = {
        "[1]\nnonsense = 3\n",              // unknown key
        "[1]\nname = a\n[1]\nname = b\n",   // an id twice
        "name = a\n",                       // a value outside an item
        "[70000]\n",                        // an id beyond a WORD
        "[1]\nposition = 12\n",             // no such equipment position
        "[1]\nweapon_type = x\n",           // not a number
        "[1]\nclass = hat\n",               // no such class
    };
    // Each text has one fault. All write to the same output path, so a file left by one refusal
    // would also fail the cases after it.
    for (const char* text : bad) {
        WriteFile(temp / "bad.txt", text);
        EXPECT_NE(RunMaker(temp / "bad.txt", temp / "bad.dat"), 0) << text;
        EXPECT_FALSE(std::filesystem::exists(temp / "bad.dat")) << text;
    }
    EXPECT_NE(RunMaker(temp / "missing.txt", temp / "bad.dat"), 0);
    // The installation's description makes the staged catalogue.
    EXPECT_EQ(RunMaker(VD_ITEM_DESCRIPTION, temp / "ItemInfo.dat"), 0);
    // The comparison is byte for byte, so the tool's output must depend on the description alone;
    // anything that varies from run to run would break it.
    EXPECT_EQ(ReadFile(temp / "ItemInfo.dat"), ReadFile(StagedCatalogue()));
}

}  // namespace
