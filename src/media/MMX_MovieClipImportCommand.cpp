/*
 * Imports a movie's pictures into the cells of a bitmap element and its sound into a new sound
 * element, then returns a command that undoes the work. Execute drives it: capture samples the
 * movie at the scene's frame rate into memory, place creates cells and drawings from those
 * samples, importSound adds the sound, and undoRecord packs up what was made. The created element
 * ids, the inserted flag and the start and end frames link these steps and decide what the undo
 * covers. Cancelling during capture leaves the scene untouched, while cancelling during place
 * takes its own changes back first.
 */
#include "media/MMX_MovieClipImportCommand.h"

#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_VZTBitmap.h"
#include "core/base/UT_Progress.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/drawings/DC_DrawingSelection.h"
#include "document/payloads/DD_DropMode.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/sound/AS_SoundLevel.h"
#include "media/MMX_MovieClipReader.h"
#include "media/framework/QT_Init.h"
#include "sheetcommands/DC_DrawingCommands.h"
#include "sheetcommands/cells/DC_CellCommands.h"
#include "sheetcommands/cells/DC_CellSupport.h"
#include "swf/import/FL_FlashImportCommand.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"

#include <QCoreApplication>

#include <algorithm>
#include <exception>

namespace {

UT_String Tr(const char* text)
{
    return UT_String(QCoreApplication::translate("MMX_MovieClipImportCommand", text));
}

// The oldest framework release that imports movies.
constexpr long kOldestFramework = 0x040FFFFF;

// A picture of the movie as a new cacheable pixel map: opacity overridden
// (alpha scale strictly between 0 and 100), the movie's own alpha, or
// opaque. The bytes are written before the map takes them, so the map's
// first reference already swaps out a finished picture.
template <class P>
std::unique_ptr<BM_Bitmap> Picture(MMX_MovieClipReader& movie, bool alpha, int overriddenAlpha)
{
    const unsigned width = unsigned(movie.Width());
    const unsigned height = unsigned(movie.Height());
    const uint32_t rowBytes = BM_PixelMap<P>::RowBytesFor(width);
    // Widening before the multiplication keeps large pictures from overflowing 32 bits: 80000
    // bytes a row times 60000 rows is 4.8 billion.
    std::unique_ptr<unsigned char[]> pixels(new unsigned char[size_t(rowBytes) * height]);
    movie.CopyPicture(pixels.get(), int(rowBytes), alpha);
    // A negative value means no override and leaves the bytes as the movie gave them.
    if (overriddenAlpha >= 0)
        for (unsigned y = 0; y < height; ++y) {
            unsigned char* row = pixels.get() + size_t(y) * rowBytes;
            for (unsigned x = 0; x < width; ++x)
                row[x * 4 + 3] = static_cast<unsigned char>(overriddenAlpha);
        }
    auto map = std::make_unique<BM_PixelMap<P>>(pixels.get(), width, height, rowBytes, true);
    // Given up only once the map exists; had its construction thrown, the buffer would still be
    // freed here.
    pixels.release();
    return map;
}

} // namespace

// Without a project Execute still fills a new element and imports the sound, but returns no undo
// command, because undoRecord needs the project to build one.
MMX_MovieClipImportCommand::MMX_MovieClipImportCommand(const PL_FileSpec& file, const UT_String& name,
                                                       int frameRate, float alphaScale, CDopeSheetObj& scene,
                                                       UT_Progress* progress)
    : m_name(name), m_progress(progress), m_project(nullptr), m_scene(&scene), m_frameRate(frameRate),
      m_importSound(true), m_newLevel(true), m_file(file), m_alphaScale(alphaScale)
{
}

// With newLevel false the pictures go into the bitmap element at the iterator's position, from its
// current frame on.
MMX_MovieClipImportCommand::MMX_MovieClipImportCommand(const PL_FileSpec& file, const UT_String& name,
                                                       int frameRate, float alphaScale, CDopeSheetObj& scene,
                                                       CAnimationSetObj& project, UT_Progress* progress,
                                                       const AS_CellIterator& iterator, bool newLevel,
                                                       bool importSound)
    : m_name(name), m_progress(progress), m_project(&project), m_scene(&scene), m_frameRate(frameRate),
      m_importSound(importSound), m_newLevel(newLevel), m_iterator(iterator), m_file(file),
      m_alphaScale(alphaScale)
{
}

