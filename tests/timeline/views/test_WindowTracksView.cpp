// The tracks view in a real window over the document binding: the
// automatic-fit range (one frame for an empty scene), the exclusive range
// items, the three prompts coupling start and end (and the current frame's
// prompt reaching the panel as a playhead drag does), the context menu with
// and without a selection, the split corner with its tool tip only in the
// main view, and Ctrl-wheel zooms keeping the current frame's column still.

#include "support/WaitFor.h"
#include "timeline/edits/EditFixture.h"

#include "timeline/toolkit/TL_BasicWindowQT.h"
#include "timeline/toolkit/TL_GraphicToolbox.h"
#include "timeline/views/TL_TracksView.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Runs a TL_TracksView inside a shown QWidget and checks its playback range, prompts, menu, corner
// and zoom. ViewRig connects a binding to a project and the global cell iterator, builds the view
// on it and records the codes the view sends. The tests act through direct calls, typed answers to
// modal prompts or Qt events sent to the widget. The scene must outlive the rig, so it is declared
// first. This binding adds one known item to the menu, by which the tests recognise its share.
class MenuBinding : public EditBinding {
public:
    // The tests find this item in the menu by its address, so it has to outlive a menu filled from
    // it.
    TL_SimpleMenuItem marker{4242};
    void FillMenuForTrackSelection(TL_Menu& menu) override { menu.AddItem(marker); }
};

struct Codes : TL_Listener {
    std::vector<int> codes;
    void OnNotified(TL_Notifier*, int code) override
    {
        if (code != 1) // paints come and go
            codes.push_back(code);
    }
};

