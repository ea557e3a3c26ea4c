// The model caches' two rules, on real models: the holders hold the references and the last one erases
// the entry, or the cache holds them until the scene gives them all back.
#include <string>

#include "creatures/ModelCache.h"
#include "CreatureTestSupport.h"
#include "GltfWriter.h"

namespace creatures_test {
namespace {

const std::string BOX_MODEL = gltf::BoxFile({-1, -1, 0}, {1, 1, 2});

class ModelCacheTest : public ::testing::Test {
protected:
    ModelCacheTest() {
        m_dir.Write("Kinds/a.mod", BOX_MODEL);
        m_dir.Write("Kinds/b.mod", BOX_MODEL);
    }

    // Loads "Kinds/<key>.mod", counting the loads; a missing file logs "load failed".
    template <class Cache>
    Model* Take(Cache& cache, const std::string& key) {
        return cache.Take(LOG_PLACE, key, MODEL_NO_MEMORY, [&](Model& model) {
            ++m_nLoads;
            if (model.Load("Kinds", (key + ".mod").c_str())) return true;
            LOG_ASSERT_MSG("load failed");
            return false;
        });
    }

    CreatureFolder m_dir;
    int m_nLoads = 0;
};

TEST_F(ModelCacheTest, EachHolderHoldsOneReferenceAndTheLastOneErasesTheEntry) {
    ModelCache<std::string, LastHolderErases> cache;
    Model* first = Take(cache, "a");
    ASSERT_NE(first, nullptr);
    Model* second = Take(cache, "a");
    EXPECT_EQ(first, second);
    EXPECT_EQ(m_nLoads, 1);
    EXPECT_EQ(first->GetRefCount(), 2);
    EXPECT_EQ(cache.Find("a"), first);

    EXPECT_TRUE(cache.Release("a", first));
    EXPECT_EQ(cache.count("a"), 1u);
    EXPECT_EQ(second->GetRefCount(), 1);
    EXPECT_TRUE(cache.Release("a", second));
    EXPECT_TRUE(cache.empty());

    // The next holder loads the model again.
    Model* third = Take(cache, "a");
    EXPECT_EQ(m_nLoads, 2);
    EXPECT_TRUE(cache.Release("a", third));
    EXPECT_TRUE(cache.Release("a", nullptr));
    EXPECT_EQ(m_dir.ErrLog(), "");
}

TEST_F(ModelCacheTest, TheCacheHoldsTheOnlyReferenceUntilTheSceneGivesThemBack) {
    ModelCache<std::string, SceneReleases> cache;
    Model* a = Take(cache, "a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Take(cache, "a"), a);
    EXPECT_NE(Take(cache, "b"), a);
    EXPECT_EQ(m_nLoads, 2);
    EXPECT_EQ(a->GetRefCount(), 1);  // borrowed by both takers
    _ComponentReference(a);
    cache.ReleaseAll();
    EXPECT_TRUE(cache.empty());
    EXPECT_EQ(a->GetRefCount(), 1);
    a->Release();
    EXPECT_NE(Take(cache, "b"), nullptr);
    EXPECT_EQ(m_nLoads, 3);
    cache.ReleaseAll();
    EXPECT_EQ(m_dir.ErrLog(), "");
}

TEST_F(ModelCacheTest, FailedLoadsEmptyEntriesAndStrangeModelsLeaveTheCacheAsItWas) {
    ModelCache<std::string, LastHolderErases> cache;
    EXPECT_EQ(Take(cache, "missing"), nullptr);
    EXPECT_EQ(m_dir.CountAssert("!\"load failed\""), 1);
    EXPECT_TRUE(cache.empty());

    // An entry without a model gives none and says so.
    cache.Enter("empty", nullptr);
    EXPECT_EQ(Take(cache, "empty"), nullptr);
    EXPECT_EQ(m_dir.CountAssert("pModel"), 1);
    EXPECT_EQ(m_nLoads, 1);
    cache.Erase("empty");

    // A last holder whose model is not the key's entry leaves that entry alone.
    Model* a = Take(cache, "a");
    ModelCache<std::string, LastHolderErases> other;
    Model* stranger = Take(other, "b");
    EXPECT_FALSE(cache.Release("a", stranger));
    EXPECT_EQ(cache.Find("a"), a);
    other.Erase("b");
    EXPECT_TRUE(cache.Release("a", a));
    EXPECT_TRUE(cache.empty());
}

}  // namespace
}  // namespace creatures_test
