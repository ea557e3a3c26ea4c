// The GUI taking the largest list message of each kind: the calls its handler makes for a frame full of
// entries, in the handler's order, and the frame's update that puts the list into its control, on the
// staged game screen. Beside each, the former way from the same run: every entry putting the whole list
// into its control. The goal is under 20 ms a message in the release build.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CUInterface.h"
#include "Platform/Files.h"

namespace {

// The fields of the largest frame: its 10224-byte body less the message's type and size.
constexpr int kFields = 10220;
constexpr double kGoalMs = 20.0;

struct Kind {
    const char* name;
    const char* control;  // the list's control, for the former way
    int entries;          // as many as the frame holds
    std::function<void(gui::CUInterface&, int)> handle;
};

std::string Name(int i) { return "N" + std::to_string(i); }

const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = {
        // W count; n x {D uid; W type; B B B B}; B 0 worn.
        {"inventory list", "GRID_INVEN", (kFields - 3) / 10,
         [](gui::CUInterface& g, int n) {
             for (int i = 0; i < n; ++i) g.AddInventoryItem(1000 + i, 10385, 0, 0, 0, 0, 0);
         }},
        // B count; n x {D uid; W type}, over an inventory that holds them.
        {"equipment list", "GRID_EQUIP", 255,
         [](gui::CUInterface& g, int n) {
             for (int i = 0; i < n; ++i) g.EquipItem(1000 + i, 10385);
         }},
        // B count; n x {D; B; B; B}, then the window.
        {"NPC list", "SSTR_NPCLIST_LIST", 255,
         [](gui::CUInterface& g, int n) {
             for (int i = 0; i < n; ++i) g.AddNpcListItem(i, 1, 2, 3);
             g.ShowNpcList(1);
         }},
        // W count; n x {W id; B state}.
        {"id state list", "", (kFields - 2) / 3,
         [](gui::CUInterface& g, int n) {
             for (int i = 0; i < n; ++i) g.SetIDState(i, 1);
         }},
        // W count; n x {W; D item; B}; D gold.
        {"storage list", "GRID_STORAGE", (kFields - 6) / 7,
         [](gui::CUInterface& g, int n) {
             g.ClearStorage();
             for (int i = 0; i < n; ++i) g.AddStorageItem(1000 + i, 10385, 1);
             g.SetControlNumber("TXT_STORAGE_GOLD", 500, 0);
             g.ShowStorage(1);
         }},
        // W count; n x {S title (empty); D x 5}: the board opens first.
        {"party board", "SSTR_PARTYBOARD_LIST", (kFields - 2) / 22,
         [](gui::CUInterface& g, int n) {
             g.ShowDialog("DLG_PARTYBOARD", 1, 0);
             for (int i = 0; i < n; ++i) g.AddPartyBoardEntry("", i, 2, 3, 4, 5);
         }},
        // W count; n x {S name (2 bytes); D; B}.
        {"guild member list", "SSTR_GUILDMEMBERLIST_LIST", (kFields - 2) / 9,
         [](gui::CUInterface& g, int n) {
             g.ClearGuildMembers();
             for (int i = 0; i < n; ++i) g.AddGuildMember(Name(i % 100).c_str(), 1, i);
             g.ShowDialog("DLG_GUILDMEMBERLIST", 1, 0);
         }},
        // W count; n x {D}: then the dialog.
        {"castle list", "SSTR_CASTLE_LIST", (kFields - 2) / 4,
         [](gui::CUInterface& g, int n) {
             for (int i = 0; i < n; ++i) g.SetCastleListItem(i, i);
             g.ShowDialog("DLG_CASTLELIST", 1, 0);
         }},
        // B count; n x {S name}.
        {"friend list", "SSTR_FRIEND_LIST", 255,
         [](gui::CUInterface& g, int n) {
             for (int i = 0; i < n; ++i) g.AddFriend(Name(i).c_str());
         }},
        // W count; the window, then n x {D; D; D; B}.
        {"personal shop list", "SSTR_PSHOP_LIST", (kFields - 2) / 13,
         [](gui::CUInterface& g, int n) {
             g.ShowPlayerShop(1);
             for (int i = 0; i < n; ++i) g.AddPlayerShopItem(i, 2, 3, 4);
         }},
        // W count 1; n x {D}; W count 2 (0).
        {"cash shop entries", "SSTR_CASH_ENTRIES", (kFields - 4) / 4,
         [](gui::CUInterface& g, int n) {
             g.ClearCashShop();
             for (int i = 0; i < n; ++i) g.AddCashShopEntry(i);
             g.ShowDialog("DLG_CASH", 1, 0);
             g.SelectTab("CHK_CASH_TAB", "CASHITEM_IN_", 1);
         }},
        // W count 1 (0); W count 2; n x {D; D; D}.
        {"cash shop items", "SSTR_CASH_ITEMS", (kFields - 4) / 12,
         [](gui::CUInterface& g, int n) {
             g.ClearCashShop();
             for (int i = 0; i < n; ++i) g.AddCashShopItem(i, 2, 3);
             g.ShowDialog("DLG_CASH", 1, 0);
             g.SelectTab("CHK_CASH_TAB", "CASHITEM_IN_", 1);
         }},
        // B count; n x {W skill}.
        {"skill list", "GRID_SKILL", 255,
         [](gui::CUInterface& g, int n) {
             for (int i = 0; i < n; ++i) g.AddSkill(static_cast<WORD>(i));
             g.Refresh();
         }},
    };
    return kinds;
}

