/*
 * Keeps a table of drawings keyed by drawing key, renders a thumbnail for each and draws the
 * visible ones into the canvas, one layer per call. A key is resolved through the current project
 * to its scene and then to its drawing. The element made from it carries the scene's palette list,
 * which later renders and draws reuse. Changes to membership, layer or visibility invalidate the
 * attached canvas, while the two Check methods only re-render thumbnails and report whether they
 * did. A table owns its elements, and an element owns its thumbnail but not its drawing.
 */
#include "exposuresheet/lighttable/DS_StaticLightTableControl.h"

#include "exposuresheet/thumbnails/CThumbnailDrawingMgr.h"

#include "canvas/software/SR_BitMapCanvas.h"
#include "core/settings/PR_Preferences.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "render/CCanvas.h"
#include "render/GR_DrawingDecorators.h"
#include "render/frame/SR_BitMapRenderer.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_ColorTransform.h"

// Takes ownership of the thumbnail, which may be null at first. The drawing and the palette list
// are only pointed at, so both must outlive their use here.
DS_StaticLightTableElement::DS_StaticLightTableElement(AS_DopeSheetDrawingObj* drawing, const AS_DrawingKey& key,
                                                       CThumbnail* thumbnail, const UT_String& name,
                                                       unsigned long colour, bool visible,
                                                       const GR_DrawingObjModif& stamp, unsigned layer,
                                                       const CM_PaletteList* palettes)
    : m_thumbnail(thumbnail), m_drawing(drawing), m_key(key), m_name(name), m_stamp(stamp), m_colour(colour),
      m_visible(visible), m_layer(layer), m_palettes(palettes)
{
}

DS_StaticLightTableElement::~DS_StaticLightTableElement()
{
    // Only the thumbnail is deleted, as the drawing belongs to its level.
    delete m_thumbnail;
    m_thumbnail = nullptr;
    m_drawing = nullptr;
}

namespace {

// The drawing object behind a drawing when it is loaded (loading it on first
// use), else null.
GR_DrawingObj* loadedObject(AS_DopeSheetDrawingObj* drawing)
{
    // The cast gives null for a drawing object of another kind, so callers treat that case like a
    // missing drawing.
    return drawing ? dynamic_cast<GR_DrawingObj*>(drawing->GetDrawingObj()) : nullptr;
}

} // namespace

// One canvas and one renderer are built here and reused for every thumbnail this control renders.
DS_StaticLightTableControl::DS_StaticLightTableControl()
    : m_thumbCanvas(std::make_unique<SR_BitMapCanvasQImage>()),
      m_thumbRenderer(std::make_unique<SR_BitMapRenderer>(false, false, false, false, true, true, false))
{
    m_thumbCanvas->SetBackground(VS_RGBA(255, 255, 255, 255));
}

DS_StaticLightTableControl::~DS_StaticLightTableControl()
{
    // The map holds plain pointers, so clearing it alone would leak the elements and their
    // thumbnails.
    for (auto& [key, element] : m_elements)
        delete element;
    m_elements.clear();
    m_canvas = nullptr;
}

// Does nothing until a canvas is attached, so the table can be filled and changed before then.
void DS_StaticLightTableControl::Refresh_Canvas()
{
    if (m_canvas)
        m_canvas->Invalidate();
}

// Returns null when no project is open. The lookup runs afresh on each call, so no scene pointer
// is kept here.
CDopeSheetObj* DS_StaticLightTableControl::SceneOf(const AS_DrawingKey& key)
{
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    return project ? project->GetDopeSheet(key.GetDopeSheetId()) : nullptr;
}

// Searches the scene's levels for the key's common level id. The first match decides: its answer
// for the drawing id is returned even if null, and later levels are not tried.
AS_DopeSheetDrawingObj* DS_StaticLightTableControl::DrawingOf(const AS_DrawingKey& key)
{
    CDopeSheetObj* scene = SceneOf(key);
    if (!scene)
        return nullptr;
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    for (int i = 0; i < order->GetSize(); ++i) {
        // Levels that hold no drawings fail this cast and are passed over.
        auto* level = dynamic_cast<AS_DrawingLevelObj*>(order->GetLevelPtr(static_cast<unsigned>(i)));
        if (level && level->GetCommonLevelId() == key.GetCommonLevelId())
            return level->GetDrawing(key.GetDrawingId());
    }
    return nullptr;
}

