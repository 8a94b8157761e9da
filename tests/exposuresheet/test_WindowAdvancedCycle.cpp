// The advanced-cycle dialog over a real element of named drawings: the counts
// as the user sets the ends, exposures and loops; the name lookup; both
// previews rendered; OK as one undo step whose undo and redo give back the
// scene's stored bytes.
#include "DialogTestSupport.h"
#include "document/MediaTestSupport.h"
#include "render/RenderHelpers.h"
#include "sheetcommands/CellTestSupport.h"

#include "document/media/AS_MediaLinkLevelObj.h"
#include "exposuresheet/dialogs/DS_AdvancedColumnateDlg.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>
#include <QSlider>

namespace {

using Cells = std::vector<std::string>;

// Holds one element with three drawings, each filled with its own colour. Sorted by name, A, B and
// C sit at slider indices 0, 1 and 2, which is what the numbers passed to Slide and compared with
// slider values mean. Each test builds its own dialog, collects the widgets with Find and acts as
// the user inside the callback given to Run.
class WindowAdvancedCycle : public DialogTest, public CellScene {
protected:
    WindowAdvancedCycle()
    {
        walk = AddVector("Walk");
        // Made out of order: the dialog lists them sorted.
        Named(walk, "C", CM_Rgba(30, 30, 220, 255));
        Named(walk, "A", CM_Rgba(220, 30, 30, 255));
        Named(walk, "B", CM_Rgba(30, 220, 30, 255));
        // Frames 0 to 2 show A, 3 to 5 show B, 6 to 9 show C, and 10 and 11 show A again. The
        // expected cell lists further down are this row with the dialog's run written over it or
        // inserted into it.
        Lay(walk, 0, {"A", "A", "A", "B", "B", "B", "C", "C", "C", "C", "A", "A"});
        spy.Clear();
    }

    // A drawing of that name whose art is a square filled with its own colour.
    void Named(AS_DrawingLevelObj* level, const char* name, const CM_Rgba& colour)
    {
        // The first call makes the palette and the later calls add their colours to the same one.
        if (palette == nullptr)
            palette = project->GetMainPaletteList()->CreateNewPalette(UT_String("P"), UT_String("s"));
        const CM_Color* fill = rt::AddColour(palette, colour);
        const DopeSheetDrawingId id = level->CreateDrawing(UT_String(name));
        AS_DopeSheetDrawingObj* drawing = level->GetDrawing(id);
        drawing->CreateDrawing();
        auto* art = dynamic_cast<GR_VectorDrawingObj*>(drawing->GetDrawingObj());
        // ASSERT macros need a function that returns void, and they leave only that function.
        // After a failure here the constructor still goes on to the next drawing.
        ASSERT_NE(art, nullptr);
        auto* layer = new GR_Layer(art, GR_Layer::General);
        art->InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
        // The ring is 300 wide and 200 high around the origin, so the point (0, 0) used next lies
        // inside the face it closes.
        rt::AddRing(layer, {{-150, -100}, {150, -100}, {150, 100}, {-150, 100}});
        const GR_Contour* face = rt::FaceAt(layer, GR_Point2d(0, 0));
        ASSERT_NE(face, nullptr);
        // FaceAt hands out a const contour, so the cast is needed to fill it. The contour refers
        // to the colour by its id, which is why the palette entry has to be made first.
        const_cast<GR_Contour*>(face)->SetContourColor(GR_Color::CreateWith(fill->GetColorId()));
    }

