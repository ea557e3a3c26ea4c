// Layout files: one per GUI mode, "GUI/<MODE>.ui" for "[<MODE>]", UTF-8 text, one statement a line.
//
//   # a comment (also after a statement)
//   design 800 600                      the size the coordinates are written for (default 800 600)
//   dialog NAME x y w h [options]       a dialog; its controls follow until "end"
//     KIND NAME x y w h ["caption"] [options]
//   end
//
// Dialog options: hidden (starts hidden), noframe (no panel), title="..." and anchor=center|topleft|top|
// topright|left|right|bottomleft|bottom|bottomright: on a screen of another size the design area is
// placed by the anchor (center: centred; bottom: centred horizontally and at the bottom edge; ...).
// Control kinds and their options (controls are placed relative to their dialog):
//   text     align=left|center|right, color=AARRGGBB
//   button   repeat (reports being held), disabled, close (hides its dialog), close=DLG, show=DLG,
//            toggle=DLG, event=CODE p1=N p2=N (raised after the click event)
//   edit     password (shown as stars), max=N (bytes, at most 255), chat (a line input: Enter hands
//            the line over and empties the box)
//   check    checked
//   progress max=N value=N color=AARRGGBB
//   picture  file="path of a BMP"
//   list     lines="first|second|..."
//   chat     channel=N (a log view: shows the log lines, newest at the bottom; only those of channel N)
//   grid     cols=N rows=N labels="a|b|..." (cells that hold one short text each; the labels are shown
//            dimmed in empty cells; a cell is clicked, right-clicked, or dragged to another cell)
//   map      size=N (points at coordinates 0 to N, north up; default 500)
// Buttons and checks also take key=N: that key (a set-1 scan code) clicks them while no edit box has
// the focus and their dialog is shown or is the one they toggle.
// Every kind also takes hidden. Strings are in double quotes with \" \\ and \n escapes.
// A layout file holds at most 16 MB and at most 4096 dialogs and controls together: a file that a patch
// replaced with more is refused whole.
#include "GuiLayout.h"

#include <cstdlib>
#include <map>
#include <set>

#include "Platform/Files.h"
#include "Platform/Text.h"

namespace gui {
namespace {

constexpr long long kMaxLayoutBytes = 16LL << 20;
constexpr size_t kMaxLayoutControls = 4096;  // dialogs and controls together

struct Token {
    std::string key;    // "key" of key=value, or the word itself
    std::string value;  // value of key=value
    bool hasValue = false;
    bool quoted = false;  // a bare quoted string
};

bool Tokenize(const std::string& line, std::vector<Token>* tokens, std::string* error) {
    size_t i = 0;
    auto readQuoted = [&](std::string* out) -> bool {
        ++i;  // opening quote
        while (i < line.size() && line[i] != '"') {
            char c = line[i];
            if (c == '\\' && i + 1 < line.size()) {
                char n = line[++i];
                c = n == 'n' ? '\n' : n;
            }
            out->push_back(c);
            ++i;
        }
        if (i >= line.size()) {
            *error = "unterminated string";
            return false;
        }
        ++i;  // closing quote
        return true;
    };
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') break;
        Token t;
        if (c == '"') {
            t.quoted = true;
            if (!readQuoted(&t.key)) return false;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '=')
                t.key.push_back(line[i++]);
            if (i < line.size() && line[i] == '=') {
                ++i;
                t.hasValue = true;
                if (i < line.size() && line[i] == '"') {
                    if (!readQuoted(&t.value)) return false;
                } else {
                    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                        t.value.push_back(line[i++]);
                }
            }
        }
        tokens->push_back(std::move(t));
    }
    return true;
}

bool ParseInt(const std::string& s, long long* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 0);
    if (*end) return false;
    *out = v;
    return true;
}

bool ParseColour(const std::string& s, DWORD* out) {
    if (s.empty() || s.size() > 8) return false;
    char* end = nullptr;
    unsigned long v = std::strtoul(s.c_str(), &end, 16);
    if (*end) return false;
    *out = static_cast<DWORD>(s.size() <= 6 ? (v | 0xFF000000ul) : v);
    return true;
}

const std::map<std::string, Kind>& Kinds() {
    static const std::map<std::string, Kind> kinds = {
        {"button", Kind::Button}, {"text", Kind::Text},       {"edit", Kind::Edit}, {"progress", Kind::Progress},
        {"check", Kind::Check},   {"picture", Kind::Picture}, {"list", Kind::List}, {"chat", Kind::Log},
        {"grid", Kind::Grid},     {"map", Kind::Map},
    };
    return kinds;
}

const std::map<std::string, Anchor>& Anchors() {
    static const std::map<std::string, Anchor> anchors = {
        {"center", Anchor::Center},         {"topleft", Anchor::TopLeft}, {"top", Anchor::Top},
        {"topright", Anchor::TopRight},     {"left", Anchor::Left},       {"right", Anchor::Right},
        {"bottomleft", Anchor::BottomLeft}, {"bottom", Anchor::Bottom},   {"bottomright", Anchor::BottomRight},
    };
    return anchors;
}

