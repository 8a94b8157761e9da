#include "document/VS_CanvasObjRegisterIntrf.h"

VS_CanvasObjRegisterIntrf::~VS_CanvasObjRegisterIntrf() = default;

namespace {
// Constant-initialised, so colours made during static initialisation of
// other libraries already find it.
constinit VS_NullCanvasObjRegister s_nullRegistry;
} // namespace

VS_NullCanvasObjRegister* VS_NullCanvasObjRegister::Get()
{
    return &s_nullRegistry;
}

constinit VS_CanvasObjRegisterIntrf* VS_CanvasObjRegisterIntrf::_instance = &s_nullRegistry;

void VS_CanvasObjRegisterIntrf::Install(VS_CanvasObjRegisterIntrf* registry)
{
    _instance = registry ? registry : &s_nullRegistry;
}
