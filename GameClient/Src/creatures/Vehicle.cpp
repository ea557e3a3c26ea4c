/*
 * Sets up a mount, keeps its sound and action in step with its position, and draws it with a model
 * shared by type. Init checks its inputs, places the mount, then makes the sound, the model and
 * the action in that order. Update feeds position and wading into the action and takes the frame
 * from its clock; Render draws that frame. Since the model is shared, its animation and transform
 * have to be set again for each mount.
 */
#include "creatures/Vehicle.h"

#include <iterator>
#include <string>

#include "Common/Interface/World.h"
#include "base/ErrLog.h"
#include "creatures/ModelCache.h"

namespace {

// Vehicle 모델을 읽어 올수 없습니다.
constexpr char NO_VEHICLE_MODEL[] =
    "Vehicle \xb8\xf0\xb5\xa8\xc0\xbb \xc0\xd0\xbe\xee \xbf\xc3\xbc\xf6 \xbe\xf8\xbd\xc0\xb4\xcf\xb4\xd9.";
// 모델 읽기 실패
constexpr char MODEL_LOAD_FAILED[] = "\xb8\xf0\xb5\xa8 \xc0\xd0\xb1\xe2 \xbd\xc7\xc6\xd0";
// 연기
constexpr char SMOKE_EFFECT[] = "\xbf\xac\xb1\xe2";

constexpr char VEHICLE_FOLDER[] = "Vehicle";
// Mount types 1 to 3 by row; any other type shows the first.
constexpr const char* VEHICLE_MODEL_NAMES[] = {"horse_1", "horse_2", "horse_3"};
constexpr DWORD NUM_VEHICLE_MODELS = std::size(VEHICLE_MODEL_NAMES);

// Mount type -> model, for the whole program; each mount holds one reference.
ModelCache<DWORD, LastHolderErases> s_mapVehicleModel;

const char* VehicleModelName(DWORD dwType) {
    // Types count from 1 and rows from 0, so type 2 gives "horse_2". Type 0 and types above 3 are
    // logged and fall back to the first row.
    if (dwType >= 1 && dwType <= NUM_VEHICLE_MODELS) return VEHICLE_MODEL_NAMES[dwType - 1];
    WriteAssertLog(LOG_SOURCE, __LINE__, "%s", "dwType < 6 && dwType >= 0");
    return VEHICLE_MODEL_NAMES[0];
}

}  // namespace

CVehicle::~CVehicle() {
    ReleaseModel();
    m_pSound.Reset();
    m_pActionMgr.reset();
}

Model* CVehicle::TakeModel(DWORD dwType) {
    // The type's name (and the line for an unknown type) only for a type not cached yet.
    const std::string strFile = s_mapVehicleModel.count(dwType) ? "" : std::string(VehicleModelName(dwType)) + ".mod";
    return s_mapVehicleModel.Take(LOG_PLACE, dwType, MODEL_NO_MEMORY, [&](Model& model) {
        if (model.Load(VEHICLE_FOLDER, strFile.c_str())) return true;
        LOG_ASSERT_MSG(MODEL_LOAD_FAILED);
        return false;
    });
}

// Detach hands the pointer over to the cache, so the reference is given back through it and not by
// the member.
void CVehicle::ReleaseModel() { s_mapVehicleModel.Release(m_dwType, m_pModel.Detach()); }

BOOL CVehicle::Init(World* pWorld, int nValue, const InfoVehicle* pData) {
    m_pWorld = pWorld;
    if (!pData) {
        LOG_ASSERT(pData);
        return 0;
    }
    if (!m_pWorld) {
        LOG_ASSERT(m_pWorld);
        return 0;
    }
    m_nValue = nValue;
    m_dwType = pData->wType;
    m_strName.clear();

    // Half a cell is added to reach the centre: cell 12, 7 becomes 12.5, 7.5. The height is asked
    // for afterwards because it depends on this position.
    m_vPosition = Vector3(static_cast<float>(pData->x) + 0.5f, static_cast<float>(pData->y) + 0.5f, 0.0f);
    m_vPosition.z = m_pWorld->GetHeight(&m_vPosition);
    m_vPrevPosition = m_vPosition;
    m_nRiderKind = pData->nRiderKind;
    m_qRotation = Vector3(0.0f, 1.0f, 0.0f).GetQuaternion();

    m_pSound.Reset(MakeComponentAs<SoundObject3D>("SoundObject3D"));
    if (!m_pSound) {
        LOG_ASSERT(m_pSound);
        return 0;
    }
    m_pSound->SetPosition(m_vPosition);

    ReleaseModel();
    m_pModel.Reset(TakeModel(m_dwType));
    if (!m_pModel) {
        LOG_ASSERT_MSG(NO_VEHICLE_MODEL);
        return 0;
    }

    m_pActionMgr.reset(new CVehicleAction);
    if (!m_pActionMgr) {
        LOG_ASSERT(m_pActionMgr);
        return 0;
    }
    // Has to come first: it creates the record that the setters below fill and GetAction returns.
    m_pActionMgr->Init(m_pModel);
    m_pActionMgr->SetKind(m_nRiderKind);
    m_pActionMgr->SetVehicleType(static_cast<WORD>(m_dwType));
    // The pointer is fetched once. Later motion changes rewrite the record in place, so the mount
    // sees them without asking again.
    m_pAction = m_pActionMgr->GetAction();
    m_pActionMgr->SetSound(m_pSound);
    return 1;
}

int CVehicle::Update(DWORD dwElapsedMs) {
    LOG_ASSERT(m_pWorld);
    LOG_ASSERT(m_pModel);
    LOG_ASSERT(m_pActionMgr);
    if (m_pSound) m_pSound->SetPosition(m_vPosition);
    // The action's Update reads the animation length from this model, which another mount of the
    // same type may have set to its own animation.
    if (m_pModel) m_pModel->SetAnimation(m_pAction);
    if (m_pActionMgr) {
        // Set before the action's Update, whose footsteps depend on it. A height of exactly 0 is
        // not wading.
        m_pActionMgr->m_bWading = m_vPosition.z < 0.0f ? 1 : 0;
        m_pActionMgr->Update(dwElapsedMs);
        m_nFrame = static_cast<int>(m_pActionMgr->m_dwClock);
    }
    return 1;
}

int CVehicle::Render() {
    LOG_ASSERT(m_pWorld);
    LOG_ASSERT(m_pModel);
    if (!m_pModel) return 0;
    m_pModel->SetTransform(m_vPosition, m_qRotation);
    m_pModel->SetAnimation(m_pAction);
    return m_pModel->Render(static_cast<DWORD>(m_nFrame), 1, 1);
}

void CVehicle::PlaySmoke(const Vector3& vPosition) {
    if (m_pWorld) m_pWorld->PlayEffectAt(SMOKE_EFFECT, vPosition);
}
