/*
 * Encodes raster images as JPEG characters of the movie and places bitmap drawings as rectangles
 * filled with them. ExportLevel picks the cell's drawing and passes it to ExportBitmap, which has
 * ExportStroke build the shape on first use and afterwards just places it again. ExportStroke gets
 * the character id from AddBitmapToMovie, where 32-bit pixels are premultiplied, their alpha is
 * split off and the image goes to the codec. Results pass between calls through three maps: ids by
 * bitmap key, and shapes and fills by drawing id and modification stamp.
 */
#include "swf/export/FL_ExportBitmap.h"

#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_System.h"
#include "bitmap/BM_Util.h"
#include "bitmap/BM_VZTBitmap.h"
#include "core/geometry/UT_Measure.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "swf/export/FL_SizeReporter.h"
#include "swf/flaBitmaps.h"
#include "swf/flaGeometry.h"
#include "swf/flaMovie.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"

#include <QCoreApplication>


#include <cstring>
#include <exception>
#include <memory>
#include <vector>

namespace {

// The copy handed to the codec: padded to a width that is a multiple of 4,
// colours premultiplied by alpha.
template <class P>
std::unique_ptr<BM_PixelMap<P>> PremultipliedCopy(const BM_Bitmap& bitmap)
{
    // Adding 3 and clearing the two low bits rounds up: 5 becomes 8, while 8 stays 8.
    const unsigned width = (bitmap.GetWidth() + 3) & ~3u;
    const unsigned height = bitmap.GetHeight();
    auto copy = std::make_unique<BM_PixelMap<P>>(width, height);
    // The caller chose P by the pixel format, but the cast asks for the class. A bitmap of another
    // class is converted into a map of the right one first. When that conversion fails the null
    // result makes AddBitmapToMovie encode the original bitmap, without an alpha plane.
    if (const auto* source = dynamic_cast<const BM_PixelMap<P>*>(&bitmap)) {
        BM_Util::BitBlt(*copy, 0, 0, bitmap.GetWidth(), height, *source, 0, 0);
    } else {
        BM_PixelMap<P> same(bitmap.GetWidth(), height);
        if (!BM_Util::Convert(same, bitmap))
            return nullptr;
        BM_Util::BitBlt(*copy, 0, 0, bitmap.GetWidth(), height, same, 0, 0);
    }
    BM_BufferRef ref;
    copy->GetRef(ref, true);
    unsigned char* data = copy->GetData(ref);
    if (!data)
        return copy;
    const unsigned rowBytes = copy->GetRowBytes();
    for (unsigned y = 0; y < height; ++y) {
        P* row = reinterpret_cast<P*>(data + size_t(y) * rowBytes);
        for (unsigned x = 0; x < width; ++x) {
            P& p = row[x];
            // Alpha plus one lets the shift by 8 stand in for a division. An opaque pixel (k =
            // 256) keeps its colour exactly; 200 at alpha 127 gives (200 x 128 + 128) >> 8 = 100.
            // The largest result is 255, so the cast to a byte loses nothing.
            const unsigned k = unsigned(p.a) + 1;
            p.r = static_cast<unsigned char>((p.r * k + 128) >> 8);
            p.g = static_cast<unsigned char>((p.g * k + 128) >> 8);
            p.b = static_cast<unsigned char>((p.b * k + 128) >> 8);
        }
    }
    return copy;
}

// The copy's alpha, one byte per pixel, rows of the padded width.
template <class P>
std::vector<unsigned char> AlphaPlane(const BM_PixelMap<P>& copy)
{
    const unsigned width = copy.GetWidth(), height = copy.GetHeight();
    BM_PixelMap<BM_Pixel8> alpha(width, height);
    BM_Util::GetAlpha(alpha, 0, 0, width, height, copy, 0, 0);
    std::vector<unsigned char> plane(size_t(width) * height);
    BM_BufferRef ref;
    alpha.GetRef(ref, true);
    const unsigned char* data = alpha.GetConstData(ref);
    if (!data)
        return {};
    // The plane is packed without gaps, while the map's rows are GetRowBytes apart, so the rows
    // are copied one at a time.
    for (unsigned y = 0; y < height; ++y)
        std::memcpy(plane.data() + size_t(y) * width, data + size_t(y) * alpha.GetRowBytes(), width);
    return plane;
}

} // namespace

