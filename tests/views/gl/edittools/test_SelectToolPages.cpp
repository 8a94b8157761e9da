// The select tool on a page level in the editor window: a click makes the
// element under the pointer current and selects it as an element, elements
// move as elements and snap to the other elements' sides, and deleting,
// element styles and element pens are page-element commands.
#include "views/gl/edittools/SelectToolSupport.h"

#include "support/UndoRoundTrip.h"

#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "vector/geometry/GR_SnapData.h"
#include "vector/pages/GR_PageElementStyle.h"
#include "vector/pages/GR_PageObj.h"
#include "views/tools/DT_ToolsSettings.h"

#include <cmath>
#include <functional>
#include <map>

using namespace selecttest;

namespace {

// Element styles of two kinds: two of kind 0, one of kind 5; frames are unit squares.
const UT_Id kPlainA(7301), kPlainB(7302), kOther(7303);

// Page-level fixture for the tests below. The constructor registers the styles, makes a drawing on
// the page level at frame 0, announces it, and then chooses the select tool. The helpers rely on
// that order: Element needs the page, and Tool needs the select tool to be the current one.
struct PageSetup {
    PageSetup() : editor(EditorFixture::Backend::Painter)
    {
        auto& styles = GR_PageElementStyleRepository::Instance();
        // Read before the loop adds anything. The destructor empties the whole repository, which
        // is right only where it was empty at the start; otherwise the styles stay.
        hadStyles = !styles.GetStyleList().empty();
        for (const auto& [id, type] : {std::pair{kPlainA, 0}, {kPlainB, 0}, {kOther, 5}}) {
            // The repository is a shared instance that outlives one fixture, so an id may already
            // be there from earlier.
            if (styles.IsStyleExists(id))
                continue;
            auto* style = new GR_PageElementStyle(GR_PageElementStyle::Type(type));
            GR_BezierPath2d square;
            square.Append(GR_Point2d(0, 0), true);
            square.Append(GR_Point2d(1, 0), true);
            square.Append(GR_Point2d(1, 1), true);
            square.Append(GR_Point2d(0, 1), true);
            square.ClosePath();
            style->SetFrameCountour({square});
            // A refused style is not taken over by the repository, so it has to be deleted here.
            if (!styles.AddStyleWithID(style, id))
                delete style;
        }
        editor.Goto(editor.Page(), 0);
        AS_CellIterator it(AS_GlobalCellIteratorObservable);
        AS_DopeSheetDrawingObj* cell = it.CreateDrawing(nullptr);
        cell->CreateDrawing();
        page = dynamic_cast<GR_PageObj*>(cell->GetDrawingObj());
        // The drawing was made directly through the iterator, so the observers are told by hand.
        // This comes before OnSelectTool, so that the page has been announced when the tool is
        // chosen.
        AS_GlobalCellIteratorObservable.UpdateAllObserver(
            nullptr, AS_CellIteratorObserverData(AS_CellIteratorObserverData::SelectionChanged));
        editor.DrawingTools().OnSelectTool();
    }
    ~PageSetup()
    {
        if (!hadStyles)
            GR_PageElementStyleRepository::Instance().RemoveAll();
    }
    // An element over the device rectangle, a quarter pixel off the pixel
    // centres so that each side falls in one column or row.
    GR_PageElementObj* Element(const QRect& r, const UT_Id& style)
    {
        GR_PageElementObj* e = page->CreatePageElement(nullptr);
        e->SetStyleID(style, false);
        GR_Box2d b;
        // For QRect(QPoint(40, 40), QPoint(120, 110)) the corners are device (40.25, 40.25) and
        // (120.25, 110.25), because right() and bottom() give back the second point itself.
        b.AddClosed(Model(r.left() + 0.25, r.top() + 0.25));
        b.AddClosed(Model(r.right() + 0.25, r.bottom() + 0.25));
        e->SetBBox(b);
        // Style and box are set before the page gets the element. Adding it this way records no
        // undo step, and the tests count on that when they expect exactly 1 step after their first
        // edit.
        page->AddPageElement(e, true);
        return e;
    }
    // Converts through the current context, so the result depends on the view's present zoom and
    // position. Device is the way back and lets the tests check movements in pixels.
    GR_Point2d Model(double x, double y)
    {
        GR_Point2d m;
        Context(editor).GetGrOps()->DeviceToModel(GR_Point2d(x, y), m);
        return m;
    }
    GR_Point2d Device(const GR_Point2d& m)
    {
        GR_Point2d d;
        Context(editor).GetGrOps()->ModelToDevice(m, d);
        return d;
    }
    // The cast is to a reference, so any other current tool throws std::bad_cast instead of giving
    // a null pointer. The tool is looked up again on each call and no pointer to it is kept.
    DT_SelectTool& Tool() { return dynamic_cast<DT_SelectTool&>(*editor.DrawingTools().GetDrawingTool()); }
    DT_DrawingSelection& Selection() { return *Tool().GetSelection(); }
    // Not the same object as Selection(): that one holds the selected elements of the tool, while
    // this one belongs to the tool manager and carries the backup that the delete test looks at.
    DT_Selection& Managed() { return editor.DrawingTools().GetSelection(); }
    UT_UndoRedoManager& Undo() { return *editor.Project()->GetUndoRedoManager(); }
    bool Selected(GR_PageElementObj* e) { return Selection().GetPageElements().contains(e); }
    // A rectangle band on the paper over everything.
    void SelectAllByBand() { Drag(editor, QPoint(5, 5), QPoint(310, 230)); }

