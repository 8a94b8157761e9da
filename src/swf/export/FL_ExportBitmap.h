#pragma once
// Raster images in the movie: every bitmap becomes one JPEG bitmap character
// (DefineBitsJPEG2, or DefineBitsJPEG3 with a zlib alpha plane for 32-bit
// images with alpha), and a bitmap drawing becomes a rectangle filled with
// its bitmap. The export owns one instance: each bitmap is encoded once, each
// bitmap drawing gets one shape and one fill, placed again in every frame
// that shows it.
//
// Character data, byte for byte (J: the codec's whole stream, FF D8 ... FF D9):
//   JPEG2: FF D9 FF D8 J (the old players' marker pair, then a stream
//          every reader can decode once the pair is skipped)
//   JPEG3: u32 LE |J|, J, zlib(alpha plane), the plane compressed into a
//          buffer of zlib's worst-case size so small or noisy planes fit
// A 32-bit image is copied at a width rounded up to a multiple of 4, its
// colours premultiplied ((c x (a + 1) + 128) >> 8); the alpha plane has one
// byte per pixel of that copy.

#include "core/geometry/VS_Matrix.h"
#include "core/strings/UT_String.h"
#include "swf/flaGeometry.h"

#include <cstdint>
#include <map>
#include <tuple>
#include <utility>

class AS_DopeSheetDrawingObj;
class AS_DrawingLevelObj;
class BM_Bitmap;
class FL_SizeReporter;
class GR_BitmapDrawingObj;
class flaColor;
class flaColorXForm;
class flaFrame;
class flaGeometry;
class flaMatrix;
class flaMovie;
class flaStroke;

class FL_ExportBitmap {
public:
    // exportMatrix maps drawing units to movie units; jpegQuality 0 to 100
    // goes to the codec as it is.
    FL_ExportBitmap(flaMovie& movie, unsigned jpegQuality, const VS_Matrix& exportMatrix,
                    FL_SizeReporter& sizeReporter);
    FL_ExportBitmap(const FL_ExportBitmap&) = delete;
    FL_ExportBitmap& operator=(const FL_ExportBitmap&) = delete;

    // What identifies a bitmap for the whole export: where it comes from, a
    // stable id and a modification stamp; never its address, since bitmaps
    // are freed during the export and their storage gets reused.
    struct BitmapKey {
        enum Source : int { kContent = 0, kDrawing = 1, kImage = 2 };
        int source = kContent;
        int64_t id = 0;
        uint64_t stamp = 0;
        bool operator<(const BitmapKey& o) const
        {
            return std::tie(source, id, stamp) < std::tie(o.source, o.id, o.stamp);
        }
        bool operator==(const BitmapKey& o) const
        {
            return source == o.source && id == o.id && stamp == o.stamp;
        }
    };
    // A key from the pixels themselves (size, format and bytes), for bitmaps
    // that come without an identity of their own.
    static BitmapKey ContentKey(const BM_Bitmap& bitmap);

    // The bitmap's character id, made on first request; -1 when the codec
    // refuses the image (silently) or memory runs out (with a warning). The
    // first form keys the bitmap by its content.
    int AddBitmapToMovie(const BM_Bitmap& bitmap, unsigned costCode);
    int AddBitmapToMovie(const BitmapKey& key, const BM_Bitmap& bitmap, unsigned costCode);

    // The level's cell at cellFrame, placed when it holds a bitmap drawing;
    // true without placing anything otherwise.
    bool ExportLevel(flaFrame& frame, unsigned cellFrame, const flaMatrix* matrix, const AS_DrawingLevelObj& level,
                     unsigned parentItem, int depth, const flaColorXForm& colourTransform, int numberToMask);
    // Places the drawing's shape (made on first use under a new size-report
    // item named after the drawing) at depth; numberToMask n > 0 makes it clip
    // the depths up to depth + n - 1.
    bool ExportBitmap(flaFrame& frame, int depth, const UT_String& drawingName, AS_DopeSheetDrawingObj* drawing,
                      const flaMatrix* matrix, unsigned parentItem, const flaColorXForm& colourTransform,
                      int numberToMask);
    // The drawing's bounding rectangle filled with its bitmap.
    bool ExportStroke(flaGeometry& shape, AS_DopeSheetDrawingObj* drawing, const GR_BitmapDrawingObj& bitmapDrawing,
                      unsigned costCode);

    int GetBitmapCount() const { return int(m_bitmapIds.size()); }

private:
    std::map<BitmapKey, int> m_bitmapIds;
    // Keyed by drawing id and modification stamp, never by address: the
    // driver frees drawings during the export and storage gets reused.
    using DrawingKey = std::pair<int32_t, uint64_t>;
    static DrawingKey KeyOf(const AS_DopeSheetDrawingObj& drawing);
    std::map<DrawingKey, flaGeometry*> m_shapes;
    std::map<DrawingKey, flaColor*> m_bitmapFills;
    flaMovie& m_movie;
    unsigned m_jpegQuality;
    VS_Matrix m_exportMatrix;
    FL_SizeReporter& m_sizeReporter;
};

// (x, y, 0) through the matrix: VS_Matrix::TransformVector written out, the
// same float operations in the same order (the z term included: it is not
// zero for an infinite entry), so the layer write does not call out to the
// matrix for every point.
inline flaPoint ThroughMatrix(double x, double y, const VS_Matrix& matrix)
{
    const float* m = matrix.m;
    const float px = float(x), py = float(y), pz = 0.0f;
    const float tx = px * m[0] + py * m[4] + pz * m[8] + m[12];
    const float ty = px * m[1] + py * m[5] + pz * m[9] + m[13];
    const float tw = px * m[3] + py * m[7] + pz * m[11] + m[15];
    return flaPoint{tx / tw, ty / tw};
}

inline void AddPoint(flaStroke& stroke, double x, double y, const VS_Matrix& matrix)
{
    const flaPoint p = ThroughMatrix(x, y, matrix);
    stroke.AddPoint(p.x, p.y);
}
