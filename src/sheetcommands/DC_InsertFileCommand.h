#pragma once
// Inserts outside files into the scene as new elements, one after the
// other, through the general file importer: each image and each sound gets
// an element of its own (named after its file), movies go to their
// importers. The result undoes the whole insertion as one step: the image
// and sound elements are removed whole, movies by their importers' own
// commands. Nothing inserted: changed nothing, no step.

#include "sheetcommands/DC_Command.h"

#include "core/platform/PL_FileSpecs.h"
#include "core/strings/UT_String.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/elements/AS_LevelIds.h"

#include <vector>

class UT_Progress;

class DC_InsertFileCommand : public DC_Command {
public:
    // insertInFront: image elements go in front of the target column, else
    // behind it; parentToStart: they become children of the element that
    // was current when the command started.
    DC_InsertFileCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                         const AS_DopeSheetId& scene, std::vector<PL_FileSpec>& files, bool insertInFront,
                         bool parentToStart, float alphaScale, bool scaleImages, UT_Progress* progress);
    // In front, not parented (the timeline's form).
    DC_InsertFileCommand(CAnimationSetObj* project, bool notify, const AS_CellIterator& iterator,
                         const AS_DopeSheetId& scene, std::vector<PL_FileSpec>& files, float alphaScale,
                         bool scaleImages, UT_Progress* progress);

    UT_Command* Execute() override;
    void RestoreContext() override;
    void Dump() const override {}
    // The removal of one inserted element (notify on); null without project.
    virtual UT_Command* GetReverseAddElementCommand(const DopeSheetLevelId& level);

    // The element name a file gives: its name (no folder), every character
    // a file name cannot hold replaced by "_", cut to 16 UTF-16 units
    // without splitting a surrogate pair.
    static UT_String ElementNameFor(const PL_FileSpec& file);
    const AS_CellIterator& GetIterator() const { return m_iterator; }

private:
    std::vector<PL_FileSpec> m_files;
    AS_CellIterator m_iterator;
    UT_Progress* m_progress;
    float m_alphaScale;
    bool m_scaleImages;
    bool m_insertInFront;
    bool m_parentToStart;
};
