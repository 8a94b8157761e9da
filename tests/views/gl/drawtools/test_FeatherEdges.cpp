// Feather edges: rings of growing width in transparent variants of the area
// colour under the selected areas, the opacities of the default settings,
// shared edges left alone, corrections reused and taken from the original of
// a corrected colour, textures left with one message, one undo step that
// gives the drawing and the palettes back exactly, and a cancel at any step
// that leaves drawing, palettes and both undo lists as they were.
#include "ConvertSupport.h"

#include "core/base/UT_Progress.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/colour/CM_Texture.h"
#include "drawtools/feather/DT_EdgeSoftener.h"
#include "vector/graphics/GR_PickableObj.h"

#include <gtest/gtest.h>

namespace {

// Runs during static initialisation, before main can build the application object. Qt wants this
// attribute set before that object exists; set later, contexts would not share their resources.
const bool s_shared = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

// Writes the whole palette list into a memory file and returns the bytes, so two states of the
// palettes can be compared with one ==. A difference in anything that Store writes shows up, even
// where no test asks for it by name.
std::vector<unsigned char> PaletteRecord(CM_PaletteList& palettes)
{
    DB_MemFile file;
    {
        // The inner scope destroys the store before the buffer is read, so nothing that the store
        // writes on closing can be missing from the record.
        CPersistentStore store(&file, true);
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        palettes.Store(store);
    }
    return std::vector<unsigned char>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

// A straight, invisible edge that carries only fill: side 0 takes the left colour and side 1 the
// right. Id 0 stands for no fill, and that side's colour is then not set at all.
GR_StrokeData Edge(GR_Point2d a, GR_Point2d b, CM_ColorId_t left, CM_ColorId_t right)
{
    GR_StrokeData data;
    data.GetPath().Append(a, true);
    data.GetPath().Append(b, true);
    if (left.Value() != 0)
        data.SetColor(GR_Color::CreateWith(left), 0);
    if (right.Value() != 0)
        data.SetColor(GR_Color::CreateWith(right), 1);
    data.SetLineStyle(GR_LineStyle(GR_LineStyle::NoLine, CM_ColorId_t(0), 1.0f, true));
    return data;
}

// The fill seen at a point: the topmost layer that fills it.
long long TopFill(const GR_VectorDrawingObj& drawing, double x, double y)
{
    // Goes from the highest index down, because a higher layer covers a lower one. FillAt gives 0
    // where a layer has no fill, so the search falls through to the layer below, and a result of 0
    // means that no layer fills the point.
    for (int i = drawing.GetLayerCount() - 1; i >= 0; --i)
        if (long long id = cvt::FillAt(drawing.GetLayerAt(unsigned(i)), x, y))
            return id;
    return 0;
}

// An editor with one red and one blue colour in its palette. The constructor fetches the palette
// list as well, since a run changes palettes and drawing together and the tests compare both.
class Feather : public cvt::ConvertEditor {
public:
    Feather()
    {
        palettes = t.editor.Project()->GetMainPaletteList();
        red = AddColour("red", CM_Rgba(200, 20, 20, 255));
        blue = AddColour("blue", CM_Rgba(20, 20, 200, 255));
    }
    GR_Layer* Square(double x0, double y0, double x1, double y1, CM_ColorId_t colour)
    {
        return AddLayer(GR_Layer::Brush, cvt::Polygon(cvt::Rect(x0, y0, x1, y1), colour));
    }
    // Finds the contour around the point and adds its area to the selection that SoftenEdges works
    // on. The ASSERT macros need a void return type, and a failure leaves only this helper, not
    // the test that called it.
    void SelectAreaAt(GR_Layer* layer, double x, double y)
    {
        GR_Contour* contour = layer->FindContainingContour(GR_Point2d(x, y));
        ASSERT_NE(contour, nullptr);
        GR_SolidContourData area(contour, layer);
        ASSERT_TRUE(Zone().AddToSelection(Access(), &area));
    }
    // The corrected colour of an id, or null.
    CM_CorrectedColor* Correction(long long id) const
    {
        // The cast gives null for a plain colour too, so null means either that the id is not in
        // the palette or that it belongs to a colour that is not a correction. Callers therefore
        // test for null before using the result.
        for (CM_BaseColorObj* c : palette->GetColors())
            if (c->GetColorId().Value() == id)
                return dynamic_cast<CM_CorrectedColor*>(c);
        return nullptr;
    }
    CM_PaletteList* palettes;
    CM_ColorId_t red, blue;
};

// Cancels once it has advanced a given number of steps.
class CancellingProgress : public UT_Progress {
public:
    // With 0 it reports a cancel from the start. A number above the range of the run never
    // cancels.
    explicit CancellingProgress(unsigned cancelAt) : m_cancelAt(cancelAt) {}
    void SetRange(unsigned lower, unsigned upper, unsigned step) override
    {
        m_lower = lower;
        m_upper = upper;
        m_step = step;
    }
    unsigned GetLower() const override { return m_lower; }
    unsigned GetUpper() const override { return m_upper; }
    unsigned GetStep() const override { return m_step; }
    // Moves on by one whatever step SetRange was given, so cancelAt counts calls of NextStep as
    // long as SetPos does not move the position.
    void NextStep() override { ++m_pos; }
    // Compares with >= and not ==, so the answer stays true as the position goes on past the
    // limit.
    bool Cancelled() const override { return m_pos >= m_cancelAt; }
    void SetPos(unsigned pos) override { m_pos = pos; }
    unsigned GetPos() const override { return m_pos; }
    void PeekAndPump() override {}
    void SetMsg(const UT_String& text) override { message = text; }
    void setCaption(const UT_String&) override {}
    void Show() override { shown = true; }
    void Hide() override {}
    UT_String message;
    bool shown = false;

private:
    unsigned m_cancelAt;
    unsigned m_lower = 0, m_upper = 0, m_step = 0, m_pos = 0;
};

// Collects the text of each message in place of a dialog, so a test can run unattended and count
// what the user would have been shown. UT_MsgHandlerSetter installs it for one test.
class CountingMessages : public UT_MessageHandler {
public:
    int HandleMessage(MessageType, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
                      const UT_String&) override
    {
        texts.push_back(text);
        return 1;
    }
    // Goes into the same list as the ordinary messages, so a test need not know which kind was
    // used. Leaving dontShowAgain false means no request to suppress the message is passed back to
    // the caller.
    int HandleAnnoyingMessage(MessageType, const UT_String& text, bool& dontShowAgain) override
    {
        dontShowAgain = false;
        texts.push_back(text);
        return 1;
    }
    std::vector<UT_String> texts;
};

// The values agree with (n + 1 - k) / (n + 1) cut to two decimals, for ring k of n. With n = 10,
// ring 10 is 1/11 = 0.0909, so 0.09, and ring 4 is 7/11 = 0.636, so 0.63 where rounding would give
// 0.64. The widest ring is the faintest.
TEST(FeatherEdges, RingAlphasOfTheDefaultsAreTruncatedToHundredths)
{
    const float expected[10] = {0.09f, 0.18f, 0.27f, 0.36f, 0.45f, 0.54f, 0.63f, 0.72f, 0.81f, 0.9f};
    // Ring 10 is compared with entry 0 and ring 1 with entry 9, so the table reads from the
    // outermost ring inwards.
    for (int k = 10; k >= 1; --k)
        EXPECT_FLOAT_EQ(DT_EdgeSoftener::RingAlpha(10, k), expected[10 - k]) << "ring " << k;
    EXPECT_FLOAT_EQ(DT_EdgeSoftener::RingAlpha(1, 1), 0.5f);
    EXPECT_FLOAT_EQ(DT_EdgeSoftener::RingAlpha(2, 2), 0.33f);
    // Two thirds is 0.666...: cut it is 0.66, rounded it would be 0.67. This case tells the two
    // apart.
    EXPECT_FLOAT_EQ(DT_EdgeSoftener::RingAlpha(2, 1), 0.66f);
}

TEST(FeatherEdges, OneRingOfWidthFiveIsTenUnitsThickAtHalfAlphaUnderTheArea)
{
    Feather f;
    GR_Layer* area = f.Square(100, 100, 200, 200, f.red);
    f.SelectAreaAt(area, 150, 150);
    // Both counts are taken after the square and its colours exist, so the differences checked
    // below come from the run alone.
    const size_t colours = f.palette->Size();
    const size_t steps = f.t.Undo().GetUndoCount();
    CountingMessages messages;
    UT_MsgHandlerSetter setter(&messages);
    // The run's range ends at 2, far below 1000, so this progress only records and does not
    // cancel.
    CancellingProgress progress(1000);

    DT_EdgeSoftener::SoftenEdges(f.Context(), 1, 5, &progress);

    EXPECT_TRUE(progress.shown);
    EXPECT_EQ(progress.message, UT_String("Feather Edges"));
    EXPECT_EQ(progress.GetUpper(), 2u);
    // The position must end exactly at the upper bound, so a completed run leaves the bar full.
    EXPECT_EQ(progress.GetPos(), 2u);
    EXPECT_TRUE(messages.texts.empty());
    ASSERT_EQ(f.t.Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(f.t.Undo().GetUndoLabel(), UT_String("Feather Edges"));
    // One ring in one colour needs one new palette entry: red with its opacity halved.
    ASSERT_EQ(f.palette->Size(), colours + 1);
    CM_ColorId_t correction;
    ASSERT_TRUE(dynamic_cast<CM_Color*>(f.palette->GetColor(f.red))->FindCorrection(0.5f, correction));
    CM_CorrectedColor* ring = f.Correction(correction.Value());
    ASSERT_NE(ring, nullptr);
    EXPECT_DOUBLE_EQ(ring->GetAlphaFactor(), 0.5);
    EXPECT_EQ(ring->GetOriginalId(), f.red);

    // Across the left edge: the area inside, the ring 5 units out, then nothing.
    EXPECT_EQ(TopFill(*f.drawing, 150, 150), f.red.Value());
    // The ring is 10 units thick and centred on the edge at x = 100, so it spans 95 to 105. At 103
    // area and ring overlap, and red on top shows that the area covers the ring's inner half.
    EXPECT_EQ(TopFill(*f.drawing, 103, 150), f.red.Value());
    EXPECT_EQ(TopFill(*f.drawing, 97, 150), correction.Value());
    EXPECT_EQ(TopFill(*f.drawing, 92, 150), 0);
    // The same across the edge at y = 200: 203 lies inside the 5 unit reach and 208 beyond it.
    EXPECT_EQ(TopFill(*f.drawing, 150, 203), correction.Value());
    EXPECT_EQ(TopFill(*f.drawing, 150, 208), 0);
    // The ring is under the area: in a layer no higher than the area's.
    int ringLayer = -1, areaLayer = -1;
    // Keeps the lowest layer that shows the ring but the highest that shows the area: the
    // ringLayer < 0 test stops the first from being overwritten, and the second has no such test.
    for (int i = 0; i < f.drawing->GetLayerCount(); ++i) {
        if (cvt::FillAt(f.drawing->GetLayerAt(unsigned(i)), 97, 150) == correction.Value() && ringLayer < 0)
            ringLayer = i;
        if (cvt::FillAt(f.drawing->GetLayerAt(unsigned(i)), 150, 150) == f.red.Value())
            areaLayer = i;
    }
    ASSERT_GE(ringLayer, 0);
    EXPECT_LE(ringLayer, areaLayer);
    EXPECT_FALSE(f.Zone().IsEmpty()) << "the new layers are selected";
}

TEST(FeatherEdges, TheDefaultsGiveTenRingsFromOneHundredDownToTenUnitsThick)
{
    Feather f;
    GR_Layer* area = f.Square(200, 200, 300, 300, f.red);
    f.SelectAreaAt(area, 250, 250);
    DT_EdgeSoftener::SoftenEdges(f.Context(), 10, 5, nullptr);
    const auto* red = dynamic_cast<CM_Color*>(f.palette->GetColor(f.red));
    // Ten rings have ten different opacities, so each needs a correction of its own and none can
    // be shared.
    ASSERT_EQ(red->GetCorrections().size(), 10u);
    // Ring k reaches k x 5 units out of the edge: between the reaches of
    // rings k-1 and k the colour is ring k's.
    for (int k = 1; k <= 10; ++k) {
        // The middle of the 5 unit band that ring k adds to ring k-1. Ring 1 is probed 2.5 units
        // out, at x = 197.5, and ring 10 at 47.5 units, x = 152.5. Narrower rings must lie above
        // wider ones for this to find ring k.
        const double out = 5.0 * k - 2.5;
        CM_CorrectedColor* ring = f.Correction(TopFill(*f.drawing, 200 - out, 250));
        ASSERT_NE(ring, nullptr) << "ring " << k;
        EXPECT_FLOAT_EQ(float(ring->GetAlphaFactor()), DT_EdgeSoftener::RingAlpha(10, k)) << "ring " << k;
    }
    // The widest ring reaches 10 x 5 = 50 units, so 53 units out is already empty.
    EXPECT_EQ(TopFill(*f.drawing, 200 - 53, 250), 0);
}

TEST(FeatherEdges, AnEdgeBetweenTwoSelectedAreasIsNotFeathered)
{
    Feather f;
    const CM_ColorId_t none(0);
    // Two squares that share the edge x = 200. The outline runs round the pair with its fill on
    // side 0 only, and is split at (200, 100) and (200, 200) where the colour changes. The last
    // edge has red on one side and blue on the other, which makes it the shared one.
    GR_Layer* layer = f.AddLayer(
        GR_Layer::Brush,
        {Edge({100, 100}, {200, 100}, f.red, none), Edge({200, 100}, {300, 100}, f.blue, none),
         Edge({300, 100}, {300, 200}, f.blue, none), Edge({300, 200}, {200, 200}, f.blue, none),
         Edge({200, 200}, {100, 200}, f.red, none), Edge({100, 200}, {100, 100}, f.red, none),
         Edge({200, 100}, {200, 200}, f.red, f.blue)});
    // Confirms that the seven edges really close into two filled areas. A gap or a swapped side
    // would otherwise make the later checks fail for the wrong reason.
    ASSERT_EQ(cvt::FillAt(layer, 150, 150), f.red.Value());
    ASSERT_EQ(cvt::FillAt(layer, 250, 150), f.blue.Value());
    f.SelectAreaAt(layer, 150, 150);
    // Both areas have to be selected: the edge is spared for lying between two selected areas.
    f.SelectAreaAt(layer, 250, 150);
    DT_EdgeSoftener::SoftenEdges(f.Context(), 1, 5, nullptr);
    CM_ColorId_t redRing, blueRing;
    ASSERT_TRUE(dynamic_cast<CM_Color*>(f.palette->GetColor(f.red))->FindCorrection(0.5f, redRing));
    ASSERT_TRUE(dynamic_cast<CM_Color*>(f.palette->GetColor(f.blue))->FindCorrection(0.5f, blueRing));
    // The points are 4 units either side of the shared edge, within the 5 units a ring would
    // reach, and each still shows its own area's colour.
    EXPECT_EQ(TopFill(*f.drawing, 196, 150), f.red.Value());
    EXPECT_EQ(TopFill(*f.drawing, 204, 150), f.blue.Value());
    // The outer edges are feathered as usual, each with a ring in the colour of the area it
    // bounds.
    EXPECT_EQ(TopFill(*f.drawing, 97, 150), redRing.Value());
    EXPECT_EQ(TopFill(*f.drawing, 303, 150), blueRing.Value());
}

TEST(FeatherEdges, ASecondRunReusesTheTransparentColours)
{
    Feather f;
    GR_Layer* first = f.Square(100, 100, 150, 150, f.red);
    f.SelectAreaAt(first, 125, 125);
    DT_EdgeSoftener::SoftenEdges(f.Context(), 3, 4, nullptr);
    const size_t colours = f.palette->Size();
    // A copy, not a reference, so it still holds the state after the first run when the second has
    // finished.
    const auto corrections = dynamic_cast<CM_Color*>(f.palette->GetColor(f.red))->GetCorrections();
    ASSERT_EQ(corrections.size(), 3u);
    // A run leaves its new layers selected. Without this the second run would not be limited to
    // the second square.
    f.Zone().Clear();
    GR_Layer* second = f.Square(300, 100, 350, 150, f.red);
    f.SelectAreaAt(second, 325, 125);
    DT_EdgeSoftener::SoftenEdges(f.Context(), 3, 4, nullptr);
    EXPECT_EQ(f.palette->Size(), colours);
    EXPECT_EQ(dynamic_cast<CM_Color*>(f.palette->GetColor(f.red))->GetCorrections(), corrections);
    CM_ColorId_t widest;
    // Of three rings the widest has opacity 1/4 = 0.25 and reaches 3 x 4 = 12 units. The probe 10
    // units out lies beyond ring 2's reach of 8, so only ring 3 can be there.
    ASSERT_TRUE(dynamic_cast<CM_Color*>(f.palette->GetColor(f.red))->FindCorrection(0.25f, widest));
    EXPECT_EQ(TopFill(*f.drawing, 300 - 10, 125), widest.Value());
}

TEST(FeatherEdges, ACorrectedColourIsFeatheredWithCorrectionsOfItsOriginal)
{
    Feather f;
    // A colour that is itself a correction of red, which the square is then painted with.
    auto* pale = new CM_CorrectedColor(1.0, 1.0, 1.0, 0.7, f.palette->GetCurrentStyleId(), f.palettes, f.red);
    f.palette->AddColor(pale);
    GR_Layer* area = f.Square(100, 100, 200, 200, pale->GetColorId());
    f.SelectAreaAt(area, 150, 150);
    DT_EdgeSoftener::SoftenEdges(f.Context(), 1, 5, nullptr);
    CM_ColorId_t ring;
    // The ring is found under red with the plain 0.5 of a single ring, whatever factors pale
    // carries.
    ASSERT_TRUE(dynamic_cast<CM_Color*>(f.palette->GetColor(f.red))->FindCorrection(0.5f, ring));
    // Pale must not get corrections of its own, or corrections would be chained to corrections
    // instead of hanging from the original.
    EXPECT_TRUE(pale->GetCorrections().empty());
    ASSERT_NE(f.Correction(ring.Value()), nullptr);
    EXPECT_EQ(f.Correction(ring.Value())->GetOriginalId(), f.red);
    EXPECT_EQ(TopFill(*f.drawing, 97, 150), ring.Value());
    EXPECT_EQ(TopFill(*f.drawing, 150, 150), pale->GetColorId().Value());
}

TEST(FeatherEdges, ATextureIsLeftAloneAndTheMessageShownOnce)
{
    Feather f;
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::green);
    auto* texture = new CM_Texture(f.palette->GetCurrentStyleId(), UT_String("grass"), image, true);
    f.palette->AddColor(texture);
    const CM_ColorId_t grass = texture->GetColorId();
    // Two textured squares, so that a message for each area would be told from one message for the
    // run, and a red square to show that the rest of the selection is still feathered.
    GR_Layer* a = f.Square(100, 100, 150, 150, grass);
    GR_Layer* b = f.Square(200, 100, 250, 150, grass);
    GR_Layer* plain = f.Square(300, 100, 350, 150, f.red);
    f.SelectAreaAt(a, 125, 125);
    f.SelectAreaAt(b, 225, 125);
    f.SelectAreaAt(plain, 325, 125);
    CountingMessages messages;
    UT_MsgHandlerSetter setter(&messages);
    DT_EdgeSoftener::SoftenEdges(f.Context(), 1, 5, nullptr);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], UT_String("Feather Edges does not support textures. Textured strokes were ignored."));
    EXPECT_EQ(TopFill(*f.drawing, 125, 125), grass.Value());
    EXPECT_EQ(TopFill(*f.drawing, 225, 125), grass.Value());
    // Three units outside the first textured square, where a ring would be if textures were
    // feathered.
    EXPECT_EQ(TopFill(*f.drawing, 97, 125), 0);
    CM_ColorId_t ring;
    ASSERT_TRUE(dynamic_cast<CM_Color*>(f.palette->GetColor(f.red))->FindCorrection(0.5f, ring));
    EXPECT_EQ(TopFill(*f.drawing, 297, 125), ring.Value());
}

