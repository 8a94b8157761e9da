/*
 * Drawing, measuring and hit-testing run down one chain: from the link to the sequence exposed at
 * the frame, from there to a frame inside the media, and then to a scene composed for that one
 * call and dropped after it. Drawing and hit-testing use flattened records, while measuring takes
 * the unflattened ones and works out the perspective itself. A static object at the end connects
 * the chain to the level visitors.
 */
#include "render/scene/AS_MediaDecorators.h"

#include "core/geometry/VU_Utils.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/media/AS_MediaLinkLevelObj.h"
#include "document/media/AS_MediaObj.h"
#include "motion/SP_Cube.h"
#include "render/scene/AS_DopeSheetRenderData.h"
#include "render/scene/AS_DopeSheetRenderer.h"
#include "render/scene/AS_LevelVisitors.h"
#include "vector/graphics/CGraphicOps.h"

namespace {

// Composes the media's scene at the frame into data; false when the media has
// no scene or is already being composed further out.
bool composeMedia(const AS_MediaObj* media, unsigned int frame, AS_DopeSheetCompositor& compositor,
                  AS_DopeSheetRenderData& data)
{
    AS_CellIterator it;
    if (!media || !media->GetCellIterator(it))
        return false;
    data.SetPaletteList(media->GetPaletteList());
    data.SetSceneId(media->GetDopeSheetId());
    compositor.Compose(&data, it.GetCompositionOrder(), static_cast<int>(frame), DopeSheetLevelId(-1), nullptr,
                       false, false, false, true, VL_ViewType::CameraView);
    return true;
}

// A media's scene composed at a frame; the media counts as being composed (so
// that it cannot reach itself) for as long as this lives.
class ComposedMedia {
public:
    ComposedMedia(const AS_MediaObj* media, unsigned int frame) : m_guard(media)
    {
        // Entered() comes first, so a media met again inside itself is not composed and the
        // recursion ends there. The guard is the first member, so it is built before the scene
        // data and released after it.
        m_composed = m_guard.Entered() && composeMedia(media, frame, m_compositor, m_data);
    }
    bool Composed() const { return m_composed; }
    AS_DopeSheetRenderData& Flattened()
    {
        // Flattening rewrites m_data in place, so a caller that needs the depths must use Data()
        // instead.
        m_compositor.FlattenAndClipMediaList(&m_data);
        return m_data;
    }
    AS_DopeSheetRenderData& Data() { return m_data; }

private:
    AS_MediaNestingGuard m_guard;
    AS_DopeSheetCompositor m_compositor;
    AS_DopeSheetRenderData m_data;
    bool m_composed = false;
};

} // namespace

void AS_MediaLinkLevelObjDecorator::GetBoundingCube(unsigned int frame, SP_Cube& cube) const
{
    auto* link = const_cast<AS_MediaLinkLevelObj*>(m_link);
    if (!link)
        return;
    if (AS_MediaSequence* sequence = link->GetMediaSequenceUnderSeq(static_cast<int>(frame), 1))
        AS_MediaSequenceRendDecorator(sequence).GetBoundingCube(frame, cube);
}

void AS_MediaSequenceRendDecorator::Draw(CGraphicOps& ops, unsigned int frame) const
{
    if (!m_sequence)
        return;
    // The result is signed: a negative value means there is no media frame to show and must be
    // caught before the cast to unsigned.
    const int inside = m_sequence->GetFrameInMediaObj(frame);
    if (inside >= 0)
        AS_MediaObjRendDecorator(m_sequence->GetMediaObj()).Draw(ops, static_cast<unsigned int>(inside));
}

void AS_MediaSequenceRendDecorator::GetBoundingCube(unsigned int frame, SP_Cube& cube) const
{
    if (!m_sequence)
        return;
    const int inside = m_sequence->GetFrameInMediaObj(frame);
    if (inside >= 0)
        AS_MediaObjRendDecorator(m_sequence->GetMediaObj()).GetBoundingCube(static_cast<unsigned int>(inside), cube);
}

bool AS_MediaSequenceRendDecorator::IsIntersecting(int frame, const GR_BezierPath2d& path) const
{
    if (!m_sequence || frame < 0)
        return false;
    const int inside = m_sequence->GetFrameInMediaObj(static_cast<unsigned int>(frame));
    return inside >= 0 && AS_MediaObjRendDecorator(m_sequence->GetMediaObj()).IsIntersecting(inside, path);
}

void AS_MediaObjRendDecorator::Draw(CGraphicOps& ops, unsigned int frame) const
{
    if (!m_media)
        return;
    ComposedMedia scene(m_media, frame);
    if (!scene.Composed())
        return;
    AS_DopeSheetRenderData& data = scene.Flattened();
    // AttachPalettes returns only the previous palette list, so the scene id has to be read before
    // the call. Both are put back after drawing, or levels drawn after the link would use the
    // media's palettes.
    const AS_DopeSheetId previousId = ops.GetSceneId();
    const CM_PaletteList* previous = ops.AttachPalettes(m_media->GetPaletteList(), m_media->GetDopeSheetId());
    AS_DopeSheetRenderer renderer;
    renderer.Draw(ops, data, nullptr);
    ops.AttachPalettes(previous, previousId);
}

