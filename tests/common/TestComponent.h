// The interface of the components that the test packages make.
#pragma once
#include "Common/Component.h"

class ITestComponent : public IComponent {
public:
    // Which package and kind made it.
    virtual int GetValue() = 0;
};

// Values the test packages' kinds answer with.
enum { TEST_VALUE_A = 1, TEST_VALUE_SHARED = 2, TEST_VALUE_B = 3 };
