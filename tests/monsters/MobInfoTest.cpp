// The monster table "Monster/MobInfo.dat": records as the file writes them, words longer than their fields,
// files that end inside a record or break the format, a type given twice, and a missing or wrong header.
#include "MonsterTestSupport.h"

namespace monsters_test {
namespace {

// The quotes and the leading mark belong to the text looked for. One such line is expected per cut
// word, so a record with three long words counts three.
constexpr char FIELD_CUT[] = "!\"MobInfo.dat: a word longer than 31 bytes is cut\"";

// "type:name/model/effect/time" per record, in type order.
std::string TableText(const MobInfoTable& table) {
    std::string out;
    for (const auto& [wType, info] : table) {
        // The blank goes only between records, so an empty table gives "", which the rows without
        // a whole record compare with.
        if (!out.empty()) out += " ";
        // An effect given as NULL is held as an empty name and shows as two slashes in a row: "1
        // Wolf wolf NULL 0" becomes "1:Wolf/wolf//0".
        out += std::to_string(wType) + ":" + info.szName + "/" + info.szModel + "/" + info.szEffect + "/" +
               std::to_string(info.dwEffectTime);
    }
    return out;
}

struct RecordsRow {
    const char* what;
    std::string records;  // after the header
    std::string table;
    int nCut;  // cut words logged
};

class MobInfoTest : public MonsterFixture {
protected:
    // The table read from a file of these records behind the header, with a fresh error log.
    std::string ReadRecords(const std::string& records) {
        // The rows of a test share one log, so without this the lines of earlier rows would be
        // counted again.
        ClearErrLog();
        // EXPECT and not ASSERT, since a fatal assertion cannot stand in a function that returns a
        // value.
        EXPECT_TRUE(m_folder.Write(MOB_INFO_FILE, MobInfoBytes(records)));
        MobInfoTable table;
        // Damaged, unfinished or absent records still give MOB_INFO_READ; how far the reading came
        // shows in the table and the log alone.
        EXPECT_EQ(ReadMobInfoFile(MOB_INFO_FILE, table), MOB_INFO_READ);
        return TableText(table);
    }
};

TEST_F(MobInfoTest, TheRecordsTable) {
    // 31 bytes is the longest word a field takes; 40 is cut to 31. The parentheses matter: braces
    // would make a string of two characters.
    const std::string word31(31, 'a'), word40(40, 'b');
    // A record is five words: type, name, model, effect, time. In "7x Bear bear 40 5" the 7 is the
    // type and "x" the name, so 40 lands on the time and the last 5 starts an unfinished record.
    // With "Claw" in place of 40 the time is no number, and the whole record 3 behind it is lost
    // too. Types keep 16 bits, 65541 - 65536 = 5, and a time of -2 shows as the unsigned
    // 4294967294.
    const RecordsRow rows[] = {
        {"normal", "1 Wolf wolf NULL 0\r\n2 Bear bear Claw 200\r\n", "1:Wolf/wolf//0 2:Bear/bear/Claw/200", 0},
        {"any blanks between words", "\t 3\nImp\n\nimp   Fire  \t 15", "3:Imp/imp/Fire/15", 0},
        {"a type given twice keeps its first record", "4 A a NULL 1 4 B b NULL 2", "4:A/a//1", 0},
        {"the type's low 16 bits", "65541 Big big NULL 9 -1 Neg neg NULL 3", "5:Big/big//9 65535:Neg/neg//3", 0},
        {"effect names are case-sensitive", "6 Elf elf null 0", "6:Elf/elf/null/0", 0},
        {"31 bytes fit", "7 " + word31 + " m NULL 0", "7:" + word31 + "/m//0", 0},
        {"over-long words are cut and the record kept", "8 " + word40 + " " + word40 + " " + word40 + " 5 9 N n NULL 6",
         "8:" + std::string(31, 'b') + "/" + std::string(31, 'b') + "/" + std::string(31, 'b') + "/5 9:N/n//6", 3},
        {"a file that ends inside a record leaves it out", "1 Wolf wolf NULL 0\n2 Bear bear", "1:Wolf/wolf//0", 0},
        {"a file that ends after the effect", "1 Wolf wolf NULL 0 2 Bear bear Claw", "1:Wolf/wolf//0", 0},
        {"a type that is no number stops the reading", "1 Wolf wolf NULL 0 x Bear bear Claw 5 3 C c NULL 1",
         "1:Wolf/wolf//0", 0},
        // Numbers as "%d" reads them: the leading number, the rest is the next word's.
        {"a time with letters after it is its leading number", "1 Wolf wolf NULL 5ms", "1:Wolf/wolf//5", 0},
        {"the letters after a time begin the next record, which is no number",
         "1 Wolf wolf NULL 5ms 3 C c NULL 1", "1:Wolf/wolf//5", 0},
        {"letters after a type shift the words: the record is not whole", "7x Bear bear Claw 5 3 C c NULL 1", "", 0},
        {"letters after a type, the record still whole", "7x Bear bear 40 5", "7:x/Bear/bear/40", 0},
        {"signs", "+8 A a NULL -2 - B b NULL 1", "8:A/a//4294967294", 0},
        {"a time past the int range is held at its end",
         "1 Wolf wolf NULL 99999999999999999999999999 3 C c NULL -99999999999", "1:Wolf/wolf//2147483647 3:C/c//2147483648",
         0},
        {"no records", "", "", 0},
        {"only blanks", " \r\n\t", "", 0},
    };
    for (const RecordsRow& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ReadRecords(row.records), row.table);
        // Checked for the rows with 0 as well, so a word of exactly 31 bytes must not be logged as
        // cut.
        EXPECT_EQ(CountLog(FIELD_CUT), row.nCut);
    }
}

// Bytes that are no record: none of them a digit or a sign, so that no reading of numbers takes them.
std::string Garbage(size_t size) {
    std::string bytes(size, '\0');
    // A fixed seed gives the same bytes in each run, so a failure can be repeated.
    uint32_t state = 12345;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        // The top byte of the state is used, with its high bit set: 0x31, the digit 1, would
        // become 0xB1. The results lie in 0x80 to 0xFF, outside ASCII, so they hold no ASCII blank
        // either.
        c = static_cast<char>(0x80 | (state >> 24));
    }
    return bytes;
}

