/*
 * Writes a selection (colours, strokes by layer, text, page elements) to a stream and pastes it
 * back. ReadStream and its readers fill local containers first and hand them over only when whole,
 * so damaged data leaves the caller's content alone. PasteIntoContext then works in a fixed order:
 * bring back colours, load the drawing, find an offset, insert strokes, text and page elements,
 * close the undo mark. Raw pointers change owner on the way: storing strokes frees them, and
 * inserting page elements gives them to the page.
 */
#include "edittools/clipboard/DT_SelectToolClipboard.h"

#include "core/store/CPersistentStore.h"
#include "core/store/DB_Exception.h"
#include "document/colour/CM_PaletteList.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"
#include "vector/pages/GR_PageObj.h"
#include "vector/text/GR_TextLayer.h"
#include "views/tools/DT_ToolContext.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "drawtools/text/DT_TextAccess.h"
#include "edittools/selection/DT_Selection.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/CDopeSheetObj.h"
#include "edittools/pages/DT_PageElementCommands.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

namespace {

// Smallest records, so that counts are checked against the bytes left.
constexpr unsigned kMinColorEntryBytes = 8 + 4;
// At least 4 bytes for the position, 2 for the type and 4 for the stroke count, in the order
// SerializeDrawingSelectionToStore writes them.
constexpr unsigned kMinLayerRecordBytes = 4 + 2 + 4;
constexpr unsigned kMinStrokeRecordBytes = 8;
constexpr unsigned kMinTextRecordBytes = 4;
constexpr unsigned kMinElementRecordBytes = 2;
// Layer positions deeper than this are not made by any editing path.
constexpr std::size_t kMaxPositionDepth = 64;
// The last layer type a drawing can hold.
constexpr int kKnownLayerTypes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 101, 102};

bool isKnownLayerType(int t)
{
    // The values jump from 10 to 101, so a plain range test would let unknown types through.
    for (int k : kKnownLayerTypes)
        if (k == t)
            return true;
    return false;
}

bool isFinite(const GR_Point2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool isFinite(const GR_Matrix2x3& m)
{
    // Three points are enough for an affine map: the origin shows the translation and the unit
    // points add one column each. A bad coefficient shows even where it is multiplied by zero,
    // since infinity times 0 is NaN.
    return isFinite(m.Transform(GR_Point2d(0.0, 0.0))) && isFinite(m.Transform(GR_Point2d(1.0, 0.0))) &&
           isFinite(m.Transform(GR_Point2d(0.0, 1.0)));
}

// A side without a colour is legal and passes.
bool colorIsFinite(const UT_SharedPtr<GR_Color>& c) { return !c || isFinite(c->GetMatrix()); }

// Device vector to drawing units, through two device points.
GR_Vector2d deviceToDrawing(CGraphicOps& ops, int dx, int dy)
{
    // Taking the difference of two converted points cancels the view's translation and leaves its
    // scale and rotation.
    GR_Point2d a, b;
    ops.DeviceToModel(UT_Point(0, 0), a);
    ops.DeviceToModel(UT_Point(dx, dy), b);
    return b - a;
}

bool insideView(CGraphicOps& ops, const GR_Point2d& p, const UT_Rect& view)
{
    GR_Point2d d;
    ops.ModelToDevice(p, d);
    if (!isFinite(d))
        return false;
    // Left and top edges count as inside, right and bottom do not: in a view from 0 to 800, x = 0
    // is in and x = 800 is out.
    return d.x >= view.topLeft.x && d.x < view.bottomRight.x && d.y >= view.topLeft.y && d.y < view.bottomRight.y;
}

// The stream stores each stroke's side colours on their own; the strokes
// that shared one colour object when copied (a zone's boundary, zones of one
// fill) share one again, since fills are told apart by object.
void shareEqualColours(DT_SelectToolClipboard::ContainerMap& strokes)
{
    std::vector<UT_SharedPtr<GR_Color>> seen;
    for (auto& [position, container] : strokes)
        for (GR_StrokeData* d : container.strokes)
            for (int side : {0, 1}) {
                const UT_SharedPtr<GR_Color> c = d->GetColor(side);
                if (!c)
                    continue;
                const auto same = std::find_if(seen.begin(), seen.end(), [&](const UT_SharedPtr<GR_Color>& s) {
                    // The matrix flag is compared as well, so a colour whose matrix was never set
                    // is not merged with one that holds an equal matrix.
                    return s->GetColorID() == c->GetColorID() &&
                           s->IsMatrixInitialized() == c->IsMatrixInitialized() && s->GetMatrix() == c->GetMatrix();
                });
                if (same == seen.end())
                    seen.push_back(c);
                else if (same->get() != c.get())
                    d->SetColor(*same, side);
            }
}

void freeColors(DT_SelectToolClipboard::ColorMap& map)
{
    // The records hold their colours by raw pointer, so dropping an entry without this delete
    // would leak the colour.
    for (auto& [id, info] : map) {
        delete info.m_color;
        info.m_color = nullptr;
    }
    map.clear();
}

void freeTexts(DT_SelectToolClipboard::TextVector& texts)
{
    for (const GR_TextLayer* t : texts)
        delete t;
    texts.clear();
}

void freeElements(DT_DrawingSelection::PageElementContainer& elements)
{
    for (auto& [z, element] : elements.byZOrder())
        delete element;
    elements.clear();
}

} // namespace

