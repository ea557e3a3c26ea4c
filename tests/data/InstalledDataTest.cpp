// The installation's data against the code that reads it: the spirit's talk script holds every block the
// spirit speaks and every keyword the game tells it, every model of the installation is glTF binary
// content that the "Model" component reads, and the character motion table has every row the action
// machine plays for each kind and each weapon the catalogue gives. (The monsters' motion rows are checked
// with the monsters, the catalogue's models with the character models.)
#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include "Common/Interface/ItemInfoMgr.h"
#include "Common/Interface/Model.h"
#include "DataTest.h"
#include "creatures/CharacterAction.h"
#include "creatures/TalkScript.h"
#include "data/CharacterState.h"

namespace {

using namespace DataTest;

TEST(InstalledTalkScript, EveryBlockTheSpiritReadsHasAtLeastTwoLines) {
    WorkFolder folder{"vd-data-talk"};
    CTalkScript talk;
    ASSERT_TRUE(talk.Load((StageFolder() + "/" + TALK_FILE_NAME).c_str()));
    const struct {
        int slot;
        const char* tag;
    } blocks[] = {
        {TALK_STOP, "[STOP]"},
        {TALK_MOVE, "[MOVE]"},
        {TALK_FOLLOW, "[FOLLOW]"},
        {TALK_DEAD, "[DEAD]"},
        {TALK_START, "[START]"},
        {TALK_LEVELUP, "[LEVELUP]"},
        {TALK_ATTACK, "[ATTACK]"},
        {TALK_PARTY_CREATE, "[PARTY_CREATE]"},
        {TALK_PARTY_FAIL, "[PARTY_FAIL]"},
        {TALK_PARTY_JOIN, "[PARTY_JOIN]"},
        {TALK_PARTY_DESTROY, "[PARTY_DESTORY]"},
    };
    for (const auto& b : blocks) {
        const TalkSlot& slot = talk.GetSlot(b.slot);
        // A block of one line has last index 0, as an empty one, and is never spoken.
        EXPECT_GE(slot.nLastIndex, 1) << b.tag;
        for (int i = 0; i <= slot.nLastIndex; ++i) EXPECT_GT(std::strlen(slot.aszLine[i]), 3u) << b.tag << " " << i;
    }
    // A join that succeeded speaks the [PARTY_FAIL] slot and a full party the [PARTY_JOIN] one: each says so.
    const struct {
        int slot;
        const char* says;
    } party[] = {{TALK_PARTY_FAIL, "joined"}, {TALK_PARTY_JOIN, "full"}};
    for (const auto& p : party) {
        const TalkSlot& slot = talk.GetSlot(p.slot);
        for (int i = 0; i <= slot.nLastIndex; ++i)
            EXPECT_NE(std::string(slot.aszLine[i]).find(p.says), std::string::npos) << p.says << " " << slot.aszLine[i];
    }
    // The words the class level-ups tell the spirit, and what a beginner asks it, each with replies.
    for (const char* word : {"_SHORT_SKILL_UP_", "_LONG_SKILL_UP_", "_BMAGIC_UP_", "_WMAGIC_UP_", "help", "hello",
                             "shop", "fight", "party", "trade", "heal"}) {
        const std::vector<std::string>* replies = talk.GetReplies(word);
        ASSERT_NE(replies, nullptr) << word;
        EXPECT_GE(replies->size(), 2u) << word;
        for (const std::string& reply : *replies) EXPECT_GT(reply.size(), 3u) << word;
    }
    // Aliases lead to their keywords.
    EXPECT_EQ(talk.GetKeyword("hi"), "hello");
    EXPECT_EQ(talk.GetKeyword("buy"), "shop");
    EXPECT_EQ(talk.GetKeyword("attack"), "fight");
    EXPECT_TRUE(LogLines().empty()) << ReadFile("errlog.txt");
}

bool IsModelFile(const fs::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    return extension == ".mod";
}

TEST(InstalledModels, EveryModelIsAGltfBinaryTheModelComponentReads) {
    PackageScope graphics3d{"Graphics3D"};
    ASSERT_TRUE(graphics3d.Loaded());
    WorkFolder folder{"vd-data-models"};
    int count = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(StageFolder())) {
        if (!entry.is_regular_file() || !IsModelFile(entry.path())) continue;
        ++count;
        const std::string name = entry.path().lexically_relative(StageFolder()).generic_string();
        const std::string bytes = ReadFile(entry.path().string());
        ASSERT_GE(bytes.size(), 12u) << name;
        EXPECT_EQ(bytes.substr(0, 4), "glTF") << name;
        const auto word = [&](size_t at) {
            uint32_t v = 0;
            for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
            return v;
        };
        EXPECT_EQ(word(4), 2u) << name;             // glTF 2.0
        EXPECT_EQ(word(8), bytes.size()) << name;  // the length it declares
        Model* model = MakeComponentAs<Model>("Model");
        ASSERT_NE(model, nullptr);
        const std::string parent = entry.path().parent_path().string();
        EXPECT_EQ(model->Load(parent.c_str(), entry.path().filename().string().c_str()), 1) << name;
        model->Release();
    }
    // The body parts, equipment, creatures, companions, the selection stage and the World's shapes.
    EXPECT_GE(count, 130);
}

