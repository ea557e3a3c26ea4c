#include "creatures/CachedModel.h"

#include "Common/Component.h"
#include "Common/Interface/Model.h"
#include "Common/Interface/Shadow.h"
#include "app/ErrLog.h"

namespace {

// 메모리 할당 실패 / 그림자 초기화 실패
constexpr char NO_MEMORY[] = "\xb8\xde\xb8\xf0\xb8\xae \xc7\xd2\xb4\xe7 \xbd\xc7\xc6\xd0";
constexpr char SHADOW_INIT_FAILED[] = "\xb1\xd7\xb8\xb2\xc0\xda \xc3\xca\xb1\xe2\xc8\xad \xbd\xc7\xc6\xd0";

}  // namespace

Model* TakeCachedModel(ModelCache& cache, DWORD dwKey, const CachedModelFiles& files, bool* pbLoaded) {
    *pbLoaded = false;
    auto it = cache.find(dwKey);
    if (it != cache.end()) {
        Model* pModel = it->second;
        if (!pModel) {
            LOG_ASSERT(pModel);
            return nullptr;
        }
        _ComponentReference(pModel);
        return pModel;
    }
    Model* pModel = MakeComponentAs<Model>("Model");
    if (!pModel) {
        LOG_ASSERT_MSG(NO_MEMORY);
        return nullptr;
    }
    if (!pModel->Load(files.szFolder, (files.strStem + ".mod").c_str())) {
        if (files.szLoadFailed) LOG_ASSERT_MSG(files.szLoadFailed);
        pModel->Release();
        return nullptr;
    }
    if (files.bResetAnimation) pModel->ResetAnimation();
    pModel->LoadAnimation(files.szFolder, (files.strStem + ".ani").c_str());
    cache.emplace(dwKey, pModel);
    *pbLoaded = true;
    return pModel;
}

void ReleaseCachedModel(ModelCache& cache, DWORD dwKey, Model** ppModel) {
    Model* pModel = *ppModel;
    if (!pModel) return;
    if (pModel->GetRefCount() <= 1) cache.erase(dwKey);
    pModel->Release();
    *ppModel = nullptr;
}

Shadow* MakeOwnShadow(int nType, int nOption) {
    Shadow* pShadow = MakeComponentAs<Shadow>("Shadow");
    if (!pShadow) return nullptr;
    if (nType) pShadow->SetType(nType);
    if (pShadow->Init(nOption)) return pShadow;
    LOG_ASSERT_MSG(SHADOW_INIT_FAILED);
    pShadow->Release();
    return nullptr;
}

void AssertUnset(bool bEmpty, const char* szText) {
    if (!bEmpty) WriteAssertLog(LOG_SOURCE, __LINE__, "%s", szText);
}