// Answers the next modal prompt with text (Escape when empty).
void AnswerPrompt(const QString& text)
{
    // Armed before the call that opens the prompt, since that call blocks until the dialog closes;
    // the timer fires in the dialog's own event loop. The text is captured by copy because this
    // function has returned by then.
    QTimer::singleShot(100, [text] {
        QWidget* dialog = QApplication::activeModalWidget();
        auto* edit = dialog ? dialog->findChild<QLineEdit*>("value") : nullptr;
        if (!edit)
            return;
        if (text.isEmpty()) {
            QTest::keyClick(edit, Qt::Key_Escape);
            return;
        }
        // Selected first, so the typed digits replace the number already in the field.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

struct ViewRig {
    MenuBinding binding;
    std::unique_ptr<QWidget> top;
    std::unique_ptr<TL_TracksView> view;
    TL_BasicWindowQT* impl = nullptr;
    TL_QTWindowWidget* widget = nullptr;
    Codes codes;

    // The order matters: the binding is filled before the view gets it, and the widget is fetched
    // only after CreateQTWindow has made it.
    void Create(CAnimationSetObj* project, bool split, int width = 600)
    {
        binding.ConnectToDataSet(project, &AS_GlobalCellIteratorObservable, nullptr);
        binding.MarkForUpdate(true);
        binding.Update(true);
        top = std::make_unique<QWidget>();
        view = std::make_unique<TL_TracksView>(split);
        impl = new TL_BasicWindowQT;
        view->SetImplementation(impl);
        view->SetLayerList(&binding);
        impl->CreateQTWindow(top.get(), 0);
        widget = impl->GetQTWindow();
        widget->setGeometry(0, 0, width, 300);
        top->resize(width, 300);
        top->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(top.get()));
        view->OnSizeChanged();
        // Added last, so reports sent during the set-up stay out of the lists the tests compare.
        view->AddListener(codes);
    }
    ~ViewRig()
    {
        // The view goes before the window and the binding it was built on. The binding lets go of
        // the project last, while the scene still exists.
        view.reset();
        top.reset();
        binding.ConnectToDataSet(nullptr, nullptr, nullptr);
    }
    void Wheel(int delta)
    {
        // Sent straight to the widget, so the event has been handled on return. Qt counts 120 for
        // one notch of a usual wheel; here a positive delta zooms in.
        const QPoint at(100, 100);
        QWheelEvent e(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &e);
    }
    // Scrolls as the user does, through the horizontal bar.
    void ScrollTo(int x)
    {
        // QScrollBar cuts the value to its range, so x has to be reachable with the current
        // content.
        for (QScrollBar* bar : widget->findChildren<QScrollBar*>())
            if (bar->orientation() == Qt::Horizontal)
                bar->setValue(x);
    }
    // The current frame's column on the screen.
    int ColumnX() const
    {
        // Frame 40 at 8 pixels a cell with the ruler scrolled to 80 gives 320 - 80 = 240.
        return view->GetCurrentFrame() * view->GetRuler().GetCellWidth() -
               view->GetRulerPortion().GetXPortionPosition();
    }
};

// An open project whose current scene has been given no layers, the case where the frame count is
// 0. It uses the open project and the global iterator, so two of these cannot be alive at once.
struct EmptyScene {
    std::unique_ptr<CAnimationSetObj> project;
    EmptyScene()
    {
        project = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(project.get());
        project->InitializeEmptyAnim(UT_String("First"));
        auto* scene = new CDopeSheetObj();
        scene->Initialize(project->GetNextDopeSheetId(), UT_String("Empty"), project->GetMainPaletteList());
        project->AddDopeSheet(scene, -1);
        project->GetMainPaletteList()->AddNewScene(scene->GetDopeSheetId());
        project->SetCurrentDopeSheet(scene, CAnimationSetObj::ProjectScene);
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
        AS_GlobalCellIteratorObservable.SetEmptySelection();
    }
    ~EmptyScene()
    {
        // Runs before the project member is freed, so the global iterator and the open-project
        // pointer are reset while the scene still exists.
        AS_GlobalCellIteratorObservable.ResetCompOrder();
        AS_GlobalCellIteratorObservable.SetEmptySelection();
        CAnimationSetObj::SetOpenProject(nullptr);
    }
};

} // namespace

TEST(WindowTracksView, AutomaticFitOfAnEmptySceneIsOneFrameAndTheItemsAreExclusive)
{
    EmptyScene scene;
    ViewRig rig;
    rig.Create(scene.project.get(), true);
    ASSERT_EQ(rig.binding.GetEffectiveNumberOfFrames(true), 0);
    rig.view->SetEndFrameRange(30, false);
    rig.view->PlaybackRangeAutomaticFit();
    const int start = rig.binding.GetEffectiveStartFrame();
    EXPECT_EQ(rig.view->GetStartFrameRange(), start);
    // Start plus 0 frames minus 1 would lie before the start; the range is held at one frame
    // instead.
    EXPECT_EQ(rig.view->GetEndFrameRange(), start);
    EXPECT_FALSE(rig.view->IsPlaybackRangeFree());
    EXPECT_TRUE(rig.view->GetAutomaticFitItem().m_checked);
    EXPECT_FALSE(rig.view->GetFreeItem().m_checked);

    rig.view->PlaybackRangeFree();
    EXPECT_TRUE(rig.view->IsPlaybackRangeFree());
    EXPECT_TRUE(rig.view->GetFreeItem().m_checked);
    EXPECT_FALSE(rig.view->GetAutomaticFitItem().m_checked);
    rig.view->SetPlaybackRangeFree(false, true); // quiet
    EXPECT_FALSE(rig.view->GetFreeItem().m_checked);
    EXPECT_TRUE(rig.view->GetAutomaticFitItem().m_checked);
    EXPECT_EQ(rig.codes.codes, (std::vector<int>{0, 0}));
}

TEST(WindowTracksView, AutomaticFitFollowsTheSceneAndThePromptsCoupleStartAndEnd)
{
    SceneFixture scene;
    ViewRig rig;
    rig.Create(scene.project.get(), true);
    rig.view->PlaybackRangeAutomaticFit();
    const int start = rig.binding.GetEffectiveStartFrame();
    const int frames = rig.binding.GetEffectiveNumberOfFrames(true);
    ASSERT_GT(frames, 1);
    // The end is inclusive: ten frames from 0 would end at 9.
    EXPECT_EQ(rig.view->GetEndFrameRange(), start + frames - 1);

    // The prompts count frames from 1 and the view from 0, so the typed 15 becomes 14. That lies
    // past the end at 9, and the end moves to 14 too.
    rig.view->SetStartFrameRange(4, true);
    rig.view->SetEndFrameRange(9, true);
    AnswerPrompt("15"); // a start after the end takes the end along
    rig.view->ChangePlaybackStartFrame();
    EXPECT_EQ(rig.view->GetStartFrameRange(), 14);
    EXPECT_EQ(rig.view->GetEndFrameRange(), 14);
    AnswerPrompt("3"); // an end before the start takes the start along
    rig.view->ChangePlaybackEndFrame();
    EXPECT_EQ(rig.view->GetEndFrameRange(), 2);
    EXPECT_EQ(rig.view->GetStartFrameRange(), 2);
    AnswerPrompt("6");
    rig.view->ChangePlaybackEndFrame();
    // The typed 6 is frame 5, after the start at 2, so only the end moves.
    EXPECT_EQ(rig.view->GetStartFrameRange(), 2);
    EXPECT_EQ(rig.view->GetEndFrameRange(), 5);
    AnswerPrompt(""); // Cancel
    rig.view->ChangePlaybackStartFrame();
    EXPECT_EQ(rig.view->GetStartFrameRange(), 2);
    EXPECT_EQ(rig.codes.codes, (std::vector<int>{0, 0, 0, 0}));

    // The current frame's prompt reports a user move, as a playhead drag does.
    rig.codes.codes.clear();
    AnswerPrompt("12");
    rig.view->ChangeCurrentFrame();
    EXPECT_EQ(rig.view->GetCurrentFrame(), 11);
    EXPECT_EQ(rig.view->GetTracksControl().GetCurrentFrame(), 11);
    // One report with code 2, where the range changes above sent 0.
    EXPECT_EQ(rig.codes.codes, std::vector<int>{2});
}

TEST(WindowTracksView, TheContextMenuDependsOnTheSelection)
{
    SceneFixture scene;
    ViewRig rig;
    rig.Create(scene.project.get(), true);
    rig.binding.SetSelection(TL_Selection());
    TL_Menu plain;
    rig.view->FillMenu(plain, 50, 100);
    ASSERT_EQ(plain.GetNumberOfItems(), 10);
    const auto* first = dynamic_cast<const TL_SimpleMenuItem*>(plain.GetItem(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_text.ToQString(), "Change Current Frame...");
    EXPECT_EQ(first->m_actionId.ToQString(), "interactiveplaybackChangecurrentframe");
    EXPECT_NE(dynamic_cast<const TL_MenuSeparator*>(plain.GetItem(1)), nullptr);
    const auto* range = dynamic_cast<const TL_Menu*>(plain.GetItem(2));
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->GetItemName().ToQString(), "Playback Range");
    ASSERT_EQ(range->GetNumberOfItems(), 2);
    // Compared by address: the submenu shows the view's own items, whose check marks the range
    // commands change.
    EXPECT_EQ(range->GetItem(0), &rig.view->GetAutomaticFitItem());
    EXPECT_EQ(range->GetItem(9 - 8), &rig.view->GetFreeItem());
    EXPECT_EQ(plain.GetItem(9), &rig.binding.marker);

    rig.binding.SetSelection(TL_Selection(1));
    TL_Menu selected;
    rig.view->FillMenu(selected, 50, 100);
    // With a selection the view adds nothing of its own; the single item is the binding's.
    ASSERT_EQ(selected.GetNumberOfItems(), 1);
    EXPECT_EQ(selected.GetItem(0), &rig.binding.marker);
}

TEST(WindowTracksView, TheSplitCornerAndItsToolTipBelongToTheMainViewOnly)
{
    SceneFixture scene;
    for (bool split : {true, false}) {
        ViewRig rig;
        rig.Create(scene.project.get(), split);
        EXPECT_EQ(rig.view->HasSplitButton(), split);
        // Both kinds of view keep 16 pixels free at the right edge, with or without the button. At
        // a width of 600 that is x = 584 to 599, so 592 is inside it.
        EXPECT_EQ(rig.view->GetRulerPortion().GetWidth(), 600 - 16);
        // Emptied so that a text found afterwards must come from the move.
        rig.widget->setToolTip(QString());
        QMouseEvent move(QEvent::MouseMove, QPointF(592, 8), rig.widget->mapToGlobal(QPointF(592, 8)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(rig.widget, &move);
        EXPECT_EQ(rig.widget->toolTip(), split ? QString("Split") : QString()) << split;
        if (split) {
            EXPECT_FALSE(rig.view->GetExtraTracksViewButtonState());
            QTest::mouseClick(rig.widget, Qt::LeftButton, Qt::NoModifier, QPoint(592, 8));
            EXPECT_TRUE(rig.view->GetExtraTracksViewButtonState());
            EXPECT_FALSE(rig.codes.codes.empty());
        } else {
            // A plain raised box: face colour inside.
            const QImage image = rig.widget->grab().toImage();
            TL_GraphicToolbox toolbox(nullptr, rig.widget);
            EXPECT_EQ(image.pixelColor(592, 10), TL_GraphicToolbox::ToQColor(toolbox.GetFaceColor()));
        }
    }
}

TEST(WindowTracksView, ControlWheelZoomsKeepingTheCurrentFramesColumn)
{
    SceneFixture scene;
    ViewRig rig;
    // Leaves 260 - 16 = 244 pixels for the ruler, narrow enough for the content to be scrolled to
    // 80.
    rig.Create(scene.project.get(), true, 260);
    ASSERT_EQ(rig.view->GetRuler().GetCellWidth(), 8);
    EXPECT_EQ(rig.view->GetZoomBar().GetSelector().GetCurrentValue(), 12);
    rig.view->SetCurrentFrame(40, true);
    rig.ScrollTo(80);
    VZ_WAIT_EQ(rig.view->GetRulerPortion().GetXPortionPosition(), 80);
    EXPECT_EQ(rig.ColumnX(), 240);
    rig.Wheel(-120);
    EXPECT_EQ(rig.view->GetRuler().GetCellWidth(), 7);
    EXPECT_EQ(rig.view->GetTracksControl().GetCellWidth(), 7);
    // Frame 40 now begins at 40 * 7 = 280, and keeping its column at 240 needs the position 280 -
    // 240 = 40.
    EXPECT_EQ(rig.view->GetRulerPortion().GetXPortionPosition(), 40);
    // Ruler and tracks line up only while both positions agree.
    EXPECT_EQ(rig.view->GetScrollArea().GetXScrollPosition(), 40);
    EXPECT_EQ(rig.ColumnX(), 240);
    // Back in: 80 again, unless the content ends before; then its last position.
    rig.Wheel(120);
    EXPECT_EQ(rig.view->GetRuler().GetCellWidth(), 8);
    // The furthest position the content allows. Zooming in again asks for 320 - 240 = 80 and gets
    // less if the content ends before.
    const int last = rig.view->GetRuler().GetWidth() - rig.view->GetRulerPortion().GetWidth();
    EXPECT_EQ(rig.view->GetRulerPortion().GetXPortionPosition(), std::min(80, last));

    // Near the first column the position is held at 0.
    rig.view->SetCurrentFrame(2, true);
    rig.ScrollTo(0);
    VZ_WAIT_EQ(rig.view->GetRulerPortion().GetXPortionPosition(), 0);
    rig.Wheel(-120); // 8 to 7: 14 - 16 would be -2
    EXPECT_EQ(rig.view->GetRuler().GetCellWidth(), 7);
    EXPECT_EQ(rig.view->GetRulerPortion().GetXPortionPosition(), 0);
    // Without Control the wheel does not zoom.
    const QPoint at(100, 100);
    // The same notch that zoomed in from 7 to 8 above, so a width still at 7 shows that the
    // modifier decides.
    QWheelEvent plain(at, rig.widget->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(rig.widget, &plain);
    EXPECT_EQ(rig.view->GetRuler().GetCellWidth(), 7);
}