    // Members are initialised in the order of declaration, so the comma expression adds the tool
    // row before the editor is built. Moving this line below editor would turn that order round.
    const bool rows = (DT_AddSelectToolRow(), true);
    EditorFixture editor;
    GR_PageObj* page = nullptr;
    bool hadStyles = false;
};

// Compares the two corners by distance in model units. The tolerance absorbs rounding, but even a
// tiny part of a pixel's movement still counts as a difference.
bool SameBox(const GR_Box2d& a, const GR_Box2d& b)
{
    return a.GetMin().GetDistance(b.GetMin()) < 1e-9 && a.GetMax().GetDistance(b.GetMax()) < 1e-9;
}

// Puts a pen of its own in force for one scope. The default initialiser of previous runs before
// the constructor body, so it still sees the old pointer. The destructor puts that back even when
// an ASSERT leaves the test early, so the global never points to a dead pen.
struct PenInForce {
    CPenStyle pen;
    CPenStyle* previous = GR_GlobalPenStyleObservable().m_penInForce;
    PenInForce() { GR_GlobalPenStyleObservable().m_penInForce = &pen; }
    ~PenInForce() { GR_GlobalPenStyleObservable().m_penInForce = previous; }
};

// The snapping settings of the tools for one test.
struct SnapSettings {
    explicit SnapSettings(DT_ToolsSettings& s, bool align, int spacing) : settings(s)
    {
        settings.SetAutoAlignmentSnap(align);
        // Spacing snap is off in each case, so that alignment alone decides whether an element
        // snaps.
        settings.SetAutoSpacingSnapping(false);
        settings.SetSpacingForAutoSnap(spacing);
    }
    ~SnapSettings()
    {
        settings.SetAutoAlignmentSnap(wasAlign);
        settings.SetAutoSpacingSnapping(wasSpacingOn);
        settings.SetSpacingForAutoSnap(wasSpacing);
    }
    DT_ToolsSettings& settings;
    // These initialisers read through settings, which must therefore be declared above them. They
    // run before the constructor body changes anything, so they hold the values to restore.
    bool wasAlign = settings.GetAutoAlignmentSnap();
    bool wasSpacingOn = settings.GetAutoSpacingSnapping();
    int wasSpacing = settings.GetSpacingForAutoSnap();
};

} // namespace

