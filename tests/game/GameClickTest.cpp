// The click actions in the world: what a first- and a second-button click do by the player's state and
// what lies under the cursor, picking up with a full inventory, following, talking to an NPC, walking to
// the ground, the attack permission for characters; and the target tick: the chase, the one attack
// request at range and the position reports with their bytes.
#include "GameTestSupport.h"

#include "net/Requests.h"

using namespace game_test;

namespace {

// The follow test puts this code into m_input.m_setKeys, the set of keys the input double reports
// as held down.
constexpr int KEY_LEFT_SHIFT = 42;
// SetUp makes this the held item. The permission test repeats the number as a literal and its
// one-item catalogue answers for this id alone, so the two places must change together.
constexpr DWORD HELD_WEAPON = 4321;
// 플레이어가 없다
const std::string NO_PLAYER = "!\"\xc7\xc3\xb7\xb9\xc0\xcc\xbe\xee\xb0\xa1 \xbe\xf8\xb4\xd9\"";
// 미행이 있습니다
const std::string FOLLOW_WHISPER = "\xb9\xcc\xc7\xe0\xc0\xcc \xc0\xd6\xbd\xc0\xb4\xcf\xb4\xd9";

// A request as the client puts it on the wire: WORD size, WORD type, the fields.
std::vector<uint8_t> Request(uint16_t type, const Fields& fields = Fields()) {
    // The size word counts the four header bytes as well as the fields: one Dword gives 8, no
    // fields gives 4, and a position report of two Dwords and a Byte gives 13.
    const std::vector<uint8_t>& bytes = fields.Bytes();
    return Fields().Word(static_cast<uint16_t>(4 + bytes.size())).Word(type).Raw(bytes.data(), bytes.size()).Bytes();
}

// Requests follow each other on the wire with no separator, so two sent in one tick are compared
// as one joined byte string, in sending order. The first list comes in by value and serves as the
// result.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The item catalogue that has the record of one item alone.
class OneItemCatalogue : public RecordingItemInfoMgr {
public:
    // The record is borrowed, not owned, and must outlive the catalogue. Since the pointer is kept
    // and not a copy, the permission test can change m_weapon.m_wKind between cases and the
    // catalogue serves the new kind.
    OneItemCatalogue(DWORD id, const ItemData* data)
        : RecordingItemInfoMgr(support::Calls(), "items."), m_dwID(id), m_pData(data) {}
    const ItemData* GetItemData(DWORD id) override {
        // The base is called for its side effects and its result is dropped; the answer depends on
        // the id alone.
        RecordingItemInfoMgr::GetItemData(id);
        // Any other id gets null, which the game treats as a missing record and writes to the
        // error log. An unchanged error log therefore shows that the held weapon's id was the one
        // looked up.
        return id == m_dwID ? m_pData : nullptr;
    }

private:
    DWORD m_dwID;
    const ItemData* m_pData;
};

// Fixture for clicks and target ticks. The player, id 1000, stands at (100.5, 200.5), and the
// doubles below are placed along x from there. Tests steer the game through global pick pointers,
// the global target type and id, and stubbed return values, then read the call log and the bytes
// that reached the server.
class GameClickTest : public InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        g_pSelectCreature = new CSelectCreature;  // the scene's end deletes it
        m_character.Returns("GetName", "Bram");
        m_monster.Returns("GetName", "Wolf");
        m_monster.m_nHP = 30;
        m_monster.m_nMaxHP = 50;
        // The game finds characters by id in this map but monsters through FindMonster, whose stub
        // gives the wolf for whatever id is asked. Making a monster vanish therefore means
        // stubbing null, and making a character vanish means using an id that is not in the map.
        g_pPickWorld->m_mapCharacters[m_character.GetId()] = &m_character;
        g_pPickWorld->Returns<ICreature*>("FindMonster", &m_monster);
        // The player holds a weapon, whose record the catalogue gives.
        CGameTestAccess::WeaponItem(*Game()) = HELD_WEAPON;
        // Drops the calls made while the scene was built, so that tests comparing the whole log
        // see their own calls alone.
        m_log.Clear();
    }

    // What the client has sent so far.
    std::vector<uint8_t> Sent() { return m_server->Received(); }
    // The elapsed time is in milliseconds and is handed to every one of the n updates: Tick(10,
    // 100) stands for one second, not for 100 ms split in ten.
    void Tick(int n = 1, DWORD elapsed = 16) {
        for (int i = 0; i < n; ++i) Game()->UpdateTarget(elapsed);
    }
    // Type and id are compared together because ids are unique only within a type: 1 is a
    // character, 2 a monster, and 0 with id 0 means no target.
    bool TargetIs(BYTE type, DWORD id) const { return g_btTargetType == type && g_dwTargetID == id; }
    // Only that kind picked: item, monster, character, door, npc, entity; "" none.
    void Pick(const std::string& kind) {
        // All six pointers are written on every call, so a pick left by the previous case cannot
        // leak into the next. A string that matches none, such as "", clears them all.
        g_pPickItem = kind == "item" ? &m_item : nullptr;
        g_pPickMonster = kind == "monster" ? &m_monster : nullptr;
        g_pPickCharacter = kind == "character" ? &m_character : nullptr;
        CGameTestAccess::PickDoor(*Game()) = kind == "door" ? &m_door : nullptr;
        g_pPickNPC = kind == "npc" ? &m_npc : nullptr;
        g_pFuncEntity = kind == "entity" ? &m_entity : nullptr;
    }

    // The distances from the player matter to the tests: the character is 3 units away, the
    // monster 5 and the NPC 1. With an attack range of 2 the monster has to be chased; with 10 it
    // is already in reach.
    TestCreature m_character{"character.", 7, Vector3(103.5f, 200.5f, 0.0f)};
    TestCreature m_monster{"monster.", 77, Vector3(105.5f, 200.5f, 0.0f)};
    TestCreature m_npc{"npc.", 66, Vector3(101.5f, 200.5f, 0.0f)};
    RecordingGroundItem m_item{support::Calls(), "item."};
    RecordingFuncEntity m_entity{support::Calls(), "entity."};
    RecordingDoor m_door{support::Calls(), "door."};
    // Lies in cell (110, 205), whose centre is (110.5, 205.5), ten and five cells from the
    // player's cell (100, 200). The walk and compass expectations come from these numbers.
    Vector3 m_vGround{110.7f, 205.2f, 0.0f};
};

}  // namespace

