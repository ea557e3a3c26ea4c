/*
 * Keeps the wares of another player's shop and the cash shop's two lists, shows them as readable
 * text, and turns clicks into a purchase request or a change of tab. Adding stores a raw line of
 * numbers and marks the lists as changed; ShowLists later picks the words out by position. The
 * order in which the add methods join their values must therefore match the word indexes used
 * there. The numbered messages are only kept under their names.
 */
#include "GameShops.h"

#include <cctype>

namespace gui {

void GameShops::ShowMyShop(BOOL show) {
    Keep("myshop", show ? "1" : "0");
    m_toolkit.ShowDialog("DLG_CREATEMYSHOP", show != 0, true);
}

void GameShops::ShowPlayerShop(BOOL show) {
    Keep("playershopshown", show ? "1" : "0");
    // Items must be added after the shop is shown, as showing drops those already there. Hiding
    // keeps them, so List still reports them.
    if (show) m_playerShop.clear();
    ListsChanged();
    m_toolkit.ShowDialog("DLG_PERSONALSHOP", show != 0, true);
}

void GameShops::AddPlayerShopItem(DWORD d1, DWORD d2, DWORD d3, BYTE b) {
    m_playerShop.push_back(Join(d1, d2, d3, static_cast<int>(b)));
    ListsChanged();
}

bool GameShops::OnClick(const std::string& control) {
    // The cash shop's tab checks choose one tab, as the game's own choice of a tab does.
    static const std::string kTab = "CHK_CASH_TAB";
    // Takes the prefix and exactly one digit: CHK_CASH_TAB3 matches, CHK_CASH_TAB and
    // CHK_CASH_TAB12 do not. The length test comes first, so back() never meets an empty string;
    // the cast is needed because isdigit is undefined for negative char values.
    if (control.size() == kTab.size() + 1 && control.compare(0, kTab.size(), kTab) == 0 && std::isdigit(
            static_cast<unsigned char>(control.back()))) {
        m_toolkit.SelectTab(kTab.c_str(), "CASHITEM_IN_", control.back() - '0');
        return true;
    }
    if (control != "BTN_PSHOP_BUY") return false;
    // The list's lines may also have been set as text: only a line that begins with a number is bought.
    unsigned long item = 0;
    // Without a leading number the click still counts as handled, but no request is raised.
    if (LeadingNumber(S(m_toolkit.TextOf("SSTR_PSHOP_LIST")), &item))
        m_toolkit.Raise(control, GUIEVENT_REQUEST_213, static_cast<DWORD>(item), 0);
    return true;
}

void GameShops::ClearCashShop() {
    m_cashEntries.clear();
    m_cashItems.clear();
    ListsChanged();
}

void GameShops::AddCashShopEntry(DWORD value) {
    m_cashEntries.push_back(std::to_string(value));
    ListsChanged();
}

void GameShops::AddCashShopItem(DWORD v1, DWORD v2, DWORD v3) {
    m_cashItems.push_back(Join(v1, v2, v3));
    ListsChanged();
}

void GameShops::ShowLists() {
    // Words 0 to 2 are the d1, d2 and d3 of AddPlayerShopItem; the fourth, b, is not shown. WordOf
    // gives an empty text for a missing word, on which stoul would throw.
    std::vector<std::string> wares;
    for (const std::string& line : m_playerShop)
        wares.push_back(m_names.Label(static_cast<DWORD>(std::stoul(WordOf(line, 0))),
                                      static_cast<DWORD>(std::stoul(WordOf(line, 1))),
                                      static_cast<DWORD>(std::stoul(WordOf(line, 2)))));
    m_toolkit.SetLines("SSTR_PSHOP_LIST", m_playerShop, wares);
    std::vector<std::string> offers;
    for (const std::string& entry : m_cashEntries) offers.push_back("Offer " + entry);
    m_toolkit.SetLines("SSTR_CASH_ENTRIES", m_cashEntries, offers);
    // The price is added as text instead of being passed to Label: "7 2 450" becomes the label for
    // type 7 and count 2, then ", 450 cash".
    std::vector<std::string> cashItems;
    for (const std::string& line : m_cashItems)
        cashItems.push_back(m_names.Label(static_cast<DWORD>(std::stoul(WordOf(line, 0))),
                                          static_cast<DWORD>(std::stoul(WordOf(line, 1)))) +
                            ", " + WordOf(line, 2) + " cash");
    m_toolkit.SetLines("SSTR_CASH_ITEMS", m_cashItems, cashItems);
}

void GameShops::Message204(DWORD d1, DWORD d2) { Keep("msg204", Join(d1, d2)); }
void GameShops::Message206(DWORD d) { Keep("msg206", std::to_string(d)); }
void GameShops::Message215(DWORD d) { Keep("msg215", std::to_string(d)); }
void GameShops::Message242(DWORD d) { Keep("msg242", std::to_string(d)); }
void GameShops::Message246(DWORD d1, DWORD d2) { Keep("msg246", Join(d1, d2)); }
void GameShops::Message256(DWORD d) { Keep("msg256", std::to_string(d)); }
void GameShops::Message260(DWORD d1, DWORD d2, DWORD d3) { Keep("msg260", Join(d1, d2, d3)); }
void GameShops::Message261(DWORD d) { Keep("msg261", std::to_string(d)); }

bool GameShops::List(const std::string& name, std::vector<std::string>* out) const {
    // ListIs writes to out only when the name matches, so an unknown name leaves it as it was.
    return ListIs(name, "playershop", m_playerShop, out) || ListIs(name, "cashentries", m_cashEntries, out) ||
           ListIs(name, "cashitems", m_cashItems, out);
}

}  // namespace gui
