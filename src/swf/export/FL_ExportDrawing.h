#pragma once
// Vector drawings in the movie: every drawing becomes one shape character
// (straight and quadratic edges, solid, gradient and texture fills, lines),
// placed again in every frame and at every level that shows it. The export
// owns one instance.
//
// Shapes are cached under a stable identity of the drawing (its drawing id
// and modification stamp), never under its address: the driver frees some
// drawings during the export, and a new drawing built in the same storage
// must get its own shape.

#include "core/base/AS_DopeSheetId.h"
#include "core/geometry/VS_Matrix.h"
#include "core/strings/UT_String.h"
#include "document/colour/CM_ColorDefs.h"
#include "document/colour/CM_ColorRecoveryInfo.h"
#include "swf/FL_DrawingOptimizer.h"
#include "swf/flaGeometry.h"
#include "vector/drawing/GR_VectorStroke.h"

#include <QtGlobal>

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

class AS_DopeSheetDrawingObj;
class AS_DrawingLevelObj;
class BM_Bitmap;
class CDopeSheetObj;
class CM_PaletteList;
class CPersistentStore;
class FL_DrawingPreparer;
class FL_ExportBitmap;
class FL_SizeReporter;
class GR_Color;
class GR_Layer;
class GR_VectorDrawingObj;
class QImage;
class flaColor;
class flaColorXForm;
class flaFrame;
class flaGlyphGeometry;
class flaTextGeometry;
class flaGeometry;
class flaMatrix;
class flaMovie;
class flaStroke;
class flaStyle;
class flaSubGeometry;

class FL_ExportDrawing {
public:
    // What identifies a drawing for the whole export.
    struct DrawingKey {
        int64_t drawingId = 0;
        uint64_t stamp = 0;
        bool operator<(const DrawingKey& o) const
        {
            return std::tie(drawingId, stamp) < std::tie(o.drawingId, o.stamp);
        }
    };
    static DrawingKey KeyOf(const AS_DopeSheetDrawingObj& drawing);
    // A drawing the export will meet, in the order it first meets them, with
    // what it will be exported at: its level (by the scene it belongs to and
    // its id: never by address) and cell, its scale, whether it masks, and
    // the scene its colours are read in.
    struct PlannedDrawing {
        DrawingKey key;
        AS_DopeSheetId home = -1;
        int32_t levelId = -1;
        unsigned cellFrame = 0;
        float scale = 1.0f;
        bool mask = false;
        // Only those of the exporter's own palettes are prepared ahead.
        const CM_PaletteList* palettes = nullptr;
        AS_DopeSheetId scene = 0;
    };
    // Drawings the optimiser can read where they are skip the copy; off,
    // every drawing is copied through a store and load. Both write the same
    // bytes: the copy is kept as the reference.
    static void SetReadInPlace(bool on) { s_readInPlace = on; }
    // The colour records a store of the drawing writes (as
    // GR_VectorDrawingObj::BuildColorRecoveryMap makes them), without
    // building the faces of a drawing where no stroke holds a colour.
    static void BuildColourRecords(const GR_VectorDrawingObj& drawing, CPersistentStore& store,
                                   CM_ColorRecoveryMap& records);
    // Threads that prepare the planned drawings ahead of their first use (the
    // optimiser's passes, merge and write orders): 0 prepares each drawing
    // where it is met, on the calling thread, and is kept as the reference;
    // -1 (the default) takes VZ_SWF_EXPORT_THREADS, else the processor's
    // threads up to 8. Read when an exporter is made.
    static void SetPreparingThreads(int threads) { s_preparingThreads = threads; }
    static int PreparingThreads();

    // exportMatrix maps drawing units to movie units (scale 1/5000, -1/5000,
    // then (0.5, 0.5 / aspect)).
    FL_ExportDrawing(flaMovie& movie, FL_ExportBitmap& bitmaps, const CM_PaletteList& palettes,
                     const VS_Matrix& exportMatrix, FL_SizeReporter& sizeReporter, const AS_DopeSheetId& scene);
    ~FL_ExportDrawing();
    // The drawings ahead: when the export meets a drawing for the first time,
    // it and the next drawings of the plan are prepared on the threads. A
    // drawing met otherwise than planned is prepared where it is met.
    void SetPlan(std::vector<PlannedDrawing> plan);
    // The scene being exported (null between scenes): planned drawings are
    // found among its levels.
    void SetWalkedScene(const CDopeSheetObj* scene) { m_walkedScene = scene; }
    // How many drawings were prepared ahead so far, and how many of them
    // became shapes from their preparation.
    int GetPreparedAheadCount() const { return m_preparedAhead; }
    int GetUsedAheadCount() const { return m_usedAhead; }
    FL_ExportDrawing(const FL_ExportDrawing&) = delete;
    FL_ExportDrawing& operator=(const FL_ExportDrawing&) = delete;

    // The level's drawing at cellFrame placed at depth (then depth + 1);
    // false when the cell has no vector drawing or nothing to draw, or the
    // matrix is missing.
    bool ExportLevel(flaFrame& frame, unsigned& depth, unsigned cellFrame, const flaMatrix* matrix,
                     const AS_DrawingLevelObj& level, unsigned parentItem, const flaColorXForm& colourTransform,
                     int numberToMask, float scale, bool maskFlag);
    bool ExportDrawing(flaFrame& frame, unsigned& depth, const UT_String& drawingName, AS_DopeSheetDrawingObj* drawing,
                       const flaMatrix* matrix, unsigned parentItem, const flaColorXForm& colourTransform,
                       int numberToMask, float scale, bool maskFlag);

