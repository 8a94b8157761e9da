#pragma once
// The render context that every draw, hit test and coordinate conversion
// receives: the camera chain of the view (projection, view and model
// matrices), the window in device pixels, the conversion matrices derived from
// them (computed lazily behind dirty bits), the palette list and scene through
// which colour ids resolve, the active colour transform, the pick mode, a few
// renderer flags, and a renderer part made by the factory the renderers install.
//
// Spaces: model (the drawing's own points), world (the scene), device (window
// pixels, y down) and normalised device (-1..+1, y up). Matrices follow
// VS_Matrix: points are row vectors, A × B applies A first. Conversions run in
// float, the precision of the matrices.

#include "core/base/AS_DopeSheetId.h"
#include "core/geometry/UT_Rect.h"
#include "core/geometry/VS_Matrix.h"
#include "core/geometry/VS_RGBA.h"
#include "document/colour/CM_ColorDefs.h"
#include "vector/geometry/GR_Geometry.h"

#include <cstdint>

class CGraphicOps;
class CM_PaletteList;
class GR_GraphicOpsColorTransform;
class GR_PickingColorTransform;

// The renderers' part of a render context (canvas, adaptor, view). Matrix
// changes of the context are handed on to it.
class CGraphicOpsInteractIntrf {
public:
    virtual ~CGraphicOpsInteractIntrf();
    virtual void SetModelMatrix(const VS_Matrix& m) = 0;
    virtual VS_Matrix GetModelMatrix() const = 0;
    virtual void SetProjectionMatrix(const VS_Matrix& m) = 0;
    virtual VS_Matrix GetProjectionMatrix() const = 0;
    virtual void SetViewMatrix(const VS_Matrix& m) = 0;
    virtual VS_Matrix GetViewMatrix() const = 0;
    // The view's pan and zoom in normalised device space.
    virtual VS_Matrix GetGrabberMatrix() = 0;

    CGraphicOps* GetGraphicOps() const { return m_graphicOps; }
    void SetGraphicOps(CGraphicOps* ops) { m_graphicOps = ops; }

protected:
    CGraphicOps* m_graphicOps = nullptr;
};

// Makes, copies and deletes renderer parts. The renderers install theirs in
// m_instance; until then a part that only keeps its matrices is used. A part
// may be deleted by another factory than the one that made it (a context made
// before the renderers installed theirs), so DeleteGraphicOpsRend deletes
// through the part's virtual destructor.
class GraphicOpsAbstrFactory {
public:
    virtual ~GraphicOpsAbstrFactory();
    virtual CGraphicOpsInteractIntrf* CreateGraphicOpsRend(CGraphicOps* ops) = 0;
    virtual CGraphicOpsInteractIntrf* CopyGraphicOpsRend(CGraphicOps* ops, CGraphicOpsInteractIntrf* other) = 0;
    // Copies the values of src into dst, the back pointer included.
    virtual void CopyGraphicOpsRendValues(CGraphicOpsInteractIntrf* dst, const CGraphicOpsInteractIntrf* src) = 0;
    // Null is ignored.
    virtual void DeleteGraphicOpsRend(CGraphicOpsInteractIntrf* part) = 0;

    // The installed factory, or the matrix-keeping one when none is installed.
    static GraphicOpsAbstrFactory& Instance();
    static GraphicOpsAbstrFactory* m_instance;
};

// The factory in force until the renderers install theirs: its parts keep the
// three matrices and answer an identity grabber.
class GR_NullGraphicOpsFactory : public GraphicOpsAbstrFactory {
public:
    CGraphicOpsInteractIntrf* CreateGraphicOpsRend(CGraphicOps* ops) override;
    CGraphicOpsInteractIntrf* CopyGraphicOpsRend(CGraphicOps* ops, CGraphicOpsInteractIntrf* other) override;
    void CopyGraphicOpsRendValues(CGraphicOpsInteractIntrf* dst, const CGraphicOpsInteractIntrf* src) override;
    void DeleteGraphicOpsRend(CGraphicOpsInteractIntrf* part) override;
};

class CGraphicOps {
public:
    enum PickMode : int32_t {
        NoPicking = 0,
        PickSceneObjects = 1,  // pickable objects of a scene view
        PickToolPass = 2,      // the tools' picking passes
        PickToolPassAlt = 4
    };

