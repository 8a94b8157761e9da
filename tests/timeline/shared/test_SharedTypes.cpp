// The small types every part of the timeline passes around: the selection and
// its cells, the frame-to-cell mapper, notifications, drag objects and their
// accepted types, and the action target "TimeLine".

#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DragObjectDescriptor.h"
#include "document/payloads/DD_DragUtil.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/colour/CM_PaletteList.h"
#include "gui/commands/GUT_Action.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "sheetcommands/toolkit/DD_DropReceiver.h"
#include "timeline/base/TL_CommandHandlerQT.h"
#include "timeline/base/TL_Selection.h"
#include "timeline/base/TL_TimelineMapper.h"
#include "timeline/toolkit/TL_DragObject.h"
#include "timeline/toolkit/TL_Notifier.h"

#include <QAction>
#include <QObject>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The layers in iteration order, with each one's cells as read on the way.
struct Walk {
    std::vector<int> layers;
    std::vector<std::pair<int, int>> cells;
};

// Takes a non-const reference because walking moves the selection's own cursor, and GetCells()
// reads at that cursor. The cursor is left past the last layer.
Walk walk(TL_Selection& s)
{
    Walk w;
    for (int l = s.GetFirstLayer(); l != -1; l = s.GetNextLayer()) {
        w.layers.push_back(l);
        w.cells.emplace_back(s.GetCells().GetStartCell(), s.GetCells().GetNumberOfCells());
    }
    return w;
}

using Cells = std::vector<std::pair<int, int>>;
using Frames = std::vector<std::tuple<int, int, bool>>; // layer, frame, included

// One selection and all that is expected of it. The builder is a function, so nothing done to one
// case's selection can reach another.
struct SelectionCase {
    const char* name;
    std::function<TL_Selection()> build;
    std::vector<int> layers; // in iteration order
    Cells cells;             // per layer, in iteration order
    int minLayer;
    bool hasCell;
    int current;
    Frames frames;
};

} // namespace