// The caller owns the returned thumbnail. The element's current thumbnail is left alone, so a
// caller replacing it must delete the old one.
CThumbnail* DS_StaticLightTableControl::RenderThumbnail(const DS_StaticLightTableElement& element,
                                                        const CM_PaletteList* palettes)
{
    auto* thumbnail = new CThumbnail();
    // The table holds drawings of any scene: each is rendered in its own
    // scene's colours, not the current scene's.
    thumbnail->CreateThumbnail(m_thumbCanvas.get(), m_thumbRenderer.get(), element.m_drawing, element.m_colour,
                               kThumbnailWidth, kThumbnailHeight, palettes, SceneOf(element.m_key));
    return thumbnail;
}

// Returns null for a null drawing or for a key already in the table. The table owns the element it
// returns, which starts on the underlay layer.
DS_StaticLightTableElement* DS_StaticLightTableControl::Add_Element(AS_DopeSheetDrawingObj* drawing,
                                                                    const AS_DrawingKey& key, const UT_String& name,
                                                                    unsigned long colour,
                                                                    const CM_PaletteList* palettes, bool visible)
{
    if (!drawing)
        return nullptr;
    // Built without a thumbnail because rendering reads the drawing, colour and key from the
    // element itself. The unique_ptr keeps ownership until the table has accepted the element.
    auto element = std::make_unique<DS_StaticLightTableElement>(drawing, key, nullptr, name, colour, visible,
                                                                GR_DrawingObjModif(),
                                                                DS_StaticLightTableElement::kUnderlay, palettes);
    element->m_thumbnail = RenderThumbnail(*element, palettes);
    // Records the modification counter that goes with this thumbnail, so the next
    // CheckDrawingUpdate skips the drawing unless it has changed since.
    if (GR_DrawingObj* object = loadedObject(drawing))
        element->m_stamp = object->GetModifCounter();
    // emplace leaves an existing entry untouched. For a duplicate key the new element and its
    // thumbnail are freed on return, and the canvas is not refreshed.
    const auto [where, inserted] = m_elements.emplace(key, element.get());
    if (!inserted)
        return nullptr;
    Refresh_Canvas();
    return element.release();
}

// Looks up the drawing's name and its scene's palettes from the key alone, and adds the drawing as
// visible. Returns null if the scene or the drawing can't be found.
DS_StaticLightTableElement* DS_StaticLightTableControl::Add_Element(const AS_DrawingKey& key, unsigned long colour)
{
    AS_DopeSheetDrawingObj* drawing = DrawingOf(key);
    CDopeSheetObj* scene = SceneOf(key);
    if (!drawing || !scene)
        return nullptr;
    return Add_Element(drawing, key, drawing->GetName(), colour, scene->GetPalList(), true);
}

DS_StaticLightTableElement* DS_StaticLightTableControl::Find(const AS_DrawingKey& key) const
{
    const auto found = m_elements.find(key);
    return found != m_elements.end() ? found->second : nullptr;
}

bool DS_StaticLightTableControl::Remove_Element(const AS_DrawingKey& key)
{
    const auto found = m_elements.find(key);
    if (found == m_elements.end())
        return false;
    // The element goes first, while the iterator still reaches it. Erasing by iterator needs no
    // further look at the key, which may be a reference into the deleted element.
    delete found->second;
    m_elements.erase(found);
    Refresh_Canvas();
    return true;
}

void DS_StaticLightTableControl::RemoveAll()
{
    for (auto& [key, element] : m_elements)
        delete element;
    m_elements.clear();
    Refresh_Canvas();
}

// Re-renders the thumbnail of an element that is still in the table. The palette argument is
// ignored.
void DS_StaticLightTableControl::AttachDetach_Drawing(DS_StaticLightTableElement* element, const CM_PaletteList*)
{
    if (!element || !Find(element->m_key))
        return;
    // The element's own palette list: the one of the scene it was taken from.
    CThumbnail* fresh = RenderThumbnail(*element, element->m_palettes);
    // The old thumbnail is deleted only once the new one exists, so the element is not left
    // pointing at freed memory.
    delete element->m_thumbnail;
    element->m_thumbnail = fresh;
    Refresh_Canvas();
}

void DS_StaticLightTableControl::OverUnderLayAll(bool overlay)
{
    for (auto& [key, element] : m_elements)
        element->m_layer = overlay ? DS_StaticLightTableElement::kOverlay : DS_StaticLightTableElement::kUnderlay;
    Refresh_Canvas();
}