// ---------------------------------------------------------------- content

DT_SelectToolClipboard::PasteContent::~PasteContent() { Clear(); }

void DT_SelectToolClipboard::PasteContent::Clear()
{
    // Whatever is still held gets deleted, so code that passes objects on must empty the container
    // first, as ReinsertPageElementFromStore does with the elements.
    freeColors(colors);
    FreeStrokes(strokes);
    types.clear();
    freeTexts(texts);
    freeElements(elements);
}

void DT_SelectToolClipboard::PasteContent::Swap(PasteContent& other)
{
    std::swap(pasteId, other.pasteId);
    std::swap(source, other.source);
    colors.swap(other.colors);
    strokes.swap(other.strokes);
    types.swap(other.types);
    texts.swap(other.texts);
    std::swap(elements, other.elements);
}

void DT_SelectToolClipboard::FreeStrokes(ContainerMap& strokes)
{
    for (auto& [position, container] : strokes)
        for (GR_StrokeData* d : container.strokes)
            delete d;
    strokes.clear();
}

UT_String DT_SelectToolClipboard::GetToolHeader() { return UT_String("DT_SelectTool"); }

// ---------------------------------------------------------------- colours

void DT_SelectToolClipboard::BuildSingleColor(const CM_ColorId_t& id, const CM_PaletteList* palettes,
                                              const AS_DopeSheetId& scene, ColorMap& map)
{
    // Strokes repeat the same ids many times; testing the map first gives each id a single record
    // and one palette lookup.
    if (!palettes || id == CM_ColorId_t(-1) || map.count(id))
        return;
    const CM_StylizedColor sc = palettes->GetColor(scene, id);
    if (!sc.m_color)
        return;
    map.emplace(id, CM_ColorRecoveryInfo(palettes->GetPaletteForColor(id), sc.m_color, sc.m_style));
}

void DT_SelectToolClipboard::BuilSelectionColorMap(const DT_DrawingSelection* selection, ColorMap& map,
                                                   const CM_PaletteList* palettes, const AS_DopeSheetId& scene)
{
    if (!selection)
        return;
    auto add = [&](const UT_SharedPtr<GR_Color>& c) {
        if (c)
            BuildSingleColor(c->GetColorID(), palettes, scene, map);
    };
    for (const auto& [layer, entry] : selection->GetLayers()) {
        for (const GR_Contour* contour : entry.first)
            add(contour->GetInsideColor());
        for (const GR_VectorStroke* stroke : entry.second) {
            add(stroke->GetColor(0));
            add(stroke->GetColor(1));
            const GR_LineStyle& style = stroke->GetLineStyle();
            // Only hairlines and thick lines contribute a line colour; strokes of other types add
            // just their two side colours.
            if (style.GetLineType() == GR_LineStyle::Hairline || style.GetLineType() == GR_LineStyle::ThickLine)
                BuildSingleColor(style.GetColorID(), palettes, scene, map);
        }
    }
}

void DT_SelectToolClipboard::BuilSelectionColorMap(const GR_VectorDrawingObj* drawing, ColorMap& map,
                                                   const CM_PaletteList* palettes, const AS_DopeSheetId& scene)
{
    if (!drawing)
        return;
    for (const GR_LayerNode* n = drawing->GetBottomLayerNode(); n; n = n->GetNextLayerNode())
        for (const GR_VectorStroke* stroke : n->GetLayer()->GetStrokes())
            for (int side = 0; side < 2; ++side)
                if (const UT_SharedPtr<GR_Color>& c = stroke->GetColor(side))
                    BuildSingleColor(c->GetColorID(), palettes, scene, map);
}

void DT_SelectToolClipboard::SerializeColorMap(const ColorMap& map, CPersistentStore& store)
{
    store << uint32_t(map.size());
    for (const auto& [id, info] : map)
        store << id << info;
}

