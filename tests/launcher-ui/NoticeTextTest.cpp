// The notice page as text: charsets, markup, entities and wrapping.
#include <gtest/gtest.h>
#include "LauncherUiSupport.h"
#include "launcher/NoticeText.h"
#include "launcher/WebBrowser.h"

namespace {

// Keeps only the text of the blocks, so a whole page can be compared with a list of strings in one
// expectation; tests that need the heading and paragraph flags read the blocks themselves.
std::vector<std::string> Texts(const std::vector<CNoticeBlock>& blocks) {
    std::vector<std::string> out;
    for (const CNoticeBlock& b : blocks) out.push_back(b.m_strText);
    return out;
}

// Two bytes a character here, three in the UTF-8 form below; both constants spell the same two
// characters.
const std::string kHangulCp949 = "\xb0\xf8\xc1\xf6";  // 공지
const std::string kHangulUtf8 = "\xea\xb3\xb5\xec\xa7\x80";

// The name comes back in lower case, whatever the quoting, the case of the tag or the blanks
// around '='. Without a declaration the result is the empty string.
TEST(NoticeTextTest, TheDeclaredCharsetIsFoundInAMetaElement) {
    EXPECT_EQ("utf-8", NoticeCharset("<html><head><meta charset=\"UTF-8\"></head>"));
    EXPECT_EQ("euc-kr", NoticeCharset("<META http-equiv='Content-Type' content='text/html; charset=euc-kr'>"));
    EXPECT_EQ("ks_c_5601-1987", NoticeCharset("<meta content=\"text/html; charset = ks_c_5601-1987\" http-equiv=x>"));
    EXPECT_EQ("", NoticeCharset("<p>charset=utf-8 in the text is not a declaration</p>"));
}

struct CharsetCase {
    const char* name;
    std::string page;
};

class NoticeCharsetTest : public ::testing::TestWithParam<CharsetCase> {};

// Each page spells the same two characters in its own encoding, so one expected value serves them
// all.
TEST_P(NoticeCharsetTest, HangulArrivesAsCp949) {
    EXPECT_EQ(std::vector<std::string>{kHangulCp949}, Texts(NoticeBlocks(GetParam().page)));
}

// The numeric case mixes both notations: 44277 is 0xACF5, the first character, and 0xC9C0 is the
// second. The last argument names the cases; gtest accepts only unique names of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Pages, NoticeCharsetTest,
    ::testing::Values(CharsetCase{"Utf8Declared", "<meta charset=utf-8><p>" + kHangulUtf8},
                      CharsetCase{"EucKrDeclared", "<meta http-equiv=content-type content='text/html; charset=euc-kr'>" + kHangulCp949},
                      CharsetCase{"Cp949Undeclared", "<p>" + kHangulCp949 + "</p>"},
                      CharsetCase{"Utf8Undeclared", "<p>" + kHangulUtf8 + "</p>"},
                      CharsetCase{"Utf8WithMark", "\xef\xbb\xbf<p>" + kHangulUtf8},
                      CharsetCase{"NumericEntities", "<p>&#44277;&#xC9C0;</p>"}),
    [](const ::testing::TestParamInfo<CharsetCase>& info) { return std::string(info.param.name); });

TEST(NoticeTextTest, Latin1PagesConvert) {
    // e-acute in Latin-1 has no CP949 form and becomes '?', the letters around it stay.
    EXPECT_EQ(std::vector<std::string>{"caf? ok"}, Texts(NoticeBlocks("<meta charset=iso-8859-1>caf\xe9 ok")));
}

TEST(NoticeTextTest, MarkupScriptsStylesTitleAndCommentsAreLeftOut) {
    // The tags inside the script's string and inside the comment must not open blocks, and the '>'
    // in the quoted title must not end the link's tag.
    std::string page =
        "<html><head><title>Title</title><style>p { color: red }</style>"
        "<script type=\"text/javascript\">alert('<p>run</p>')</script></head>"
        "<body><!-- a comment <p>hidden</p> --><h1>News</h1><p>First   line\n of <b>text</b>,"
        " <a href=\"x\" title='a > b'>a link</a>.<br>Second line</p>"
        "<ul><li>one</li><li>two</li></ul><table><tr><td>a</td><td>b</td></tr></table>"
        "<noscript>shown without scripts</noscript><SCRIPT>never</SCRIPT></body></html>";
    std::vector<CNoticeBlock> blocks = NoticeBlocks(page);
    // Runs of blanks and line ends shrink to one blank, list items gain "- ", and the cells of a
    // row share one block.
    EXPECT_EQ((std::vector<std::string>{"News", "First line of text, a link.", "Second line", "- one", "- two", "a b",
                                        "shown without scripts"}),
              Texts(blocks));
    // Stops the test here on a wrong count, because the lines below index the blocks.
    ASSERT_EQ(7u, blocks.size());
    EXPECT_TRUE(blocks[0].m_bHeading);
    EXPECT_FALSE(blocks[1].m_bHeading);
    EXPECT_TRUE(blocks[1].m_bParagraph);
    EXPECT_FALSE(blocks[2].m_bParagraph);  // a line break continues the paragraph
}

