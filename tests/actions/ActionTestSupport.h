// Helpers of the action tests: motion-table files written with the tables' own record layout, an
// animation manager whose handles are the numbers in the animation names, a model whose animation lengths
// the test sets per handle, and a fixture that loads both tables and checks the memory manager.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Common/Component.h"
#include "Common/GlobalMemory.h"
#include "base/Global.h"
#include "data/ActionMgr.h"
#include "support/CallLog.h"
#include "support/ErrLog.h"
#include "support/Folders.h"
#include "support/Recorders.h"
#include "support/Stubs.h"

namespace actions_test {

// The name id of an animation is its handle; sound names take ids from SOUND_IDS on.
constexpr uint16_t SOUND_IDS = 1000;

struct MotionSpec {
    uint32_t dwStart = 0;
    uint32_t dwEnd = 0;
    uint16_t wBody = 0;    // handle and name id, 0 = no motion
    uint16_t wWeapon = 0;  // the second animation's
    uint16_t wSound = 0;   // a name id given with Sound
};

// A character ("Body/Character.pkz") or vehicle ("Vehicle/vehicle.pkz") motion table file. Animation
// name ids are their handles ("h7" for 7); kind 2 has its one set.
class MotionFileBuilder {
public:
    explicit MotionFileBuilder(bool bVehicle) : m_bVehicle(bVehicle) {}

    // The number of sets of kind 0 or 1 (every record empty until given).
    void Sets(int kind, int count) { m_sets[kind].assign(count, std::string(SetSize(), '\0')); }
    void Sound(uint16_t id, const std::string& name) { m_names[id] = name; }
    // One phase of one set, or of every set of the kind when index is -1.
    void Motion(int kind, int index, int block, int row, int phase, const MotionSpec& spec) {
        for (uint16_t id : {spec.wBody, spec.wWeapon})
            if (id) m_names[id] = "h" + std::to_string(id);
        MotionFile::Record record{spec.dwStart, spec.dwEnd, spec.wBody, spec.wWeapon, spec.wSound, 0};
        const size_t offset = m_bVehicle ? MotionFile::VehicleRecordOffset(block, row, phase)
                                         : MotionFile::CharacterRecordOffset(block, row, phase);
        std::vector<std::string>& sets = m_sets[kind];
        for (size_t i = 0; i < sets.size(); ++i)
            if (index < 0 || static_cast<size_t>(index) == i)
                MotionFile::EncodeRecord(record, reinterpret_cast<uint8_t*>(sets[i].data()) + offset);
    }
    std::string Bytes() const {
        std::string out;
        PutU32(&out, MotionFile::VERSION);
        PutU32(&out, static_cast<uint32_t>(m_names.size()));
        for (const auto& [id, name] : m_names) {
            PutU32(&out, id);
            PutU32(&out, static_cast<uint32_t>(name.size() + 1));
            out.append(name.c_str(), name.size() + 1);
        }
        for (int kind = 0; kind < 2; ++kind) {
            PutU32(&out, static_cast<uint32_t>(m_sets[kind].size()));
            for (const std::string& set : m_sets[kind]) out += set;
        }
        PutU32(&out, 0);  // ignored
        out += m_sets[2].empty() ? std::string(SetSize(), '\0') : m_sets[2][0];
        return out;
    }
    // Kind 2's single set.
    void UseKind2() { Sets(2, 1); }

private:
    size_t SetSize() const { return m_bVehicle ? MotionFile::VEHICLE_SET_SIZE : MotionFile::CHARACTER_SET_SIZE; }
    static void PutU32(std::string* out, uint32_t v) {
        uint8_t b[4];
        MotionFile::PutU32(b, v);
        out->append(reinterpret_cast<char*>(b), 4);
    }

