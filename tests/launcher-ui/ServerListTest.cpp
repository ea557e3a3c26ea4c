// The server list file: pages, areas and servers, the indexes counted over the whole file, and what the
// parser does with files outside the limits.
#include <gtest/gtest.h>
#include <filesystem>
#include "LauncherUiSupport.h"
#include "Platform/Files.h"
#include "launcher/ServerList.h"

using namespace LauncherTest;

namespace {

// "page/area name: index name, ..." for every area, in order.
std::vector<std::string> Describe(const CServerList& list) {
    // Pages without areas add no line, so "4/E" as the only line says that pages 0 to 3 came out
    // empty or without areas.
    std::vector<std::string> out;
    for (int p = 0; p < list.GetPageCount(); ++p) {
        for (int a = 0; a < list.GetAreaCount(p); ++a) {
            const CServerArea* area = list.GetArea(p, a);
            std::string line = std::to_string(p) + "/" + area->m_strName + ":";
            // The first number is the key in the area's own map, the second the index over the
            // file. "0/South: 0=2 Gamma" is the first server of its area and the third of the
            // file.
            for (const auto& [position, server] : area->m_servers)
                line += " " + std::to_string(position) + "=" + std::to_string(server.m_nIndex) + " " + server.m_strName;
            out.push_back(line);
        }
    }
    return out;
}

// Looks for a part of the text, so a case pins the telling words and not the whole wording.
// Further warnings in the list do no harm.
bool Warned(const CServerList& list, const std::string& part) {
    for (const std::string& w : list.Warnings())
        if (w.find(part) != std::string::npos) return true;
    return false;
}

TEST(ServerListTest, TheExampleGivesTwoAreasAndIndexesInFileOrder) {
    CServerList list;
    list.Parse(LauncherUi::kExampleList);
    EXPECT_EQ(1, list.GetPageCount());
    EXPECT_EQ(2, list.GetAreaCount(0));
    EXPECT_EQ((std::vector<std::string>{"0/North: 0=0 Alpha 1=1 Beta", "0/South: 0=2 Gamma"}), Describe(list));
    EXPECT_EQ(3, list.GetServerCount());
    EXPECT_TRUE(list.Warnings().empty());
    // Describe stays within the counts, so questions past them are asked here: a page that is not
    // there has 0 areas, and an area or page past the end gives a null pointer.
    EXPECT_EQ(0, list.GetAreaCount(1));
    EXPECT_EQ(nullptr, list.GetArea(0, 2));
    EXPECT_EQ(nullptr, list.GetArea(3, 0));
}

TEST(ServerListTest, IndexesRunOnAcrossPagesAndOtherTokensAreSkipped) {
    CServerList list;
    // CRLF and LF line ends, tabs and stray words ("note", "words") are mixed on purpose. s2 gets
    // index 2 although it opens its area on the second page, and the empty area B uses up no
    // index.
    list.Parse("# two pages\r\nPAGE {\n\tAREA A { SERVER s0 note SERVER s1 }\n}\n"
               "PAGE { words AREA B { } AREA C { SERVER s2 } }\n");
    EXPECT_EQ((std::vector<std::string>{"0/A: 0=0 s0 1=1 s1", "1/B:", "1/C: 0=2 s2"}), Describe(list));
    EXPECT_TRUE(list.Warnings().empty());
}

TEST(ServerListTest, KoreanNamesKeepTheirBytes) {
    CServerList list;
    list.Parse("PAGE { AREA \xb7\xce\xc4\xc3 { SERVER \xbd\xc3\xc7\xe8\xbc\xad\xb9\xf6 } }");  // 로컬, 시험서버
    // Stops the test here when the area is missing, as the next lines dereference it.
    ASSERT_NE(nullptr, list.GetArea(0, 0));
    EXPECT_EQ("\xb7\xce\xc4\xc3", list.GetArea(0, 0)->m_strName);
    EXPECT_EQ("\xbd\xc3\xc7\xe8\xbc\xad\xb9\xf6", list.GetArea(0, 0)->m_servers.at(0).m_strName);
}

// One faulty file and what remains of it. The name becomes part of the test's name, so it has to
// be unique and made of letters and digits; the warning is only a part of the expected text.
struct BrokenCase {
    const char* name;
    std::string text;
    std::vector<std::string> areas;  // as Describe gives them
    const char* warning;
};

class ServerListBrokenTest : public ::testing::TestWithParam<BrokenCase> {};

// Two promises are checked together: what could be read stays in the list, and at least one
// warning tells of the fault. On a failure the warnings are printed, since the areas alone would
// not show which were given.
TEST_P(ServerListBrokenTest, IsReadAsFarAsItGoesWithAWarning) {
    CServerList list;
    list.Parse(GetParam().text);
    EXPECT_EQ(GetParam().areas, Describe(list));
    EXPECT_TRUE(Warned(list, GetParam().warning)) << testing::PrintToString(list.Warnings());
}

// Names(2, "s") gives " SERVER s0 SERVER s1". The leading space lets it follow an opening brace
// directly.
std::string Names(int n, const char* prefix) {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::string(" SERVER ") + prefix + std::to_string(i);
    return s;
}

// The limits on pages and servers only warn, and what goes past them is kept: the fifth page shows
// as 4/E, the eleventh server as s10 and the twenty-first with index 20. Names are really
// shortened: 45 letters become 39, and 40 Korean bytes become 38, since a cut at 39 would split
// the last character. The 21 servers are spread as 10, 10 and 1, so that no area passes its own
// limit and only the total does.
INSTANTIATE_TEST_SUITE_P(
    Files, ServerListBrokenTest,
    ::testing::Values(
        BrokenCase{"CloseOutsideAPage", "} PAGE { AREA A { SERVER s } }", {"0/A: 0=0 s"}, "outside a page"},
        BrokenCase{"EndsInsideAnArea", "PAGE { AREA A { SERVER s", {"0/A: 0=0 s"}, "inside area \"A\""},
        BrokenCase{"EndsInsideAPage", "PAGE { AREA A { SERVER s }", {"0/A: 0=0 s"}, "inside a page"},
        BrokenCase{"EndsAfterArea", "PAGE { AREA", {}, "ends after AREA"},
        BrokenCase{"EndsAfterServer", "PAGE { AREA A { SERVER", {"0/A:"}, "ends after SERVER"},
        BrokenCase{"LongName", "PAGE { AREA " + std::string(45, 'n') + " { SERVER s } }",
                   {"0/" + std::string(39, 'n') + ": 0=0 s"}, "cut to 39 bytes"},
        // A Korean name is cut between characters: 20 two-byte characters keep 19.
        BrokenCase{"LongKoreanName", "PAGE { AREA A { SERVER " + [] { std::string s; for (int i = 0; i < 20; ++i) s += "\xb0\xa1"; return s; }() + " } }",
                   {"0/A: 0=0 " + [] { std::string s; for (int i = 0; i < 19; ++i) s += "\xb0\xa1"; return s; }()},
                   "cut to 39 bytes"},
        BrokenCase{"LongToken", "PAGE { " + std::string(300, 'x') + " AREA A { SERVER s } }", {"0/A: 0=0 s"},
                   "cut to 127 bytes"},
        BrokenCase{"FivePages", "PAGE { } PAGE { } PAGE { } PAGE { } PAGE { AREA E { SERVER s } }", {"4/E: 0=0 s"},
                   "more than 4 pages"},
        BrokenCase{"ElevenServersInAnArea", "PAGE { AREA A {" + Names(11, "s") + " } }",
                   {"0/A: 0=0 s0 1=1 s1 2=2 s2 3=3 s3 4=4 s4 5=5 s5 6=6 s6 7=7 s7 8=8 s8 9=9 s9 10=10 s10"},
                   "more than 10 servers"},
        BrokenCase{"TwentyOneServers", "PAGE { AREA A {" + Names(10, "a") + " } AREA B {" + Names(10, "b") +
                                           " } AREA C { SERVER c } }",
                   {"0/A: 0=0 a0 1=1 a1 2=2 a2 3=3 a3 4=4 a4 5=5 a5 6=6 a6 7=7 a7 8=8 a8 9=9 a9",
                    "0/B: 0=10 b0 1=11 b1 2=12 b2 3=13 b3 4=14 b4 5=15 b5 6=16 b6 7=17 b7 8=18 b8 9=19 b9",
                    "0/C: 0=20 c"},
                   "more than 20 servers"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

TEST(ServerListTest, LoadReadsTheInstallationsFileAndAMissingOneLeavesTheListEmpty) {
    CTempFolder tmp;
    // The current folder belongs to the whole process and Load takes no path, so the test moves
    // into the empty folder and has to move back at its end for the tests after it.
    std::string before = Platform::CurrentFolder();
    ASSERT_TRUE(Platform::SetCurrentFolder(tmp.Path()));
    CServerList list;
    // Captured around the first Load only, as the error line is expected just for the missing
    // file.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(list.Load());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("[ERROR] DOES NOT EXIST SERVERFILE")) << err;
    EXPECT_EQ(0, list.GetPageCount());

    // Found whatever the case of its folder and name.
    ASSERT_TRUE(WriteFile(tmp / "launcher/SERVER.TXT", LauncherUi::kExampleList));
    // The same object is used after its failed Load, which shows that a failure does not spoil a
    // later one.
    EXPECT_TRUE(list.Load());
    EXPECT_EQ(2, list.GetAreaCount(0));
    list.Clear();
    EXPECT_EQ(0, list.GetPageCount());
    EXPECT_EQ(0, list.GetServerCount());
    Platform::SetCurrentFolder(before);
}

// Compares two shipped files that have to change together. The environment must hold VD_SOURCE,
// the root under which server.ini is found.
TEST(ServerListTest, TheInstallationsListMatchesTheClientsServerTable) {
    // server.ini gives SetLoginServer(login, count, address1, ...): as many game servers as the list has.
    std::string ini = ReadFile(std::string(std::getenv("VD_SOURCE")) + "/GameClient/Data/server.ini");
    size_t call = ini.find("SetLoginServer(");
    ASSERT_NE(std::string::npos, call);
    // The count is the second argument, so it starts after the first comma behind the call's name.
    // atoi skips blanks and stops at the next comma: from "(x, 3, ..." it reads 3.
    size_t comma = ini.find(',', call);
    int count = std::atoi(ini.c_str() + comma + 1);
    CServerList list;
    list.Parse(ReadFile(LauncherUi::Stage() + "/Launcher/server.txt"));
    EXPECT_TRUE(list.Warnings().empty());
    EXPECT_EQ(count, list.GetServerCount());
}

}  // namespace
