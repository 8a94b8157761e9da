#pragma once
// The SWF export of one or more scenes: owns the movie and the per-kind
// exporters, walks every frame of every scene twice (a preparing pass that
// measures scales, masks and media runs, then the export pass that places
// characters), composes each frame into a level list and hands every level to
// its exporter with a depth, a matrix and a colour transform; then writes the
// file and the size report's header.
//
// Calling order: construct; ExportPreloader when the preloader is on;
// PrepareScene for every scene; BeginExport(total frames); ExportScene for
// every scene in the same order; EndExport(file).
//
// Depths: every entry of a frame's list takes its depth whether or not it
// places something (a drawing level with an empty cell, a peg or a camera),
// so the levels above keep their depths from frame to frame; sounds take
// none. A masking drawing clips exactly the depths its clip group takes.
//
// Behind a preloader (movie frames 0 and 1) the scenes, the stream blocks and
// the background reference start at movie frame 2.
//
// Levels and drawings are known by stable identities for the whole export
// (a level by the scene or media it belongs to and its level id, a drawing
// by its drawing id and stamp), never by address: objects may be freed
// during the export and others built in their storage.

#include "core/base/AS_DopeSheetId.h"
#include "core/geometry/VS_Matrix.h"
#include "core/strings/UT_String.h"
#include "swf/export/FL_ExportDrawing.h"
#include "swf/export/FL_Info.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

class flaFormatLimit;
class AS_CellIterator;
class AS_DopeSheetLevelObj;
class AS_DopeSheetRenderData;
class AS_DrawingLevelObj;
class AS_EffectLevel;
class AS_MediaLinkLevelObj;
class AS_VectorGraphicLevelObj;
class CM_PaletteList;
class FL_ExportBitmap;
class FL_ExportMatrix;
class FL_ExportMedia;
class FL_ExportSound;
class FL_SizeReporter;
class GR_VectorDrawingObj;
class PL_FileSpec;
class UT_Progress;
class VL_DrawingView;
class flaFrame;
class flaMatrix;
class flaMovie;

class FL_FlashExport {
public:
    // What EndExport met.
    enum class WriteResult { kWritten, kFolderNotWritable, kWriteFailed, kOutOfMemory, kFailed, kNoMovie };

    // What identifies a level for the whole export.
    struct LevelKey {
        AS_DopeSheetId home = -1;
        int32_t level = -1;
        bool operator<(const LevelKey& o) const { return std::tie(home, level) < std::tie(o.home, o.level); }
    };
    // The level of a level-list entry (an entry without a home is of the
    // scene being exported).
    LevelKey KeyOf(const AS_DopeSheetLevelObj* level, const FL_Info& entry) const;

    FL_FlashExport(bool sceneplanning, unsigned frameRate, unsigned cameraWidth, unsigned cameraHeight, bool protect,
                   bool mediaAsSprites, bool paletteTag, unsigned jpegQuality, bool compression, bool preloader,
                   const CM_PaletteList& palettes, const AS_DopeSheetId& scene, const VL_DrawingView* view,
                   UT_Progress* progress);
    ~FL_FlashExport();
    FL_FlashExport(const FL_FlashExport&) = delete;
    FL_FlashExport& operator=(const FL_FlashExport&) = delete;

    // The two preloader frames; once, right after construction.
    void ExportPreloader();
    // The passes over one scene; false when the pass stopped early
    // (cancelled, out of memory, a bitmap that could not be placed).
    bool PrepareScene(const AS_CellIterator& iterator);
    void BeginExport(int totalFrames);
    bool ExportScene(const AS_CellIterator& iterator);
    // Writes the movie and makes the size-report header; true only when the
    // whole file was written. On failure the cause is in GetWriteResult and
    // GetError (also shown through the message gateway) and no header is made.
    // The movie is released either way.
    bool EndExport(const PL_FileSpec& file);

    const FL_SizeReporter& GetSizeReporter() const { return *m_sizeReporter; }
    // The drawings whose shapes were built from a preparation made ahead on
    // the threads (see FL_ExportDrawing::SetPreparingThreads).
    int GetDrawingsPreparedAhead() const
    {
        return m_drawingExporter ? m_drawingExporter->GetUsedAheadCount() : m_drawingsPreparedAhead;
    }
    const std::vector<UT_String>& GetWarnings() const { return m_warnings; }
    WriteResult GetWriteResult() const { return m_writeResult; }
    const UT_String& GetError() const { return m_error; }
    // False once the writer found the compressed body no smaller.
    bool GetCompression() const { return m_compression; }
    // The movie being built (null after EndExport).
    flaMovie* GetMovie() const { return m_movie.get(); }
    // The movie frame of the first scene frame: 2 behind a preloader, else 0.
    int GetFirstBodyFrame() const { return m_bodyStart; }

    // ---- the level lists (the media exporter renders sprites through them) ----
    // One entry per thing to place, in drawing order; shadow is the drop
    // shadow passed down to a shadow group's members.
    void AddLevels(FL_Info::LevelList& list, const AS_DopeSheetRenderData& entries, unsigned frame, bool groupFlag,
                   const FL_Info& parent, const AS_EffectLevel* shadow);
    // The depths the entries will take.
    int ComputeNumberOfElementsToMask(const AS_DopeSheetRenderData& entries, unsigned frame, bool groupFlag);
    // Places the list from depth on (depth advances); false to stop the export.
    bool RenderLevels(flaFrame& movieFrame, unsigned frame, const FL_Info::LevelList& list, unsigned& depth,
                      unsigned parentItem);
    // The level's size-report item, made on first use under parentItem: a
    // level keeps the item of the scene that first exported it. Without an
    // entry the level is one of the scene being exported.
    unsigned GetLevelCostCode(const AS_DopeSheetLevelObj* level, const FL_Info& entry, unsigned parentItem);
    unsigned GetLevelCostCode(const AS_DopeSheetLevelObj* level, unsigned parentItem);