void DT_SelectToolClipboard::ReadColorMap(ColorMap& map, CPersistentStore& store)
{
    ColorMap read;
    try {
        const uint32_t n = store.ReadCount(kMinColorEntryBytes);
        for (uint32_t i = 0; i < n; ++i) {
            CM_ColorId_t id(0);
            store >> id;
            CM_ColorRecoveryInfo info;
            store >> info;
            // When an id comes twice in the stream the first record wins, and the colour just
            // loaded has no owner left.
            if (!read.emplace(id, info).second)
                delete info.m_color;
        }
    } catch (...) {
        // Colours read before the failure still belong to the local map and are freed here; the
        // caller's map has not been touched.
        freeColors(read);
        throw;
    }
    // Each colour now either moves into map or is deleted because map already has the id, so read
    // can go away without freeing anything.
    for (auto& [id, info] : read) {
        if (!map.emplace(id, info).second)
            delete info.m_color;
    }
}

void DT_SelectToolClipboard::RecoverColors(CPersistentStore& store, ColorMap& colors)
{
    // The recovery never replaces an id the project has: those records are
    // dropped before it runs.
    if (CM_PaletteList* palettes = store.GetPalettes()) {
        for (auto it = colors.begin(); it != colors.end();) {
            if (palettes->GetPaletteForColor(it->first)) {
                delete it->second.m_color;
                it = colors.erase(it);
            } else {
                ++it;
            }
        }
        CM_RecoverPalette(palettes, colors, store.GetDopeSheetId());
    }
    // With or without palettes, the records still held are freed and the map comes back empty.
    freeColors(colors);
}

// ---------------------------------------------------------------- strokes

void DT_SelectToolClipboard::CollectLayerTypes(const GR_VectorDrawingObj& drawing, const ContainerMap& containers,
                                               TypeMap& out)
{
    for (const auto& [position, container] : containers) {
        const UT_Node* node = position.GetNode(drawing.GetConstRootnode());
        const auto* layerNode = dynamic_cast<const GR_LayerNode*>(node);
        // A position that leads to a group or to nothing is recorded as General, so each container
        // ends up with a type.
        out[position] = layerNode && layerNode->GetLayer() ? layerNode->GetLayer()->GetType() : GR_Layer::General;
    }
}

void DT_SelectToolClipboard::SerializeDrawingSelectionToStore(ContainerMap& containers, const TypeMap& types,
                                                              CPersistentStore& store)
{
    store << uint32_t(containers.size());
    bool first = true;
    unsigned previous = 0;
    // Top-level indexes are closed up to 0, 1, 2 and so on, because the reader refuses an index
    // that is not below the layer count. Containers under top nodes 3, 3 and 7 are written under
    // 0, 0 and 1. Layers of one group thus stay together, which relies on entries with the same
    // top node following each other in the map.
    unsigned renumbered = 0;
    for (auto& [position, container] : containers) {
        UT_NodePosition written = position;
        if (position.Depth() >= 2) {
            const unsigned top = position.Indexes()[1];
            if (!first && top != previous)
                ++renumbered;
            previous = top;
            first = false;
            UT_NodePosition p;
            for (std::size_t i = 0; i < position.Depth(); ++i)
                p.Append(i == 1 ? renumbered : position.Indexes()[i]);
            written = p;
        }
        // The type is looked up by the original position; the renumbered one exists only in the
        // stream.
        const auto type = types.find(position);
        store << written << uint16_t(type == types.end() ? GR_Layer::General : type->second);
        store << uint32_t(container.strokes.size());
        for (GR_StrokeData*& d : container.strokes) {
            // Storing uses the strokes up, so the containers cannot be written twice. Setting the
            // pointer to null right after the delete means that a later Store that throws leaves
            // nothing a clean-up with FreeStrokes would delete a second time.
            d->Store(store, true);
            delete d;
            d = nullptr;
        }
        container.strokes.clear();
    }
}