TEST(FeatherEdges, OneUndoRemovesRingsAndAddedColoursByteForByte)
{
    Feather f;
    GR_Layer* area = f.Square(100, 100, 200, 200, f.red);
    f.SelectAreaAt(area, 150, 150);
    // The records are taken just before the run, after the drawing and the selection are set up,
    // so undo has to bring back exactly this state.
    const auto drawingBefore = StoredDrawingRecord(*f.drawing);
    const auto palettesBefore = PaletteRecord(*f.palettes);
    DT_EdgeSoftener::SoftenEdges(f.Context(), 3, 5, nullptr);
    const auto drawingAfter = StoredDrawingRecord(*f.drawing);
    const auto palettesAfter = PaletteRecord(*f.palettes);
    // Guards the checks below: had the run left the palettes unchanged, undo would appear to
    // restore them without doing anything.
    EXPECT_FALSE(palettesAfter == palettesBefore);
    ASSERT_TRUE(f.t.Undo().Undo());
    EXPECT_TRUE(StoredDrawingRecord(*f.drawing) == drawingBefore);
    EXPECT_TRUE(PaletteRecord(*f.palettes) == palettesBefore);
    // Asks red for its list directly as well, so the corrections must be gone from the colour
    // object in memory and not just from the stored bytes.
    EXPECT_TRUE(dynamic_cast<CM_Color*>(f.palette->GetColor(f.red))->GetCorrections().empty());
    ASSERT_TRUE(f.t.Undo().Redo());
    // Redo is held to the bytes of the first run, so it may not build rings or colours that are
    // merely similar.
    EXPECT_TRUE(StoredDrawingRecord(*f.drawing) == drawingAfter);
    EXPECT_TRUE(PaletteRecord(*f.palettes) == palettesAfter);
    EXPECT_EQ(dynamic_cast<CM_Color*>(f.palette->GetColor(f.red))->GetCorrections().size(), 3u);
}