TEST(TimelineSelectionCases, EdgesOfTheSelection)
{
    // An empty selection gives INT_MAX as its lowest layer and -1 as its current one. A whole
    // layer reads as cells (0, 0) and takes in any frame asked for here, even -3.
    const SelectionCase cases[] = {
        {"empty", [] { return TL_Selection(); }, {}, {}, INT_MAX, false, -1, {{0, 0, false}, {4, 100, false}}},
        {"layer 4 alone is whole", [] { return TL_Selection(4); }, {4}, {{0, 0}}, 4, false, -1,
         {{4, 0, true}, {4, 15999, true}, {4, -3, true}, {3, 0, false}}},
        {"a range added to a whole layer leaves it whole",
         [] {
             // The range 10 to 14 is dropped because the layer is already whole: frame 200 stays
             // in and HasCellSelected() stays false.
             TL_Selection s;
             s.AddLayer(3);
             s.AddLayer(3, TL_CellsSelection(10, 5));
             return s;
         },
         {3}, {{0, 0}}, 3, false, -1, {{3, 0, true}, {3, 200, true}}},
        {"a second range for a layer keeps the first",
         [] {
             // The first entry for a layer wins. Neither the range 0 to 1 nor the whole layer
             // added later replaces 10 to 14, so frame 0 stays out.
             TL_Selection s;
             s.AddLayer(3, TL_CellsSelection(10, 5));
             s.AddLayer(3, TL_CellsSelection(0, 2));
             s.AddLayer(3);
             return s;
         },
         {3}, {{10, 5}}, 3, true, -1, {{3, 10, true}, {3, 0, false}}},
        {"order of adding",
         [] {
             // Iteration follows the order of adding, 5, 2, 9, while the lowest layer is found by
             // value: 2, although it is second.
             TL_Selection s;
             s.AddLayer(5);
             s.AddLayer(2, TL_CellsSelection(1, 3));
             s.AddLayer(9, TL_CellsSelection(7, 1));
             return s;
         },
         {5, 2, 9}, {{0, 0}, {1, 3}, {7, 1}}, 2, true, -1, {{9, 7, true}, {9, 8, false}, {5, 8, true}}},
        {"ascending order keeps each layer's cells",
         [] {
             // The cells have to move with their layers. If only the layer numbers were sorted,
             // layer 2 would get the (0, 0) of layer 5 and frame 4 would be in; with its own (1,
             // 3) it ends at frame 3. The current layer is a number and not a position, so it
             // stays 9.
             TL_Selection s;
             s.AddLayer(5);
             s.AddLayer(2, TL_CellsSelection(1, 3));
             s.AddLayer(9, TL_CellsSelection(7, 1));
             s.SetCurrentSelectedLayer(9);
             s.AscendOrder();
             return s;
         },
         {2, 5, 9}, {{1, 3}, {0, 0}, {7, 1}}, 2, true, 9, {{2, 3, true}, {2, 4, false}}},
        {"range (10, 5): frame 14 in, 15 out", [] {
             TL_Selection s;
             s.AddLayer(3, TL_CellsSelection(10, 5));
             return s;
         },
         {3}, {{10, 5}}, 3, true, -1, {{3, 9, false}, {3, 10, true}, {3, 14, true}, {3, 15, false}}},
        {"removing an absent layer changes nothing",
         [] {
             TL_Selection s;
             s.AddLayer(1, TL_CellsSelection(2, 2));
             s.AddLayer(4);
             s.RemoveLayer(7);
             return s;
         },
         {1, 4}, {{2, 2}, {0, 0}}, 1, true, -1, {{1, 3, true}, {7, 0, false}}},
        {"removing a layer takes its cells along",
         [] {
             // Removes from the middle and then from the front, so the last entry changes position
             // twice. Layer 6 must still have (8, 3), frames 8 to 10.
             TL_Selection s;
             s.AddLayer(1, TL_CellsSelection(2, 2));
             s.AddLayer(4);
             s.AddLayer(6, TL_CellsSelection(8, 3));
             s.RemoveLayer(4);
             s.RemoveLayer(1);
             return s;
         },
         {6}, {{8, 3}}, 6, true, -1, {{6, 10, true}, {1, 2, false}, {4, 0, false}}},
        {"a range of no cells is the whole layer",
         [] {
             // The start of 5 is kept as given, but a count of 0 makes the entry a whole layer, so
             // frame 0 is in as well. This is the selection's rule: TL_CellsSelection(5, 0) alone
             // includes no frame.
             TL_Selection s;
             s.AddLayer(2, TL_CellsSelection(5, 0));
             return s;
         },
         {2}, {{5, 0}}, 2, false, -1, {{2, 5, true}, {2, 0, true}}},
        {"a copy keeps layers, cells and current layer",
         [] {
             // Layer 0 is made current because it differs from the -1 of a selection without one;
             // a copy that lost it would show.
             TL_Selection s;
             s.AddLayer(8, TL_CellsSelection(3, 4));
             s.AddLayer(0);
             s.SetCurrentSelectedLayer(0);
             const TL_Selection copy(s);
             return copy;
         },
         {8, 0}, {{3, 4}, {0, 0}}, 0, true, 0, {{8, 6, true}, {8, 7, false}, {0, 99, true}}},
        {"the current layer need not be included",
         [] {
             // Making layer 12 current does not add it: the count stays 1 and its frames are not
             // included.
             TL_Selection s(1);
             s.SetCurrentSelectedLayer(12);
             return s;
         },
         {1}, {{0, 0}}, 1, false, 12, {{12, 0, false}}},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        TL_Selection s = c.build();
        EXPECT_EQ(s.GetNumberOfLayers(), static_cast<int>(c.layers.size()));
        // The walk ends past the last layer, so the GetFirstLayer() check at the end of the loop
        // also shows that the cursor can be rewound.
        const Walk w = walk(s);
        EXPECT_EQ(w.layers, c.layers);
        EXPECT_EQ(w.cells, c.cells);
        EXPECT_EQ(s.GetMinLayer(), c.minLayer);
        EXPECT_EQ(s.HasCellSelected(), c.hasCell);
        EXPECT_EQ(s.GetCurrentSelectedLayer(), c.current);
        for (const auto& [layer, frame, in] : c.frames)
            EXPECT_EQ(s.IsCellIncluded(layer, frame), in) << "layer " << layer << " frame " << frame;
        for (int layer : c.layers)
            EXPECT_TRUE(s.IsLayerIncluded(layer));
        EXPECT_EQ(s.GetFirstLayer(), c.layers.empty() ? -1 : c.layers.front());
    }
}

