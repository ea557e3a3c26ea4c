// The camera producers of the selection stage: each plays the stage camera state by state. Mode 1
// walks to the creation stage and then finishes, mode 2 views the slots, mode 3 views the character
// being created. The camera and its animated model come with the stage; until then a state lasts a
// fixed time and the field of view is only recorded.
#pragma once
#include <vector>

#include "Common/Component.h"
#include "Platform/WinTypes.h"

namespace Produce {
constexpr BYTE MODE_WALK = 1;    // CCameraOnlyProduce
constexpr BYTE MODE_SELECT = 2;  // CSelectCameraProduce
constexpr BYTE MODE_MAKE = 3;    // CMakeCameraProduce
constexpr char WALK_CAMERA[] = "stage_cameraonly";
constexpr char SELECT_CAMERA[] = "stage_select_camera";
constexpr char MAKE_CAMERA[] = "stage_make_camera";
constexpr BYTE NO_SLOT = 255;
// How long a camera state plays while the camera has no animated model.
constexpr DWORD STATE_MS = 600;
// States of the walk without a camera model.
constexpr int WALK_STATES = 3;
constexpr int WALK_MUSIC_KIND = 0;
constexpr int WALK_MUSIC_TRACK = 3;
// Creation camera: normal and zoomed view, with their field-of-view entries.
constexpr WORD MAKE_STATE_NORMAL = 3;
constexpr WORD MAKE_STATE_ZOOMED = 2;
constexpr int MAKE_FOV_NORMAL = 2;
constexpr int MAKE_FOV_ZOOMED = 1;
}  // namespace Produce

class CSelectCharProduce {
public:
    CSelectCharProduce() = default;
    virtual ~CSelectCharProduce() = default;
    CSelectCharProduce(const CSelectCharProduce&) = delete;
    CSelectCharProduce& operator=(const CSelectCharProduce&) = delete;

    virtual BOOL Init(const char* szCameraModel, IComponent* pCamera);
    virtual void SetState(WORD wState);
    virtual void Noop() {}
    // 0 once the producer has finished.
    virtual int Update(DWORD dwElapsed);
    virtual void Render() {}

    // The camera's field of view from the fov table entry (kept when the table has no such entry).
    void SetFovEntry(int nEntry);

    BYTE GetMode() const { return m_btMode; }
    WORD GetState() const { return m_wState; }
    BOOL IsActive() const { return m_bActive; }
    int GetFovEntry() const { return m_nFovEntry; }

protected:
    // Moves the state time on; true when the current state has played out.
    bool StatePlayed(DWORD dwElapsed);

    IComponent* m_pCamera = nullptr;
    WORD m_wState = 0;
    int m_bActive = 0;
    int m_nActionCount = 0;
    std::vector<DWORD> m_vecFov;
    DWORD m_dwTime = 0;
    DWORD m_dwStateTime = 0;
    int m_nFovEntry = -1;
    BYTE m_btMode = 0;
};

class CCameraOnlyProduce : public CSelectCharProduce {
public:
    BOOL Init(const char* szCameraModel, IComponent* pCamera) override;
    int Update(DWORD dwElapsed) override;
};

class CSelectCameraProduce : public CSelectCharProduce {
public:
    BOOL Init(const char* szCameraModel, IComponent* pCamera) override;
    int Update(DWORD dwElapsed) override;
    // Moves the camera to the view state of the slot and the view flag.
    void SetView();
    // 1 none; slot 0: 6 or 7, slot 1: 4 or 5, slot 2: 2 or 3 (view flag set or clear).
    WORD ViewState() const;

    int m_bView = 0;
    BYTE m_btSlot = Produce::NO_SLOT;
};

class CMakeCameraProduce : public CSelectCharProduce {
public:
    BOOL Init(const char* szCameraModel, IComponent* pCamera) override;
    int Update(DWORD dwElapsed) override;
};
