/*
 * Turns bitmaps into vector drawings: a bitmap is reduced to a one-bit map, its shapes are traced
 * into strokes, and the strokes are scaled into drawing coordinates and inserted in a new or given
 * drawing. The steps run in a fixed order, because each leaves state for the next: the palette
 * step fills the colour table (and for textures the scale and offsets), the image step makes
 * m_bits, Vectorize fills m_strokes, and InsertIntoDrawing reads them. The sheet command repeats
 * this for a list of bitmaps while moving the cursor along the frames and collects inverse
 * commands for undo. The preview runs the same steps, but renders the drawing to a pixmap and then
 * removes its palette.
 */
#include "import/vectorize/IM_BmpVectorizeImpl.h"

#include "bitmap/BM_Util.h"
#include "bitmap/BM_VZTBitmap.h"
#include "canvas/software/SR_BitMapCanvas.h"
#include "core/base/UT_Progress.h"
#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/geometry/UT_Measure.h"
#include "document/colour/CM_ColorVersion.h"
#include "document/colour/CM_PaletteList.h"
#include "document/colour/CM_Texture.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/elements/AS_CellLevelInterface.h"
#include "document/payloads/DD_DropMode.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "import/vectorart/IM_ColorPalette.h"
#include "render/frame/SR_BitMapRenderer.h"
#include "render/frame/VS_FrameRenderer.h"
#include "render/trace/GR_Bitmap2Vector.h"
#include "sheetcommands/cells/DC_CellCommands.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"
#include "vector/drawing/GR_Layer.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/drawing/GR_VectorStroke.h"
#include "vector/edit/GR_DrawingAccess.h"
#include "vector/geometry/GR_BezierPath2dFitter.h"
#include "vector/geometry/GR_BezierPath2dOperator.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/pages/GR_PageObj.h"
#include "views/undo/DT_VectorDrawingCommand.h"
#include "views/util/DT_Util.h"

#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

UT_String tr(const char* text) { return UT_LoadString(UT_String(text), nullptr); }

// createBWPalette looks this id up in the scene's palettes first and makes a black of its own only
// when nothing usable is found there.
const CM_ColorId_t kBlackColourId = CM_ColorId_t(3);

// Null without a project, so the callers have to accept a null undo manager.
UT_UndoRedoManager* undoOf(CAnimationSetObj* project) { return project ? project->GetUndoRedoManager() : nullptr; }

// Zeroes whole rows, padding included. The cast comes before the multiplication so that the
// product is formed in size_t and does not overflow 32 bits on large maps.
void clearBits(BM_UncompressedBitmap& map)
{
    BM_BufferRef ref;
    if (unsigned char* data = map.GetData(ref))
        std::memset(data, 0, static_cast<size_t>(map.GetRowBytes()) * map.GetHeight());
}

} // namespace

IM_BmpVectorizeImpl::IM_BmpVectorizeImpl(const AS_CellIterator& cursor, CAnimationSetObj* project)
    : IM_BmpVectorize(cursor, project, eBlackAndWhite, false), m_cursor(cursor)
{
    init();
}

IM_BmpVectorizeImpl::IM_BmpVectorizeImpl(const AS_CellIterator& cursor, CAnimationSetObj* project,
                                         eVectorizationType type, bool hiddenPalette)
    : IM_BmpVectorize(cursor, project, type, hiddenPalette), m_cursor(cursor)
{
    init();
}

IM_BmpVectorizeImpl::IM_BmpVectorizeImpl(const AS_CellIterator& cursor, CAnimationSetObj* project,
                                         const std::vector<BM_Bitmap*>& bitmaps, unsigned char threshold,
                                         unsigned int filterFlags, eVectorizationType type)
    : IM_BmpVectorize(cursor, project, bitmaps, threshold, filterFlags, type), m_cursor(cursor)
{
    // Must come before init(), which copies the converter flag into m_hiddenPalette; set
    // afterwards, a texture import would keep the earlier setting.
    SetConverterFlag(type == eWithTexture);
    init();
}

IM_BmpVectorizeImpl::IM_BmpVectorizeImpl(const AS_CellIterator& cursor, CAnimationSetObj* project,
                                         const std::vector<PL_FileSpec>& files, unsigned char threshold,
                                         unsigned int filterFlags, eVectorizationType type)
    : IM_BmpVectorize(cursor, project, files, threshold, filterFlags, type), m_cursor(cursor)
{
    SetConverterFlag(type == eWithTexture);
    init();
}

// Shared tail of the constructors. It runs in their bodies, once the base class holds the project
// and the converter flag. Without a project the palette object is still made, with a null palette
// list and a null undo manager.
void IM_BmpVectorizeImpl::init()
{
    m_hiddenPalette = GetConverterFlag();
    m_paletteList = m_project ? m_project->GetCurrentPaletteList() : nullptr;
    m_palette = std::make_unique<IM_ColorPalette>(tr("Vectorization Palette"), m_paletteList, undoOf(m_project));
}