void DS_StaticLightTableControl::ShowHideAll(bool show)
{
    for (auto& [key, element] : m_elements)
        element->m_visible = show;
    Refresh_Canvas();
}

void DS_StaticLightTableControl::ShowHideCurrent(const AS_DrawingKey& key)
{
    DS_StaticLightTableElement* element = Find(key);
    if (!element)
        return;
    element->m_visible = !element->m_visible;
    Refresh_Canvas();
}

// Also shows the keyed drawing if it was hidden. With A hidden and B and C visible, passing A
// leaves only A visible; a key that isn't in the table hides everything.
void DS_StaticLightTableControl::HideAllOthers(const AS_DrawingKey& key)
{
    for (auto& [k, element] : m_elements)
        element->m_visible = k == key;
    Refresh_Canvas();
}

// Re-renders the thumbnails whose drawing has changed and returns true if there was at least one.
// It doesn't refresh the canvas, so repainting is left to the caller.
bool DS_StaticLightTableControl::CheckDrawingUpdate()
{
    bool rendered = false;
    for (auto& [key, element] : m_elements) {
        GR_DrawingObj* object = loadedObject(element->m_drawing);
        // Tests for a difference, not for a larger counter. With a stamp of 4 and a counter of 4
        // the element is skipped; a counter of 5 renders it once and the stamp becomes 5.
        if (!object || object->GetModifCounter() == element->m_stamp)
            continue;
        CThumbnail* fresh = RenderThumbnail(*element, element->m_palettes);
        delete element->m_thumbnail;
        element->m_thumbnail = fresh;
        element->m_stamp = object->GetModifCounter();
        rendered = true;
    }
    return rendered;
}

// The colour id is ignored: each element with a loadable drawing is rendered again, whichever
// colour changed. Stamps stay as they are, since the drawings themselves are not what changed.
bool DS_StaticLightTableControl::CheckColorUpdate(const CM_ColorId_t&)
{
    bool rendered = false;
    for (auto& [key, element] : m_elements) {
        if (!loadedObject(element->m_drawing))
            continue;
        CThumbnail* fresh = RenderThumbnail(*element, element->m_palettes);
        delete element->m_thumbnail;
        element->m_thumbnail = fresh;
        rendered = true;
    }
    return rendered;
}

// Draws the visible elements of the given layer only, so underlays and overlays take separate
// calls.
void DS_StaticLightTableControl::InternalDraw(CGraphicOps& ops, unsigned layer)
{
    if (m_elements.empty())
        return;
    // The wash lives on this stack frame while ops holds a pointer to it, so the previous
    // transform has to be put back before returning.
    GR_GraphicOpsWashColorTransform wash(0.7f);
    GR_GraphicOpsColorTransform* previous = nullptr;
    // Read once, so that setting and restoring the transform depend on the same answer even if the
    // preference changes.
    const bool washed = PR_Preferences::GetInstance()->m_enableSLTShade;
    if (washed)
        previous = ops.SetColorTransform(&wash);
    for (auto& [key, element] : m_elements) {
        if (!element->m_visible || element->m_layer != layer)
            continue;
        // In the colours of the drawing's own scene (its palette styles), not
        // the edited scene's: the table holds drawings of any scene.
        const AS_DopeSheetId sceneId = ops.GetSceneId();
        const CM_PaletteList* before = ops.AttachPalettes(element->m_palettes, key.GetDopeSheetId());
        // An element without a drawing object or a decorator draws nothing, but control still
        // reaches the palette restore below.
        if (GR_DrawingObj* object = element->m_drawing
                                        ? dynamic_cast<GR_DrawingObj*>(element->m_drawing->GetLoadedDrawingObj())
                                        : nullptr)
            if (GR_DrawingObjDecoratorBase* decorator = GR_DrawingObjDecoratorFactory::GetDecorator(object))
                decorator->Draw(ops);
        // Puts back both the palettes and the scene id, which was saved before the attach replaced
        // it. Without this the next element and the caller would go on with this drawing's
        // colours.
        ops.AttachPalettes(before, sceneId);
    }
    if (washed)
        ops.SetColorTransform(previous);
}

// Registers a maker, not an instance: each call of the maker builds a new, empty control.
void DS_InstallStaticLightTable()
{
    CStaticLightTableInterface::InstallMaker(
        []() -> CStaticLightTableInterface* { return new DS_StaticLightTableControl(); });
}
