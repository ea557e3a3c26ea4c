// Message boxes: text with no button, OK, or Yes and No, answered by a click event named after the box.
//
// Choices of the toolkit:
// - A box without an id raises no answer event when it is answered.
// - A later box replaces every box without buttons; a box without buttons takes no input, so the form
//   under it stays usable. Boxes stay up across modes and are closed by their answer or by Reset.
#include <algorithm>

#include "GuiText.h"
#include "GuiToolkit.h"

namespace gui {

void Toolkit::MeasureText(const std::string& text, int* w, int* h) {
    if (m_pRenderer && m_font) {
        m_pRenderer->MeasureText(m_font, text.empty() ? std::string(" ") : text, w, h);
        if (text.empty()) *w = 0;
    } else {
        *w = static_cast<int>(text.size()) * 7;
        *h = 16;
    }
}

void Toolkit::PlaceBox(Box* box, size_t index) {
    int textW = 0, lineH = 16;
    std::vector<std::string> lines = SplitAtNewlines(box->text);
    for (const std::string& l : lines) {
        int w = 0, h = 0;
        MeasureText(l, &w, &h);
        textW = std::max(textW, w);
        lineH = std::max(lineH, h);
    }
    box->buttonCount = box->kind == 0 ? 0 : box->kind == 1 ? 1 : 2;
    int w = std::min(std::max(260, textW + 48), std::max(m_nWidth - 20, 100));
    int h = 24 + static_cast<int>(lines.size()) * (lineH + 2) + (box->buttonCount ? 52 : 12);
    int offset = static_cast<int>(index % 8) * 16;
    int x = (m_nWidth - w) / 2 + offset, y = (m_nHeight - h) / 2 + offset;
    box->rect = {x, y, x + w, y + h};
    const int bw = 88, bh = 28, by = y + h - bh - 14;
    if (box->buttonCount == 1) {
        box->buttons[0] = {x + (w - bw) / 2, by, x + (w + bw) / 2, by + bh};
    } else if (box->buttonCount == 2) {
        box->buttons[0] = {x + w / 2 - bw - 10, by, x + w / 2 - 10, by + bh};
        box->buttons[1] = {x + w / 2 + 10, by, x + w / 2 + bw + 10, by + bh};
    }
}

void Toolkit::MessageBox(const char* text, const char* id, int kind) {
    for (size_t i = m_boxes.size(); i-- > 0;)
        if (m_boxes[i].kind == 0) CloseBox(i);
    Box box;
    box.text = text ? text : "";
    box.id = id ? id : "";
    box.kind = (kind == 0 || kind == 2) ? kind : 1;
    PlaceBox(&box, m_boxes.size());
    Trace("box " + (box.id.empty() ? std::string("-") : box.id) + " " + std::to_string(box.kind) + " " +
          EscapeLine(box.text));
    if (box.kind != 0) {
        if (m_pPressed && m_pPressed->def->repeat) Raise(m_pPressed->def->name, GUIEVENT_BUTTON_CLICK, 0, 0);
        m_pPressed = nullptr;
        m_pHover = nullptr;
    }
    m_boxes.push_back(std::move(box));
}

void Toolkit::CloseBox(size_t index) {
    if (index >= m_boxes.size()) return;
    Trace("boxclose " + (m_boxes[index].id.empty() ? std::string("-") : m_boxes[index].id));
    m_boxes.erase(m_boxes.begin() + static_cast<std::ptrdiff_t>(index));
}

void Toolkit::AnswerBox(size_t index, int button) {
    if (index >= m_boxes.size()) return;
    std::string id = m_boxes[index].id;
    int kind = m_boxes[index].kind;
    CloseBox(index);
    if (id.empty()) return;  // nothing acts on the answer of a box without an id
    const char* suffix = kind == 1 ? "_OK" : button == 0 ? "_YES" : "_NO";
    Raise("BTN_MSG_" + id + suffix, GUIEVENT_BUTTON_CLICK, 0, 0);
}

bool Toolkit::GetBoxButtonCentre(const std::string& id, const std::string& answer, POINT* out) {
    Box* box = TopModalBox();
    if (!box || box->id != id) return false;
    int index = -1;
    if (box->kind == 1 && answer == "OK") index = 0;
    if (box->kind == 2 && answer == "YES") index = 0;
    if (box->kind == 2 && answer == "NO") index = 1;
    if (index < 0) return false;
    out->x = (box->buttons[index].left + box->buttons[index].right) / 2;
    out->y = (box->buttons[index].top + box->buttons[index].bottom) / 2;
    return true;
}

std::vector<GuiBoxState> Toolkit::GetBoxes() {
    std::vector<GuiBoxState> out;
    for (const Box& b : m_boxes) out.push_back({b.id, b.kind, b.text, b.rect});
    return out;
}

}  // namespace gui