TEST_F(GameClickTest, AFirstButtonClickActsOnWhatIsPickedByThePlayersState) {
    struct Case {
        const char* name;
        int state;
        const char* picked;  // item, monster, character, door, npc, entity or ""
        int floor;
        const char* effect;  // pickup, marker, dialog, walk or "" for nothing
        bool targetDropped;
    };
    // The rows fall into three groups. Standing or moving, the picked thing decides, and an entity
    // counts as ground. Attacking, a picked monster blocks the click but bare ground still walks.
    // Casting, the pick is ignored and the ground decides, so an item with no floor under the
    // cursor does nothing.
    const Case cases[] = {
        {"standing on an item", CREATURE_STAND, "item", 1, "pickup", false},
        {"walking, a monster", CREATURE_MOVE, "monster", 1, "marker", false},
        {"a character", CREATURE_STAND, "character", 1, "marker", false},
        {"a door", CREATURE_STAND, "door", 1, "", false},
        {"an NPC", CREATURE_STAND, "npc", 1, "dialog", false},
        {"an entity walks", CREATURE_STAND, "entity", 1, "walk", true},
        {"the ground", CREATURE_STAND, "", 1, "walk", true},
        {"no ground", CREATURE_STAND, "", 0, "", false},
        {"attacking, another monster", CREATURE_ATTACK, "monster", 1, "", false},
        {"attacking, the ground", CREATURE_ATTACK, "", 1, "walk", true},
        {"casting, a monster", CREATURE_SKILL, "monster", 1, "walk", true},
        {"casting, no ground", CREATURE_SKILL, "item", 0, "", false},
    };
    // Room in the inventory and a walkable cell are given to all cases, so a missing pickup or
    // walk can only come from the state or the pick.
    m_item.Returns("GetId", 555);
    m_services->gui.Returns("HasEmptyInventorySlot", 1);
    g_pPickWorld->Returns("IsWalkable", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string picked = c.picked;
        Pick(picked);
        // The NPC row leaves the camera in mode 3, in which ground clicks do not walk. Without
        // this reset the walking rows after it would fail.
        CGameTestAccess::CameraMode(*Game()) = 1;
        g_pSelectCreature->SetTarget(nullptr, 0);
        // A target that matches none of the doubles, so that dropping it (0, 0) can be told from
        // leaving it alone.
        g_btTargetType = 2;
        g_dwTargetID = 99;
        m_player.Returns("GetState", c.state);
        m_log.Clear();
        Game()->OnLeftClick(c.floor, &m_vGround);

        const std::string effect = c.effect;
        const bool moving = c.state == CREATURE_STAND || c.state == CREATURE_MOVE;
        // A click while standing or moving first ends any following by giving the player a null
        // target, even when the click then does nothing, as on a door. While attacking or casting
        // the followed target is left as it is.
        EXPECT_EQ(m_log.Has("player.SetTarget(null)"), moving);
        EXPECT_EQ(Sent() == Request(CS_PICKUP_ITEM, Fields().Dword(555)), effect == "pickup");
        // Talking to an NPC places the marker too, so the dialog rows expect it just as the
        // monster and character rows do.
        EXPECT_EQ(g_pSelectCreature->GetTarget() != nullptr, effect == "marker" || effect == "dialog");
        EXPECT_EQ(m_log.Starting("OpenNpcDialog(").size(), effect == "dialog" ? 1u : 0u);
        // The walk goes to the centre of the clicked cell and not to the clicked point: (110.7,
        // 205.2) becomes (110.5, 205.5).
        EXPECT_EQ(m_log.Has("player.WalkTo({110.5,205.5,0})"), effect == "walk");
        EXPECT_EQ(TargetIs(0, 0), c.targetDropped);
    }
}

