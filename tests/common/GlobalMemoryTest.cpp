/*
 * Tests the GlobalMemory allocator: its counts of live blocks and bytes, its alignment, its
 * refusals on request, and the classes that allocate through it by deriving from
 * CGlobalMemoryObject. GlobalMemory is one object shared by the whole process, so tests compare
 * its counts with a reading taken at their start, and those that set a failure limit lift it again
 * on leaving.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "Common/GlobalMemory.h"

namespace {

// Lifts the limit in its destructor, so allocations in later tests work however the test body
// ends.
struct FailAfterReset {
    ~FailAfterReset() { GlobalMemory.SetFailAfter(-1); }
};

TEST(GlobalMemory, CountsLiveBlocksAndBytes) {
    const size_t blocks = GlobalMemory.GetLiveBlocks(), bytes = GlobalMemory.GetLiveBytes();
    void* a = GlobalMemory.Alloc(10);
    void* b = GlobalMemory.Alloc(20);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::memset(a, 0xab, 10);
    std::memset(b, 0xcd, 20);
    EXPECT_EQ(GlobalMemory.GetLiveBlocks(), blocks + 2);
    EXPECT_EQ(GlobalMemory.GetLiveBytes(), bytes + 30);
    GlobalMemory.Free(a);
    EXPECT_EQ(GlobalMemory.GetLiveBlocks(), blocks + 1);
    EXPECT_EQ(GlobalMemory.GetLiveBytes(), bytes + 20);
    GlobalMemory.Free(b);
    GlobalMemory.Free(nullptr);
    EXPECT_EQ(GlobalMemory.GetLiveBlocks(), blocks);
    EXPECT_EQ(GlobalMemory.GetLiveBytes(), bytes);
}

TEST(GlobalMemory, BlocksAreAlignedAndZeroSizeIsABlock) {
    void* a = GlobalMemory.Alloc(0);
    void* b = GlobalMemory.Alloc(0);
    void* c = GlobalMemory.Alloc(3);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    for (void* p : {a, b, c}) EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);
    for (void* p : {a, b, c}) GlobalMemory.Free(p);
}

TEST(GlobalMemory, RefusesAfterTheGivenNumberSucceed) {
    FailAfterReset reset;
    // Done before a limit is set, so it is the size that gets refused, and none of the two
    // permitted allocations is used up.
    EXPECT_EQ(GlobalMemory.Alloc(SIZE_MAX), nullptr);
    // With 2, a and b succeed and further requests get null until -1 turns the limit off.
    GlobalMemory.SetFailAfter(2);
    void* a = GlobalMemory.Alloc(8);
    void* b = GlobalMemory.Alloc(8);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(GlobalMemory.Alloc(8), nullptr);
    EXPECT_EQ(GlobalMemory.Alloc(8), nullptr);
    GlobalMemory.SetFailAfter(-1);
    void* c = GlobalMemory.Alloc(8);
    EXPECT_NE(c, nullptr);
    for (void* p : {a, b, c}) GlobalMemory.Free(p);
}

int g_nConstructed = 0;
int g_nDestructed = 0;

struct CPooled : CGlobalMemoryObject {
    CPooled() { ++g_nConstructed; }
    virtual ~CPooled() { ++g_nDestructed; }
    char payload[100] = {};
};

// Larger than its base, so the byte count shows that the full derived size was requested, not
// sizeof(CPooled).
struct CPooledDerived : CPooled {
    char more[50] = {};
};

TEST(GlobalMemory, ObjectsComeFromGlobalMemory) {
    g_nConstructed = g_nDestructed = 0;
    const size_t bytes = GlobalMemory.GetLiveBytes();
    CPooled* base = new CPooledDerived;
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(GlobalMemory.GetLiveBytes(), bytes + sizeof(CPooledDerived));
    delete base;  // through the virtual destructor, back to GlobalMemory
    EXPECT_EQ(GlobalMemory.GetLiveBytes(), bytes);
    // The derived object runs the base constructor and destructor once each.
    EXPECT_EQ(g_nConstructed, 1);
    EXPECT_EQ(g_nDestructed, 1);
}

TEST(GlobalMemory, RefusedNewYieldsNullWithoutConstructor) {
    FailAfterReset reset;
    g_nConstructed = 0;
    const size_t blocks = GlobalMemory.GetLiveBlocks();
    // With 0, the very next allocation is refused. Both forms of new must then give null and skip
    // the constructor, which would otherwise run on a null address.
    GlobalMemory.SetFailAfter(0);
    CPooled* refused = new CPooled;
    CPooled* refusedNothrow = new (std::nothrow) CPooled;
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(refusedNothrow, nullptr);
    EXPECT_EQ(g_nConstructed, 0);
    EXPECT_EQ(GlobalMemory.GetLiveBlocks(), blocks);
}

}  // namespace
