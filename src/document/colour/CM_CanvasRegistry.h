#pragma once
// The canvas-object registry as the colour model reaches it. Until the
// canvas layer installs its registry (and in programs without one) a
// registry that ignores every call stands in, so colours and texture images
// never meet a null registry.

#include "core/base/VS_CanvasObjRegisterIntrf.h"

class VS_NullCanvasObjRegister : public VS_CanvasObjRegisterIntrf {
public:
    void AddGradientCanvasObj(VS_CanvasObjId, CM_Color*) override {}
    void AddTextureCanvasObj(VS_CanvasObjId, const QImage&) override {}
    void DestroyAllCanvasObj(VS_CanvasObjId) override {}
    void SetTile(VS_CanvasObjId, bool) override {}
    static VS_NullCanvasObjRegister* Get();
};

// The installed registry, or the one that ignores every call.
VS_CanvasObjRegisterIntrf* CM_CanvasRegistry();

// A fresh canvas object id.
inline VS_CanvasObjId VS_NewCanvasObjId()
{
    return VS_CanvasObjIdFriend::CreateCanvasObjId(VS_CanvasObjIdFriend::GetUniqueId());
}