TEST_F(GameClickTest, ASecondButtonClickAttacksOpensUsesOrFallsBackOnTheMarker) {
    struct Case {
        const char* name;
        const char* picked;  // item, monster, character, door, npc, entity or "" (the marker then)
        int entityKind;
        int markType;        // with nothing picked
        BYTE targetType;
        DWORD targetID;
        std::vector<uint8_t> sent;
    };
    // Four different bytes, so a wrong byte order or a shortened value would show in the request.
    m_door.Returns("GetValue", 0x01020304);
    // In mode 1 an ordinary character may be attacked; in mode 0 the character rows would be
    // refused and set no target.
    g_btPKMode = 1;
    // A direct pick and a marked creature must end in the same target, 2 and 77 for the monster or
    // 1 and 7 for the character. Items, NPCs and entities of kind 2 do nothing here, and a marked
    // NPC is no attack target either.
    const Case cases[] = {
        {"an item", "item", 0, 0, 0, 0, {}},
        {"a monster", "monster", 0, 0, 2, 77, {}},
        {"a character", "character", 0, 0, 1, 7, {}},
        {"a door", "door", 0, 0, 0, 0, Request(CS_DOOR_USE, Fields().Dword(0x01020304))},
        {"an NPC", "npc", 1, 0, 0, 0, {}},
        {"a usable entity", "entity", 1, 0, 0, 0, Request(CS_FUNC_ENTITY_USE)},
        {"another entity", "entity", 2, 0, 0, 0, {}},
        {"the marked monster", "", 0, 2, 2, 77, {}},
        {"the marked character", "", 0, 1, 1, 7, {}},
        {"the marked NPC", "", 0, 3, 0, 0, {}},
        {"nothing marked", "", 0, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string picked = c.picked;
        Pick(picked);
        m_entity.Returns("GetKind", c.entityKind);
        // Mark type 0 also falls through to the NPC here, but the next line then passes null, so
        // the marker is empty for that row.
        ICreature* marked = c.markType == 1 ? &m_character : c.markType == 2 ? &m_monster : &m_npc;
        g_pSelectCreature->SetTarget(c.markType ? marked : nullptr, static_cast<BYTE>(c.markType));
        // Starts from no target, so whatever target is found afterwards was set by this very
        // click.
        g_btTargetType = 0;
        g_dwTargetID = 0;
        m_log.Clear();
        Game()->OnRightClick();
        EXPECT_TRUE(TargetIs(c.targetType, c.targetID));
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(m_log.Has("SetCursor(CURSOR_DOOR2)"), picked == "door");
        if (c.markType == 1 || c.markType == 2) {
            // With nothing under the cursor, the marked creature is written into the matching pick
            // pointer, and the attack then runs as if it had been clicked itself.
            EXPECT_EQ(c.markType == 1 ? g_pPickCharacter : g_pPickMonster, marked);
        }
    }
}

TEST_F(GameClickTest, AttackingAMonsterSetsTheTargetAndItsBarUnlessTheToolIsHeldItIsDeadOrThePlayerCasts) {
    struct Case {
        const char* name;
        WORD equipped;
        int dead;
        int state;
        bool target;
        bool dropped;  // the old target cleared
    };
    // Three outcomes are told apart: a new target, a refusal that clears the old one (item 10385
    // equipped, or a dead monster), and casting, which leaves the old one untouched. Item 10384
    // shows that the neighbouring id is not refused.
    const Case cases[] = {
        {"attack", 0, 0, CREATURE_STAND, true, false},
        {"the tool in position 1", 10385, 0, CREATURE_STAND, false, true},
        {"another weapon", 10384, 0, CREATURE_STAND, true, false},
        {"a dead monster", 0, 1, CREATURE_STAND, false, true},
        {"casting", 0, 0, CREATURE_SKILL, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_services->gui.Returns("GetEquippedItem", c.equipped);
        m_monster.Returns("IsDead", c.dead);
        m_player.Returns("GetState", c.state);
        g_pPickMonster = &m_monster;
        // An old target of another type and id, so that replaced (2, 77), cleared (0, 0) and kept
        // (1, 5) all look different.
        g_btTargetType = 1;
        g_dwTargetID = 5;
        // Both flags start as if an earlier fight were going on. A new target must reset them, or
        // the tick would take the fight with it for already begun.
        CGameTestAccess::Attacking(*Game()) = 1;
        CGameTestAccess::ChaseStarted(*Game()) = 1;
        m_log.Clear();
        Game()->OnRightClick();
        if (c.target) {
            EXPECT_TRUE(TargetIs(2, 77));
            EXPECT_EQ(CGameTestAccess::Attacking(*Game()), 0);
            EXPECT_EQ(CGameTestAccess::ChaseStarted(*Game()), 0);
            // The bar takes the id, then the maximum, then the current hit points, then the name.
            // The 50 comes before the 30.
            EXPECT_EQ(m_log.Starting("SetTargetInfo("), std::vector<std::string>{"SetTargetInfo(77,50,30,Wolf)"});
        } else {
            // A refused attack leaves the target bar alone even when it clears the target.
            EXPECT_TRUE(TargetIs(c.dropped ? 0 : 1, c.dropped ? 0 : 5));
            EXPECT_TRUE(m_log.Starting("SetTargetInfo(").empty());
        }
    }
}

TEST_F(GameClickTest, AttackingACharacterSkipsTheCurrentTargetClearsADeadOneAndAsksThePermission) {
    struct Case {
        const char* name;
        BYTE pkMode;
        BYTE oldType;
        DWORD oldID;
        int dead;
        int state;
        bool cursor;
        BYTE targetType;
        DWORD targetID;
    };
    // The order of the checks shows in the cursor column. The current target is skipped before the
    // cursor changes, and only if type and id both match, so (2, 7) does not count as (1, 7). A
    // dead character clears the old target, a refusal keeps it, and casting stops the attack after
    // the cursor has already changed.
    const Case cases[] = {
        {"allowed", 1, 0, 0, 0, CREATURE_STAND, true, 1, 7},
        {"already the target", 1, 1, 7, 0, CREATURE_STAND, false, 1, 7},
        {"a monster of that id is not it", 1, 2, 7, 0, CREATURE_STAND, true, 1, 7},
        {"dead", 1, 2, 9, 1, CREATURE_STAND, false, 0, 0},
        {"refused", 0, 2, 9, 0, CREATURE_STAND, false, 2, 9},
        {"casting", 1, 2, 9, 0, CREATURE_SKILL, true, 2, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_btPKMode = c.pkMode;
        g_btTargetType = c.oldType;
        g_dwTargetID = c.oldID;
        m_character.Returns("IsDead", c.dead);
        m_player.Returns("GetState", c.state);
        g_pPickCharacter = &m_character;
        m_log.Clear();
        Game()->OnRightClick();
        EXPECT_EQ(m_log.Has("SetCursor(CURSOR_ATTACK)"), c.cursor);
        EXPECT_TRUE(TargetIs(c.targetType, c.targetID));
        EXPECT_TRUE(m_log.Starting("SetTargetInfo(").empty());  // no target bar for characters
    }
}

TEST_F(GameClickTest, ThePermissionGoesByWeaponKindOwnIdAndPkMode) {
    // Only the held weapon's record decides: the catalogue has no other.
    OneItemCatalogue catalogue(HELD_WEAPON, &m_weapon);
    // Replaces the fixture's catalogue with a local object, so the world double must get the old
    // one back before this test returns.
    g_pPickWorld->Returns<ItemInfoMgr*>("GetItemInfoMgr", &catalogue);
    struct Case {
        const char* name;
        WORD kind;
        DWORD id;
        BYTE pkMode;
        const char* guild;
        int party;
        int allowed;
    };
    // The weapon's kind comes first: kinds 1 and 9 allow the attack whatever the mode, and kind 9
    // is shown to reach even id 1000, the player's own. Kind 2 has no such right. For other kinds
    // the own id is refused before the mode counts, and in mode 3 a party member is refused while
    // a stranger is allowed.
    const Case cases[] = {
        {"kind 1 strikes anyone", 1, 7, 0, "", 0, 1},
        {"kind 9 even the own character", 9, 1000, 0, "", 0, 1},
        {"kind 2, mode 0", 2, 7, 0, "", 0, 0},
        {"the own character", 0, 1000, 1, "", 0, 0},
        {"mode 1", 0, 7, 1, "", 0, 1},
        {"mode 2, another name", 0, 7, 2, "Lions", 0, 1},
        {"mode 2, the guild's name", 0, 7, 2, "Bram", 0, 0},
        {"mode 3, a stranger", 0, 7, 3, "", 0, 1},
        {"mode 3, a party member", 0, 7, 3, "", 1, 0},
        {"mode 4", 0, 7, 4, "", 0, 1},
    };
    CGameTestAccess::WeaponItem(*Game()) = 4321;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_weapon.m_wKind = c.kind;
        m_character.Returns("GetId", c.id);
        g_btPKMode = c.pkMode;
        g_strMyGuild = c.guild;
        m_services->gui.Returns("IsPartyMember", c.party);
        g_pPickCharacter = &m_character;
        m_log.Clear();
        // The permission check may write to the error log, so its text is taken before the call
        // and compared after it.
        const std::string log = m_folder->ErrLog();
        EXPECT_EQ(Game()->CanAttackPickedCharacter(), c.allowed);
        EXPECT_EQ(m_folder->ErrLog(), log);  // no record missing
    }
    g_strMyGuild.clear();

    // No weapon held (item 0): refused without asking the catalogue or writing a line.
    CGameTestAccess::WeaponItem(*Game()) = 0;
    g_btPKMode = 1;
    m_character.Returns("GetId", 7);
    m_log.Clear();
    const std::string log = m_folder->ErrLog();
    EXPECT_EQ(Game()->CanAttackPickedCharacter(), 0);
    EXPECT_EQ(m_folder->ErrLog(), log);

    // With nobody under the cursor the answer is 0 as well; the pointer has to be checked before
    // the character is asked for its id.
    g_pPickCharacter = nullptr;
    EXPECT_EQ(Game()->CanAttackPickedCharacter(), 0);
    // The local catalogue dies at the end of this test; without this line the world double would
    // go on holding a pointer to it.
    g_pPickWorld->Returns<ItemInfoMgr*>("GetItemInfoMgr", &m_services->items);
}

TEST_F(GameClickTest, WithoutTheItemCatalogueOrTheWeaponsRecordThePermissionIsRefusedAndLogged) {
    // 아이템 메니져 실패 / 아이템 데이터 실패
    const std::string noManager = "!\"\xbe\xc6\xc0\xcc\xc5\xdb \xb8\xde\xb4\xcf\xc1\xae \xbd\xc7\xc6\xd0\"";
    const std::string noData = "!\"\xbe\xc6\xc0\xcc\xc5\xdb \xb5\xa5\xc0\xcc\xc5\xcd \xbd\xc7\xc6\xd0\"";
    g_btPKMode = 1;
    g_pPickCharacter = &m_character;
    // The weapon from SetUp is needed here: with item 0 the check would refuse before it reached
    // the catalogue, and neither line would be logged.
    m_services->items.Returns<const ItemData*>("GetItemData", nullptr);
    EXPECT_EQ(Game()->CanAttackPickedCharacter(), 0);
    EXPECT_EQ(Count(noData, GAME_SOURCE), 1);
    // From here the catalogue itself is missing, which has its own log line. The record case has
    // to come first, because without a catalogue no record can be asked for.
    g_pPickWorld->Returns<ItemInfoMgr*>("GetItemInfoMgr", nullptr);
    EXPECT_EQ(Game()->CanAttackPickedCharacter(), 0);
    EXPECT_EQ(Count(noManager, GAME_SOURCE), 1);
}

TEST_F(GameClickTest, AFullInventoryTakesOnly10196AndTheRoomyKindsTheGuiHasRoomFor) {
    struct Case {
        int emptySlot;
        WORD type;
        int room;
        bool taken;
    };
    // With a free slot any type is taken. With none, 10196 is taken even without room, and types
    // 10095 to 10100 if the gui reports room. The neighbours 10094 and 10101 are refused although
    // room is reported, which fixes both ends of the range.
    const Case cases[] = {
        {1, 500, 0, true},    {0, 500, 1, false},   {0, 10196, 0, true},  {0, 10095, 1, true},
        {0, 10095, 0, false}, {0, 10100, 1, true},  {0, 10101, 1, false}, {0, 10094, 1, false},
    };
    m_item.Returns("GetId", 0xA1B2C3D4);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " slot " + std::to_string(c.emptySlot) + " room " +
                     std::to_string(c.room));
        m_services->gui.Returns("HasEmptyInventorySlot", c.emptySlot);
        m_services->gui.Returns("HasRoomForItem", c.room);
        m_item.Returns("GetType", c.type);
        // A pickup clears this pointer, so it is set again for each case.
        g_pPickItem = &m_item;
        m_log.Clear();
        Game()->OnLeftClick(1, &m_vGround);
        EXPECT_EQ(Sent(), c.taken ? Request(CS_PICKUP_ITEM, Fields().Dword(0xA1B2C3D4)) : std::vector<uint8_t>{});
        // The pick is let go once the request is sent, so a second click does not ask for the same
        // item again; a refused item stays picked.
        EXPECT_EQ(g_pPickItem, c.taken ? nullptr : &m_item);
        EXPECT_EQ(m_log.Has("MessageBox(Not enough space,NOTENOUGH,1)"), !c.taken);
    }
}

