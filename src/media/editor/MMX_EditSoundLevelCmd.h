#pragma once
// Edits one sound element through the editor dialog, as one undo step. The
// command takes a copy of the element's cells (each with its own buffer),
// lets the dialog edit the copy, and on OK installs it; the element's cells
// of before go into the inverse command. Cancel drops the copy: the scene
// is never touched until Execute.

#include "document/drawings/AS_CellIterator.h"
#include "document/sound/AS_DopeSheetSoundCell.h"
#include "gui/commands/GUT_CommandContext.h"
#include "sheetcommands/sound/SE_SoundLevelEditing.h"

#include <memory>
#include <vector>

class AS_SoundLevel;
class CAnimationSetObj;

class MMX_EditSoundLevelCmd : public SE_EditSoundLevelCmd {
public:
    // To open the editor: no cells yet.
    MMX_EditSoundLevelCmd(CAnimationSetObj* project, const AS_CellIterator& iterator, const AS_DopeSheetId& scene);
    // To install these cells (taking over their buffers) and streamed flag.
    MMX_EditSoundLevelCmd(CAnimationSetObj* project, const AS_CellIterator& iterator,
                          const std::vector<AS_DopeSheetSoundCell>& cells, bool streamed,
                          const AS_DopeSheetId& scene);
    // Destroys the buffers of the cells it still holds.
    ~MMX_EditSoundLevelCmd() override;

    // Stops every player, copies the element, computes missing overviews
    // under the progress window (setProgressWnd), runs the dialog (setDialog,
    // an SE_SoundLevelEditorDlgIntr). True when it ended with OK and the
    // copy differs from the element.
    bool EditProperties(unsigned long barColour) override;
    // Installs the cells; the inverse holds those of before. Null (changed
    // nothing) when the iterator is no longer on a sound element.
    UT_Command* Execute() override;
    size_t GetSize() const override;
    void RestoreContext() override;

    const std::vector<AS_DopeSheetSoundCell>& GetCells() const { return m_cells; }
    bool GetStreamed() const { return m_streamed; }

private:
    AS_SoundLevel* soundLevel() const;
    void releaseCells();
    bool sameAs(const AS_SoundLevel& level) const;

    CAnimationSetObj* m_project;
    AS_CellIterator m_iterator;
    std::vector<AS_DopeSheetSoundCell> m_cells;
    bool m_streamed = false;
    GUT_CommandContext m_context;
};

// The editor the timeline reaches through SE_SoundLevelEditing, installed
// when the media library loads.
class MMX_SoundLevelEditing : public SE_SoundLevelEditing {
public:
    // The full editor dialog.
    std::unique_ptr<SE_SoundLevelEditorDlg> CreateEditorDialog(QWidget* parent) override;
    std::unique_ptr<SE_EditSoundLevelCmd> CreateEditCommand(CAnimationSetObj* project, const AS_CellIterator& iterator,
                                                            const AS_DopeSheetId& scene) override;
};
