// The select tool restyling its selection from the editors: a pen colour
// change recolouring selected text through a fill-colour font update and
// selected filled contours keeping their placement, font changes applied to
// every selected text layer as one step, and the font panel told the first
// selected text layer's properties.
#include "views/gl/TextToolSupport.h"
#include "views/gl/edittools/SelectToolSupport.h"

#include "support/UndoRoundTrip.h"

#include "vector/drawing/GR_Topology.h"
#include "vector/graphics/GR_Color.h"
#include "vector/text/GR_TextLayer.h"
#include <functional>
#include "views/fonts/FUI_FontProperties.h"

using namespace selecttest;

namespace {

// The pen the editors change, in force for one test.
struct PenInForce {
    CPenStyle pen;
    // The default initialiser runs before the constructor body, so this holds the pen that was in
    // force before the test's own pen replaces it. The destructor puts it back, which keeps the
    // global observable from pointing at a destroyed pen once the test ends.
    CPenStyle* previous = GR_GlobalPenStyleObservable().m_penInForce;
    PenInForce() { GR_GlobalPenStyleObservable().m_penInForce = &pen; }
    ~PenInForce() { GR_GlobalPenStyleObservable().m_penInForce = previous; }
};

// A font panel standing in for the editors.
struct FontPanel : FUI_FontPropObserverInterface {
    // The observable is global and outlives the panel, so the panel registers for exactly its own
    // lifetime. Without the removal in the destructor, a later font update would call into a dead
    // object.
    FontPanel() { FUI_GlobalFontPropObservableInstance().AddObserver(this); }
    ~FontPanel() override { FUI_GlobalFontPropObservableInstance().RemoveObserver(this); }
    // Each update is copied, so a test can still read it after the call that sent it has returned.
    void OnUpdateFontProperties(const OB_FontPropUpdateData& data) override { heard.push_back(data); }
    std::vector<OB_FontPropUpdateData> heard;
};

// Gives null when there is no text node at that position, because dynamic_cast passes a null node
// through as null. The pointer belongs to the drawing and should be fetched again after an undo
// rather than kept.
GR_TextLayer* TextLayerAt(GR_VectorDrawingObj& drawing, unsigned index)
{
    auto* node = dynamic_cast<GR_TextNode*>(drawing.GetTextNodeAt(UT_NodePosition{0, index}));
    return node ? node->GetTextLayer() : nullptr;
}

// Reads the colour through a whole selection of the text. That selection is made on a copy, so the
// layer in the drawing keeps its own selection and the check does not disturb what it measures.
long long FillColourOf(const GR_TextLayer& layer)
{
    GR_TextLayer copy;
    copy = layer;
    copy.selectAll();
    return copy.getState()->fillColor;
}

} // namespace

TEST(SelectToolStyles, APenColourChangeRecoloursSelectedTextThroughAFillColourUpdate)
{
    SelectSetup s;
    const GR_Point2d at = ToModel(s.editor, QPoint(230, 200));
    ASSERT_TRUE(s.drawing->InsertTextNodeAt(UT_NodePosition{0, 0}, *text_test::MakeTextNode("note", at.x, at.y)));
    ASSERT_TRUE(s.Tool().SelectAll());
    // Without text in the selection the update would only recolour strokes, and the step count
    // below would fail for a misleading reason.
    ASSERT_TRUE(s.Selection().HasText());
    const CM_ColorId_t red = AddColour(s.editor, CM_Rgba(255, 0, 0, 255))->GetColorId();
    PenInForce inForce;
    inForce.pen.SetColorID(red);
    inForce.pen.SetMaxSize(9);
    FontPanel panel;
    OB_PenStyleUpdateData data;
    data.kind = OB_PenStyleUpdateData::PenColourChanged;
    data.value1 = 0;
    // Counted after the insertion, the selection and the new colour, so the difference below
    // belongs to the pen update alone.
    const size_t steps = s.Undo().GetUndoCount();
    s.editor.DrawingTools().OnUpdatePenstyleEditor(data);
    EXPECT_EQ(s.Undo().GetUndoCount(), steps + 2) << "the text's step and the strokes' step";
    GR_TextLayer* text = TextLayerAt(*s.drawing, 0);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(FillColourOf(*text), red.Value()) << "the text takes the pen's colour";
    // The colour also becomes the current font colour, which shows that the text was reached
    // through the font properties and not by a separate path.
    EXPECT_EQ(FUI_GlobalFontPropObservableInstance().GetFontProperties().m_colorId, red);
    EXPECT_EQ(s.StrokeFrom(A0)->GetLineStyle().GetColorID(), red) << "the strokes too";
    // The text step, then the strokes' step.
    EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Set Colour"));
    // Steps come off in reverse order. The first undo removes the strokes' step, which leaves the
    // text's step on top with its own label, and the second undo removes that one.
    ASSERT_TRUE(s.Undo().Undo());
    EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Text Property Modified"));
    ASSERT_TRUE(s.Undo().Undo());
    // The layer is looked up again, so the check does not rely on the earlier pointer surviving
    // two undos.
    EXPECT_NE(FillColourOf(*TextLayerAt(*s.drawing, 0)), red.Value());
    EXPECT_EQ(s.StrokeFrom(A0)->GetLineStyle().GetColorID(), s.ink);

    // A thickness change leaves the text alone.
    ASSERT_TRUE(s.Tool().SelectAll());
    // The selection is renewed first and the steps counted after it, so only the coming pen update
    // can add to this number.
    const size_t later = s.Undo().GetUndoCount();
    // The pen in force is still red here. If this kind of update reached the text too, the text
    // would turn red and a second step would appear.
    data.kind = OB_PenStyleUpdateData::PenChosen;
    s.editor.DrawingTools().OnUpdatePenstyleEditor(data);
    EXPECT_EQ(s.Undo().GetUndoCount(), later + 1);
    EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Set Pen Style"));
    EXPECT_NE(FillColourOf(*TextLayerAt(*s.drawing, 0)), red.Value());
}

