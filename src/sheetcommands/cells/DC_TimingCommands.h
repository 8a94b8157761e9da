#pragma once
// Commands that change how long drawings stay exposed: set or restore the
// run lengths of a column, extend the current drawing of several columns
// down to a frame the user picks, and turn the next frame into a fresh copy
// of the current drawing.

#include "document/drawings/AS_CellIterator.h"
#include "sheetcommands/DC_Command.h"

#include <memory>
#include <vector>

// With length >= 0 every run starting within frames cells from the top
// frame gets that length (single run: the run at the top only is captured
// for undo); with length < 0 the kept lengths are laid down again one run
// after the other. Its own inverse.
class DC_RestoreTimingCommand : public DC_Command {
public:
    DC_RestoreTimingCommand(CAnimationSetObj* project, bool notify, bool singleRun, int length,
                            std::vector<int>& lengths, int frames, const AS_CellIterator& iterator,
                            const AS_DopeSheetId& scene);
    UT_Command* Execute() override;
    void RestoreContext() override;

    const std::vector<int>& GetLengths() const { return m_lengths; }
    int GetFrames() const { return m_frames; }

private:
    bool m_singleRun;
    int m_length;
    std::vector<int> m_lengths;
    int m_frames;
    AS_CellIterator m_iterator;
};

// Extends the runs of the columns at the global cursor's frame down to a
// frame asked from the dialog (DS_ExtendExposureDlgInterface, set with
// setDialog before executing). Its own inverse: an inverse holds the
// commands it runs back. No notify flag and no scene context.
class DC_ExtendLevels : public UT_Command {
public:
    DC_ExtendLevels(CAnimationSetObj* project, const AS_COVisIdxCol& columns, const AS_CellIterator& iterator);
    ~DC_ExtendLevels() override;
    UT_Command* Execute() override;

    bool IsEmpty() const { return m_commands.empty(); }

private:
    bool getNewExposure(int& newEnd);
    UT_Command* ExtendExposure(const AS_COVisIdx& column, int newEnd);

    std::vector<UT_Command*> m_commands;
    AS_COVisIdxCol m_columns;
    CAnimationSetObj* m_project;
    AS_CellIterator m_iterator;
};

// In each column the run at the current frame grows by one frame and the
// frame after it shows a new drawing with a copy of the current art.
class DC_FrameDeepCopyCmd : public DC_Command {
public:
    DC_FrameDeepCopyCmd(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                        const AS_DopeSheetId& scene, const AS_COVisIdxCol& columns);
    UT_Command* Execute() override;
    void RestoreContext() override;

private:
    AS_COVisIdxCol m_columns;
    AS_CellIterator m_iterator;
};
