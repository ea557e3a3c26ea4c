/*
 * Loads a creature's model and animation from two files with one stem, makes its shadow, and logs
 * failures under the place the caller hands in.
 */
#include "creatures/CachedModel.h"

#include "Common/Component.h"
#include "Common/Interface/Model.h"
#include "Common/Interface/Shadow.h"
#include "base/ErrLog.h"

namespace {

// 그림자 초기화 실패
constexpr char SHADOW_INIT_FAILED[] = "\xb1\xd7\xb8\xb2\xc0\xda \xc3\xca\xb1\xe2\xc8\xad \xbd\xc7\xc6\xd0";

}  // namespace

bool CachedModelFiles::operator()(Model& model) const {
    if (!model.Load(szFolder, (strStem + ".mod").c_str())) {
        if (szLoadFailed) WriteAssertLog(place.szFile, place.nLine, "!\"%s\"", szLoadFailed);
        return false;
    }
    if (bResetAnimation) model.ResetAnimation();
    // The result is not looked at: a model whose animation file fails still counts as loaded.
    model.LoadAnimation(szFolder, (strStem + ".ani").c_str());
    return true;
}

Shadow* MakeOwnShadow(const LogPlace& place, int nType, int nOption) {
    Shadow* pShadow = MakeComponentAs<Shadow>("Shadow");
    if (!pShadow) return nullptr;
    if (nType) pShadow->SetType(nType);
    if (pShadow->Init(nOption)) return pShadow;
    WriteAssertLog(place.szFile, place.nLine, "!\"%s\"", SHADOW_INIT_FAILED);
    // Gives back the reference from MakeComponentAs; on success that reference passes to the
    // caller.
    pShadow->Release();
    return nullptr;
}

// Only reports: the field keeps its value and the caller carries on.
void AssertUnset(const LogPlace& place, bool bEmpty, const char* szText) {
    if (!bEmpty) WriteAssertLog(place.szFile, place.nLine, "%s", szText);
}
