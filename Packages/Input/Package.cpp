// The package "Input": the input component.
#include <new>

#include "CInput.h"

namespace {

IComponent* CreateInput() { return new (std::nothrow) CInput(); }

const ComponentInfo kComponents[] = {
    {"Input", CreateInput},
    {nullptr, nullptr},
};

}  // namespace

VD_DEFINE_PACKAGE(kComponents, nullptr)
