// The other characters in view: an appear makes the character from its record and sets its state, a
// repeated appear replaces it, a disappear removes it, a move walks it and the two checks only look it
// up; the pick, the target and the own character follow every replacement and removal. Short messages,
// cells off the grid and overlong strings are taken without harm.
#include "GameTestSupport.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/Packages.h"

using namespace game_test;

namespace {

// Asserted() and the Texts() checks look up logged lines under this source name; what the message
// reader logs is counted separately, under MESSAGE_SOURCE.
constexpr char CHARACTER_SOURCE[] = "GameClient\\Src\\game\\GameProcessPacket";
constexpr DWORD OWN_ID = 1000;  // g_dwMyID of the game tests

// The characters the view World holds now.
int g_nLiveCharacters = 0;

// A character of the view World: what the handlers set on it goes to the shared log as "c<id>.Op(...)";
// its id, name and position (its cell's middle, then where it was last sent) are answered without a line.
class ViewCharacter : public RecordingICreature {
public:
    // The record is copied, so tests can still read it after the handler's own one is gone. The
    // position starts in the middle of the cell at height 0: cell 4,6 gives {4.5,6.5,0}, which a
    // disappear's effect is later expected at.
    ViewCharacter(DWORD id, const InfoCharacter& info)
        : RecordingICreature(support::Calls(), "c" + std::to_string(id) + "."),
          m_dwID(id),
          m_Info(info),
          m_vPosition(static_cast<float>(info.nX) + 0.5f, static_cast<float>(info.nY) + 0.5f, 0.0f) {
        _ComponentReference(this);
        // Counts up here and down in the destructor, so a character that is dropped from the map
        // but never destroyed fails the zero check in TearDown.
        ++g_nLiveCharacters;
    }
    ~ViewCharacter() override { --g_nLiveCharacters; }

    DWORD GetId() override { return m_dwID; }
    const char* GetName() override { return m_Info.szName; }
    int GetType() override { return CREATURE_CHARACTER; }
    Vector3 GetPosition() override { return m_vPosition; }
    // The destination becomes the position at once, with no walking time, so a test can read it
    // right after the move. A null position is passed to the recording base but leaves the
    // position as it was.
    BOOL WalkTo(const Vector3* position) override {
        RecordingICreature::WalkTo(position);
        if (position) m_vPosition = *position;
        return 1;
    }
    void Stand() override { RecordCall("Stand"); }

    const DWORD m_dwID;
    const InfoCharacter m_Info;
    Vector3 m_vPosition;
};

// The game scene's World, keeping its characters by id as the World does: a character made for an id it
// holds replaces the old one, and its listener hears of every character before it goes.
class ViewWorld : public FakeWorld {
public:
    // Goes through Remove so that the listener hears of the characters still held at the end.
    // Remove takes the id by value, so erasing the entry it came from does no harm, and each pass
    // shrinks the map until the loop ends.
    ~ViewWorld() override {
        while (!m_characters.empty()) Remove(m_characters.begin()->first);
    }
    // The call is recorded before the early return, so a refused creation still shows in the log.
    // A refusal or a null record returns before Remove, so a character already held under that id
    // stays unless the handler removed it first.
    void CreateCharacter(DWORD id, const InfoCharacter* record) override {
        RecordingWorld::CreateCharacter(id, record);
        if (!record || m_bRefuse) return;
        Remove(id);
        m_characters[id] = new ViewCharacter(id, *record);
    }
    // The base is called for its recording and its answer is dropped; the answer comes from the
    // map, null for an unknown id.
    ICreature* FindCharacter(DWORD id) override {
        RecordingWorld::FindCharacter(id);
        return Held(id);
    }
    void RemoveCharacter(DWORD id) override {
        RecordingWorld::RemoveCharacter(id);
        Remove(id);
    }

    // Looks up without recording, so tests can ask at any point without changing the calls they
    // compare.
    ViewCharacter* Held(DWORD id) const {
        const auto it = m_characters.find(id);
        return it == m_characters.end() ? nullptr : it->second;
    }
    size_t Count() const { return m_characters.size(); }

    bool m_bRefuse = false;  // creations fail, as for a kind that cannot be made

private:
    // The listener is told first, while the creature is alive and still found by its id, so
    // pointers to it can be cleared. The iterator is used again afterwards, so the listener must
    // not remove this same id itself. An unknown id returns without telling anyone.
    void Remove(DWORD id) {
        const auto it = m_characters.find(id);
        if (it == m_characters.end()) return;
        ViewCharacter* pCharacter = it->second;
        if (m_pfnListener) {
            WorldRemoval removal;
            removal.pCreature = pCharacter;
            m_pfnListener(m_pContext, removal);
        }
        // The entry goes before the release, so the map never holds a pointer to a destroyed
        // character.
        m_characters.erase(it);
        pCharacter->Release();
    }

