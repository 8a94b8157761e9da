// The drawing factory lent to drawing importers: its operations, and the
// drawings of the test plug-in placed into cells and new elements, each
// import undone and redone by the project's stored bytes.
#include "ImportTestSupport.h"

#include "import/plugins/IM_DrawingFactoryImpl.h"

#include "support/TempDir.h"
#include "support/UndoRoundTrip.h"

#include "document/colour/CM_Palette.h"
#include "vector/graphics/GR_Color.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using Factory = IM_DrawingFactoryImpl;

// Looks the importer up by the file extension "vzsk", which is why the test files are written with
// that ending. The result can be null when no importer answers to it, so `import` and the palette
// test check it before use.
SDK_DrawingImporter* sketchImporter()
{
    return IM_FrameworkImpl::GetInstance()->GetDrawingImporterFor(UT_String("vzsk"));
}

class DrawingFactory : public ::testing::Test, public ImportProject {
protected:
    // The palettes are reached through a static accessor, so their undo state is not tied to one
    // fixture object. It is reset here because this body runs before the `ImportProject` base is
    // torn down.
    ~DrawingFactory() override { palettes()->ResetUndoRedo(); }

    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = m_tmp.file(name);
        // The stream is a temporary, so it is flushed and closed at the end of this statement. The
        // file is therefore complete before the path is handed to an importer.
        std::ofstream(path) << text;
        return path;
    }

    // Names of the scene's elements in their order.
    std::vector<std::string> elementNames() const
    {
        std::vector<std::string> out;
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        for (int i = 0; i < order->GetVisibleSize(AS_COVisIdx::AllGroup); ++i)
            if (AS_DopeSheetLevelObj* level = scene->GetLevelPtr(order->GetVisibleLevelId(AS_COVisIdx::AllGroup, i)))
                out.push_back(level->GetLevelName().ToQString().toStdString());
        return out;
    }

    // One file through the plug-in into the project as one undo step.
    int import(const std::string& path, bool multiLayer, AS_CellIterator& at, UT_Progress* progress = nullptr)
    {
        SDK_DrawingImporter* importer = sketchImporter();
        EXPECT_NE(importer, nullptr);
        // `EXPECT_NE` only records the failure and carries on, and an `ASSERT` cannot be used in a
        // function that returns a value. This return keeps the null importer from being called
        // below.
        if (!importer)
            return -100;
        // The mark is opened before the plug-in runs, because reading the file can already add
        // palettes and colours. Those changes and the inserted cells then fall into the same undo
        // step.
        Undo().OpenUndoMark();
        std::set<SDK_MessageHandler::UnsupportedFeature> collected;
        framework()->GetMessageHandlerImpl()->Reset(collected);
        int result;
        {
            // The adapter ties the importer to `progress` for the length of the read. It is
            // declared before the factory, so it is destroyed after it, and both are gone before
            // the undo step is closed.
            IM_CancellationAdapter adapter(importer, progress);
            Factory factory(multiLayer, progress);
            // The result is kept but does not decide what follows: the drawings made so far are
            // placed even after a cancelled or failed read. The last two tests depend on this.
            result = importer->Import(MakeFileSpec(path), factory);
            const Factory::Results results = factory.TakeResults();
            // `at` is passed on by reference and moves past what was inserted. One page placed
            // from frame 0 leaves it at frame 1, which callers read back.
            Factory::InsertDrawings(project.get(), at, results);
        }
        // Comes after the factory is gone and before the mark is closed. The other tests that
        // import by hand keep the same order.
        palettes()->ResetUndoRedo();
        Undo().CloseUndoMark(UT_String("Import"));
        return result;
    }

    TestTempDir m_tmp;
};

