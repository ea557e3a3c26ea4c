// The installation's data against the code that reads it: the spirit's talk script holds every block the
// spirit speaks and every keyword the game tells it, and every model of the installation is glTF binary
// content that the "Model" component reads. (The monsters' motion rows are checked with the monsters,
// the catalogue's models with the character models.)
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "Common/Interface/Model.h"
#include "DataTest.h"
#include "creatures/TalkScript.h"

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

}  // namespace
