/*
 * Publishes the World component's factory by name through the package's table.
 */
#include "Common/Component.h"

namespace world {
IComponent* CreateWorld();
}

namespace {

// New entries go before the null pair, which ends the table.
const ComponentInfo s_aComponents[] = {
    {"World", world::CreateWorld},
    {nullptr, nullptr},
};

}  // namespace

VD_DEFINE_PACKAGE(s_aComponents, nullptr)
