// The notice page as text: the launcher shows the update server's "notice.html" without a browser
// engine, so nothing of the page runs; its text is taken out of the markup and wrapped.
#pragma once
#include <functional>
#include <string>
#include <vector>

struct CNoticeBlock {
    std::string m_strText;      // CP949, white space collapsed
    bool m_bHeading = false;    // h1 to h4
    bool m_bParagraph = false;  // starts a paragraph (a line break alone continues one)
};

// The charset a <meta> element declares, in lower case; empty when none does.
std::string NoticeCharset(const std::string& html);
// The page's bytes as UTF-8: by the declared charset (UTF-8, the Korean code pages, Latin-1); undeclared
// pages are taken as UTF-8 when they are valid UTF-8 and as CP949 otherwise.
std::string NoticeToUtf8(const std::string& bytes);
// The page's visible text in blocks: tags dropped, scripts, styles, the title and comments left out,
// entities decoded, white space collapsed; characters that CP949 lacks become '?'.
std::vector<CNoticeBlock> NoticeBlocks(const std::string& pageBytes);
// Greedy wrapping at blanks into lines no wider than width as measured; a word wider than a line is
// broken between characters (a double-byte character is never split).
std::vector<std::string> WrapNoticeText(const std::string& cp949, int width,
                                        const std::function<int(const std::string&)>& measure);
