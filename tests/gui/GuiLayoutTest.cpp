/*
 * Checks how layout text becomes a Layout. Most tests pass text straight to ParseLayout and then
 * inspect either the dialogs and controls it filled in or the error message. LoadLayoutFile is
 * tried on the staged installation's files and on a temporary file around the size limit. The
 * tests share no state: each makes its own Layout and error string, and no window or GUI is
 * needed.
 */
#include <gtest/gtest.h>

#include <set>

#include "GuiFixture.h"
#include "GuiLayout.h"

using namespace gui;

// The adjacent literals join into one layout text, so every statement needs its own \n. Leading
// blanks and the trailing # comment must not disturb the options.
TEST(GuiLayout, ParsesDialogsControlsAndOptions) {
    Layout l;
    std::string error;
    ASSERT_TRUE(ParseLayout("# a screen\n"
                            "design 640 480\n"
                            "dialog DLG_A 10 20 300 200 hidden title=\"Hello \\\"you\\\"\" anchor=bottomright\n"
                            "  edit EDT_A 1 2 3 4 password max=8   # a comment\n"
                            "  button BTN_A 5 6 7 8 \"OK\" repeat close event=612 p1=3\n"
                            "  list SSTR_A 0 0 10 10 lines=\"one|two\"\n"
                            "  progress PRO_A 0 0 10 10 max=50 value=5 color=FF00FF00\n"
                            "end\n",
                            &l, &error))
        << error;
    EXPECT_EQ(l.designWidth, 640);
    ASSERT_EQ(l.dialogs.size(), 1u);
    const DialogDef& d = l.dialogs[0];
    EXPECT_EQ(d.name, "DLG_A");
    EXPECT_FALSE(d.visible);
    EXPECT_EQ(d.title, "Hello \"you\"");
    EXPECT_EQ(d.anchor, Anchor::BottomRight);
    ASSERT_EQ(d.controls.size(), 4u);
    EXPECT_TRUE(d.controls[0].password);
    EXPECT_EQ(d.controls[0].maxLength, 8);
    EXPECT_EQ(d.controls[1].caption, "OK");
    EXPECT_TRUE(d.controls[1].repeat);
    // A bare close, with no dialog named, is stored as ".".
    EXPECT_EQ(d.controls[1].closeDialog, ".");
    EXPECT_EQ(d.controls[1].eventCode, 612);
    EXPECT_EQ(d.controls[1].eventP1, 3u);
    // One quoted string holds all the lines of a list, split at each '|'.
    EXPECT_EQ(d.controls[2].lines, (std::vector<std::string>{"one", "two"}));
    // color= is read as hexadecimal without a 0x prefix, whereas event=612 above is decimal.
    EXPECT_EQ(d.controls[3].colour, 0xFF00FF00u);
}

// 한 is the two bytes C7 D1 in CP949. They are written as escapes so that the expected value does
// not depend on the encoding of this source.
TEST(GuiLayout, CaptionsBecomeCp949) {
    Layout l;
    std::string error;
    ASSERT_TRUE(ParseLayout("dialog DLG_A 0 0 10 10\n text TXT_A 0 0 1 1 \"한\"\nend\n", &l, &error)) << error;
    EXPECT_EQ(l.dialogs[0].controls[0].caption, "\xc7\xd1");
}