IM_BmpVectorizeImpl::~IM_BmpVectorizeImpl()
{
    // An empty palette leaves the project with it.
    m_palette.reset();
    m_bits.reset();
    // m_strokes holds raw pointers that this object owns, so they have to be freed by hand.
    deleteStrokes();
}

// The id is -1 when the cursor has no sheet.
AS_DopeSheetId IM_BmpVectorizeImpl::sceneId() const
{
    CDopeSheetObj* scene = m_cursor.GetDopeSheet();
    return scene ? scene->GetDopeSheetId() : AS_DopeSheetId(-1);
}

// Null when the cursor has no sheet or its current element is of another kind. The sheet is tested
// first, so the cursor is not asked for an element without one.
GR_PageElementObj* IM_BmpVectorizeImpl::currentPageElement() const
{
    return m_cursor.GetDopeSheet() ? dynamic_cast<GR_PageElementObj*>(m_cursor.GetCurrentPageElement()) : nullptr;
}

// Gives offsets that place the result at the lower corner of the source drawing's box. Offsets are
// subtracted from scaled points, hence the negation: a box starting at (120, -40) gives ox = -120
// and oy = 40, and a point at 0, 0 lands on 120, -40. Without a source drawing both arguments stay
// as they were, which processVectorizedStrokes relies on to keep its defaults.
bool IM_BmpVectorizeImpl::sourceOffsets(double& ox, double& oy) const
{
    if (!m_sourceDrawing)
        return false;
    const GR_Box2d box = m_sourceDrawing->GetWorldBBox();
    // The trip through float rounds the corner to single precision before it is used.
    ox = -static_cast<double>(static_cast<float>(box.GetMin().x));
    oy = -static_cast<double>(static_cast<float>(box.GetMin().y));
    return true;
}

// ---- filters ----

unsigned int IM_BmpVectorizeImpl::activeFilters() const
{
    // Textures trace every pixel that is not fully transparent (threshold
    // 254); a mean filter turns full transparency into 254 and so would
    // trace the whole rectangle. The dialog offers no filter for textures.
    return m_type == eWithTexture ? 0u : m_filterSetting;
}

// The filters run in the order written here, whatever order the flags were set in. The list is
// emptied first, so the member list can be refilled for each run.
void IM_BmpVectorizeImpl::CreateFilterList(unsigned int flags, FilterList& list)
{
    list.clear();
    for (IM_FilterContainer::eFilter kind : {IM_FilterContainer::eMean5, IM_FilterContainer::eMean9,
                                             IM_FilterContainer::eHighPass, IM_FilterContainer::eSharpening,
                                             IM_FilterContainer::eNoFilter})
        if (flags & kind)
            list.push_back(kind);
}

// Applies a 3 by 3 kernel. It returns without writing when the kernel is missing or of another
// size, when the source is under 3 pixels either way, or when the two maps differ in size. The sum
// for a window is stored at the window's first pixel, so the last two columns and rows of
// destination keep what they held before; callers must hand in a map with meaningful values there.
void IM_BmpVectorizeImpl::Convolution(const IM_FilterContainer* kernel, const GreyMap& source, GreyMap& destination)
{
    if (!kernel || kernel->GetWidth() != 3 || kernel->GetHeight() != 3 || !kernel->GetValues())
        return;
    const unsigned w = source.GetWidth(), h = source.GetHeight();
    if (w < 3 || h < 3 || destination.GetWidth() != w || destination.GetHeight() != h)
        return;
    BM_BufferRef sref, dref;
    const unsigned char* s = source.GetConstData(sref);
    unsigned char* d = destination.GetData(dref);
    if (!s || !d)
        return;
    const size_t sstride = source.GetRowBytes(), dstride = destination.GetRowBytes();
    const float* k = kernel->GetValues();
    for (unsigned y = 0; y + 2 < h; ++y) {
        const unsigned char* r0 = s + y * sstride;
        const unsigned char* r1 = r0 + sstride;
        const unsigned char* r2 = r1 + sstride;
        unsigned char* out = d + y * dstride;
        for (unsigned x = 0; x + 2 < w; ++x) {
            // Summed in single precision from k0 to k8, then truncated.
            float v = 0.0f;
            v += k[0] * r0[x];
            v += k[1] * r0[x + 1];
            v += k[2] * r0[x + 2];
            v += k[3] * r1[x];
            v += k[4] * r1[x + 1];
            v += k[5] * r1[x + 2];
            v += k[6] * r2[x];
            v += k[7] * r2[x + 1];
            v += k[8] * r2[x + 2];
            // Clamped before the cast, because converting a float outside the byte's range is
            // undefined. A sum of -12.5 gives 0, 300.0 gives 255 and 99.9 gives 99.
            out[x] = v < 0.0f ? 0 : (v > 255.0f ? 255 : static_cast<unsigned char>(v));
        }
    }
}

