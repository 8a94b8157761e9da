#pragma once
// Drawing thumbnails of the exposure sheet. A CThumbnail is a pixmap that
// renders one drawing into itself: in software at three times its size,
// reduced once by the bitmap library's box reduction, which gives smooth
// edges. The manager caches one thumbnail per drawing, keyed by (scene,
// element, drawing) and kept current by the drawing's modification stamp:
// a drawing painted again without a change is not rendered again.

#include "core/base/AS_DopeSheetId.h"
#include "document/drawings/AS_DrawingKey.h"
#include "document/elements/AS_LevelIds.h"
#include "vector/drawing/GR_DrawingObj.h"

#include <QImage>
#include <QPixmap>

#include <map>
#include <memory>

class AS_DopeSheetDrawingObj;
class CDopeSheetObj;
class CM_PaletteList;
class DS_DopeSheetGrid;
class QWidget;
class SR_BitMapCanvasQImage;
class SR_BitMapRenderer;

class CThumbnail : public QPixmap {
public:
    CThumbnail() = default;
    virtual ~CThumbnail() = default;

    // Renders the drawing at 3w x 3h over the colour (0x00BBGGRR) on the
    // canvas, then reduces it to w x h into this pixmap. The palettes are
    // the scene's, so the argument is not consulted.
    void CreateThumbnail(SR_BitMapCanvasQImage* canvas, SR_BitMapRenderer* renderer, AS_DopeSheetDrawingObj* drawing,
                         unsigned long colour, int width, int height, const CM_PaletteList* palettes);
    // The same in the colours of the drawing's own scene (null: the current
    // scene), for pictures of drawings taken from any scene.
    void CreateThumbnail(SR_BitMapCanvasQImage* canvas, SR_BitMapRenderer* renderer, AS_DopeSheetDrawingObj* drawing,
                         unsigned long colour, int width, int height, const CM_PaletteList* palettes,
                         CDopeSheetObj* scene);

    // The box reduction of a 32-bit picture to w x h (the bitmap library's
    // fast resize).
    static QImage Reduce(const QImage& big, int width, int height);
    // Number of renders made by every thumbnail so far (for measurements).
    static long RenderCount();
};

class CThumbnailDrawingMgr {
public:
    static constexpr int kSize = 50;
    static constexpr int kOversampling = 3;

    // One cached thumbnail and the stamp of the drawing it was rendered from.
    struct ModifiedDrawing {
        // A fresh stamp matches no drawing, so a new entry renders.
        ModifiedDrawing() = default;
        // The copy keeps the stamp and starts without a picture.
        ModifiedDrawing(const ModifiedDrawing& other) : m_modif(other.m_modif) {}
        ModifiedDrawing& operator=(const ModifiedDrawing& other)
        {
            m_modif = other.m_modif;
            m_thumbnail = CThumbnail();
            return *this;
        }
        GR_DrawingObjModif m_modif;
        CThumbnail m_thumbnail;
    };

    CThumbnailDrawingMgr();
    ~CThumbnailDrawingMgr();
    CThumbnailDrawingMgr(const CThumbnailDrawingMgr&) = delete;
    CThumbnailDrawingMgr& operator=(const CThumbnailDrawingMgr&) = delete;

    // The grid whose palette gives the thumbnails' background (not owned).
    void Initialize(DS_DopeSheetGrid* grid);

    // The drawing's thumbnail, rendered when its stamp changed since the last
    // render; null when the drawing object is not available and nothing was
    // rendered before.
    CThumbnail* UpdateThumbnail(const AS_DopeSheetId& scene, const AS_CommonLevelId& level,
                                AS_DopeSheetDrawingObj* drawing, const CM_PaletteList* palettes);
    // True without a drawing or without an entry; otherwise whether the entry
    // was rendered from the drawing as it is now.
    bool IsSynchronizedThumbnail(const AS_DopeSheetId& scene, const AS_CommonLevelId& level,
                                 AS_DopeSheetDrawingObj* drawing);
    // The next UpdateThumbnail of the drawing renders again.
    void UnSynchronizeThumbnail(const AS_DopeSheetId& scene, const AS_CommonLevelId& level,
                                AS_DopeSheetDrawingObj* drawing);
    // Forgets every thumbnail of the element in that scene only.
    void DestroyThumbnailsForLevel(const AS_DopeSheetId& scene, const AS_CommonLevelId& level);
    void DestroyAllThumbnails();

    // 50 x 50; the GUI configuration's thumbnail size (ints 5 and 6) when
    // core configuration bool 22 is set and that size is given.
    static QSize ThumbnailSize();
    size_t CachedCount() const { return m_cache.size(); }
    SR_BitMapCanvasQImage* GetCanvas() const { return m_canvas.get(); }
    SR_BitMapRenderer* GetRenderer() const { return m_renderer.get(); }

private:
    static AS_DrawingKey Key(const AS_DopeSheetId& scene, const AS_CommonLevelId& level,
                             const AS_DopeSheetDrawingObj* drawing);
    unsigned long Background() const;

    std::map<AS_DrawingKey, ModifiedDrawing> m_cache;
    QWidget* m_grid = nullptr;
    std::unique_ptr<SR_BitMapCanvasQImage> m_canvas;
    std::unique_ptr<SR_BitMapRenderer> m_renderer;
};

// The stamp of the drawing object behind a drawing, or null when it is not
// available (no object, or not a drawing of the vector library).
const GR_DrawingObjModif* DS_DrawingStamp(AS_DopeSheetDrawingObj* drawing);
