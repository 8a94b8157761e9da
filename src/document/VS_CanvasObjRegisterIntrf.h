#pragma once
// The registry through which colours and texture images give the canvas its
// shaders. The canvas layer installs its implementation at start-up; until
// then (and in programs without a canvas) a registry that does nothing
// answers, so colours can always call through _instance without a null test.

#include "core/VS_RGBA.h"

class CM_Color;
class CM_TextureImage;

class VS_CanvasObjRegisterIntrf {
public:
    virtual ~VS_CanvasObjRegisterIntrf();

    // A gradient shader for the colour, registered under the id.
    virtual void AddGradientCanvasObj(VS_CanvasObjId id, CM_Color* color) = 0;
    // A texture shader for the image, registered under the id.
    virtual void AddTextureCanvasObj(VS_CanvasObjId id, CM_TextureImage* image) = 0;
    // Removes every canvas object registered under the id.
    virtual void DestroyAllCanvasObj(VS_CanvasObjId id) = 0;
    // Sets the tiling of the texture shader under the id, if there is one.
    virtual void SetTile(VS_CanvasObjId id, bool tile) = 0;

    // Never null. Installing an implementation replaces the one before (it is
    // not deleted); installing null restores the registry that does nothing.
    static VS_CanvasObjRegisterIntrf* _instance;
    static void Install(VS_CanvasObjRegisterIntrf* registry);
};

// The registry used while no canvas is linked: every call is ignored.
class VS_NullCanvasObjRegister : public VS_CanvasObjRegisterIntrf {
public:
    void AddGradientCanvasObj(VS_CanvasObjId, CM_Color*) override {}
    void AddTextureCanvasObj(VS_CanvasObjId, CM_TextureImage*) override {}
    void DestroyAllCanvasObj(VS_CanvasObjId) override {}
    void SetTile(VS_CanvasObjId, bool) override {}
    static VS_NullCanvasObjRegister* Get();
};

// A fresh canvas object id.
inline VS_CanvasObjId VS_NewCanvasObjId()
{
    return VS_CanvasObjIdFriend::CreateCanvasObjId(VS_CanvasObjIdFriend::GetUniqueId());
}