std::vector<std::string> SplitLines(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= s.size()) {
        size_t bar = s.find('|', start);
        if (bar == std::string::npos) bar = s.size();
        out.push_back(s.substr(start, bar - start));
        start = bar + 1;
    }
    return out;
}

// Reads "NAME x y w h" from tokens[1..5].
bool ReadPlacement(const std::vector<Token>& t, std::string* name, int* x, int* y, int* w, int* h,
                   std::string* error) {
    if (t.size() < 6 || t[1].quoted || t[1].hasValue) {
        *error = "expected a name and four numbers";
        return false;
    }
    *name = t[1].key;
    long long v[4];
    for (int i = 0; i < 4; ++i) {
        if (t[2 + i].quoted || t[2 + i].hasValue || !ParseInt(t[2 + i].key, &v[i]) || v[i] < -10000 ||
            v[i] > 10000) {
            *error = "bad number '" + t[2 + i].key + "'";
            return false;
        }
    }
    if (v[2] < 0 || v[3] < 0) {
        *error = "negative size";
        return false;
    }
    *x = static_cast<int>(v[0]);
    *y = static_cast<int>(v[1]);
    *w = static_cast<int>(v[2]);
    *h = static_cast<int>(v[3]);
    return true;
}

bool ParseDialog(const std::vector<Token>& t, DialogDef* d, std::string* error) {
    if (!ReadPlacement(t, &d->name, &d->x, &d->y, &d->w, &d->h, error)) return false;
    for (size_t i = 6; i < t.size(); ++i) {
        const Token& o = t[i];
        if (o.quoted) {
            d->title = Platform::Utf8ToCp949(o.key);
        } else if (o.key == "hidden" && !o.hasValue) {
            d->visible = false;
        } else if (o.key == "visible" && !o.hasValue) {
            d->visible = true;
        } else if (o.key == "noframe" && !o.hasValue) {
            d->frame = false;
        } else if (o.key == "title" && o.hasValue) {
            d->title = Platform::Utf8ToCp949(o.value);
        } else if (o.key == "anchor" && o.hasValue && Anchors().count(o.value)) {
            d->anchor = Anchors().at(o.value);
        } else {
            *error = "unknown dialog option '" + o.key + "'";
            return false;
        }
    }
    return true;
}

bool ParseControl(Kind kind, const std::vector<Token>& t, ControlDef* c, std::string* error) {
    c->kind = kind;
    if (!ReadPlacement(t, &c->name, &c->x, &c->y, &c->w, &c->h, error)) return false;
    for (size_t i = 6; i < t.size(); ++i) {
        const Token& o = t[i];
        long long n = 0;
        auto intValue = [&](long long lo, long long hi) {
            if (!o.hasValue || !ParseInt(o.value, &n) || n < lo || n > hi) {
                *error = "bad value of '" + o.key + "'";
                return false;
            }
            return true;
        };
        if (o.quoted) {
            c->caption = Platform::Utf8ToCp949(o.key);
        } else if (o.key == "hidden" && !o.hasValue) {
            c->hidden = true;
        } else if (o.key == "disabled" && !o.hasValue) {
            c->disabled = true;
        } else if (o.key == "color" || o.key == "colour") {
            if (!o.hasValue || !ParseColour(o.value, &c->colour)) {
                *error = "bad colour '" + o.value + "'";
                return false;
            }
        } else if (kind == Kind::Text && o.key == "align" && o.hasValue &&
                   (o.value == "left" || o.value == "center" || o.value == "right")) {
            c->align = o.value == "left" ? Align::Left : o.value == "center" ? Align::Center : Align::Right;
        } else if (kind == Kind::Button && o.key == "repeat" && !o.hasValue) {
            c->repeat = true;
        } else if ((kind == Kind::Button || kind == Kind::Check) && o.key == "close") {
            c->closeDialog = o.hasValue ? o.value : ".";
        } else if ((kind == Kind::Button || kind == Kind::Check) && o.key == "show" && o.hasValue) {
            c->showDialog = o.value;
        } else if ((kind == Kind::Button || kind == Kind::Check) && o.key == "toggle" && o.hasValue) {
            c->toggleDialog = o.value;
        } else if ((kind == Kind::Button || kind == Kind::Check) && o.key == "event") {
            if (!intValue(1, 0x7FFFFFFF)) return false;
            c->eventCode = static_cast<int>(n);
        } else if ((kind == Kind::Button || kind == Kind::Check) && (o.key == "p1" || o.key == "p2")) {
            if (!intValue(0, 0xFFFFFFFFll)) return false;
            (o.key == "p1" ? c->eventP1 : c->eventP2) = static_cast<DWORD>(n);
        } else if (kind == Kind::Edit && o.key == "password" && !o.hasValue) {
            c->password = true;
        } else if (kind == Kind::Edit && o.key == "chat" && !o.hasValue) {
            c->lineInput = true;
        } else if (kind == Kind::Edit && o.key == "max") {
            if (!intValue(1, 255)) return false;
            c->maxLength = static_cast<int>(n);
        } else if (kind == Kind::Check && o.key == "checked" && !o.hasValue) {
            c->checked = true;
        } else if (kind == Kind::Progress && o.key == "max") {
            if (!intValue(0, 0x7FFFFFFF)) return false;
            c->maximum = static_cast<int>(n);
        } else if (kind == Kind::Progress && o.key == "value") {
            if (!intValue(0, 0x7FFFFFFF)) return false;
            c->value = static_cast<int>(n);
        } else if (kind == Kind::Picture && o.key == "file" && o.hasValue) {
            c->file = o.value;
        } else if ((kind == Kind::List && o.key == "lines" && o.hasValue) ||
                   (kind == Kind::Grid && o.key == "labels" && o.hasValue)) {
            for (const std::string& l : SplitLines(o.value)) c->lines.push_back(Platform::Utf8ToCp949(l));
        } else if (kind == Kind::Grid && (o.key == "cols" || o.key == "rows")) {
            if (!intValue(1, 64)) return false;
            (o.key == "cols" ? c->cols : c->rows) = static_cast<int>(n);
        } else if (kind == Kind::Map && o.key == "size") {
            if (!intValue(1, 100000)) return false;
            c->extent = static_cast<int>(n);
        } else if (kind == Kind::Log && o.key == "channel") {
            if (!intValue(0, 255)) return false;
            c->channel = static_cast<int>(n);
        } else if ((kind == Kind::Button || kind == Kind::Check) && o.key == "key") {
            if (!intValue(1, 255)) return false;
            c->hotkey = static_cast<int>(n);
        } else {
            *error = "unknown option '" + o.key + "'";
            return false;
        }
    }
    return true;
}

}  // namespace