TEST(TimelineSelectionCases, CursorAtItsEdges)
{
    TL_Selection s;
    s.AddLayer(6, TL_CellsSelection(4, 2));
    s.AddLayer(1, TL_CellsSelection(9, 3));

    // Past the last layer the walk stays ended, and the cells read there are
    // the whole layer's.
    EXPECT_EQ(s.GetFirstLayer(), 6);
    EXPECT_EQ(s.GetNextLayer(), 1);
    // Repeated steps must neither wrap round to layer 6 nor run further past the end.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.GetNextLayer(), -1);
        EXPECT_FALSE(s.GetCells().IsCell());
        EXPECT_EQ(s.GetCells().GetStartCell(), 0);
    }

    // A layer that is not there: false, the cursor on no entry.
    EXPECT_TRUE(s.GotoLayer(1));
    EXPECT_EQ(s.GetCells().GetStartCell(), 9);
    // A failed search gives up the earlier position: the range (9, 3) of layer 1 was being read
    // just before, and now no range is.
    EXPECT_FALSE(s.GotoLayer(3));
    EXPECT_FALSE(s.GetCells().IsCell());
    EXPECT_EQ(s.GetNextLayer(), -1);

    // A copy starts before its first entry whatever the original's cursor:
    // its cells read as the whole layer until it is walked, and a step
    // forward lands on the first layer.
    ASSERT_TRUE(s.GotoLayer(1));
    TL_Selection copy(s);
    EXPECT_FALSE(copy.GetCells().IsCell());
    EXPECT_EQ(copy.GetCells().GetNumberOfCells(), 0);
    EXPECT_EQ(copy.GetNextLayer(), 6);
    EXPECT_EQ(copy.GetCells().GetStartCell(), 4);

    TL_Selection assigned;
    assigned.AddLayer(40, TL_CellsSelection(1, 1));
    assigned.AddLayer(41, TL_CellsSelection(1, 1));
    assigned.AddLayer(42, TL_CellsSelection(1, 1));
    ASSERT_TRUE(assigned.GotoLayer(42)); // a cursor past the new entries
    // The target's cursor is on its third entry, but only two entries arrive, so a cursor kept
    // through the assignment would point outside them. The source's cursor, on layer 1, is not
    // taken over either: the next step gives 6.
    assigned = s;
    EXPECT_FALSE(assigned.GetCells().IsCell());
    EXPECT_EQ(assigned.GetNextLayer(), 6);
    EXPECT_EQ(walk(assigned).layers, (std::vector<int>{6, 1}));

    // Removing entries never leaves the cursor reading outside them.
    ASSERT_TRUE(s.GotoLayer(1));
    // Removes the very entry the cursor stands on, which is also the last one.
    s.RemoveLayer(1);
    EXPECT_FALSE(s.GetCells().IsCell());

    // Assigning a selection to itself changes nothing.
    TL_Selection self;
    self.AddLayer(2, TL_CellsSelection(3, 4));
    self.SetCurrentSelectedLayer(2);
    ASSERT_TRUE(self.GotoLayer(2));
    // The reference names the same object, so the next line is a true self-assignment; written
    // directly, it can draw a compiler warning.
    TL_Selection& alias = self;
    self = alias;
    // Here the cursor must survive, unlike in an assignment from another selection, which resets
    // it. After a reset the start would read 0 and not 3.
    EXPECT_EQ(self.GetCells().GetStartCell(), 3);
    EXPECT_EQ(self.GetCurrentSelectedLayer(), 2);
    EXPECT_EQ(walk(self).cells, (Cells{{3, 4}}));
}