void DT_SelectToolClipboard::ReadDrawingSelectionFromStore(ContainerMap& strokes, TypeMap& types,
                                                           CPersistentStore& store)
{
    ContainerMap read;
    TypeMap readTypes;
    try {
        const uint32_t layers = store.ReadCount(kMinLayerRecordBytes);
        for (uint32_t i = 0; i < layers; ++i) {
            UT_NodePosition position;
            store >> position;
            const auto& ix = position.Indexes();
            // Root, top-level node, then group children: each deeper index
            // stays below the stream's own layer count, so a paste never
            // asks for more group nodes than the stream carries.
            if (position.Depth() < 2 || position.Depth() > kMaxPositionDepth || ix[0] != 0)
                store.ThrowDamaged();
            for (std::size_t k = 1; k < ix.size(); ++k)
                if (ix[k] >= layers)
                    store.ThrowDamaged();
            uint16_t type = 0;
            store >> type;
            if (!isKnownLayerType(type))
                store.ThrowDamaged();
            // One record per layer: a second one for the same position is refused instead of being
            // merged by read[position] below.
            if (read.count(position))
                store.ThrowDamaged();
            DT_DrawingSelection::StrokeDataContainer& container = read[position];
            readTypes[position] = GR_Layer::LayerType(type);
            const uint32_t n = store.ReadCount(kMinStrokeRecordBytes);
            // The reserve also keeps push_back from reallocating, and so from throwing, after
            // release has given up the stroke.
            container.strokes.reserve(n);
            for (uint32_t s = 0; s < n; ++s) {
                auto data = std::make_unique<GR_StrokeData>();
                data->Load(store, true);
                // The check comes while the unique_ptr still owns the stroke, so refusing it frees
                // it. A NaN let through here would spread into the bounding box and from there
                // into the paste offset.
                if (!data->GetPath().IsFinite() || !colorIsFinite(data->GetColor(0)) ||
                    !colorIsFinite(data->GetColor(1)))
                    store.ThrowDamaged();
                container.strokes.push_back(data.release());
            }
        }
    } catch (...) {
        FreeStrokes(read);
        throw;
    }
    // Runs over all layers together, so strokes of different layers can share a colour, and before
    // the hand-over, so strokes already in the caller's map are not touched.
    shareEqualColours(read);
    for (auto& [position, container] : read) {
        // A layer the caller already has gets the new strokes appended and its type replaced.
        // Clearing the source vector leaves each stroke with one owner.
        DT_DrawingSelection::StrokeDataContainer& slot = strokes[position];
        slot.strokes.insert(slot.strokes.end(), container.strokes.begin(), container.strokes.end());
        container.strokes.clear();
        types[position] = readTypes[position];
    }
}

// ---------------------------------------------------------------- text

void DT_SelectToolClipboard::SerializeTextSelectionToStore(const TextVector& texts, CPersistentStore& store)
{
    store << uint32_t(texts.size());
    for (const GR_TextLayer* t : texts)
        t->Store(store);
}

void DT_SelectToolClipboard::ReadTextSelectionFromStore(TextVector& texts, CPersistentStore& store)
{
    TextVector read;
    try {
        const uint32_t n = store.ReadCount(kMinTextRecordBytes);
        for (uint32_t i = 0; i < n; ++i) {
            auto text = std::make_unique<GR_TextLayer>();
            text->Load(store);
            // The layer is still held by the unique_ptr at this point, so a refused text is freed
            // by the throw and the ones before it by the handler.
            if (!isFinite(text->getTransform()))
                store.ThrowDamaged();
            read.push_back(text.release());
        }
    } catch (...) {
        freeTexts(read);
        throw;
    }
    texts.insert(texts.end(), read.begin(), read.end());
}

// ---------------------------------------------------------------- page elements

void DT_SelectToolClipboard::SerializePageElementSelectionToStore(
    const DT_DrawingSelection::PageElementContainer& elements, CPersistentStore& store)
{
    store << uint32_t(elements.size());
    // Written in z order, and the reader inserts the elements in the same sequence.
    for (const auto& [z, element] : elements.byZOrder())
        store.StoreObject(element);
}

void DT_SelectToolClipboard::ReadPageElementSelectionFromStore(DT_DrawingSelection::PageElementContainer& elements,
                                                               CPersistentStore& store)
{
    std::vector<GR_PageElementObj*> read;
    try {
        const uint32_t n = store.ReadCount(kMinElementRecordBytes);
        for (uint32_t i = 0; i < n; ++i) {
            // Taken before the load and handed to DiscardLoaded on both the good and the bad path,
            // so it has to stay ahead of LoadDynamic.
            const unsigned before = store.GetRegisterList().LoadCount();
            CPersistentObjBase* object = store.LoadDynamic();
            // The stream names the class of the object, so it may be something other than a page
            // element. Such an object is discarded before the stream is refused; a null one leaves
            // nothing to discard.
            auto* element = dynamic_cast<GR_PageElementObj*>(object);
            if (!element || !isFinite(element->GetTransformation())) {
                if (object)
                    store.DiscardLoaded(object, before);
                store.ThrowDamaged();
            }
            // A pasted element is a new one: its own id, no page.
            GR_PageElementObj* copy = element->Dupliate();
            // Only the copy is kept. The loaded original goes at once, so a failure later in the
            // loop has just the copies in read to delete.
            store.DiscardLoaded(element, before);
            read.push_back(copy);
        }
    } catch (...) {
        for (GR_PageElementObj* e : read)
            delete e;
        throw;
    }
    for (GR_PageElementObj* e : read)
        elements.insert(e, nullptr);
}

