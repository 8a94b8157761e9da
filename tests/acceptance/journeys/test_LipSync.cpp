// Journey: automatic lip-sync of recorded speech. A sentence read by a
// human voice the recogniser never heard (its fixture, with half a second of
// quiet room added at each end and brought to 22.05 kHz by sox) is imported
// into a new project; "Lip-Sync" on its cell's menu computes the mouths
// (a "Show Lip-Sync" step; the sheet shows them, and the saved project holds
// several different mouths while the voice speaks and the rest mouth in the
// quiet), then "Map Lip-Sync to
// Drawings..." opens the mapping dialog; accepted as it comes, it exposes
// the drawings A to X frame by frame in the drawing element (a "Modify
// Lip-Sync Mapping..." step). The project saved before the mapping and
// again after its undo holds the same bytes.
#include "acceptance/journeys/AcJourneys.h"
#include "acceptance/driver/AcImage.h"
#include "support/RunQueueClock.h"

#include <QProcess>

#include <set>
#include <vector>

namespace {

class LipSync : public ::testing::TestWithParam<AcBackend> {};

const char* const kFixture = VZ_SOURCE_ROOT "/tests/media/data/lipsync-human-cards.wav";
constexpr double kQuietSeconds = 0.5;  // added before and after the sentence
constexpr double kFixtureSeconds = 28020.0 / 8000.0;

// The mouth codes of the saved project: a sound cell stores its mouths as a
// little-endian uint32 count and then one byte per frame (1 to 7 for A to G,
// 8 for X). The longest such run in any file of the project is the cell's.
std::vector<int> SavedMouths(const AcFolderBytes& project)
{
    std::vector<int> best;
    for (const auto& [path, bytes] : project) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
        const qsizetype n = bytes.size();
        for (qsizetype at = 0; at + 4 <= n; ++at) {
            const quint32 count = quint32(b[at]) | quint32(b[at + 1]) << 8 | quint32(b[at + 2]) << 16 | quint32(b[at + 3]) << 24;
            if (count <= best.size() || qsizetype(count) > n - at - 4)
                continue;
            bool codes = true;
            for (quint32 k = 0; k < count && codes; ++k)
                codes = b[at + 4 + k] >= 1 && b[at + 4 + k] <= 8;
            if (codes)
                best.assign(b + at + 4, b + at + 4 + count);
        }
    }
    return best;
}

bool Sox(const QStringList& args)
{
    QProcess p;
    p.start("sox", args);
    return vztest::WaitForFinished(p, 60000) && p.exitCode() == 0;
}

} // namespace

TEST_P(LipSync, SpeechBecomesMouthsAndMouthsBecomeDrawings)
{
    AcSession s(GetParam(), AcTestName());
    const QString voice = s.Home() + "/Voice.wav";
    // The quiet is the fixture's own room noise, not digital silence: its
    // first tenth of a second repeated.
    const QString quiet = s.Home() + "/Quiet.wav";
    ASSERT_TRUE(Sox({kFixture, quiet, "trim", "0", "0.1", "repeat", "4"}));
    ASSERT_TRUE(Sox({quiet, kFixture, quiet, "-r", "22050", "-c", "1", "-b", "16", voice}));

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
    {
        // Several mouths while the voice speaks (the sentence holds all
        // eight), the rest mouth in the quiet at both ends.
        const std::vector<int> codes = SavedMouths(beforeMapping);
        // One code per frame of the scene's rate over the whole sound.
        const double fps = double(codes.size()) / (kFixtureSeconds + 2 * kQuietSeconds);
        ASSERT_GE(fps, 10.0) << "no mouths in the saved project: " << codes.size();
        const int quietFrames = int(kQuietSeconds * fps);
        std::set<int> spoken;
        for (size_t k = size_t(quietFrames) + 2; k + size_t(quietFrames) + 2 < codes.size(); ++k)
            spoken.insert(codes[k]);
        EXPECT_GE(spoken.size(), 4u) << "mouths while speaking: " << spoken.size();
        for (int k = 0; k < quietFrames - 2; ++k) {
            EXPECT_EQ(codes[size_t(k)], 8) << "frame " << k << " of the quiet before";
            EXPECT_EQ(codes[codes.size() - 1 - size_t(k)], 8) << "frame " << k << " from the end";
        }
    }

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