bool ParseLayout(const std::string& text, Layout* out, std::string* error) {
    Layout layout;
    DialogDef* open = nullptr;
    std::set<std::string> names;
    int lineNo = 0;
    size_t pos = 0;
    std::string why;
    bool anyStatement = false;
    size_t controls = 0;
    auto fail = [&](const std::string& what) {
        *error = "line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        std::vector<Token> t;
        if (!Tokenize(line, &t, &why)) return fail(why);
        if (t.empty()) continue;
        anyStatement = true;
        if (t[0].quoted || t[0].hasValue) return fail("expected a statement");
        const std::string& word = t[0].key;
        if ((word == "dialog" || Kinds().count(word)) && ++controls > kMaxLayoutControls)
            return fail("more than " + std::to_string(kMaxLayoutControls) + " dialogs and controls");
        if (word == "design") {
            long long w = 0, h = 0;
            if (t.size() != 3 || !ParseInt(t[1].key, &w) || !ParseInt(t[2].key, &h) || w <= 0 || h <= 0 ||
                w > 10000 || h > 10000)
                return fail("expected: design WIDTH HEIGHT");
            layout.designWidth = static_cast<int>(w);
            layout.designHeight = static_cast<int>(h);
        } else if (word == "dialog") {
            if (open) return fail("dialog inside dialog " + open->name);
            layout.dialogs.emplace_back();
            open = &layout.dialogs.back();
            if (!ParseDialog(t, open, &why)) return fail(why);
            if (!names.insert(open->name).second) return fail("duplicate name " + open->name);
        } else if (word == "end") {
            if (!open) return fail("end without dialog");
            open = nullptr;
        } else if (Kinds().count(word)) {
            if (!open) return fail(word + " outside a dialog");
            ControlDef c;
            if (!ParseControl(Kinds().at(word), t, &c, &why)) return fail(why);
            if (c.kind == Kind::Grid && (c.cols == 0 || c.rows == 0)) return fail("grid " + c.name + " without cols and rows");
            if (!names.insert(c.name).second) return fail("duplicate name " + c.name);
            open->controls.push_back(std::move(c));
        } else {
            return fail("unknown statement '" + word + "'");
        }
    }
    if (open) {
        *error = "dialog " + open->name + " has no end";
        return false;
    }
    // Even a screen without dialogs says its design size: a file without a statement was cut or lost.
    if (!anyStatement) {
        *error = "no statement in the layout";
        return false;
    }
    *out = std::move(layout);
    return true;
}

bool LoadLayoutFile(const std::string& path, Layout* out, std::string* error) {
    std::string text;
    const long long size = Platform::FileSize(path);
    if (size > kMaxLayoutBytes) {
        *error = "larger than " + std::to_string(kMaxLayoutBytes >> 20) + " MB";
        return false;
    }
    if (size < 0 || !Platform::ReadWholeFile(path, &text)) {
        *error = "cannot read the file";
        return false;
    }
    return ParseLayout(text, out, error);
}

std::string LayoutFileOfMode(const std::string& mode) {
    if (mode.size() < 3 || mode.front() != '[' || mode.back() != ']') return "";
    std::string inner = mode.substr(1, mode.size() - 2);
    for (char c : inner) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return "";
    }
    return "GUI/" + inner + ".ui";
}

}  // namespace gui
