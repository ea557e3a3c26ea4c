// The call log, the texts of call arguments and the scripted results of recording doubles.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "Common/Math3D.h"
#include "Platform/WinTypes.h"
#include "support/CallLog.h"

using support::ArgText;
using support::CallLine;
using support::CallLog;

namespace {

// GREEN has a value other than its position, so the test shows that the number is written.
enum Colour { RED, GREEN = 7 };

// The table covers the plain overloads and the branches of the ArgText template. Small unsigned
// types are widened before they are turned into text, which is why a BYTE of 200 comes out as
// digits and not as a character.
TEST(CallLine, EveryArgumentKindHasItsText) {
    const Vector3 v{1.5f, -2.0f, 0.25f};
    const RECT r{1, 2, 30, 40};
    char buffer[8] = "x";
    // Its elements are const but have neither vector nor rectangle members, so a pointer to them
    // is written as "ptr" and not by value.
    const DWORD info[3] = {1, 2, 3};
    // Has none of the members the concepts look for, so it falls to the last branch, "{}".
    struct Opaque {
        int a;
    } opaque{1};
    const struct {
        std::string got, expected;
    } cases[] = {
        {ArgText("PRG_HP"), "PRG_HP"},
        {ArgText(static_cast<const char*>(nullptr)), "null"},
        {ArgText(std::string_view("view")), "view"},
        {ArgText(std::string("text")), "text"},
        {ArgText(buffer), "ptr"},  // an output buffer is never read
        {ArgText(static_cast<char*>(nullptr)), "null"},
        {ArgText(-5), "-5"},
        {ArgText(static_cast<BYTE>(200)), "200"},
        {ArgText(static_cast<WORD>(65535)), "65535"},
        {ArgText(static_cast<DWORD>(0xFFFFFFFFu)), "4294967295"},
        {ArgText(true), "1"},
        {ArgText(GREEN), "7"},
        {ArgText(0.5f), "0.5"},
        {ArgText(1e-7), "1e-07"},
        {ArgText(v), "{1.5,-2,0.25}"},
        {ArgText(&v), "{1.5,-2,0.25}"},
        {ArgText(Quaternion{0, 0, 0, 1}), "{0,0,0,1}"},
        {ArgText(r), "{1,2,30,40}"},
        {ArgText(static_cast<const DWORD*>(info)), "ptr"},
        {ArgText(static_cast<const Vector3*>(nullptr)), "null"},
        {ArgText(&opaque), "ptr"},
        {ArgText(opaque), "{}"},
        {ArgText(Matrix4()), "{}"},
    };
    // EXPECT_EQ lets the loop go on, so one wrong row does not hide the ones after it.
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(CallLine, NameThenArgumentsWithoutBlanks) {
    EXPECT_EQ(CallLine("Render"), "Render()");
    EXPECT_EQ(CallLine("SetProgress", "PRG_HP", 200, 120), "SetProgress(PRG_HP,200,120)");
    // Blanks inside an argument are kept, and an empty argument still gets its comma.
    EXPECT_EQ(CallLine("gui.SetText", "a b", ""), "gui.SetText(a b,)");
}

// "op" is neither ignored nor a query, so every line is kept, the repeated one included. The log
// does not check that the line fits the operation's name.
TEST(CallLogTest, LinesInOrderWithQueries) {
    CallLog log;
    for (const char* line : {"A(1)", "B()", "A(1)", "C(x)"}) log.Add("op", line);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"A(1)", "B()", "A(1)", "C(x)"}));
    EXPECT_EQ(log.Count("A(1)"), 2);
    EXPECT_EQ(log.Index("A(1)"), 0);
    EXPECT_EQ(log.Index("C(x)"), 3);
    EXPECT_EQ(log.Index("D()"), -1);
    EXPECT_TRUE(log.Has("B()"));
    EXPECT_EQ(log.Starting("A("), (std::vector<std::string>{"A(1)", "A(1)"}));
    // Mark 2 skips the first two of four lines; mark 9 lies past the end and gives nothing.
    EXPECT_EQ(log.Since(2), (std::vector<std::string>{"A(1)", "C(x)"}));
    EXPECT_EQ(log.Since(9), std::vector<std::string>{});
    EXPECT_EQ(log.Size(), 4u);
    log.Clear();
    EXPECT_EQ(log.Size(), 0u);
}