TEST_F(DrawingFactory, OperationTable)
{
    Factory f(false, nullptr);
    EXPECT_EQ(f.GetModelWidth(), 2500.0);
    EXPECT_EQ(f.GetRoundingQuantum(), 1.0 / 1024.0);
    EXPECT_FALSE(f.MultiLayerEnabled());
    EXPECT_TRUE(f.getModelBox().empty) << "no drawing open";
    EXPECT_EQ(f.GetFramework(), framework());

    // Side rules: SetCurrentColor takes side 1 as the second and every other
    // value as the first; setCurrentShader and getCurrentColor take 0 as the
    // first and every other value as the second.
    SDK_ShaderID* eraser = f.createEraser();
    // The order of creation matters: the eraser is made first and the clip shader second, and
    // their colour ids are expected to be 1 and 2 further down.
    SDK_ShaderID* clip = f.createClipShader();
    ASSERT_NE(eraser, nullptr);
    struct SideCase {
        int side;
        int setColourSlot;
        int shaderSlot;
    };
    // Each row reads side, slot written by SetCurrentColor, slot written by setCurrentShader. For
    // side 5 the eraser goes to slot 1 and slot 0 stays null; later, with both slots holding the
    // clip shader, the null colour empties slot 0 and slot 1 keeps the clip.
    for (const SideCase& c : {SideCase{0, 0, 0}, SideCase{1, 1, 1}, SideCase{5, 0, 1}, SideCase{-1, 0, 1}}) {
        SCOPED_TRACE(c.side);
        const auto side = static_cast<SDK_DrawingFactory::StrokeSide>(c.side);
        // Both slots are emptied first, using the two regular sides, so that the slot the tested
        // side must leave alone can be recognised by its null.
        f.setCurrentShader(SDK_DrawingFactory::kSide0, nullptr);
        f.setCurrentShader(SDK_DrawingFactory::kSide1, nullptr);
        f.setCurrentShader(side, eraser);
        // The SDK handle is the address of the GR_Color under another type, so comparing pointers
        // shows that the very same object was stored and not an equal one.
        EXPECT_EQ(f.GetStrokeData().GetColor(c.shaderSlot).get(), reinterpret_cast<GR_Color*>(eraser));
        EXPECT_EQ(f.GetStrokeData().GetColor(1 - c.shaderSlot).get(), nullptr);
        EXPECT_EQ(f.getCurrentColor(side), eraser);
        // Both slots are filled before the null colour is set. If they were still null, clearing
        // one of them would leave nothing to see.
        f.setCurrentShader(SDK_DrawingFactory::kSide0, clip);
        f.setCurrentShader(SDK_DrawingFactory::kSide1, clip);
        f.SetCurrentColor(side, static_cast<const SDK_ColorID*>(nullptr));
        EXPECT_EQ(f.GetStrokeData().GetColor(c.setColourSlot).get(), nullptr);
        EXPECT_EQ(f.GetStrokeData().GetColor(1 - c.setColourSlot).get(), reinterpret_cast<GR_Color*>(clip));
    }
    EXPECT_EQ(reinterpret_cast<GR_Color*>(eraser)->GetColorID(), CM_ColorId_t(1));
    EXPECT_EQ(reinterpret_cast<GR_Color*>(clip)->GetColorID(), CM_ColorId_t(2));

    // Line style: 0 to 4 taken, 7 ignored; a null colour is id -1.
    f.SetCurrentStrokeStyle(static_cast<SDK_DrawingFactory::StrokeStyle>(3));
    // The refused 7 must leave the 3 from the line before in place, not fall back to a default.
    // changeLineStyle, tested further down, does let 7 through.
    f.SetCurrentStrokeStyle(static_cast<SDK_DrawingFactory::StrokeStyle>(7));
    EXPECT_EQ(f.GetStrokeData().GetLineStyle().GetLineType(), 3);
    f.SetCurrentStrokeColor(nullptr);
    EXPECT_EQ(f.GetStrokeData().GetLineStyle().GetColorID(), CM_ColorId_t(-1));
    f.SetCurrentStrokeWidth(4.5f);
    EXPECT_EQ(f.GetStrokeData().GetLineStyle().GetRawThickness(), 4.5f);

    // closePath: too short, or ending where it starts: false and open.
    f.clearStrokeData();
    f.AppendPoint({1, 1}, true);
    EXPECT_FALSE(f.closePath());
    f.AppendPoint({5, 1}, false);
    // The third point falls on the first, (1, 1), so the path already ends where it starts.
    // closePath refuses it and must neither add nor drop a point, hence the count of 3 below.
    f.AppendPoint({1, 1}, true);
    EXPECT_FALSE(f.closePath());
    EXPECT_EQ(f.GetStrokeData().GetPath().GetNumPoints(), 3u) << "left as it was";
    f.clearStrokeData();
    EXPECT_EQ(f.GetStrokeData().GetPath().GetNumPoints(), 0u);
    // This path starts at (1, 1) and ends at (5, 5), so there is a gap to close.
    f.AppendPoint({1, 1}, true);
    f.AppendPoint({5, 1}, true);
    f.AppendPoint({5, 5}, true);
    EXPECT_FALSE(f.GetStrokeData().GetPath().IsClosed());
    EXPECT_TRUE(f.closePath());
    EXPECT_TRUE(f.GetStrokeData().GetPath().IsClosed());
    const GR_BezierPath2d& closed = f.GetStrokeData().GetPath();
    // Before closing, the last point had x = 5. An x of 1 shows that the path was led back to its
    // starting point and not merely flagged as closed.
    EXPECT_EQ(closed.GetPoint(closed.GetNumPoints() - 1).x, 1.0);

    // A drawing without a layer is deleted: its list stays empty.
    f.BeginDrawing();
    SDK_box box = f.getModelBox();
    EXPECT_TRUE(box.empty);
    f.EndDrawing(nullptr);
    f.EndLayer(nullptr); // not multi-layer: nothing
    // The drawing still takes its place in the results although nothing is in it. Results
    // therefore stay in step with the drawings begun, and an empty page shows up as an empty list.
    ASSERT_EQ(f.GetResults().size(), 1u);
    EXPECT_TRUE(f.GetResults()[0].empty());

    // AddStroke: count 1 adds nothing; runs between knots become control points.
    f.BeginDrawing();
    // The argument comes back as the layer's type, so 5 is used to tell it from the 0 that a null
    // layer gives.
    SDK_LayerID* layer = f.createLayerAbove(5);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(f.getLayerType(layer), 5);
    EXPECT_EQ(f.getLayerType(nullptr), 0);
    // A cutting line is cleaned away at the end of its batch, and its layer,
    // left empty, with it: the handle of that layer is refused afterwards,
    // not followed.
    f.SetCurrentStrokeStyle(SDK_DrawingFactory::kStyle1);
    SDK_Point line[] = {{0, 0}, {10, 10}};
    const int two[] = {0, 1};
    EXPECT_EQ(f.AddStroke(layer, 2, two, line), nullptr);
    EXPECT_EQ(f.getNumLayer(), 0);
    EXPECT_EQ(f.AddStroke(layer, 2, two, line), nullptr);
    EXPECT_EQ(f.getFirstStroke(layer), nullptr);
    // A new layer is needed because the earlier handle is now refused. The colour, style and width
    // set next are the current ones that the following AddStroke picks up.
    layer = f.createLayerAbove(0);
    SDK_Palette* palette = palettes()->FindOrAddPalette("Ops");
    f.SetCurrentStrokeColor(palettes()->FindOrAddColor(palette, SDK_RGBA_Base<unsigned char>{0, 0, 0, 255}));
    f.SetCurrentStrokeStyle(SDK_DrawingFactory::kStyle4);
    f.SetCurrentStrokeWidth(2.0f);
    SDK_Point points[] = {{100, 100}, {150, 50}, {200, 100}, {250, 150}, {300, 100}};
    // Knots are indexes into `points`. Points 0, 2 and 4 lie on the curve, at x = 100, 200 and
    // 300, while points 1 and 3 become control points. That gives the 5 points and 3 points on the
    // curve expected below.
    const int knots[] = {0, 2, 4};
    EXPECT_EQ(f.AddStroke(layer, 1, knots, points), nullptr);
    EXPECT_EQ(f.getFirstStroke(layer), nullptr);
    SDK_StrokeID* stroke = f.AddStroke(layer, 3, knots, points);
    ASSERT_NE(stroke, nullptr);
    EXPECT_EQ(f.GetStrokeData().GetPath().GetNumPoints(), 5u);
    EXPECT_EQ(f.GetStrokeData().GetPath().GetNumPointsOnCurve(), 3u);
    EXPECT_EQ(f.getFirstStroke(layer), stroke);
    EXPECT_EQ(f.getNextStroke(layer, stroke), nullptr);
    EXPECT_EQ(f.getNumLayer(), 1);
    EXPECT_EQ(f.getDrawingLayer(0), layer);
    EXPECT_EQ(f.getDrawingLayer(1), nullptr);
    // The bounds are compared with <= and >= because the line has a width of 2, so the box may
    // reach a little beyond the outer points at x = 100 and x = 300.
    box = f.getModelBox();
    EXPECT_FALSE(box.empty);
    EXPECT_LE(box.x0, 100.0f);
    EXPECT_GE(box.x1, 300.0f);

    // changeLineStyle passes any value through, colour 0 and width 1.
    f.changeLineStyle(stroke, static_cast<SDK_DrawingFactory::StrokeStyle>(7));
    // Loads the stroke's own data into the factory's current stroke data, which is what the checks
    // read. Without this call they would still see the style 4 and width 2 set earlier.
    f.getStrokeData(stroke);
    EXPECT_EQ(f.GetStrokeData().GetLineStyle().GetLineType(), 7);
    EXPECT_EQ(f.GetStrokeData().GetLineStyle().GetColorID(), CM_ColorId_t(0));
    EXPECT_EQ(f.GetStrokeData().GetLineStyle().GetRawThickness(), 1.0f);
    f.setShader(stroke, SDK_DrawingFactory::kSide1, eraser);
    f.getStrokeData(stroke);
    EXPECT_EQ(f.GetStrokeData().GetColor(1).get(), reinterpret_cast<GR_Color*>(eraser));
    f.EndDrawing(nullptr);
    // The second list holds a single entry marked as the whole drawing, because this factory was
    // made without multi-layer. The next test shows the other case, with one unmarked entry for
    // each layer.
    ASSERT_EQ(f.GetResults().size(), 2u);
    EXPECT_EQ(f.GetResults()[1].size(), 1u);
    EXPECT_TRUE(f.GetResults()[1].front().first.wholeDrawing);
    EXPECT_EQ(f.GetDrawingsBegun(), 2);

    // The shaders outlive everything that referred to them until the factory goes.
    f.setCurrentShader(SDK_DrawingFactory::kSide0, nullptr);
    f.setCurrentShader(SDK_DrawingFactory::kSide1, nullptr);
    EXPECT_EQ(f.createShaderWith(static_cast<const SDK_ColorID*>(nullptr)), nullptr);
    EXPECT_EQ(f.GetShaderCount(), 3u);
    EXPECT_EQ(reinterpret_cast<GR_Color*>(eraser)->GetColorID(), CM_ColorId_t(1));
}

