// Guilds and the castle war: a character's guild and name colour, the guild member list, the castles,
// the war guilds, the tax rate and the guilds that every guild title takes its colour from.
#include <algorithm>
#include <iterator>
#include <string>

#include "Common/Interface/Creature.h"
#include "Common/Interface/UInterface.h"
#include "Common/Interface/World.h"
#include "base/ErrLog.h"
#include "base/Global.h"
#include "game/Game.h"
#include "net/MessagesGuild.h"

#undef LOG_SOURCE
#define LOG_SOURCE "GameClient/Src/game/GameProcessPacket.cpp"

namespace {

// The messages carry only red, green and blue, so the top byte of the colour is filled in here.
constexpr DWORD NAME_ALPHA = 0xFF000000;
// The first rows give the GUI the row's second half first.
constexpr int WAR_GUILD_SWAPPED_ROWS = 2;
// OnColorGuild copies the message's whole array into g_adwColorGuild with no bound check of its
// own, so the global must keep exactly this length.
static_assert(COLOR_GUILDS == sizeof g_adwColorGuild / sizeof g_adwColorGuild[0]);

}  // namespace

void CGame::OnGuildInfo() {
    GuildInfoMsg m{};
    ReadGuildInfo(m_Packet, m);
    // Without a World there is no character either, and the message is dropped with no log line.
    ICreature* pCharacter = m_pWorld ? m_pWorld->FindCharacter(m.dwCharacterID) : nullptr;
    if (!pCharacter) return;
    pCharacter->SetGuild(m.strGuild.c_str(), m.dwGuildID, m.btRank, m.wValue);
    // Any character's guild may arrive here; only the player's own goes on to the global and the
    // character window.
    if (pCharacter->GetId() != m_dwPlayer) return;
    g_strMyGuild = m.strGuild;
    if (g_pGUI) g_pGUI->SetControlText("TXT_CINFO_GUILD", m.strGuild.c_str(), 0);
}

void CGame::OnOp158() {
    const ByteMsg m = ReadMessage(m_Packet, ReadByteMsg);
    if (g_pGUI) g_pGUI->HandleMessage158(m.btValue);
}

void CGame::OnGuildMemberList() {
    const GuildMemberListMsg m = ReadMessage(m_Packet, ReadGuildMemberList);
    if (!g_pGUI) return;
    // Cleared before the rows go in, so a repeated list replaces the last one. An empty list still
    // opens the dialog.
    g_pGUI->ClearGuildMembers();
    for (const GuildMemberEntry& entry : m.vecEntries)
        g_pGUI->AddGuildMember(entry.strName.c_str(), entry.btValue, entry.dwValue);
    g_pGUI->ShowDialog("DLG_GUILDMEMBERLIST", 1, 0);
}

void CGame::OnNameColor() {
    NameColorMsg m{};
    ReadNameColor(m_Packet, m);
    ICreature* pCharacter = m_pWorld ? m_pWorld->FindCharacter(m.dwCharacterID) : nullptr;
    if (!pCharacter) {
        // A negated string literal is always false, so this reports every time, with the text as
        // its message. A missing World ends here too.
        LOG_ASSERT(!"Not Found The Character");
        return;
    }
    // Red 0x12, green 0x34 and blue 0x56 give 0xFF123456.
    pCharacter->SetNameColor(NAME_ALPHA | static_cast<DWORD>(m.btRed) << 16 | static_cast<DWORD>(m.btGreen) << 8 |
                             m.btBlue);
}

void CGame::OnCastleList() {
    const CastleListMsg m = ReadMessage(m_Packet, ReadCastleList);
    if (!g_pGUI) return;
    // An entry's place in the message is its row: three entries set rows 0 to 2.
    for (size_t i = 0; i < m.vecEntries.size(); ++i) g_pGUI->SetCastleListItem(static_cast<int>(i), m.vecEntries[i]);
    g_pGUI->ShowDialog("DLG_CASTLELIST", 1, 0);
}

void CGame::OnWarGuildInfo() {
    WarGuildMsg m{};
    ReadWarGuild(m_Packet, m);
    if (!g_pGUI) return;
    // The first text is not shown.
    g_pGUI->SetControlText("TXT_WARGUILDINFO_NAME", m.strSecond.c_str(), 0);
    for (int row = 0; row < WAR_GUILD_ROWS; ++row) {
        // Rows 0 and 1 pass half 1 and then half 0; from row 2 on the halves keep the message's
        // order.
        const bool bSwapped = row < WAR_GUILD_SWAPPED_ROWS;
        const WarGuildHalf& a = m.aRow[row][bSwapped ? 1 : 0];
        const WarGuildHalf& b = m.aRow[row][bSwapped ? 0 : 1];
        g_pGUI->SetWarGuildInfo(row, a.strText.c_str(), a.btValue, a.dwValue, b.strText.c_str(), b.btValue, b.dwValue);
    }
    g_pGUI->ShowDialog("DLG_WARGUILDINFO", 1, 0);
}

void CGame::OnTax() {
    const TaxMsg m = ReadMessage(m_Packet, ReadTax);
    if (!g_pGUI) return;
    // The whole rate, however long.
    const std::string text = std::to_string(static_cast<int>(m.dwRate)) + " %";
    // A rate of 5 reads "5 %", and both fields show this same text.
    g_pGUI->SetControlText("TXT_TEX_CURRENT", text.c_str(), 0);
    g_pGUI->SetControlText("TXT_TEX_NEXT", text.c_str(), 0);
    g_pGUI->ShowDialog("DLG_TEX", 1, 0);
}

// The same message under a second type.
void CGame::OnTax235() { OnTax(); }

void CGame::OnColorGuild() {
    ColorGuildMsg m{};
    ReadColorGuild(m_Packet, m);
    // Stored before the World check, so the guilds are kept even with no World, and before the
    // loop, so the titles are recoloured from the new values.
    std::copy(std::begin(m.adwGuild), std::end(m.adwGuild), g_adwColorGuild);
    if (!m_pWorld) return;
    // GetNextCharacter takes no position, so the World keeps the place: the loop body must not
    // start another such walk.
    for (ICreature* pCharacter = m_pWorld->GetFirstCharacter(); pCharacter; pCharacter = m_pWorld->GetNextCharacter())
        pCharacter->UpdateGuildColor();
}