TEST(GuiLayout, BrokenLayoutsSayWhere) {
    const struct {
        const char* text;
        // A fragment to find in the message, not the whole of it, so the cases without "line N"
        // say nothing about the line.
        const char* error;
    } cases[] = {
        {"dialog DLG_A 0 0 10 10\n", "has no end"},
        {"frobnicate\n", "line 1: unknown statement"},
        {"button BTN_A 0 0 1 1\n", "line 1: button outside a dialog"},
        {"dialog DLG_A 0 0 x 10\nend\n", "line 1: bad number"},
        {"dialog DLG_A 0 0 10 10\n edit EDT_A 0 0 1 1 max=999\nend\n", "line 2: bad value of 'max'"},
        {"dialog DLG_A 0 0 10 10\n text TXT_A 0 0 1 1 \"open\nend\n", "line 2: unterminated string"},
        {"dialog DLG_A 0 0 10 10\n text DLG_A 0 0 1 1\nend\n", "line 2: duplicate name"},
        {"dialog DLG_A 0 0 10 10\n text TXT_A 0 0 1 1 password\nend\n", "line 2: unknown option"},
        {"dialog DLG_A 0 0 -1 10\nend\n", "negative size"},
        {"end\n", "end without dialog"},
    };
    // The layout and the error are made anew for each case, so a message left by the case before
    // cannot satisfy the search.
    for (const auto& c : cases) {
        Layout l;
        std::string error;
        EXPECT_FALSE(ParseLayout(c.text, &l, &error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
    }
}

// Only a name in square brackets gives a path. Missing brackets, an empty name and a name with
// path characters all give the empty string.
TEST(GuiLayout, ModeFileNames) {
    EXPECT_EQ(LayoutFileOfMode("[LOGIN_MODE]"), "GUI/LOGIN_MODE.ui");
    EXPECT_EQ(LayoutFileOfMode("[../x]"), "");
    EXPECT_EQ(LayoutFileOfMode("LOGIN_MODE"), "");
    EXPECT_EQ(LayoutFileOfMode("[]"), "");
}

// The installation's layouts load and hold the controls the client names.
TEST(GuiLayout, InstalledLayoutsHoldTheClientsNames) {
    const struct {
        const char* mode;
        std::vector<std::string> names;
    } modes[] = {
        {"[LOGIN_MODE]", {"DLG_LOGIN", "EDT_LOGIN_ID", "EDT_LOGIN_PW", "BTN_LOGIN_YES", "BTN_LOGIN_NO"}},
        {"[CHARSELECT_MODE]",
         {"BTN_CHARACTER1", "BTN_CHARACTER2", "BTN_CHARACTER3", "BTN_CHARSEL_CREATE", "BTN_CHARSEL_SELECT",
          "BTN_CHARSELECT", "BTN_CHARSEL_DELETE", "BTN_CHARSEL_CANCEL", "TXT_CHARSELINFO_NAME"}},
        {"[CHARCREATE_MODE]",
         {"BTN_CHARNEW_SEX_L", "BTN_CHARNEW_SEX_R", "BTN_CHARNEW_HAIR_L", "BTN_CHARNEW_HAIR_R", "BTN_CHARNEW_FACE_L",
          "BTN_CHARNEW_FACE_R", "BTN_CHARNEW_COAT_L", "BTN_CHARNEW_COAT_R", "BTN_CHARNEW_PANTS_L",
          "BTN_CHARNEW_PANTS_R", "BTN_CHARNEWVIEW_L", "BTN_CHARNEWVIEW_R", "BTN_CHARNEW_CANCEL",
          "CHK_CHARNEWVIEW_ZOOM", "EDT_CHARNEW_NAME", "BTN_CHARNEW_OK"}},
        {"[GAME_MODE]", {"BTN_EXIT_RESTART", "BTN_EXIT_EXIT", "TXT_MAPNAME", "DLG_DEAL", "EDT_PET_NAME",
                         "SSTR_GUILDMEMBERLIST_LIST", "DLG_YOUANDME", "EDT_MYSHOP_TITLE"}},
        {"[NONE_MODE]", {}},
    };
    for (const auto& m : modes) {
        Layout l;
        std::string error;
        ASSERT_TRUE(LoadLayoutFile(StageFolder() + "/" + LayoutFileOfMode(m.mode), &l, &error)) << m.mode << error;
        // Dialogs and controls go into one set because the lists above mix them, as with DLG_LOGIN
        // and EDT_LOGIN_ID.
        std::set<std::string> names;
        for (const DialogDef& d : l.dialogs) {
            names.insert(d.name);
            for (const ControlDef& c : d.controls) names.insert(c.name);
        }
        for (const std::string& n : m.names) EXPECT_TRUE(names.count(n)) << m.mode << " lacks " << n;
        // The list of names for this mode is empty, so the loop above checks nothing here. The
        // file must load all the same and hold no dialog.
        if (std::string(m.mode) == "[NONE_MODE]") {
            EXPECT_TRUE(l.dialogs.empty());
        }
    }
}

// The limit counts dialogs and controls together: 2048 dialogs with a button each make 4096 and
// pass, and one more dialog is refused.
TEST(GuiLayout, ALayoutHoldsAtMost4096DialogsAndControls) {
    // n dialogs of one control each: 2n dialogs and controls.
    const auto layout = [](int dialogs) {
        std::string text;
        for (int i = 0; i < dialogs; ++i)
            text += "dialog DLG_" + std::to_string(i) + " 0 0 10 10\n button BTN_" + std::to_string(i) + " 0 0 1 1\nend\n";
        return text;
    };
    Layout l;
    std::string error;
    EXPECT_TRUE(ParseLayout(layout(2048), &l, &error)) << error;
    EXPECT_EQ(l.dialogs.size(), 2048u);
    Layout refused;
    EXPECT_FALSE(ParseLayout(layout(2048) + "dialog DLG_X 0 0 10 10\nend\n", &refused, &error));
    EXPECT_EQ(error, "line 6145: more than 4096 dialogs and controls");
    // A refused text leaves no dialogs behind, although 2048 well-formed ones come before the one
    // over the limit.
    EXPECT_TRUE(refused.dialogs.empty());
}

// 16 MB is 16 << 20 = 16777216 bytes. The text around the x's takes 17: 15 for the design line
// with its newline, one for # and one for the last newline. The first file is therefore 17 bytes
// over the limit, and the second, with 17 fewer x's, meets it exactly.
TEST(GuiLayout, ALayoutFileLargerThan16MBIsRefusedUnread) {
    TempFolder dir{"vd-gui"};
    dir.Write("GUI/BIG_MODE.ui", "design 800 600\n#" + std::string(16 << 20, 'x') + "\n");
    Layout l;
    std::string error;
    EXPECT_FALSE(LoadLayoutFile(dir.Path() + "/GUI/BIG_MODE.ui", &l, &error));
    EXPECT_EQ(error, "larger than 16 MB");
    // 16 MB itself is read.
    dir.Write("GUI/BIG_MODE.ui", "design 800 600\n#" + std::string((16 << 20) - 17, 'x') + "\n");
    EXPECT_TRUE(LoadLayoutFile(dir.Path() + "/GUI/BIG_MODE.ui", &l, &error)) << error;
}