    bool m_bVehicle;
    std::map<uint16_t, std::string> m_names;
    std::vector<std::string> m_sets[3];
};

// Loads every animation "h<handle>" (with or without ".ani") under that handle.
class HandleAnimationMgr : public StubAnimationMgr {
public:
    HandleAnimationMgr() { _ComponentReference(this); }
    AnimRecord* Load(const char* folder, const char* file) override {
        if (file[0] != 'h') return nullptr;
        const DWORD handle = static_cast<DWORD>(std::strtoul(file + 1, nullptr, 10));
        if (!handle) return nullptr;
        m_records.push_back(std::make_unique<AnimRecord>(AnimRecord{0, 0, 1, handle}));
        return m_records.back().get();
    }
    void FreeRecord(AnimRecord* record) override {
        std::erase_if(m_records, [record](const std::unique_ptr<AnimRecord>& p) { return p.get() == record; });
    }

private:
    std::vector<std::unique_ptr<AnimRecord>> m_records;
};

// Animation length by handle, for every LengthModel.
inline std::map<DWORD, DWORD> g_mapAnimationLength;

// "{start,end,count,handle}", "null".
inline std::string RecordText(const AnimRecord* record) {
    if (!record) return "null";
    return "{" + std::to_string(record->dwStartFrame) + "," + std::to_string(record->dwEndFrame) + "," +
           std::to_string(record->dwFrameCount) + "," + std::to_string(record->dwHandle) + "}";
}

// A model whose animation length is g_mapAnimationLength's for the handle of the record set last. Its
// SetAnimation lines carry the record: "model.SetAnimation({0,9,10,7})".
class LengthModel : public RecordingModel {
public:
    explicit LengthModel(support::CallLog& log = support::Calls(), std::string prefix = "model.")
        : RecordingModel(log, std::move(prefix)) {
        _ComponentReference(this);
        Returns("Load", 1);
    }
    void SetAnimation(const AnimRecord* record) override {
        RecordCall("SetAnimation", RecordText(record));
        m_current = record ? std::optional<AnimRecord>(*record) : std::nullopt;
    }
    DWORD GetAnimationLength() override {
        RecordCall("GetAnimationLength");
        if (!m_current) return 0;
        auto it = g_mapAnimationLength.find(m_current->dwHandle);
        return it == g_mapAnimationLength.end() ? 0 : it->second;
    }
    std::string Current() const { return m_current ? RecordText(&*m_current) : "null"; }

private:
    std::optional<AnimRecord> m_current;
};

// A LengthModel that also keeps the pointer it was given last, as the real model does: reading it later
// shows whether the record is still alive (under ASan).
class KeepingModel : public LengthModel {
public:
    void SetAnimation(const AnimRecord* record) override {
        LengthModel::SetAnimation(record);
        kept = record;
    }
    const AnimRecord* kept = nullptr;
};

// A sound emitter with one reference, as MakeComponent gives it.
class Emitter : public RecordingSoundObject3D {
public:
    explicit Emitter(support::CallLog& log = support::Calls(), std::string prefix = "sound.")
        : RecordingSoundObject3D(log, std::move(prefix)) {
        _ComponentReference(this);
    }
};

// The tables loaded from the builders' files in a fresh current folder; the animation lengths cleared;
// the log cleared with the per-frame model calls left out; every GlobalMemory block back at the end.
class ActionFixture : public ::testing::Test {
protected:
    ActionFixture() : m_character(false), m_vehicle(true) {}
    void SetUp() override {
        m_nBlocks = GlobalMemory.GetLiveBlocks();
        AddComponent(m_animationKinds);
        g_mapAnimationLength.clear();
        m_log.Clear();
        m_log.RecordDefault();
        m_log.Ignore({"model.GetAnimationLength"});
    }
    void TearDown() override {
        delete g_pCharacterState;
        g_pCharacterState = nullptr;
        delete g_pVehicleState;
        g_pVehicleState = nullptr;
        RemoveComponent(m_animationKinds);
        EXPECT_EQ(GlobalMemory.GetLiveBlocks(), m_nBlocks);
    }
    // The tables most tests play on (kind 0, sets 0 to 15; the animation lengths in brackets):
    //   character, blocks 0 and 1: row 0 stand (h1 [1000], block 1 h13), row 1 walk (h2), row 2 move
    //   (h3 [200]; h4 [400] with weapon h30 and "step.wav"; h5 [300] with "stop.wav"), row 3 die (h6 [500]),
    //   rows 6 to 9 attack (h7 [300] with "swing.wav"; h8 [300]; no body animation), row 11 (h9), rows 14
    //   and 15 skill (h10 [450], h11 [450], h12 [600]); block 3 row 0 of set 0 h20, of set 15 h21.
    //   vehicle, block 1: row 0 (h40 [600], set 15 h43), row 2 (h45 [200]; h41 [400] with "hoof.wav"),
    //   row 6 (frames 10-19 h42 [300]; h46 [300]); block 2 row 0 (h44).
    void UseStandardTables() {
        m_character.Sets(0, 16);
        m_character.Sound(1001, "step.wav");
        m_character.Sound(1002, "stop.wav");
        m_character.Sound(1003, "swing.wav");
        for (int block : {0, 1}) {
            m_character.Motion(0, -1, block, 0, 0, {0, 29, static_cast<uint16_t>(block ? 13 : 1)});
            m_character.Motion(0, -1, block, 1, 0, {0, 29, 2});
            m_character.Motion(0, -1, block, 2, 0, {0, 9, 3});
            m_character.Motion(0, -1, block, 2, 1, {10, 29, 4, 30, 1001});
            m_character.Motion(0, -1, block, 2, 2, {30, 39, 5, 0, 1002});
            m_character.Motion(0, -1, block, 3, 0, {0, 9, 6});
            for (int row = 6; row <= 9; ++row) {
                m_character.Motion(0, -1, block, row, 0, {0, 9, 7, 0, 1003});
                m_character.Motion(0, -1, block, row, 1, {10, 19, 8});
                m_character.Motion(0, -1, block, row, 2, {20, 29, 0});
            }
            m_character.Motion(0, -1, block, 11, 0, {0, 9, 9});
            for (int row = 14; row <= 15; ++row) {
                m_character.Motion(0, -1, block, row, 0, {0, 9, 10});
                m_character.Motion(0, -1, block, row, 1, {10, 19, 11});
                m_character.Motion(0, -1, block, row, 2, {20, 29, 12});
            }
        }
        m_character.Motion(0, 0, 3, 0, 0, {0, 9, 20});
        m_character.Motion(0, 15, 3, 0, 0, {0, 9, 21});

        m_vehicle.Sets(0, 16);
        m_vehicle.Sound(1003, "hoof.wav");
        m_vehicle.Motion(0, -1, 1, 0, 0, {0, 29, 40});
        m_vehicle.Motion(0, 15, 1, 0, 0, {0, 29, 43});
        m_vehicle.Motion(0, -1, 1, 2, 0, {0, 9, 45});
        m_vehicle.Motion(0, -1, 1, 2, 1, {10, 29, 41, 0, 1003});
        m_vehicle.Motion(0, -1, 1, 6, 0, {10, 19, 42});
        m_vehicle.Motion(0, -1, 1, 6, 1, {20, 29, 46});
        m_vehicle.Motion(0, -1, 2, 0, 0, {0, 29, 44});

        g_mapAnimationLength = {{1, 1000}, {2, 1000}, {3, 200},  {4, 400},  {5, 300},  {6, 500},  {7, 300},
                                {8, 300},  {9, 300},  {10, 450}, {11, 450}, {12, 600}, {13, 1000}, {20, 1000},
                                {21, 1000}, {40, 600}, {41, 400}, {42, 300}, {43, 600}, {44, 600}, {45, 200},
                                {46, 300}};
        LoadTables();
    }
    // Writes and loads both tables (as the intro scene does).
    void LoadTables() {
        ASSERT_TRUE(m_folder.Write("Body/Character.pkz", m_character.Bytes()));
        ASSERT_TRUE(m_folder.Write("Vehicle/vehicle.pkz", m_vehicle.Bytes()));
        g_pCharacterState = new CCharacterState;
        ASSERT_EQ(g_pCharacterState->Load("Body/Character.pkz"), 1);
        g_pVehicleState = new CVehicleState;
        ASSERT_EQ(g_pVehicleState->Load("Vehicle/vehicle.pkz"), 1);
        ASSERT_EQ(m_folder.ErrLog(), "");
    }
    // The error log's texts.
    std::vector<std::string> LogTexts() const { return support::LogTexts(m_folder.ErrLog()); }
    int CountLog(const std::string& text) const { return support::CountLogText(m_folder.ErrLog(), text); }
    void ClearErrLog() const { std::remove((m_folder / "errlog.txt").c_str()); }

    static IComponent* MakeAnimationMgr() { return new HandleAnimationMgr; }
    const ComponentInfo m_animationKinds[2] = {{"AnimationMgr", MakeAnimationMgr}, {nullptr, nullptr}};

    support::WorkFolder m_folder{"vd-actions"};
    support::CallLog& m_log = support::Calls();
    MotionFileBuilder m_character;
    MotionFileBuilder m_vehicle;
    size_t m_nBlocks = 0;
};

}  // namespace actions_test
