/*
 * Registers the package's components as name and factory pairs, in a table closed by a null pair.
 */
#include "Graphics3D.h"

namespace {

const ComponentInfo s_aComponents[] = {
    {"Model", graphics3d::CreateModel},
    {"Rectangle", graphics3d::CreateRectangle},
    {"Light", graphics3d::CreateLight},
    {"Animation", graphics3d::CreateAnimation},
    {"Shadow", graphics3d::CreateShadow},
    {"Billboard", graphics3d::CreateBillboard},
    {nullptr, nullptr},
};

}  // namespace

VD_DEFINE_PACKAGE(s_aComponents, nullptr)
