/*
 * Multiplies 4 x 4 matrices into one product and flattens it to the six numbers of a 2D placement.
 * Each BuildMatrix hands its arguments to the Compose that takes the same ones, then the product
 * to finish, which tests w before Convert divides by it. The camera and the order are borrowed
 * pointers, and a Compose that needs a view sets up a local one.
 */
#include "swf/export/FL_ExportMatrix.h"

#include "core/geometry/UT_Measure.h"
#include "document/project/AS_CompositionOrder.h"
#include "motion/AS_CameraLevelObj.h"
#include "render/VL_View.h"
#include "swf/flaTypes.h"

namespace {

const float kField = UT_COORDINATE_24_FIELD_SIZE;

} // namespace

// A zero, negative or NaN aspect becomes 1, because the matrices below divide by it.
FL_ExportMatrix::FL_ExportMatrix(AS_CameraLevelObj* camera, AS_SPCompositionOrder* order, double aspect)
    : m_camera(camera), m_order(order), m_aspect(aspect > 0 ? aspect : 1.0)
{
}

VS_Matrix FL_ExportMatrix::toDrawingUnits() const
{
    // The inverse of the driver's drawing-to-movie matrix.
    VS_Matrix m = VS_Matrix::CreateIdentity();
    // With aspect 2, the movie's top left (0, 0) moves to (-0.5, -0.25) and then scales to
    // (-kField / 2, kField / 4), so y points up again.
    m.Translate(-0.5f, float(-0.5 / m_aspect), 0.0f);
    m.Scale(kField, -kField, 1.0f);
    return m;
}

VS_Matrix FL_ExportMatrix::toMovieUnits() const
{
    VS_Matrix m = VS_Matrix::CreateIdentity();
    // The square's corner (-1, 1) lands on (0, 0), and (1, -1) on (1, 1 / aspect).
    m.Scale(0.5f, float(-0.5 / m_aspect), 1.0f);
    m.Translate(0.5f, float(0.5 / m_aspect), 0.0f);
    return m;
}

VS_Matrix FL_ExportMatrix::Compose(const VS_Matrix& levelMatrix, unsigned frame, const SP_Cube& cube) const
{
    VL_CameraView view(VL_CameraView::NoFixedViewPoint, 1.0f);
    view.SetCamera(m_camera);
    view.SetAspectRatio(m_aspect);
    view.SetTargetAspectRatio(m_aspect);
    view.SetCompositionOrder(m_order);
    view.SetSceneBounds(cube);
    view.CalcZoomFactor();
    return toDrawingUnits() * levelMatrix * view.GetViewMatrix(frame) * view.GetProjectionMatrix(frame) *
           toMovieUnits();
}

VS_Matrix FL_ExportMatrix::Compose(const VS_Matrix& levelMatrix, const VL_DrawingView& view) const
{
    // The aspect and zoom change on a copy, so the caller's view keeps its own.
    VL_DrawingView copy(view);
    copy.SetAspectRatio(m_aspect);
    copy.CalcZoomFactor();
    VS_Matrix field = VS_Matrix::CreateIdentity();
    // Half a field, kField / 2, becomes 1, the edge of the normalised square.
    field.Scale(2.0f / kField, 2.0f / kField, 1.0f);
    return toDrawingUnits() * levelMatrix * field * copy.GetGrabberMatrix() * toMovieUnits();
}

VS_Matrix FL_ExportMatrix::Compose(const VS_Matrix& levelMatrix) const
{
    // Drawing units to movie units: the driver's own drawing-to-movie matrix.
    VS_Matrix field = VS_Matrix::CreateIdentity();
    field.Scale(1.0f / kField, -1.0f / kField, 1.0f);
    field.Translate(0.5f, float(0.5 / m_aspect), 0.0f);
    // The outer two matrices cancel, so an identity level gives an identity placement.
    return toDrawingUnits() * levelMatrix * field;
}

flaMatrix* FL_ExportMatrix::BuildMatrix(const VS_Matrix& levelMatrix) const
{
    return finish(Compose(levelMatrix));
}

// The test is a negated >= so that a NaN w is refused as well.
flaMatrix* FL_ExportMatrix::finish(const VS_Matrix& m) const
{
    // Below this the level sits at or behind the camera: no placement, and
    // no division by a vanishing (or negative) w.
    if (!(m.Get(3, 3) >= kMinimumW))
        return nullptr;
    return Convert(m);
}

flaMatrix* FL_ExportMatrix::BuildMatrix(const VS_Matrix& levelMatrix, unsigned frame, const SP_Cube& cube) const
{
    return finish(Compose(levelMatrix, frame, cube));
}

flaMatrix* FL_ExportMatrix::BuildMatrix(const VS_Matrix& levelMatrix, const VL_DrawingView& view) const
{
    return finish(Compose(levelMatrix, view));
}

// One w, that of the drawing's origin, serves the whole placement: w = 2 halves both scale and
// offset. It is not tested here, so a direct caller must pass a matrix whose w is not zero.
flaMatrix* Convert(const VS_Matrix& m)
{
    const float w = m.Get(3, 3);
    return new flaMatrix(m.Get(0, 0) / w, m.Get(0, 1) / w, m.Get(1, 0) / w, m.Get(1, 1) / w, m.Get(3, 0) / w,
                         m.Get(3, 1) / w);
}