TEST(SelectToolPages, AClickMakesTheElementCurrentAndElementsMoveAsElements)
{
    PageSetup s;
    ASSERT_NE(s.page, nullptr);
    GR_PageElementObj* left = s.Element(QRect(QPoint(40, 40), QPoint(120, 110)), kPlainA);
    GR_PageElementObj* right = s.Element(QRect(QPoint(180, 130), QPoint(260, 200)), kPlainA);
    // Just inside the left element's left side (the frame line is what picking
    // sees), away from the handles of the selection's frame.
    Click(s.editor, QPoint(41, 97));
    EXPECT_EQ(s.page->GetCurrentPageElement(), left);
    EXPECT_TRUE(s.Selected(left));
    EXPECT_FALSE(s.Selected(right));
    EXPECT_FALSE(s.Selection().HasObjects());
    // The right element's right side is at 260.25, so x 259 is just inside its frame line, as 41
    // is for the left side at 40.25.
    Click(s.editor, QPoint(259, 185), Qt::ShiftModifier);
    EXPECT_EQ(s.page->GetCurrentPageElement(), right);
    EXPECT_TRUE(s.Selected(left) && s.Selected(right)) << "Shift adds elements";
    Click(s.editor, QPoint(41, 97));
    ASSERT_TRUE(s.Selected(left));
    EXPECT_TRUE(s.Selected(right)) << "a click on a selected element keeps the selection";
    Click(s.editor, QPoint(300, 20));
    EXPECT_EQ(s.page->GetCurrentPageElement(), nullptr) << "paper: no current element";
    EXPECT_FALSE(s.Tool().SelectionExist());

    // A drag moves the element itself, as one step that undo and redo take back and forth.
    Click(s.editor, QPoint(41, 97));
    ASSERT_TRUE(s.Selected(left));
    // The click on the paper emptied the selection, so the click after it selected the left
    // element alone and the drag must leave the other one where it is.
    const GR_Box2d was = left->GetWorldBBox();
    const GR_Box2d other = right->GetWorldBBox();
    Drag(s.editor, QPoint(41, 97), QPoint(71, 117));
    // A count of 1 also shows that none of the clicks above recorded a step.
    EXPECT_EQ(s.Undo().GetUndoCount(), 1u);
    EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Move Object"));
    // The drag goes from (41, 97) to (71, 117), so the corner must move 30 pixels right and 20
    // down. The half pixel of tolerance allows for the mouse's whole-pixel positions.
    const GR_Point2d moved = s.Device(left->GetWorldBBox().GetMin());
    EXPECT_NEAR(moved.x - s.Device(was.GetMin()).x, 30.0, 0.5);
    EXPECT_NEAR(moved.y - s.Device(was.GetMin()).y, 20.0, 0.5);
    EXPECT_TRUE(SameBox(right->GetWorldBBox(), other)) << "the other element stays";
    EXPECT_EQ(s.page->GetElements().size(), 2u);
    ASSERT_TRUE(s.Undo().Undo());
    EXPECT_TRUE(SameBox(left->GetWorldBBox(), was));
    ASSERT_TRUE(s.Undo().Redo());
    EXPECT_NEAR(s.Device(left->GetWorldBBox().GetMin()).x, moved.x, 1e-6);
}

TEST(SelectToolPages, AMovedElementSnapsToTheOtherElementsSides)
{
    PageSetup s;
    DT_ToolsSettings* settings = Context(s.editor).GetSettings();
    ASSERT_NE(settings, nullptr);
    // 40 wide, against one 110 wide: only the left sides come near each other.
    GR_PageElementObj* moving = s.Element(QRect(QPoint(40, 40), QPoint(80, 90)), kPlainA);
    GR_PageElementObj* still = s.Element(QRect(QPoint(190, 150), QPoint(300, 200)), kPlainA);
    const double target = still->GetWorldBBox().GetMin().x;
    struct Row {
        const char* drag;
        bool align;
        int dx;  // device pixels; the left side starts 150 short of the other's
        bool snaps;
    };
    // The left sides start at 40.25 and 190.25. Moving by 145 leaves a gap of 5 pixels and 156
    // goes 6 too far, both within the threshold of 8; 120 leaves 30, which is out of reach.
    const std::vector<Row> table = {
        {"5 pixels short, alignment on", true, 145, true},
        {"6 pixels beyond, alignment on", true, 156, true},
        {"30 pixels short, alignment on", true, 120, false},
        {"5 pixels short, alignment off", false, 145, false},
    };
    for (const Row& row : table) {
        // Lives for one row: the old settings are back before the next row saves and changes them
        // again.
        SnapSettings snap(*settings, row.align, 23);
        Click(s.editor, QPoint(41, 53));
        ASSERT_TRUE(s.Selected(moving)) << row.drag;
        const GR_Box2d was = moving->GetWorldBBox();
        // Press, moves and release are sent one by one, because the snap data has to be looked at
        // after the press and before the first move.
        QTest::mousePress(s.editor.Canvas(), Qt::LeftButton, {}, QPoint(41, 53));
        // The press set the snapping up from the page and the settings.
        const GR_SnapData& data = s.Tool().GetObjectManipulator().GetSnapData();
        EXPECT_EQ(data.GetDistanceBetween(), 23) << row.drag;
        // The threshold is 8 pixels in model units, cut to a whole number. At 2.7 units a pixel,
        // for example, 21.6 would become 21.
        EXPECT_EQ(data.GetThreshold(), int(8.0 * Unit(s.editor))) << row.drag;
        EXPECT_EQ(data.GetSnappingModes(), row.align ? 1 : 0) << row.drag;
        // An intermediate position comes first, so that the drag does not arrive in one jump. With
        // dx 145 the pointer goes from 41 to 113 and then to 186.
        QTest::mouseMove(s.editor.Canvas(), QPoint(41 + row.dx / 2, 53));
        QTest::mouseMove(s.editor.Canvas(), QPoint(41 + row.dx, 53));
        QTest::mouseRelease(s.editor.Canvas(), Qt::LeftButton, {}, QPoint(41 + row.dx, 53));
        const double left = moving->GetWorldBBox().GetMin().x;
        // A snapped side must lie on the target itself, so it is compared closely in model units.
        // Otherwise the element must have followed the pointer by dx pixels.
        if (row.snaps)
            EXPECT_NEAR(left, target, 1e-6) << row.drag;
        else
            EXPECT_NEAR(s.Device(GR_Point2d(left, 0)).x - s.Device(was.GetMin()).x, row.dx, 0.5) << row.drag;
        // Each row needs the element back at its start, or the click at (41, 53) would miss it.
        // That is why these two checks stop the test.
        ASSERT_TRUE(s.Undo().Undo()) << row.drag;
        ASSERT_TRUE(SameBox(moving->GetWorldBBox(), was)) << row.drag;
    }
}

