// Journey: a sound element edited in its editor. A sox tone imported into
// a new project becomes a sound element in the timeline; its menu's Edit
// Sound... opens the Sound Element Editor on it. Dragging the clip along the
// editor's clip strip and cancelling leaves the project as it was; the same
// drag ended with OK is one undo step, "Edit Sound Element", whose undo and
// redo give back the saved bytes of before and after.
#include "acceptance/journeys/AcJourneys.h"
#include "acceptance/driver/AcImage.h"
#include "support/RunQueueClock.h"

#include <QProcess>

namespace {

class SoundElementEditor : public ::testing::TestWithParam<AcBackend> {};

bool Sox(const QStringList& args)
{
    QProcess p;
    p.start("sox", args);
    return vztest::WaitForFinished(p, 60000) && p.exitCode() == 0;
}

// The timeline panel: the largest node named by its title.
AcNode Timeline(AcSession& s)
{
    AcNode timeline;
    s.WaitFor(
        [&] {
            for (const AcNode& node : s.FindAll(AcQuery::Match("", "^Timeline \\[")))
                if (node.role != "page tab" &&
                    node.rect.width() * node.rect.height() > timeline.rect.width() * timeline.rect.height())
                    timeline = node;
            return timeline.IsValid();
        },
        20000, "the timeline");
    return timeline;
}

// The project's files but the sounds' waveform overviews: the editor
// computes a missing overview when it opens, and it is saved beside the
// sound with the next change, whatever the edit.
AcFolderBytes Stored(const QString& folder)
{
    AcFolderBytes files = AcSnapshot(folder);
    std::erase_if(files, [](const auto& file) { return file.first.endsWith(".wff"); });
    return files;
}

} // namespace