// The game screen of the staged installation, as the game leaves it before a list comes.
class Screen {
public:
    Screen() : m_gui(new gui::CUInterface()) {
        if (!m_gui->Create(800, 600, 1)) {
            std::fprintf(stderr, "gui_bench: the staged layouts do not load\n");
            std::exit(1);
        }
        m_gui->SetMode("[GAME_MODE]");
        Fresh();
    }
    ~Screen() { m_gui->Release(); }
    // What the game screen holds before the message: nothing, but the items that equipment names.
    void Fresh() {
        m_gui->Reset();
        m_gui->SetMode("[GAME_MODE]");
        for (int i = 0; i < 255; ++i) m_gui->AddInventoryItem(1000 + i, 10385, static_cast<BYTE>(1 + i % 9), 0, 0, 0, 0);
        m_gui->Update(16);
        // The dialogs' events are the game's to take: nobody takes them here.
        char name[GUI_EVENT_NAME_SIZE];
        while (m_gui->PollEvent(name, nullptr, nullptr, nullptr)) {
        }
    }
    gui::CUInterface& Gui() { return *m_gui; }

private:
    gui::CUInterface* m_gui;
};

Screen& TheScreen() {
    static Screen screen;
    return screen;
}

void BM_ListMessage(benchmark::State& state, const Kind* kind) {
    Screen& screen = TheScreen();
    for (auto _ : state) {
        state.PauseTiming();
        screen.Fresh();
        state.ResumeTiming();
        kind->handle(screen.Gui(), kind->entries);
        screen.Gui().Update(16);
    }
    state.counters["entries"] = kind->entries;
}

// The former way: each entry put the whole list into its control again.
void BM_FormerWay(benchmark::State& state, const Kind* kind) {
    gui::Toolkit toolkit;
    if (!toolkit.Create(800, 600, {"[GAME_MODE]"})) {
        state.SkipWithError("the staged layouts do not load");
        return;
    }
    toolkit.SetMode("[GAME_MODE]");
    for (auto _ : state) {
        std::vector<std::string> lines;
        for (int i = 0; i < kind->entries; ++i) {
            lines.push_back(std::to_string(1000 + i) + " 10385 1 2 3");
            toolkit.SetLines(kind->control, lines);
        }
        state.PauseTiming();
        toolkit.SetLines(kind->control, {});
        state.ResumeTiming();
    }
    state.counters["entries"] = kind->entries;
}

// Keeps each run's time a message, in milliseconds, for the summary.
class Summary : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred) ms[run.benchmark_name()] = run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    std::map<std::string, double> ms;
};

}  // namespace

int main(int argc, char** argv) {
    if (!Platform::SetCurrentFolder(VD_STAGE_DIR)) {
        std::fprintf(stderr, "gui_bench: no staged installation at %s\n", VD_STAGE_DIR);
        return 1;
    }
    for (const Kind& kind : Kinds()) {
        benchmark::RegisterBenchmark((std::string("list/") + kind.name).c_str(), BM_ListMessage, &kind)
            ->Unit(benchmark::kMillisecond);
        if (*kind.control)
            benchmark::RegisterBenchmark((std::string("former/") + kind.name).c_str(), BM_FormerWay, &kind)
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);

    std::printf("\ngui_bench: the largest list message of each kind, handled to the frame's update (goal < %.0f ms)\n",
                kGoalMs);
    std::printf("  %-20s %8s %12s %16s %8s\n", "list", "entries", "project ms", "former way ms", "ratio");
    bool met = true;
    for (const Kind& kind : Kinds()) {
        auto project = summary.ms.find(std::string("list/") + kind.name);
        if (project == summary.ms.end()) continue;
        auto former = summary.ms.find(std::string("former/") + kind.name);
        met = met && project->second < kGoalMs;
        if (former == summary.ms.end())
            std::printf("  %-20s %8d %12.3f %16s %8s\n", kind.name, kind.entries, project->second, "-", "-");
        else
            std::printf("  %-20s %8d %12.3f %16.3f %8.4f\n", kind.name, kind.entries, project->second, former->second,
                        project->second / former->second);
    }
    std::printf("  every list under %.0f ms: %s\n", kGoalMs, met ? "yes" : "NO");
    benchmark::Shutdown();
    return 0;
}