    // Borrowed pointers to the dialog's own widgets, usable as long as the dialog object lives.
    // That includes the time after Run has returned, when some tests still read the previews.
    struct Controls {
        QSlider *from, *to;
        QLineEdit *fromName, *toName, *each, *last, *loops, *frames;
        QLabel *fromPreview, *toPreview, *fromMedia;
    };
    Controls Find(DS_AdvancedColumnateDlg& dlg)
    {
        // The values fill Controls by position. Swapping two entries of the same widget type would
        // still compile and make the tests drive the wrong field, so keep this order equal to the
        // declaration.
        return {Child<QSlider>(dlg, "m_fromSlider"),       Child<QSlider>(dlg, "m_toSlider"),
                Child<QLineEdit>(dlg, "m_fromNameEdit"),   Child<QLineEdit>(dlg, "m_toNameEdit"),
                Child<QLineEdit>(dlg, "m_exposeEachEdit"), Child<QLineEdit>(dlg, "m_exposeLastEdit"),
                Child<QLineEdit>(dlg, "m_loopCountEdit"),  Child<QLineEdit>(dlg, "m_frameCountEdit"),
                Child<QLabel>(dlg, "m_fromPreviewLabel"),  Child<QLabel>(dlg, "m_toPreviewLabel"),
                Child<QLabel>(dlg, "m_fromMediaLabel")};
    }
    // Types the text and commits it with Return. Retype alone leaves the text pending, which some
    // tests do on purpose.
    static void Enter(QLineEdit* edit, const char* text)
    {
        Retype(edit, QString::fromLatin1(text));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    static void Click(DS_AdvancedColumnateDlg& dlg, const char* radio)
    {
        // Clicks near the left edge, where the indicator is. A radio button reacts only on its
        // indicator and label, and the centre of a wide one can lie outside both.
        QTest::mouseClick(Child<QRadioButton>(dlg, radio), Qt::LeftButton, {}, QPoint(5, 5));
    }
    // Moves a slider with the keyboard to index.
    static void Slide(QSlider* slider, int index)
    {
        // Home gives a known start whatever the slider showed before, so index is an absolute
        // position. The slider passes through each value on the way, as it does for a user.
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(slider, Qt::Key_Right);
    }

    AS_VectorGraphicLevelObj* walk = nullptr;
    // The null initialiser runs before the constructor body, so the first call of Named can rely
    // on it although the member is declared below.
    CM_Palette* palette = nullptr;
};

// One row of settings and the texts the two count fields must then show. The numbers are strings
// because they are typed into, and read back from, line edits.
struct CountCase {
    const char* what;
    int from, to;
    const char *each, *last;
    const char* mode;       // the loop button clicked
    const char* loopCount;  // typed, or null
    const char* frameCount; // typed, or null
    const char *frames, *loops;
};

TEST_F(WindowAdvancedCycle, CountsFollowTheEndsExposuresAndLoops)
{
    // With 2 frames each and 3 for the last, A to C takes 2 + 2 + 3 = 7 frames, and three loops
    // take 21. Forward-backward adds two more drawings of 2 frames and gives 11. Thirty frames
    // hold four whole passes of 7, so the loop count shows 4. A single drawing counts as the last
    // one and takes 3, and when that is 0 a pass has no frames and both counts show 0.
    const CountCase cases[] = {
        {"A to C, 2 each, 3 last", 0, 2, "2", "3", "m_noneRadioButton", nullptr, nullptr, "7", "1"},
        {"continuous, 3 loops", 0, 2, "2", "3", "m_continuousRadioButton", "3", nullptr, "21", "3"},
        {"forward-backward", 0, 2, "2", "3", "m_forwardBackwardRadioButton", nullptr, nullptr, "11", "1"},
        {"forward-backward, 5 frames", 0, 2, "2", "3", "m_forwardBackwardRadioButton", nullptr, "5", "10", "1"},
        {"continuous, 30 frames", 0, 2, "2", "3", "m_continuousRadioButton", nullptr, "30", "30", "4"},
        {"C back to A", 2, 0, "2", "3", "m_noneRadioButton", nullptr, nullptr, "7", "1"},
        {"one drawing", 1, 1, "2", "3", "m_noneRadioButton", nullptr, nullptr, "3", "1"},
        {"one drawing held for nothing, looped", 1, 1, "2", "0", "m_continuousRadioButton", nullptr, "5", "0", "0"},
        {"one drawing held for nothing, 4 loops", 1, 1, "2", "0", "m_forwardBackwardRadioButton", "4", nullptr, "0",
         "0"},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.what);
        DS_AdvancedColumnateDlg dlg(At(walk, 0, 0, 0), project.get(), nullptr);
        const Controls w = Find(dlg);
        Run(dlg, [&] {
            EXPECT_FALSE(w.loops->isEnabled());
            EXPECT_FALSE(w.frames->isEnabled());
            Slide(w.from, c.from);
            Slide(w.to, c.to);
            Enter(w.each, c.each);
            Enter(w.last, c.last);
            // The mode has to be chosen before the counts are typed, because both count fields are
            // disabled until a looping mode is on.
            Click(dlg, c.mode);
            const bool looping = std::string(c.mode) != "m_noneRadioButton";
            EXPECT_EQ(w.loops->isEnabled(), looping);
            EXPECT_EQ(w.frames->isEnabled(), looping);
            if (c.loopCount != nullptr)
                Enter(w.loops, c.loopCount);
            if (c.frameCount != nullptr)
                Enter(w.frames, c.frameCount);
            EXPECT_EQ(w.frames->text().toStdString(), c.frames);
            EXPECT_EQ(w.loops->text().toStdString(), c.loops);
            ClickCancel(dlg);
        });
        // The getter still gives the computed count after Cancel, so it can be compared with the
        // text seen while the dialog was open.
        EXPECT_EQ(dlg.GetFrameCount(), QString::fromLatin1(c.frames).toInt());
    }
}

TEST_F(WindowAdvancedCycle, ExposeEachOfZeroIsShownAsOneAtTheNextCount)
{
    DS_AdvancedColumnateDlg dlg(At(walk, 0, 0, 0), project.get(), nullptr);
    const Controls w = Find(dlg);
    Run(dlg, [&] {
        // The 0 is typed without Return. Clicking the loop button makes the dialog count again,
        // and that count replaces the 0 with 1 in the field.
        Retype(w.each, QStringLiteral("0"));
        Click(dlg, "m_continuousRadioButton");
        EXPECT_EQ(w.each->text(), QStringLiteral("1"));
        ClickCancel(dlg);
    });
    EXPECT_EQ(dlg.GetExposeEach(), 1u);
}

TEST_F(WindowAdvancedCycle, ANameTypedInAnotherCaseIsFoundAndAnUnknownOneRefused)
{
    DS_AdvancedColumnateDlg dlg(At(walk, 0, 0, 0), project.get(), nullptr);
    const Controls w = Find(dlg);
    // Three drawings give the indices 0 to 2, and both ends start on A.
    EXPECT_EQ(w.from->maximum(), 2);
    EXPECT_EQ(w.fromName->text(), QStringLiteral("A"));
    EXPECT_EQ(w.toName->text(), QStringLiteral("A"));
    EXPECT_EQ(w.fromMedia->text(), QStringLiteral("Walk"));
    Run(dlg, [&] {
        Enter(w.toName, "c");
        EXPECT_EQ(w.toName->text(), QStringLiteral("C"));
        EXPECT_EQ(w.to->value(), 2);
        // No exposure was changed, so A, B and C take one frame each.
        EXPECT_EQ(w.frames->text(), QStringLiteral("3"));
        EXPECT_TRUE(recorder.messages.empty());
        Enter(w.toName, "Zed");
        // A refused name leaves the slider on the last valid drawing.
        EXPECT_EQ(w.to->value(), 2);
        ClickCancel(dlg);
    });
    // The size check also proves that neither the successful lookup nor Cancel added a message.
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].text, "Drawing not found.");
    EXPECT_EQ(recorder.messages[0].type, UT_MessageHandler::kWarning);
}