TEST(TimelineSelectionCases, CellRanges)
{
    // A range runs from start up to, but not including, start + count: (10, 5) is frames 10 to 14.
    // With a count of zero or less it holds no frame, yet both numbers are given back unchanged,
    // as with (3, -2).
    struct Case {
        int start, count;
        bool isCell;
        std::vector<std::pair<int, bool>> frames;
    } cases[] = {
        {0, 0, false, {{0, false}, {1, false}}},
        {5, 0, false, {{5, false}, {4, false}}},
        {10, 5, true, {{9, false}, {10, true}, {14, true}, {15, false}}},
        {7, 1, true, {{6, false}, {7, true}, {8, false}}},
        {3, -2, false, {{3, false}, {2, false}}},
    };
    for (const Case& c : cases) {
        const TL_CellsSelection cells(c.start, c.count);
        EXPECT_EQ(cells.IsCell(), c.isCell) << c.start << "," << c.count;
        EXPECT_EQ(cells.GetStartCell(), c.start);
        EXPECT_EQ(cells.GetNumberOfCells(), c.count);
        for (const auto& [frame, in] : c.frames)
            EXPECT_EQ(cells.IsCellIncluded(frame), in) << c.start << "," << c.count << " frame " << frame;
    }
    const TL_CellsSelection none;
    EXPECT_EQ(none.GetStartCell(), 0);
    EXPECT_EQ(none.GetNumberOfCells(), 0);
}

TEST(TimelineMapperCases, OneAndThreeFramesPerCell)
{
    // The same value is read in two ways: as a frame for mapped and ceil, as a cell for reverse
    // and lastFrame. With n = 3 and value 7, frame 7 gives 7 / 3 = 2 rounded down and 3 rounded
    // up, while cell 7 starts at 7 * 3 = 21 and ends at 21 + 2 = 23.
    struct Case {
        int n, value, mapped, ceil, reverse, lastFrame;
    } cases[] = {
        // n = 1: every mapping is the identity.
        {1, 0, 0, 0, 0, 0},
        {1, 1, 1, 1, 1, 1},
        {1, 7, 7, 7, 7, 7},
        {1, 15999, 15999, 15999, 15999, 15999},
        // n = 3: frame 7 is in cell 2, its ceiling 3; cell 2 covers 6 to 8.
        {3, 0, 0, 0, 0, 2},
        {3, 2, 0, 1, 6, 8},
        {3, 3, 1, 1, 9, 11},
        {3, 6, 2, 2, 18, 20},
        {3, 7, 2, 3, 21, 23},
        {3, 8, 2, 3, 24, 26},
        {3, 9, 3, 3, 27, 29},
    };
    for (const Case& c : cases) {
        TL_TimelineMapper m;
        m.SetFramesPerCell(c.n);
        // The calls go through the base type, so they check the overrides as code holding only a
        // TL_IndexMapper would reach them.
        const TL_IndexMapper& mapper = m;
        EXPECT_EQ(mapper.GetMappedIndex(c.value), c.mapped) << c.n << ":" << c.value;
        EXPECT_EQ(mapper.GetMappedIndexCeil(c.value), c.ceil) << c.n << ":" << c.value;
        EXPECT_EQ(mapper.GetReverseMappedIndex(c.value), c.reverse) << c.n << ":" << c.value;
        EXPECT_EQ(mapper.GetMappedFrame(c.value), c.lastFrame) << c.n << ":" << c.value;
    }
    TL_TimelineMapper fresh;
    EXPECT_EQ(fresh.GetFramesPerCell(), 1);
    // With three frames per cell, cell 2 starts at 2 * 3 = 6 and its last frame is 6 + 3 - 1 = 8.
    fresh.SetFramesPerCell(3);
    EXPECT_EQ(fresh.GetReverseMappedIndex(2), 6);
    EXPECT_EQ(fresh.GetMappedFrame(2), 8);
}

// ---- notifications ----

namespace {
struct Told : TL_Listener {
    // Not owned, and it must be set before the first notification, because OnNotified() writes
    // through it without a check.
    std::vector<std::string>* log = nullptr;
    std::string name;
    // An optional extra step, run after the entry is logged. It is handed a null notifier, so a
    // step that needs the notifier has to capture it.
    std::function<void(TL_Notifier*, int)> also;
    void OnNotified(TL_Notifier*, int code) override
    {
        log->push_back(name + ":" + std::to_string(code));
        if (also)
            also(nullptr, code);
    }
};
// Overrides only the form without a code, so it is reached through the default two-argument form
// of TL_Listener.
struct CodeBlind : TL_Listener {
    int calls = 0;
    TL_Notifier* last = nullptr;
    void OnNotified(TL_Notifier* n) override
    {
        ++calls;
        last = n;
    }
};
} // namespace