TEST_F(MobInfoTest, TheRecordsEndingInDamageIsLoggedWithItsPlace) {
    const std::string two = "1 Wolf wolf NULL 0\r\n2 Bear bear Claw 200\r\n";
    // Offsets count from the start of the file. The records take 20 + 22 = 42 bytes, line ends
    // included, so end is 12 + 42 = 54.
    const long long header = 12, end = header + static_cast<long long>(two.size());
    const auto damaged = [](long long at) {
        return "!\"MobInfo.dat: a damaged record at byte " + std::to_string(at) +
               "; it and the rest of the file are left out\"";
    };
    struct Row {
        const char* what;
        std::string records;
        std::string table;
        // The first byte of the broken record, after any blanks before it.
        long long llDamageAt;  // -1: no line
    };
    // The place logged is where the record starts, not where the reading failed: "3 Imp" is
    // reported at 54, though the file ends later. Three blanks before the garbage move it to 57.
    // Damage in the first record also loses the whole records behind it.
    const Row rows[] = {
        {"64 MB of garbage behind the records", two + Garbage(64 << 20), "1:Wolf/wolf//0 2:Bear/bear/Claw/200", end},
        {"garbage after blanks", two + " \n\t" + Garbage(100), "1:Wolf/wolf//0 2:Bear/bear/Claw/200", end + 3},
        {"a file that ends inside a record", two + "3 Imp", "1:Wolf/wolf//0 2:Bear/bear/Claw/200", end},
        {"damage at the first record", Garbage(10) + " " + two, "", header},
        {"whole records and blanks", two + "\r\n\r\n", "1:Wolf/wolf//0 2:Bear/bear/Claw/200", -1},
        {"no records", "", "", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ReadRecords(row.records), row.table);
        const std::string log = m_folder.ErrLog();
        // Searched without the offset, so a line naming a wrong place is found too.
        const size_t first = log.find("a damaged record");
        if (row.llDamageAt < 0) {
            EXPECT_EQ(first, std::string::npos) << log;
        } else {
            EXPECT_EQ(CountLog(damaged(row.llDamageAt)), 1) << log;
            // Just one line per file, however much damage follows. Were the first search to find
            // nothing, npos + 1 wraps to 0 and this only searches from the start again.
            EXPECT_EQ(log.find("a damaged record", first + 1), std::string::npos) << log;
        }
    }
}

