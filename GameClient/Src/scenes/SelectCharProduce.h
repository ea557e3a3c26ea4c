// The camera producers of the selection stage: each plays the stage camera along an animated camera
// model, state by state, each state with its field of view from a ".fov" file and its frames from the
// model's ".act" file. Mode 1 walks to the creation stage and then finishes, mode 2 views the slots,
// mode 3 views the character being created.
// Without a "Model" service (a stage that draws nothing) a producer still runs its states, each for a
// fixed time, so that the scene's flow stays the same.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "Common/Component.h"
#include "Common/ComponentRef.h"
#include "Common/Interface/Animation.h"
#include "Common/Interface/AnimationMgr.h"
#include "Common/Interface/Model.h"
#include "Common/Interface/Rectangle.h"
#include "Common/Math3D.h"
#include "Platform/WinTypes.h"

class Camera;

namespace Produce {
constexpr BYTE MODE_WALK = 1;    // CCameraOnlyProduce
constexpr BYTE MODE_SELECT = 2;  // CSelectCameraProduce
constexpr BYTE MODE_MAKE = 3;    // CMakeCameraProduce
constexpr char WALK_CAMERA[] = "stage_cameraonly";
constexpr char SELECT_CAMERA[] = "stage_select_camera";
constexpr char MAKE_CAMERA[] = "stage_make_camera";
constexpr char WALK_FOV[] = "Object/stage_cameraonly.fov";
constexpr char SELECT_FOV[] = "Object/stage_select_camera.fov";
constexpr char MAKE_FOV[] = "Object/stage_make_camera.fov";
constexpr char FOLDER[] = "Object";
// The walk's other animated pieces, drawn in this order.
constexpr const char* WALK_MODELS[4] = {"stage_door", "cut_16_clo", "stage_ch_v1", "stage_ch_v2"};
constexpr BYTE NO_SLOT = 255;
constexpr float NEAR_PLANE = 0.7f;
constexpr int WALK_MUSIC_KIND = 0;
constexpr int WALK_MUSIC_TRACK = 3;
constexpr int BAR_HEIGHT_800 = 105;
constexpr int BAR_HEIGHT_OTHER = 133;
constexpr DWORD BAR_COLOUR = 0xFF000000;
// Creation camera: normal and zoomed view, with their field-of-view entries.
constexpr WORD MAKE_STATE_NORMAL = 3;
constexpr WORD MAKE_STATE_ZOOMED = 2;
constexpr int MAKE_FOV_NORMAL = 2;
constexpr int MAKE_FOV_ZOOMED = 1;
}  // namespace Produce

// One action of a produce model: the frames of a state, with the animation that holds them. The
// record's handle is the animation's, so a model plays it as any other record.
struct ProduceAction {
    AnimRecord record;
    Animation* pAnimation;
};

// An animated stage model with its actions by state.
class CProduceModel {
public:
    CProduceModel() = default;
    CProduceModel(const CProduceModel&) = delete;
    CProduceModel& operator=(const CProduceModel&) = delete;

    // "folder/name.mod", its ".act" and its ".ani"; 0 when any of them is missing.
    BOOL Load(const char* szFolder, const char* szName);
    // Reads ".act" lines into the action map (keys already present keep their first record).
    void ReadActions(const std::string& text);
    // The action of the state becomes current (null when the state has none); its time starts at 0.
    void SetAction(int nKey);
    // The model's animated matrix at its time; without a model the identity, after the check.
    Matrix4 AnimatedMatrix() const;

    ComponentRef<Model> m_pModel;
    ComponentRef<Animation> m_pAnimation;
    const ProduceAction* m_pAction = nullptr;
    DWORD m_dwTime = 0;
    std::map<int, ProduceAction> m_mapAction;
};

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

    // The camera's field of view from the fov table entry (kept, with a log line, past the table).
    void SetFovEntry(int nEntry);
    // Reads whitespace-separated numbers (words of at most 7 characters) into the fov table.
    static BOOL ReadFovTable(const char* szFile, std::vector<DWORD>* pTable);

    BYTE GetMode() const { return m_btMode; }
    WORD GetState() const { return m_wState; }
    BOOL IsActive() const { return m_bActive; }
    int GetFovEntry() const { return m_nFovEntry; }
    int GetActionCount() const { return m_nActionCount; }
    const CProduceModel& GetCameraModel() const { return m_CameraModel; }
    const std::vector<DWORD>& GetFovTable() const { return m_vecFov; }

    Matrix4 m_mStage;

protected:
    // The steps the three modes share; 0 when the camera model or the fov file fails.
    BOOL InitCommon(const char* szCameraModel, IComponent* pCamera, BYTE btMode, const char* szFov);
    // Camera := the camera model's animated matrix x the stage matrix, applied.
    void PlaceCamera();
    // Moves the camera model's time on; true when its action has played out.
    bool CameraActionPlayed(DWORD dwElapsed);

    Camera* m_pCamera = nullptr;
    CProduceModel m_CameraModel;
    WORD m_wState = 0;
    int m_bActive = 0;
    int m_nActionCount = 0;
    std::vector<DWORD> m_vecFov;
    DWORD m_dwTime = 0;
    BYTE m_btMode = 0;
    int m_nFovEntry = -1;
};

class CCameraOnlyProduce : public CSelectCharProduce {
public:
    BOOL Init(const char* szCameraModel, IComponent* pCamera) override;
    void SetState(WORD wState) override;
    int Update(DWORD dwElapsed) override;
    void Render() override;

    int GetBarHeight() const { return m_nTopBar; }
    const CProduceModel& GetWalkModel(int i) const { return m_aModel[i]; }

private:
    CProduceModel m_aModel[4];  // stage_door, cut_16_clo, stage_ch_v1, stage_ch_v2
    ComponentRef<Rectangle> m_apBar[2];
    int m_nTopBar = 0;
    int m_nBottomBar = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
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