MMX_MovieClipImportCommand::~MMX_MovieClipImportCommand() = default;

// Each call also advances the progress by one step, so it is called once per captured picture and
// once per placed cell. Without a progress object nothing can be cancelled.
bool MMX_MovieClipImportCommand::cancelled()
{
    if (!m_progress)
        return false;
    m_progress->NextStep();
    return m_progress->Cancelled();
}

UT_Command* MMX_MovieClipImportCommand::Execute()
{
    // Results of an earlier run are cleared, so that the undo record describes this run alone.
    m_created.clear();
    m_cellsRecord.reset();
    m_startFrame = m_endFrame = 0;
    m_inserted = false;
    m_hasSound = false;
    // The frame rate is a divisor in capture, so zero and negative rates are turned away here.
    if (QT_Init::GetQuickTimeVersion() <= kOldestFramework || m_frameRate <= 0)
        return nullptr;
    try {
        {
            // The reader lives only in this inner block, so it is gone before importSound hands
            // the same file to the sound element.
            MMX_MovieClipReader movie(m_file.GetFilePath());
            m_hasSound = movie.HasSound();
            if (m_progress) {
                const int64_t seconds = movie.HasPictures() ? movie.Duration() / movie.TimeScale() : 0;
                // Twice the frame count, for the capture and place passes: 10 seconds at 24 frames
                // per second gives 480 steps. Part seconds are dropped.
                m_progress->SetRange(0, unsigned(std::max<int64_t>(0, seconds * m_frameRate * 2)), 1);
            }
            if (movie.HasPictures()) {
                Captured pictures;
                int frames = 0;
                // Nothing in the scene has changed yet, so a cancelled capture needs no undo.
                if (!capture(movie, pictures, frames))
                    return nullptr;
                if (frames > 0 && !place(pictures, frames))
                    return nullptr;
                // The cells' record is made while the column is where the
                // cells went: a sound element made after it may move it.
                if (!m_newLevel && m_inserted && m_project)
                    m_cellsRecord.reset(cellsRecord());
            }
        }
        // Into the element at the cursor the sound comes only with the
        // pictures: nothing may change that the undo record does not cover.
        if (m_hasSound && m_importSound && (m_newLevel || m_inserted))
            importSound();
    } catch (const std::exception&) {
        // What was made so far stays and is recorded below.
    }
    return undoRecord();
}

// Stores each sampled picture with the offset of its first cell and returns in frames the total
// number of cells, held ones included. Returns false only when cancelled.
bool MMX_MovieClipImportCommand::capture(MMX_MovieClipReader& movie, Captured& pictures, int& frames)
{
    // Movie units per cell. At time scale 600 and 24 frames per second a step is 25, so pictures
    // lasting 50 units start at cells 0, 2 and 4.
    const double step = double(movie.TimeScale()) / double(m_frameRate);
    const bool overridden = m_alphaScale > 0.0f && m_alphaScale < 100.0f;
    // Maps the percentage to a byte: 50 gives 128. The scale stays below 100 here, so the result
    // cannot reach 256.
    const int alpha = overridden ? int(m_alphaScale * 256.0f / 100.0f) : -1;
    double t = 0.0;
    int n = 0;
    while (double(movie.Duration()) > t) {
        if (cancelled())
            return false;
        // The running time stays fractional and is cut to a whole unit only for the lookup, so
        // rounding does not add up over a long movie.
        movie.MoveTo(int64_t(t));
        // An override wins over the movie's own alpha; without either, the picture is stored as
        // 24-bit.
        if (overridden)
            pictures.emplace_back(n, Picture<BM_PixelRgba32>(movie, true, alpha));
        else if (movie.KeepAlpha())
            pictures.emplace_back(n, Picture<BM_PixelRgba32>(movie, true, -1));
        else
            pictures.emplace_back(n, Picture<BM_PixelRgb24>(movie, false, -1));
        int64_t next = movie.NextInterestingTime();
        // The last picture lasts to the end; none lasts past it.
        if (next < 0 || next > movie.Duration())
            next = movie.Duration();
        // Moves on at least one cell each time, so the outer loop always advances. When pictures
        // change faster than the cells, some are skipped: with changes every 10 units and a step
        // of 25, the next sample is at 25.
        do {
            t += step;
            ++n;
        } while (t < double(next));
    }
    frames = n;
    return true;
}

