#pragma once
// A movie file imported into a scene: its pictures become a bitmap element,
// one drawing per distinct picture exposed for as many scene frames as the
// picture lasts, and its sound a sound element. Execute returns the undo
// record (FL_UndoImport) for the caller to keep; the command itself is not
// put on the undo stack.
//
// Two modes: a new bitmap element (from frame 0, with the sound when asked),
// or the pictures inserted into the bitmap element under the cell iterator
// at its frame, later cells moving down.
//
// Pictures wait for their drawings in cacheable bitmap buffers, which go to
// the disk cache as soon as they are written, so a long movie never has to
// fit in memory.

#include "core/platform/PL_FileSpecs.h"
#include "core/strings/UT_String.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/payloads/UT_ImportCommandMakers.h"

#include <memory>
#include <utility>
#include <vector>

class BM_Bitmap;
class CAnimationSetObj;
class CDopeSheetObj;
class MMX_MovieClipReader;
class UT_Progress;

class MMX_MovieClipImportCommand : public UT_FileImportCommand {
public:
    // New element mode with sound, no project (so no undo record).
    MMX_MovieClipImportCommand(const PL_FileSpec& file, const UT_String& name, int frameRate, float alphaScale,
                               CDopeSheetObj& scene, UT_Progress* progress);
    MMX_MovieClipImportCommand(const PL_FileSpec& file, const UT_String& name, int frameRate, float alphaScale,
                               CDopeSheetObj& scene, CAnimationSetObj& project, UT_Progress* progress,
                               const AS_CellIterator& iterator, bool newLevel, bool importSound);
    ~MMX_MovieClipImportCommand() override;

    // The undo record (the caller's), or null when nothing was imported,
    // the user cancelled or there is no project.
    UT_Command* Execute() override;
    size_t GetSize() const override { return 0; }
    // Empty, or a problem to report after an otherwise good import.
    UT_String GetMessageText() const override { return m_message; }

    const AS_CellIterator& GetIterator() const { return m_iterator; }

private:
    using Captured = std::vector<std::pair<int, std::unique_ptr<BM_Bitmap>>>;

    // The capture loop; false when the user cancelled. frames receives the
    // number of scene frames to fill.
    bool capture(MMX_MovieClipReader& movie, Captured& pictures, int& frames);
    // The placement loop; false when the user cancelled (everything placed
    // is taken back then).
    bool place(Captured& pictures, int frames);
    void importSound();
    UT_Command* undoRecord();
    // The record taking back the inserted cells and their drawings.
    UT_Command* cellsRecord();
    bool cancelled();

    UT_String m_name;
    UT_Progress* m_progress;
    CAnimationSetObj* m_project;
    CDopeSheetObj* m_scene;
    int m_frameRate;
    bool m_importSound;
    bool m_newLevel;
    AS_CellIterator m_iterator;
    PL_FileSpec m_file;
    float m_alphaScale;
    UT_String m_message;

    // One execution's working data.
    std::vector<DopeSheetLevelId> m_created;
    int m_startFrame = 0;
    int m_endFrame = 0;
    bool m_inserted = false;
    bool m_hasSound = false;
    std::unique_ptr<UT_Command> m_cellsRecord;
};