TEST(SelectToolStyles, APenColourChangeRecoloursSelectedContoursKeepingTheirPlacement)
{
    SelectSetup s;
    // A closed square of its own layer, filled with a gradient placed off the identity.
    std::vector<GR_StrokeData> box;
    // The box spans 200 to 280 across and 40 to 120 down in device points, so its centre is (240,
    // 80). That centre is the point used below both to find the contour and to click it.
    AddBox(s.editor, box, QRect(200, 40, 80, 80), s.ink);
    GR_Layer* square = AddStrokes(s.editor, box);
    const CM_ColorId_t gradient = AddColour(s.editor, CM_Rgba(0, 255, 0, 255), CM_Color::LinearGradient)->GetColorId();
    // The offset differs from the identity on purpose: a recolouring that built a new fill with a
    // default matrix would fail the placement check at the end.
    const GR_Matrix2x3 placement = GR_Matrix2x3::CreateTranslate(GR_Vector2d(3.0, 4.0));
    const GR_Point2d inside = ToModel(s.editor, QPoint(240, 80));
    {
        // Searched in the square's own layer, so the contour filled here cannot be one from the
        // setup's other strokes.
        GR_Contour* contour = square->FindContainingContour(inside);
        ASSERT_NE(contour, nullptr);
        GR_DrawingAccess& access = Context(s.editor).GetCurrentDrawingAccess();
        UT_SharedPtr<GR_Color> fill = GR_Color::CreateWith(gradient, placement);
        // The fill is set between a begin and an end call, which frame it as one topological fill
        // operation on the drawing.
        access.BeginOperations(GR_DrawingAccess::TopologicalFill);
        access.SetContourAndChildrenColor(contour, fill);
        access.EndOperations(true);
    }
    // A click inside the filled area, away from its outline, selects the contour. The assertion
    // after it makes sure that the update really has a fill to work on.
    Click(s.editor, QPoint(240, 80));
    ASSERT_TRUE(s.Selection().HasContour());
    const CM_ColorId_t red = AddColour(s.editor, CM_Rgba(255, 0, 0, 255))->GetColorId();
    PenInForce inForce;
    inForce.pen.SetColorID(red);
    OB_PenStyleUpdateData data;
    data.kind = OB_PenStyleUpdateData::PenColourChanged;
    UndoRoundTrip trip(*s.editor.Project());
    // The update runs inside the round trip helper, whose result tells whether the change was
    // recorded for undo.
    const auto result = trip.Run([&] { s.editor.DrawingTools().OnUpdatePenstyleEditor(data); });
    EXPECT_TRUE(result.recorded);
    EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Set Colour"));
    // Found again through the whole drawing, because the change and the round trip may have
    // rebuilt the contour since it was filled.
    GR_Contour* contour = s.drawing->FindContainingContour(inside);
    ASSERT_NE(contour, nullptr);
    // The fill must exist before its colour and matrix are read through the pointer.
    ASSERT_TRUE(contour->GetInsideColor());
    EXPECT_EQ(contour->GetInsideColor()->GetColorID(), red);
    EXPECT_TRUE(contour->GetInsideColor()->GetMatrix() == placement) << "the old colour's placement is kept";
    // The strokes of the other layer are not selected and keep their colour.
    EXPECT_EQ(s.StrokeFrom(A0)->GetLineStyle().GetColorID(), s.ink);
    // A thickness change does not touch fills.
    data.kind = OB_PenStyleUpdateData::PenChosen;
    const auto before = StoredDrawingRecord(*s.drawing);
    s.editor.DrawingTools().OnUpdatePenstyleEditor(data);
    EXPECT_EQ(s.drawing->FindContainingContour(inside)->GetInsideColor()->GetColorID(), red);
}

