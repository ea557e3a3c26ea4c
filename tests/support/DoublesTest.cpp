// The generated doubles of the interfaces: recording doubles write every call with its arguments to
// the shared log and answer with scripted results; stubs answer zero.
#include <gtest/gtest.h>

#include "support/Recorders.h"
#include "support/Stubs.h"

namespace {

// Doubles made without a log write to the one shared by the whole process, so each test clears it
// and puts back the default choice of recorded operations.
class DoublesTest : public ::testing::Test {
protected:
    void SetUp() override {
        support::Calls().Clear();
        support::Calls().RecordDefault();
    }
    std::vector<std::string> Lines() const { return support::Calls().Lines(); }
};

TEST_F(DoublesTest, ARecordingDoubleWritesEachCallWithItsArguments) {
    RecordingUInterface gui;
    // The calls go through the interface, as the client's do, so they reach the double by virtual
    // dispatch.
    UInterface* face = &gui;
    // Colours are logged as unsigned decimals: 0xFF00FF00 becomes 4278255360.
    face->SetProgress("PRG_HP", 200, 120, 0, 0xFF00FF00u);
    face->SetHP(200, 120);
    face->ShowDialog("DLG_SHOP", 1, 0);
    // Text is logged without quotes or escapes, so its comma looks just like the ones between
    // arguments.
    face->AddChatLine("name", "hello, all", 0xFFFFFFFFu, 0, 2);
    face->SetCharacterSlot("kim", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 2);
    face->SetDirection(0.5f, -1.0f);
    face->MessageBox("text", nullptr, 1);
    char name[GUI_EVENT_NAME_SIZE];
    int code = 0;
    DWORD p1 = 0, p2 = 0;
    // The name buffer is not initialised; it is logged as "ptr" and not as text, unlike the const
    // strings above.
    EXPECT_EQ(face->PollEvent(name, &code, &p1, &p2), 0);
    face->Render();
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "SetProgress(PRG_HP,200,120,0,4278255360)",
                           "SetHP(200,120)",
                           "ShowDialog(DLG_SHOP,1,0)",
                           "AddChatLine(name,hello, all,4294967295,0,2)",
                           "SetCharacterSlot(kim,1,2,3,4,5,6,7,8,9,10,11,12,13,2)",
                           "SetDirection(0.5,-1)",
                           "MessageBox(text,null,1)",
                           "PollEvent(ptr,ptr,ptr,ptr)",
                           "Render()",
                       }));
}

TEST_F(DoublesTest, DoublesOfSeveralInterfacesShareOneLogWithTheirPrefixes) {
    // A log of the test's own, handed to each double; the creature gets no prefix and its lines
    // start with the bare operation.
    support::CallLog log;
    RecordingScene scene(log, "scene.");
    RecordingWorld world(log, "world.");
    RecordingICreature creature(log);
    RecordingCamera camera(log, "camera.");
    const Vector3 at{1, 2, 3};
    scene.SetAmbientLight(0.25f, 0.5f, 1.0f);
    world.CheckCollision(at, Vector3{});
    world.Init(&scene, nullptr);
    // A vector passed by pointer is logged by its value, {1,2,3}, while the scene given to Init
    // above is logged as "ptr".
    creature.MoveTo(&at);
    creature.SetColor(255, 0, 16);
    camera.FocusOn(at, at, 1);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "scene.SetAmbientLight(0.25,0.5,1)",
                               "world.CheckCollision({1,2,3},{0,0,0})",
                               "world.Init(ptr,null)",
                               "MoveTo({1,2,3})",
                               "SetColor(255,0,16)",
                               "camera.FocusOn({1,2,3},{1,2,3},1)",
                           }));
    EXPECT_TRUE(Lines().empty());  // the shared log saw none of it
}

TEST_F(DoublesTest, ScriptedResultsAnswerTheCalls) {
    RecordingUInterface gui;
    RecordingItemInfoMgr items;
    RecordingScene scene;
    // Makes the log keep calls of GetItemData, which the count at the end of the test needs.
    support::Calls().RecordQueries({"GetItemData"});
    gui.Returns("GetSelectedSlot", 2);
    gui.Returns("GetControlText", "typed");
    // Holds for one call: the first poll below answers 1 and the second falls back to 0.
    gui.ReturnsOnce("PollEvent", 1);
    ItemData data{};
    data.m_wKind = 9;
    // The type is spelled out because &data alone would be taken as a pointer to non-const, which
    // is not what GetItemData returns. The double hands out this very pointer, so data has to live
    // as long as the calls.
    items.Returns<const ItemData*>("GetItemData", &data);
    scene.Returns("GetTextExtent", TextExtent{});
    Matrix4 view;
    view.m[3][0] = 5;
    scene.Returns("GetViewMatrix", view);
    char name[GUI_EVENT_NAME_SIZE];
    int code;
    DWORD p1, p2;
    EXPECT_EQ(gui.GetSelectedSlot(), 2);
    EXPECT_STREQ(gui.GetControlText("EDT_ID"), "typed");
    EXPECT_EQ(gui.PollEvent(name, &code, &p1, &p2), 1);
    EXPECT_EQ(gui.PollEvent(name, &code, &p1, &p2), 0);
    EXPECT_EQ(items.GetItemData(4)->m_wKind, 9);
    EXPECT_EQ(scene.GetViewMatrix().m[3][0], 5.0f);
    EXPECT_EQ(gui.GetProbe(), nullptr);  // never scripted: zero
    EXPECT_EQ(support::Calls().Count("GetItemData(4)"), 1);
}

// StartAttack and Die have bodies in the interface which the double leaves in place. They run and
// call the virtual SetState, so the log shows SetState(2) and SetState(5) and no line for the
// outer calls.
TEST_F(DoublesTest, AnOperationWithABodyOfItsOwnKeepsIt) {
    RecordingICreature creature;
    ICreature* face = &creature;
    face->StartAttack();  // the interface's own: SetState(2)
    face->Die();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"SetState(2)", "SetState(5)"}));
}

// Stubs write no log, hence the empty shared log at the end. Their zero is a default-made value of
// the result type: a null pointer, 0.0f, or for a matrix the identity, whose first element is 1.
TEST_F(DoublesTest, StubsDoNothingAndAnswerZero) {
    StubUInterface gui;
    StubScene scene;
    StubWorld world;
    gui.SetHP(1, 2);
    EXPECT_EQ(gui.GetSelectedSlot(), 0);
    EXPECT_EQ(gui.GetControlText("x"), nullptr);
    EXPECT_EQ(scene.GetFrameRate(), 0.0f);
    EXPECT_EQ(scene.GetViewMatrix().m[0][0], 1.0f);  // a default matrix: the identity
    EXPECT_EQ(world.FindCharacter(1), nullptr);
    EXPECT_TRUE(Lines().empty());
}

}  // namespace