TEST(SelectToolPages, DeletingElementsIsOneRemoveCommandUnderTheCallersLabel)
{
    PageSetup s;
    s.Element(QRect(QPoint(40, 40), QPoint(120, 110)), kPlainA);
    s.Element(QRect(QPoint(180, 130), QPoint(260, 200)), kPlainB);
    s.SelectAllByBand();
    ASSERT_EQ(s.Selection().GetPageElements().size(), 2u);
    // The backup is made so that there is one to lose: deleting the selection must drop it as
    // well, which is checked below.
    s.Managed().Backup(Context(s.editor));
    ASSERT_TRUE(s.Managed().HasBackup());
    s.Tool().DeleteSelection(UT_String("Clear"));
    EXPECT_EQ(s.Undo().GetUndoCount(), 1u);
    EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Clear"));
    EXPECT_TRUE(s.page->GetElements().empty());
    EXPECT_FALSE(s.Tool().SelectionExist());
    EXPECT_FALSE(s.Managed().HasBackup());
    ASSERT_TRUE(s.Undo().Undo());
    EXPECT_EQ(s.page->GetElements().size(), 2u);
    ASSERT_TRUE(s.Undo().Redo());
    EXPECT_TRUE(s.page->GetElements().empty());
}

TEST(SelectToolPages, AnElementStyleReachesOnlySelectedElementsOfItsType)
{
    PageSetup s;
    GR_PageElementObj* plain = s.Element(QRect(QPoint(40, 40), QPoint(120, 110)), kPlainA);
    GR_PageElementObj* other = s.Element(QRect(QPoint(180, 130), QPoint(260, 200)), kOther);
    GR_PageElementObj* outside = s.Element(QRect(QPoint(200, 20), QPoint(280, 60)), kPlainA);
    // A band over the first two only.
    Drag(s.editor, QPoint(20, 70), QPoint(300, 230));
    // The band starts at y 70 while plain runs from 40 to 110, so touching an element is enough to
    // select it. The outside element ends at 60, above the band.
    ASSERT_TRUE(s.Selected(plain) && s.Selected(other) && !s.Selected(outside));
    // The current type and style are set on the shared observable first, since the update data
    // itself is given just an id and a flag.
    GR_GlobalElementStyleObservable.SetCurrentType(GR_PageElementStyle::eDefault);
    GR_GlobalElementStyleObservable.SetCurrentStyle(GR_PageElementStyle::eDefault, kPlainB);
    OB_ElementStyleUpdateData data;
    data.id = kPlainB;
    // An update the tool itself sent changes nothing.
    data.flag1 = true;
    s.editor.DrawingTools().OnUpdateElementStyleEditor(data);
    EXPECT_EQ(s.Undo().GetUndoCount(), 0u);
    data.flag1 = false;
    // The same data with flag1 cleared now makes a step, so the flag alone made the difference.
    s.editor.DrawingTools().OnUpdateElementStyleEditor(data);
    EXPECT_EQ(s.Undo().GetUndoCount(), 1u);
    EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Set Style"));
    // kPlainB is of kind 0 like the style it replaces, so it is taken here, while the selected
    // element of kind 5 is passed over.
    EXPECT_EQ(plain->GetStyleID(), kPlainB);
    EXPECT_EQ(other->GetStyleID(), kOther) << "a style of another type";
    EXPECT_EQ(outside->GetStyleID(), kPlainA) << "not selected";
    ASSERT_TRUE(s.Undo().Undo());
    EXPECT_EQ(plain->GetStyleID(), kPlainA);
    // A style no selected element's type matches records nothing.
    s.SelectAllByBand();
    s.Tool().SetElementStyle(kOther, OB_ElementStyleUpdateData());
    EXPECT_EQ(other->GetStyleID(), kOther);
    Drag(s.editor, QPoint(20, 30), QPoint(130, 120));
    ASSERT_TRUE(s.Selected(plain) && !s.Selected(other));
    // Read after the call above, so that the comparison covers the next call alone, with just an
    // element of kind 0 selected.
    const size_t steps = s.Undo().GetUndoCount();
    s.Tool().SetElementStyle(kOther, OB_ElementStyleUpdateData());
    EXPECT_EQ(s.Undo().GetUndoCount(), steps);
    EXPECT_EQ(plain->GetStyleID(), kPlainA);
}