TEST_F(DrawingFactory, MultiLayerDrawingsInLayerOrderAndAnEmptyLayerDropped)
{
    Factory f(true, nullptr);
    EXPECT_TRUE(f.MultiLayerEnabled());
    f.BeginDrawing();
    // Names are passed as zero-terminated arrays of 16-bit characters, so the closing 0 is part of
    // the data.
    const unsigned short a[] = {'a', 0}, b[] = {'b', 0};
    for (const unsigned short* name : {a, b}) {
        f.BeginLayer();
        SDK_LayerID* layer = f.createLayerAbove(0);
        SDK_Point pts[] = {{0, 0}, {100, 100}};
        const int k[] = {0, 1};
        f.SetCurrentStrokeStyle(SDK_DrawingFactory::kStyle4);
        f.SetCurrentStrokeWidth(3.0f);
        f.AddStroke(layer, 2, k, pts); // outside a batch: carried out at once
        f.EndLayer(name);
    }
    f.BeginLayer();
    f.EndLayer(a); // no layer: dropped
    f.EndDrawing(b);  // nothing open: nothing
    // One drawing gives one list, and that list has an entry for each layer that held something.
    // The third layer was begun and ended without createLayerAbove, so two entries remain, in the
    // order they were ended.
    ASSERT_EQ(f.GetResults().size(), 1u);
    ASSERT_EQ(f.GetResults()[0].size(), 2u);
    EXPECT_EQ(f.GetResults()[0].front().first.name, UT_String(a));
    EXPECT_FALSE(f.GetResults()[0].front().first.wholeDrawing);
    EXPECT_EQ(f.GetResults()[0].back().first.name, UT_String(b));
}

