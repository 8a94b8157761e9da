// The template preview in a real window over a project with a local
// library: playing once at the project's frame rate, a drawing's single
// frame, sizing and hiding, the frame cache's bound, the enable box, and
// items that show nothing.

#include "BrowserEnv.h"

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

using namespace lb_test;

namespace {

// Each test gets a fresh preview inside a shown window, over the base fixture's items and a
// project set to 24 frames per second and a 640 by 480 camera. Tests put an item into the list,
// pass its id to SelectItem, then drive the child widgets or call the preview directly and read
// the result back from both. The window has to be exposed first, because the visibility checks and
// simulated clicks depend on real widgets on screen. The window owns the preview and its children,
// so the raw pointers here are only valid until TearDown.
class WindowPreview : public BrowserFixture {
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        project->SettingsChanged(24, 640, 480);
        window = std::make_unique<QWidget>();
        window->resize(1000, 900);
        preview = new TB_PreviewCtrl(items, window.get());
        preview->setGeometry(0, 0, 300, 300);
        preview->SetAnimationSet(project.get());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The children are found by type and object name; a mismatch in either gives null, which
        // the assertion below turns into a setup failure instead of a crash in a test.
        label = preview->findChild<QLabel*>("preview label");
        slider = preview->findChild<QSlider*>("frame slider");
        play = preview->findChild<QToolButton*>("Play-Stop");
        enable = preview->findChild<QCheckBox*>("enable button");
        ASSERT_TRUE(label && slider && play && enable);
    }
    void TearDown() override
    {
        // The preview was built on the fixture's items and project, so it is destroyed before the
        // base class tears down.
        window.reset();
        BrowserFixture::TearDown();
    }
    TB_ItemId Walk(int frames)
    {
        // The template is created once per test, so the frame count of the first call holds and
        // later calls ignore theirs.
        if (!walk)
            walk = AddTemplate(local, "Walk.vzt", kRed, frames);
        return items.Add(TB_ItemElem(walk));
    }
    // An empty label has a null pixmap, which is how the tests tell "nothing shown" from a
    // rendered frame.
    bool Shows() const { return !label->pixmap().isNull(); }

    std::unique_ptr<QWidget> window;
    TB_PreviewCtrl* preview = nullptr;
    TB_VorlZaskTemplate* walk = nullptr;
    QLabel* label = nullptr;
    QSlider* slider = nullptr;
    QToolButton* play = nullptr;
    QCheckBox* enable = nullptr;
};

TEST_F(WindowPreview, TheTimerFollowsTheProjectsFrameRate)
{
    const TB_ItemId id = Walk(10);
    // The interval is whole milliseconds, rounded down: 1000 / 24 is 41.67, so 41, and 1000 / 12
    // is 83.3, so 83.
    for (auto [rate, interval] : std::vector<std::pair<int, int>>{{24, 41}, {30, 33}, {12, 83}}) {
        project->SettingsChanged(rate, 640, 480);
        preview->SelectItem(id);
        preview->OnPlay();
        EXPECT_TRUE(preview->IsPlaying());
        EXPECT_EQ(preview->GetTimerInterval(), interval) << rate << " frames per second";
        preview->OnStop();
        EXPECT_FALSE(preview->IsPlaying());
    }
}

TEST_F(WindowPreview, ATenFrameTemplatePlaysOnceThenRestartsFromTheLastFrame)
{
    preview->SelectItem(Walk(10));
    ASSERT_EQ(preview->GetFrameCount(), 10);
    EXPECT_TRUE(Shows());
    EXPECT_TRUE(play->isEnabled());
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_EQ(slider->maximum(), 9);
    // The spy starts after the selection, so it records only slider moves made by playback. Frame
    // 0 is already showing and gives no change signal, hence the expected list begins at 1.
    QSignalSpy frames(slider, &QSlider::valueChanged);
    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_TRUE(preview->IsPlaying());
    EXPECT_TRUE(play->isChecked());
    // Nine steps of 41 ms take well under a second; the long limit only allows for slow machines.
    QTRY_VERIFY_WITH_TIMEOUT(!preview->IsPlaying(), 30000);
    std::vector<int> seen;
    for (const QList<QVariant>& f : frames)
        seen.push_back(f.at(0).toInt());
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9})) << "once, no looping";
    EXPECT_EQ(preview->GetCurrentFrame(), 9);
    EXPECT_FALSE(play->isChecked()) << "the button comes back up";
    EXPECT_TRUE(Shows());

    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_TRUE(preview->IsPlaying());
    EXPECT_EQ(preview->GetCurrentFrame(), 0) << "play on the last frame starts again";
    EXPECT_EQ(slider->value(), 0);
    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_FALSE(preview->IsPlaying());
}

TEST_F(WindowPreview, ADrawingShowsOneFrameWithDisabledControls)
{
    AS_VectorGraphicLevelObj* element = AddElement("Walk", {kRed});
    const TB_ItemId id = items.Add(TB_ItemElem(ElementOf(element), element->FindDrawing(U("1"))));
    preview->SelectItem(id);
    EXPECT_EQ(preview->GetSelectedItemId(), id);
    EXPECT_EQ(preview->GetFrameCount(), 1);
    EXPECT_TRUE(Shows());
    EXPECT_GT(ColourShare(label->pixmap().toImage(), QColor(200, 40, 40)), 0.005);
    EXPECT_FALSE(play->isEnabled());
    EXPECT_FALSE(slider->isEnabled());
    // The slot is called directly because a click on the disabled button would not reach it.
    preview->OnPlay();
    EXPECT_FALSE(preview->IsPlaying()) << "one frame does not play";
}