TEST(CallLogTest, IgnoredOperationsByNameOrByPrefixedName) {
    CallLog log;
    // The plain name silences "Update" and "world.Update"; the prefixed one silences "music.Play"
    // but leaves "Play".
    log.Ignore({"Update", "music.Play"});
    log.Add("Update", "Update(16)");
    log.Add("world.Update", "world.Update(16)");
    log.Add("music.Play", "music.Play(1,2)");
    log.Add("Play", "Play(1,2)");
    log.Add("Render", "Render()");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Play(1,2)", "Render()"}));
    // The two lines already kept remain, so the check below counts one particular line instead of
    // comparing the whole log.
    log.RecordDefault();
    log.Add("Update", "Update(16)");
    EXPECT_EQ(log.Count("Update(16)"), 1);
}

TEST(CallLogTest, QueriesAreLeftOutUnlessOptedIn) {
    CallLog log;
    // The first three are queries. "Get" has nothing after the verb, and "Island" and "Getaway" go
    // on in lower case, so these are written like "Play".
    for (const char* name : {"world.FindCharacter", "GetId", "scene.IsVisible", "Get", "Island", "Getaway", "Play"})
        log.Add(name, std::string(name) + "()");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Get()", "Island()", "Getaway()", "Play()"}));
    log.Clear();
    // The prefixed entry admits only that double's query, so a bare "FindCharacter" stays out; the
    // plain "IsVisible" admits it under any prefix.
    log.RecordQueries({"world.FindCharacter", "IsVisible"});
    for (const char* name : {"world.FindCharacter", "FindCharacter", "scene.IsVisible", "GetId"})
        log.Add(name, std::string(name) + "()");
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"world.FindCharacter()", "scene.IsVisible()"}));
    log.Clear();
    log.RecordEveryQuery();
    log.Add("GetId", "GetId()");
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"GetId()"});
    log.Clear();
    // Ends both RecordEveryQuery and the earlier opt-in of "world.FindCharacter"; Clear alone
    // would leave them in force.
    log.RecordDefault();
    log.Add("world.FindCharacter", "world.FindCharacter()");
    EXPECT_EQ(log.Lines(), std::vector<std::string>{});
}

TEST(CallLogTest, InOrderFindsTheLinesInTheirOrderWithOthersBetween) {
    const std::vector<std::string> lines{"A(1)", "B(2)", "A(1)", "C(3)"};
    EXPECT_TRUE(support::InOrder(lines, {"A(1)", "C(3)"}));
    EXPECT_TRUE(support::InOrder(lines, {"A(1)", "A(1)"}));
    EXPECT_TRUE(support::InOrder(lines, {}));
    EXPECT_FALSE(support::InOrder(lines, {"C(3)", "B(2)"}));
    // The two matches are at 0 and 2, so the third search starts at 3 and finds only "C(3)".
    EXPECT_FALSE(support::InOrder(lines, {"A(1)", "A(1)", "A(1)"}));
    EXPECT_FALSE(support::InOrder(lines, {"D(4)"}));
}

// A double as the generator writes one, over an interface of the test's own.
class Sample {
public:
    virtual ~Sample() = default;
    virtual void Set(const char* name, int value) = 0;
    virtual int Count() = 0;
    virtual WORD Small() = 0;
    virtual const char* Name() = 0;
    virtual const Vector3& Where() = 0;
    virtual Sample* Next() = 0;
    virtual const Sample* Peer() = 0;
};

