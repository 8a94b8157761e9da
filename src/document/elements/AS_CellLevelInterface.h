#pragma once
// The cell interfaces of column-like elements (drawing and media link
// elements): creating and deleting exposure cells, and the named-cell
// operations of the exposure sheet.

#include "document/elements/AS_LevelIds.h"

#include <vector>

class AS_MediaName;
class DD_DropMode;
class UT_String;

class AS_CellLevelInterface {
public:
    virtual ~AS_CellLevelInterface();
    virtual void CreateCells(int frame, bool insert, int count) = 0;
    virtual void DeleteCells(int frame, int count, const DD_DropMode& mode) = 0;
    // Frame, count, drop mode, limit frame: nothing for read mode 2,
    // otherwise the three-argument DeleteCells.
    virtual void DeleteCells(int frame, int count, const DD_DropMode& mode, int limitFrame);
    // The number of cells a deletion removes: the count.
    virtual int ComputeDeleteCellsRange(int frame, int count, const DD_DropMode& mode, int limitFrame);
};

class AS_NamedCellLevelInterface : public AS_CellLevelInterface {
public:
    virtual void GetNameCol(std::vector<AS_MediaName>& names) = 0;
    virtual void SetCellName(const AS_MediaName& name, int frame, unsigned first, unsigned count) = 0;
    virtual void GetCellName(unsigned frame, AS_MediaName& name) = 0;
    virtual bool CanCreateDrawing() = 0;
    virtual DopeSheetDrawingId CreateDrawing() = 0;
    virtual DopeSheetDrawingId CreateDrawing(const UT_String& name) = 0;
    virtual DopeSheetDrawingId FindDrawing(const UT_String& name) = 0;
    virtual void SetCellDrawingId(DopeSheetDrawingId id, unsigned frame) = 0;
    virtual void SetCellDrawingId(DopeSheetDrawingId id, unsigned first, unsigned count) = 0;
    virtual void SetTiming(unsigned frame, int timing, int count, int& first, int& last) = 0;
    virtual int GetCurrentExposure(int& frame) = 0;
    virtual void GetRangeTiming(const int& first, const int& last, std::vector<int>& timings) = 0;
};
