#pragma once
// The static light table's state: drawings the animator pinned, from any
// scene and element, drawn faintly under (layer 0) or over (layer 1) the
// drawing being edited. The drawing view owns one through the views'
// light-table interface and draws it; the exposure sheet's strip lists and
// edits its entries. Nothing of it is stored with the project.
//
// Entries are kept in key order, which is also the order they are drawn in,
// whatever order the strip shows them in.

#include "document/drawings/AS_DrawingKey.h"
#include "core/strings/UT_String.h"
#include "document/colour/CM_ColorDefs.h"
#include "vector/drawing/GR_DrawingObj.h"
#include "views/canvas/CStaticLightTableInterface.h"

#include <map>
#include <memory>

class AS_DopeSheetDrawingObj;
class CDopeSheetObj;
class CM_PaletteList;
class CThumbnail;
class SR_BitMapCanvasQImage;
class SR_BitMapRenderer;

// One drawing on the light table.
class DS_StaticLightTableElement {
public:
    static constexpr unsigned kUnderlay = 0;
    static constexpr unsigned kOverlay = 1;

    DS_StaticLightTableElement(AS_DopeSheetDrawingObj* drawing, const AS_DrawingKey& key, CThumbnail* thumbnail,
                               const UT_String& name, unsigned long colour, bool visible,
                               const GR_DrawingObjModif& stamp, unsigned layer, const CM_PaletteList* palettes);
    ~DS_StaticLightTableElement();
    DS_StaticLightTableElement(const DS_StaticLightTableElement&) = delete;
    DS_StaticLightTableElement& operator=(const DS_StaticLightTableElement&) = delete;

    CThumbnail* m_thumbnail;
    AS_DopeSheetDrawingObj* m_drawing;
    AS_DrawingKey m_key;
    UT_String m_name;
    GR_DrawingObjModif m_stamp;
    unsigned long m_colour;
    bool m_visible;
    unsigned m_layer;
    const CM_PaletteList* m_palettes;
};

class DS_StaticLightTableControl : public CStaticLightTableInterface {
public:
    static constexpr int kThumbnailWidth = 64;
    static constexpr int kThumbnailHeight = 61;
    using Elements = std::map<AS_DrawingKey, DS_StaticLightTableElement*>;

    DS_StaticLightTableControl();
    ~DS_StaticLightTableControl() override;
    DS_StaticLightTableControl(const DS_StaticLightTableControl&) = delete;
    DS_StaticLightTableControl& operator=(const DS_StaticLightTableControl&) = delete;

    // CStaticLightTableInterface
    void SetCanvas(CCanvas* canvas) override { m_canvas = canvas; }
    void DrawUnderlay(CGraphicOps& ops) override { InternalDraw(ops, DS_StaticLightTableElement::kUnderlay); }
    void DrawOverlay(CGraphicOps& ops) override { InternalDraw(ops, DS_StaticLightTableElement::kOverlay); }
    DS_StaticLightTableControl* GetControl() override { return this; }

    CCanvas* GetCanvas() const { return m_canvas; }
    void Refresh_Canvas();

    // A new visible underlay entry with a fresh thumbnail; null without a
    // drawing or when the key is already on the table.
    DS_StaticLightTableElement* Add_Element(AS_DopeSheetDrawingObj* drawing, const AS_DrawingKey& key,
                                            const UT_String& name, unsigned long colour,
                                            const CM_PaletteList* palettes, bool visible);
    // The drawing the key names in the open project, added visible.
    DS_StaticLightTableElement* Add_Element(const AS_DrawingKey& key, unsigned long colour);
    bool Remove_Element(const AS_DrawingKey& key);
    void RemoveAll();
    // Renders the element's thumbnail again (with its own palettes).
    void AttachDetach_Drawing(DS_StaticLightTableElement* element, const CM_PaletteList* palettes);
    void OverUnderLayAll(bool overlay);
    void ShowHideAll(bool show);
    void ShowHideCurrent(const AS_DrawingKey& key);
    void HideAllOthers(const AS_DrawingKey& key);
    // Renders again the thumbnails whose drawing changed; true when any was.
    bool CheckDrawingUpdate();
    // Renders again every thumbnail whose drawing is loaded; true when any was.
    bool CheckColorUpdate(const CM_ColorId_t& colour);

    const Elements& GetElements() const { return m_elements; }
    DS_StaticLightTableElement* Find(const AS_DrawingKey& key) const;
    int GetContextIndex() const { return m_contextIndex; }
    void SetContextIndex(int index) { m_contextIndex = index; }
    SR_BitMapCanvasQImage* GetThumbnailCanvas() const { return m_thumbCanvas.get(); }
    SR_BitMapRenderer* GetThumbnailRenderer() const { return m_thumbRenderer.get(); }

    // The scene the key names in the open project, or null.
    static CDopeSheetObj* SceneOf(const AS_DrawingKey& key);
    // The drawing the key names in the open project, or null.
    static AS_DopeSheetDrawingObj* DrawingOf(const AS_DrawingKey& key);

private:
    void InternalDraw(CGraphicOps& ops, unsigned layer);
    CThumbnail* RenderThumbnail(const DS_StaticLightTableElement& element, const CM_PaletteList* palettes);

    Elements m_elements;
    CCanvas* m_canvas = nullptr;
    int m_contextIndex = -1;
    std::unique_ptr<SR_BitMapCanvasQImage> m_thumbCanvas;
    std::unique_ptr<SR_BitMapRenderer> m_thumbRenderer;
};

// Makes the drawing views' static light tables this control (called once
// by the exposure sheet's installer).
void DS_InstallStaticLightTable();
