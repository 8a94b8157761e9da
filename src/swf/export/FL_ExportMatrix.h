#pragma once
// The placement of a level's shape in the movie. Shapes are stored in movie
// units (fractions of the camera width, origin top left, y down) relative to
// their own drawing; a level's placement brings them back to drawing units,
// through the level's world matrix, through the view (the scene's camera, or
// the exposure sheet's drawing view) to the normalised -1..1 square, and out
// to movie units:
//
//   M = back to drawing units x level x view x to movie units
//
// (row vectors, left to right). A level at or behind the camera plane
// (w < 0.05) gets no matrix: it is not placed in that frame.

#include "core/geometry/VS_Matrix.h"
#include "motion/SP_Cube.h"

class AS_CameraLevelObj;
class AS_SPCompositionOrder;
class VL_DrawingView;
class flaMatrix;

class FL_ExportMatrix {
public:
    // camera and order are null outside scene planning; aspect = camera
    // width / camera height.
    FL_ExportMatrix(AS_CameraLevelObj* camera, AS_SPCompositionOrder* order, double aspect);
    ~FL_ExportMatrix() = default;

    // Scene planning: through a camera view at the frame, framing cube.
    // A new matrix (the caller deletes it), or null for a degenerate level.
    flaMatrix* BuildMatrix(const VS_Matrix& levelMatrix, unsigned frame, const SP_Cube& cube) const;
    // Exposure sheet: through a copy of the drawing view at the movie's aspect.
    flaMatrix* BuildMatrix(const VS_Matrix& levelMatrix, const VL_DrawingView& view) const;
    // Inside a sprite: the level in the field of the media itself, the
    // standard field spanning the camera width, as the placement of the
    // sprite then goes through the camera like the media link's own level.
    flaMatrix* BuildMatrix(const VS_Matrix& levelMatrix) const;

    // The 4 x 4 products themselves, for callers that test them.
    VS_Matrix Compose(const VS_Matrix& levelMatrix, unsigned frame, const SP_Cube& cube) const;
    VS_Matrix Compose(const VS_Matrix& levelMatrix, const VL_DrawingView& view) const;
    VS_Matrix Compose(const VS_Matrix& levelMatrix) const;

    static constexpr float kMinimumW = 0.05f;

private:
    VS_Matrix toDrawingUnits() const;
    VS_Matrix toMovieUnits() const;
    flaMatrix* finish(const VS_Matrix& m) const;

    AS_CameraLevelObj* m_camera;
    AS_SPCompositionOrder* m_order;
    double m_aspect;
};

// (a, b, c, d, tx, ty) = (m11, m12, m21, m22, m41, m42) / m44; a new matrix.
flaMatrix* Convert(const VS_Matrix& m);