void AS_MediaObjRendDecorator::GetBoundingCube(unsigned int frame, SP_Cube& cube) const
{
    if (!m_media)
        return;
    ComposedMedia scene(m_media, frame);
    if (!scene.Composed())
        return;
    const AS_DopeSheetRenderData& data = scene.Data();
    const float distance = AS_DopeSheetCompositor::CameraDistance();
    for (const AS_DopeSheetRenderData::LevelInfo& record : data.GetRenderingList()) {
        VS_Matrix m = record.m_levelMatrix;
        // The level's depth is where its origin lands. A level at or behind the camera is left
        // out, which also keeps the division below from reaching zero; written as a negation, the
        // test drops a NaN depth too.
        const float z = m.TransformVector(VS_Vector(0, 0, 0)).z;
        if (!(z < distance))
            continue;
        // Perspective by similar triangles: with the camera at distance D, a level at depth D/2 is
        // scaled by 2 and one at -D by 0.5. Clearing the z translation then puts it on the picture
        // plane.
        const float s = distance / (distance - z);
        m.Scale(s, s, 1.0f);
        m.m[14] = 0.0f;
        auto* drawing = dynamic_cast<AS_DrawingLevelObj*>(record.m_level);
        if (!drawing)
            continue;
        AS_BaseLevelElementGetBBoxVisitor visitor(static_cast<int>(frame));
        drawing->Accept(visitor);
        // An empty cell has no extent (its box would be the level's origin).
        if (visitor.GetBox().IsEmpty())
            continue;
        const GR_Box2d box = VU_Utils::TransformBox(visitor.GetBox(), m);
        // The transformed box is already axis-aligned, so two opposite corners are enough to span
        // it.
        cube.ExtendToInclude(VS_Vector(float(box.GetMin().x), float(box.GetMax().y), 0.0f));
        cube.ExtendToInclude(VS_Vector(float(box.GetMax().x), float(box.GetMin().y), 0.0f));
    }
}

bool AS_MediaObjRendDecorator::IsIntersecting(int frame, const GR_BezierPath2d& path) const
{
    if (!m_media || frame < 0)
        return false;
    ComposedMedia scene(m_media, static_cast<unsigned int>(frame));
    if (!scene.Composed())
        return false;
    const AS_DopeSheetRenderData& data = scene.Flattened();
    const float distance = AS_DopeSheetCompositor::CameraDistance();
    for (const AS_DopeSheetRenderData::LevelInfo& record : data.GetRenderingList()) {
        auto* drawing = dynamic_cast<AS_DrawingLevelObj*>(record.m_level);
        if (!drawing || !(record.m_levelMatrix.GetTranslation().z < distance))
            continue;
        // The path is taken into the level's own space instead of moving the drawing: for a level
        // shifted 100 in x, a path point at x 130 is tested at 30. A level whose matrix has no
        // inverse, such as one scaled to zero width, is skipped.
        VS_Matrix inverse = VS_Matrix::CreateIdentity();
        if (!inverse.MatrixInverse(record.m_levelMatrix))
            continue;
        GR_BezierPath2d local;
        for (unsigned i = 0; i < path.GetNumPoints(); ++i) {
            const GR_Point2d p = path.GetPoint(i);
            double x = 0, y = 0;
            inverse.TransformVector2D(p.x, p.y, &x, &y);
            // The on-curve flag must travel with its point, or control points would turn into
            // corners of the path.
            local.Append(GR_Point2d(x, y), path.IsOnCurve(static_cast<int>(i)));
        }
        AS_BaseLevelElementIsIntersectingVisitor visitor(frame, local);
        drawing->Accept(visitor);
        if (visitor.GetResult())
            return true;
    }
    return false;
}

// ---- the level visitors' media links ----

namespace {

class MediaLinkVisits : public AS_MediaLinkVisitHook {
public:
    MediaLinkVisits() { _instance = this; }
    ~MediaLinkVisits() override
    {
        // Cleared only while it still points here, so a hook installed later survives this
        // object's destruction.
        if (_instance == this)
            _instance = nullptr;
    }

    void Draw(AS_MediaLinkLevelObj& level, CGraphicOps& ops, int frame) override
    {
        if (frame < 0)
            return;
        if (AS_MediaSequence* sequence = level.GetMediaSequenceUnderSeq(frame, 1))
            AS_MediaSequenceRendDecorator(sequence).Draw(ops, static_cast<unsigned int>(frame));
    }
    void GetBoundingCube(AS_MediaLinkLevelObj& level, int frame, SP_Cube& cube) override
    {
        if (frame >= 0)
            AS_MediaLinkLevelObjDecorator(&level).GetBoundingCube(static_cast<unsigned int>(frame), cube);
    }
    bool IsIntersecting(AS_MediaLinkLevelObj& level, int frame, const GR_BezierPath2d& path) override
    {
        AS_MediaSequence* sequence = frame >= 0 ? level.GetMediaSequenceUnderSeq(frame, 1) : nullptr;
        return sequence && AS_MediaSequenceRendDecorator(sequence).IsIntersecting(frame, path);
    }
};

// Its constructor does the installing. _instance has a constant null initialiser, which takes
// effect before any constructor runs, so it cannot wipe the pointer stored here whatever the order
// of static initialisation.
MediaLinkVisits g_mediaLinkVisits;

} // namespace
