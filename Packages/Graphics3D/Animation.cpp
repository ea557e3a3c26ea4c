// The animation: a record of the process-wide animation manager, kept for as long as the component.
#include "Graphics3D.h"

#include <new>
#include <string>
#include "Common/Interface/Animation.h"
#include "Common/Interface/AnimationMgr.h"

namespace graphics3d {
namespace {

class CAnimation : public Animation {
public:
    CAnimation() { _ComponentReference(this); }
    ~CAnimation() override { Drop(); }

    BOOL Load(const char* path) override {
        // Whatever was loaded before is given back first, so after a failed load the queries
        // answer 0.
        Drop();
        if (!path || !*path) return 0;
        m_pManager = MakeComponentAs<AnimationMgr>("AnimationMgr");
        if (!m_pManager) return 0;
        const std::string name = path;
        // Splits at the last separator of either kind: "a/b/c.ani" gives folder "a/b" and file
        // "c.ani". A name without one goes to the manager with an empty folder.
        const size_t slash = name.find_last_of("/\\");
        const std::string folder = slash == std::string::npos ? "" : name.substr(0, slash);
        const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
        m_pRecord = m_pManager->Load(folder.c_str(), file.c_str());
        if (!m_pRecord) {
            // Lets the manager go too, so that manager and record are held together or not at all.
            Drop();
            return 0;
        }
        return 1;
    }
    DWORD GetHandle() override { return m_pRecord ? m_pRecord->dwHandle : 0; }
    DWORD GetStartFrame() override { return m_pRecord ? m_pRecord->dwStartFrame : 0; }
    DWORD GetEndFrame() override { return m_pRecord ? m_pRecord->dwEndFrame : 0; }

private:
    void Drop() {
        if (m_pManager) {
            // The record goes back to the manager it came from, which must happen before that
            // manager is released.
            m_pManager->FreeRecord(m_pRecord);
            m_pManager->Release();
        }
        m_pManager = nullptr;
        m_pRecord = nullptr;
    }

    AnimationMgr* m_pManager = nullptr;
    AnimRecord* m_pRecord = nullptr;
};

}  // namespace

IComponent* CreateAnimation() { return new (std::nothrow) CAnimation; }

}  // namespace graphics3d
