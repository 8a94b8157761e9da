#include "views/util/DT_Util.h"

#include "core/commands/UT_Command.h"
#include "core/store/CPersistentStore.h"
#include "render/GR_LayerRenderer.h"
#include "render/VU_Shapes.h"
#include "vector/graphics/CGraphicOps.h"
#include "views/undo/DT_VectorDrawingCommand.h"

namespace DT_Util {

UndoListener::UndoListener() = default;

UndoListener::UndoListener(DB_MemFile* file, const AS_DopeSheetId& scene, bool flag)
    : m_explicit(true), m_file(file), m_scene(scene), m_flag(flag)
{
}

UndoListener::~UndoListener()
{
    delete m_command;
}

void UndoListener::Notify(const GR_VectorDrawingObj& drawing, const UT_Node& node, const Event& event)
{
    if (!m_command) {
        // The file goes to the first command only: the command owns it.
        m_command = m_explicit ? new DT_VectorDrawingCommand(m_file, m_scene, m_flag) : new DT_VectorDrawingCommand();
        m_file = nullptr;
    }
    m_command->AddEvent(drawing, node, event);
}

DT_VectorDrawingCommand* UndoListener::Retrieve()
{
    DT_VectorDrawingCommand* command = m_command;
    m_command = nullptr;
    if (command)
        command->EndCapture();
    return command;
}

void StoreCommand(CPersistentStore& store, const UT_Command* command)
{
    if (const auto* drawing = dynamic_cast<const DT_VectorDrawingCommand*>(command)) {
        store << static_cast<uint32_t>(1);
        drawing->Store(store);
        return;
    }
    if (const auto* complex = dynamic_cast<const UT_ComplexCommand*>(command)) {
        // Short ones are written flattened so that they read back as stored:
        // none as an absent command, one part as that part.
        if (complex->GetCount() == 0) {
            store << static_cast<uint32_t>(0);
            return;
        }
        if (complex->GetCount() == 1) {
            StoreCommand(store, complex->GetCommand(0));
            return;
        }
        store << static_cast<uint32_t>(complex->GetCount());
        for (size_t i = 0; i < complex->GetCount(); ++i)
            StoreCommand(store, complex->GetCommand(i));
        return;
    }
    if (!command)
        store << static_cast<uint32_t>(0);
}

UT_Command* LoadCommand(CPersistentStore& store)
{
    uint32_t count = 0;
    store >> count;
    if (count == 0)
        return nullptr;
    if (count == 1) {
        auto command = std::make_unique<DT_VectorDrawingCommand>(nullptr, AS_DopeSheetId(-1), false);
        command->Load(store);
        return command.release();
    }
    // Every part takes at least its own count.
    store.CheckAvailable(static_cast<unsigned long long>(count) * 4);
    auto complex = std::make_unique<UT_ComplexCommand>();
    for (uint32_t i = 0; i < count; ++i)
        complex->AddCommand(LoadCommand(store));
    return complex.release();
}

namespace {

const VS_RGBA kBlue(64, 128, 255, 255);
const VS_RGBA kWhite(255, 255, 255, 255);
const VS_RGBA kRed(255, 0, 0, 255);

GR_LayerRenderer& Renderer()
{
    static GR_LayerRenderer renderer;
    return renderer;
}

} // namespace

void DT_DrawBezierPath::Draw(CGraphicOps& ops)
{
    Renderer().DrawBezierPath(ops, m_path, kBlue, false, 0.0f, 1.0f);
}

void DT_DrawPoint::Draw(CGraphicOps& ops)
{
    const double base = ops.GetDrawMode() == 2 ? 6.0 : 5.0;
    VS_RGBA fill = kWhite;
    VS_RGBA outline = kBlue;
    if (m_style == kHandle)
        fill = kBlue;
    else if (m_style == kHighlighted)
        fill = outline = kRed;
    const VS_Vector centre(static_cast<float>(m_centre.x), static_cast<float>(m_centre.y), 0.0f);
    if (m_circle)
        VU_RendUtils::DrawFixedSizeFilledCircle(ops, centre, outline, fill, base + 1.0);
    else
        VU_RendUtils::DrawFixedSizeFilledSquare(ops, centre, 0.0, outline, fill, base);
}

DT_DrawAnchorPoint::DT_DrawAnchorPoint(const GR_Point2d& anchor, const GR_Point2d& handle1,
                                       const GR_Point2d& handle2, Style style)
    : m_line(Sg_BuilLinkedLine(handle1, anchor, handle2)),
      m_handle1(handle1, DT_DrawPoint::kHandle, true),
      m_handle2(handle2, DT_DrawPoint::kHandle, true),
      m_anchor(anchor, style == kSelected ? DT_DrawPoint::kHighlighted : DT_DrawPoint::kPlain, false)
{
}

void DT_DrawAnchorPoint::Draw(CGraphicOps& ops)
{
    m_line.Draw(ops);
    m_handle1.Draw(ops);
    m_handle2.Draw(ops);
    m_anchor.Draw(ops);
}

} // namespace DT_Util

GR_BezierPath2d Sg_BuilLinkedLine(const GR_Point2d& a, const GR_Point2d& b, const GR_Point2d& c)
{
    GR_BezierPath2d path;
    path.Append(a, true);
    path.Append(b, true);
    path.Append(c, true);
    return path;
}