TEST(SelectToolPages, ElementPensChangeThroughOnePageElementCommandPerEdit)
{
    PageSetup s;
    GR_PageElementObj* a = s.Element(QRect(QPoint(40, 40), QPoint(120, 110)), kPlainA);
    GR_PageElementObj* b = s.Element(QRect(QPoint(180, 130), QPoint(260, 200)), kPlainB);
    // The two pens differ in both colour and width, so that a value that was kept can be told from
    // one that was overwritten, and undo must restore each element's own pen.
    a->SetElementPen(GR_PageElmPenStyle(VS_RGBA(0, 0, 255, 255), 11));
    b->SetElementPen(GR_PageElmPenStyle(VS_RGBA(0, 255, 0, 255), 12));
    s.SelectAllByBand();
    ASSERT_EQ(s.Selection().GetPageElements().size(), 2u);
    const CM_ColorId_t red = AddColour(s.editor, CM_Rgba(255, 0, 0, 255))->GetColorId();
    PenInForce inForce;
    inForce.pen.SetColorID(red);
    inForce.pen.SetMaxSize(33);
    OB_PenStyleUpdateData data;
    data.flags[0] = data.flags[1] = false;
    // A continuous colour edit with the colour flag: one step.
    data.kind = OB_PenStyleUpdateData::PenColourChanged;
    data.flags[2] = true;
    data.flags[3] = false;
    // Three updates that differ in value1 alone make up one continuous edit and must end as a
    // single undo step.
    for (int status : {1, 2, 3}) {
        data.value1 = status;
        s.editor.DrawingTools().OnUpdatePenstyleEditor(data);
    }
    EXPECT_EQ(s.Undo().GetUndoCount(), 1u);
    EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Set Colour"));
    EXPECT_TRUE(a->GetElementPen() == GR_PageElmPenStyle(VS_RGBA(255, 0, 0, 255), 11));
    EXPECT_TRUE(b->GetElementPen() == GR_PageElmPenStyle(VS_RGBA(255, 0, 0, 255), 12));
    // A thickness change with the width flag: the widths alone.
    data.kind = OB_PenStyleUpdateData::PenChosen;
    data.flags[2] = false;
    data.flags[3] = true;
    // Back to 0, unlike in the updates above; this change becomes a second step and does not join
    // the colour edit.
    data.value1 = 0;
    s.editor.DrawingTools().OnUpdatePenstyleEditor(data);
    EXPECT_EQ(s.Undo().GetUndoCount(), 2u);
    // The width comes from the maximum size of the pen in force, 33, and the red of the edit
    // before stays.
    EXPECT_TRUE(a->GetElementPen() == GR_PageElmPenStyle(VS_RGBA(255, 0, 0, 255), 33));
    EXPECT_TRUE(b->GetElementPen() == GR_PageElmPenStyle(VS_RGBA(255, 0, 0, 255), 33));
    ASSERT_TRUE(s.Undo().Undo());
    ASSERT_TRUE(s.Undo().Undo());
    EXPECT_TRUE(a->GetElementPen() == GR_PageElmPenStyle(VS_RGBA(0, 0, 255, 255), 11));
    EXPECT_TRUE(b->GetElementPen() == GR_PageElmPenStyle(VS_RGBA(0, 255, 0, 255), 12));
}