// Returns false only on a cancel, after taking back its own work. Having no element to fill counts
// as success, with m_inserted still false.
bool MMX_MovieClipImportCommand::place(Captured& pictures, int frames)
{
    AS_DrawingLevelObj* target = nullptr;
    if (m_newLevel) {
        std::vector<DopeSheetLevelId> ids;
        std::vector<AS_CommonLevelId> commons;
        AS_DopeSheetLevelObj* level =
            DC_Level::DC_CreateLevel(m_scene, 1, m_name, AS_DopeSheetLevelType(AS_DopeSheetLevelType::kBitmap),
                                     frames, ids, commons);
        // Noted before the type check below, so an element that was created is covered by the undo
        // even if it cannot be filled.
        if (ids.size() == 1)
            m_created.push_back(ids.front());
        target = dynamic_cast<AS_DrawingLevelObj*>(level);
        m_startFrame = 0;
    } else {
        target = m_iterator.GetCurrentBitmapLevelPtr();
        m_startFrame = std::max(0, m_iterator.GetCurrentFrame());
    }
    // No element to fill (a full scene, or a cursor off any bitmap
    // element): nothing is imported.
    if (!target)
        return true;
    // The end frame is inclusive: 5 cells from frame 10 end at 14.
    m_endFrame = m_startFrame + frames - 1;
    const AS_COVisIdx column = m_iterator.GetCurrentPos().m_visIdx;
    AS_CellIterator range(m_iterator);
    range.SetSelection(m_startFrame, column, m_endFrame, column);
    // Must be taken before CreateCells changes the column; the cancel path needs the earlier
    // counts to remove cells added beyond the old end.
    const DC_CellCounts counts = DC_TakeCellCounts(range);
    target->CreateCells(m_startFrame, !m_newLevel, frames);
    // Set only for cells put into an existing element. A new element is tracked through m_created,
    // and removing it takes its cells along.
    m_inserted = !m_newLevel;

    size_t next = 0;
    DopeSheetDrawingId last;
    for (int cell = m_startFrame; cell <= m_endFrame; ++cell) {
        if (cancelled()) {
            // Take back all this run made; the pictures not placed go with `pictures`.
            if (m_newLevel) {
                for (const DopeSheetLevelId& id : m_created)
                    m_scene->DeleteLevel(id, true);
                m_created.clear();
            } else {
                DC_DrawingSelection drawings;
                AS_CellIterator placed(m_iterator);
                // Only cells before this one have been filled. On a cancel at the first cell there
                // are no drawings to collect.
                if (cell > m_startFrame) {
                    placed.SetSelection(m_startFrame, column, cell - 1, column);
                    drawings.BuildSelectionFromIterator(placed, true);
                }
                // The drawings go first: their removal empties the cells
                // showing them, which must still be the inserted ones (the
                // undo record's removal runs in the same order).
                if (!drawings.IsEmpty()) {
                    DC_RemoveDrawingCommand removeDrawings(m_project, drawings, false, placed,
                                                           m_scene->GetDopeSheetId());
                    // Execute hands back an undo command. It is deleted unused, as a cancelled
                    // import leaves nothing to undo.
                    delete removeDrawings.Execute();
                }
                DD_DropMode mode;
                mode.SetWriteMode(DD_DropMode::kInsert);
                mode.SetReadMode(DD_DropMode::kRemove);
                DC_RemoveCellsCommand remove(m_project, false, range, mode, m_scene->GetDopeSheetId(), -1);
                // Cells made past the column's end go too.
                remove.SetCellCounts(counts);
                delete remove.Execute();
                m_inserted = false;
            }
            return false;
        }
        // Captured offsets count from 0, so the start frame is added: offset 2 in an import
        // starting at frame 10 lands in cell 12.
        if (next < pictures.size() && pictures[next].first + m_startFrame == cell) {
            const DopeSheetDrawingId id = target->CreateDrawing();
            target->SetCellDrawingId(id, unsigned(cell));
            AS_DopeSheetDrawingObj* drawing = target->GetDrawing(id);
            if (drawing) {
                // The new drawing's content is replaced by the captured bitmap, whose ownership
                // passes out of the list through release.
                drawing->DeleteDrawing();
                drawing->SetDrawingObj(new GR_BitmapDrawingObj(new BM_VZTBitmap(pictures[next].second.release())));
            }
            last = id;
            ++next;
        } else if (last.IsValid()) {
            // Cells between two pictures repeat the last drawing. With pictures at offsets 0 and 2
            // and four cells, the result is A, A, B, B.
            target->SetCellDrawingId(last, unsigned(cell));
        }
    }
    return true;
}