// The two maps take turns as source and destination. After each swap the map just written is in a,
// so the next kernel works on the previous result and the caller finds the final one in a. Both
// pointers must be set and both maps of equal size.
void IM_BmpVectorizeImpl::ApplyFilters(const FilterList& filters, std::unique_ptr<GreyMap>& a,
                                       std::unique_ptr<GreyMap>& b)
{
    // A kind without a kernel writes nothing but still swaps: the roles
    // follow the list, not the results.
    for (IM_FilterContainer::eFilter kind : filters) {
        Convolution(m_filters.GetFilter(kind), *a, *b);
        std::swap(a, b);
    }
}

// ---- threshold and trace ----

void IM_BmpVectorizeImpl::ApplyThreshold(GreyMap& grey)
{
    // A new map replaces the one of the previous image, since sizes may differ. It is zeroed so
    // that no bit depends on what the fresh buffer held.
    m_bits = std::make_unique<BitMap>(grey.GetWidth(), grey.GetHeight());
    clearBits(*m_bits);
    const unsigned radius = m_type == eWithTexture ? 3 : 0;
    BM_Util::ThresholdImage(&grey, m_bits.get(), m_threshold, radius, radius);
}

// Prepares a black-and-white trace: grey conversion, filters, threshold, then scale and offsets.
// False for an empty image or a failed conversion; m_bits is then not replaced, so the caller must
// not go on to Vectorize.
bool IM_BmpVectorizeImpl::ProcessBwImage(const FilterList& filters, const BM_Bitmap& bitmap)
{
    const unsigned w = bitmap.GetWidth(), h = bitmap.GetHeight();
    if (w == 0 || h == 0)
        return false;
    std::unique_ptr<GreyMap> a;
    if (const auto* grey = dynamic_cast<const GreyMap*>(&bitmap)) {
        // A grey source is copied, since the filters write into their maps and the caller's bitmap
        // is const.
        a = std::make_unique<GreyMap>(*grey);
    } else {
        a = std::make_unique<GreyMap>(w, h);
        if (!BM_Util::Convert(*a, bitmap))
            return false;
    }
    // Starts as a copy rather than empty, because Convolution leaves the last two rows and columns
    // of its destination untouched; they then hold the source's values.
    auto b = std::make_unique<GreyMap>(*a);
    ApplyFilters(filters, a, b);
    ApplyThreshold(*a);
    // The width fills the field and the height follows in proportion. An image of 1000 by 500
    // pixels gets an offset of 2500 across and 2500 * 500 / 1000 = 1250 up. The multiplication
    // starts with a double, so h / w is not cut to a whole number.
    m_scale = UT_COORDINATE_24_FIELD_SIZE / static_cast<double>(w);
    m_offsetX = 2500.0;
    m_offsetY = 2500.0 * h / w;
    return true;
}

// Prepares a texture trace, in which the shape comes from the transparency and not from the
// colours. It sets m_noAlpha, which later decides how the strokes are fitted and stretched. False
// for an empty image, a failed conversion or a buffer that cannot be had.
bool IM_BmpVectorizeImpl::ProcessAlphaImage(const FilterList& filters, const BM_Bitmap& bitmap)
{
    using Rgba = BM_PixelMap<BM_PixelRgba32>;
    const unsigned w = bitmap.GetWidth(), h = bitmap.GetHeight();
    if (w == 0 || h == 0)
        return false;
    std::unique_ptr<Rgba> converted;
    const Rgba* rgba = dynamic_cast<const Rgba*>(&bitmap);
    if (!rgba) {
        converted = std::make_unique<Rgba>(w, h);
        if (!BM_Util::Convert(*converted, bitmap))
            return false;
        rgba = converted.get();
    }
    // Transparency is sampled on a grid of every fifth pixel.
    m_noAlpha = !BM_Util::HasAlpha(*rgba, 0, 0);
    if (!m_noAlpha) {
        // The alpha plane, inverted so that opaque pixels are the dark ones.
        BM_PixelMap<BM_Pixel8> alpha(w, h);
        BM_Util::GetAlpha(alpha, 0, 0, w, h, *rgba, 0, 0);
        // Alpha 255 becomes 0 and alpha 0 becomes 255; a pixel with alpha 1 becomes 254, still
        // apart from a fully transparent one.
        BM_Util::Invert(alpha);
        auto a = std::make_unique<GreyMap>(w, h);
        {
            BM_BufferRef sref, dref;
            const unsigned char* s = alpha.GetConstData(sref);
            unsigned char* d = a->GetData(dref);
            if (!s || !d)
                return false;
            // Copied row by row, w bytes each, because the two map types need not pad their rows
            // alike.
            for (unsigned y = 0; y < h; ++y)
                std::memcpy(d + static_cast<size_t>(y) * a->GetRowBytes(),
                            s + static_cast<size_t>(y) * alpha.GetRowBytes(), w);
        }
        auto b = std::make_unique<GreyMap>(*a);
        ApplyFilters(filters, a, b);
        ApplyThreshold(*a);
    } else {
        // An opaque image needs no threshold: all bits stay zero, and the inversion in Vectorize
        // turns them into one set rectangle covering the image.
        m_bits = std::make_unique<BitMap>(w, h);
        clearBits(*m_bits);
    }
    // With a page element the scale that BuildGRMatrix derived from the element's box has to stay;
    // overwriting it here would part the outline from its texture.
    if (!currentPageElement())
        m_scale = UT_COORDINATE_24_FIELD_SIZE / static_cast<double>(w);
    return true;
}

