#pragma once
// How the colour and vector models hand their shaders to the display-list
// cache without depending on the canvases: a palette colour registers its
// gradient shader, shared texture data its texture shader, and both remove
// them again by canvas-object id. The canvas layer installs the one
// implementation at static initialisation.

#include "core/geometry/VS_RGBA.h"

class CM_Color;
class QImage;

class VS_CanvasObjRegisterIntrf {
public:
    virtual ~VS_CanvasObjRegisterIntrf() = default;
    virtual void AddGradientCanvasObj(VS_CanvasObjId id, CM_Color* colour) = 0;
    // The texture shader of the image (the shader keeps its own copy of the
    // pixels); a second call for the id replaces the image, keeping the tiling.
    virtual void AddTextureCanvasObj(VS_CanvasObjId id, const QImage& image) = 0;
    virtual void DestroyAllCanvasObj(VS_CanvasObjId id) = 0;
    virtual void SetTile(VS_CanvasObjId id, bool tile) = 0;

    // The installed implementation; null before the canvas layer is loaded.
    static inline VS_CanvasObjRegisterIntrf* _instance = nullptr;
};
