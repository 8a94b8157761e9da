/*
 * Paints drawings on an off-screen canvas, shrinks the pictures and keeps them as pixmaps in a
 * map. UpdateThumbnail is the way in: it finds or makes the entry, compares its stamp with the
 * drawing's and, when they differ, calls CreateThumbnail, which renders and then passes the
 * picture through Reduce. All entries share the manager's one canvas and one renderer, so each
 * render replaces the picture of the one before. Resetting a stamp keeps the entry and its old
 * picture, while the Destroy methods remove entries and end the life of the thumbnails handed out
 * from them.
 */
#include "exposuresheet/thumbnails/CThumbnailDrawingMgr.h"

#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_Util.h"
#include "core/settings/GUT_ConfigGUI.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"
#include "canvas/software/SR_BitMapCanvas.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/project/CAnimationSetObj.h"
#include "exposuresheet/grid/DS_DopeSheetGrid.h"
#include "render/frame/SR_BitMapRenderer.h"
#include "render/frame/VS_FrameRenderer.h"

#include <QImage>
#include <QPalette>

namespace {
// A plain counter shared by all thumbnails, so it relies on renders being made on one thread.
long g_renders = 0;

// Red goes into the low byte, the reverse of Qt's own colour word. Red 255, green 128, blue 0
// gives 0x000080FF.
unsigned long ColourWord(const QColor& c)
{
    return static_cast<unsigned long>(c.red()) | (static_cast<unsigned long>(c.green()) << 8) |
           (static_cast<unsigned long>(c.blue()) << 16);
}
} // namespace

long CThumbnail::RenderCount() { return g_renders; }

// Width and height must be positive; CreateThumbnail checks them before it calls.
QImage CThumbnail::Reduce(const QImage& big, int width, int height)
{
    // The converted image must live until the resize is done, because src only wraps its pixels.
    const QImage in = big.convertToFormat(QImage::Format_ARGB32);
    QImage small(width, height, QImage::Format_ARGB32);
    // Both images are 32-bit ARGB words, which the bitmap library reads as
    // bytes in blue, green, red, alpha order.
    const BM_PixelMap<BM_PixelBgra32> src(const_cast<unsigned char*>(in.constBits()), static_cast<unsigned>(in.width()),
                                          static_cast<unsigned>(in.height()),
                                          static_cast<unsigned>(in.bytesPerLine()), false);
    BM_PixelMap<BM_PixelBgra32> dst(small.bits(), static_cast<unsigned>(width), static_cast<unsigned>(height),
                                    static_cast<unsigned>(small.bytesPerLine()), false);
    BM_Util::FastResize(src, static_cast<unsigned>(width), static_cast<unsigned>(height), dst);
    return small;
}

void CThumbnail::CreateThumbnail(SR_BitMapCanvasQImage* canvas, SR_BitMapRenderer* renderer,
                                 AS_DopeSheetDrawingObj* drawing, unsigned long colour, int width, int height,
                                 const CM_PaletteList* palettes)
{
    CreateThumbnail(canvas, renderer, drawing, colour, width, height, palettes, nullptr);
}

void CThumbnail::CreateThumbnail(SR_BitMapCanvasQImage* canvas, SR_BitMapRenderer* renderer,
                                 AS_DopeSheetDrawingObj* drawing, unsigned long colour, int width, int height,
                                 const CM_PaletteList*, CDopeSheetObj* own)
{
    // An early return leaves the pixmap with the picture it had before.
    if (!canvas || !renderer || width <= 0 || height <= 0)
        return;
    // A thumbnail of 50 x 50 is rendered at 150 x 150.
    const unsigned bigW = static_cast<unsigned>(width * CThumbnailDrawingMgr::kOversampling);
    const unsigned bigH = static_cast<unsigned>(height * CThumbnailDrawingMgr::kOversampling);
    canvas->Create(bigW, bigH, 32);
    canvas->SetWindowPos(0, 0, bigW, bigH);
    // Textures of one drawing must not pile up across thumbnails.
    renderer->FreeTextureMemory();
    CDopeSheetObj* scene =
        own ? own : (CAnimationSetObj::s_pAS ? CAnimationSetObj::s_pAS->GetCurrentDopeSheet() : nullptr);
    VS_RenderUtil::RenderDrawing(drawing, scene, canvas, VS_RGBA(colour), renderer, true, true);
    ++g_renders;
    QImage* big = canvas->GetImage();
    if (!big || big->isNull())
        return;
    static_cast<QPixmap&>(*this) = QPixmap::fromImage(Reduce(*big, width, height));
}

// The result points into the drawing object and is not owned by the caller, so the cache stores a
// copy of the stamp and not this pointer.
const GR_DrawingObjModif* DS_DrawingStamp(AS_DopeSheetDrawingObj* drawing)
{
    auto* object = drawing ? dynamic_cast<GR_DrawingObj*>(drawing->GetDrawingObj()) : nullptr;
    return object ? &object->GetModifCounter() : nullptr;
}

CThumbnailDrawingMgr::CThumbnailDrawingMgr()
    : m_canvas(std::make_unique<SR_BitMapCanvasQImage>()),
      m_renderer(std::make_unique<SR_BitMapRenderer>(false, false, false, false, true, true, false))
{
    m_canvas->SetBackground(VS_RGBA(255, 255, 255, 255));
}

