// The select tool's clipboard stream, as another process may have put it on
// the clipboard: read whole, then pasted into a drawing (layers after its
// top-level nodes, moved), the drawing used; text layers laid out and edited;
// page elements moved and stored again. A refused stream must leave the
// target drawing's stored record as it was.
#include "FuzzDrawing.h"
#include "FuzzSupport.h"

#include "edittools/clipboard/DT_SelectToolClipboard.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/pages/GR_PageObj.h"
#include "vector/text/GR_TextLayer.h"

#include <cstdlib>
#include <memory>

namespace {

using Clip = DT_SelectToolClipboard;

// Every layer of the drawing, as a copy would take them.
std::string StreamOf(GR_VectorDrawingObj& drawing, bool withText, bool withElement, int version)
{
    Clip::ContainerMap containers;
    for (const GR_LayerNode* n = drawing.GetBottomLayerNode(); n; n = n->GetNextLayerNode()) {
        auto& c = containers[UT_NodePosition(n)];
        for (const GR_VectorStroke* s : n->GetLayer()->GetStrokes()) {
            auto* d = new GR_StrokeData;
            s->GetStrokeData(*d);
            c.strokes.push_back(d);
        }
    }
    Clip::TypeMap types;
    Clip::CollectLayerTypes(drawing, containers, types);
    GR_TextLayer text;
    Clip::TextVector texts;
    if (withText) {
        vzfuzz::FillSampleText(text);
        texts.push_back(&text);
    }
    GR_PageElementObj element;
    GR_Box2d box;
    box.SetPoints(GR_Point2d(-50, -20), GR_Point2d(70, 90));
    element.SetBBox(box);
    DT_DrawingSelection::PageElementContainer elements;
    if (withElement)
        elements.insert(&element, nullptr);
    Clip::ColorMap colours;
    return vzfuzz::Encode([&](CPersistentStore& s) {
        s.SetFileVersion(version);
        Clip::WriteStream(s, UT_Id(), AS_DrawingKey(), colours, containers, types, texts, elements);
    });
}

std::string Record(GR_VectorDrawingObj& drawing)
{
    return vzfuzz::Encode([&](CPersistentStore& s) { drawing.Store(s); });
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    std::unique_ptr<GR_VectorDrawingObj> sample(vzfuzz::SampleDrawing());
    // A layer inside a group, so that group positions are pasted too.
    GR_DrawingAccess a(nullptr);
    a.SetCurrentDrawing(sample.get());
    if (GR_LayerNode* n = a.CreateLayerNodeAt(GR_Layer::Pencil, UT_NodePosition{0, 2, 0})) {
        GR_StrokeData d;
        d.SetLineStyle(GR_LineStyle(GR_LineStyle::ThinLine, CM_ColorId_t(0), 1.0f, true));
        GR_BezierPath2d& path = d.GetPath();
        path.Append(GR_Point2d(-30, -30), true);
        path.Append(GR_Point2d(40, -10), true);
        a.BeginOperations(GR_DrawingAccess::TopologicalFill);
        a.Insert(d, n->GetLayer());
        a.EndOperations(true);
    }
    return {StreamOf(*sample, true, true, CPersistentStore::kCurrentVersion),
            StreamOf(*sample, false, false, CPersistentStore::kCurrentVersion)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DB_MemFile in;
    if (size)
        in.Write(data, size);
    in.Reset();
    CPersistentStore store(&in, true);

    std::unique_ptr<GR_VectorDrawingObj> target(vzfuzz::SampleDrawing());
    const std::string before = Record(*target);
    Clip::PasteContent content;
    bool accepted = false;
    vzfuzz::Guard([&] { accepted = Clip::ReadStream(store, content); });
    if (!accepted) {
        // Nothing of a refused paste may reach the drawing.
        if (Record(*target) != before || !content.IsEmpty())
            std::abort();
        return 0;
    }
    Clip::RecoverColors(store, content.colors);
    GR_DrawingAccess access(nullptr);
    access.SetCurrentDrawing(target.get());
    DT_DrawingSelection selection;
    Clip::ReinsertSelectionFromStore(content.strokes, content.types, GR_Vector2d(3, 4), access, &selection);
    vzfuzz::UseDrawing(*target);
    for (const GR_TextLayer* t : content.texts)
        vzfuzz::UseText(*const_cast<GR_TextLayer*>(t));
    for (const auto& entry : content.elements.byZOrder()) {
        // Named, not a structured binding: clang 14 cannot capture a binding in the lambda below.
        const auto& element = entry.second;
        element->AddTransformation(GR_Matrix2x3::CreateTranslate(GR_Vector2d(3, 4)), true);
        element->GetWorldBBox();
        vzfuzz::Guard([&] { vzfuzz::Encode([&](CPersistentStore& s) { s.StoreObject(element); }); });
    }
    return 0;
}
