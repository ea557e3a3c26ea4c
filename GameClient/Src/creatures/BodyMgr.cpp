/*
 * Runs a loader thread that takes model requests from a queue, loads a file on a cache miss and
 * answers later requests for it from the cache. One lock guards the queue and another the cache;
 * the two are never held together, and files load outside both. Requests belong to the manager
 * once queued.
 */
#include "creatures/BodyMgr.h"

#include <mutex>

#include "Common/Interface/Model.h"
#include "base/ErrLog.h"
#include "Platform/System.h"

ModelCache<std::string, LastHolderErases> gs_mapBodyModel;
CBodyMgr& g_BodyMgr = *new CBodyMgr;

namespace {

constexpr DWORD POLL_MS = 1;
constexpr DWORD IDLE_MS = 10;
constexpr char LOAD_FAILED[] = "!szFile";
constexpr char STOP_FAILED[] = "!\"the model loader did not stop\"";

// The requester's own reference to a cached model.
void Hand(BodyModelRequest* pRequest, Model* pModel) {
    // A request without a result pointer only fills the cache.
    if (!pRequest->ppResult) return;
    // Load calls this under the cache lock, so ReleaseModels cannot drop the cache's reference
    // before the requester has its own.
    _ComponentReference(pModel);
    *pRequest->ppResult = pModel;
}

}  // namespace

CBodyMgr::~CBodyMgr() {
    ReleaseModels();
    if (!Stop()) WriteAssertLog(LOG_SOURCE, __LINE__, "%s", STOP_FAILED);
    std::lock_guard lock(m_csQueue);
    for (BodyModelRequest* pRequest : m_vecRequest) delete pRequest;
    m_vecRequest.clear();
}

int CBodyMgr::Run() {
    while (!IsStopRequested()) {
        Platform::Sleep(POLL_MS);
        BodyModelRequest* pRequest = nullptr;
        {
            // The lock covers only the taking, so AddRequest does not wait while a file loads.
            std::lock_guard lock(m_csQueue);
            if (!m_vecRequest.empty()) {
                pRequest = m_vecRequest.front();
                m_vecRequest.erase(m_vecRequest.begin());
            }
        }
        if (pRequest) {
            Load(pRequest);
            // Deleted whether or not the load worked; after a failure *ppResult is left as the
            // requester set it.
            delete pRequest;
        } else {
            // An idle round sleeps 1 + 10 ms, while waiting requests are taken with only the 1 ms
            // pause between them.
            Platform::Sleep(IDLE_MS);
        }
    }
    return 1;
}

void CBodyMgr::AddRequest(BodyModelRequest* pRequest) {
    if (!pRequest) return;
    std::lock_guard lock(m_csQueue);
    m_vecRequest.push_back(pRequest);
}

void CBodyMgr::Load(BodyModelRequest* pRequest) {
    {
        std::lock_guard lock(m_csCache);
        // The key is the file name alone: a request for the same name in another folder gets the
        // model already cached.
        auto it = m_mapModel.find(pRequest->strFile);
        if (it != m_mapModel.end()) {
            Hand(pRequest, it->second.Get());
            return;
        }
    }
    ComponentRef<Model> pModel(MakeComponentAs<Model>("Model"));
    if (!pModel) return;
    const std::string strPath = std::string(pRequest->szSubFolder) + "/" + pRequest->strFile;
    if (!pModel->Load(pRequest->szFolder, strPath.c_str())) {
        // Failures are not cached, so the next request for this file tries the disk again.
        WriteAssertLog(LOG_SOURCE, __LINE__, "%s", LOAD_FAILED);
        return;
    }
    std::lock_guard lock(m_csCache);
    // The cache keeps the reference MakeComponent gave; the requester gets one of its own.
    Hand(pRequest, pModel.Get());
    m_mapModel[pRequest->strFile] = std::move(pModel);
}

void CBodyMgr::ReleaseModels() {
    // Given back outside the lock, when the taken map ends.
    std::map<std::string, ComponentRef<Model>> mapModel;
    // Locals end in reverse order, so the lock opens before the map declared above it releases its
    // models; swapping the two declarations would release them under the lock.
    std::lock_guard lock(m_csCache);
    mapModel.swap(m_mapModel);
}

bool CBodyMgr::Shutdown(int nWaits, int nWaitMs) {
    ReleaseModels();
    if (Stop(nWaits, nWaitMs)) return true;
    WriteAssertLog(LOG_SOURCE, __LINE__, "%s", STOP_FAILED);
    return false;
}

size_t CBodyMgr::GetCacheSize() {
    std::lock_guard lock(m_csCache);
    return m_mapModel.size();
}

size_t CBodyMgr::GetQueueSize() {
    std::lock_guard lock(m_csQueue);
    return m_vecRequest.size();
}

// The pointer comes without a reference, so it holds only as long as the cache keeps the entry.
Model* CBodyMgr::FindCached(const std::string& strFile) {
    std::lock_guard lock(m_csCache);
    auto it = m_mapModel.find(strFile);
    return it == m_mapModel.end() ? nullptr : it->second.Get();
}

bool StartBodyMgr() { return g_BodyMgr.Start(); }

void StopBodyMgr() { g_BodyMgr.Shutdown(); }
