#include "GameNpcs.h"

namespace gui {

const char* GameNpcs::Name(DWORD /*npc*/) const { return nullptr; }

void GameNpcs::SetLink1(WORD link) { Keep("npclink1", std::to_string(link)); }

void GameNpcs::SetLink2(WORD link) { Keep("npclink2", std::to_string(link)); }

void GameNpcs::OpenDialog(DWORD npc, DWORD flags) {
    Keep("npcdialog", Join(npc, flags));
    m_toolkit.ShowDialog("DLG_YOUANDME", true, true);
}

void GameNpcs::AddListItem(DWORD d, BYTE b1, BYTE b2, BYTE b3) {
    m_list.push_back(Join(d, static_cast<int>(b1), static_cast<int>(b2), static_cast<int>(b3)));
}

void GameNpcs::ShowList(BOOL show) {
    Keep("npclistshown", show ? "1" : "0");
    m_toolkit.ShowDialog("DLG_NPCLIST", show != 0, true);
}

void GameNpcs::Message108(WORD w, DWORD d) { Keep("msg108", Join(w, d)); }
void GameNpcs::Message109(WORD w) { Keep("msg109", std::to_string(w)); }
void GameNpcs::Message115(DWORD d, BYTE b) { Keep("msg115", Join(d, static_cast<int>(b))); }

bool GameNpcs::List(const std::string& name, std::vector<std::string>* out) const {
    return ListIs(name, "npclist", m_list, out);
}

}  // namespace gui