TEST(TimelineNotifierCases, OrderOnceEachAndLateComers)
{
    // The vector given to setUp holds a, b and c at indexes 0, 1 and 2, so t[1] logs as "b". The
    // codes are then sent one after another.
    struct Case {
        const char* name;
        std::function<void(TL_Notifier&, std::vector<Told*>&)> setUp;
        std::vector<int> codes;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"registration order",
         [](TL_Notifier& n, std::vector<Told*>& t) {
             n.AddListener(*t[1]);
             n.AddListener(*t[0]);
             n.AddListener(*t[2]);
         },
         {0},
         {"b:0", "a:0", "c:0"}},
        {"registered twice, told once",
         [](TL_Notifier& n, std::vector<Told*>& t) {
             // The second registration of a is ignored and does not move it: a still comes before
             // b in both rounds.
             n.AddListener(*t[0]);
             n.AddListener(*t[1]);
             n.AddListener(*t[0]);
         },
         {1, 2},
         {"a:1", "b:1", "a:2", "b:2"}},
        {"one added while told hears the next notification first",
         [](TL_Notifier& n, std::vector<Told*>& t) {
             n.AddListener(*t[0]);
             Told* late = t[2];
             TL_Notifier* notifier = &n;
             // Runs each time a is told. In the first round c is added before b has its turn, yet
             // c is not told until the second. That round adds c again, which changes nothing, so
             // c appears once. The lambda holds copies of the two pointers because it outlives
             // this setup function.
             t[0]->also = [notifier, late](TL_Notifier*, int) { notifier->AddListener(*late); };
             n.AddListener(*t[1]);
         },
         {9898, 9899},
         {"a:9898", "b:9898", "a:9899", "b:9899", "c:9899"}},
        {"nobody registered", [](TL_Notifier&, std::vector<Told*>&) {}, {0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        Told a, b, cc;
        a.name = "a";
        b.name = "b";
        cc.name = "c";
        a.log = b.log = cc.log = &log;
        std::vector<Told*> told{&a, &b, &cc};
        // Declared after the listeners, so it is destroyed before them and never holds a listener
        // that is already gone.
        TL_Notifier n;
        c.setUp(n, told);
        for (int code : c.codes)
            n.NotifyListeners(code);
        EXPECT_EQ(log, c.expected);
    }

    // A listener that ignores codes is told through its one-argument form.
    TL_Notifier n;
    CodeBlind blind;
    n.AddListener(blind);
    // Two registrations and two notifications must give 2 calls, not 4.
    n.AddListener(blind);
    n.NotifyListeners(0);
    n.NotifyListeners(2);
    EXPECT_EQ(blind.calls, 2);
    EXPECT_EQ(blind.last, &n);
    TL_Listener plain;
    plain.OnNotified(&n, 5); // nothing by default
    plain.OnNotified(&n);
}

// ---- drag objects ----

namespace {
// A project whose scene holds three vector elements with drawings exposed
// over frames 0 to 9.
struct DragScene {
    std::unique_ptr<CAnimationSetObj> project = std::make_unique<CAnimationSetObj>();
    CDopeSheetObj* scene = nullptr;
    std::vector<AS_VectorGraphicLevelObj*> levels;

    DragScene()
    {
        project->InitializeEmptyAnim(UT_String("Drag"));
        scene = project->GetCurrentDopeSheet();
        for (const char* name : {"V1", "V2", "V3"}) {
            auto* level = AS_VectorGraphicLevelObj::BuildLevel(UT_String(name), scene->GetNextLevelId());
            // Ten cells from frame 0. The first drawing fills the five cells from 0, the second
            // the five from 5, so a range such as 2 to 7 crosses from one drawing to the other.
            level->CreateCells(0, false, 10);
            const DopeSheetDrawingId first = level->CreateDrawing();
            const DopeSheetDrawingId second = level->CreateDrawing();
            level->SetCellDrawingId(first, 0, 5);
            level->SetCellDrawingId(second, 5, 5);
            scene->AddLevel(level, false);
            levels.push_back(level);
        }
    }
    AS_SPCompositionOrder& Order() const { return *scene->GetSPCompositionOrder(); }
    AS_COVisIdxCol Columns(std::initializer_list<int> indices) const
    {
        AS_COVisIdxCol columns;
        for (int i : indices)
            columns.emplace_back(AS_COVisIdx::AllGroup, i);
        return columns;
    }
};

// Makes a new object at each call, and the caller has to give it an owner: a payload or a smart
// pointer in the tests below.
DD_DragObjectDescriptor* vectorDescriptor() { return new DD_DragVectorLevelDescriptor(1, true, false); }
} // namespace

TEST(TimelineDragObjectCases, TheDraggingSideCarriesTheFramesOfEachLevel)
{
    DragScene s;
    ASSERT_NE(s.scene, nullptr);
    ASSERT_GE(s.Order().GetSize(), 3);
    // The columns are positions in the composition order, and the last frame is included. The case
    // (2, 0) is there to show that the payload keeps the order of the list and does not sort it.
    struct Case {
        const char* name;
        std::vector<int> columns;
        int first, last;
    } cases[] = {
        {"three levels, frames 2 to 7", {0, 1, 2}, 2, 7},
        {"one level, one frame", {1}, 4, 4},
        {"two levels out of order, all frames", {2, 0}, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AS_COVisIdxCol columns;
        for (int i : c.columns)
            columns.emplace_back(AS_COVisIdx::AllGroup, i);
        TL_DDDragObject drag(*s.scene, s.Order(), columns, c.first, c.last, s.project.get());
        EXPECT_EQ(drag.GetAnimationSet(), s.project.get());
        // On the dragging side there is neither a descriptor nor a receiver to ask for; the
        // descriptions travel inside the native object and are taken out with GetDragParts().
        EXPECT_EQ(drag.GetDescriptor(), nullptr);
        EXPECT_EQ(drag.GetDropReceiver(), nullptr);
        ASSERT_NE(drag.GetNativeDragObject(), nullptr);
        const DD_DragParts parts = DD_DragUtil::GetDragParts(*drag.GetNativeDragObject());
        ASSERT_NE(parts.levels, nullptr);
        ASSERT_NE(parts.levelDescriptors, nullptr);
        ASSERT_EQ(parts.levels->CountLevel(), c.columns.size());
        ASSERT_EQ(parts.levelDescriptors->CountObjectDescriptor(), c.columns.size());
        for (unsigned i = 0; i < c.columns.size(); ++i) {
            const DD_DragLevelDescriptor* descriptor = parts.levelDescriptors->GetLevelDescriptor(i);
            ASSERT_NE(descriptor, nullptr);
            ASSERT_EQ(descriptor->CountSequences(), 1u);
            // Values no case expects, so a call that returned true without filling them in would
            // fail the checks below.
            long start = -1, length = -1;
            ASSERT_TRUE(descriptor->GetSequence(0, start, length));
            EXPECT_EQ(start, c.first);
            // Both ends count: frames 2 to 7 give 7 - 2 + 1 = 6, and frames 4 to 4 give 1.
            EXPECT_EQ(length, c.last - c.first + 1) << "level " << i;
            EXPECT_EQ(parts.levels->GetLevel(i)->CountSequences(), 1u);
        }
        // Each level is the listed one, in the order of the list.
        for (unsigned i = 0; i < c.columns.size(); ++i) {
            UT_String name;
            AS_CommonLevelId common;
            ASSERT_TRUE(DD_CellItrDragUtil::ExtractProperty(parts.levels->GetLevel(i), name, common));
            // Position i in the payload is matched with column c.columns[i]. For the list (2, 0),
            // the payload's level 0 must carry the name of the level in column 2.
            EXPECT_EQ(name, s.Order().GetLevelPtr(static_cast<unsigned>(c.columns[i]))->GetLevelName());
        }
    }

    // No level: a payload with nothing in it.
    TL_DDDragObject empty(*s.scene, s.Order(), AS_COVisIdxCol(), 0, 5, s.project.get());
    ASSERT_NE(empty.GetNativeDragObject(), nullptr);
    // The native object exists even when nothing is dragged; it is its data and its descriptor
    // that are null, and GetDragParts() answers with null parts.
    EXPECT_EQ(empty.GetNativeDragObject()->GetDragDataObject(), nullptr);
    EXPECT_EQ(empty.GetNativeDragObject()->GetDragObjectDescriptor(), nullptr);
    const DD_DragParts none = DD_DragUtil::GetDragParts(*empty.GetNativeDragObject());
    EXPECT_EQ(none.levels, nullptr);
    EXPECT_EQ(none.levelDescriptors, nullptr);
}

TEST(TimelineDragObjectCases, TheReceivingSidesOwnWhatTheyShould)
{
    // At a drop: the payload is owned (the leak check sees it go), its
    // descriptor read from it, the receiver kept, no project.
    DD_DropReceiver receiver;
    // Kept apart only to compare addresses. Once the payload is built the descriptor belongs with
    // it, and neither may be used after the block below ends.
    DD_DragObjectDescriptor* descriptor = vectorDescriptor();
    auto* payload = new DD_DragObject(new DD_DragObjectDataList, descriptor, nullptr, DD_DragObject::kDefaultDataVersion);
    {
        TL_DDDragObject dropped(*payload, receiver);
        EXPECT_EQ(dropped.GetNativeDragObject(), payload);
        EXPECT_EQ(dropped.GetDescriptor(), descriptor);
        EXPECT_EQ(dropped.GetDropReceiver(), &receiver);
        EXPECT_EQ(dropped.GetAnimationSet(), nullptr);
        const TL_DragObject& base = dropped;
        // Code that gets the drag as a TL_DragObject can find out its real kind with a cast like
        // this one.
        EXPECT_NE(dynamic_cast<const TL_DDDragObject*>(&base), nullptr);
    }
    // A payload without descriptor.
    {
        // The new object is passed by reference but its ownership goes with it, so nothing is
        // deleted here.
        TL_DDDragObject bare(*new DD_DragObject(), receiver);
        EXPECT_EQ(bare.GetDescriptor(), nullptr);
        EXPECT_NE(bare.GetNativeDragObject(), nullptr);
    }
    // Passing over: only the descriptor, which stays the caller's.
    std::unique_ptr<DD_DragObjectDescriptor> passing(vectorDescriptor());
    {
        // The argument's type selects the constructor that owns nothing. If this object deleted
        // the descriptor, the unique_ptr above would delete it a second time.
        TL_DDDragObject over(*passing);
        EXPECT_EQ(over.GetDescriptor(), passing.get());
        EXPECT_EQ(over.GetNativeDragObject(), nullptr);
        EXPECT_EQ(over.GetDropReceiver(), nullptr);
        EXPECT_EQ(over.GetAnimationSet(), nullptr);
    }
    // Reads the descriptor after the drag object is gone, which is valid only because that object
    // left it alone.
    EXPECT_TRUE(passing->IsKindOf(*DD_DragVectorLevelDescriptor::s_pObjectType)) << "left alive";
    // Deleted through the toolkit's base.
    std::unique_ptr<TL_DragObject> held(new TL_DDDragObject(*new DD_DragObject(new DD_DragObjectDataList, vectorDescriptor(),
                                                                               nullptr, DD_DragObject::kDefaultDataVersion),
                                                            receiver));
    // Deleting through a TL_DragObject pointer needs a virtual destructor in the base; without one
    // the behaviour is undefined and the payload could be left behind.
    held.reset();
}

TEST(TimelineDragObjectCases, AcceptedTypesInOrderAndCopied)
{
    // Types are told apart by the address of their type object, so the checks below compare
    // pointers.
    const DD_DragObjectType* vector = DD_DragVectorLevelDescriptor::s_pObjectType;
    const DD_DragObjectType* levels = DD_DragLevelDescriptorList::s_pObjectType;
    ASSERT_NE(vector, nullptr);
    ASSERT_NE(levels, nullptr);
    TL_DDDragObjectTypes types;
    EXPECT_EQ(types.GetNumberOfObjectTypes(), 0);
    types.AddObjectType(*levels);
    types.AddObjectType(*vector);
    types.AddObjectType(*levels); // duplicates are kept
    ASSERT_EQ(types.GetNumberOfObjectTypes(), 3);
    EXPECT_EQ(&types.GetDragObjectType(0), levels);
    EXPECT_EQ(&types.GetDragObjectType(1), vector);
    EXPECT_EQ(&types.GetDragObjectType(2), levels);
    const TL_DDDragObjectTypes copy(types);
    // Brings the original to four entries while the copy stays at three, so each has its own list.
    // The entries themselves are the same type objects, not copies of them.
    types.AddObjectType(*vector);
    ASSERT_EQ(copy.GetNumberOfObjectTypes(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(&copy.GetDragObjectType(i), &types.GetDragObjectType(i));
    std::unique_ptr<TL_DragObjectTypes> base = std::make_unique<TL_DDDragObjectTypes>(copy);
    EXPECT_EQ(dynamic_cast<TL_DDDragObjectTypes*>(base.get())->GetNumberOfObjectTypes(), 3);
}

// ---- the action target ----

namespace {
// The slot names have to match the strings the actions connect with, because they are looked up by
// name at run time. Q_OBJECT in a source file is also why the moc output is included at the end.
class TimelineCommands : public TL_CommandHandlerQT {
    Q_OBJECT
public:
    QStringList calls;
public slots:
    void OnAddPegElement() { calls << "OnAddPegElement"; }
    void OnShowAll() { calls << "OnShowAll"; }
};
} // namespace

TEST(TimelineCommandTarget, ActionsNamingTimeLineReachTheHandler)
{
    // Held by a pointer so that it can be destroyed halfway through, while the actions live on.
    auto handler = std::make_unique<TimelineCommands>();
    EXPECT_EQ(handler->objectName(), QString("TimeLine"));
    EXPECT_EQ(handler->parent(), nullptr);
    // The leading 1 is what Qt's SLOT() macro puts before a signature. The first id comes back as
    // a third, separate action, to show that several actions can share one id and one slot.
    const std::pair<const char*, const char*> actions[] = {
        {"addPegElement", "1OnAddPegElement()"},
        {"showAll", "1OnShowAll()"},
        {"addPegElement", "1OnAddPegElement()"},
    };
    std::vector<std::unique_ptr<GUT_Action>> made;
    for (const auto& [id, slot] : actions) {
        made.push_back(std::make_unique<GUT_Action>(nullptr, id));
        // The action is given the target's name and not a pointer to the handler. validateAction()
        // has to come before the trigger, since a QAction that is disabled ignores trigger().
        made.back()->Connect(GUT_ActionTarget("TimeLine"), slot);
        made.back()->validateAction();
        EXPECT_TRUE(made.back()->isEnabled()) << id;
        made.back()->GetQAction()->trigger();
    }
    EXPECT_EQ(handler->calls, (QStringList{"OnAddPegElement", "OnShowAll", "OnAddPegElement"}));

    // The registration ends with the handler: the actions reach nothing.
    handler.reset();
    GUT_ActionTarget gone("TimeLine");
    EXPECT_FALSE(GUT_ActionTargetList::GetInstance()->ResolveTarget(gone));
    // The action is still marked enabled from the first validation; only validating again finds
    // the name unresolved and disables it.
    made.front()->validateAction();
    EXPECT_FALSE(made.front()->isEnabled());
    made.front()->GetQAction()->trigger();

    // A later handler takes the name over.
    TimelineCommands next;
    // This action was last validated with the first handler. It is enabled by hand, without
    // validateAction(), so the call can reach the new handler only if the name is looked up again
    // when the action is triggered.
    made[1]->GetQAction()->setEnabled(true);
    made[1]->GetQAction()->trigger();
    EXPECT_EQ(next.calls, QStringList{"OnShowAll"});
}

#include "test_SharedTypes.moc"
