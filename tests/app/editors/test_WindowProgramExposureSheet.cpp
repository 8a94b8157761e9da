// The real program with a new project shows the exposure sheet: its
// workspace window holds the grid of the project's scene (rows of 20 pixels
// alternating white and pale blue beside the frame numbers), and a right
// click on a cell opens the cell menu.
#include "app/shell/AppTestSupport.h"
#include "app/shell/ProgramRun.h"

#include "core/settings/PR_Preferences.h"
#include "support/RunQueueClock.h"

#include <QImage>
#include <QProcess>

namespace {

// The window as shown on the screen.
QImage Shot(const QString& id)
{
    QProcess p;
    p.start("import", {"-window", id, "png:-"});
    if (!vztest::WaitForFinished(p, 30000))
        return {};
    return QImage::fromData(p.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
}

// A grid column: x where, going down, runs of exactly 20 pixels alternate
// white and (237, 243, 254) at least four times; the top of the first full
// white run in top. -1 when none.
int FindGridColumn(const QImage& image, int& top)
{
    const QRgb white = qRgb(255, 255, 255), blue = qRgb(237, 243, 254);
    for (int x = 0; x < image.width(); x += 2) {
        int runs = 0, start = -1, length = 0, firstWhite = -1;
        QRgb colour = 0;
        for (int y = 0; y < image.height(); ++y) {
            const QRgb c = image.pixel(x, y) | 0xff000000;
            if (c == colour && start >= 0) {
                ++length;
                continue;
            }
            if (start >= 0 && length == 20 && (colour == white || colour == blue)) {
                ++runs;
                if (colour == white && firstWhite < 0)
                    firstWhite = start;
            } else if (start >= 0 && y - length > 0) {
                runs = runs >= 4 ? runs : 0;
            }
            colour = c;
            start = (c == white || c == blue) ? y : -1;
            length = 1;
        }
        if (runs >= 4) {
            top = firstWhite;
            return x;
        }
    }
    return -1;
}

TEST(WindowProgramExposureSheet, ANewProjectShowsTheGridOfItsSceneAndItsCellMenu)
{
    ProgramRun run;
    run.Seed([] { PR_Preferences::StoreUserPref(UT_String("General"), UT_String("StartupBehavior"), 3); });
    run.Start();
    const QString dialog = run.FindWindow("^New Project$");
    ASSERT_FALSE(dialog.isEmpty()) << "no New Project dialog\n" << run.Err().toStdString();
    Tool("xdotool", {"windowactivate", "--sync", dialog});
    Tool("xdotool", {"key", "--clearmodifiers", "Return"});
    const QString main = run.FindWindow("^Vorl Zask Studio 5\\.0 - ");
    ASSERT_FALSE(main.isEmpty()) << "no project";
    // The exposure sheet opens beside the timeline below the drawing view,
    // tall enough to show its first rows.
    Tool("xdotool", {"windowactivate", "--sync", main});
    int top = -1, x = -1;
    for (int attempt = 0; attempt < 50 && x < 0; ++attempt) {
        QTest::qWait(200);
        x = FindGridColumn(Shot(main), top);
    }
    ASSERT_GE(x, 0) << "no exposure-sheet grid on the main window";
    ASSERT_GE(top, 0);

    // A right click on a cell opens the cell menu of the drawing element: a
    // window that was not there before (tool palettes are windows too).
    const auto visible = [&run] {
        return Tool("xdotool", {"search", "--all", "--onlyvisible", "--pid", QString::number(run.Pid())})
            .split('\n', Qt::SkipEmptyParts);
    };
    const QStringList before = visible();
    Tool("xdotool", {"windowactivate", "--sync", main});
    Tool("xdotool", {"mousemove", "--window", main, QString::number(x + 10), QString::number(top + 50)});
    Tool("xdotool", {"click", "3"});
        QString menu;
    for (int attempt = 0; attempt < 50 && menu.isEmpty(); ++attempt) {
        QTest::qWait(200);
        for (const QString& id : visible())
            if (id != main && !before.contains(id))
                menu = id;
    }
    ASSERT_FALSE(menu.isEmpty()) << "no context menu";
    const QImage shown = Shot(menu);
    EXPECT_GT(shown.height(), 300) << "the drawing menu's two dozen items";
    Tool("xdotool", {"key", "Escape"});

    Tool("xdotool", {"windowactivate", "--sync", main});
    Tool("xdotool", {"key", "--clearmodifiers", "ctrl+q"});
    if (!run.FinishPastQuitMessage(20000)) {
        // A question about saving the untitled project: answer no.
        Tool("xdotool", {"key", "--clearmodifiers", "n"});
        EXPECT_TRUE(run.FinishPastQuitMessage(20000));
    }
}

} // namespace