    // The map holds the pointer from creation on, and Remove is the one place that takes an entry
    // out and releases it.
    std::map<DWORD, ViewCharacter*> m_characters;
};

IComponent* MakeViewWorld() { return new ViewWorld; }
// The pair of nulls ends the table. SetUp and TearDown pass the same table to register and
// unregister the class.
const ComponentInfo g_aViewWorld[] = {{"World", MakeViewWorld}, {nullptr, nullptr}};

// SC_CHARACTER_APPEAR's fields, in order, as the server writes them.
struct Appear {
    // The defaults differ from each other where a mix-up could hide. The ten item ids run from 101
    // to 110, so two fields read in the wrong order show up as wrong numbers.
    DWORD id = 7;
    std::string name = "Aldric";
    BYTE kind = 0;
    BYTE effect = 0;
    int x = 10, y = 20;
    // look, face, range weapon, close weapon, part 1, helmet, upper, part 2, shield, part 0
    WORD items[10] = {101, 102, 103, 104, 105, 106, 107, 108, 109, 110};
    // The unused bytes are not zero, so one that slipped into the record's reserved bytes would
    // fail the checks for zero there.
    BYTE unused17 = 0xEE;
    BYTE layer = 1;
    WORD weapon = 300;
    WORD vehicle = 120;
    BYTE speed = 25;
    BYTE unused22 = 0xEE;
    std::string guild = "Wolves";
    // Reaches the creature as the last argument of SetGuild, behind guildId and rank:
    // SetGuild(Wolves,55,2,9).
    WORD guildValue = 9;
    BYTE ghost = 0;
    BYTE unused26 = 0xEE;
    BYTE hold = 0;
    // The point a held motion faces. The direction runs from the middle of the character's cell to
    // this point without a half cell added: 13 - 10.5 = 2.5 and 24 - 20.5 = 3.5.
    int pointX = 13, pointY = 24;
    std::string unused30 = "unused";
    // This and listDword are the last two arguments of the GUI's AddCharacter(7,Aldric,3,4).
    BYTE listValue = 3;
    DWORD listDword = 4;
    BYTE rank = 2;
    BYTE shopFlag = 0;
    std::string shopTitle = "Cheap swords";
    DWORD guildId = 55;
    BYTE red = 0x12, green = 0x34, blue = 0x56;

    // The order of the calls is the message layout, so a field added or moved here shifts what is
    // read behind it. Negative cells travel as their 32-bit pattern: -4 goes out as 0xFFFFFFFC and
    // comes back as -4.
    Fields ToFields() const {
        Fields f;
        f.Dword(id).String(name).Byte(kind).Byte(effect).Dword(static_cast<DWORD>(x)).Dword(static_cast<DWORD>(y));
        for (WORD item : items) f.Word(item);
        f.Byte(unused17).Byte(layer).Word(weapon).Word(vehicle).Byte(speed).Byte(unused22);
        f.String(guild).Word(guildValue).Byte(ghost).Byte(unused26).Byte(hold);
        f.Dword(static_cast<DWORD>(pointX)).Dword(static_cast<DWORD>(pointY)).String(unused30);
        f.Byte(listValue).Dword(listDword).Byte(rank).Byte(shopFlag).String(shopTitle).Dword(guildId);
        f.Byte(red).Byte(green).Byte(blue);
        return f;
    }
};

// Each call starts from fresh defaults, so a change made for one case cannot leak into the next.
Appear With(const std::function<void(Appear&)>& change) {
    Appear a;
    change(a);
    return a;
}

Fields Move(DWORD id, int x, int y, BYTE layer) {
    return Fields().Dword(id).Dword(static_cast<DWORD>(x)).Dword(static_cast<DWORD>(y)).Byte(layer);
}

// The rotation of both effects, as a line writes it.
std::string EffectRotation() { return support::ArgText(Vector3(0.0f, 1.0f, 0.0f).GetQuaternion()); }

// The calls of a plain appear of the default fields for that id, no state beyond them.
std::vector<std::string> PlainAppear(DWORD id) {
    const std::string c = "c" + std::to_string(id) + ".";
    const std::string n = std::to_string(id);
    // The colour is the three bytes under a full alpha: 0x12, 0x34 and 0x56 give 0xFF123456, which
    // is 4279383126. The list holds for the default fields only; callers add or replace lines for
    // anything else.
    return {"world.CreateCharacter(" + n + ",ptr)", "AddCharacter(" + n + ",Aldric,3,4)", c + "SetGuild(Wolves,55,2,9)",
            c + "SetWeapon(300)", c + "SetNameColor(4279383126)"};
}

// The lines put in just after that one.
void After(std::vector<std::string>& calls, const std::string& line, const std::vector<std::string>& lines) {
    // The first matching line counts. When there is none, the assertion leaves just this helper:
    // the test runs on with its list unchanged and fails there too.
    const auto at = std::find(calls.begin(), calls.end(), line);
    ASSERT_NE(at, calls.end()) << line;
    calls.insert(at + 1, lines.begin(), lines.end());
}

// The game scene with the view World; frames leave out their per-frame calls.
class CharacterViewTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        g_nLiveCharacters = 0;
        // Must come before MakeGame, so that the game's World is a ViewWorld; View() casts to that
        // type without a check.
        AddComponent(g_aViewWorld);
        ASSERT_NE(MakeGame(), nullptr);
        ASSERT_NE(g_pFakeWorld, nullptr);
        // This ground height is the 3 in the expected arrival effects and walk targets.
        g_pFakeWorld->Returns("GetHeight", 3.0f);
        // The per-frame calls, and the input step's on the own character.
        m_log.Ignore({"Update", "c1000.SetChasing"});
        // Drops the calls made while the scene was built, so a test's log starts with its own
        // messages.
        m_log.Clear();
    }
    void TearDown() override {
        // The base teardown comes first, because the live count below must be read once the game
        // and its World are gone.
        GameFixture::TearDown();
        RemoveComponent(g_aViewWorld);
        EXPECT_EQ(g_nLiveCharacters, 0);
    }

    ViewWorld& View() const { return *static_cast<ViewWorld*>(g_pFakeWorld); }
    ViewCharacter* Held(DWORD id) const { return View().Held(id); }
    void Appears(const Appear& a) { Handle(SC_CHARACTER_APPEAR, a.ToFields()); }

    // The message as the server's frame behind an earlier message, handled by the dispatch; the calls
    // it made.
    std::vector<std::string> Deliver(WORD type, const std::vector<uint8_t>& fields) {
        // Remembers where the log stood, so lines from earlier steps of the test are not returned.
        const size_t mark = m_log.Size();
        DeliverFrame(*Game(), type, fields);
        return m_log.Since(mark);
    }
    // The text is that of the logged line. "0" is the one expected when a character could not be
    // made.
    int Asserted(const std::string& text) const { return Count(text, CHARACTER_SOURCE); }
    int ReaderLines() const { return static_cast<int>(Texts(MESSAGE_SOURCE).size()); }
};

}  // namespace