// ---------------------------------------------------------------- streams

void DT_SelectToolClipboard::WriteStream(CPersistentStore& store, const UT_Id& pasteId, const AS_DrawingKey& source,
                                         const ColorMap& colors, ContainerMap& strokes, const TypeMap& types,
                                         const TextVector& texts,
                                         const DT_DrawingSelection::PageElementContainer& elements)
{
    // The order is the format: ReadStream takes the same fields in the same sequence. Afterwards
    // the containers in strokes are empty.
    store << pasteId << GetToolHeader() << source;
    SerializeColorMap(colors, store);
    SerializeDrawingSelectionToStore(strokes, types, store);
    SerializeTextSelectionToStore(texts, store);
    SerializePageElementSelectionToStore(elements, store);
}

bool DT_SelectToolClipboard::ReadStream(CPersistentStore& store, PasteContent& out)
{
    // Owns all that has been loaded so far, so an early return or an exception frees it through
    // the destructor.
    PasteContent read;
    store >> read.pasteId;
    UT_String header;
    store >> header;
    // Data written by something else is reported by false, damaged data by an exception; out is
    // unchanged in both cases.
    if (header != GetToolHeader())
        return false;
    store >> read.source;
    ReadColorMap(read.colors, store);
    ReadDrawingSelectionFromStore(read.strokes, read.types, store);
    // Text is expected from version 52 on and page elements from 59. Asking an older stream for
    // them would take unrelated bytes for a count.
    if (store.GetFileVersion() > 51)
        ReadTextSelectionFromStore(read.texts, store);
    if (store.GetFileVersion() > 58)
        ReadPageElementSelectionFromStore(read.elements, store);
    // Clear frees what out held before; the swap then leaves read with empty containers, so its
    // destructor has nothing to delete.
    out.Clear();
    out.Swap(read);
    return true;
}

// ---------------------------------------------------------------- placement

GR_Vector2d DT_SelectToolClipboard::CalculatePasteOffset(CGraphicOps& ops, PasteOffsets& offsets)
{
    // first is the shift of the current column and second the diagonal within it. Each call
    // lengthens the diagonal by 5 device pixels both ways: 5, 10, 15 and so on at an unchanged
    // zoom, kept in drawing units.
    offsets.second = offsets.second + deviceToDrawing(ops, 5, 5);
    return offsets.first + offsets.second;
}

bool DT_SelectToolClipboard::CalculateFinalPastePos(CGraphicOps& ops, const GR_Point2d& centre, const UT_Rect& view,
                                                    bool repeated, PasteOffsets& offsets, GR_Vector2d& offset)
{
    // Kept for the last resort below, which must forget the trial steps made on the way there.
    const PasteOffsets entry = offsets;
    GR_Point2d p = centre;
    // A first paste adds no step and so uses the offsets just as they came in.
    if (repeated)
        p = centre + CalculatePasteOffset(ops, offsets);
    if (insideView(ops, p, view)) {
        offset = offsets.first + offsets.second;
        return true;
    }
    // A new column to the right.
    offsets.first = offsets.first + deviceToDrawing(ops, 15, 0);
    offsets.second = GR_Vector2d(0.0, 0.0);
    p = centre + CalculatePasteOffset(ops, offsets);
    if (insideView(ops, p, view)) {
        offset = offsets.first + offsets.second;
        return true;
    }
    // Back at the left.
    offsets.first = GR_Vector2d(0.0, 0.0);
    // The diagonal is not reset here, so it grows by a second step on top of the one tried above:
    // the place tested is (10, 10) pixels from the original centre.
    p = centre + CalculatePasteOffset(ops, offsets);
    if (insideView(ops, p, view)) {
        offset = offsets.first + offsets.second;
        return true;
    }
    // Centred in the view.
    GR_Point2d middle;
    ops.DeviceToModel(UT_Point((view.topLeft.x + view.bottomRight.x) / 2, (view.topLeft.y + view.bottomRight.y) / 2),
                      middle);
    offset = middle - centre;
    offsets = entry;
    // Split so that first plus second still gives the offset, with the column as it was on entry.
    offsets.second = offset - offsets.first;
    // False means only that the stored offsets need no update, as when centring gives the same
    // place again; offset is valid either way.
    return !(offsets.second.x == entry.second.x && offsets.second.y == entry.second.y);
}