    // Which cached result must be recomputed.
    enum DirtyBit : uint8_t {
        DirtyViewPort = 0x01,
        DirtyViewPortInv = 0x02,
        DirtyModelInv = 0x04,
        DirtyWorld2Device = 0x08,
        DirtyDevice2World = 0x10,
        DirtyModel2Device = 0x20,
        DirtyDevice2Model = 0x40,
        DirtyDiscretization = 0x80
    };

    CGraphicOps();
    CGraphicOps(const CGraphicOps& other);
    CGraphicOps& operator=(const CGraphicOps& other);
    ~CGraphicOps();

    // ---- matrices and window ----
    void SetProjectionMatrix(const VS_Matrix& m);
    void SetViewMatrix(const VS_Matrix& m);
    void SetModelMatrix(const VS_Matrix& m);
    const VS_Matrix& GetProjectionMatrix() const { return m_projectionMatrix; }
    const VS_Matrix& GetViewMatrix() const { return m_viewMatrix; }
    const VS_Matrix& GetModelMatrix() const { return m_modelMatrix; }
    // World to device.
    const VS_Matrix& GetMatrix() const;
    // Device to world.
    const VS_Matrix& GetInvMatrix() const;
    void SetWindowCoord(const UT_Rect& r);
    void SetWindowCoord(int x0, int y0, int x1, int y1);
    const UT_Rect& GetWindowCoord() const { return m_windowCoord; }
    // The 2D transform applies in model space before the current model matrix.
    void TransformModel(const GR_Matrix2x3& a);

    // ---- conversions ----
    void WorldToDevice(const VS_Vector& in, VS_Vector& out) const;
    void WorldToDevice(const GR_Point2d& in, GR_Point2d& out) const;
    // The box around the four converted corners.
    void WorldToDevice(const GR_Box2d& in, GR_Box2d& out) const;
    void DeviceToWorld(const VS_Vector& in, VS_Vector& out) const;
    void DeviceToWorld(const UT_Point& in, GR_Point2d& out) const;
    void DeviceToWorld(const GR_Vector2d& in, GR_Vector2d& out) const;
    double DeviceToWorld(double length) const;
    void ModelToDevice(const GR_Point2d& in, GR_Point2d& out) const;
    void ModelToDevice(const GR_Point2d& in, UT_Point& out) const;
    void ModelToDevice(const GR_Box2d& in, GR_Box2d& out) const;
    void ModelToDevice(const GR_Vector2d& in, GR_Vector2d& out) const;
    double ModelToDevice(double length) const;
    // Device points land on the plane of the model (the depth of its origin).
    void DeviceToModel(const UT_Point& in, GR_Point2d& out) const;
    void DeviceToModel(const GR_Point2d& in, GR_Point2d& out) const;
    void DeviceToModel(const GR_Vector2d& in, GR_Vector2d& out) const;
    double DeviceToModel(double length) const;
    // A 2D transform given in device space, expressed in model space.
    void DeviceToModel(const GR_Matrix2x3& in, GR_Matrix2x3& out) const;
    // A transform given in world space, expressed in model space.
    void WorldToModel(const VS_Matrix& in, VS_Matrix& out) const;
    // The normalised device point with the view's pan and zoom undone.
    void DeviceToUnzoomedNormalizedDevice(const GR_Point2d& in, GR_Point2d& out) const;

    // ---- colour ----
    // Returns the previous palette list.
    const CM_PaletteList* AttachPalettes(const CM_PaletteList* palettes, const AS_DopeSheetId& sceneId);
    const CM_PaletteList* GetPalettes() const { return m_palettes; }
    const AS_DopeSheetId& GetSceneId() const { return m_sceneId; }
    // The colour object and style of an id in the attached scene; an empty
    // answer when no palette list is attached.
    CM_StylizedColor GetColor(const CM_ColorId_t& id) const;
    // A palette colour through the active transform.
    VS_RGBA ApplyColor(const CM_ColorId_t& id);
    // A packed colour (red in the low byte) through the active transform. In a
    // pick mode it answers the current picking colour instead, or opaque black
    // (the background, which names no object) when no picking transform is
    // installed.
    VS_RGBA ApplyColor(unsigned long packed);
    // Installs a transform (not owned) and returns the previous one.
    GR_GraphicOpsColorTransform* SetColorTransform(GR_GraphicOpsColorTransform* t);
    GR_GraphicOpsColorTransform* GetColorTransform() const { return m_colorTransform; }
    bool IsDefaultColorTransform() const;
    GR_PickingColorTransform* GetPickingTransform() const;
    // The normal transform every new context starts with; made on first use
    // and alive until exit.
    static GR_GraphicOpsColorTransform* GetDefaultColorTransform();