FL_ExportBitmap::FL_ExportBitmap(flaMovie& movie, unsigned jpegQuality, const VS_Matrix& exportMatrix,
                                 FL_SizeReporter& sizeReporter)
    : m_movie(movie), m_jpegQuality(jpegQuality), m_exportMatrix(exportMatrix), m_sizeReporter(sizeReporter)
{
}

FL_ExportBitmap::DrawingKey FL_ExportBitmap::KeyOf(const AS_DopeSheetDrawingObj& drawing)
{
    return {drawing.GetDrawingId().GetId(), drawing.GetModificationStamp()};
}

FL_ExportBitmap::BitmapKey FL_ExportBitmap::ContentKey(const BM_Bitmap& bitmap)
{
    // Two 64-bit FNV-1a digests of different seeds over the size, the
    // format and the pixel bytes: equal keys mean equal pictures.
    uint64_t a = 0xcbf29ce484222325ull, b = 0x84222325cbf29ce4ull;
    const auto mix = [&](const unsigned char* p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            a = (a ^ p[i]) * 0x100000001b3ull;
            b = (b ^ p[i]) * 0x100000001b3ull;
        }
    };
    // The pixels, or the whole buffer when their size was never recorded.
    unsigned bytes = bitmap.GetPixelDataSize();
    if (bytes == 0 || bytes > bitmap.GetSize())
        bytes = bitmap.GetSize();
    const uint32_t head[4] = {bitmap.GetWidth(), bitmap.GetHeight(), bitmap.GetPixelFormat(), bytes};
    mix(reinterpret_cast<const unsigned char*>(head), sizeof(head));
    BM_BufferRef ref;
    bitmap.GetRef(ref, false);
    if (const unsigned char* data = bitmap.GetConstData(ref))
        mix(data, bytes);
    // The source tag keeps these digests apart from the drawing and image keys that share the map.
    return {BitmapKey::kContent, int64_t(a), b};
}

int FL_ExportBitmap::AddBitmapToMovie(const BM_Bitmap& bitmap, unsigned costCode)
{
    return AddBitmapToMovie(ContentKey(bitmap), bitmap, costCode);
}