GR_Vector2d DT_SelectToolClipboard::OffsetForPastedObjects(DT_VectorToolContext& context, CGraphicOps& ops,
                                                           const UT_Rect& view, const ContainerMap& strokes,
                                                           const TextVector& texts)
{
    // Offsets are remembered per drawing, so pasting into another drawing starts a cascade of its
    // own.
    const AS_DrawingKey key = context.GetCurrentDrawingId();
    PasteOffsets offsets{GR_Vector2d(0.0, 0.0), GR_Vector2d(0.0, 0.0)};
    const bool repeated = context.GetPasteInfo(key, offsets);
    // Stored at once, so the next paste into this drawing counts as repeated even when
    // CalculateFinalPastePos returns false below.
    if (!repeated)
        context.SetPasteOffsetMap(key, offsets);

    GR_Box2d box;
    for (const auto& [position, container] : strokes)
        for (const GR_StrokeData* d : container.strokes)
            box.Add(d->GetPath().GetBox());
    // Text is measured only when no stroke gives a box; with both present the strokes alone set
    // the centre.
    if (box.IsEmpty()) {
        for (const GR_TextLayer* t : texts) {
            GR_Point2d corners[4];
            t->getTransfoBox(corners);
            for (const GR_Point2d& c : corners)
                box.AddClosed(c);
        }
    }
    // With page elements alone there is nothing to measure, and the origin stands in for the
    // centre.
    const GR_Point2d centre = box.IsEmpty() ? GR_Point2d(0.0, 0.0) : box.GetCenter();
    GR_Vector2d offset(0.0, 0.0);
    if (CalculateFinalPastePos(ops, centre, view, repeated, offsets, offset))
        context.SetPasteOffsetMap(key, offsets);
    return offset;
}

void DT_SelectToolClipboard::ApplyOffsetToObjects(const GR_Vector2d& offset,
                                                  DT_DrawingSelection::StrokeDataContainer& container,
                                                  MovedColors& colors)
{
    const GR_Matrix2x3 move = GR_Matrix2x3::CreateTranslate(offset);
    for (GR_StrokeData* d : container.strokes) {
        GR_BezierPath2d& path = d->GetPath();
        for (unsigned i = 0; i < path.GetNumPoints(); ++i)
            path.SetPoint(i, path.GetPoint(i) + offset);
        for (int side : {1, 0}) {
            const UT_SharedPtr<GR_Color> c = d->GetColor(side);
            if (!c || !c->IsMatrixInitialized())
                continue;
            // The map leads from each old colour to its moved copy and is shared by the caller
            // across all layers. Strokes that had one colour object therefore get one moved object
            // too, which matters because fills are told apart by object. Colours without a matrix
            // have nothing to move and are skipped above.
            UT_SharedPtr<GR_Color>& moved = colors[c];
            if (!moved)
                moved = GR_Color::CopyMovedVersion(c.get(), move);
            d->SetColor(moved, side);
        }
    }
}

// ---------------------------------------------------------------- re-insertion

