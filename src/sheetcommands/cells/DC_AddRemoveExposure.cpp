/*
 * Changes the exposure at the current cell and lets the element's own peg follow. A positive
 * change on a named drawing retimes its run; on an empty cell it inserts, and a negative change
 * removes cells. On a peg column just the peg animation is shifted. Each step is applied at once,
 * and the inverses are collected in a complex command, which is given up for null if no step
 * returned one.
 */
#include "sheetcommands/cells/DC_AddRemoveExposure.h"

#include "core/commands/UT_Command.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/elements/AS_CellLevelInterface.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/media/AS_MediaName.h"
#include "document/payloads/DD_DropMode.h"
#include "scenetools/DC_UpdatePegCommand.h"
#include "sheetcommands/cells/DC_CellCommands.h"
#include "sheetcommands/cells/DC_TimingCommands.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Kinds whose own peg follows their exposure: vector, bitmap, peg, media link.
bool followsWithPeg(const AS_DopeSheetLevelObj* level)
{
    // A null element counts as one without a following peg, so callers may pass the iterator's
    // level unchecked.
    if (!level)
        return false;
    const int32_t kind = level->GetLevelType().Get();
    return kind == AS_DopeSheetLevelType::kVectorDrawing || kind == AS_DopeSheetLevelType::kBitmap ||
           kind == AS_DopeSheetLevelType::kPeg || kind == AS_DopeSheetLevelType::kMediaLink;
}

UT_Command* shiftPeg(CAnimationSetObj* project, const AS_DopeSheetLevelObj& level, int frame, int delta,
                     const AS_DopeSheetId& scene)
{
    DC_UpdatePegCommand::stPegData_t data;
    data.frame = frame;
    // The signed change travels as the duration: positive opens frames at the given frame,
    // negative takes them out.
    data.duration = delta;
    DC_UpdatePegCommand update(project, level.GetLevelId(), DC_UpdatePegCommand::ePegAddRemoveExposure, data, scene);
    return update.Execute();
}

} // namespace

UT_Command* DC_AddRemoveExposure(CAnimationSetObj* project, bool notify, int delta, const AS_CellIterator& iterator,
                                 const AS_DopeSheetId& scene)
{
    if (delta == 0)
        return nullptr;
    const int f = iterator.GetCurrentFrame();
    const AS_COVisIdx column = iterator.GetCurrentPos().m_visIdx;
    AS_CellIterator range(iterator);
    // The range is inclusive and uses the size of the change, not its sign: at frame 5, a delta of
    // -2 selects frames 5 to 6, the two cells to be removed.
    range.SetSelection(f, column, f + std::abs(delta) - 1, column);
    range.SetCurrentPos(f, column);
    AS_DopeSheetLevelObj* level = iterator.GetCurrentLevelPtr();

    // A drawing under the cursor: its run grows, later cells move down.
    AS_NamedCellLevelInterface* named = iterator.GetNamedCellLevel();
    if (delta > 0 && named && f >= 0) {
        AS_MediaName names;
        named->GetCellName(static_cast<unsigned>(f), names);
        // The last label decides. A cell with no labels, or with a blank last one, counts as empty
        // and goes on to the insertion further down.
        if (!names.GetLabels().empty() && !names.GetLabels().back().empty()) {
            std::vector<int> lengths;
            // Asks for the run at this one frame; the first length is the current exposure. A run
            // of 3 with a delta of 2 is retimed to 5, and the old length goes along in the same
            // call.
            named->GetRangeTiming(f, f, lengths);
            if (lengths.empty() || delta + lengths.front() < 0)
                return nullptr;
            auto result = std::make_unique<UT_ComplexCommand>();
            DC_RestoreTimingCommand retime(project, true, false, delta + lengths.front(), lengths, 1, range, scene);
            // Execute may return null, which is why the complex command is tested for emptiness
            // before it is released to the caller.
            result->AddCommand(retime.Execute());
            if (followsWithPeg(level))
                result->AddCommand(shiftPeg(project, *level, f, delta, scene));
            if (result->IsEmpty())
                return nullptr;
            return result.release();
        }
    }
    if (!iterator.GetCellLevel())
        return nullptr;
    if (AS_DopeSheetLevelObj* peg = iterator.GetCurrentPegLevelPtr())
        return shiftPeg(project, *peg, f, delta, scene);

    DD_DropMode mode;
    mode.SetWriteMode(DD_DropMode::kInsert);
    mode.SetReadMode(DD_DropMode::kRemove);
    mode.SetDrawingMode(2);
    auto result = std::make_unique<UT_ComplexCommand>();
    if (delta > 0) {
        // One empty cell, whatever the size of delta.
        DC_CreateCellsCommand create(project, notify, 1, false, range, mode, scene);
        result->AddCommand(create.Execute());
    } else {
        // The removal leaves the peg functions alone, since the peg is shifted by its own command
        // afterwards; with them on, the motion would be changed twice.
        mode.SetVelocity(false);
        mode.SetMotion(false);
        mode.SetScaling(false);
        mode.SetRotation(false);
        mode.SetSkew(false);
        mode.SetPivotPath(false);
        mode.SetCreateKeyframe(true);
        DC_RemoveCellsCommand remove(project, notify, range, mode, scene, -1);
        result->AddCommand(remove.Execute());
    }
    // The peg comes after the cells, so undo, which runs the children last-first, puts the peg
    // back before the cells.
    if (followsWithPeg(level))
        result->AddCommand(shiftPeg(project, *level, f, delta, scene));
    if (result->IsEmpty())
        return nullptr;
    return result.release();
}