TEST_F(CharacterViewTest, TheFiveTypesHaveTheirHandlers) {
    for (WORD type : {SC_CHARACTER_APPEAR, SC_CHARACTER_DISAPPEAR, SC_CHARACTER_MOVE, SC_CHARACTER_CHECK, SC_OP_103})
        EXPECT_TRUE(Game()->HasHandler(type)) << type;
}

TEST_F(CharacterViewTest, AnAppearMakesTheCharacterFromItsRecordAndSetsGuildWeaponAndNameColour) {
    ExpectHandled({{SC_CHARACTER_APPEAR, Appear().ToFields(), PlainAppear(7)}});
    ASSERT_NE(Held(7), nullptr);
    const InfoCharacter& info = Held(7)->m_Info;
    EXPECT_STREQ(info.szName, "Aldric");
    EXPECT_EQ(info.btKind, 0);
    EXPECT_EQ(info.nX, 10);
    EXPECT_EQ(info.nY, 20);
    // The ten item ids in the message's order.
    const WORD items[10] = {info.wLook,   info.wFace,   info.wRangeWeapon, info.wCloseWeapon, info.wPart1,
                            info.wHelmet, info.wUpper,  info.wPart2,       info.wShield,      info.wPart0};
    // The loop ties each field to its place in the message: look is 101, face 102, and so on to
    // part 0 with 110.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(items[i], 101 + i) << "item " << i;
    EXPECT_EQ(info.btLayer, 1);
    EXPECT_EQ(info.wVehicle, 120);
    EXPECT_EQ(info.btSpeed, 25);
    EXPECT_EQ(info.dwGuildID, 55u);
    // Nothing of the message lands in the record's unused bytes.
    EXPECT_EQ(info.btReserved0, 0);
    EXPECT_EQ(info.wReserved1, 0);
    for (BYTE b : info.abReserved2) EXPECT_EQ(b, 0);
    EXPECT_EQ(Game()->GetPlayer(), nullptr);  // not the own id
    EXPECT_EQ(Texts(MESSAGE_SOURCE), std::vector<std::string>{});
}