TEST_F(WindowAdvancedCycle, BothPreviewsShowTheirDrawings)
{
    DS_AdvancedColumnateDlg dlg(At(walk, 0, 0, 0), project.get(), nullptr);
    const Controls w = Find(dlg);
    const QImage fromA = w.fromPreview->pixmap().toImage();
    ASSERT_FALSE(fromA.isNull());
    EXPECT_EQ(fromA.size(), QSize(120, 90));
    // A's red square, framed on its bounds, fills the middle.
    const QColor middle = fromA.pixelColor(fromA.width() / 2, fromA.height() / 2);
    // The bounds are loose around A's fill of 220, 30, 30, so small differences in rendering do
    // not matter.
    EXPECT_GT(middle.red(), 150);
    EXPECT_LT(middle.blue(), 80);
    // Both ends start on the same drawing, so the two images must match pixel for pixel.
    EXPECT_EQ(w.toPreview->pixmap().toImage(), fromA);
    Run(dlg, [&] {
        Slide(w.to, 2);
        ClickCancel(dlg);
    });
    const QImage toC = w.toPreview->pixmap().toImage();
    ASSERT_FALSE(toC.isNull());
    const QColor blue = toC.pixelColor(toC.width() / 2, toC.height() / 2);
    EXPECT_GT(blue.blue(), 150);
    EXPECT_LT(blue.red(), 80);
    // Moving the To slider must leave the From preview as it was.
    EXPECT_EQ(w.fromPreview->pixmap().toImage(), fromA);
}

