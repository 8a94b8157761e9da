// Journey: files that other programs wrote, through File > Import Files...:
// a layered PSD that ImageMagick wrote, a TGA with its rows stored bottom
// first (ImageMagick's default), and an MPEG-4 movie (H.264 with AAC) that
// ffmpeg wrote. Each asks the import options, comes in as one "Insert
// Files" step with no message, shows on the timeline, and one undo takes it
// back. An empty MPEG-4 file is refused with a message that names it and
// says why, and changes nothing. (The TGA and PSD rows need the TGA and PSD
// readers to take these files.)
#include "acceptance/journeys/AcJourneys.h"
#include "acceptance/driver/AcImage.h"
#include "support/RunQueueClock.h"

#include <QFile>
#include <QImage>
#include <QProcess>

namespace {

class ImportOtherPrograms : public ::testing::TestWithParam<AcBackend> {};

bool OtherProgramMakes(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    return vztest::WaitForFinished(p, 120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void ChooseFileToImport(AcSession& s, const QString& file)
{
    ASSERT_TRUE(s.MenuItem({"File", "Import Files..."}).Enabled()) << "no importer behind File > Import";
    s.CloseMenus();
    s.Choose({"File", "Import Files..."});
    ASSERT_TRUE(s.WaitDialog().IsValid()) << "no file dialog";
    s.Key("ctrl+a");
    s.Type(file);
    s.Key("Return");
}

} // namespace

TEST_P(ImportOtherPrograms, PsdTgaAndMp4ComeInAsOneStepEach)
{
    AcSession s(GetParam(), AcTestName());
    // Red above blue: a picture read upside down shows blue above red.
    const QString psd = s.Home() + "/Layers.psd";
    const QString tga = s.Home() + "/BottomFirst.tga";
    const QString mp4 = s.Home() + "/Walk.mp4";
    const QString empty = s.Home() + "/Empty.mp4";
    // ImageMagick writes the flattened picture first, then one layer each.
    ASSERT_TRUE(OtherProgramMakes("convert", {"(", "-size", "96x64", "xc:blue", "-size", "96x32", "xc:red", "-composite", ")", "(",
                                "-size", "96x64", "xc:blue", ")", "(", "-size", "96x32", "xc:red", ")", "-depth", "8", psd}))
        << "ImageMagick must be installed";
    ASSERT_TRUE(OtherProgramMakes("convert", {"-size", "96x32", "xc:red", "-size", "96x32", "xc:blue", "-append", "-orient",
                                "BottomLeft", "-compress", "None", tga}));
    ASSERT_TRUE(OtherProgramMakes("ffmpeg", {"-y", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=12:duration=1",
                               "-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:v", "libx264", "-pix_fmt",
                               "yuv420p", "-c:a", "aac", "-shortest", mp4}))
        << "ffmpeg must be installed";
    {
        QFile file(empty);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    ASSERT_TRUE(AcStartWithNewProject(s).IsValid());
    const AcNode timeline = AcTimelinePanel(s);
    ASSERT_TRUE(timeline.IsValid());
    s.WaitStill(timeline.rect);
    const QImage before = s.Keep("timeline-before", timeline.rect);
    const QString undoBefore = AcUndoText(s);

    for (const QString& file : {mp4, tga, psd}) {
        const std::string name = file.section('/', -1).toStdString();
        SCOPED_TRACE(name);
        ChooseFileToImport(s, file);
        EXPECT_TRUE(AcWaitAndAnswerImportOptions(s)) << "no import options";
        // The step, or a message saying why not (which fails the row and is
        // closed, so that the next row runs).
        // Message boxes carry the product's name; progress windows do not.
        const QRegularExpression product("^Vorl Zask Studio");
        bool told = false;
        s.WaitFor(
            [&] {
                for (const AcWindow& window : s.Windows())
                    if (window.dialog && product.match(window.title).hasMatch())
                        return told = true;
                return AcUndoText(s) == "Undo Insert Files";
            },
            120000, "the Insert Files step");
        if (told) {
            const AcSession::Message message = s.WaitMessage(10000);
            ADD_FAILURE() << "the import said: " << message.text.toStdString();
            s.Keep("message-" + QString::fromStdString(name));
            if (message.IsValid()) {
                s.Activate(message.window);
                s.Key("Return");
            }
            s.WaitFor(
                [&] {
                    for (const AcWindow& window : s.Windows())
                        if (window.dialog && product.match(window.title).hasMatch())
                            return false;
                    return true;
                },
                20000, "the message closed");
            continue;
        }
        s.WaitStill(timeline.rect);
        EXPECT_FALSE(AcChangedBox(before, s.Keep("timeline-" + QString::fromStdString(name), timeline.rect)).isEmpty())
            << "the timeline shows no new element";
        if (AcUndoText(s) != "Undo Insert Files")
            continue;
        s.Choose({"Edit", "Undo Insert Files"});
        s.WaitFor([&] { return AcUndoText(s) == undoBefore; }, 30000, "the undo");
        s.WaitStill(timeline.rect);
        EXPECT_TRUE(AcSameImage(s.Keep("timeline-undone-" + QString::fromStdString(name), timeline.rect), before))
            << "undone differs from before";
    }

    // An empty movie: a warning that names the file and says why; nothing changes.
    ChooseFileToImport(s, empty);
    AcWaitAndAnswerImportOptions(s);
    const AcSession::Message message = s.WaitMessage(60000);
    ASSERT_TRUE(message.IsValid()) << "the empty movie was refused without a word";
    s.Keep("message-empty-mp4");
    EXPECT_TRUE(message.text.contains("Cannot import file Empty.mp4: the file is empty"))
        << "the warning does not say which file and why:\n" << message.text.toStdString();
    s.Activate(message.window);
    s.Key("Return");
    EXPECT_TRUE(s.WaitFor(
        [&] {
            for (const AcWindow& w : s.Windows())
                if (w.id == message.window.id)
                    return false;
            return true;
        },
        20000, "the message closed"));
    EXPECT_EQ(AcUndoText(s), undoBefore);
    EXPECT_TRUE(s.Running());
}

INSTANTIATE_TEST_SUITE_P(Backends, ImportOtherPrograms, ::testing::ValuesIn(AcBackends()),
                         [](const auto& info) { return AcBackendName(info.param); });