TEST_F(CharacterViewTest, EachStateOfAnAppearAddsItsCallsInPlace) {
    const std::string ROTATION = EffectRotation();
    struct Case {
        const char* name;
        Appear appear;
        std::vector<std::string> calls;
        // What the GUI answers to IsPartyMember. Being in the party is not part of the message, so
        // cases that leave this out run with 0.
        int party = 0;
    };
    std::vector<std::string> effect = PlainAppear(21);
    // The effect plays right after the creation, before the GUI hears of the character, at the
    // cell's middle on the ground: 10 + 0.5, 20 + 0.5, height 3.
    After(effect, "world.CreateCharacter(21,ptr)", {"world.SpawnEffect(loading.fxo,{10.5,20.5,3}," + ROTATION + ",0)"});
    std::vector<std::string> shop = PlainAppear(22);
    After(shop, "c22.SetGuild(Wolves,55,2,9)", {"c22.SetShopTitle(Cheap swords)"});
    std::vector<std::string> emptyShop = PlainAppear(23);
    // An empty title is still set when the shop flag is. This case sends the flag as 5, so a value
    // other than 1 counts as well.
    After(emptyShop, "c23.SetGuild(Wolves,55,2,9)", {"c23.SetShopTitle()"});
    std::vector<std::string> party = PlainAppear(24);
    After(party, "c24.SetGuild(Wolves,55,2,9)", {"c24.SetPartyMember(1)"});
    std::vector<std::string> ghost = PlainAppear(25);
    ghost.push_back("c25.SetVisible(0)");
    std::vector<std::string> ownGhost = PlainAppear(OWN_ID);
    // The own character is not hidden like other ghosts; it stays in view and gets the message's
    // ghost value, here 3, as its transparency.
    ownGhost.push_back("c1000.SetTransparent(3)");
    std::vector<std::string> hold = PlainAppear(27);
    // The direction is the point less the cell's middle, 13 - 10.5 and 24 - 20.5. Standing and
    // turning come before the motion is held.
    hold.insert(hold.end(), {"c27.Stand()", "c27.SetDirection({2.5,3.5,0})", "c27.HoldMotion()"});
    std::vector<std::string> colour = PlainAppear(28);
    colour.back() = "c28.SetNameColor(4278255360)";  // 0xFF00FF00
    std::vector<std::string> all = PlainAppear(29);
    // Negative cells get the same half added: -4 becomes -3.5 and -6 becomes -5.5.
    After(all, "world.CreateCharacter(29,ptr)", {"world.SpawnEffect(loading.fxo,{-3.5,-5.5,3}," + ROTATION + ",0)"});
    After(all, "c29.SetGuild(Wolves,55,2,9)", {"c29.SetShopTitle(Cheap swords)"});
    After(all, "c29.SetShopTitle(Cheap swords)", {"c29.SetPartyMember(1)"});
    // Hiding comes before the held motion. The direction is -2 + 3.5 = 1.5 and -3 + 5.5 = 2.5.
    all.insert(all.end(), {"c29.SetVisible(0)", "c29.Stand()", "c29.SetDirection({1.5,2.5,0})", "c29.HoldMotion()"});

    const Case cases[] = {
        {"arrival effect", With([](Appear& a) { a.id = 21, a.effect = 1; }), effect},
        {"shop title", With([](Appear& a) { a.id = 22, a.shopFlag = 1; }), shop},
        {"empty shop title", With([](Appear& a) { a.id = 23, a.shopFlag = 5, a.shopTitle = ""; }), emptyShop},
        {"party member", With([](Appear& a) { a.id = 24; }), party, 1},
        {"a ghost is hidden", With([](Appear& a) { a.id = 25, a.ghost = 1; }), ghost},
        {"the own ghost is see-through", With([](Appear& a) { a.id = OWN_ID, a.ghost = 3; }), ownGhost},
        {"held motion faces the point", With([](Appear& a) { a.id = 27, a.hold = 1; }), hold},
        {"green name", With([](Appear& a) { a.id = 28, a.red = 0, a.green = 0xFF, a.blue = 0; }), colour},
        {"all at once",
         With([](Appear& a) {
             a.id = 29, a.effect = 2, a.x = -4, a.y = -6, a.shopFlag = 1, a.ghost = 1, a.hold = 9;
             a.pointX = -2, a.pointY = -3;
         }),
         all, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, so the party member's 1 does not carry over to the next one.
        m_services->gui.Returns("IsPartyMember", c.party);
        EXPECT_EQ(Handle(SC_CHARACTER_APPEAR, c.appear.ToFields()), c.calls);
        EXPECT_NE(Held(c.appear.id), nullptr);
    }
    // Each case uses its own id, so none replaces another and the World ends with one character
    // per case.
    EXPECT_EQ(View().Count(), std::size(cases));
    EXPECT_EQ(Asserted("0"), 0);
}

TEST_F(CharacterViewTest, TheSpecialBodyWearsItsFixedPartsAndNoItemsButKeepsItsGuild) {
    struct Case {
        BYTE kind;
        WORD look, face, part1, upper, part2, part0, range, close, helmet, shield, vehicle;
    };
    // Kind 2 ignores the message's items: its six body parts are fixed numbers, while weapons,
    // helmet, shield and vehicle become 0. Kinds 1 and 3, on either side of it, keep the values
    // that were sent.
    const Case cases[] = {
        {2, 10373, 10372, 10374, 10375, 10376, 10377, 0, 0, 0, 0, 0},
        {1, 101, 102, 105, 107, 108, 110, 103, 104, 106, 109, 120},
        {3, 101, 102, 105, 107, 108, 110, 103, 104, 106, 109, 120},
    };
    DWORD id = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        Appears(With([&](Appear& a) { a.id = id, a.kind = c.kind; }));
        ASSERT_NE(Held(id), nullptr);
        const InfoCharacter& info = Held(id)->m_Info;
        EXPECT_EQ(info.btKind, c.kind);
        const std::vector<WORD> got = {info.wLook,        info.wFace,        info.wPart1,  info.wUpper,
                                       info.wPart2,       info.wPart0,       info.wRangeWeapon,
                                       info.wCloseWeapon, info.wHelmet,      info.wShield, info.wVehicle};
        // Must list the fields in the same order as the vector above, since the two are compared
        // place by place.
        const std::vector<WORD> want = {c.look,  c.face,  c.part1,  c.upper,  c.part2,  c.part0,
                                        c.range, c.close, c.helmet, c.shield, c.vehicle};
        EXPECT_EQ(got, want);
        EXPECT_EQ(info.dwGuildID, 55u);
        EXPECT_EQ(info.btSpeed, 25);
        EXPECT_EQ(info.btLayer, 1);
        ++id;
    }
}

