// The model caches of program lifetime: gs_mapBodyModel, the body-part and equipment models the
// characters share, and g_BodyMgr, a loader thread that loads queued model requests once each and shares
// them through a cache of its own. Nothing in the client queues a request; the thread only polls.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "Common/ComponentRef.h"
#include "Common/Interface/Model.h"
#include "Common/Thread.h"
#include "Platform/WinTypes.h"
#include "creatures/ModelCache.h"

// File name -> model. Filled and emptied by the characters, which hold the references.
extern ModelCache<std::string, LastHolderErases> gs_mapBodyModel;

// A request, made with plain new by its requester and deleted by the loader once served.
struct BodyModelRequest {
    IComponent** ppResult = nullptr;  // where the loader writes the model (with a reference of its own)
    char szFolder[128] = {};
    char szSubFolder[128] = {};
    std::string strFile;              // the cache key
};

class CBodyMgr : public IThread {
public:
    CBodyMgr() = default;
    ~CBodyMgr() override;

    // The loop: takes the oldest request, polling every millisecond and every ten when idle. Returns 1.
    int Run() override;
    void OnGameStart() {}
    // Queues a request for the loader thread.
    void AddRequest(BodyModelRequest* pRequest);
    // Releases the loader cache's references and empties it (the game scene's end and exit).
    void ReleaseModels();
    // Releases the cache and stops the thread, waiting waits x waitMs for it; false (and an assertion
    // line) when it did not end in time, and it is then left running on this object.
    bool Shutdown(int nWaits = 4, int nWaitMs = 500);

    // For tests.
    size_t GetCacheSize();
    size_t GetQueueSize();
    Model* FindCached(const std::string& strFile);

private:
    void Load(BodyModelRequest* pRequest);

    std::map<std::string, ComponentRef<Model>> m_mapModel;
    std::vector<BodyModelRequest*> m_vecRequest;
    CCriticalSection m_csQueue;
    CCriticalSection m_csCache;
};

// Lives to the end of the process, so that a loader left running after a timed-out stop still has
// its object.
extern CBodyMgr& g_BodyMgr;

// Starts the loader thread; called once start-up has succeeded.
bool StartBodyMgr();
// Releases its cache and stops the thread; called at the beginning of shutdown.
void StopBodyMgr();