TEST(SelectToolStyles, AFontChangeReachesEverySelectedTextLayerAsOneStep)
{
    SelectSetup s;
    for (unsigned i = 0; i < 2; ++i) {
        // The two texts stand 30 device points apart, at heights 180 and 210, and take positions 0
        // and 1 that TextLayerAt later reads back.
        const GR_Point2d at = ToModel(s.editor, QPoint(200, 180 + 30 * int(i)));
        ASSERT_TRUE(s.drawing->InsertTextNodeAt(UT_NodePosition{0, i}, *text_test::MakeTextNode("ab", at.x, at.y)));
    }
    // Each layer is changed whole, and stays selected whole: so it starts.
    for (unsigned i = 0; i < 2; ++i)
        TextLayerAt(*s.drawing, i)->selectAll();
    ASSERT_TRUE(s.Tool().SelectAll());
    ASSERT_EQ(s.Selection().GetTextLayers().size(), 2u);
    FUI_GlobalFontPropObservable& fonts = FUI_GlobalFontPropObservableInstance();
    // Starting from the current properties means that bold and alignment are the values this test
    // sets itself. Both are in place before the first update goes out, and the kind in each update
    // names the one to apply.
    OB_FontProperties wanted = fonts.GetFontProperties();
    wanted.m_bold = true;
    wanted.m_alignment = GR_TextLayer::RIGHT;
    fonts.SetFontProperties(wanted);
    struct Row {
        const char* change;
        int kind;
        // Tells whether a layer took the row's change. Bold is read from the text state of a
        // wholly selected copy, while alignment is read from the layer directly.
        std::function<bool(GR_TextLayer&)> took;
    };
    const std::vector<Row> table = {
        {"bold", OB_FontPropUpdateData::kBold,
         [](GR_TextLayer& t) {
             GR_TextLayer copy;
             copy = t;
             copy.selectAll();
             return copy.getState()->bold;
         }},
        {"alignment", OB_FontPropUpdateData::kAlign, [](GR_TextLayer& t) { return t.getAlignment() == GR_TextLayer::RIGHT; }},
    };
    UndoRoundTrip trip(*s.editor.Project());
    for (const Row& row : table) {
        // Counted anew for each row, so the step of the bold change is not charged to the
        // alignment change.
        const size_t steps = s.Undo().GetUndoCount();
        const auto result = trip.Run([&] { s.editor.DrawingTools().OnUpdateFontProperties(OB_FontPropUpdateData(row.kind, true)); });
        EXPECT_TRUE(result.recorded) << row.change;
        EXPECT_EQ(s.Undo().GetUndoCount(), steps + 1) << row.change << ": both layers in one step";
        EXPECT_EQ(s.Undo().GetUndoLabel(), UT_String("Text Property Modified")) << row.change;
        for (unsigned i = 0; i < 2; ++i)
            EXPECT_TRUE(row.took(*TextLayerAt(*s.drawing, i))) << row.change << " layer " << i;
        EXPECT_EQ(s.Selection().GetTextLayers().size(), 2u) << row.change << ": the text stays selected";
        EXPECT_EQ(s.StrokeFrom(A0)->GetLineStyle().GetColorID(), s.ink);
    }
    // A refresh changes nothing; neither does anything on strokes alone.
    const size_t steps = s.Undo().GetUndoCount();
    s.editor.DrawingTools().OnUpdateFontProperties(OB_FontPropUpdateData(OB_FontPropUpdateData::kRefresh, true));
    // These two clicks replace the text selection with strokes. The assertion that follows
    // confirms it, since a bold update with text still selected would be a different case.
    Click(s.editor, QPoint(300, 20));
    Click(s.editor, QPoint(120, 90));
    ASSERT_FALSE(s.Selection().HasText());
    s.editor.DrawingTools().OnUpdateFontProperties(OB_FontPropUpdateData(OB_FontPropUpdateData::kBold, true));
    // The count was taken before the refresh, so this one comparison covers both the refresh with
    // text selected and the bold change with strokes selected.
    EXPECT_EQ(s.Undo().GetUndoCount(), steps);
}

