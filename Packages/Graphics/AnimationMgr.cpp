// The animation manager. Clips are glTF binary content (GltfClip.h) or files of our own layout
// (AnimationFile.h). Animations are read once per process and kept until the package unloads, so
// that a handle stays valid on every model; records are per call and belong to the manager that made them.
#include "Packages/Graphics/Graphics.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>
#include "Common/PackageLog.h"
#include "Packages/Graphics/AnimationFile.h"
#include "Packages/Graphics/GltfClip.h"
#include "Platform/Files.h"

namespace {

// Every animation of the process, by handle - 1 and by the path on disk.
struct Registry {
    std::mutex mutex;
    std::vector<std::unique_ptr<AnimationData>> animations;
    std::map<std::string, DWORD> handles;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

std::string JoinPath(const char* folder, const char* file) {
    std::string path = folder ? folder : "";
    std::string name = file ? file : "";
    while (!name.empty() && (name.front() == '/' || name.front() == '\\')) name.erase(0, 1);
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    return path + name;
}

// The handle of the animation at that name, reading its file the first time; 0 when it cannot be read.
DWORD Acquire(const std::string& name, const AnimationData** data) {
    const std::string onDisk = Platform::ResolvePath(name);
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    auto known = registry.handles.find(onDisk);
    if (known != registry.handles.end()) {
        *data = registry.animations[known->second - 1].get();
        return known->second;
    }
    const long long size = Platform::FileSize(onDisk);
    if (size < 0) return 0;  // a missing clip is for the caller to report
    std::string bytes, reason;
    auto animation = std::make_unique<AnimationData>();
    bool read = false;
    if (size > static_cast<long long>(AnimationFile::MAX_FILE_SIZE))
        reason = "larger than " + std::to_string(AnimationFile::MAX_FILE_SIZE) + " bytes";
    else if (!Platform::ReadWholeFile(onDisk, &bytes))
        reason = "cannot read the file";
    else
        read = Graphics::LooksLikeGltf(bytes) ? Graphics::ReadGltfClip(bytes, animation.get(), &reason)
                                              : AnimationFile::Decode(bytes, animation.get());
    if (!read) {
        if (reason.empty()) reason = "not a clip";
        // Asked for again with every load: written once.
        WritePackageLogOnce(("AnimationMgr " + onDisk).c_str(), "AnimationMgr: cannot load %s: %s", name.c_str(),
                            reason.c_str());
        return 0;
    }
    animation->strPath = name;
    for (AnimTrack& track : animation->vecTracks) track.MakeArcs();
    registry.animations.push_back(std::move(animation));
    const DWORD handle = static_cast<DWORD>(registry.animations.size());
    registry.handles.emplace(onDisk, handle);
    *data = registry.animations.back().get();
    return handle;
}

class CAnimationMgr : public AnimationMgr {
public:
    CAnimationMgr() { _ComponentReference(this); }

    AnimRecord* Load(const char* folder, const char* file) override {
        ++m_nLoads;
        const AnimationData* data = nullptr;
        const DWORD handle = (file && *file) ? Acquire(JoinPath(folder, file), &data) : 0;
        if (!handle) {
            ++m_nFailedLoads;
            return nullptr;
        }
        auto record = std::make_unique<AnimRecord>(AnimRecord{data->dwStartFrame, data->dwEndFrame,
                                                              data->dwEndFrame - data->dwStartFrame + 1, handle});
        AnimRecord* result = record.get();
        m_mapRecords.emplace(result, std::move(record));
        return result;
    }

    void FreeRecord(AnimRecord* record) override { m_mapRecords.erase(record); }

    const AnimationData* GetAnimation(DWORD handle) override { return Graphics::FindAnimation(handle); }

    int GetRecordCount() override { return static_cast<int>(m_mapRecords.size()); }
    int GetLoadCount() override { return m_nLoads; }
    int GetFailedLoadCount() override { return m_nFailedLoads; }

private:
    std::unordered_map<AnimRecord*, std::unique_ptr<AnimRecord>> m_mapRecords;
    int m_nLoads = 0;
    int m_nFailedLoads = 0;
};

}  // namespace

namespace Graphics {

IComponent* CreateAnimationMgr() { return new (std::nothrow) CAnimationMgr; }

const AnimationData* FindAnimation(DWORD handle) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    if (handle == 0 || handle > registry.animations.size()) return nullptr;
    return registry.animations[handle - 1].get();
}

void UnloadAnimations() {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.animations.clear();
    registry.handles.clear();
}

}  // namespace Graphics
