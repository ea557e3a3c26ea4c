// The installation's characters in the world: every model the staged item catalogue can make a character
// load is in the stage and loads with the Model package, named as the character names it. Body parts
// come from "Body" as "High/<name>" on the humanoid skeleton, with the face's digit in the parts whose
// colour flag is set; equipment comes from "Equip" as "/<name>".
#include <algorithm>
#include <set>
#include <vector>

#include "Common/Interface/ItemInfoMgr.h"
#include "ModelFixture.h"
#include "support/Packages.h"

namespace render_test {
namespace {

bool IsBodyPosition(WORD position) { return position == 3 || position == 4 || position == 7 || position == 8; }
// Close and ranged weapon, helmet, shield.
bool IsEquipPosition(WORD position) { return position == 1 || position == 2 || position == 5 || position == 9; }

// The models one sex of the catalogue can dress a character in.
struct Wardrobe {
    std::set<std::string> body;   // below "Body/High/"
    std::set<std::string> equip;  // below "Equip/"
    std::set<char> faceDigits;
};

// Looks and faces are armour without a position; a face ("_fc_") gives the digit 7 places before the end
// of its name, which replaces the digit 9 places before the end (7 for names whose second letter is 'b')
// of every part whose colour flag is set.
Wardrobe WardrobeOf(ItemInfoMgr* items, bool female) {
    Wardrobe w;
    std::vector<std::pair<std::string, BYTE>> parts;
    for (int id = 1; id <= 0xFFFF; ++id) {
        const ItemInfo* info = items->GetItemInfo(static_cast<WORD>(id));
        if (!info) continue;
        const std::string model = female ? info->m_szFemaleModel : info->m_szMaleModel;
        const BYTE colour = female ? info->m_btFemaleColour : info->m_btMaleColour;
        const WORD position = info->m_wEquipPosition;
        if (model.empty()) continue;
        if (IsEquipPosition(position)) {
            w.equip.insert(model);
        } else if (IsBodyPosition(position) || (position == 0 && info->m_btClass == ITEM_CLASS_ARMOUR)) {
            if (position == 0 && model.find("_fc_") != std::string::npos && model.size() >= 7)
                w.faceDigits.insert(model[model.size() - 7]);
            parts.emplace_back(model, colour);
        }
    }
    for (const auto& [model, colour] : parts) {
        w.body.insert(model);
        if (!colour) continue;
        const size_t back = model.size() > 1 && model[1] == 'b' ? 7 : 9;
        for (char digit : w.faceDigits) {
            if (digit == '0' || model.size() < back) continue;
            std::string named = model;
            named[named.size() - back] = digit;
            w.body.insert(named);
        }
    }
    return w;
}

class InstallationCharacterModels : public ModelDraw {
protected:
    void SetUp() override {
        ModelDraw::SetUp();
        if (HasFatalFailure()) return;
        m_stage = support::StageFolder();
        ASSERT_TRUE(m_package.Loaded());
        m_pItems = MakeComponentAs<ItemInfoMgr>("ItemInfoMgr");
        ASSERT_NE(m_pItems, nullptr);
        ASSERT_EQ(m_pItems->Load((m_stage + "/Item/ItemInfo.dat").c_str()), 1);
    }
    void TearDown() override {
        if (m_pItems) m_pItems->Release();
        ModelDraw::TearDown();
    }
    // Loads as the character does; the size of the model's bound box (width, height, depth), or zero when
    // it does not load.
    Vector3 LoadBody(const std::string& name) {
        if (m_pModel->Load((m_stage + "/Body").c_str(), ("High/" + name).c_str()) != 1) return Vector3(0, 0, 0);
        m_pModel->SetAnimation(nullptr);
        return m_pModel->GetBoundBox();
    }
    Vector3 LoadEquip(const std::string& name) {
        if (m_pModel->Load((m_stage + "/Equip").c_str(), ("/" + name).c_str()) != 1) return Vector3(0, 0, 0);
        m_pModel->SetAnimation(nullptr);
        return m_pModel->GetBoundBox();
    }
    std::string Bytes(const std::string& below) { return support::ReadFile(m_stage + "/" + below); }

