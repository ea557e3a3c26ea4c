// The package "UInterface": the GUI component.
#include "CUInterface.h"

namespace {

IComponent* CreateUInterface() { return new (std::nothrow) gui::CUInterface(); }

const ComponentInfo kComponents[] = {
    {"UInterface", CreateUInterface},
    {nullptr, nullptr},
};

}  // namespace

VD_DEFINE_PACKAGE(kComponents, nullptr)