std::vector<UT_NodePosition> DT_SelectToolClipboard::ReinsertSelectionFromStore(ContainerMap& strokes,
                                                                               const TypeMap& types,
                                                                               const GR_Vector2d& offset,
                                                                               GR_DrawingAccess& access,
                                                                               DT_DrawingSelection* selection)
{
    std::vector<GR_Layer*> layers;
    // Opens a batch that EndOperations closes after the loop, so a layer that fails is passed over
    // with continue and must not return from here.
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    GR_VectorDrawingObj* drawing = access.GetCurrentDrawing();
    const UT_Node* root = drawing ? drawing->GetConstRootnode() : nullptr;
    // The first free top-level index, so pasted nodes come after the existing ones. With 4 nodes
    // in the drawing, stored top indexes 0, 0 and 1 land at 4, 4 and 5. Reading ix[1] relies on
    // positions having at least two levels, which the stream reader checks.
    unsigned k = root ? root->CountImmediateChildren() : 0;
    bool first = true;
    unsigned previous = 0;
    MovedColors colors;
    for (auto& [stored, container] : strokes) {
        const auto& ix = stored.Indexes();
        if (!first && ix[1] != previous)
            ++k;
        previous = ix[1];
        first = false;
        UT_NodePosition position;
        for (std::size_t i = 0; i < ix.size(); ++i)
            position.Append(i == 1 ? k : ix[i]);
        // Every group along the way that is missing.
        bool placed = true;
        UT_NodePosition group;
        group.Append(0);
        // Stops before the last index, which belongs to the layer itself: for position 0, 4, 2
        // only the group at 0, 4 is looked up or made.
        for (std::size_t i = 1; i + 1 < position.Depth() && placed; ++i) {
            group.Append(position.Indexes()[i]);
            UT_Node* top = drawing ? drawing->GetRootnode() : nullptr;
            const UT_Node* existing = group.GetNode(top);
            // A layer never holds nodes: such a stream position is refused.
            if (dynamic_cast<const GR_LayerNode*>(existing) || (!existing && !access.CreateGroupNodeAt(group)))
                placed = false;
        }
        const auto type = types.find(stored);
        GR_LayerNode* node =
            placed ? access.CreateLayerNodeAt(type == types.end() ? GR_Layer::General : type->second, position)
                   : nullptr;
        // A layer that cannot be placed loses its strokes; the remaining layers are still
        // inserted.
        if (!node || !node->GetLayer()) {
            for (GR_StrokeData* d : container.strokes)
                delete d;
            container.strokes.clear();
            continue;
        }
        ApplyOffsetToObjects(offset, container, colors);
        // Insert does not take the strokes over: they are freed right after it, and clearing the
        // vector keeps the dead pointers from being used again.
        access.Insert(container.strokes, node->GetLayer());
        for (GR_StrokeData* d : container.strokes)
            delete d;
        container.strokes.clear();
        layers.push_back(node->GetLayer());
    }
    access.EndOperations(true);
    strokes.clear();
    // The batch may have dropped layers it left empty: only live ones are
    // selected and reported.
    std::set<const GR_Layer*> live;
    if (drawing)
        for (const GR_LayerNode* n = drawing->GetBottomLayerNode(); n; n = n->GetNextLayerNode())
            live.insert(n->GetLayer());
    std::vector<UT_NodePosition> kept;
    for (GR_Layer* layer : layers) {
        // Compared by address alone, since a dropped layer must not be dereferenced.
        if (!live.count(layer))
            continue;
        // Positions are taken from the nodes after the batch has ended, so they describe the final
        // tree and not the places asked for.
        if (const UT_Node* node = layer->GetLayerNode())
            kept.push_back(UT_NodePosition(node));
        if (selection)
            selection->AddToSelection(*layer);
    }
    return kept;
}

// ---------------------------------------------------------------- text and page elements

void DT_SelectToolClipboard::ReinsertTextFromStore(DT_VectorToolContext& context, const TextVector& texts,
                                                   DT_DrawingSelection* selection, const GR_Vector2d& offset,
                                                   bool existed)
{
    // The text access is asked for only when there is text to insert; without it the method does
    // nothing.
    DT_TextAccess* access = texts.empty() ? nullptr : context.GetCurrentTextAccess();
    if (!access)
        return;
    for (const GR_TextLayer* layer : texts) {
        // The layer serves as the pattern for the new text and stays with texts, whose owner
        // deletes it when the paste is over.
        GR_TextNode* node =
            access->CreateNewTextObject(GR_Point2d(0.0, 0.0), GR_Point2d(0.0, 0.0), existed, layer, offset);
        if (selection && node && node->GetTextLayer())
            selection->AddToSelection(*node->GetTextLayer());
    }
}

bool DT_SelectToolClipboard::ReinsertPageElementFromStore(DT_VectorToolContext& context,
                                                          DT_DrawingSelection::PageElementContainer& elements,
                                                          DT_DrawingSelection* selection, const GR_Vector2d& offset)
{
    AS_DopeSheetDrawingObj* cell = context.GetDopeSheetDrawingObj();
    auto* page = cell ? dynamic_cast<GR_PageObj*>(cell->GetDrawingObj()) : nullptr;
    DT_DrawingToolManager* manager = context.GetManager();
    // Refused before any element has been moved or released, so the caller still owns them all.
    if (elements.empty() || !page || !manager)
        return false;
    const GR_Matrix2x3 move = GR_Matrix2x3::CreateTranslate(offset);
    DT_PageElementCommand::ElementList list;
    for (const auto& [z, element] : elements.byZOrder()) {
        // Moved before the command is built, so the offset is part of the insertion and not an
        // undo step of its own.
        element->AddTransformation(move, true);
        list.push_back(element);
    }
    // From here the page owns the elements.
    elements.clear();
    const AS_CellIterator& it = AS_GlobalCellIteratorObservable;
    const AS_DopeSheetId scene = it.GetDopeSheet() ? it.GetDopeSheet()->GetDopeSheetId() : AS_DopeSheetId(-1);
    DT_InsertPageElementCommand command(scene, list, page, *manager);
    if (UT_UndoRedoManager* undo = context.GetUndoManager())
        undo->ExecuteCommand(&command, UT_String(QCoreApplication::translate("DT_SelectTool", "Paste")));
    else
        delete command.Execute();
    if (selection)
        for (GR_PageElementObj* element : list)
            selection->AddToSelection(element);
    return true;
}