// The rows each state of the action machine binds, with the phases it plays of them, by block: at peace
// (0), in battle (1) and mounted (2 and up, with the set of bare hands).
struct PlayedRow {
    int firstBlock, lastBlock;
    int firstRow, lastRow;
    int phases;
};
constexpr PlayedRow PLAYED_ROWS[] = {
    {0, 11, 0, 0, 1},    // stand
    {0, 11, 1, 1, 1},    // walk, hold
    {0, 11, 2, 2, 3},    // move: start, loop, stop
    {0, 11, 3, 3, 1},    // die
    {0, 0, 4, 5, 1},     // into walking and moving, at peace
    {1, 11, 6, 9, 2},    // attacks: wind-up and blow
    {1, 11, 11, 11, 1},  // strike
    {1, 1, 14, 34, 3},   // skills, always in battle
};

TEST(InstalledCharacterMotions, EveryRowTheMachinePlaysHasAClipWithLengthForEachKindAndWeapon) {
    PackageScope graphics{"Graphics"};
    PackageScope graphics3d{"Graphics3D"};
    PackageScope catalogue{"ItemInfoMgr"};
    ASSERT_TRUE(graphics.Loaded() && graphics3d.Loaded() && catalogue.Loaded());
    WorkFolder folder{"vd-data-character-motions"};
    ASSERT_TRUE(support::LinkStageData(folder.Path(), {"Body", "Item"}));
    ItemInfoMgr* items = MakeComponentAs<ItemInfoMgr>("ItemInfoMgr");
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->Load("Item/ItemInfo.dat"), 1);
    // Bare hands, and the index of every held item's type that the table keeps a set for.
    std::set<WORD> indexes = {0};
    for (int id = 1; id <= 0xFFFF; ++id)
        if (const ItemInfo* info = items->GetItemInfo(static_cast<WORD>(id)); info && info->m_btWeaponType)
            indexes.insert(WeaponIndexOf(info->m_btWeaponType));
    items->Release();
    EXPECT_GE(indexes.size(), 3u);

    CCharacterState table;
    ASSERT_EQ(table.Load("Body/Character.pkz"), 1);
    Model* model = MakeComponentAs<Model>("Model");
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->Load("Body", "High/m_body_1.mod"), 1);
    for (int kind : {0, 1, 2})
        for (WORD index : indexes) {
            if (MotionFile::IsDiscardedIndex(index) || (kind == 2 && index != 0)) continue;
            const MotionSet* set = table.GetMotionSet(kind, index);
            ASSERT_NE(set, nullptr) << kind << " " << index;
            for (const PlayedRow& played : PLAYED_ROWS)
                for (int block = played.firstBlock; block <= played.lastBlock; ++block) {
                    // A rider plays the set of bare hands.
                    if (block >= ACTION_MODE_MOUNTED && index != 0) continue;
                    for (int row = played.firstRow; row <= played.lastRow; ++row)
                        for (int phase = 0; phase < played.phases; ++phase) {
                            SCOPED_TRACE(testing::Message() << "kind " << kind << " index " << index << " block "
                                                            << block << " row " << row << " phase " << phase);
                            const Motion& motion = set->aBlock[block].aRow[row].aPhase[phase];
                            ASSERT_TRUE(motion.dwPresent && motion.dwBodyAnimation);
                            const AnimRecord record{motion.dwStartFrame, motion.dwEndFrame,
                                                    motion.dwEndFrame - motion.dwStartFrame + 1,
                                                    motion.dwBodyAnimation};
                            model->SetAnimation(&record);
                            EXPECT_GT(model->GetAnimationLength(), 0u);
                        }
                }
        }
    model->Release();
    EXPECT_TRUE(LogLines().empty()) << ReadFile("errlog.txt");
}

}  // namespace