    // ---- other ----
    void SetRenderMode(bool drawingView) { m_renderMode = drawingView; }
    bool IsInDrawingMode() const { return m_renderMode; }
    // 1.25 device pixels per model unit, at most 4.
    double GetDiscretizationScale() const;
    CGraphicOpsInteractIntrf* RendPart() const { return m_rendPart; }
    // Set while a flattened group is drawn (by VS_Canvas::BeginFlatten): the
    // renderers then draw the group from its front shape to its back one.
    bool GetFlatten() const { return m_flattening; }
    void SetFlatten(bool on) { m_flattening = on; }
    // The draw mode is the draw context; 4 asks texture fills to shade their
    // region instead of painting images.
    int32_t GetDrawMode() const { return m_drawContext; }
    void SetDrawMode(int32_t mode) { m_drawContext = mode; }
    uint8_t GetDirtyMask() const { return m_dirty; }
    const VS_Vector& GetModelOriginDevice() const;

    // Kept for the renderers and tools, which give them their meaning.
    PickMode m_pickMode = NoPicking;
    bool m_renderMode = true;
    int32_t m_drawContext = 0;
    bool m_drawOutlines = false;
    bool m_flattening = false;
    bool m_drawingShadow = false;
    bool m_shadedFills = true;

private:
    void computeViewPortMat() const;
    void computeViewPortMatInv() const;
    void computeWorld2DeviceMat() const;
    void computeDevice2WorldMat() const;
    void computeModel2DeviceMat() const;
    void computeDevice2ModelMat() const;
    void computeModelMatrixInv() const;
    void calcDiscretizationScale() const;
    static float vectorLength(const VS_Matrix& m, float x, float y);

    mutable uint8_t m_dirty = 0xFF;
    CGraphicOpsInteractIntrf* m_rendPart = nullptr;
    UT_Rect m_windowCoord{-100, -100, 100, 100};
    mutable VS_Matrix m_viewPortMat;
    mutable VS_Matrix m_viewPortMatInv;
    VS_Matrix m_projectionMatrix;
    VS_Matrix m_viewMatrix;
    VS_Matrix m_modelMatrix;
    mutable VS_Matrix m_modelMatrixInv;
    mutable VS_Matrix m_world2DeviceMat;
    mutable VS_Matrix m_device2WorldMat;
    mutable VS_Matrix m_model2DeviceMat;
    mutable VS_Matrix m_device2ModelMat;
    GR_GraphicOpsColorTransform* m_colorTransform = nullptr;
    const CM_PaletteList* m_palettes = nullptr;
    AS_DopeSheetId m_sceneId = -1;
    mutable double m_discretizationScale = 0.0;
    mutable VS_Vector m_modelOriginDevice;
};

// Installs a colour transform for a scope. Each Set saves the transform active
// at that moment, and the destructor reinstalls the last one saved: after two
// Sets that is the transform the first Set installed.
class GR_ColorTransformAutoSetter {
public:
    explicit GR_ColorTransformAutoSetter(CGraphicOps& ops) : m_ops(ops) {}
    GR_ColorTransformAutoSetter(const GR_ColorTransformAutoSetter&) = delete;
    GR_ColorTransformAutoSetter& operator=(const GR_ColorTransformAutoSetter&) = delete;
    ~GR_ColorTransformAutoSetter();

    void Set(GR_GraphicOpsColorTransform* t);

private:
    CGraphicOps& m_ops;
    GR_GraphicOpsColorTransform* m_saved = nullptr;
    bool m_hasSaved = false;
};