// Each override writes its line before it looks up a result, so the call is in the log even when
// the scripted value has the wrong type. The line carries the prefix, but scripts are found by the
// plain operation name.
class RecordingSample : public Sample, public support::Recorder {
public:
    // Doubles made without a log share support::Calls(), so their lines gather there across tests.
    explicit RecordingSample(CallLog& log = support::Calls(), std::string prefix = "")
        : support::Recorder(log, std::move(prefix)) {}
    void Set(const char* a0, int a1) override { RecordCall("Set", a0, a1); }
    int Count() override {
        RecordCall("Count");
        return ScriptedResult<int>("Count");
    }
    WORD Small() override {
        RecordCall("Small");
        return ScriptedResult<WORD>("Small");
    }
    // The text belongs to the script: a queued one lasts until the next queued value is taken, a
    // lasting one until it is replaced or the script is cleared.
    const char* Name() override {
        RecordCall("Name");
        return ScriptedResult<const char*>("Name");
    }
    // The reference points into the stored script value or, unscripted, at a static zero value, so
    // it does not dangle when the call returns.
    const Vector3& Where() override {
        RecordCall("Where");
        return ScriptedResult<const Vector3&>("Where");
    }
    Sample* Next() override {
        RecordCall("Next");
        return ScriptedResult<Sample*>("Next");
    }
    const Sample* Peer() override {
        RecordCall("Peer");
        return ScriptedResult<const Sample*>("Peer");
    }
};

TEST(RecorderTest, ZeroResultsUntilScripted) {
    CallLog log;
    RecordingSample sample(log, "s.");
    EXPECT_EQ(sample.Count(), 0);
    EXPECT_EQ(sample.Name(), nullptr);
    EXPECT_EQ(sample.Where().x, 0.0f);
    EXPECT_EQ(sample.Next(), nullptr);
    sample.Set("hp", 3);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"s.Count()", "s.Name()", "s.Where()", "s.Next()", "s.Set(hp,3)"}));
}

// The lasting value is set first on purpose: the queue is looked at before it, whatever the order
// of scripting. The calls give 1, 2, then 5 for as long as the script stands.
TEST(RecorderTest, QueuedResultsComeFirstThenTheLastingOne) {
    RecordingSample sample;
    sample.Returns("Count", 5);
    sample.ReturnsOnce("Count", 1);
    sample.ReturnsOnce("Count", 2);
    EXPECT_EQ(sample.Count(), 1);
    EXPECT_EQ(sample.Count(), 2);
    EXPECT_EQ(sample.Count(), 5);
    EXPECT_EQ(sample.Count(), 5);
    sample.ClearScript();
    EXPECT_EQ(sample.Count(), 0);
}

TEST(RecorderTest, NumbersConvertAndTextsAreKept) {
    RecordingSample sample;
    // Stored as unsigned and cast to 16 bits when asked for: 70000 - 65536 = 4464.
    sample.Returns("Small", 70000u);  // as WORD would take it
    EXPECT_EQ(sample.Small(), static_cast<WORD>(70000u));
    std::string name = "first";
    sample.ReturnsOnce("Name", name.c_str());
    sample.Returns("Name", std::string("lasting"));
    name = "changed";  // the double keeps its own copy
    EXPECT_STREQ(sample.Name(), "first");
    EXPECT_STREQ(sample.Name(), "lasting");
    sample.Returns("Where", Vector3{1, 2, 3});
    EXPECT_EQ(sample.Where().z, 3.0f);
    RecordingSample other;
    // The type must be named: left to deduction it would be RecordingSample*, and std::any matches
    // only the exact type stored.
    sample.Returns<Sample*>("Next", &other);
    EXPECT_EQ(sample.Next(), &other);
    sample.Returns("Peer", static_cast<Sample*>(&other));  // a pointer answers its const form
    EXPECT_EQ(sample.Peer(), &other);
    // Replaces the earlier pointer; a stored nullptr is accepted for any pointer result.
    sample.Returns("Next", nullptr);
    EXPECT_EQ(sample.Next(), nullptr);
}

TEST(RecorderTest, AResultOfTheWrongTypeFailsTheTest) {
    RecordingSample sample;
    sample.Returns("Count", std::string("five"));
    // The macro wants exactly one failure. ScriptedResult reports the wrong type and then returns
    // 0, so the inner comparison passes and adds no second one.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(sample.Count(), 0), "the scripted result of Count");
}

}  // namespace