// ---------------------------------------------------------------- paste

bool DT_SelectToolClipboard::PasteIntoContext(DT_VectorToolContext& context, CPersistentStore& store,
                                              const UT_Rect& view, const std::function<void()>& beforeClose)
{
    PasteContent content;
    if (!ReadStream(store, content))
        return false;
    // Strokes and text need a drawing: on a page level only a current page
    // element has one. Page elements go only onto a page.
    const AS_CellIterator& it = AS_GlobalCellIteratorObservable;
    const bool pageLevel = dynamic_cast<AS_PageLevelObj*>(it.GetCurrentLevelPtr()) != nullptr;
    auto* currentElement = dynamic_cast<GR_PageElementObj*>(it.GetCurrentPageElement());
    const bool art = !(pageLevel && !currentElement);
    const bool hasArt = art && !(content.strokes.empty() && content.texts.empty());
    // Decided before the undo mark is opened, so a paste with nothing to place changes nothing.
    // Strokes on a page level with no current element are refused here, and so are page elements
    // alone on any other level.
    if (!hasArt && !(pageLevel && !content.elements.empty()))
        return false;
    UT_UndoRedoManager* undo = context.GetUndoManager();
    // This outer mark gathers the recovered colours, the drawing and the inserted objects into one
    // step. A return added below has to close it, as the failing load does.
    if (undo)
        undo->OpenUndoMark();
    // Colours come back before any stroke is inserted, so the ids the strokes refer to are known
    // by then.
    RecoverColors(store, content.colors);

    DT_Selection* selection = context.GetSelection();
    // The zone selection is emptied first, because the insertions below add to it and the pasted
    // objects alone should end up selected.
    if (selection) {
        selection->GetPaintedZoneSelection().Clear();
        selection->FlushBackup();
    }
    bool existed = true;
    // existed is false when the load had to make the drawing. The inner BeginUndo and EndUndo pair
    // is then skipped and the mark is named after the creation.
    if (!context.LoadDrawingObj(&existed)) {
        if (undo)
            undo->CloseUndoMark(UT_String("P&aste")); // keeps the colours brought back undoable
        return false;
    }
    if (existed)
        context.BeginUndo(UT_String("P&aste"));

    CGraphicOps* ops = context.GetGrOps();
    UT_Rect area = view;
    // Art pasted into a page element stays within that element.
    if (art && content.elements.empty() && currentElement && ops) {
        const GR_Box2d box = currentElement->GetDeviceBBox(*ops);
        // Rounded outwards to whole pixels: a box from 10.4 to 20.2 gives 10 to 21, so no edge of
        // the element is cut off.
        if (!box.IsEmpty())
            area = UT_Rect(int(std::floor(box.GetMin().x)), int(std::floor(box.GetMin().y)),
                           int(std::ceil(box.GetMax().x)), int(std::ceil(box.GetMax().y)));
    }
    GR_Vector2d offset(0.0, 0.0);
    // The same offset serves strokes, text and page elements, which keeps their places relative to
    // each other. Without graphic ops it stays zero and they land where they were copied.
    if (ops)
        offset = OffsetForPastedObjects(context, *ops, area, content.strokes, content.texts);
    DT_DrawingSelection* zone = selection ? &selection->GetPaintedZoneSelection() : nullptr;
    if (art) {
        ReinsertSelectionFromStore(content.strokes, content.types, offset, context.GetCurrentDrawingAccess(), zone);
        ReinsertTextFromStore(context, content.texts, zone, offset, existed);
    }
    ReinsertPageElementFromStore(context, content.elements, zone, offset);
    // Taken once everything has been inserted, so the backup covers the pasted objects.
    if (selection)
        selection->Backup(context);
    // Called while the undo mark is still open, so changes the callback makes through the same
    // undo manager join the paste's step.
    if (beforeClose)
        beforeClose();
    // The inner undo ends before the outer mark closes, the reverse of the order in which they
    // were opened.
    if (existed)
        context.EndUndo();
    if (undo)
        undo->CloseUndoMark(UT_String(existed ? "P&aste" : "Create Drawing"));
    return true;
}