    // ---- the context the media exporter switches while it builds a sprite ----
    FL_ExportDrawing& GetDrawingExporter() { return *m_drawingExporter; }
    std::unique_ptr<AS_DopeSheetRenderData>& RenderData() { return m_renderData; }
    bool& ScenePlanning() { return m_scenePlanning; }
    // Null while a sprite is built: its levels are placed in the media's field.
    std::unique_ptr<VL_DrawingView>& DrawingView() { return m_drawingView; }
    flaMovie& Movie() { return *m_movie; }
    FL_SizeReporter& SizeReporter() { return *m_sizeReporter; }
    bool InExportPass() const { return m_exportPass; }

private:
    using FrameStep = bool (FL_FlashExport::*)(AS_CellIterator&, FL_Info::LevelList&, flaFrame&, unsigned);

    void InitIterator(const AS_CellIterator& iterator);
    bool SceneLoop(AS_CellIterator& iterator);
    bool PrepareLoopEndFrame(AS_CellIterator& iterator, FL_Info::LevelList& list, flaFrame& frame, unsigned count);
    bool ExportLoopEndFrame(AS_CellIterator& iterator, FL_Info::LevelList& list, flaFrame& frame, unsigned count);
    // planned: the list's drawings are exported each on its own (not the
    // members of a group flattened into one drawing).
    void PrepareLevels(const FL_Info::LevelList& list, bool planned = true);
    bool ShouldBeExportedAsSprite(AS_DopeSheetLevelObj* level, unsigned frame) const;
    // The depths RenderLevels gives one entry of a level list.
    int DepthsOf(AS_DopeSheetLevelObj* level, const FL_Info& info, unsigned frame) const;
    flaMatrix* LevelMatrix(const FL_Info& info) const;
    bool ExportDrawingLevel(flaFrame& movieFrame, const FL_Info& info, unsigned& depth, AS_DopeSheetLevelObj* level,
                            unsigned parentItem);
    // False when the bitmap exporter fails; placed false when the level's
    // placement is refused in this frame (nothing exported, no failure).
    bool ExportBitmapLevel(flaFrame& movieFrame, const FL_Info& info, unsigned depth, AS_DopeSheetLevelObj* level,
                           unsigned parentItem, bool& placed);
    void ExportSoundLevel(flaFrame& movieFrame, const FL_Info& info, AS_DopeSheetLevelObj* level,
                          unsigned parentItem);
    void ExportMediaLevelAsSprite(flaFrame& movieFrame, unsigned frame, const FL_Info& info, unsigned depth,
                                  AS_DopeSheetLevelObj* level, unsigned parentItem);
    void ExportFlattenedDrawingLevels(flaFrame& movieFrame, const FL_Info& info, unsigned frame,
                                      AS_DopeSheetLevelObj* effectLevel, unsigned& depth, unsigned parentItem);
    bool AdvanceProgressBar(bool step);
    // Gives a body frame whose background differs from the body's first
    // frame the movie's full-frame background character.
    void ForceBackgroundColour(int index);
    void Fail(WriteResult result, const UT_String& message);
    // What the user is told of a movie the format cannot hold.
    static UT_String LimitMessage(const flaFormatLimit& limit, const UT_String& path);

    FrameStep m_frameStep = nullptr;
    std::unique_ptr<FL_SizeReporter> m_sizeReporter;
    std::vector<UT_String> m_warnings;
    std::map<LevelKey, unsigned> m_levelCostCodes;
    std::map<LevelKey, float> m_levelScales;
    // The drawings some frame uses as a matte.
    std::set<FL_ExportDrawing::DrawingKey> m_maskDrawings;
    // The drawings in the order the preparing pass first met them, with the
    // level that showed them: the export's plan of drawings to prepare ahead.
    struct PlanSeed {
        FL_ExportDrawing::DrawingKey key;
        unsigned cellFrame = 0;
        LevelKey levelKey;
        const CM_PaletteList* palettes = nullptr;  // null: the exporter's
        AS_DopeSheetId scene = 0;
    };
    std::vector<PlanSeed> m_planSeeds;
    int m_drawingsPreparedAhead = 0;
    std::set<FL_ExportDrawing::DrawingKey> m_seeded;
    std::unique_ptr<flaMovie> m_movie;
    unsigned m_cameraWidth;
    unsigned m_cameraHeight;
    float m_aspect;
    bool m_mediaAsSprites;
    bool m_compression;
    bool m_preloader;
    unsigned m_currentSceneItem = 0;
    UT_Progress* m_progress;
    bool m_scenePlanning;
    std::unique_ptr<AS_DopeSheetRenderData> m_renderData;
    unsigned m_frameTotal = 0;
    const CM_PaletteList* m_palettes;
    AS_DopeSheetId m_sceneId;
    // The scene the current pass walks.
    AS_DopeSheetId m_walkedScene;
    std::unique_ptr<AS_VectorGraphicLevelObj> m_flatteningLevel;
    std::unique_ptr<FL_ExportBitmap> m_bitmapExporter;
    std::unique_ptr<FL_ExportDrawing> m_drawingExporter;
    std::unique_ptr<FL_ExportSound> m_soundExporter;
    std::unique_ptr<FL_ExportMedia> m_mediaExporter;
    std::unique_ptr<FL_ExportMatrix> m_matrixExporter;
    std::unique_ptr<VL_DrawingView> m_drawingView;
    VS_Matrix m_exportMatrix;
    int m_bodyStart = 0;
    bool m_exportPass = false;
    WriteResult m_writeResult = WriteResult::kNoMovie;
    UT_String m_error;
};