// One page with three layers, coloured from a palette that the script names itself. It ends with a
// newline so that the palette test can append further commands directly after it.
const char* kPageLayers = R"(palette Sketch Import
colour ink 10 20 30 255
colour red 220 30 30 255
page
layer
line 4 3 ink
stroke 100 100 400 100 400 300
endlayer L1
layer
fill 0 red
stroke 600 600 900 600 900 900 600 900 600 600
endlayer L2
layer
line 4 2 red
path close 1 50 50 0 80 20 1 120 50 1 120 120
endlayer L3
endpage P1
)";

// The names follow from the element's name and the shape of the file. Several layers on one page
// give "(layer)", several pages with several layers "(p.page-layer)", and several pages of one
// layer "(p.page)". Without multi-layer the pages go into Walk itself and its name stays.
TEST(DrawingFactoryNames, ElementNamesFromWalk)
{
    TestTempDir tmp;
    const std::string twoPagesTwoLayers = std::string("colour ink 1 2 3 255\n") +
                                          "page\nlayer\nline 4 3 ink\nstroke 0 0 100 100\nendlayer\n"
                                          "layer\nline 4 3 ink\nstroke 0 100 100 0\nendlayer\nendpage\n"
                                          "page\nlayer\nline 4 3 ink\nstroke 10 0 100 100\nendlayer\n"
                                          "layer\nline 4 3 ink\nstroke 10 100 100 0\nendlayer\nendpage\n";
    const std::string twoPagesOneLayer = std::string("colour ink 1 2 3 255\n") +
                                         "page\nlayer\nline 4 3 ink\nstroke 0 0 100 100\nendlayer\nendpage\n"
                                         "page\nlayer\nline 4 3 ink\nstroke 10 0 100 100\nendlayer\nendpage\n";
    // `frameAfter` is where the cell iterator must stand after the import. It grows with the pages
    // and not with the layers: three layers on one page move it by 1, two pages by 2.
    struct Case {
        const char* name;
        std::string text;
        bool multiLayer;
        std::vector<std::string> elements;
        int frameAfter;
    };
    const std::vector<Case> cases = {
        {"one page, three layers", kPageLayers, true, {"Walk (1)", "Walk (2)", "Walk (3)"}, 1},
        {"two pages, two layers each",
         twoPagesTwoLayers,
         true,
         {"Walk (p.1-1)", "Walk (p.1-2)", "Walk (p.2-1)", "Walk (p.2-2)"},
         2},
        {"two pages, one layer each", twoPagesOneLayer, true, {"Walk (p.1)", "Walk (p.2)"}, 2},
        {"two pages without layers", twoPagesOneLayer, false, {"Walk"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own project, so the elements and cells of one case cannot affect the
        // names or frames expected in the next.
        ImportProject fresh;
        UndoRoundTrip trip(*fresh.project, fresh.Counters());
        // Supplies the bytes by which the round trip compares the project's states, here
        // everything the project would store.
        trip.SetStore([&] {
            const QByteArray b = fresh.StoredAll();
            return UndoRoundTrip::Bytes(b.begin(), b.end());
        });
        const std::string path = tmp.file("case.vzsk");
        std::ofstream(path) << c.text;
        AS_CellIterator at = fresh.At(0);
        int result = -1;
        UndoRoundTripHooks hooks;
        hooks.afterDo = [&] {
            std::vector<std::string> names;
            AS_SPCompositionOrder* order = fresh.scene->GetSPCompositionOrder();
            for (int i = 0; i < order->GetVisibleSize(AS_COVisIdx::AllGroup); ++i) {
                AS_DopeSheetLevelObj* level =
                    fresh.scene->GetLevelPtr(order->GetVisibleLevelId(AS_COVisIdx::AllGroup, i));
                // The cast gives null both for a missing level and for a level of another kind, so
                // only drawing elements are compared with the expected names.
                if (dynamic_cast<AS_DrawingLevelObj*>(level))
                    names.push_back(level->GetLevelName().ToQString().toStdString());
            }
            EXPECT_EQ(names, c.elements);
            EXPECT_EQ(at.GetCurrentFrame(), c.frameAfter);
            // The old drawing of Walk moved down below what was inserted.
            if (!c.multiLayer) {
                // Two pages placed from frame 0 fill frames 0 and 1 and push the old drawing to
                // frame 2, so neighbouring cells must differ.
                EXPECT_NE(fresh.walk->GetCellDrawingId(0u), fresh.walk->GetCellDrawingId(1u));
                EXPECT_NE(fresh.walk->GetCellDrawingId(1u), fresh.walk->GetCellDrawingId(2u));
            }
        };
        // Deleted elements leave the record as a save does.
        hooks.afterUndo = [&] {
            // Undo leaves the added elements behind as deleted ones. They are purged in every dope
            // sheet before the bytes are compared, since otherwise they could still show in the
            // stored project.
            for (CDopeSheetObj* each : fresh.project->GetDopeSheetOrder())
                each->PurgeDeletedLevels();
        };
        const UndoRoundTrip::Result r = trip.Run([&] {
            fresh.Undo().OpenUndoMark();
            {
                // The factory gets its own scope so that it is destroyed before the palettes are
                // reset and the undo step is closed, as in the fixture's `import`.
                Factory factory(c.multiLayer, nullptr);
                result = sketchImporter()->Import(MakeFileSpec(path), factory);
                Factory::InsertDrawings(fresh.project.get(), at, factory.TakeResults());
            }
            ImportProject::palettes()->ResetUndoRedo();
            fresh.Undo().CloseUndoMark(UT_String("Import"));
        }, hooks);
        EXPECT_EQ(result, 1);
        // Makes sure the import changed the stored bytes at all; an import that did nothing would
        // pass the undo comparison without proving anything.
        EXPECT_NE(r.done, r.before);
    }
}

TEST_F(DrawingFactory, PlugInColoursShadersAndWarnings)
{
    // The shared script brings the first page and the colours ink and red. The text added here
    // brings a gradient, a texture and a second page that uses them along with the eraser and clip
    // shaders.
    const std::string path = write("look.vzsk", std::string(kPageLayers) + R"(gradient g 0 2 0 255 0 0 255 1 0 0 255 255
texture t 2 1 1 255 255 255 255 0 0 0 255
page
layer
fill 0 g 1 0 0 1 10 20
stroke 0 0 500 0 500 500 0 0
fill 1 t 2 0 0 2 0 0
stroke 600 0 900 0 900 300 600 0
eraser 0
stroke 0 600 300 600 300 900 0 600
clip 1
stroke 600 600 900 600 600 900
endlayer
endpage
warn 3
warn 0
warn 42
message hello there
)");
    AS_CellIterator at = At(0);
    // Counted beforehand so that the check is on one palette being added, whatever palettes are
    // already there.
    const size_t palettesBefore = paletteList()->GetNumberOfPalettes();
    int result = 0;
    UT_String report;
    int count = 0;
    SDK_DrawingImporter* importer = sketchImporter();
    ASSERT_NE(importer, nullptr);
    UndoRoundTrip trip(*project, Counters());
    trip.SetStore([this] {
        const QByteArray b = StoredAll();
        return UndoRoundTrip::Bytes(b.begin(), b.end());
    });
    UndoRoundTripHooks hooks;
    hooks.afterDo = [&] {
        // The palette named in the file: two colours, a gradient, a texture.
        CM_Palette* made = paletteList()->GetPaletteByName(UT_String("Sketch Import"));
        // Inside a lambda, a failed `ASSERT` leaves only the lambda and not the test. It still
        // keeps the null palette from being used below.
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(paletteList()->GetNumberOfPalettes(), palettesBefore + 1);
        // The four are ink, red, g and t. The eraser and clip shaders used on the second page do
        // not become palette colours.
        ASSERT_EQ(made->Size(), 4u);
        EXPECT_EQ(made->GetColors()[3]->GetKindOfColor(), 1);
        // Two pages: two frames of Walk, the old drawing after them.
        EXPECT_EQ(at.GetCurrentFrame(), 2);
    };
    hooks.afterUndo = [&] {
        // The palette was created while the file was being read, so its absence here shows that
        // the read belongs to the same undo step as the placed drawings.
        EXPECT_EQ(paletteList()->GetPaletteByName(UT_String("Sketch Import")), nullptr);
    };
    const UndoRoundTrip::Result r = trip.Run([&] {
        Undo().OpenUndoMark();
        std::set<SDK_MessageHandler::UnsupportedFeature> collected;
        framework()->GetMessageHandlerImpl()->Reset(collected);
        {
            Factory factory(false, nullptr);
            result = importer->Import(MakeFileSpec(path), factory);
            // The report has to be fetched before the handler is reset at the end of this step. It
            // is kept in outer variables because it is checked after the round trip.
            framework()->GetMessageHandlerImpl()->GetReport(report, count);
            // Only the `message` line counts here; the three `warn` lines go into the report of
            // unsupported features instead.
            EXPECT_EQ(framework()->GetMessageHandlerImpl()->GetMessages().size(), 1u);
            Factory::InsertDrawings(project.get(), at, factory.TakeResults());
        }
        palettes()->ResetUndoRedo();
        Undo().CloseUndoMark(UT_String("Import"));
        // The handler belongs to the framework's single instance, so its contents would otherwise
        // still be there for whichever test runs next.
        framework()->GetMessageHandlerImpl()->Reset(collected);
    }, hooks);
    EXPECT_NE(r.done, r.before);
    EXPECT_EQ(result, 1);
    // The file gives three warnings, but only two features are counted and named in the report.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(report.ToQString().toStdString(), "\nUnsupported Features:\nText\nSet Line Join Type\n\n");
}

TEST_F(DrawingFactory, CancellingTheSlowFileReachesThePlugInAndKeepsWhatItMade)
{
    // The slow command stands between two strokes. A cancel during it leaves the first stroke
    // drawn and the second never reached, which is what the stroke count at the end checks.
    const std::string path = write("slow.vzsk", "colour ink 0 0 0 255\npage\nlayer\nline 4 3 ink\n"
                                                "stroke 0 0 100 100\nslow 1000\nstroke 0 100 100 0\n"
                                                "endlayer\nendpage\n");
    // Scripted to cancel at the fifth poll, so the test does not depend on timing.
    ScriptedProgress progress(5);
    AS_CellIterator at = At(0);
    const DopeSheetDrawingId old = walk->GetCellDrawingId(0u);
    std::set<SDK_MessageHandler::UnsupportedFeature> collected;
    framework()->GetMessageHandlerImpl()->Reset(collected);
    const int result = import(path, false, at, &progress);
    EXPECT_EQ(result, 0) << "a cancelled read still counts as read";
    EXPECT_EQ(progress.pumps, 5) << "the plug-in polled until the cancel";
    std::vector<std::string> notes;
    for (const auto& m : framework()->GetMessageHandlerImpl()->GetMessages())
        notes.push_back(m.second.ToQString().toStdString());
    EXPECT_EQ(notes, std::vector<std::string>{"cancelled after 5 polls: flag 1, poll 1"});
    framework()->GetMessageHandlerImpl()->Reset(collected);
    // The page as far as it went: one drawing with the first stroke, in frame 0.
    EXPECT_NE(walk->GetCellDrawingId(0u), old);
    // The old drawing moved down by exactly one frame, so the interrupted page was inserted and
    // did not replace it.
    EXPECT_EQ(walk->GetCellDrawingId(1u), old);
    AS_DopeSheetDrawingObj* cell = walk->GetDrawing(walk->GetCellDrawingId(0u));
    ASSERT_NE(cell, nullptr);
    auto* art = dynamic_cast<GR_VectorDrawingObj*>(cell->GetLoadedDrawingObj());
    ASSERT_NE(art, nullptr);
    // This must stop the test on failure, because layer 0 is fetched on the next line.
    ASSERT_EQ(art->GetLayerCount(), 1);
    EXPECT_EQ(art->GetLayerAt(0u)->GetStrokes().size(), 1u);
}

TEST_F(DrawingFactory, AFailedReadStillPlacesWhatItMade)
{
    // The page is complete before the `fail` command, so one finished drawing exists when the
    // importer reports its error.
    const std::string path = write("fail.vzsk", "colour ink 0 0 0 255\npage\nlayer\nline 4 3 ink\n"
                                                "stroke 0 0 100 100\nendlayer\nendpage\nfail\n");
    AS_CellIterator at = At(0);
    const DopeSheetDrawingId old = walk->GetCellDrawingId(0u);
    EXPECT_LT(import(path, false, at), 0);
    EXPECT_NE(walk->GetCellDrawingId(0u), old);
    // One page was placed from frame 0, so the iterator advanced to 1 even though the read
    // returned an error.
    EXPECT_EQ(at.GetCurrentFrame(), 1);
    // No file was written under this name, so the importer must answer with a negative result here
    // too.
    EXPECT_LT(import(m_tmp.file("missing.vzsk"), false, at), 0);
}

} // namespace