TEST_F(CharacterViewTest, ARepeatedAppearReplacesTheCharacterAndTheRemovalClearsPickAndTarget) {
    Appears(Appear());
    Appears(With([](Appear& a) { a.id = 8, a.name = "Other"; }));
    // Good only until the first repeated appear, which destroys this character; the loop therefore
    // asks Held again each time.
    ViewCharacter* pOld = Held(7);
    ASSERT_NE(pOld, nullptr);
    ASSERT_EQ(g_nLiveCharacters, 2);

    struct Case {
        const char* name;
        DWORD pickId;   // the pick on this character before the appear
        DWORD targetId; // the current character target
        DWORD pickAfter;
        DWORD targetAfter;
    };
    // A 0 in the last two columns means that nothing is picked or targeted afterwards.
    const Case cases[] = {
        {"pick and target on the replaced", 7, 7, 0, 0},
        {"pick and target on another", 8, 8, 8, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_pPickCharacter = Held(c.pickId);
        g_btTargetType = 1;
        g_dwTargetID = c.targetId;
        // Only x differs from the first appear, so finding 50 in the record shows that the
        // character was made again and not kept.
        const std::vector<std::string> calls = Handle(SC_CHARACTER_APPEAR, With([](Appear& a) { a.x = 50; }).ToFields());
        std::vector<std::string> expected = PlainAppear(7);
        // The handler removes the old character itself before it creates the new one. That removal
        // is what clears the pick and the target.
        expected.insert(expected.begin(), "world.RemoveCharacter(7)");
        EXPECT_EQ(calls, expected);
        EXPECT_EQ(View().Count(), 2u);
        EXPECT_EQ(g_nLiveCharacters, 2);
        ASSERT_NE(Held(7), nullptr);
        EXPECT_EQ(Held(7)->m_Info.nX, 50);
        EXPECT_EQ(g_pPickCharacter, c.pickAfter ? Held(c.pickAfter) : nullptr);
        EXPECT_EQ(g_dwTargetID, c.targetAfter);
        EXPECT_EQ(g_btTargetType, c.targetAfter ? 1 : 0);
    }
}

TEST_F(CharacterViewTest, TheOwnIdAppearingMakesTheNewCreatureThePlayerEachTime) {
    Appears(With([](Appear& a) { a.id = OWN_ID; }));
    ViewCharacter* pFirst = Held(OWN_ID);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(Game()->GetPlayer(), pFirst);
    EXPECT_EQ(g_pPlayer, pFirst);

    Appears(With([](Appear& a) { a.id = OWN_ID, a.x = 77; }));
    ASSERT_NE(Held(OWN_ID), nullptr);
    // The new cell proves the replacement. Comparing with pFirst would not, as the old creature is
    // gone and its address may be used again.
    EXPECT_EQ(Held(OWN_ID)->m_Info.nX, 77);
    EXPECT_EQ(Game()->GetPlayer(), Held(OWN_ID));
    EXPECT_EQ(g_pPlayer, Held(OWN_ID));
    EXPECT_EQ(g_nLiveCharacters, 1);

    // Another character's appear leaves the player alone.
    Appears(Appear());
    EXPECT_EQ(Game()->GetPlayer(), Held(OWN_ID));

    // When the new own creature cannot be made, nothing points at the old one.
    View().m_bRefuse = true;
    // The view World keeps the old character when it refuses a creation, so the null below shows
    // that the handler removed it before asking for the new one.
    Appears(With([](Appear& a) { a.id = OWN_ID; }));
    EXPECT_EQ(Held(OWN_ID), nullptr);
    EXPECT_EQ(Game()->GetPlayer(), nullptr);
    EXPECT_EQ(g_pPlayer, nullptr);
    EXPECT_EQ(Asserted("0"), 1);
}

TEST_F(CharacterViewTest, AnAppearWhoseCreatureIsNotMadeLogsAndSetsNothingButItsEffectStillPlays) {
    View().m_bRefuse = true;
    // The effect takes its place from the message and needs no creature. The GUI entry, guild,
    // shop title, ghost and held motion are left out, though the message asks for the last three.
    ExpectHandled({
        {SC_CHARACTER_APPEAR,
         With([](Appear& a) { a.effect = 1, a.shopFlag = 1, a.ghost = 1, a.hold = 1; }).ToFields(),
         {"world.CreateCharacter(7,ptr)",
          "world.SpawnEffect(loading.fxo,{10.5,20.5,3}," + EffectRotation() + ",0)"}},
    });
    EXPECT_EQ(Asserted("0"), 1);
    EXPECT_EQ(View().Count(), 0u);
}

TEST_F(CharacterViewTest, ADisappearRemovesTheCharacterFromGuiAndWorldAndForgetsItsPick) {
    Appears(Appear());
    Appears(With([](Appear& a) { a.id = 8, a.name = "Other", a.x = 4, a.y = 6; }));
    g_pPickCharacter = Held(8);
    m_log.Clear();
    // The second byte decides whether an effect plays. It plays at the character's own position,
    // height 0 here and not the ground's 3. The GUI is told the name, so it comes before the
    // World's removal. The later messages rely on 7 and 8 being gone already.
    ExpectHandled({
        {SC_CHARACTER_DISAPPEAR, Fields().Dword(8).Byte(1),
         {"world.SpawnEffect(loading.fxo,{4.5,6.5,0}," + EffectRotation() + ",0)",
          "RemoveCharacter(8,Other)", "world.RemoveCharacter(8)"}},
        {SC_CHARACTER_DISAPPEAR, Fields().Dword(7).Byte(0),
         {"RemoveCharacter(7,Aldric)", "world.RemoveCharacter(7)"}},
        // Ids the World does not hold: the GUI's list stays as it is, no effect plays.
        {SC_CHARACTER_DISAPPEAR, Fields().Dword(7).Byte(1), {}},
        {SC_CHARACTER_DISAPPEAR, Fields().Dword(12345).Byte(1), {}},
    });
    EXPECT_EQ(g_pPickCharacter, nullptr);
    EXPECT_EQ(View().Count(), 0u);
    EXPECT_EQ(Texts(CHARACTER_SOURCE), std::vector<std::string>{});
}

TEST_F(CharacterViewTest, ADisappearClearsAPickThatNamesTheIdEvenWhenTheWorldHoldsNoSuchCharacter) {
    // A creature of the World's the pick may name before the character is known under that id.
    ViewCharacter other(9, InfoCharacter{});
    g_pPickCharacter = &other;
    Handle(SC_CHARACTER_DISAPPEAR, Fields().Dword(9).Byte(0));
    EXPECT_EQ(g_pPickCharacter, nullptr);
    ViewCharacter kept(10, InfoCharacter{});
    g_pPickCharacter = &kept;
    Handle(SC_CHARACTER_DISAPPEAR, Fields().Dword(9).Byte(0));
    EXPECT_EQ(g_pPickCharacter, &kept);
    // The pick must not outlast the local creature it points at.
    g_pPickCharacter = nullptr;
}

TEST_F(CharacterViewTest, TheOwnCharacterDisappearingLeavesNoPlayer) {
    Appears(With([](Appear& a) { a.id = OWN_ID; }));
    ASSERT_NE(Game()->GetPlayer(), nullptr);
    Handle(SC_CHARACTER_DISAPPEAR, Fields().Dword(OWN_ID).Byte(0));
    EXPECT_EQ(Held(OWN_ID), nullptr);
    EXPECT_EQ(Game()->GetPlayer(), nullptr);
    EXPECT_EQ(g_pPlayer, nullptr);
}

TEST_F(CharacterViewTest, AMoveWalksTheCharacterToTheCellsMiddleOnTheGroundAndSetsItsLayer) {
    Appears(Appear());
    m_log.Clear();
    // Cells become their middles at the ground height: 12,21 walks to {12.5,21.5,3} and -1,0 to
    // {-0.5,0.5,3}. The walk comes before the layer.
    ExpectHandled({
        {SC_CHARACTER_MOVE, Move(7, 12, 21, 2),
         {"c7.WalkTo({12.5,21.5,3})", "c7.SetLayer(2)"}},
        {SC_CHARACTER_MOVE, Move(7, -1, 0, 0),
         {"c7.WalkTo({-0.5,0.5,3})", "c7.SetLayer(0)"}},
        // An id the World does not hold changes nothing.
        {SC_CHARACTER_MOVE, Move(8, 1, 1, 1), {}},
    });
    EXPECT_EQ(Texts(CHARACTER_SOURCE), std::vector<std::string>{});
}

TEST_F(CharacterViewTest, AMoveOfTheOwnCharacterIsLoggedAndStillApplied) {
    Appears(With([](Appear& a) { a.id = OWN_ID; }));
    m_log.Clear();
    ExpectHandled({
        {SC_CHARACTER_MOVE, Move(OWN_ID, 3, 4, 1),
         {"c1000.WalkTo({3.5,4.5,3})",
          "c1000.SetLayer(1)"}},
    });
    // The logged text is the condition that failed. It does not stop the handler, as the two calls
    // above show.
    EXPECT_EQ(Texts(CHARACTER_SOURCE), std::vector<std::string>{"dwId != m_dwPlayer"});
    EXPECT_EQ(Game()->GetPlayer(), Held(OWN_ID));
}

TEST_F(CharacterViewTest, ChecksOnlyLookTheCharacterUpAndLogAnUnknownId) {
    Appears(Appear());
    m_log.Clear();
    // SC_CHARACTER_CHECK makes no call on a character it finds, while SC_OP_103 clears its
    // mercenary. With an unknown id each logs one line, hence the two lines below.
    ExpectHandled({
        {SC_CHARACTER_CHECK, Fields().Dword(7).Byte(1), {}},
        {SC_OP_103, Fields().Dword(7), {"c7.ClearMercenary()"}},
        {SC_CHARACTER_CHECK, Fields().Dword(8).Byte(1), {}},
        {SC_OP_103, Fields().Dword(8), {}},
    });
    EXPECT_EQ(Texts(CHARACTER_SOURCE), (std::vector<std::string>{"pCharacter", "pCharacter"}));
    EXPECT_NE(Held(7), nullptr);
}

TEST_F(CharacterViewTest, EveryShortenedMessageIsLoggedByItsReaderAndHandledWithoutHarm) {
    // The appear has its optional parts switched on, so the longer cuts also run through the
    // effect, shop, ghost and held motion branches.
    ExpectCutMessagesLogged(
        *Game(),
        {{SC_CHARACTER_APPEAR, With([](Appear& a) { a.effect = 1, a.shopFlag = 1, a.ghost = 1, a.hold = 1; })
                                   .ToFields()
                                   .Bytes()},
         {SC_CHARACTER_DISAPPEAR, Fields().Dword(7).Byte(1).Bytes()},
         {SC_CHARACTER_MOVE, Move(7, 5, 6, 1).Bytes()},
         {SC_CHARACTER_CHECK, Fields().Dword(7).Byte(0).Bytes()},
         {SC_OP_103, Fields().Dword(7).Bytes()}},
        [this] {
            // Puts character 7 back once a disappear has removed it, so that messages naming it
            // still find someone to act on.
            if (!Held(7)) Appears(Appear());
        },
        [this] { return ReaderLines(); });
}

TEST_F(CharacterViewTest, AnAppearCutAfterItsIdMakesACharacterOfZeros) {
    // The fields behind the cut read as zero or empty. The flags are then off, so no effect, title
    // or held motion follows, and the colour is black under a full alpha: 0xFF000000 is
    // 4278190080.
    const std::vector<std::string> lines = Deliver(SC_CHARACTER_APPEAR, Fields().Dword(33).Bytes());
    ASSERT_NE(Held(33), nullptr);
    EXPECT_STREQ(Held(33)->m_Info.szName, "");
    EXPECT_EQ(Held(33)->m_Info.nX, 0);
    EXPECT_EQ(Held(33)->m_Info.wLook, 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"world.CreateCharacter(33,ptr)",
                                               "AddCharacter(33,,0,0)",
                                               "c33.SetGuild(,0,0,0)", "c33.SetWeapon(0)",
                                               "c33.SetNameColor(4278190080)"}));
}