// Traces m_bits into m_strokes. Needs the image step to have made m_bits and the palette step to
// have filled m_colours; without m_bits it does nothing and the earlier strokes remain.
void IM_BmpVectorizeImpl::Vectorize()
{
    if (!m_bits)
        return;
    // The tracer works y up; the shapes must be the set pixels.
    BitMap copy(*m_bits);
    BM_Util::HorizontalFlipBitmap(copy);
    BM_Util::Invert(copy);
    std::vector<GR_StrokeData*> traced;
    GR_Bitmap2Vector<BM_Pixel1>(copy).Vectorize(traced, m_colours, m_noAlpha);
    // The strokes of the previous image go only now; processVectorizedStrokes appends, so without
    // this they would turn up again in the next drawing.
    deleteStrokes();
    processVectorizedStrokes(traced);
}

// Smooths and fits the traced outlines, moves them from pixel to drawing coordinates and takes
// ownership: each pointer goes into m_strokes and the input list is emptied, so no stroke has two
// owners.
void IM_BmpVectorizeImpl::processVectorizedStrokes(std::vector<GR_StrokeData*>& in)
{
    GR_BezierPath2dFitter fitter(1.0, 3, GR_BezierPath2dFitter::RecursiveFit,
                                 GR_BezierPath2dFitter::ChordLengthParametrization,
                                 GR_BezierPath2dFitter::AngleCornerDetection, GR_BezierPath2dFitter::LinearResampling,
                                 GR_BezierPath2dFitter::NoTangentOptimization, 3, 100.0);
    double ox = m_offsetX, oy = m_offsetY;
    // Replaces the stored offsets when there is a source drawing and leaves them alone otherwise.
    sourceOffsets(ox, oy);
    const double w = m_bits ? m_bits->GetWidth() : 0.0, h = m_bits ? m_bits->GetHeight() : 0.0;
    for (GR_StrokeData* stroke : in) {
        GR_BezierPath2d& path = stroke->GetPath();
        // The rectangle of an opaque image is left out, since smoothing and fitting could round
        // its corners and uncover parts of the texture.
        if (!m_noAlpha) {
            GR_BezierPath2dOperator::Smooth(path, 1);
            GR_BezierPath2d fitted;
            fitter.Fit(path, fitted, false);
            path = fitted;
        }
        // The tracer puts pixel centres on whole numbers; here pixel x covers
        // [x, x + 1], as it does under the texture's placement. The rectangle
        // of an opaque image runs through the centres of the outer pixels:
        // it is stretched to the image's edges so the whole texture shows.
        double x0 = 0.0, y0 = 0.0, sx = 1.0, sy = 1.0, shift = 0.5;
        if (m_noAlpha && path.GetNumPoints() > 0) {
            double xmin = path.GetPoint(0).x, xmax = xmin, ymin = path.GetPoint(0).y, ymax = ymin;
            for (unsigned i = 1; i < path.GetNumPoints(); ++i) {
                const GR_Point2d p = path.GetPoint(i);
                xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
                ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
            }
            // For an image 100 pixels wide the outline runs from 0 to 99, so sx = 100 / 99 and the
            // ends land on 0 and 100. An outline without width or height, as a single row of
            // pixels can give, would divide by zero; it keeps factor 1 and the half-pixel shift.
            if (xmax > xmin && ymax > ymin) {
                x0 = xmin, y0 = ymin, sx = w / (xmax - xmin), sy = h / (ymax - ymin), shift = 0.0;
            }
        }
        // Control points are moved along with the points on the curve. The mapping only scales and
        // shifts, so the curve keeps its shape. In the unstretched case a pixel centre at 3
        // becomes 3.5, then 3.5 * m_scale - ox.
        for (unsigned i = 0; i < path.GetNumPoints(); ++i) {
            const GR_Point2d p = path.GetPoint(i);
            const double x = (p.x - x0) * sx + shift, y = (p.y - y0) * sy + shift;
            path.SetPoint(i, GR_Point2d(x * m_scale - ox, y * m_scale - oy));
        }
        m_strokes.push_back(stroke);
    }
    in.clear();
}