// Defined here because the header only declares the canvas and renderer classes, and unique_ptr
// needs the complete types to delete them.
CThumbnailDrawingMgr::~CThumbnailDrawingMgr() = default;

void CThumbnailDrawingMgr::Initialize(DS_DopeSheetGrid* grid) { m_grid = grid; }

// The drawing is dereferenced untested, so each caller rules out null first.
AS_DrawingKey CThumbnailDrawingMgr::Key(const AS_DopeSheetId& scene, const AS_CommonLevelId& level,
                                        const AS_DopeSheetDrawingObj* drawing)
{
    return AS_DrawingKey(scene, level, drawing->GetDrawingId(), UT_Id());
}

QSize CThumbnailDrawingMgr::ThumbnailSize()
{
    // The product's 50 x 50 unless the configuration asks for the GUI's size.
    if (UT_Config<UT_ConfigCore>::GetConfig(UT_ConfigCore::kBool22_GUIThumbnailSize)) {
        const int w = UT_Config<GUT_ConfigGUI>::GetConfig(GUT_ConfigGUI::ThumbnailWidth);
        const int h = UT_Config<GUT_ConfigGUI>::GetConfig(GUT_ConfigGUI::ThumbnailHeight);
        // Both values must be positive: a width of 80 with a height of 0 gives 50 x 50, not 80 x
        // 50.
        if (w > 0 && h > 0)
            return QSize(w, h);
    }
    return QSize(kSize, kSize);
}

unsigned long CThumbnailDrawingMgr::Background() const
{
    const QPalette palette = m_grid ? m_grid->palette() : QPalette();
    return ColourWord(palette.color(palette.currentColorGroup(), QPalette::Base));
}

CThumbnail* CThumbnailDrawingMgr::UpdateThumbnail(const AS_DopeSheetId& scene, const AS_CommonLevelId& level,
                                                  AS_DopeSheetDrawingObj* drawing, const CM_PaletteList* palettes)
{
    if (!drawing)
        return nullptr;
    const AS_DrawingKey key = Key(scene, level, drawing);
    auto found = m_cache.find(key);
    if (found == m_cache.end()) {
        // The new entry holds a default stamp and no picture yet, so it skips the comparison and
        // goes on to the render below.
        found = m_cache.emplace(key, ModifiedDrawing()).first;
    } else {
        const GR_DrawingObjModif* stamp = DS_DrawingStamp(drawing);
        if (!stamp) {
            // What the renderer can draw of it; the stamp stays stale.
            found->second.m_thumbnail.CreateThumbnail(m_canvas.get(), m_renderer.get(), drawing, Background(),
                                                      ThumbnailSize().width(), ThumbnailSize().height(), palettes);
            return &found->second.m_thumbnail;
        }
        // Only the stamp decides. A new background colour or thumbnail size does not by itself
        // replace a cached picture; UnSynchronizeThumbnail or a Destroy method does that.
        if (found->second.m_modif == *stamp)
            return &found->second.m_thumbnail;
    }
    const GR_DrawingObjModif* stamp = DS_DrawingStamp(drawing);
    if (!stamp)
        return nullptr;
    found->second.m_thumbnail.CreateThumbnail(m_canvas.get(), m_renderer.get(), drawing, Background(),
                                              ThumbnailSize().width(), ThumbnailSize().height(), palettes);
    found->second.m_modif = *stamp;
    // The pointer leads into a map node, so it stays valid while other entries are added, until a
    // Destroy method erases this one.
    return &found->second.m_thumbnail;
}

bool CThumbnailDrawingMgr::IsSynchronizedThumbnail(const AS_DopeSheetId& scene, const AS_CommonLevelId& level,
                                                   AS_DopeSheetDrawingObj* drawing)
{
    if (!drawing)
        return true;
    const auto found = m_cache.find(Key(scene, level, drawing));
    if (found == m_cache.end())
        return true;
    const GR_DrawingObjModif* stamp = DS_DrawingStamp(drawing);
    // With no stamp to compare, the entry counts as current if its own stamp equals a default one,
    // the state of a new or reset entry.
    return stamp ? found->second.m_modif == *stamp : found->second.m_modif == GR_DrawingObjModif();
}

void CThumbnailDrawingMgr::UnSynchronizeThumbnail(const AS_DopeSheetId& scene, const AS_CommonLevelId& level,
                                                  AS_DopeSheetDrawingObj* drawing)
{
    if (!drawing)
        return;
    const auto found = m_cache.find(Key(scene, level, drawing));
    if (found != m_cache.end())
        found->second.m_modif = GR_DrawingObjModif();
}

void CThumbnailDrawingMgr::DestroyThumbnailsForLevel(const AS_DopeSheetId& scene, const AS_CommonLevelId& level)
{
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        // The drawing's part of the key is left out of the test, so all drawings of the element
        // match. erase returns the next entry, as the erased iterator can no longer be advanced.
        if (it->first.GetDopeSheetId() == scene && it->first.GetCommonLevelId() == level)
            it = m_cache.erase(it);
        else
            ++it;
    }
}

void CThumbnailDrawingMgr::DestroyAllThumbnails() { m_cache.clear(); }
