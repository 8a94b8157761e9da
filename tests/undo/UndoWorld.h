#pragma once
// A small project in the editor window, edited by the real tools and
// commands: the drawing tools and the select tool through pointer events on
// the canvas, the exposure sheet's cell and drawing commands as its menus
// run them, and the timeline's edits through its document binding. Every
// operation is one value (a kind and a few numbers) that the world applies
// to whatever the project is at that moment, so any subsequence of a run
// replays on its own.

#include "support/EditorFixture.h"
#include "support/UndoRoundTrip.h"

#include "document/colour/CM_ColorDefs.h"

#include "timeline/binding/TL_WebVorlLayerList.h"

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

class AS_DrawingLevelObj;
class AS_PegLevelObj;
class CPenStyle;

enum class UndoOpKind {
    Pencil,
    Brush,
    Line,
    Rectangle,
    Ellipse,
    Eraser,
    Paint,
    SelectMove,
    SelectScale,
    SelectFlip,
    SelectRotate,
    SelectDelete,
    InsertBlankCell,
    NumberedCell,
    DeleteCells,
    RenameDrawing,
    AddKey,
    RemoveKey,
    AddExposure,
    RemoveExposure,
    SetExposure,
    MoveBar,
    InsertFrames,
    ClearDrawing,
    RemoveDrawing,
};

struct UndoOp {
    UndoOpKind kind;
    // 0: "Vector" (under the peg), 1: "Ink", 2: the peg.
    int column = 0;
    int frame = 0;
    int p[4] = {0, 0, 0, 0};
};

std::string Describe(const UndoOp& op);
std::string Describe(const std::vector<UndoOp>& ops);

// count operations from the seed, every kind equally likely.
std::vector<UndoOp> RandomOps(uint32_t seed, int count);

// The concrete timeline binding (the panel's own menus and display state
// are no part of the edits).
class UndoBinding : public TL_WebVorlLayerList {
public:
    void CenterOnSelectedLevel() override {}
    bool CanDragSelectionBars(PL_Keyboard::Flags) const override { return true; }
    bool CanStretchSelectionFromStart() const override { return true; }
    bool CanStretchSelectionFromEnd() const override { return true; }
    bool IsSelectionCanBeDeleted() const override { return true; }
    void CollapseLayer(int) override {}
    void ExpandLayer(int) override {}
    void ShowChildElements(int, bool) override {}
    void ShowAll(bool) override {}
    void UpdateLayerShowState(int) override {}
    void FillMenuForLayerSelection(TL_Menu&) override {}
    void FillMenuForTrackSelection(TL_Menu&) override {}
    void FillTracksViewMenu(TL_Menu&) override {}
    void SetSoloMode(bool on) override { setSoloFlag(on); }
};

class UndoWorld {
public:
    using Bytes = UndoRoundTrip::Bytes;

    UndoWorld();
    ~UndoWorld();
    UndoWorld(const UndoWorld&) = delete;
    UndoWorld& operator=(const UndoWorld&) = delete;

    // Applies the operation; an operation with nothing to act on records
    // nothing.
    void Apply(const UndoOp& op);

    // The id counters (the scene's level ids, the drawing elements' drawing
    // ids), which may only advance across undo.
    std::vector<long long> Counters() const;
    // The project's stored bytes; with `putBack`, stored with the counters
    // as given there (false in ok when one of them went back).
    Bytes Stored(const std::vector<long long>* putBack = nullptr, bool* ok = nullptr);

    UT_UndoRedoManager& Undo() const;
    // The drawing elements' cells and drawing counters, for a failure's report.
    std::string Summary() const;
    CAnimationSetObj& Project() const { return *editor.Project(); }

private:
    AS_DrawingLevelObj* Column(int column) const;
    AS_DopeSheetLevelObj* Level(int column) const;
    int Cells(int column) const;
    int LayerIndex(AS_DopeSheetLevelObj* level) const;
    // The sheet's cursor on frames first..last of the element.
    void Cursor(AS_DopeSheetLevelObj* level, int first, int last);
    // The timeline's selection: the element's frames first..first+count-1
    // (count 0: the whole element), the cursor at first.
    void TimelineSelect(AS_DopeSheetLevelObj* level, int first, int count);
    // The drawing tools on the cell, or with drawingOnly on the first cell
    // from it that holds a drawing; false when there is none.
    bool ToolsOn(int column, int frame, bool drawingOnly);
    void UseTool(int tool);
    void Drag(const std::vector<QPoint>& points);
    QPoint Point(int a, int b) const;
    // The select tool with everything in the current drawing selected; false
    // when nothing is.
    bool SelectAll();
    // The device points where the current drawing's lines start, inside the canvas.
    std::vector<QPoint> ArtPoints() const;
    // A device point on the selected art, if any shows in the canvas.
    bool PointOnSelection(QPoint& at);

    EditorFixture editor{EditorFixture::Backend::Painter};
    UndoBinding binding;
    AS_DrawingLevelObj* m_vector = nullptr;
    AS_DrawingLevelObj* m_ink = nullptr;
    AS_PegLevelObj* m_peg = nullptr;
    std::unique_ptr<CPenStyle> m_pen;
    CM_ColorId_t m_paint;
    CPenStyle* m_previousPen = nullptr;
    std::vector<UndoIdCounter> m_counters;
};