TEST_F(WindowAdvancedCycle, OKRecordsOneStepWhoseUndoAndRedoGiveBackTheStoredBytes)
{
    // Declared outside the callback because the dialog is gone once the round trip returns. Run
    // gives 1 for OK and 0 for Cancel, so -1 would show that it never finished.
    int result = -1;
    const UndoRoundTrip::Result r = Trip({walk}).Run([&] {
        DS_AdvancedColumnateDlg dlg(At(walk, 0, 0, 0), project.get(), nullptr);
        const Controls w = Find(dlg);
        result = Run(dlg, [&] {
            Slide(w.to, 2);
            Enter(w.each, "2");
            Retype(w.last, QStringLiteral("3")); // left pending: OK runs it first
            ClickOK(dlg);
        });
    });
    EXPECT_EQ(result, 1);
    ASSERT_TRUE(r.recorded);
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Advanced Cycle");
    // The run is 2 + 2 + 3 = 7 frames and overwrites frames 0 to 6 with A, A, B, B, C, C, C.
    // Frames 7 to 11 keep their old C, C, C, A, A.
    EXPECT_EQ(Names(walk, 0, 12), (Cells{"A", "A", "B", "B", "C", "C", "C", "C", "C", "C", "A", "A"}));
}

TEST_F(WindowAdvancedCycle, InsertPlacesTheRunBeforeTheCells)
{
    const UndoRoundTrip::Result r = Trip({walk}).Run([&] {
        DS_AdvancedColumnateDlg dlg(At(walk, 2, 2, 2), project.get(), nullptr);
        const Controls w = Find(dlg);
        Run(dlg, [&] {
            Slide(w.from, 2);
            Enter(w.last, "2");
            Click(dlg, "m_insertRadioButton");
            ClickOK(dlg);
        });
    });
    ASSERT_TRUE(r.recorded);
    // From C back to A with 1 frame each and 2 for the last gives C, B, A, A. It goes in at frame
    // 2, so the old A of that frame moves to frame 6.
    EXPECT_EQ(Names(walk, 0, 8), (Cells{"A", "A", "C", "B", "A", "A", "A", "B"}));
    // Twelve old cells plus the four inserted ones.
    EXPECT_EQ(walk->GetCells().size(), 16u);
}

TEST_F(WindowAdvancedCycle, ALoopOfNoFramesRecordsNothing)
{
    const QByteArray before = Stored();
    const size_t steps = Undo().GetUndoCount();
    DS_AdvancedColumnateDlg dlg(At(walk, 0, 0, 0), project.get(), nullptr);
    const Controls w = Find(dlg);
    // OK still closes the dialog with 1. An accepted dialog therefore does not imply an edit, and
    // the undo count and the stored bytes have to be compared separately.
    EXPECT_EQ(Run(dlg, [&] {
        Enter(w.last, "0");
        Click(dlg, "m_continuousRadioButton");
        Enter(w.frames, "5");
        EXPECT_EQ(w.frames->text(), QStringLiteral("0"));
        ClickOK(dlg);
    }), 1);
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    EXPECT_EQ(Stored(), before);
}