TEST(SelectToolPages, ThePenEditorsHearTheElementOfHighestZOrder)
{
    PageSetup s;
    GR_PageElementObj* a = s.Element(QRect(QPoint(40, 40), QPoint(120, 110)), kPlainA);
    GR_PageElementObj* b = s.Element(QRect(QPoint(180, 130), QPoint(260, 200)), kOther);
    a->SetElementPen(GR_PageElmPenStyle(VS_RGBA(0, 0, 255, 255), 11));
    b->SetElementPen(GR_PageElmPenStyle(VS_RGBA(0, 255, 0, 255), 14));
    // Asked of the page, so that the test does not depend on whether a later element is placed
    // above or below an earlier one.
    GR_PageElementObj* highest = s.page->GetPageElementZOrder(a) > s.page->GetPageElementZOrder(b) ? a : b;
    struct StylePanel : GR_ElementStyleObserverInterface {
        std::vector<OB_ElementStyleUpdateData> heard;
        void OnUpdateElementStyleEditor(const OB_ElementStyleUpdateData& d) override { heard.push_back(d); }
    } panel;
    GR_GlobalElementStyleObservable.AddObserver(&panel);
    PenInForce inForce;
    // Both sizes start above the element widths 11 and 14. If the highest element has width 14,
    // the maximum falls to 14 and the minimum of 40 has to come down with it.
    inForce.pen.SetMinSize(40);
    inForce.pen.SetMaxSize(50);
    s.SelectAllByBand();
    // Removed before the first ASSERT that could leave the test, since the observable would
    // otherwise keep a pointer to a local object.
    GR_GlobalElementStyleObservable.RemoveObserver(&panel);
    ASSERT_EQ(s.Selection().GetPageElements().size(), 2u);
    ASSERT_FALSE(panel.heard.empty());
    EXPECT_TRUE(panel.heard.back().flag1) << "the tool's own announcement";
    EXPECT_EQ(panel.heard.back().id, highest->GetStyleID());
    // The current style is kept for each type, so it is looked up under the type of the highest
    // element.
    EXPECT_EQ(GR_GlobalElementStyleObservable.GetCurrentStyle(highest->GetStyle()->GetType()), highest->GetStyleID());
    EXPECT_EQ(inForce.pen.GetMaxSize(), highest->GetElementPen().GetWidth());
    EXPECT_EQ(inForce.pen.GetMinSize(), highest->GetElementPen().GetWidth()) << "limited to the width";
}

TEST(SelectToolPages, ElementPensTakeColourAndWidthOnlyWhereTheFlagsSay)
{
    const std::vector<GR_PageElmPenStyle> current = {GR_PageElmPenStyle(VS_RGBA(0, 0, 255, 255), 11),
                                                     GR_PageElmPenStyle(VS_RGBA(0, 255, 0, 128), 12)};
    CPenStyle pen;
    pen.SetMaxSize(40);
    pen.SetColorID(UT_Id::FromInt64(999999));  // no palette colour: opaque black
    // kind and the two flags are the input; coloured and widened say which parts of the pen must
    // be taken over.
    struct Row {
        const char* change;
        int kind;
        bool colourFlag, widthFlag;
        bool coloured, widened;
    };
    // Colour needs kind 2 or 3 together with its flag, width needs kind 0 or 3 together with its
    // own. Kind 4 with both flags set changes nothing, so the flags alone are not enough.
    const std::vector<Row> table = {
        {"colour, colour flag", 2, true, false, true, false},
        {"colour, no flag", 2, false, true, false, false},
        {"thickness, width flag", 0, false, true, false, true},
        {"thickness, colour flag only", 0, true, false, false, false},
        {"both, both flags", 3, true, true, true, true},
        {"another kind", 4, true, true, false, false},
    };
    for (const Row& row : table) {
        OB_PenStyleUpdateData data;
        data.kind = row.kind;
        data.flags[2] = row.colourFlag;
        data.flags[3] = row.widthFlag;
        // Called on the class with plain values, so this rule is tested without an editor, a page
        // or a selection.
        const auto pens = DT_SelectTool::PageElementPens(current, pen, data, nullptr);
        // The result has one pen for each one given, in the same order. The loop below indexes
        // both lists, so a different size must stop the test.
        ASSERT_EQ(pens.size(), current.size()) << row.change;
        for (size_t i = 0; i < pens.size(); ++i) {
            EXPECT_TRUE(pens[i].GetColor() == (row.coloured ? VS_RGBA(0, 0, 0, 255) : current[i].GetColor()))
                << row.change;
            EXPECT_EQ(pens[i].GetWidth(), row.widened ? 40u : current[i].GetWidth()) << row.change;
        }
    }
}
