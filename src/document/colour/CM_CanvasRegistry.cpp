#include "document/colour/CM_CanvasRegistry.h"

namespace {
constinit VS_NullCanvasObjRegister s_nullRegistry;

// Installed when this library loads; the canvas layer, loaded after it,
// replaces it with the real registry.
const bool s_installed = [] {
    if (!VS_CanvasObjRegisterIntrf::_instance)
        VS_CanvasObjRegisterIntrf::_instance = &s_nullRegistry;
    return true;
}();
} // namespace

VS_NullCanvasObjRegister* VS_NullCanvasObjRegister::Get()
{
    return &s_nullRegistry;
}

VS_CanvasObjRegisterIntrf* CM_CanvasRegistry()
{
    VS_CanvasObjRegisterIntrf* r = VS_CanvasObjRegisterIntrf::_instance;
    return r ? r : &s_nullRegistry;
}