TEST_F(WindowAdvancedCycle, AnElementWithoutDrawingsLeavesOnlyCancel)
{
    AS_VectorGraphicLevelObj* empty = AddVector("Empty");
    DS_AdvancedColumnateDlg dlg(At(empty, 0, 0, 0), project.get(), nullptr);
    const Controls w = Find(dlg);
    EXPECT_TRUE(dlg.GetNames().empty());
    for (QWidget* off : std::initializer_list<QWidget*>{w.from, w.to, w.fromName, w.toName, w.each, w.last, w.loops,
                                                         w.frames, w.fromPreview})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
    auto* pair = Child<UI_OKCancelButtons>(dlg, "m_OKCancelButtons");
    // The two buttons form one composite widget, so OK is checked through its accessor while
    // Cancel must stay usable.
    EXPECT_FALSE(pair->getOKButton()->isEnabled());
    EXPECT_EQ(Run(dlg, [&] { ClickCancel(dlg); }), 0);
}

} // namespace

// ---- a media element: one name entry per media ------------------------------


namespace {

// One element made of two media, walk-3 with three frames followed by run-4 with four. The sliders
// run over all seven frames, while the dialog keeps one list of names per medium.
class WindowAdvancedCycleMedia : public DialogTest, public CellScene {
protected:
    WindowAdvancedCycleMedia()
    {
        manager = AS_MediaManager::GetInstance();
        walk = manager->FindOrAddTemplate(*library.Add("walk-3"));
        run = manager->FindOrAddTemplate(*library.Add("run-4"));
        clips = AS_MediaLinkLevelObj::BuildLevel(UT_String("Clips"), scene->GetNextLevelId());
        scene->AddLevel(clips, false);
        clips->SetMediaManager(manager);
        clips->SetSequences({AS_MediaSequence(walk, 0, 3, 0), AS_MediaSequence(run, 3, 7, 0)});
    }
    // Declared before the library, so it is constructed first and destroyed last.
    media_test::FakeTemplateDrop drop;
    media_test::Library library{"Local"};
    AS_MediaManager* manager = nullptr;
    AS_MediaObj* walk = nullptr;
    AS_MediaObj* run = nullptr;
    AS_MediaLinkLevelObj* clips = nullptr;
};

TEST_F(WindowAdvancedCycleMedia, ANameIsLookedUpInTheSlidersOwnEntryOnly)
{
    DS_AdvancedColumnateDlg dlg(At(clips, 0, 0, 0), project.get(), nullptr);
    ASSERT_EQ(dlg.GetNames().size(), 2u);
    // Seven names in two entries: indices 0 to 2 belong to walk-3 and 3 to 6 to run-4. Index 5 is
    // therefore offset 5 - 3 = 2 in the second entry.
    EXPECT_EQ(dlg.GetNameCount(), 7u);
    EXPECT_EQ(dlg.GetMedia(3), 1u);
    EXPECT_EQ(dlg.GetOffsetInMedia(5), 2u);
    EXPECT_EQ(dlg.GetMediaOffset(1), 3u);
    // An index past the end falls back to 0 in both getters.
    EXPECT_EQ(dlg.GetMedia(99), 0u);
    EXPECT_EQ(dlg.GetOffsetInMedia(99), 0u);
    auto* slider = Child<QSlider>(dlg, "m_fromSlider");
    auto* name = Child<QLineEdit>(dlg, "m_fromNameEdit");
    auto* media = Child<QLabel>(dlg, "m_fromMediaLabel");
    EXPECT_EQ(media->text(), QStringLiteral("walk-3"));
    Run(dlg, [&] {
        // "4" is a frame of run-4 only: not found from walk-3's entry.
        Retype(name, QStringLiteral("4"));
        QTest::keyClick(name, Qt::Key_Return);
        EXPECT_EQ(slider->value(), 0);
        EXPECT_EQ(recorder.Texts(), std::vector<std::string>{"Drawing not found."});
        slider->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(slider, Qt::Key_Right);
        EXPECT_EQ(media->text(), QStringLiteral("run-4"));
        EXPECT_EQ(name->text(), QStringLiteral("1"));
        Retype(name, QStringLiteral("4"));
        QTest::keyClick(name, Qt::Key_Return);
        // Name "4" is at offset 3 in run-4, and that entry starts at 3, so the slider goes to 6.
        EXPECT_EQ(slider->value(), 6);
        ClickCancel(dlg);
    });
    EXPECT_EQ(recorder.messages.size(), 1u);
}

} // namespace