// Does nothing unless the cursor stands on a drawing level of a sheet and the project has a
// notification channel. It must run after the drawing is in the cell, as listeners may look at it
// at once.
void IM_BmpVectorizeImpl::announceArt(AS_DopeSheetDrawingObj& cell) const
{
    // The cell was announced with the empty drawing it was made with; views
    // that drew that one must hear that it holds art now.
    CDopeSheetObj* scene = m_cursor.GetDopeSheet();
    auto* level = dynamic_cast<AS_DrawingLevelObj*>(m_cursor.GetCurrentLevelPtr());
    AS_DopeSheetObservable* channel = m_project ? m_project->GetDopeSheetNotifProxy() : nullptr;
    if (!scene || !level || !channel)
        return;
    const AS_DrawingKey key(scene->GetDopeSheetId(), level->GetCommonLevelId(), cell.GetDrawingId(), UT_Id(-1));
    channel->NotifyDrawingLevel(nullptr, AS_DopeSheetUpdateData::DrawingAdded, key, *scene, level, nullptr);
    channel->NotifyDrawingLevel(nullptr, AS_DopeSheetUpdateData::DrawingRestored, key, *scene, level, nullptr);
}

void IM_BmpVectorizeImpl::deleteStrokes()
{
    for (GR_StrokeData* stroke : m_strokes)
        delete stroke;
    m_strokes.clear();
}

// ---- palettes and placement ----

void IM_BmpVectorizeImpl::recreatePalette()
{
    if (m_palette && m_palette->GetPalette())
        return;
    // The name is taken before the old object goes, so the new palette keeps it. The reset comes
    // first on purpose: plain assignment would build the new palette while the old one still
    // exists.
    const UT_String name = m_palette ? m_palette->GetName() : tr("Vectorization Palette");
    m_palette.reset();
    m_palette = std::make_unique<IM_ColorPalette>(name, m_paletteList, undoOf(m_project));
}

// Finds or makes the black for the strokes and enters it in m_colours, which the tracer reads. An
// entry whose colour id is -1 counts as not found. False when no colour could be had; m_colours
// then stays as the caller left it.
bool IM_BmpVectorizeImpl::createBWPalette(UT_ComplexCommand* command)
{
    recreatePalette();
    CM_StylizedColor colour;
    if (m_paletteList)
        colour = m_paletteList->GetColor(sceneId(), kBlackColourId);
    if (!colour.m_color || colour.m_color->GetColorId() == CM_ColorId_t(-1)) {
        const CM_Rgba black(0, 0, 0, 255);
        const auto [inserted, style] = m_palette->InsertIntoPalette(&black, 3, true);
        colour = CM_StylizedColor(inserted, style);
    }
    if (colour.m_color) {
        m_colours.clear();
        m_colours.GetColor(colour);
    }
    // A preview leaves the palette list alone and records no undo, since its palette is deleted
    // again when it ends.
    if (!m_preview && m_palette->UpdatePaletteList())
        m_palette->AddUndoCommand(command);
    return colour.m_color != nullptr;
}

// Makes the texture and enters it in m_colours with its placement. Through BuildGRMatrix it also
// sets m_scale and the offsets, so it must run before the strokes are processed; otherwise outline
// and texture would be placed by different numbers.
bool IM_BmpVectorizeImpl::createTexturePalette(const BM_Bitmap& bitmap, UT_ComplexCommand* command)
{
    recreatePalette();
    m_palette->SetIsHidden(m_hiddenPalette);
    const auto [texture, style] = m_palette->InsertTextureIntoPalette(bitmap);
    if (texture) {
        m_colours.clear();
        m_colours.GetTexture(CM_StylizedColor(texture, style), BuildGRMatrix(bitmap));
    }
    if (!m_preview && m_palette->UpdatePaletteList())
        m_palette->AddUndoCommand(command);
    return texture != nullptr;
}

