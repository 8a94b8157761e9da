// Journey: frames drawn one after another, the last one held longer, then
// played: in the views by the Play menu and by keys, as a movie from the
// toolbar and as a preview from the Play menu. Each way shows the frames in
// order, and the held drawing on every frame it is exposed.
#include "acceptance/journeys/AcJourneys.h"

#include <QFile>

namespace {

class Playback : public ::testing::TestWithParam<AcBackend> {};

// The movie dialog's pictures from the first to the last, stepped by its
// own buttons; the dialog is closed afterwards.
QList<QImage> MoviePictures(AcSession& s, const QString& keep, int frames)
{
    QList<QImage> pictures;
    const AcWindow dialog = s.WaitWindow(QRegularExpression("^Preview$"), 60000);
    if (!dialog.IsValid())
        return pictures;
    const AcNode movie = s.WaitNode(AcQuery::Role("", "Movie"));
    const AcNode first = s.WaitNode(AcQuery::Role("push button", "Go to First Frame"));
    const AcNode forward = s.WaitNode(AcQuery::Role("push button", "Step Forward"));
    if (!movie.IsValid() || !first.IsValid() || !forward.IsValid())
        return pictures;
    // The dialog starts playing by itself; stepping waits for the end.
    s.WaitFor([&] { return s.Refresh(forward).Enabled(); }, 30000, "the movie played to its end");
    s.Click(first);
    for (int i = 0; i < frames; ++i) {
        if (i > 0)
            s.Click(forward);
        s.WaitStill(movie.rect);
        pictures << s.Keep(QString("%1-%2").arg(keep).arg(i + 1), movie.rect);
    }
    s.Key("Escape");
    s.WaitNoWindow(QRegularExpression("^Preview$"));
    return pictures;
}

// Frames 1 to 5 show drawings 1, 2, 3, 3, 3.
void ExpectInOrderWithTheHeldDrawingRepeated(const QList<QImage>& p, const char* how)
{
    SCOPED_TRACE(how);
    ASSERT_EQ(p.size(), 5);
    EXPECT_FALSE(AcSameImage(p[0], p[1])) << "frames 1 and 2";
    EXPECT_FALSE(AcSameImage(p[1], p[2])) << "frames 2 and 3";
    EXPECT_FALSE(AcSameImage(p[0], p[2])) << "frames 1 and 3";
    EXPECT_TRUE(AcSameImage(p[2], p[3])) << "frame 4 holds drawing 3";
    EXPECT_TRUE(AcSameImage(p[3], p[4])) << "frame 5 holds drawing 3";
    // Each drawing is a larger square than the one before.
    EXPECT_LT(AcChangedPixels(p[0], p[1]), AcChangedPixels(p[0], p[2]));
}

TEST_P(Playback, FramesDrawnInTurnPlayInOrderInTheViewsAsAMovieAndAsAPreview)
{
    AcSession s(GetParam(), AcTestName());
    const QString opened = s.RecordOpenedUrls();
    const AcWindow main = AcStartWithNewProject(s);
    ASSERT_TRUE(main.IsValid());
    const AcNode view = s.WaitNode(AcQuery::Role("", "Drawing View"));
    ASSERT_TRUE(view.IsValid());

    // The view once it shows another picture than before (a frame that
    // changes the picture), or once it is still (one that keeps it).
    auto viewAfter = [&](const QString& name, const QImage* changedFrom) {
        if (changedFrom)
            s.WaitFor([&] { return !AcSameImage(s.Shot(view.rect), *changedFrom); }, 20000, name + " drawn");
        s.WaitStill(view.rect);
        return s.Keep(name, view.rect);
    };
    // The current frame as the timeline's title names it.
    auto frameShown = [&](int frame) {
        s.WaitFor([&] { return s.Find(AcQuery::Match("", QString("\\[Frame %1\\]$").arg(frame))).IsValid(); },
                  20000, QString("frame %1 current").arg(frame));
    };

    // Frames 1 to 3: a square each, larger every frame, the next frame by key.
    s.Key("alt+shift+r");
    const QPoint c = view.Centre();
    QImage previous = s.Shot(view.rect);
    for (int i = 0; i < 3; ++i) {
        const int half = 20 + 35 * i;
        s.Drag({c - QPoint(half, half), c + QPoint(half, half)});
        previous = viewAfter(QString("drawn-%1").arg(i + 1), &previous);
        if (i < 2) {
            s.Key("period");
            frameShown(i + 2);
            previous = viewAfter(QString("empty-%1").arg(i + 2), &previous);
        }
    }

    // Drawing 3 held on frames 4 and 5: named in the exposure sheet's cell
    // on frame 4 (selected, F2, typed), in the cells panel on frame 5.
    const AcNode sheetTab = s.WaitNode(AcQuery::Match("page tab", "^Exposure Sheet( |$)"));
    if (sheetTab.IsValid())
        s.Click(sheetTab);
    const AcNode cells = s.WaitNode(AcQuery::Role("", "Exposure Sheet Cells"));
    ASSERT_TRUE(cells.IsValid());
    s.Choose({"Play", "Next Frame"});
    frameShown(4);
    // The current cell shows selected: its highlight is where to click.
    const QRect selected = AcSheetCurrentCell(s, cells);
    ASSERT_FALSE(selected.isEmpty());
    s.Click(selected.center());
    s.Key("F2");
    const AcNode editor = s.WaitNode(AcQuery::Role("text"), 10000, cells);
    EXPECT_TRUE(editor.IsValid()) << "F2 opened no editor on the cell";
    if (editor.IsValid()) {
        s.Key("ctrl+a");
        s.Type("3");
        // Return names the cell and goes on to the cell below; Escape
        // leaves that one as it is.
        s.Key("Return");
        s.Key("Escape");
    }
    s.WaitStill(view.rect);
    s.Keep("held-in-sheet");

    const AcNode cellsTab = s.WaitNode(AcQuery::Role("page tab", "Cells"));
    ASSERT_TRUE(cellsTab.IsValid());
    s.Click(cellsTab);
    s.Choose({"Play", "First Frame"});
    frameShown(1);
    for (int frame = 2; frame <= 5; ++frame) {
        s.Choose({"Play", "Next Frame"});
        frameShown(frame);
    }
    const AcNode drawing = s.WaitNode(AcQuery::Role("text", "Drawing:"));
    ASSERT_TRUE(drawing.IsValid());
    s.DoubleClick(drawing.Centre());
    s.Key("ctrl+a");
    s.Type("3");
    s.Key("Return");
    s.WaitStill(view.rect);
    s.Keep("held");
    // Back to the drawing view (the hand tool's click changes no drawing),
    // so the keys go to the views rather than to the panel's field.
    s.Choose({"View", "Hand Tool"});
    s.Click(view.Centre());
    s.WaitStill(view.rect);

    // In the views, by keys and by the Play menu: each frame's picture.
    QList<QImage> stepped;
    s.Key("alt+shift+Home");
    frameShown(1);
    stepped << viewAfter("step-1", &previous);
    for (int i = 2; i <= 4; ++i) {
        s.Key("alt+period");
        frameShown(i);
        stepped << viewAfter(QString("step-%1").arg(i), i <= 3 ? &stepped.back() : nullptr);
    }
    s.Choose({"Play", "Go to End"});
    frameShown(5);
    stepped << viewAfter("step-5", nullptr);
    ExpectInOrderWithTheHeldDrawingRepeated(stepped, "stepped in the views");
    s.Choose({"Play", "Go to Start"});
    frameShown(1);
    EXPECT_TRUE(AcSameImage(viewAfter("start-again", &stepped[4]), stepped[0])) << "Go to Start by the menu";
    s.Choose({"Play", "Step Forward"});
    frameShown(2);
    EXPECT_TRUE(AcSameImage(viewAfter("forward-by-menu", &stepped[0]), stepped[1])) << "Step Forward by the menu";

    // Played in the views, looping: the pictures change until stopped.
    s.Choose({"Play", "Loop"});
    s.Key("shift+Return");
    QList<QImage> seen;
    s.WaitFor(
        [&] {
            const QImage now = s.Shot(view.rect);
            for (const QImage& other : seen)
                if (!AcSameImage(now, other))
                    return true;
            seen << now;
            return false;
        },
        20000, "the views play");
    s.Key("shift+Escape");
    // Longer than the loop holds any picture.
    s.WaitStill(view.rect, 20000, 12);
    const QImage stopped = s.Keep("stopped", view.rect);
    s.WaitStill(view.rect, 2000);
    EXPECT_TRUE(AcSameImage(stopped, s.Shot(view.rect))) << "stopped";

    // As a movie from the toolbar; the preview from the Play menu is an SWF
    // movie whose player page goes to the desktop (journey QuickPlayback).
    const AcNode playMovie = s.WaitNode(AcQuery::Role("push button", "Play Movie"));
    ASSERT_TRUE(playMovie.IsValid());
    s.Click(playMovie);
    ExpectInOrderWithTheHeldDrawingRepeated(MoviePictures(s, "movie", 5), "Play Movie");
    s.Choose({"Play", "Preview as Movie"});
    EXPECT_TRUE(s.WaitFor(
        [&] {
            QFile file(opened);
            return file.open(QIODevice::ReadOnly) && file.readAll().contains("player.html");
        },
        60000, "the preview's player page opened"));
    s.Key("ctrl+Return");
    EXPECT_EQ(MoviePictures(s, "by-key", 5).size(), 5) << "Play Movie by its key";
    EXPECT_TRUE(s.Running());
}

INSTANTIATE_TEST_SUITE_P(Backends, Playback, ::testing::ValuesIn(AcBackends()), AcBackendRowName());

} // namespace