TEST_P(SoundElementEditor, DraggingTheClipThenOkIsOneUndoStepAndCancelChangesNothing)
{
    AcSession s(GetParam(), AcTestName());
    const QString tone = s.Home() + "/Tone.wav";
    ASSERT_TRUE(Sox({"-n", "-r", "22050", "-c", "2", "-b", "16", tone, "synth", "1", "sine", "440", "gain", "-6"}));
    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    const AcNode timeline = Timeline(s);
    ASSERT_TRUE(timeline.IsValid());
    s.WaitStill(timeline.rect);
    const QImage empty = s.Keep("timeline-empty", timeline.rect);

    s.Choose({"File", "Import Files..."});
    ASSERT_TRUE(s.WaitDialog().IsValid());
    s.Key("ctrl+a");
    s.Type(tone);
    s.Key("Return");
    s.WaitFor([&] { return AcUndoText(s) == "Undo Insert Files"; }, 60000, "the Insert Files step");
    s.WaitStill(timeline.rect);
    const QRect element = AcChangedBox(empty, s.Keep("timeline-sound", timeline.rect));
    ASSERT_FALSE(element.isEmpty()) << "the timeline shows no sound element";
    // The element's name, at the left of its new row.
    const QPoint name = timeline.rect.topLeft() + QPoint(element.left() + 30, element.center().y());

    const QString folder = s.Home() + "/Edit.vzpd";
    s.Key("ctrl+s");
    ASSERT_TRUE(s.WaitWindow(QRegularExpression("^Save As$")).IsValid());
    s.Key("ctrl+a");
    s.Type(s.Home() + "/Edit");
    s.Key("Return");
    ASSERT_TRUE(s.WaitWindow(AcProjectTitle("Edit")).IsValid());
    const AcFolderBytes before = Stored(folder);
    ASSERT_FALSE(before.empty());

    // Opens the editor from the element's menu (Edit Sound..., second from
    // its foot), drags the clip five frames right and ends with the button.
    auto edit = [&](const QString& button, const QString& step) -> QString {
        s.Click(name);
        const AcMenuEntry item = AcPopupItem(s, name, 2, step);
        if (!item.IsValid() || !item.enabled) {
            ADD_FAILURE() << "no Edit Sound... in the element's menu";
            return QString();
        }
        s.Click(item.at);
        const AcWindow editor = s.WaitWindow(QRegularExpression("^Sound Element Editor$"));
        if (!editor.IsValid()) {
            ADD_FAILURE() << "the editor did not open";
            return QString();
        }
        const AcNode clips = s.WaitNode(AcQuery::Role("", "Sound Element Clips"));
        const AcNode start = s.WaitNode(AcQuery::Role("text", "Start Frame"));
        if (!clips.IsValid() || !start.IsValid()) {
            ADD_FAILURE() << "the editor shows no clip strip or start frame";
            return QString();
        }
        s.WaitStill(clips.rect);
        s.Keep(step + "-opened", clips.rect);
        // The clip starts at frame 0: one frame (27 pixels at the opening
        // zoom) from the strip's left edge, below the 23-pixel ruler.
        const QPoint grab = clips.rect.topLeft() + QPoint(27 + 60, 23 + 30);
        s.Drag({grab, grab + QPoint(5 * 27, 0)}, 16);
        s.WaitStill(clips.rect);
        s.Keep(step + "-dragged", clips.rect);
        QString shown;
        s.WaitFor(
            [&] {
                shown = s.Text(s.WaitNode(AcQuery::Role("text", "Start Frame")));
                return shown != "1";
            },
            10000, "the dragged start frame");
        const AcNode end = s.WaitNode(AcQuery::Role("push button", button));
        if (!end.IsValid()) {
            ADD_FAILURE() << "no " << button.toStdString() << " button";
            return shown;
        }
        s.Click(end);
        EXPECT_TRUE(s.WaitNoWindow(QRegularExpression("^Sound Element Editor$")));
        return shown;
    };

    // Cancel: the project stays as it was, no step.
    const QString cancelled = edit("Cancel", "cancel");
    EXPECT_NE(cancelled.toInt(), 1) << "the drag moved nothing";
    EXPECT_EQ(AcUndoText(s), "Undo Insert Files");
    // Nothing changed: there is nothing to save, and the disk is as it was.
    EXPECT_FALSE(s.MenuItem({"File", "Save"}).Enabled()) << "the cancelled edit left something to save";
    s.CloseMenus();
    EXPECT_EQ(AcDifferences(Stored(folder), before), "");

    // OK: one step.
    const QString moved = edit("OK", "ok");
    EXPECT_GT(moved.toInt(), 1);
    s.WaitFor([&] { return AcUndoText(s) == "Undo Edit Sound Element"; }, 30000, "the Edit Sound Element step");
    ASSERT_EQ(AcUndoText(s), "Undo Edit Sound Element");
    // The title says the project changed before it is saved: only then does
    // the title without "*" mean the save is over.
    s.WaitWindow(AcProjectTitle("Edit", true));
    s.Key("ctrl+s");
    s.WaitWindow(AcProjectTitle("Edit"));
    const AcFolderBytes after = Stored(folder);
    EXPECT_NE(AcDifferences(after, before), "") << "OK changed no stored byte";

    s.Choose({"Edit", "Undo Edit Sound Element"});
    s.WaitFor([&] { return AcUndoText(s) == "Undo Insert Files"; }, 30000, "the undo");
    s.WaitWindow(AcProjectTitle("Edit", true));
    s.Key("ctrl+s");
    s.WaitWindow(AcProjectTitle("Edit"));
    EXPECT_EQ(AcDifferences(Stored(folder), before), "");

    s.Choose({"Edit", "Redo Edit Sound Element"});
    s.WaitFor([&] { return AcUndoText(s) == "Undo Edit Sound Element"; }, 30000, "the redo");
    s.WaitWindow(AcProjectTitle("Edit", true));
    s.Key("ctrl+s");
    s.WaitWindow(AcProjectTitle("Edit"));
    EXPECT_EQ(AcDifferences(Stored(folder), after), "");
    EXPECT_TRUE(s.Running());
}

INSTANTIATE_TEST_SUITE_P(Backends, SoundElementEditor, ::testing::ValuesIn(AcBackends()),
                         [](const auto& info) { return AcBackendName(info.param); });