TEST_F(GameClickTest, ShiftAndAClickOnACharacterFollowsItAndTellsItSo) {
    struct Case {
        bool shift;
        int actionLock;
        bool follows;
    };
    // One row for the full condition and one for each half missing: shift must be held and the
    // action lock must be 0.
    for (const Case& c : {Case{true, 0, true}, Case{false, 0, false}, Case{true, 1, false}}) {
        SCOPED_TRACE(std::string(c.shift ? "shift" : "no shift") + " lock " + std::to_string(c.actionLock));
        m_input.m_setKeys = c.shift ? std::set<int>{KEY_LEFT_SHIFT} : std::set<int>{};
        CGameTestAccess::ActionLock(*Game()) = c.actionLock;
        g_pSelectCreature->SetTarget(nullptr, 0);
        g_pPickCharacter = &m_character;
        m_log.Clear();
        Game()->OnLeftClick(1, &m_vGround);
        // The marker goes onto the character in all three rows. Shift adds the following to the
        // ordinary click and does not replace it.
        EXPECT_EQ(g_pSelectCreature->GetTarget(), &m_character);
        EXPECT_EQ(g_pSelectCreature->GetTargetType(), 1);
        EXPECT_EQ(m_log.Has("player.SetTarget(character)"), c.follows);
        // Following walks to the character's own position, (103.5, 200.5), not to the ground point
        // handed to the click.
        EXPECT_EQ(m_log.Has("player.WalkTo({103.5,200.5,0})"), c.follows);
        // The followed character is told by an ordinary whisper addressed to its name, so no
        // separate request type is involved.
        EXPECT_EQ(Sent(), c.follows ? Request(CS_WHISPER, Fields().String("Bram").String(FOLLOW_WHISPER))
                                    : std::vector<uint8_t>{});
    }
}