    support::PackageScope m_package{"ItemInfoMgr"};
    ItemInfoMgr* m_pItems = nullptr;
    std::string m_stage;
};

TEST_F(InstallationCharacterModels, EveryBodyPartTheCatalogueNamesLoadsOnTheSharedSkeleton) {
    const char* bones[] = {"Bip01", "Bip01 Spine1", "Bip01 R Finger0", "Bip01 L Finger0", "Bip01 Head"};
    for (bool female : {false, true}) {
        const Wardrobe w = WardrobeOf(m_pItems, female);
        // The catalogue has faces with digits, looks that take them, and the four default parts.
        EXPECT_GE(w.faceDigits.size(), 3u) << female;
        EXPECT_GE(w.body.size(), 10u) << female;
        for (WORD id : {10091, 10092, 10093, 10094}) {
            const ItemInfo* info = m_pItems->GetItemInfo(id);
            ASSERT_NE(info, nullptr) << id;
            EXPECT_EQ(w.body.count(female ? info->m_szFemaleModel : info->m_szMaleModel), 1u) << id;
        }
        for (const std::string& name : w.body) {
            const Vector3 size = LoadBody(name);
            EXPECT_GT(size.x, 0.05f) << name;
            EXPECT_LT(size.y, 1.9f) << name;
            for (const char* bone : bones)
                EXPECT_NE(m_pModel->GetBoneMatrix(bone, 0), Matrix4::Identity()) << name << " " << bone;
        }
    }
}

TEST_F(InstallationCharacterModels, EveryEquipmentModelTheCatalogueNamesLoadsFromEquip) {
    std::set<std::string> equip;
    for (bool female : {false, true}) {
        const Wardrobe w = WardrobeOf(m_pItems, female);
        equip.insert(w.equip.begin(), w.equip.end());
    }
    EXPECT_GE(equip.size(), 5u);
    for (const std::string& name : equip) {
        const Vector3 size = LoadEquip(name);
        EXPECT_GT(std::max({size.x, size.y, size.z}), 0.25f) << name;
    }
    // The blades point forward from the grip, where the sword traces run; the great one is the longer.
    const float shortBlade = LoadEquip("wp_sw_a001.mod").z, greatBlade = LoadEquip("wp_sw_b001.mod").z;
    EXPECT_GT(shortBlade, 0.6f);
    EXPECT_GT(greatBlade, shortBlade + 0.2f);
}

// Parts of one kind in different looks are told apart on screen; the hair a face's digit names is the
// same hair whatever the face, so that a face changes the face only.
TEST_F(InstallationCharacterModels, LooksGiveDifferentModelsAndFaceDigitsTheSameHair) {
    for (const char* sex : {"ma", "fe"}) {
        const std::string s = sex;
        const std::pair<const char*, const char*> pairs[] = {
            {"up_a000", "up_b001"}, {"up_a000", "up_a001"}, {"up_a001", "up_a002"}, {"lo_a000", "lo_b001"},
            {"lo_a000", "lo_a001"}, {"lo_a001", "lo_a002"}, {"fc_a001", "fc_a002"}, {"fc_a002", "fc_a003"},
            {"hr_a101", "hr_a102"}, {"hr_a102", "hr_a103"}};
        for (const auto& [a, b] : pairs) {
            const std::string first = Bytes("Body/High/" + s + "_" + a + "_1.mod");
            ASSERT_FALSE(first.empty()) << s << a;
            EXPECT_TRUE(first != Bytes("Body/High/" + s + "_" + b + "_1.mod")) << s << a << " " << b;
        }
        for (const char* hair : {"1", "2", "3"})
            for (const char* digit : {"1", "2", "3"}) {
                const std::string own = Bytes("Body/High/" + s + "_hr_a" + digit + "0" + hair + "_1.mod");
                EXPECT_FALSE(own.empty());
                EXPECT_TRUE(own == Bytes("Body/High/" + s + "_hr_a00" + hair + "_1.mod")) << s << " hair " << hair << " of face digit " << digit;
            }
    }
    // A woman's body parts are her own.
    for (const char* part : {"up_a000", "lo_a000", "hr_a001"})
        EXPECT_TRUE(Bytes(std::string("Body/High/ma_") + part + "_1.mod") != Bytes(std::string("Body/High/fe_") + part + "_1.mod"))
            << part;
}

TEST_F(InstallationCharacterModels, TheBoundBoxHoldsAStandingCharacter) {
    ASSERT_EQ(m_pModel->Load((m_stage + "/Body").c_str(), "charBound.mod"), 1);
    const Vector3 size = m_pModel->GetBoundBox();
    EXPECT_GT(size.y, 1.7f);
    EXPECT_GT(size.x, 0.4f);
}

}  // namespace
}  // namespace render_test
