// A test package without an unload hook.
#include "TestComponent.h"

namespace {

class CTestB : public ITestComponent {
public:
    CTestB() { _ComponentReference(this); }
    int GetValue() override { return TEST_VALUE_B; }
};

IComponent* CreateB() { return new CTestB; }

const ComponentInfo g_aComponent[] = {{"TestB", CreateB}, {nullptr, nullptr}};

}  // namespace

VD_DEFINE_PACKAGE(g_aComponent, nullptr)