TEST_F(GameClickTest, TalkingToAnNpcFocusesTheCameraAndOpensItsDialogWithTheFlagsOfItsLinks) {
    struct Case {
        WORD link0, link1;
        BYTE byte2, byte3;
        DWORD flags;
    };
    // The flags start at 1. A nonzero first link adds 2, a nonzero second link 4, and a third
    // value of 1 or 2 adds 8, so 12, 9, 1 gives 15. The last byte picks one more bit: 1, 2, 4, 5
    // and 6 add 0x10, 0x20, 0x80, 0x100 and 0x800, and 7 adds nothing. Hence 2 and 2 give 1 + 8 +
    // 0x20 = 0x29.
    const Case cases[] = {
        {0, 0, 0, 0, 1},     {12, 0, 0, 0, 3},     {0, 9, 0, 0, 5},     {12, 9, 1, 0, 15},
        {0, 0, 0, 1, 0x11},  {0, 0, 0, 4, 0x81},   {0, 0, 0, 5, 0x101}, {0, 0, 0, 6, 0x801},
        {0, 0, 0, 7, 1},     {0, 0, 2, 2, 0x29},
    };
    m_npc.Returns("GetDirection", Vector3(0.0f, -1.0f, 0.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        m_npc.m_wLink0 = c.link0;
        m_npc.m_wLink1 = c.link1;
        m_npc.m_btLink2 = c.byte2;
        m_npc.m_btLink3 = c.byte3;
        // Each talk leaves the camera in mode 3, so the ordinary mode is put back to make the
        // change visible again.
        CGameTestAccess::CameraMode(*Game()) = 1;
        g_pPickNPC = &m_npc;
        m_log.Clear();
        Game()->OnLeftClick(1, &m_vGround);
        EXPECT_EQ(g_pSelectCreature->GetTarget(), &m_npc);
        EXPECT_EQ(g_pSelectCreature->GetTargetType(), 3);
        EXPECT_TRUE(m_log.Has("camera.FocusOn({101.5,200.5,0},{0,-1,0},1)"));
        EXPECT_EQ(Game()->GetCameraMode(), 3);
        // A link is handed to the gui only when it is nonzero; a zero link is left out and not
        // passed on as 0.
        EXPECT_EQ(m_log.Has("SetNpcLink1(12)"), c.link0 != 0);
        EXPECT_EQ(m_log.Has("SetNpcLink2(9)"), c.link1 != 0);
        EXPECT_TRUE(m_log.Has("OpenNpcDialog(66,0," + std::to_string(c.flags) + ")"));
        EXPECT_TRUE(m_log.Starting("SetControlText(").empty());  // map 0xFFFF
    }
}

TEST_F(GameClickTest, Npc66OnMap20RelabelsTheFifthButtonPremiumZone) {
    struct Case {
        DWORD npc;
        WORD map;
        bool relabelled;
    };
    // The id and the map must both match: each of the last two rows changes one of them and loses
    // the label.
    for (const Case& c : {Case{66, 20, true}, Case{66, 21, false}, Case{65, 20, false}}) {
        SCOPED_TRACE(std::to_string(c.npc) + " on " + std::to_string(c.map));
        m_npc.Returns("GetId", c.npc);
        CGameTestAccess::MapID(*Game()) = c.map;
        CGameTestAccess::CameraMode(*Game()) = 1;
        g_pPickNPC = &m_npc;
        m_log.Clear();
        // The floor argument is 0 here, so talking to an NPC does not need ground under the
        // cursor.
        Game()->OnLeftClick(0, &m_vGround);
        EXPECT_EQ(m_log.Has("SetControlText(BTN_YOUME_5,Premium Zone,0)"), c.relabelled);
    }
}

TEST_F(GameClickTest, WalkingToTheGroundGoesToTheCellsCentreAndDropsTheTarget) {
    g_pPickWorld->Returns("IsWalkable", 1);
    // The height of the ground becomes the z of the walk target, which replaces the 0 in the
    // clicked point.
    g_pPickWorld->Returns("GetHeight", 2.5f);
    m_player.Returns("GetLayer", 1);
    m_player.Returns("GetSpeedFactor", 0.5f);
    CGameTestAccess::Floor(*Game()) = 2;
    CGameTestAccess::Attacking(*Game()) = 1;
    g_btTargetType = 2;
    g_dwTargetID = 77;
    Game()->MoveToGround(&m_vGround, &m_player);
    const std::vector<std::string> expected = {
        "player.ApplyLayer()",
        "world.SetLayer(1)",
        "SetDirection(10,5)",
        "player.WalkTo({110.5,205.5,2.5})", "SetTargetInfo(0,100,0,null)"};
    // The whole log is compared, so the order counts and an extra call would fail the test too.
    // The last line is how the target bar is emptied: id 0, maximum 100, current 0 and no name.
    EXPECT_EQ(m_log.Lines(), expected);
    EXPECT_TRUE(TargetIs(0, 0));
    EXPECT_EQ(CGameTestAccess::Attacking(*Game()), 0);
}

TEST_F(GameClickTest, WalkingOntoAClosedCellShowsTheNoMoveCursorAndKeepsTheTarget) {
    g_btTargetType = 2;
    g_dwTargetID = 77;
    // IsWalkable is not stubbed in this test, and its default answer counts as a closed cell. The
    // refusal comes before the target is dropped, so a misplaced click does not end a fight.
    Game()->MoveToGround(&m_vGround, &m_player);
    EXPECT_TRUE(m_log.Has("SetCursor(CURSOR_NOMOVE)"));
    EXPECT_FALSE(m_log.Has("player.WalkTo({110.5,205.5,0})"));
    EXPECT_TRUE(TargetIs(2, 77));
}

TEST_F(GameClickTest, AGroundClickNearThePlayerTurnsTheCompassAndDropsTheTargetButDoesNotWalk) {
    struct Case {
        const char* name;
        Vector3 ground;
        float speedFactor;
        int actionLock;
        int mode;
        bool walks;
        bool dropped;
    };
    // From (100.5, 200.5) at speed factor 1, the first click lies in a cell whose centre is one
    // unit away and does not walk; the second is two units away and does. The action lock stops
    // the walk but still turns the compass and drops the target, while camera mode 3 stops all
    // three.
    const Case cases[] = {
        {"within the step", Vector3(101.2f, 200.2f, 0.0f), 1.0f, 0, 1, false, true},
        {"beyond the step", Vector3(102.2f, 200.2f, 0.0f), 1.0f, 0, 1, true, true},
        {"action lock", Vector3(110.0f, 200.0f, 0.0f), 1.0f, 1, 1, false, true},
        {"NPC view", Vector3(110.0f, 200.0f, 0.0f), 1.0f, 0, 3, false, false},
    };
    g_pPickWorld->Returns("IsWalkable", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_player.Returns("GetSpeedFactor", c.speedFactor);
        CGameTestAccess::ActionLock(*Game()) = c.actionLock;
        CGameTestAccess::CameraMode(*Game()) = c.mode;
        g_btTargetType = 2;
        g_dwTargetID = 77;
        m_log.Clear();
        Game()->MoveToGround(&c.ground, &m_player);
        EXPECT_EQ(m_log.Starting("player.WalkTo(").size(), c.walks ? 1u : 0u);
        // The compass turn and the dropped target go together in every row, so one column serves
        // for both.
        EXPECT_EQ(m_log.Starting("SetDirection(").size(), c.dropped ? 1u : 0u);
        EXPECT_EQ(TargetIs(0, 0), c.dropped);
    }
}

TEST_F(GameClickTest, APositionReportGoesAtMostOncePer400MsAndOnlyWhenTheCellChanged) {
    // 100 ms frames: the check comes once more than 400 ms have gathered, then counts again from the
    // frame's own time.
    std::vector<int> reports;
    for (int frame = 1; frame <= 20; ++frame) {
        // Moves one cell per frame, so the cell has changed at every check and the timing alone
        // decides when a report goes. At frame 6 the cell is 106.
        m_player.Place(Vector3(100.5f + static_cast<float>(frame), 200.5f, 0.0f));
        Tick(1, 100);
        if (!Sent().empty()) reports.push_back(frame);
    }
    // The time is compared before the frame's own 100 ms is added. Frame 5 sees exactly 400, which
    // is not enough, and frame 6 sees 500 and reports. The count then restarts at 100, so the next
    // reports come five frames apart, at 11 and 16.
    EXPECT_EQ(reports, (std::vector<int>{6, 11, 16}));
    EXPECT_EQ(m_log.Starting("SetPlayerPosition("),
              (std::vector<std::string>{"SetPlayerPosition(106,200)", "SetPlayerPosition(111,200)",
                                        "SetPlayerPosition(116,200)"}));

    // Standing still, or moving inside the cell, sends nothing.
    for (int frame = 0; frame < 20; ++frame) {
        // Runs from 116.1 to 116.86, inside cell 116, which was the last one reported. The time
        // falls due more than once in these two seconds, so the silence comes from the unchanged
        // cell.
        m_player.Place(Vector3(116.1f + 0.04f * static_cast<float>(frame), 200.9f, 0.0f));
        Tick(1, 100);
    }
    EXPECT_TRUE(Sent().empty());

    // While attacking the reports pause.
    CGameTestAccess::Attacking(*Game()) = 1;
    g_btTargetType = 2;
    g_dwTargetID = 77;
    // The monster is 25 units from the new place. The wide range keeps it in reach, so the fight
    // is not turned back into a chase and the pause stays on. Cell 130 is new and a full second
    // passes, so a report would otherwise be due.
    CGameTestAccess::AttackRange(*Game()) = 100.0f;
    m_player.Place(Vector3(130.5f, 200.5f, 0.0f));
    Tick(10, 100);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(GameClickTest, APositionReportIsThirteenBytesOfCellXCellYAndLayer) {
    m_player.Place(Vector3(258.9f, 3.2f, 7.0f));
    m_player.Returns("GetLayer", 2);
    Game()->SendPosition();
    // Size 13, type 11, then the cells as little-endian Dwords and the layer as one byte. 258.9 is
    // cut to 258, which is 0x0102 and goes out as 2, 1, 0, 0. The z of 7 is not sent.
    EXPECT_EQ(Sent(), (std::vector<uint8_t>{13, 0, 11, 0, 0x02, 0x01, 0, 0, 3, 0, 0, 0, 2}));

    // Off the grid: the assertion, and the report still goes.
    m_player.Place(Vector3(-0.5f, 500.0f, 0.0f));
    Game()->SendPosition();
    EXPECT_EQ(Sent(), Request(CS_MOVE, Fields().Dword(0).Dword(500).Byte(2)));
    EXPECT_EQ(Count("0 <= nX && nX < 500", GAME_SOURCE), 0);  // -0.5 is cell 0
    EXPECT_EQ(Count("0 <= nY && nY < 500", GAME_SOURCE), 1);
    m_player.Place(Vector3(-1.5f, 0.0f, 0.0f));
    Game()->SendPosition();
    // The conversion cuts towards zero: -0.5 became cell 0, but -1.5 becomes -1, which fails the
    // range check and travels as 0xFFFFFFFF.
    EXPECT_EQ(Sent(), Request(CS_MOVE, Fields().Dword(0xFFFFFFFF).Dword(0).Byte(2)));
    EXPECT_EQ(Count("0 <= nX && nX < 500", GAME_SOURCE), 1);
}

TEST_F(GameClickTest, TheTickChasesATargetOutOfRangeThenStopsAndSendsOneAttackRequest) {
    CGameTestAccess::AttackRange(*Game()) = 2.0f;
    m_player.Returns("CanAttack", 1);
    g_pPickMonster = &m_monster;
    Game()->OnRightClick();
    ASSERT_TRUE(TargetIs(2, 77));
    // Restarts the report clock, so the two short ticks of the chase stay far below 400 ms and no
    // periodic report mixes with the bytes expected below.
    g_dwMoveReportTime = 0;

    // Five units away: the player walks after it.
    m_log.Clear();
    Tick();
    EXPECT_EQ(m_log.Lines(),
              (std::vector<std::string>{"player.SetChasing(0)",
                                        "player.SetChasing(1)", "player.SetState(1)",
                                        "player.MoveTo({105.5,200.5,0})"}));
    m_log.Clear();
    Tick();
    EXPECT_EQ(m_log.Count("player.SetState(1)"), 0);  // the walk starts once
    EXPECT_EQ(m_log.Count("player.MoveTo({105.5,200.5,0})"), 1);
    EXPECT_TRUE(Sent().empty());

    // Within range: the player stops where it is, reports its cell and asks to attack, once.
    m_monster.Place(Vector3(102.0f, 200.5f, 0.0f));
    m_log.Clear();
    Tick();
    // The position goes out before the attack request, so the server knows the cell the player
    // stopped in when it reads the attack. The monster is now 1.5 units away, inside the range of
    // 2.
    EXPECT_EQ(Sent(), Concat(Request(CS_MOVE, Fields().Dword(100).Dword(200).Byte(0)),
                             Request(CS_ATTACK_MONSTER, Fields().Dword(77))));
    // The player is stopped by being sent to the place where it already stands.
    EXPECT_TRUE(m_log.Has("player.MoveTo({100.5,200.5,0})"));
    EXPECT_TRUE(m_log.Has("player.SetState(0)"));
    // The direction is the target's position minus the player's, 102.0 - 100.5 = 1.5, and is not
    // scaled to length one.
    EXPECT_TRUE(m_log.Has("player.SetDirection({1.5,0,0})"));
    EXPECT_EQ(CGameTestAccess::Attacking(*Game()), 1);
    EXPECT_EQ(CGameTestAccess::AttackSent(*Game()), 1);
    // Forty ticks are 640 ms, well below the two seconds after which the attack clock restarts, so
    // no second request may appear.
    for (int i = 0; i < 40; ++i) Tick();
    EXPECT_TRUE(Sent().empty());
    // The tick that sent the request is not part of the sum: the clock stood at 0 after it and
    // these forty ticks alone make up the 640.
    EXPECT_EQ(CGameTestAccess::AttackTime(*Game()), 40u * 16u);

    // Out of range again: the chase starts over.
    m_monster.Place(Vector3(108.0f, 200.5f, 0.0f));
    m_log.Clear();
    Tick();
    EXPECT_EQ(CGameTestAccess::Attacking(*Game()), 0);
    EXPECT_TRUE(m_log.Has("player.SetState(1)"));
    EXPECT_TRUE(m_log.Has("player.MoveTo({108,200.5,0})"));
}

TEST_F(GameClickTest, AtRangeAnAttackingPlayerOnlyStopsAndAMagicWeaponAttacksByItself) {
    struct Case {
        const char* name;
        int state;
        int weaponClass;
        bool request;
        bool attack;
    };
    // The report goes out in every row and only the blow differs. Weapon classes 1 and 4 send the
    // attack request, classes 2 and 3 call Attack on the player instead, and a player already
    // striking does neither.
    const Case cases[] = {
        {"a sword", CREATURE_STAND, 1, true, false},
        {"already striking", CREATURE_ATTACK, 1, false, false},
        {"a staff", CREATURE_STAND, 2, false, true},
        {"a wand", CREATURE_STAND, 3, false, true},
        {"a bow", CREATURE_STAND, 4, true, false},
    };
    CGameTestAccess::AttackRange(*Game()) = 10.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_player.Returns("GetState", c.state);
        m_player.Returns("GetWeaponClass", c.weaponClass);
        m_player.Returns("CanAttack", 1);
        g_btTargetType = 2;
        g_dwTargetID = 77;
        CGameTestAccess::Attacking(*Game()) = 0;
        m_log.Clear();
        // ChaseTarget is called directly, so the report clock and the attack clock of the full
        // tick play no part here.
        Game()->ChaseTarget();
        const std::vector<uint8_t> sent = Sent();
        const std::vector<uint8_t> report = Request(CS_MOVE, Fields().Dword(100).Dword(200).Byte(0));
        EXPECT_EQ(sent, c.request ? Concat(report, Request(CS_ATTACK_MONSTER, Fields().Dword(77))) : report);
        EXPECT_EQ(m_log.Has("player.Attack(monster)"), c.attack);
        // Striking already, the tick waits too: the next frame reports nothing again.
        EXPECT_EQ(CGameTestAccess::Attacking(*Game()), 1);
        Game()->ChaseTarget();
        EXPECT_TRUE(Sent().empty());
    }
}

TEST_F(GameClickTest, ARiderThatCannotAttackIsToldSoAndLosesTheTarget) {
    CGameTestAccess::AttackRange(*Game()) = 10.0f;
    g_btTargetType = 2;
    g_dwTargetID = 77;
    // CanAttack is not stubbed in this test, and its default answer counts as a refusal. It is
    // checked before the position report, so nothing is sent.
    Game()->ChaseTarget();
    EXPECT_TRUE(m_log.Has("AddChatLine(,Can not cast when riding a horse,0,0,0)"));
    EXPECT_TRUE(TargetIs(0, 0));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(GameClickTest, ATargetStandingOnThePlayerIsStruckFromAThousandthAside) {
    CGameTestAccess::AttackRange(*Game()) = 1.0f;
    m_player.Returns("CanAttack", 1);
    // On the same spot as the player the difference of the two positions is zero, which gives no
    // direction to face. Moving the player by 0.001 along x provides one.
    m_monster.Place(Vector3(100.5f, 200.5f, 0.0f));
    g_btTargetType = 2;
    g_dwTargetID = 77;
    Game()->ChaseTarget();
    EXPECT_TRUE(m_log.Has("player.SetPosition({100.501,200.5,0})"));
    EXPECT_TRUE(m_log.Has("player.SetDirection({0.001,0,0})"));
}

TEST_F(GameClickTest, AVanishedTargetIsDroppedWithItsBar) {
    struct Case {
        BYTE type;
        DWORD id;
    };
    g_pPickWorld->Returns<ICreature*>("FindMonster", nullptr);
    // The monster is missing because its lookup is stubbed to null, the character because the map
    // holds id 7 and not 8. Both kinds must be cleaned up alike.
    for (const Case& c : {Case{2, 0x1004D}, Case{1, 8}}) {
        SCOPED_TRACE(c.type);
        g_btTargetType = c.type;
        g_dwTargetID = c.id;
        CGameTestAccess::Attacking(*Game()) = 1;
        CGameTestAccess::ChaseStarted(*Game()) = 1;
        m_log.Clear();
        Game()->ChaseTarget();
        EXPECT_TRUE(m_log.Has("SetTargetInfo(0,100,0,null)"));
        EXPECT_TRUE(TargetIs(0, 0));
        EXPECT_EQ(CGameTestAccess::Attacking(*Game()), 0);
        EXPECT_EQ(CGameTestAccess::ChaseStarted(*Game()), 0);
    }
}

TEST_F(GameClickTest, ATargetRemovedDuringTheBlowEmptiesTheBarAndThePositionReportsGoOn) {
    struct Case {
        const char* what;
        const char* pick;
        bool removal;  // told by the World's removal listener; else cleared as a zone change does
        int actionLock;
    };
    // Five units (monster) and three units (character) are both within 10, so a single tick after
    // the click is enough to start the blow.
    CGameTestAccess::AttackRange(*Game()) = 10.0f;
    CGameTestAccess::WeaponItem(*Game()) = 5;
    m_player.Returns("CanAttack", 1);
    m_monster.Returns("GetType", static_cast<int>(CREATURE_MONSTER));
    m_character.Returns("GetType", static_cast<int>(CREATURE_CHARACTER));
    g_btPKMode = 1;
    for (const Case& c : {Case{"a monster removed", "monster", true, 0}, Case{"a character removed", "character", true, 0},
                          Case{"a zone change", "monster", false, 0}, Case{"under the action lock", "monster", true, 2}}) {
        SCOPED_TRACE(c.what);
        CGameTestAccess::ActionLock(*Game()) = c.actionLock;
        // Puts back what the previous case took out of the world; otherwise the target would be
        // gone before the click.
        g_pPickWorld->Returns<ICreature*>("FindMonster", &m_monster);
        g_pPickWorld->m_mapCharacters[m_character.GetId()] = &m_character;
        m_player.Place(Vector3(100.5f, 200.5f, 0.0f));
        // Marks the player's cell as already reported, since the previous case ended in cell (120,
        // 201).
        g_nLastCellX = 100;
        g_nLastCellY = 200;
        Pick(c.pick);
        Game()->OnRightClick();
        Tick();  // within range: the blow is under way, the reports pause
        ASSERT_EQ(CGameTestAccess::Attacking(*Game()), 1);
        // Reading takes the bytes out, so the report and the attack request of the blow do not
        // show up in the comparison further down.
        Sent();

        if (c.removal) {
            ICreature* pTarget = std::string(c.pick) == "monster" ? static_cast<ICreature*>(&m_monster) : &m_character;
            // The creature is taken out of both lookups before the listener runs, so the target
            // cannot be found again by its id.
            g_pPickWorld->Returns<ICreature*>("FindMonster", nullptr);
            g_pPickWorld->m_mapCharacters.clear();
            WorldRemoval removal;
            removal.pCreature = pTarget;
            // Calls the listener held by the world double with its own context pointer, as a real
            // removal would.
            g_pPickWorld->m_pfnListener(g_pPickWorld->m_pContext, removal);
        } else {
            // Clearing the two globals by hand leaves Attacking set. The next tick has to notice a
            // fight without a target and end it, or the position reports would stay paused.
            g_btTargetType = 0;
            g_dwTargetID = 0;
        }
        ASSERT_TRUE(TargetIs(0, 0));
        m_log.Clear();
        Tick();
        EXPECT_EQ(m_log.Count("SetTargetInfo(0,100,0,null)"), 1);
        EXPECT_EQ(CGameTestAccess::Attacking(*Game()), 0);
        EXPECT_EQ(CGameTestAccess::ChaseStarted(*Game()), 0);
        // The lock is the server's (or the own shop's) to lift.
        EXPECT_EQ(CGameTestAccess::ActionLock(*Game()), c.actionLock);

        // The player walks on: its new cell is reported.
        m_player.Place(Vector3(120.5f, 201.5f, 0.0f));
        // Above the 400 ms limit, so the very next tick may report.
        g_dwMoveReportTime = 500;
        Tick();
        EXPECT_EQ(Sent(), Request(CS_MOVE, Fields().Dword(120).Dword(201).Byte(0)));
        // Once forgotten, the target stays forgotten: the bar is emptied once.
        m_log.Clear();
        Tick();
        EXPECT_EQ(m_log.Count("SetTargetInfo(0,100,0,null)"), 0);
    }
}

TEST_F(GameClickTest, ATargetThatAGroundClickOrTheRidersRefusalLetGoKeepsTheBarAsTheyLeftIt) {
    CGameTestAccess::AttackRange(*Game()) = 2.0f;
    g_pPickWorld->Returns("IsWalkable", 1);
    for (const char* how : {"ground click", "rider"}) {
        SCOPED_TRACE(how);
        m_player.Returns("CanAttack", 0);
        m_monster.Place(Vector3(105.5f, 200.5f, 0.0f));
        Pick("monster");
        Game()->OnRightClick();
        Tick();  // out of range: the chase is under way
        ASSERT_EQ(CGameTestAccess::ChaseStarted(*Game()), 1);
        m_log.Clear();
        if (std::string(how) == "ground click") {
            Game()->MoveToGround(&m_vGround, &m_player);
        } else {
            // One unit away is within the range of 2, so the next tick gets as far as the
            // CanAttack check and its refusal.
            m_monster.Place(Vector3(101.5f, 200.5f, 0.0f));
            Tick();
        }
        ASSERT_TRUE(TargetIs(0, 0));
        const int emptied = m_log.Count("SetTargetInfo(0,100,0,null)");
        // The ground click empties the bar itself, while the rider's refusal drops the target and
        // leaves the bar as it is.
        EXPECT_EQ(emptied, std::string(how) == "ground click" ? 1 : 0);
        // Both ways of letting go must also end the chase state; if it stayed set, these ticks
        // would take the target for a vanished one and empty the bar once more.
        Tick(3);
        EXPECT_EQ(m_log.Count("SetTargetInfo(0,100,0,null)"), emptied);
        EXPECT_EQ(CGameTestAccess::Attacking(*Game()), 0);
    }
}

TEST_F(GameClickTest, TheAttackClockCountsWhileAttackingAndRestartsAfterTwoSeconds) {
    CGameTestAccess::AttackRange(*Game()) = 10.0f;
    g_btTargetType = 2;
    g_dwTargetID = 77;
    CGameTestAccess::Attacking(*Game()) = 1;
    CGameTestAccess::AttackSent(*Game()) = 1;
    // 1900 + 50 = 1950 is kept, and the next 50 reaches 2000 and restarts the clock at 0, so the
    // limit itself already counts as over.
    CGameTestAccess::AttackTime(*Game()) = 1900;
    Tick(1, 50);
    EXPECT_EQ(CGameTestAccess::AttackTime(*Game()), 1950u);
    Tick(1, 50);
    EXPECT_EQ(CGameTestAccess::AttackTime(*Game()), 0u);
}

TEST_F(GameClickTest, TheAttackRequestFollowsTheTargetType) {
    struct Case {
        BYTE type;
        std::vector<uint8_t> sent;
    };
    // Only types 1 and 2 have an attack request. With no target, or with an NPC's type 3, the
    // function sends nothing.
    const Case cases[] = {
        {1, Request(CS_ATTACK_CHARACTER, Fields().Dword(0x0A0B0C0D))},
        {2, Request(CS_ATTACK_MONSTER, Fields().Dword(0x0A0B0C0D))},
        {0, {}},
        {3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        g_btTargetType = c.type;
        g_dwTargetID = 0x0A0B0C0D;
        // A free function that takes no arguments: it reads the type and the id from the two
        // globals set above.
        SendAttackRequest();
        EXPECT_EQ(Sent(), c.sent);
    }
}

TEST_F(GameClickTest, WithoutAPlayerTheClicksAndTheTickDoNothingAndTheActionsOnlyLog) {
    g_pPlayer = nullptr;
    g_btTargetType = 2;
    g_dwTargetID = 77;
    // The report is long overdue, so its absence below is due to the missing player and not to the
    // clock.
    g_dwMoveReportTime = 1000;
    g_pPickMonster = &m_monster;
    Tick();
    EXPECT_EQ(Game()->GetPlayer(), nullptr);
    Game()->OnLeftClick(1, &m_vGround);
    Game()->OnRightClick();
    EXPECT_TRUE(m_log.Starting("player.").empty());
    EXPECT_TRUE(Sent().empty());
    // Without a player the target is not treated as vanished; it stays as it was.
    EXPECT_TRUE(TargetIs(2, 77));
    EXPECT_EQ(Count(NO_PLAYER, GAME_SOURCE), 1);  // the second-button attack's assertion
}

TEST_F(GameClickTest, IsMyIdComparesWithTheScenesPlayerId) {
    // 1000 is the id of the fixture's own player, the same one the permission test uses for the
    // own character.
    EXPECT_TRUE(Game()->IsMyId(1000));
    EXPECT_FALSE(Game()->IsMyId(7));
}