TEST_F(WindowPreview, SizesHideTheControlsAndFitTheCameraShape)
{
    preview->SelectItem(Walk(2));
    struct Case {
        int w, h;
        bool shown;
    };
    // Both limits must be met, at least 75 wide and at least 60 high: 74x60 fails by one pixel and
    // 75x60 passes.
    for (const Case& c : std::vector<Case>{{70, 200, false}, {200, 59, false}, {74, 60, false}, {75, 60, true}}) {
        preview->resize(c.w, c.h);
        EXPECT_EQ(label->isVisible(), c.shown) << c.w << "x" << c.h;
        EXPECT_EQ(play->isVisible(), c.shown);
        EXPECT_EQ(slider->isVisible(), c.shown);
        EXPECT_EQ(enable->isVisible(), c.shown);
        EXPECT_EQ(preview->IsEnabled(), c.shown);
    }

    // A 4:3 camera in a square free area: full width, centred vertically.
    const int controls = preview->layout()->itemAt(1)->layout()->minimumSize().height();
    // The width of 300 less 5 on each side leaves 290, and the height is built from the controls'
    // minimum so that the free area is also 290 high.
    preview->resize(300, 290 + controls + 12);
    const int free = 290;
    const int high = static_cast<int>(free / (640.0 / 480.0));
    // Here high is 290 / 1.333 = 217.5, cut to 217, so the top is (290 - 217) / 2 + 5 = 41 and the
    // label measures 289 by 216.
    EXPECT_EQ(label->geometry(), QRect(5, (free - high) / 2 + 5, free - 1, high - 1));
    EXPECT_EQ(preview->GetPictureSize(), QSize(free - 1, high - 1));
    EXPECT_EQ(label->pixmap().size(), QSize(free - 1, high - 1)) << "frames are rendered at the picture size";
}

TEST_F(WindowPreview, TheFrameCacheEmptiesPastItsBound)
{
    preview->resize(900, 800);
    preview->SelectItem(Walk(10));
    const QSize size = preview->GetPictureSize();
    // A cached frame is counted as four bytes per pixel.
    const long perFrame = long(size.width()) * size.height() * 4;
    // Together these two limits make the cache empty exactly once in the walk when it starts with
    // one frame: nine frames exceed the bound, but a second emptying would need more than nine.
    ASSERT_LT(perFrame * 9, TB_PreviewCtrl::kCacheLimit * 2) << "the bound is met within ten frames";
    ASSERT_GT(perFrame * 9, TB_PreviewCtrl::kCacheLimit);
    long expected = long(preview->GetCachedFrameCount());
    for (int frame = 1; frame < 10; ++frame) {
        // The check comes before the new frame is added, so the cache may pass the bound by one
        // frame. If the bound were worth 5.5 frames, the count would climb to 6, then the next
        // frame would empty it and leave 1.
        if (expected * perFrame > TB_PreviewCtrl::kCacheLimit)
            expected = 0;
        ++expected;
        slider->setValue(frame);
        EXPECT_EQ(long(preview->GetCachedFrameCount()), expected) << "frame " << frame;
    }
    EXPECT_LT(preview->GetCachedFrameCount(), 9u);
}

TEST_F(WindowPreview, TheEnableBoxEmptiesThePictureAndSelectsAgain)
{
    const TB_ItemId id = Walk(4);
    preview->SelectItem(id);
    ASSERT_TRUE(Shows());
    QTest::mouseClick(enable, Qt::LeftButton);
    ASSERT_FALSE(enable->isChecked());
    EXPECT_FALSE(Shows());
    EXPECT_FALSE(play->isEnabled());
    EXPECT_FALSE(slider->isEnabled());
    // Unchecking clears the picture but keeps the selected id, which lets the second click bring
    // the same item back.
    EXPECT_EQ(preview->GetSelectedItemId(), id);
    QTest::mouseClick(enable, Qt::LeftButton);
    EXPECT_EQ(preview->GetSelectedItemId(), id);
    EXPECT_EQ(preview->GetFrameCount(), 4);
    EXPECT_TRUE(Shows());
    EXPECT_TRUE(play->isEnabled());
}

TEST_F(WindowPreview, SoundsCatalogsAndUnloadableMediaSelectNothing)
{
    TB_SoundFileNode* sound = AddSound(local, "Snd.wav", "RIFF");
    auto* catalog = new TB_CatalogNode(local, U("Cat"), true);
    local->AddChild(catalog);
    auto bad = Data("not a template at all");
    auto* broken = new TB_VorlZaskTemplate(local, U("Bad.vzt"), bad.get(), true);
    local->AddChild(broken);
    const size_t media = Media().GetMediaCount();
    for (TB_Node* node : std::vector<TB_Node*>{sound, catalog, broken}) {
        SCOPED_TRACE(node->GetName().utf8());
        // A working template is selected before each node, so the checks below prove that the old
        // picture and media were dropped, not merely never set.
        preview->SelectItem(Walk(3));
        ASSERT_TRUE(Shows());
        preview->SelectItem(items.Add(TB_ItemElem(node)));
        EXPECT_EQ(preview->GetSelectedItemId(), TB_ItemId(0));
        EXPECT_EQ(preview->GetHeldMedia(), nullptr);
        EXPECT_FALSE(Shows());
        EXPECT_FALSE(play->isEnabled());
    }
    preview->ClearSelection();
    Media().Cleanup();
    // The count was taken before anything was selected, so the one extra allowed is for the
    // working template; the broken one must not add another.
    EXPECT_LE(Media().GetMediaCount(), media + 1) << "a failed load keeps no media";
}

} // namespace
