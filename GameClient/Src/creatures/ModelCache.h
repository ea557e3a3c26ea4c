// The model caches: one "Model" per key, loaded once and shared by every creature that shows it, under
// one of two rules of who holds the model.
#pragma once
#include <cstddef>
#include <map>
#include <type_traits>
#include <utility>

#include "Common/Component.h"
#include "Common/Interface/Model.h"
#include "base/ErrLog.h"

// The cache holds each model's only reference and the creatures borrow the pointer, until the scene
// gives them all back (ReleaseAll) at the points it chooses.
struct SceneReleases {};
// The cache holds no reference of its own: each holder holds one, and the last holder to give its model
// back erases the entry.
struct LastHolderErases {};

// 메모리 할당 실패
inline constexpr char MODEL_NO_MEMORY[] = "\xb8\xde\xb8\xf0\xb8\xae \xc7\xd2\xb4\xe7 \xbd\xc7\xc6\xd0";

template <class Key, class Rule>
class ModelCache {
    static_assert(std::is_same_v<Rule, SceneReleases> || std::is_same_v<Rule, LastHolderErases>);
    static constexpr bool HOLDERS_HOLD = std::is_same_v<Rule, LastHolderErases>;

public:
    // The key's model, with one more reference for the holder under LastHolderErases. On a miss a new
    // "Model" is handed to load(Model&) -> bool, which loads it and logs its own failure, and is entered
    // when load succeeds; szNoModel (unless null) is logged when none can be made. Null when there is
    // no model; an entry without one logs "pModel". The lines name the caller's place.
    template <class Load>
    Model* Take(const LogPlace& place, const Key& key, const char* szNoModel, Load&& load) {
        auto it = m_map.find(key);
        if (it != m_map.end()) {
            Model* pModel = it->second;
            if (!pModel) WriteAssertLog(place.szFile, place.nLine, "%s", "pModel");
            if constexpr (HOLDERS_HOLD) _ComponentReference(pModel);
            return pModel;
        }
        Model* pModel = MakeComponentAs<Model>("Model");
        if (!pModel) {
            if (szNoModel) WriteAssertLog(place.szFile, place.nLine, "!\"%s\"", szNoModel);
            return nullptr;
        }
        if (!load(*pModel)) {
            pModel->Release();
            return nullptr;
        }
        m_map.emplace(key, pModel);
        return pModel;
    }

    // Gives a holder's reference back; the last holder first erases the key's entry of that model.
    // False when the last holder found no such entry.
    bool Release(const Key& key, Model* pModel) {
        static_assert(HOLDERS_HOLD, "the scene gives these models back, not their users");
        if (!pModel) return true;
        bool bFound = true;
        if (pModel->GetRefCount() <= 1) {
            auto it = m_map.find(key);
            bFound = it != m_map.end() && it->second == pModel;
            if (bFound) m_map.erase(it);
        }
        pModel->Release();
        return bFound;
    }

    // Releases every model once and empties the cache.
    void ReleaseAll() {
        static_assert(!HOLDERS_HOLD, "the holders give these models back");
        std::map<Key, Model*> mapModel;
        mapModel.swap(m_map);
        for (auto& entry : mapModel)
            if (entry.second) entry.second->Release();
    }

    // Enters the model as it is, a null one too; a key already present keeps its entry.
    void Enter(const Key& key, Model* pModel) { m_map.emplace(key, pModel); }
    void Erase(const Key& key) { m_map.erase(key); }

    // The key's model, without a reference; null when there is none.
    Model* Find(const Key& key) const {
        auto it = m_map.find(key);
        return it == m_map.end() ? nullptr : it->second;
    }
    // Read as the map they are.
    size_t size() const { return m_map.size(); }
    bool empty() const { return m_map.empty(); }
    size_t count(const Key& key) const { return m_map.count(key); }

private:
    // Plain pointers: the cache gives nothing back by itself, not even at exit.
    std::map<Key, Model*> m_map;
};