TEST_F(CharacterViewTest, CellsFarOffTheGridArePassedOnAsTheyCome) {
    struct Case {
        int x, y;
    };
    // In the third case the cell and the point lie at opposite ends of the int range, so their
    // difference does not fit an int.
    const Case cases[] = {{INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}, {INT_MIN, INT_MAX}, {-1, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Appears(With([&](Appear& a) {
            a.x = c.x, a.y = c.y, a.effect = 1, a.hold = 1, a.pointX = c.y, a.pointY = c.x;
        }));
        ASSERT_NE(Held(7), nullptr);
        EXPECT_EQ(Held(7)->m_Info.nX, c.x);
        EXPECT_EQ(Held(7)->m_Info.nY, c.y);
        // x and y are swapped, so where they differ the move leads to another cell: -1,600 walks
        // to 600.5,-0.5.
        Handle(SC_CHARACTER_MOVE, Move(7, c.y, c.x, 0));
        // The expected value uses the same float arithmetic as the cell's middle. Near INT_MAX a
        // float cannot hold the half, so a value written out by hand could differ.
        EXPECT_EQ(Held(7)->m_vPosition.x, static_cast<float>(c.y) + 0.5f);
        EXPECT_EQ(Held(7)->m_vPosition.y, static_cast<float>(c.x) + 0.5f);
        // Takes the character away, so the next case starts with a plain appear and not a
        // replacement.
        Handle(SC_CHARACTER_DISAPPEAR, Fields().Dword(7).Byte(1));
        EXPECT_EQ(Held(7), nullptr);
    }
}

TEST_F(CharacterViewTest, OverlongStringsAreCutToTheirRoomAndTheFieldsBehindThemStillRead) {
    const std::string name(200, 'n'), guild(300, 'g'), unused(1000, 'u'), shop(400, 's');
    const std::vector<std::string> calls = Handle(SC_CHARACTER_APPEAR, With([&](Appear& a) {
                                                      a.name = name, a.guild = guild, a.unused30 = unused;
                                                      a.shopFlag = 1, a.shopTitle = shop;
                                                  }).ToFields());
    ASSERT_NE(Held(7), nullptr);
    // The name keeps 79 characters; the guild and the shop title below keep 255 each.
    EXPECT_EQ(std::string(Held(7)->m_Info.szName), name.substr(0, 79));
    // The values sent behind the long strings, such as the guild id 55 and the colour, are still
    // right, so the reader stepped over the whole string and not just the part it kept.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "world.CreateCharacter(7,ptr)",
                         "AddCharacter(7," + name.substr(0, 79) + ",3,4)",
                         "c7.SetGuild(" + guild.substr(0, 255) + ",55,2,9)", "c7.SetShopTitle(" + shop.substr(0, 255) + ")",
                         "c7.SetWeapon(300)", "c7.SetNameColor(4279383126)"}));
    // One line for each overlong string: name, guild, the unused one and the shop title.
    EXPECT_EQ(Count("iLen < nRoom", MESSAGE_SOURCE), 4);

    // A zero byte inside a string ends it there.
    Handle(SC_CHARACTER_APPEAR, With([](Appear& a) { a.id = 8, a.name = std::string("Ab\0cd", 5); }).ToFields());
    ASSERT_NE(Held(8), nullptr);
    EXPECT_STREQ(Held(8)->m_Info.szName, "Ab");
    EXPECT_EQ(Held(8)->m_Info.dwGuildID, 55u);
}

