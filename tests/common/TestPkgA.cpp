// A test package with a kind made fresh each time and a shared instance that the unload hook ends.
#include "Common/GlobalMemory.h"
#include "TestComponent.h"

namespace {

class CTestA : public ITestComponent, public CGlobalMemoryObject {
public:
    CTestA() { _ComponentReference(this); }
    int GetValue() override { return TEST_VALUE_A; }
};

class CTestShared : public ITestComponent, public CGlobalMemoryObject {
public:
    CTestShared() { _ComponentReference(this); }
    int GetValue() override { return TEST_VALUE_SHARED; }
};

CTestShared* g_pShared = nullptr;  // holds the package's own reference

IComponent* CreateA() { return new CTestA; }

IComponent* CreateShared() {
    if (!g_pShared) g_pShared = new CTestShared;
    if (!g_pShared) return nullptr;
    _ComponentReference(g_pShared);
    return g_pShared;
}

void Unload() {
    if (!g_pShared) return;
    CTestShared* shared = g_pShared;
    g_pShared = nullptr;
    shared->Release();
}

const ComponentInfo g_aComponent[] = {{"TestA", CreateA}, {"TestShared", CreateShared}, {nullptr, nullptr}};

}  // namespace

VD_DEFINE_PACKAGE(g_aComponent, Unload)
