// The texture-matrix clipboard item (the bytes another program may have put
// under the texture-mapping format): read through the clipboard gateway and
// the edit transform tool's payload reader. An accepted placement must be
// finite and non-singular and equal the item's six doubles; it is written
// into every filled area of a sample drawing, which is used and stored, and
// the three handle sets are built on it, hit-tested and dragged by every
// handle in every direction, each result again a usable placement.
#include "FuzzDrawing.h"
#include "FuzzSupport.h"

#include "core/platform/PL_Clipboard.h"
#include "edittools/manipulators/DT_TransformManipulator.h"
#include "edittools/transform/DT_EditTransformTool.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_Topology.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/graphics/GR_Color.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

QString formatName() { return QString::fromLatin1("Vorl Zask Studio Texture Mapping 3.5"); }

std::string itemOf(const GR_Matrix2x3* matrix, const char* header = nullptr)
{
    return std::string(1, '\x01') + vzfuzz::Encode([&](CPersistentStore& s) {
               if (header) {
                   s << UT_String(header) << int32_t(1);
                   return;
               }
               DT_EditTransformTool::WritePayload(s, matrix);
           });
}

// Two device pixels per model unit about the window's centre.
void ZoomedOps(CGraphicOps& ops)
{
    ops.SetWindowCoord(0, 0, 400, 300);
    VS_Matrix p = VS_Matrix::CreateIdentity();
    p.m[0] = float(2 * 2.0 / 400);
    p.m[5] = float(2 * 2.0 / 300);
    ops.SetProjectionMatrix(p);
}

void useManipulators(const GR_Matrix2x3& placement)
{
    CGraphicOps ops;
    ZoomedOps(ops);
    std::unique_ptr<DT_TransformManipulator> sets[] = {std::make_unique<DT_TextureManipulator>(placement),
                                                       std::make_unique<DT_RadialGradientManipulator>(placement),
                                                       std::make_unique<DT_LinearGradientManipulator>(placement)};
    const GR_Point2d origin = placement.Transform(GR_Point2d(0, 0));
    const GR_Point2d targets[] = {origin, placement.Transform(GR_Point2d(1, 1)), GR_Point2d(0, 0), GR_Point2d(37, -12),
                                  GR_Point2d(-1e6, 3e5)};
    for (auto& m : sets) {
        for (int x = 0; x <= 400; x += 50)
            for (int y = 0; y <= 300; y += 50)
                (void)m->IsOverManipulator(UT_Point(x, y), ops);
        for (DT_TransformManipulator::Id id = 0; id <= 8; ++id) {
            (void)m->GetAngleInDegreeForManipulator(id, ops);
            for (const GR_Point2d& to : targets)
                for (bool shift : {false, true}) {
                    const GR_Matrix2x3 r = m->Drag(id, origin, to, shift);
                    // A drag never gives a placement that could not be pasted.
                    if (!DT_TransformManipulator::IsUsablePlacement(r))
                        std::abort();
                }
        }
    }
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    const GR_Matrix2x3 placed(40, 10, -6, 30, -20, 15);
    const GR_Matrix2x3 turned(0.5, -0.25, 0.25, 0.5, 1e4, -1e4);
    return {itemOf(&placed), itemOf(&turned), itemOf(nullptr), itemOf(nullptr, "vzs/colourmatrix"),
            itemOf(&placed).substr(0, 30)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* mime = new QMimeData;
    mime->setData(formatName(), QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    QGuiApplication::clipboard()->setMimeData(mime);

    DB_MemFile file;
    if (!PL_Clipboard::GetData(file, DT_EditTransformTool::GetTextureClipboardFormat()))
        return 0;
    file.Reset();
    GR_Matrix2x3 placement(7, 7, 7, 7, 7, 7);
    bool accepted = false;
    {
        CPersistentStore store(&file, true);
        vzfuzz::Guard([&] { accepted = DT_EditTransformTool::ReadPayload(store, placement); });
    }
    if (!accepted) {
        // A refusal leaves the matrix it was given alone.
        if (placement != GR_Matrix2x3(7, 7, 7, 7, 7, 7))
            std::abort();
        return 0;
    }
    if (!DT_TransformManipulator::IsUsablePlacement(placement))
        std::abort();
    // The six doubles are the last 48 bytes read.
    double six[6];
    const unsigned long end = file.GetLength() - file.Remaining();
    if (end < 48)
        std::abort();
    std::memcpy(six, file.GetBuffer() + end - 48, 48);
    if (GR_Matrix2x3(GR_Vector2d(six[0], six[1]), GR_Vector2d(six[2], six[3]), GR_Point2d(six[4], six[5])) != placement)
        std::abort();

    useManipulators(placement);

    // The placement in every filled area of a drawing, which is then used.
    std::unique_ptr<GR_VectorDrawingObj> drawing(vzfuzz::SampleDrawing());
    GR_DrawingAccess access(nullptr);
    access.SetCurrentDrawing(drawing.get());
    access.BeginOperations(GR_DrawingAccess::TopologicalFill);
    for (int i = 0; i < drawing->GetLayerCount(); ++i) {
        GR_Layer* layer = drawing->GetLayerAt(unsigned(i));
        for (int c = 0; layer && c < layer->GetNumContours(); ++c) {
            GR_Contour* contour = *layer->GetContourByNdx(c);
            if (contour && contour->GetInsideColor()) {
                UT_SharedPtr<GR_Color> placed = GR_Color::CreateWith(contour->GetInsideColor()->GetColorID(), placement);
                access.SetContourAndChildrenColor(contour, placed);
            }
        }
    }
    access.EndOperations(true);
    vzfuzz::UseDrawing(*drawing);
    return 0;
}