int FL_ExportBitmap::AddBitmapToMovie(const BitmapKey& key, const BM_Bitmap& bitmap, unsigned costCode)
{
    // A known key returns before the pixels or costCode are looked at, so a character stays
    // charged to whoever asked for it first. Failures are not recorded: a refused image is tried
    // again at the next request.
    const auto known = m_bitmapIds.find(key);
    if (known != m_bitmapIds.end())
        return known->second;

    try {
        std::unique_ptr<BM_Bitmap> copy;
        std::vector<unsigned char> plane;
        // Just these two 32-bit formats get a premultiplied copy and an alpha plane. A bitmap of
        // another format goes to the codec as it is and ends up as an image without alpha. The
        // plane has to be read before the copy is moved away, since c is empty after the move.
        const uint32_t format = bitmap.GetPixelFormat();
        if (format == BM_PixelBgra32::kFormat) {
            auto c = PremultipliedCopy<BM_PixelBgra32>(bitmap);
            if (c)
                plane = AlphaPlane(*c);
            copy = std::move(c);
        } else if (format == BM_PixelRgba32::kFormat) {
            auto c = PremultipliedCopy<BM_PixelRgba32>(bitmap);
            if (c)
                plane = AlphaPlane(*c);
            copy = std::move(c);
        }
        const BM_Bitmap& source = copy ? *copy : bitmap;

        BM_StoredBitmap stored("jpg");
        if (!BM_System::GetInstance()->Store(source, m_jpegQuality, stored) || !stored.GetBuffer() ||
            stored.GetBufferSize() == 0)
            return -1;
        // The copy has done its work once the stream exists; dropping it here keeps it from taking
        // up memory beside the character built below.
        copy.reset();

        // The codec's whole stream, from its start marker to its end marker.
        const auto* jpeg = reinterpret_cast<const unsigned char*>(stored.GetBuffer());
        const uint32_t length = stored.GetBufferSize();
        // A stream this close to the 32-bit limit is handled like a failed allocation: the
        // exception lands in the handler below, which warns and returns -1.
        if (length > 0xFFFFFF00u)
            throw std::bad_alloc();
        flaBitsJpegBase* character = nullptr;
        if (!plane.empty())
            character = flaBitsJpeg3::FromJpeg(costCode, jpeg, length, plane.data(), uint32_t(plane.size()));
        // No alpha, or an alpha plane zlib refused: the image alone.
        if (!character)
            character = flaBitsJpeg2::FromJpeg(costCode, jpeg, length);
        const int id = m_movie.AddJPEG(character);
        m_bitmapIds[key] = id;
        return id;
    } catch (const std::exception&) {
        UT_WarningMessage(
            UT_String(QCoreApplication::translate("FL_ExportBitmap", "Unable to generate full movie: No enough memory")));
        return -1;
    }
}

bool FL_ExportBitmap::ExportLevel(flaFrame& frame, unsigned cellFrame, const flaMatrix* matrix,
                                  const AS_DrawingLevelObj& level, unsigned parentItem, int depth,
                                  const flaColorXForm& colourTransform, int numberToMask)
{
    AS_DopeSheetDrawingObj* drawing = level.GetDrawing(cellFrame);
    if (!drawing)
        return true;
    if (!dynamic_cast<GR_BitmapDrawingObj*>(drawing->GetDrawingObj()))
        return true;
    return ExportBitmap(frame, depth, drawing->GetName(), drawing, matrix, parentItem, colourTransform,
                        numberToMask);
}

bool FL_ExportBitmap::ExportBitmap(flaFrame& frame, int depth, const UT_String& drawingName,
                                   AS_DopeSheetDrawingObj* drawing, const flaMatrix* matrix, unsigned parentItem,
                                   const flaColorXForm& colourTransform, int numberToMask)
{
    if (!drawing)
        return false;
    auto* bitmapDrawing = dynamic_cast<GR_BitmapDrawingObj*>(drawing->GetDrawingObj());
    if (!bitmapDrawing)
        return false;
    flaGeometry* shape = nullptr;
    const auto known = m_shapes.find(KeyOf(*drawing));
    // The lookup comes before anything is allotted, so a drawing shown in a hundred frames uses
    // one character id and one size-report item.
    if (known != m_shapes.end()) {
        shape = known->second;
    } else {
        auto made = std::make_unique<flaGeometry>(m_movie.GetNewCharacterId());
        const unsigned costCode = m_sizeReporter.AddItem(drawingName, parentItem);
        made->SetCostCode(costCode);
        // The cost code must exist before this call, which passes it on to the bitmap's character.
        // On failure nothing is entered in m_shapes, so the next frame that shows the drawing
        // tries afresh.
        if (!ExportStroke(*made, drawing, *bitmapDrawing, costCode))
            return false;
        shape = made.release();
        m_movie.AddNewCharacter(shape);
        m_shapes[KeyOf(*drawing)] = shape;
    }

    flaCharacterInfo info(shape, depth);
    if (matrix)
        info.SetMatrix(*matrix);
    info.SetColorTransform(colourTransform);
    // At depth 5 with numberToMask 3 the clip depth is 5 + 3 - 1 = 7. With 0 or less the shape is
    // placed as ordinary content.
    if (numberToMask > 0)
        info.SetClipDepth(uint32_t(depth + numberToMask - 1));
    frame.PlaceNewCharacterInFrame(info);
    return true;
}