// Gives the matrix that takes the unit square to the image's place in the drawing, and stores the
// same scale and offsets for the strokes. An empty image gives a default matrix and changes
// neither.
GR_Matrix2x3 IM_BmpVectorizeImpl::BuildGRMatrix(const BM_Bitmap& bitmap)
{
    const double w = bitmap.GetWidth(), h = bitmap.GetHeight();
    if (w <= 0.0 || h <= 0.0)
        return GR_Matrix2x3();
    double s = 0.0;
    if (GR_PageElementObj* page = currentPageElement()) {
        // The largest size that fits the element's box, centred in it.
        const GR_Box2d box = page->GetWorldBBox();
        const double W = box.GetWidth(), H = box.GetHeight();
        if (W >= H) {
            // Starts from the longer side and falls back to the other if that overflows. For a box
            // of 400 by 200 and an image of 100 by 100, s is first 4; the height would be 400,
            // more than 200, so s becomes 2.
            s = W / w;
            if (H < s * h)
                s = H / h;
        } else {
            s = H / h;
            if (W < s * w)
                s = W / w;
        }
        const GR_Point2d centre = box.GetCenter();
        // With that image at s = 2 and the box centred at x = 50, the offset is 100 - 50 = 50, so
        // the image runs from -50 to 150, centred on 50.
        m_offsetX = w * s / 2.0 - centre.x;
        m_offsetY = h * s / 2.0 - centre.y;
    } else {
        s = UT_COORDINATE_24_FIELD_SIZE / w;
        if (!sourceOffsets(m_offsetX, m_offsetY)) {
            m_offsetX = 2500.0;
            m_offsetY = h * 2500.0 / w;
        }
    }
    m_scale = s;
    GR_Matrix2x3 m;
    m.Identity();
    // The size comes before the shift, so that the offsets, already in drawing units, are not
    // scaled as well.
    m.Scale(GR_Vector2d(w * s, h * s));
    m.Translate(GR_Vector2d(-m_offsetX, -m_offsetY));
    return m;
}

// ---- drawings ----

GR_VectorDrawingObj* IM_BmpVectorizeImpl::InsertIntoDrawing(GR_VectorDrawingObj* target)
{
    GR_VectorDrawingObj* drawing = target ? target : new GR_VectorDrawingObj();
    CGraphicOps ops;
    ops.AttachPalettes(m_paletteList, sceneId());
    GR_DrawingAccess access(&ops);
    access.SetCurrentDrawing(drawing);
    std::unique_ptr<DT_Util::UndoListener> recorder;
    if (target) {
        recorder = std::make_unique<DT_Util::UndoListener>(nullptr, sceneId(), true);
        access.AddListener(recorder.get());
    }
    GR_DrawingAccess::GR_ChangeListener changes;
    access.AddListener(&changes);
    access.BeginOperations(GR_DrawingAccess::FillType(1));
    GR_Layer* layer = access.CreateLayerAbove(GR_Layer::VectorisedBitmap, nullptr);
    if (layer)
        for (const GR_StrokeData* stroke : m_strokes)
            access.Insert(*stroke, layer);
    access.EndOperations(true);
    std::vector<GR_Layer*> layers;
    changes.GetAllNewLayers(*drawing, layers);
    access.RemoveListener(&changes);
    if (recorder) {
        access.RemoveListener(recorder.get());
        std::unique_ptr<UT_Command> recorded(recorder->Retrieve());
        // The edit of an existing drawing goes straight to the project's undo manager, not into
        // the command being built by the caller. Without a manager the recorded command is freed
        // here.
        if (UT_UndoRedoManager* undo = undoOf(m_project); undo && recorded)
            undo->AddUndo(recorded.release(), UT_String());
    }
    access.SetCurrentDrawing(nullptr);
    return drawing;
}

// Takes one bitmap from pixels to a drawing. Null with cancelled false means that this bitmap
// failed and the next may be tried; null with cancelled true means that the whole run should stop.
// The target is touched only in the last step, so an early return leaves it as it was.
GR_VectorDrawingObj* IM_BmpVectorizeImpl::VectorizeAndCreateVectorDrawing(const BM_Bitmap* bitmap, bool& cancelled,
                                                                          UT_Progress* progress,
                                                                          UT_ComplexCommand* command,
                                                                          GR_VectorDrawingObj* target)
{
    if (!bitmap) {
        cancelled = true;
        return nullptr;
    }
    cancelled = false;
    m_colours.clear();
    if (m_type == eBlackAndWhite) {
        createBWPalette(command);
    } else {
        std::unique_ptr<BM_Bitmap> texture(bitmap->Duplicate());
        createTexturePalette(*texture, command);
    }
    const bool processed =
        m_type == eBlackAndWhite ? ProcessBwImage(m_filterList, *bitmap) : ProcessAlphaImage(m_filterList, *bitmap);
    if (!processed) {
        // A failed bitmap still takes its step, so the bar keeps pace with the list.
        if (progress)
            progress->NextStep();
        return nullptr;
    }
    if (progress) {
        progress->PeekAndPump();
        if (progress->Cancelled()) {
            cancelled = true;
            return nullptr;
        }
        progress->NextStep();
    }
    Vectorize();
    if (progress) {
        progress->PeekAndPump();
        if (progress->Cancelled()) {
            cancelled = true;
            return nullptr;
        }
    }
    return InsertIntoDrawing(target);
}