TEST_F(MobInfoTest, AMissingOrWrongHeaderReadsNothing) {
    MobInfoTable table;
    // Must run before the first Write, while the folder has no such file.
    EXPECT_EQ(ReadMobInfoFile(MOB_INFO_FILE, table), MOB_INFO_NO_FILE);
    // Empty, cut short, wrong in the case of one letter, one letter short, and shifted by one
    // byte. Two of them carry a whole record, which must not reach the table.
    for (const std::string bytes : {std::string(""), std::string("Tavik"), std::string("tavikMonster1 A a NULL 0"),
                                    std::string("TavikMonste"), std::string("XTavikMonster 1 A a NULL 0")}) {
        SCOPED_TRACE(bytes);
        ASSERT_TRUE(m_folder.Write(MOB_INFO_FILE, bytes));
        EXPECT_EQ(ReadMobInfoFile(MOB_INFO_FILE, table), MOB_INFO_BAD_HEADER);
        EXPECT_TRUE(table.empty());
    }
    // The header needs no blank after it.
    ASSERT_TRUE(m_folder.Write(MOB_INFO_FILE, "TavikMonster1 A a NULL 0"));
    // The table that went through the failed reads is filled here, so they leave nothing that
    // hinders a later one.
    EXPECT_EQ(ReadMobInfoFile(MOB_INFO_FILE, table), MOB_INFO_READ);
    EXPECT_EQ(TableText(table), "1:A/a//0");
}

TEST_F(MobInfoTest, TheMonstersReadTheTableOnceAndRetryWhileItIsEmpty) {
    // The order of the steps matters: both failures have to come before the first success, after
    // which the file is not read again.
    EXPECT_EQ(CMonster::LoadMobInfo(), 0);
    EXPECT_EQ(CountLog("!\"\xc6\xc4\xc0\xcf\xbf\xad\xb1\xe2\xbd\xc7\xc6\xd0\""), 1);  // 파일열기실패
    // Only the case of the last letter differs from the right header.
    ASSERT_TRUE(m_folder.Write(MOB_INFO_FILE, "TavikMonsteR"));
    EXPECT_EQ(CMonster::LoadMobInfo(), 0);
    EXPECT_EQ(CountLog("!\"\xc6\xc4\xc0\xcf\xbf\xc0\xb7\xf9\""), 1);  // 파일오류
    ASSERT_TRUE(m_folder.Write(MOB_INFO_FILE, m_strMobInfo));
    EXPECT_EQ(CMonster::LoadMobInfo(), 1);
    EXPECT_EQ(TableText(CMonster::GetMobInfoTable()), "1:Wolf/wolf//0 2:Bear/bear/Claw/200");
    ASSERT_TRUE(m_folder.Write(MOB_INFO_FILE, MobInfoBytes("3 Imp imp NULL 0")));
    // 0 is returned here as for a failure, so the result alone does not tell a table already held
    // from one that could not be read.
    EXPECT_EQ(CMonster::LoadMobInfo(), 0);  // read once
    // Type 3 stands only in the rewritten file; finding it would mean that the file was read a
    // second time.
    EXPECT_EQ(CMonster::GetMobInfo(3), nullptr);
    EXPECT_EQ(CountLog("!\"\xb8\xf7 \xc1\xa4\xba\xb8\xb0\xa1 \xbe\xf8\xb4\xd9\""), 1);  // 몹 정보가 없다
    // Fatal, because the next line reads through the pointer.
    ASSERT_NE(CMonster::GetMobInfo(2), nullptr);
    EXPECT_STREQ(CMonster::GetMobInfo(2)->szName, "Bear");
}

}  // namespace
}  // namespace monsters_test