// The sound gets an element of its own, even when the pictures went into an existing one. Its id
// joins m_created, so the undo record covers it.
void MMX_MovieClipImportCommand::importSound()
{
    std::vector<DopeSheetLevelId> ids;
    std::vector<AS_CommonLevelId> commons;
    AS_DopeSheetLevelObj* level = DC_Level::DC_CreateLevel(
        m_scene, 1, m_name, AS_DopeSheetLevelType(AS_DopeSheetLevelType::kSound), 1, ids, commons);
    if (ids.size() == 1)
        m_created.push_back(ids.front());
    auto* sound = dynamic_cast<AS_SoundLevel*>(level);
    if (!sound)
        return;
    sound->Import(m_file, 0);
    // A range of zero is taken as nothing imported. Only a message is set; the element stays and
    // is undone with the rest.
    if (sound->ComputeMaxRange() == 0)
        m_message = Tr("The media sound could not been imported.");
}

UT_Command* MMX_MovieClipImportCommand::undoRecord()
{
    // Nothing to record: in new-element mode no element was created, otherwise no cells were
    // inserted.
    if (m_newLevel ? m_created.empty() : !m_inserted)
        return nullptr;
    std::vector<AS_CommonLevelId> commons;
    DC_Level::DC_BuildCommonLevelIds(*m_scene, m_created, commons);
    if (!m_project)
        return nullptr;
    // Observers hear of added elements if there are any, otherwise only of the changed timing.
    if (AS_DopeSheetNotifProxy* proxy = m_project->GetDopeSheetNotifProxy()) {
        if (!m_created.empty())
            proxy->NotifyLevelList(nullptr, AS_DopeSheetUpdateData::LevelsAdded, *m_scene, m_created, commons);
        else
            proxy->NotifyTiming(nullptr, AS_DopeSheetUpdateData::TimingChanged, AS_CellIterator(m_iterator));
    }
    if (!m_newLevel) {
        // Normally made by Execute already. It is missing when an exception came after the cells
        // were inserted, and is then built here from the same frames. Either way the caller ends
        // up owning it.
        UT_Command* cells = m_cellsRecord ? m_cellsRecord.release() : cellsRecord();
        if (m_created.empty())
            return cells;
        // Cells inserted and a sound element made: the record takes back
        // both, the element first (the cells' column is as it was then).
        auto* both = new UT_ComplexCommand;
        both->AddCommand(cells);
        const std::vector<CM_ColorId_t> none;
        both->AddCommand(new FL_UndoImport(m_project, m_scene->GetDopeSheetId(), m_created, true, m_iterator,
                                           *m_scene->GetPalList(), none, none));
        return both;
    }
    const AS_COVisIdx column = m_iterator.GetCurrentPos().m_visIdx;
    // The undo command is given the iterator with its selection over the filled frames; for a
    // movie with sound only, that is frame 0 alone.
    m_iterator.SetSelection(m_startFrame, column, m_endFrame, column);
    const std::vector<CM_ColorId_t> none;
    return new FL_UndoImport(m_project, m_scene->GetDopeSheetId(), m_created, true, m_iterator,
                             *m_scene->GetPalList(), none, none);
}

// Relies on the frame range set by place, and leaves m_iterator selecting that range. The list of
// elements is empty because the target existed before the import: only its cells are to be undone.
UT_Command* MMX_MovieClipImportCommand::cellsRecord()
{
    const AS_COVisIdx column = m_iterator.GetCurrentPos().m_visIdx;
    m_iterator.SetSelection(m_startFrame, column, m_endFrame, column);
    AS_CellIterator selected(m_iterator);
    const std::vector<CM_ColorId_t> none;
    return new FL_UndoImport(m_project, m_scene->GetDopeSheetId(), std::vector<DopeSheetLevelId>(), false, selected,
                             *m_scene->GetPalList(), none, none);
}
