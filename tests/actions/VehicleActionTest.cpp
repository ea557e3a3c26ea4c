// The mount's action: its set, block, row and phase as the rider forwards them, the last frame held
// outside the mount's walking rows, and bad rows, phases and kinds refused with the previous motion kept.
#include <memory>

#include "ActionTestSupport.h"
#include "creatures/VehicleAction.h"

namespace actions_test {
namespace {

class VehicleActionTest : public ActionFixture {
protected:
    void SetUp() override {
        ActionFixture::SetUp();
        UseStandardTables();
        m_pAction.reset(new CVehicleAction);
        m_pAction->Init(&m_model);
        m_pAction->SetKind(0);
        m_pAction->SetVehicleType(1);
        m_log.Clear();
    }
    void TearDown() override {
        m_pAction.reset();
        ActionFixture::TearDown();
    }
    DWORD BoundHandle() const { return m_pAction->GetMotion() ? m_pAction->GetMotion()->dwBodyAnimation : 0; }
    // One frame as the mount runs it: the rider's clock, then the mount's animation, then the update.
    void Frame(DWORD dwClock, DWORD dwElapsed) {
        m_pAction->m_dwClock = dwClock;
        m_model.SetAnimation(m_pAction->GetAction());
        m_pAction->Update(dwElapsed);
    }

    LengthModel m_model;
    std::unique_ptr<CVehicleAction> m_pAction;
};

TEST_F(VehicleActionTest, RidesOnSet15ForItemTypes11And12AndOnSet0Otherwise) {
    struct Case {
        bool byIndex;  // SetWeaponIndex instead of SetWeapon
        WORD value;
        WORD index;
        DWORD handle;
    };
    const Case cases[] = {
        {false, 11, 15, 43}, {false, 12, 15, 43}, {false, 10, 0, 40}, {false, 0, 0, 40}, {false, 15, 0, 40},
        {true, 15, 15, 43},  {true, 14, 0, 40},   {true, 2, 0, 40},   {true, 0, 0, 40},
    };
    for (const Case& c : cases) {
        if (c.byIndex)
            m_pAction->SetWeaponIndex(c.value);
        else
            m_pAction->SetWeapon(c.value);
        EXPECT_EQ(m_pAction->GetWeaponIndex(), c.index) << c.byIndex << " " << c.value;
        EXPECT_EQ(BoundHandle(), c.handle) << c.byIndex << " " << c.value;
        EXPECT_EQ(RecordText(m_pAction->GetAction()), "{0,29,30," + std::to_string(c.handle) + "}");
    }
    EXPECT_EQ(m_folder.ErrLog(), "");
}

TEST_F(VehicleActionTest, MountType4UsesBlock2AndEveryOtherTypeBlock1) {
    const std::pair<WORD, WORD> cases[] = {{1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 1}, {0, 1}};
    for (auto [type, block] : cases) {
        m_pAction->SetVehicleType(type);
        EXPECT_EQ(m_pAction->GetMode(), block) << type;
        EXPECT_EQ(BoundHandle(), block == 2 ? 44u : 40u) << type;
    }
}

TEST_F(VehicleActionTest, HoldsTheLastFrameOnlyOutsideRows0To2) {
    struct Case {
        WORD row;
        BYTE phase;
        DWORD clock;
        DWORD elapsed;
        const char* record;
    };
    const Case cases[] = {
        {6, 0, 250, 49, "{10,19,10,42}"},   // 299: the motion (300 long) runs on
        {6, 0, 250, 50, "{19,19,1,42}"},    // 300: its last frame holds
        {6, 0, 5000, 0, "{19,19,1,42}"},
        {6, 1, 300, 0, "{29,29,1,46}"},
        {0, 0, 5000, 16, "{0,29,30,40}"},   // the walking rows loop
        {2, 0, 5000, 16, "{0,9,10,45}"},
        {2, 1, 5000, 16, "{10,29,20,41}"},
    };
    for (const Case& c : cases) {
        m_pAction->SetRow(c.row);
        m_pAction->SetPhase(c.phase);
        Frame(c.clock, c.elapsed);
        EXPECT_EQ(RecordText(m_pAction->GetAction()), c.record) << c.row << " " << c.clock << "+" << c.elapsed;
    }
}

TEST_F(VehicleActionTest, FollowsTheRidersRowAndPhase) {
    m_pAction->SetRow(6);
    EXPECT_EQ(m_pAction->GetRow(), 6);
    EXPECT_EQ(m_pAction->GetPhase(), 0);
    EXPECT_EQ(BoundHandle(), 42u);
    m_pAction->SetPhase(1);
    EXPECT_EQ(m_pAction->GetPhase(), 1);
    EXPECT_EQ(BoundHandle(), 46u);
    m_pAction->SetRow(0);
    EXPECT_EQ(m_pAction->GetPhase(), 0);
    EXPECT_EQ(BoundHandle(), 40u);
    m_pAction->ResetPhase();
    EXPECT_EQ(BoundHandle(), 40u);
}

TEST_F(VehicleActionTest, RefusesRowsPhasesAndKindsOutsideTheTableAndKeepsItsMotion) {
    const std::string outside =
        "wMode < BLOCKS && wRow < MotionFile::ROWS && wPhase < MotionFile::PHASES";
    m_pAction->SetRow(6);
    m_pAction->SetRow(50);
    m_pAction->SetPhase(3);
    m_pAction->SetVehicleType(4);  // block 2 keeps row 6
    EXPECT_EQ(CountLog(outside), 2);
    EXPECT_EQ(m_pAction->GetRow(), 6);
    EXPECT_EQ(m_pAction->GetPhase(), 0);

    m_pAction->SetVehicleType(1);
    m_pAction->SetKind(3);  // no such kind
    EXPECT_EQ(CountLog("m_pSet"), 1);
    EXPECT_EQ(m_pAction->GetKind(), 3);
    EXPECT_EQ(BoundHandle(), 42u);
    EXPECT_EQ(RecordText(m_pAction->GetAction()), "{10,19,10,42}");
}

TEST_F(VehicleActionTest, LogsWhatIsMissingAndNeverFails) {
    CVehicleAction bare;
    EXPECT_EQ(bare.GetAction(), nullptr);
    bare.SetRow(1);  // no table motion bound yet: the set is taken, but there is no record
    bare.Update(16);
    bare.SetSound(nullptr);
    bare.SetModel(nullptr);
    bare.Init(nullptr);
    bare.SetRow(6);
    bare.Update(16);
    EXPECT_EQ(CountLog("m_pAction"), 2);
    EXPECT_EQ(CountLog("pModel"), 2);
    EXPECT_EQ(CountLog("pSound"), 1);
    EXPECT_GE(CountLog("m_pModel"), 1);

    // Without the table (which outlives every action in the program) nothing is bound anew.
    delete g_pVehicleState;
    g_pVehicleState = nullptr;
    ClearErrLog();
    m_pAction->SetRow(6);
    EXPECT_EQ(CountLog("g_pVehicleState"), 1);
    EXPECT_EQ(m_pAction->GetRow(), 0);
}

}  // namespace
}  // namespace actions_test
