#pragma once
// A scene for the cell, exposure and timing command tests: vector, bitmap,
// peg and sound columns, drawings with art, the cells of a column as the
// names of their drawings, and the round trip through the undo manager.

#include "SheetTestSupport.h"
#include "support/UndoRoundTrip.h"

#include "document/drawings/AS_CommonDrawingLevel.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "motion/AS_PegLevelObj.h"

#include <string>
#include <vector>

class CellScene : public SheetProject {
public:
    // A vector element with drawings "1".."n", each with art.
    AS_VectorGraphicLevelObj* AddNumbered(const char* name, int drawings)
    {
        AS_VectorGraphicLevelObj* level = AddVector(name);
        for (int i = 0; i < drawings; ++i)
            AddDrawing(level, 1 + i % 3, 10.0 * (i + 1));
        return level;
    }

    AS_PegLevelObj* AddPeg(const char* name, int duration = 20)
    {
        AS_PegLevelObj* peg = AS_PegLevelObj::BuildPeg(UT_String(name), scene->GetNextLevelId(), duration);
        scene->AddLevel(peg, false);
        return peg;
    }

    // Exposes drawings by name from frame first: "" is an empty cell.
    static void Lay(AS_DrawingLevelObj* level, int first, const std::vector<std::string>& names)
    {
        for (size_t i = 0; i < names.size(); ++i) {
            const unsigned frame = static_cast<unsigned>(first) + static_cast<unsigned>(i);
            if (names[i].empty()) {
                if (level->GetCells().size() <= frame)
                    level->CreateCells(static_cast<int>(level->GetCells().size()), false,
                                       static_cast<int>(frame + 1 - level->GetCells().size()));
                level->SetCellDrawingId(DopeSheetDrawingId(), frame, 1);
            } else {
                Expose(level, level->FindDrawing(UT_String(names[i].c_str())), frame, 1);
            }
        }
    }

    // The drawing names of the cells first..first+count-1 ("" for empty).
    static std::vector<std::string> Names(AS_DrawingLevelObj* level, int first, int count)
    {
        std::vector<std::string> out;
        for (int f = first; f < first + count; ++f) {
            AS_DopeSheetDrawingObj* drawing = level->GetDrawing(static_cast<unsigned>(f));
            out.push_back(drawing ? drawing->GetNameSuffix().utf8() : std::string());
        }
        return out;
    }
    static std::vector<std::string> All(AS_DrawingLevelObj* level)
    {
        return Names(level, 0, static_cast<int>(level->GetCells().size()));
    }

    // The next drawing id advances with every drawing made, even when undo
    // removes the drawing again: the harness compares with it put back.
    UndoRoundTrip Trip(std::vector<AS_DrawingLevelObj*> levels = {})
    {
        std::vector<UndoIdCounter> counters;
        counters.push_back({"level ids", [this] { return static_cast<long long>(scene->GetLastLevelId()); },
                            [this](long long v) { scene->SetLastLevelId(static_cast<int32_t>(v)); }});
        for (AS_DrawingLevelObj* level : levels)
            counters.push_back({"drawing ids", [level] { return static_cast<long long>(level->GetCommon()->GetNextDrawingId()); },
                                [level](long long v) { level->GetCommon()->SetNextDrawingId(static_cast<int32_t>(v)); }});
        return UndoRoundTrip(*project, counters);
    }

    // A command run through the harness as one undo step.
    UndoRoundTrip::Result RunCommand(UT_Command& command, std::vector<AS_DrawingLevelObj*> levels = {},
                                     const char* label = "Cells")
    {
        return Trip(std::move(levels)).Run([&] { Undo().ExecuteCommand(&command, UT_String(label)); });
    }
    // A function applied at once whose inverse is recorded with AddUndo.
    UndoRoundTrip::Result RunInverse(const std::function<UT_Command*()>& apply,
                                     std::vector<AS_DrawingLevelObj*> levels = {}, const char* label = "Cells")
    {
        return Trip(std::move(levels)).Run([&] { Undo().AddUndo(apply(), UT_String(label)); });
    }

    AS_SPCompositionOrder* Order() const { return scene->GetSPCompositionOrder(); }
    AS_COVisIdx Column(AS_DopeSheetLevelObj* level) const
    {
        return Order()->GetVisIdxFromLevelId(AS_COVisIdx::AllGroup, level->GetLevelId());
    }
    // The cursor at (frame, level) selecting first..last of that column.
    AS_CellIterator At(AS_DopeSheetLevelObj* level, int frame, int first, int last) const
    {
        AS_CellIterator it(scene, Order());
        const AS_COVisIdx c = Column(level);
        it.SetSelection(first, c, last, c);
        it.SetCurrentPos(frame, c);
        return it;
    }
    AS_CellIterator At(AS_DopeSheetLevelObj* level, int first, int last) const { return At(level, first, first, last); }
};