// Imports the bitmaps at the cursor and returns a command that undoes the new cells, owned by the
// caller, or null when nothing was made. A cancelled run still returns the command for what was
// finished before.
UT_Command* IM_BmpVectorizeImpl::VectorizeBmpCommand(UT_Progress* progress, bool intoPageElement)
{
    auto command = std::make_unique<UT_ComplexCommand>();
    DD_DropMode mode;
    mode.SetWriteMode(DD_DropMode::kInsert);
    mode.SetReadMode(DD_DropMode::kRemove);
    if (progress) {
        progress->setCaption(tr("Bitmap Import"));
        progress->SetRange(0, static_cast<unsigned>(m_bitmaps.size()), 1);
        progress->SetMsg(tr("Import"));
        progress->PeekAndPump();
        progress->Show();
        if (progress->Cancelled())
            return nullptr;
    }
    m_count = 0;
    CreateFilterList(activeFilters(), m_filterList);
    const AS_DopeSheetId scene = sceneId();
    auto skipAt = [this](int frame) {
        const auto found = m_framesWithoutBitmap.find(frame);
        return found == m_framesWithoutBitmap.end() ? 0 : found->second;
    };
    bool cancelled = false;
    for (const BitmapStruct& entry : m_bitmaps) {
        if (!entry.bitmap)
            continue;
        m_sourceDrawing = entry.drawing;
        // Frames of the source element without a bitmap stay empty here too.
        const int f = m_cursor.GetCurrentFrame();
        int s = 0;
        // Follows chained gaps. From frame 5, with entries 5: 2 and 7: 1, s becomes 2, then frame
        // 7 adds 1, and frame 8 has no entry, so the bitmap goes to frame 8.
        for (int k = skipAt(f); k > 0; k = skipAt(f + s))
            s += k;
        const AS_COVisIdx column = m_cursor.GetCurrentPos().m_visIdx;
        m_cursor.SetSelection(f + s, column, f + s, column);
        m_cursor.SetCurrentPos(f + s, column);

        if (intoPageElement) {
            // Without a page element there is no drawing to put it in.
            GR_PageElementObj* page = currentPageElement();
            GR_VectorDrawingObj* target = page ? page->GetContent() : nullptr;
            if (target && VectorizeAndCreateVectorDrawing(entry.bitmap, cancelled, progress, command.get(), target))
                ++m_count;
        } else {
            // One cell per exposed frame. With a known source drawing the first pass traces and
            // stores the new id, and the later ones only point their cells at it: an exposure of 3
            // means one trace and three cells. With id -1 each frame is traced anew.
            for (int i = 1; i <= entry.exposure && !cancelled; ++i) {
                DopeSheetDrawingId mapped(-1);
                if (entry.drawingId != DopeSheetDrawingId(-1)) {
                    const auto found = m_drawingMap.find(entry.drawingId);
                    if (found != m_drawingMap.end())
                        mapped = found->second;
                }
                const bool reuse = mapped != DopeSheetDrawingId(-1);
                // A cell that shows an existing drawing gets no drawing of its own.
                DC_CreateCellsCommand create(m_project, true, 1, !reuse, m_cursor, mode, scene);
                // Executing a command returns its inverse; null means that no cell was made, so
                // the remaining frames of this bitmap are given up.
                std::unique_ptr<UT_Command> inverse(create.Execute());
                if (!inverse)
                    break;
                const int frame = m_cursor.GetCurrentFrame();
                if (reuse) {
                    if (AS_NamedCellLevelInterface* cells = m_cursor.GetNamedCellLevel())
                        cells->SetCellDrawingId(mapped, static_cast<unsigned>(frame));
                } else {
                    GR_VectorDrawingObj* drawing =
                        VectorizeAndCreateVectorDrawing(entry.bitmap, cancelled, progress, command.get(), nullptr);
                    AS_DopeSheetDrawingObj* cell = drawing ? m_cursor.GetDrawing() : nullptr;
                    if (!cell) {
                        // The cell made for it goes again at once: no empty
                        // cell is left behind and nothing unrecorded stays.
                        delete drawing;
                        const std::unique_ptr<UT_Command> redo(inverse->Execute());
                        continue;
                    }
                    const DopeSheetDrawingId id = cell->GetDrawingId();
                    // The empty drawing that came with the cell has to go before the traced one
                    // takes its place.
                    cell->DeleteDrawing();
                    cell->SetDrawingObj(drawing);
                    announceArt(*cell);
                    if (entry.drawingId != DopeSheetDrawingId(-1) &&
                        (mapped == DopeSheetDrawingId(-1) || mapped == id))
                        m_drawingMap[entry.drawingId] = id;
                }
                // Added only once the cell is complete, so the command never holds the inverse of
                // a cell already taken back above.
                command->AddCommand(inverse.release());
                m_cursor.SetSelection(frame + 1, column, frame + 1, column);
                m_cursor.SetCurrentPos(frame + 1, column);
                ++m_count;
            }
        }
        if (cancelled)
            break;
    }
    if (m_count > 0)
        return command.release();
    // Nothing was made: whatever the command holds is rolled back before it goes.
    const std::unique_ptr<UT_Command> redo(command->Execute());
    if (m_palette)
        m_palette->DeletePalette();
    return nullptr;
}