// A cancel at each step: the drawing, the palettes and both lists stay.
class FeatherCancel : public testing::TestWithParam<unsigned> {};

// The parameter is the progress position from which Cancelled answers true, so each value stops
// the same three ring run at a different stage of its work.
TEST_P(FeatherCancel, LeavesDrawingPalettesAndBothUndoListsAsTheyWere)
{
    Feather f;
    GR_Layer* area = f.Square(100, 100, 200, 200, f.red);
    // An earlier step undone: the redo list holds it.
    f.Square(400, 400, 420, 420, f.blue);
    // Puts one square into a step named "Earlier", which is then undone. Committing a new step
    // normally empties a redo list, so finding "Earlier" still there after the cancel shows that
    // the run neither added a step nor cleared the list on its way out.
    f.t.Undo().OpenUndoMark();
    f.Context().BeginUndo(UT_String("Earlier"));
    GR_Layer* extra = f.Square(500, 500, 520, 520, f.blue);
    f.Context().EndUndo();
    f.t.Undo().CloseUndoMark(UT_String("Earlier"));
    ASSERT_NE(extra, nullptr);
    ASSERT_TRUE(f.t.Undo().Undo());
    ASSERT_EQ(f.t.Undo().GetRedoLabel(), UT_String("Earlier"));
    f.SelectAreaAt(area, 150, 150);
    const auto drawingBefore = StoredDrawingRecord(*f.drawing);
    const auto palettesBefore = PaletteRecord(*f.palettes);
    // Counted after the undo, so both numbers describe the lists as the cancelled run finds them.
    const size_t undoCount = f.t.Undo().GetUndoCount();
    const size_t redoCount = f.t.Undo().GetRedoCount();

    CancellingProgress progress(GetParam());
    DT_EdgeSoftener::SoftenEdges(f.Context(), 3, 5, &progress);

    EXPECT_TRUE(StoredDrawingRecord(*f.drawing) == drawingBefore);
    EXPECT_TRUE(PaletteRecord(*f.palettes) == palettesBefore);
    EXPECT_TRUE(dynamic_cast<CM_Color*>(f.palette->GetColor(f.red))->GetCorrections().empty());
    EXPECT_EQ(f.t.Undo().GetUndoCount(), undoCount);
    EXPECT_EQ(f.t.Undo().GetRedoCount(), redoCount);
    EXPECT_EQ(f.t.Undo().GetRedoLabel(), UT_String("Earlier"));
    // A mark left open would gather later edits into the cancelled run's step.
    EXPECT_FALSE(f.t.Undo().IsUndoMarkOpen());
}

// 0 is cancelled from the very start; 1, 2 and 3 let that many steps pass first, so that later
// values leave more work to be taken back.
INSTANTIATE_TEST_SUITE_P(Steps, FeatherCancel, testing::Values(0u, 1u, 2u, 3u));

} // namespace