    void SetColorContext(const CM_PaletteList& palettes, const AS_DopeSheetId& scene);
    const CM_PaletteList* GetPalette() const { return m_palettes; }
    const AS_DopeSheetId& GetDopeSheetId() const { return m_scene; }

    void MergeDrawings(GR_VectorDrawingObj* source, GR_VectorDrawingObj* target, const VS_Matrix& matrix);

    // The text characters the drawing places after its shape: one per
    // non-empty run of its text layers.
    static int CountTexts(GR_VectorDrawingObj& drawing);

    bool IsOutOfMemory() const { return m_outOfMemory; }
    int GetTextCount() const { return int(m_texts.size()); }
    // The shape made for the drawing (null: nothing to draw; absent: never exported).
    const flaGeometry* FindShape(const AS_DopeSheetDrawingObj& drawing, bool* known = nullptr) const;
    // The recorded shape scale (1 when the drawing needed no shrinking).
    double GetShapeScale(const AS_DopeSheetDrawingObj& drawing) const;

    // The fill and line of a stroke's sides and line style, as the shape
    // records them.
    flaColor* GetContourColor(flaSubGeometry& child, const GR_Color* colour);
    flaColor* GetLineColor(flaSubGeometry& child, const GR_VectorStroke& stroke);

private:
    bool ExportLayer(flaGeometry& shape, GR_Layer* layer);
    bool ExportOrderOptimizedStrokes(flaGeometry& shape, flaSubGeometry& child, const std::vector<GR_StrokeAccess>& order);
    flaColor* ConvertColor(flaSubGeometry& child, const CM_ColorId_t& id, const GR_Color* colour, float width);
    flaColor* ConvertBitmapColor(flaSubGeometry& child, const CM_ColorId_t& id, const GR_Color* colour, float width);
    void AddColourToPaletteInformation(const flaColor* colour);
    flaMatrix GetMatrix(const GR_Matrix2x3& base, const GR_Matrix2x3& colourMatrix) const;
    const BM_Bitmap* TextureBitmap(const QImage& image);
    double ComputeShapeScale(const DrawingKey& key, GR_VectorDrawingObj& drawing);
    static bool s_readInPlace;
    static int s_preparingThreads;

    // Ahead of the drawing's first use: its preparation and the palette
    // changes counted before it began.
    struct Ahead;
    // The drawing's preparation, made now with the next planned drawings when
    // there is none; null when it goes the one-thread way.
    std::unique_ptr<Ahead> TakeAhead(const DrawingKey& key, const GR_VectorDrawingObj& vector, float scale,
                                     bool maskFlag);
    void PrepareAhead(const DrawingKey& key, const GR_VectorDrawingObj& vector, float scale, bool maskFlag);
    bool ExportLayerInOrder(flaGeometry& shape, const std::vector<GR_StrokeAccess>& order);
    // Counts the notifications of the export's palette list: a preparation
    // made before one is not used.
    class PaletteWatch;
    int m_threads = 0;
    std::vector<PlannedDrawing> m_plan;
    const CDopeSheetObj* m_walkedScene = nullptr;
    size_t m_planNext = 0;
    // The first place of each key in the plan.
    std::map<DrawingKey, size_t> m_planPlace;
    std::map<DrawingKey, std::unique_ptr<Ahead>> m_ahead;
    // The prepared drawings whose shapes are built, freed with the next
    // drawings' preparation on the threads.
    std::vector<std::unique_ptr<GR_VectorDrawingObj>> m_spent;
    std::unique_ptr<FL_DrawingPreparer> m_preparer;
    std::unique_ptr<PaletteWatch> m_watch;
    const CM_PaletteList* m_basePalettes = nullptr;
    int m_preparedAhead = 0;
    int m_usedAhead = 0;
    // The text characters of the drawing's text layers with their
    // placements before the shape's; false when out of memory.
    bool ExportTexts(const DrawingKey& key, GR_VectorDrawingObj& drawing, const UT_String& drawingName,
                     unsigned parentItem, std::vector<std::pair<flaTextGeometry*, flaMatrix>>& texts);
    flaRGBA TextColour(long long colourId) const;
    bool createGlyph(unsigned short code, unsigned font, bool bold, bool italic, long long colourId,
                     flaGlyphGeometry*& glyph);

    // A text run: its drawing, the text layer's place and the run's place.
    struct RunKey {
        DrawingKey drawing;
        int layer = 0, run = 0;
        bool operator<(const RunKey& o) const
        {
            return std::tie(drawing, layer, run) < std::tie(o.drawing, o.layer, o.run);
        }
    };
    std::map<RunKey, flaTextGeometry*> m_texts;

    std::map<std::pair<int64_t, float>, flaColor*> m_lineColours;
    std::map<const GR_Color*, flaColor*> m_fillColours;
    std::map<DrawingKey, flaGeometry*> m_shapes;
    std::map<DrawingKey, double> m_shapeScales;
    // Texture images by Qt's cache key (serial number and modification count).
    std::map<qint64, std::unique_ptr<BM_Bitmap>> m_textures;
    FL_ExportBitmap& m_bitmaps;
    unsigned m_costCode = 0;
    const CM_PaletteList* m_palettes;
    flaMovie& m_movie;
    std::unique_ptr<FL_DrawingOptimizer> m_optimizer;
    VS_Matrix m_exportMatrix;
    FL_SizeReporter& m_sizeReporter;
    AS_DopeSheetId m_scene;
    bool m_outOfMemory = false;
};