// Discards the drawing but keeps what the run left in this object: the strokes, the colour table
// and the palette.
void IM_BmpVectorizeImpl::VectorizeBitmapDrawingObj(GR_BitmapDrawingObj* drawing)
{
    delete VectorizeBitmapDrawing(drawing);
}

// An object that is not a bitmap drawing casts to null and gives null; otherwise the caller owns
// the result.
CPersistentObjBase* IM_BmpVectorizeImpl::VectorizeBitmapDrawingObj(CPersistentObjBase* bitmapDrawing)
{
    return VectorizeBitmapDrawing(dynamic_cast<GR_BitmapDrawingObj*>(bitmapDrawing));
}

GR_VectorDrawingObj* IM_BmpVectorizeImpl::VectorizeBitmapDrawing(GR_BitmapDrawingObj* drawing)
{
    BM_VZTBitmap* payload = drawing ? drawing->GetBitmap() : nullptr;
    BM_Bitmap* bitmap = payload ? payload->GetBitmap(false) : nullptr;
    if (!bitmap)
        return nullptr;
    // Set before the trace, as sourceOffsets reads it to place the result at this drawing's
    // corner.
    m_sourceDrawing = drawing;
    return VectorizeBitmap(bitmap);
}

GR_VectorDrawingObj* IM_BmpVectorizeImpl::VectorizeBitmap(const BM_Bitmap* bitmap)
{
    if (!bitmap)
        return nullptr;
    CreateFilterList(activeFilters(), m_filterList);
    bool cancelled = false;
    return VectorizeAndCreateVectorDrawing(bitmap, cancelled, nullptr, nullptr, nullptr);
}

// ---- preview ----

bool IM_BmpVectorizeImpl::GetPreview(QPixmap& out, UT_Rect rect, unsigned char threshold, unsigned int filterFlags,
                                     unsigned int type, UT_Progress* progress)
{
    m_preview = true;
    // Clears the preview flag on every way out; left set, a later import would neither publish its
    // palette nor record its undo.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_preview};
    if (!m_currentBitmap)
        return false;
    if (progress) {
        progress->setCaption(tr("Preview"));
        progress->SetRange(0, 100, 50);
        progress->SetMsg(tr("Preview"));
        progress->Show();
        progress->PeekAndPump();
        if (progress->Cancelled())
            return true;
    }
    // Type, threshold and filters are stored in the members that the shared steps read, and they
    // keep these values after the preview. For textures the given threshold is ignored.
    m_type = type == eWithTexture ? eWithTexture : eBlackAndWhite;
    m_threshold = m_type == eWithTexture ? kTextureThreshold : threshold;
    m_filterSetting = filterFlags;
    CreateFilterList(activeFilters(), m_filterList);
    m_colours.clear();
    bool processed = false;
    if (m_type == eBlackAndWhite) {
        createBWPalette(nullptr);
        processed = ProcessBwImage(m_filterList, *m_currentBitmap);
    } else {
        std::unique_ptr<BM_Bitmap> texture(m_currentBitmap->Duplicate());
        createTexturePalette(*texture, nullptr);
        processed = ProcessAlphaImage(m_filterList, *m_currentBitmap);
    }
    if (!processed) {
        if (progress)
            progress->NextStep();
        m_palette->DeletePalette();
        return true;
    }
    if (progress)
        progress->PeekAndPump();
    if (!progress || !progress->Cancelled()) {
        if (progress)
            progress->NextStep();
        Vectorize();
        if (progress)
            progress->PeekAndPump();
        if (!progress || !progress->Cancelled()) {
            // Made without a target, so it belongs to no cell and leaves no undo; it is freed once
            // it has been rendered.
            std::unique_ptr<GR_VectorDrawingObj> drawing(InsertIntoDrawing(nullptr));
            const int width = rect.Right() - rect.Left(), height = rect.Bottom() - rect.Top();
            SR_BitMapCanvasQImage canvas;
            const VS_RGBA white(255, 255, 255, 255);
            if (width > 0 && height > 0 && canvas.Create(static_cast<unsigned>(width), static_cast<unsigned>(height), 32)) {
                canvas.SetBackground(white);
                SR_BitMapRenderer renderer(true, true, true, true, true, true, false);
                renderer.FreeTextureMemory();
                VS_RenderUtil::RenderDrawing(drawing.get(), m_cursor.GetDopeSheet(), &canvas, white, &renderer, true,
                                             true);
                // The copy separates the pixels from the canvas, which is destroyed at the end of
                // this block.
                if (canvas.GetImage())
                    out = QPixmap::fromImage(canvas.GetImage()->copy());
            }
        }
    }
    // Reached after a cancel too, so no preview palette stays behind. A cancelled preview also
    // returns true, with out unchanged; false means only that there was no current bitmap.
    m_palette->DeletePalette();
    return true;
}