bool FL_ExportBitmap::ExportStroke(flaGeometry& shape, AS_DopeSheetDrawingObj* drawing,
                                   const GR_BitmapDrawingObj& bitmapDrawing, unsigned costCode)
{
    BM_VZTBitmap* payload = bitmapDrawing.GetBitmap();
    BM_Bitmap* bitmap = payload ? payload->GetBitmap(false) : nullptr;
    const GR_Box2d box = bitmapDrawing.GetWorldBBox();
    // The bitmap's width is a divisor further down, and an empty box would give a rectangle
    // without area.
    if (!bitmap || bitmap->GetWidth() == 0 || box.IsEmpty())
        return false;
    const double minX = box.GetMin().x, minY = box.GetMin().y;
    const double maxX = box.GetMax().x, maxY = box.GetMax().y;

    auto stroke = std::make_unique<flaStroke>();
    // Five points for four sides: the contour starts at the corner of greatest x and y and comes
    // back to it, so the fill is closed.
    AddPoint(*stroke, maxX, maxY, m_exportMatrix);
    AddPoint(*stroke, maxX, minY, m_exportMatrix);
    AddPoint(*stroke, minX, minY, m_exportMatrix);
    AddPoint(*stroke, minX, maxY, m_exportMatrix);
    AddPoint(*stroke, maxX, maxY, m_exportMatrix);

    flaSubGeometry* child = shape.AddChildGeometry();
    flaColor* fill = nullptr;
    const auto known = drawing ? m_bitmapFills.find(KeyOf(*drawing)) : m_bitmapFills.end();
    if (known != m_bitmapFills.end()) {
        // The recorded fill, as a style of this shape's own list.
        const flaColor& f = *known->second;
        fill = child->CreateBitmapColour(f.repeat, f.bitmapId, f.matrix, f.colourId);
    } else {
        // The drawing names its picture; without one, the pixels do.
        const int id = drawing ? AddBitmapToMovie({BitmapKey::kDrawing, drawing->GetDrawingId().GetId(),
                                                   drawing->GetModificationStamp()},
                                                  *bitmap, costCode)
                               : AddBitmapToMovie(*bitmap, costCode);
        if (id == -1)
            return false;
        // The scale follows from the widths alone and serves both axes, so pixels are taken as
        // square. A box as wide as UT_COORDINATE_24_FIELD_SIZE, holding a bitmap with as many
        // pixels across as the frame, gives 20 twips per pixel.
        int cameraWidth = 0, cameraHeight = 0;
        m_movie.GetFrameSize(cameraWidth, cameraHeight);
        // One bitmap pixel becomes its size on screen, in twips.
        const double s = double(cameraWidth) * ((maxX - minX) / double(bitmap->GetWidth())) /
                         double(UT_COORDINATE_24_FIELD_SIZE) * 20.0;
        // The picture's origin goes to the corner (minX, maxY), sent through the same matrix as
        // the rectangle's points, so picture and outline stay together.
        const VS_Vector corner = m_exportMatrix.TransformVector(VS_Vector(float(minX), float(maxY), 0.0f));
        const flaMatrix fillMatrix(float(s), 0.0f, 0.0f, float(s), corner.x, corner.y);
        fill = child->CreateBitmapColour(false, id, fillMatrix, 0);
        if (drawing)
            m_bitmapFills[KeyOf(*drawing)] = fill;
    }
    // Kind 1 marks straight edges. The fill lies on one side of the contour and there is no line
    // style, so the rectangle shows no outline.
    child->AddStroke(stroke.release(), new flaStyle(1, nullptr, fill, nullptr));
    return true;
}
