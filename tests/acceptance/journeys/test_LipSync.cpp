// Journey: automatic lip-sync of recorded speech. A sentence (the
// recogniser's held-out fixture, brought to 22.05 kHz by sox) is imported
// into a new project; "Lip-Sync" on its cell's menu computes the mouths
// (a "Show Lip-Sync" step; the sheet shows them), then "Map Lip-Sync to
// Drawings..." opens the mapping dialog; accepted as it comes, it exposes
// the drawings A to X frame by frame in the drawing element (a "Modify
// Lip-Sync Mapping..." step). The project saved before the mapping and
// again after its undo holds the same bytes.
#include "acceptance/journeys/AcJourneys.h"
#include "acceptance/driver/AcImage.h"

#include <QProcess>

namespace {

class LipSync : public ::testing::TestWithParam<AcBackend> {};

const char* const kFixture = VZ_SOURCE_ROOT "/tests/media/data/lipsync-heldout-flite.wav";

bool Sox(const QStringList& args)
{
    QProcess p;
    p.start("sox", args);
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

} // namespace

TEST_P(LipSync, SpeechBecomesMouthsAndMouthsBecomeDrawings)
{
    AcSession s(GetParam(), AcTestName());
    const QString voice = s.Home() + "/Voice.wav";
    ASSERT_TRUE(Sox({kFixture, "-r", "22050", "-c", "1", "-b", "16", voice}));

    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    const AcNode sheetTab = s.WaitNode(AcQuery::Match("page tab", "^Exposure Sheet( |$)"));
    if (sheetTab.IsValid())
        s.Click(sheetTab);
    const AcNode cells = s.WaitNode(AcQuery::Role("", "Exposure Sheet Cells"));
    ASSERT_TRUE(cells.IsValid());

    // The sound, placed at the current cell.
    s.Choose({"File", "Import Files..."});
    ASSERT_TRUE(s.WaitDialog().IsValid());
    s.Key("ctrl+a");
    s.Type(voice);
    s.Key("Return");
    s.WaitFor([&] { return AcUndoText(s) == "Undo Insert Files"; }, 60000, "the Insert Files step");
    const QRect soundCell = AcSheetCurrentCell(s, cells);
    ASSERT_FALSE(soundCell.isEmpty());
    s.WaitStill(cells.rect);
    const QImage imported = s.Keep("imported", AcSheetArea(s, cells));

    // Lip-Sync, the last row of the sound cell's menu.
    const AcMenuEntry show = AcPopupItem(s, soundCell.center(), 1, "sound");
    ASSERT_TRUE(show.IsValid());
    EXPECT_TRUE(show.enabled) << "Lip-Sync shows disabled";
    s.Click(show.at);
    // The toolbar's undo button names the step once the computation ended
    // (its progress window blocks the menus while it runs).
    ASSERT_TRUE(s.WaitNode(AcQuery::Role("push button", "Undo Show Lip-Sync"), 120000).IsValid());
    EXPECT_EQ(AcUndoText(s), "Undo Show Lip-Sync");
    for (const AcWindow& window : s.Windows())
        EXPECT_FALSE(window.dialog) << "left open: " << window.title.toStdString();
    s.WaitStill(cells.rect);
    const QImage mouths = s.Keep("mouths", AcSheetArea(s, cells));
    EXPECT_FALSE(AcChangedBox(imported, mouths).isEmpty()) << "the sheet shows no mouths";

    // Saved as it stands.
    const QString folder = s.Home() + "/Talk.vzpd";
    s.Key("ctrl+s");
    ASSERT_TRUE(s.WaitWindow(QRegularExpression("^Save As$")).IsValid());
    s.Key("ctrl+a");
    s.Type(s.Home() + "/Talk");
    s.Key("Return");
    ASSERT_TRUE(s.WaitWindow(AcProjectTitle("Talk")).IsValid());
    const AcFolderBytes beforeMapping = AcSnapshot(folder);
    ASSERT_FALSE(beforeMapping.empty());

    // Map Lip-Sync to Drawings..., seventh row from the foot of the menu of
    // a cell showing mouths; the dialog accepted as it comes.
    const AcMenuEntry map = AcPopupItem(s, soundCell.center(), 7, "lipsync");
    ASSERT_TRUE(map.IsValid());
    s.Click(map.at);
    const AcWindow dialog = s.WaitWindow(QRegularExpression("^Lip-Sync Mapping$"));
    ASSERT_TRUE(dialog.IsValid());
    const AcNode drawing = s.WaitNode(AcQuery::Role("", "Mouth X drawing"));
    ASSERT_TRUE(drawing.IsValid());
    EXPECT_EQ(s.Text(drawing), "X");
    const AcNode ok = s.WaitNode(AcQuery::Role("push button", "OK"));
    ASSERT_TRUE(ok.IsValid());
    s.Click(ok);
    EXPECT_TRUE(s.WaitNoWindow(QRegularExpression("^Lip-Sync Mapping$")));
    ASSERT_TRUE(s.WaitNode(AcQuery::Role("push button", "Undo Modify Lip-Sync Mapping..."), 60000).IsValid());
    s.WaitStill(cells.rect);
    const QImage mapped = s.Keep("mapped", AcSheetArea(s, cells));
    const QRect changed = AcChangedBox(mouths, mapped);
    ASSERT_FALSE(changed.isEmpty()) << "no drawing exposed";
    // Drawings were exposed down the sheet, frame after frame.
    EXPECT_GT(changed.height(), soundCell.height() * 4);

    // Undo gives back the sheet and, saved, the bytes before the mapping.
    s.Choose({"Edit", "Undo Modify Lip-Sync Mapping..."});
    ASSERT_TRUE(s.WaitNode(AcQuery::Role("push button", "Redo Modify Lip-Sync Mapping..."), 30000).IsValid());
    EXPECT_EQ(AcUndoText(s), "Undo Show Lip-Sync");
    s.WaitStill(cells.rect);
    EXPECT_TRUE(AcChangedBox(mouths, s.Keep("undone", AcSheetArea(s, cells))).isEmpty());
    s.Key("ctrl+s");
    s.WaitWindow(AcProjectTitle("Talk"));
    EXPECT_EQ(AcDifferences(AcSnapshot(folder), beforeMapping), "");
    EXPECT_TRUE(s.Running());
}

INSTANTIATE_TEST_SUITE_P(Backends, LipSync, ::testing::ValuesIn(AcBackends()),
                         [](const auto& info) { return AcBackendName(info.param); });