namespace {

using CharacterViewPackageTest = GameFixture;

}  // namespace

TEST_F(CharacterViewPackageTest, TheWorldPackageHoldsWhatTheMessagesMakeMoveAndRemove) {
    // Declared first so that the package outlasts the game, which is ended by hand at the bottom
    // of the test.
    support::PackageScope worldPackage("World");
    ASSERT_TRUE(worldPackage.Loaded());
    // The arrival effect, a play of nothing.
    m_folder->Write("Effect/loading.fxo", "VDFX 1\nlength 100\n");
    AddComponent(RecordCharacterKinds::list);
    ASSERT_NE(MakeGame(), nullptr);
    World* pWorld = Game()->GetWorld();
    ASSERT_NE(pWorld, nullptr);

    Handle(SC_CHARACTER_APPEAR, With([](Appear& a) { a.effect = 1; }).ToFields());
    ICreature* pFirst = pWorld->FindCharacter(7);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_STREQ(pFirst->GetName(), "Aldric");
    EXPECT_EQ(pWorld->GetEffectStarts("loading.fxo"), 1);
    g_pPickCharacter = pFirst;
    // Destroys pFirst, which must not be used from here on. This appear asks for no effect, so the
    // count of starts stays at 1.
    Handle(SC_CHARACTER_APPEAR, With([](Appear& a) { a.x = INT_MAX, a.y = INT_MIN, a.hold = 1; }).ToFields());
    EXPECT_EQ(g_pPickCharacter, nullptr);
    ICreature* pSecond = pWorld->FindCharacter(7);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(RecordCharacterKinds::As(pSecond)->m_Info.nX, INT_MAX);
    // Still one creature after two appears of the same id: replaced, not added.
    EXPECT_EQ(pWorld->GetCreatureCount(), 1);

    Handle(SC_CHARACTER_APPEAR, With([](Appear& a) { a.id = OWN_ID; }).ToFields());
    EXPECT_EQ(Game()->GetPlayer(), pWorld->FindCharacter(OWN_ID));
    Handle(SC_CHARACTER_MOVE, Move(OWN_ID, INT_MIN, INT_MAX, 3));
    Handle(SC_CHARACTER_DISAPPEAR, Fields().Dword(OWN_ID).Byte(1));
    EXPECT_EQ(Game()->GetPlayer(), nullptr);
    Handle(SC_CHARACTER_DISAPPEAR, Fields().Dword(7).Byte(1));
    EXPECT_EQ(pWorld->FindCharacter(7), nullptr);
    EXPECT_EQ(pWorld->GetCreatureCount(), 0);
    // One start from the first appear and one from each of the two disappears sent with a 1.
    EXPECT_EQ(pWorld->GetEffectStarts("loading.fxo"), 3);

    // The game has to let go of its World and characters before their kinds are unregistered and
    // the package scope closes.
    EndGame();
    RemoveComponent(RecordCharacterKinds::list);
}
