// Shared by the data fuzzers: each input becomes the loader's file in a private folder, and an
// "AnimationMgr" that finds every animation lets the loaders take all their paths.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "Common/Component.h"
#include "Common/Interface/AnimationMgr.h"
#include "fuzz/FuzzFolder.h"

namespace FuzzData {

class AnyAnimationMgr : public AnimationMgr {
public:
    AnyAnimationMgr() { _ComponentReference(this); }
    AnimRecord* Load(const char*, const char* file) override {
        if (!file || !*file || file[0] == 'x') return nullptr;  // some are missing
        m_records.push_back(std::make_unique<AnimRecord>(AnimRecord{0, 9, 10, 1}));
        return m_records.back().get();
    }
    void FreeRecord(AnimRecord* record) override {
        for (auto it = m_records.begin(); it != m_records.end(); ++it)
            if (it->get() == record) {
                m_records.erase(it);
                return;
            }
    }
    const AnimationData* GetAnimation(DWORD) override { return nullptr; }
    int GetRecordCount() override { return static_cast<int>(m_records.size()); }
    int GetLoadCount() override { return 0; }
    int GetFailedLoadCount() override { return 0; }

private:
    std::vector<std::unique_ptr<AnimRecord>> m_records;
};

inline IComponent* CreateAnyAnimationMgr() { return new AnyAnimationMgr; }
inline const ComponentInfo s_aComponents[] = {{"AnimationMgr", CreateAnyAnimationMgr}, {nullptr, nullptr}};

// The loaders read and log relative to the current folder, so the fuzzer runs in a private one.
inline void Initialise(int* argc, char*** argv) {
    FuzzFolder::Enter(argc, argv, "vd-fuzz-data");
    AddComponent(s_aComponents);
}

// Writes the input as the file, returns its name.
inline const char* WriteInput(const uint8_t* data, size_t size, const char* name) {
    FuzzFolder::Write(data, size, name);
    return name;
}

// The log would grow without end over a run.
inline void ForgetLog() { FuzzFolder::ForgetLog(); }

}  // namespace FuzzData