TEST(SelectToolStyles, SelectingTextTellsTheFontPanelItsProperties)
{
    SelectSetup s;
    GR_TextNode* node = text_test::MakeTextNode("tall", 0.0, 0.0);
    GR_TextLayer* layer = node->GetTextLayer();
    // Selected whole before bold is set, so the setting covers all of the text and the state told
    // to the panel is not mixed.
    layer->selectAll();
    layer->setBold(true);
    layer->setAlignment(GR_TextLayer::CENTER);
    // Margin, indent and spacing get the different values 7, 3 and 5, so two fields swapped on the
    // way to the panel would show up.
    layer->setLeftMargin(7);
    layer->setIndent(3);
    layer->setLineSpacing(5);
    // The node was made at the origin, so moving it by the model coordinates of (200, 190) places
    // it at that point of the canvas.
    layer->translate(GR_Vector2d(ToModel(s.editor, QPoint(200, 190)).x, ToModel(s.editor, QPoint(200, 190)).y));
    ASSERT_TRUE(s.drawing->InsertTextNodeAt(UT_NodePosition{0, 0}, *node));
    // The panel must be listening before the selection is made, or it would miss the update that
    // the selection sends.
    FontPanel panel;
    ASSERT_TRUE(s.Tool().SelectAll());
    ASSERT_FALSE(panel.heard.empty());
    // This refers to an element inside the panel's list, and a further update could move the
    // list's storage. It is therefore used only before the next click.
    const OB_FontProperties& told = panel.heard.back().m_properties;
    EXPECT_EQ(told.m_alignment, int32_t(GR_TextLayer::CENTER));
    EXPECT_EQ(told.m_leftMargin, 7);
    EXPECT_EQ(told.m_indent, 3);
    EXPECT_EQ(told.m_lineSpacing, 5);
    EXPECT_TRUE(told.m_bold) << "the text state";
    EXPECT_EQ(FUI_GlobalFontPropObservableInstance().GetFontProperties(), told) << "the current properties";
    // Strokes alone tell the font panel nothing.
    const size_t heard = panel.heard.size();
    Click(s.editor, QPoint(120, 90));
    EXPECT_EQ(panel.heard.size(), heard);
}

TEST(SelectToolStyles, ASelectionWithoutAWidthLeavesThePenEditorsAlone)
{
    SelectSetup s;
    const GR_Point2d at = ToModel(s.editor, QPoint(220, 200));
    ASSERT_TRUE(s.drawing->InsertTextNodeAt(UT_NodePosition{0, 0}, *text_test::MakeTextNode("note note", at.x, at.y)));
    GR_Point2d corners[4];
    TextLayerAt(*s.drawing, 0)->getTransfoBox(corners);
    // Corners 0 and 2 are averaged to get the middle of the text's box: (10, 20) and (50, 40)
    // would give (30, 30). Clicking there hits the text whatever its measured size.
    const QPoint onText = ToDevice(s.editor, GR_Point2d((corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2));
    // Records just the kind of each pen update, in order of arrival, since the test is about which
    // updates are sent.
    struct PenPanel : GR_PenStyleObserverInterface {
        std::vector<int> kinds;
        void OnUpdatePenstyleEditor(const OB_PenStyleUpdateData& data) override { kinds.push_back(data.kind); }
    } panel;
    PenInForce inForce;
    // A starting width for the pen. Selecting the stroke is expected to replace it with that
    // stroke's own thickness.
    inForce.pen.SetMaxSize(20);
    GR_GlobalPenStyleObservable().AddObserver(&panel);
    Click(s.editor, onText);
    // Copied before the second click, which adds the stroke's updates to the same list.
    const std::vector<int> onlyText = panel.kinds;
    const bool textSelected = s.Selection().HasText() && !s.Selection().HasObjects();
    Click(s.editor, QPoint(120, 90));
    // Removed before the first assertion below that can leave the test. Otherwise a failure would
    // return early and leave the global observable holding a pointer to a destroyed local, which
    // is also why the selection result is kept in a variable.
    GR_GlobalPenStyleObservable().RemoveObserver(&panel);
    ASSERT_TRUE(textSelected);
    EXPECT_TRUE(onlyText.empty()) << "text has no line width";
    EXPECT_EQ(inForce.pen.GetMaxSize(), unsigned(s.StrokeFrom(A0)->GetLineStyle().GetThickness()))
        << "a stroke's width is told";
    // Guards the index two from the end. Only the last two updates are fixed, the width first and
    // the pressure after it, so earlier ones are allowed.
    ASSERT_GE(panel.kinds.size(), 2u);
    EXPECT_EQ(panel.kinds[panel.kinds.size() - 2], int(OB_PenStyleUpdateData::SelectionPen));
    EXPECT_EQ(panel.kinds.back(), int(OB_PenStyleUpdateData::PressureToggled));
}