TEST(NoticeTextTest, EntitiesAreDecoded) {
    EXPECT_EQ(std::vector<std::string>{"<a> & \"b\" 'c' x y \xa1\xa6 (c) \xa1\xaa &unknown; & end"},
              Texts(NoticeBlocks("&lt;a&gt; &amp; &quot;b&quot; &#39;c&apos; x&nbsp;y &hellip; &copy; &mdash; "
                                 "&unknown; & end")));
}

TEST(NoticeTextTest, PreformattedTextKeepsItsLines) {
    // Unlike in normal text, both blanks survive and the line end starts a new block.
    EXPECT_EQ((std::vector<std::string>{"a  b", "c"}), Texts(NoticeBlocks("<pre>a  b\nc</pre>")));
}

TEST(NoticeTextTest, TheInstallationsSamplePageHasItsHeadingAndNoScriptText) {
    std::vector<CNoticeBlock> blocks = NoticeBlocks(LauncherTest::ReadFile(VD_NOTICE_PAGE));
    ASSERT_FALSE(blocks.empty());
    EXPECT_TRUE(blocks[0].m_bHeading);
    // Position 0 means the heading begins with the word; more may follow it.
    EXPECT_EQ(0u, blocks[0].m_strText.find(kHangulCp949));
    for (const CNoticeBlock& b : blocks) EXPECT_EQ(std::string::npos, b.m_strText.find("scripts do not run"));
}

// Six pixels a byte, so a double-byte character is twelve.
int Measure(const std::string& s) { return static_cast<int>(s.size()) * 6; }

TEST(NoticeTextTest, WrappingBreaksAtBlanksAndSplitsOnlyOverlongWords) {
    // 42 pixels hold seven bytes, so "aaa bbb" fits exactly; the blank at the break is dropped.
    EXPECT_EQ((std::vector<std::string>{"aaa bbb", "cc"}), WrapNoticeText("aaa bbb cc", 42, Measure));
    // The ten-letter word starts on its own line, is split after seven letters, and its last three
    // share a line with "c".
    EXPECT_EQ((std::vector<std::string>{"aaa", "bbbbbbb", "bbb c"}), WrapNoticeText("aaa bbbbbbbbbb c", 42, Measure));
    EXPECT_EQ((std::vector<std::string>{}), WrapNoticeText("", 42, Measure));
    // Five Hangul characters in 30 pixels: two per line, never half of one.
    std::string five;
    for (int i = 0; i < 5; ++i) five += kHangulCp949.substr(0, 2);
    // 30 pixels would hold five bytes, but two characters take 24 and a third would make 36, so
    // the ten bytes split 4, 4, 2.
    std::vector<std::string> lines = WrapNoticeText(five, 30, Measure);
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(4u, lines[0].size());
    EXPECT_EQ(4u, lines[1].size());
    EXPECT_EQ(2u, lines[2].size());
    // A line narrower than one character still takes one.
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), WrapNoticeText("ab", 1, Measure));
}

}  // namespace

namespace {

// The page announces no size of its own: one longer than the bound is cut off there and shows what came,
// and one announced longer than the bound is refused before its body.
TEST(NoticeFetchTest, APageIsCutOffAtItsBound) {
    // Declared before the server, so the folder outlives it.
    LauncherTest::CTempFolder tmp;
    std::string page = "<html><body><p>";
    while (page.size() < 2 * CWebBrowser::kLargestPage) page += "notice ";
    ASSERT_TRUE(LauncherTest::WriteFile(tmp / "served/notice.html", page));
    LauncherTest::CUpdateServer server;
    ASSERT_TRUE(server.Start(tmp / "served", tmp / "server"));
    struct Case {
        const char* rules;
        bool shown;
    };
    for (const Case& c : {Case{R"({"notice.html": {"length": null}})", true}, Case{"{}", false}}) {
        SCOPED_TRACE(c.rules);
        server.SetRules(c.rules);
        CWebBrowser browser;
        browser.Navigate(server.BaseUrl() + "notice.html");
        // The page loads after Navigate returns; the result is read only once the browser is no
        // longer busy.
        ASSERT_TRUE(LauncherUi::WaitFor([&] { return !browser.GetBusy(); }, 20000));
        EXPECT_EQ(!c.shown, browser.Failed());
        size_t text = 0;
        for (const CNoticeBlock& b : browser.Blocks()) text += b.m_strText.size();
        EXPECT_LE(text, CWebBrowser::kLargestPage);
        if (c.shown) {
            EXPECT_GT(text, CWebBrowser::kLargestPage / 2);
        }
    }
}

}  // namespace
