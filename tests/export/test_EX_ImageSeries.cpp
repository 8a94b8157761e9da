// File > Export Image...: every frame of the project as numbered JPEG
// pictures named after the file asked for, read back by ImageMagick against
// the frame renderer's own pictures; the completion notice, the question
// before an earlier series is replaced, a folder that cannot take the
// pictures, and a project without frames. Also the PNG pictures of image
// sequences and snapshots: zlib's default level, pixels unchanged.
#include "ExportTestSupport.h"
#include "MovieTestSupport.h"

#include "app/shell/VZS_ComponentFactory.h"
#include "core/settings/PR_Preferences.h"
#include "export/EX_Export.h"
#include "export/movie/EX_MovieEncoder.h"
#include "export/print/EX_PrinterExporter.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <deque>

namespace {

using mvtest::RunTool;

using SeriesMessages = extest::ScriptedMessages;

// Each test gets its own temporary folder, a project, a message recorder and a queue of scripted
// answers. The question for a file goes through a static hook, so no dialog opens; Run performs
// one export, and the tests then look at what was asked, said and written.
class ImageSeries : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stored preferences outlast a single test. Without this, the path remembered by an
        // earlier export would replace the first-use name "My comic.jpg" and fill the UserPath
        // that the refusal test expects to be empty.
        PR_Preferences::DeleteUserPref(UT_String("Export"));
        // Records the name the question starts from, then hands out the next scripted answer. An
        // empty queue gives a null string, which the exporter takes as a cancel, so a test that
        // queues one refused answer sees two questions and then an end, not an endless loop.
        EX_Export::s_askImageSeriesFile = [this](const QString& start) {
            starts << start;
            if (answers.empty())
                return QString();
            const QString a = answers.front();
            answers.pop_front();
            return a;
        };
    }
    // The hook captures this fixture, so it must go before the fixture is destroyed.
    void TearDown() override { EX_Export::s_askImageSeriesFile = nullptr; }
    PL_FileSpec Run(CAnimationSetObj* project)
    {
        PL_FileSpec file;
        UT_MsgHandlerSetter setter(&messages);
        EXPECT_NO_THROW(EX_Export::DoJpgExport(project, nullptr, file, nullptr));
        return file;
    }
    QStringList Pictures() const
    {
        // Sorting by name is also frame order, because the numbers are padded to four digits. The
        // pattern leaves out other files the tests make in the same folder, such as frame.ppm.
        return QDir(QString::fromStdString(tmp.path())).entryList({"comic*.jpg"}, QDir::Files, QDir::Name);
    }

    TestTempDir tmp;
    mvtest::GrowingSquares squares;
    SeriesMessages messages;
    std::deque<QString> answers;
    QStringList starts;
};

TEST_F(ImageSeries, TheCommandIsInstalled)
{
    const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    ASSERT_TRUE(factory.exporters);
    EXPECT_TRUE(bool(factory.exporters->jpgExport)) << "File > Export Image... has its command";
}

TEST_F(ImageSeries, EveryFrameIsANumberedJpegMatchingTheRenderAndTheUserIsTold)
{
    // The answer has no extension. The file handed back and the stored path both gain ".jpg",
    // while the pictures take the number before it: comic0001.jpg.
    answers = {QString::fromStdString(tmp.file("comic"))};
    const PL_FileSpec file = Run(&squares.project);
    ASSERT_EQ(starts.size(), 1);
    EXPECT_TRUE(starts[0].endsWith("/My comic.jpg")) << starts[0].toStdString() << " (first use)";
    EXPECT_EQ(file.GetFilePath().utf8(), tmp.file("comic.jpg"));
    EXPECT_EQ(PR_Preferences::LoadUserPref(UT_String("Export"), UT_String("UserPath"), UT_String()).utf8(),
              tmp.file("comic.jpg"));

    const QStringList names = Pictures();
    ASSERT_EQ(names.size(), mvtest::kFrames);
    EXPECT_EQ(names.front(), "comic0001.jpg");
    EXPECT_EQ(names.back(), "comic0048.jpg");
    // ImageMagick reads each as a JPEG of the camera's size.
    const mvtest::ToolRun id = RunTool("identify", {"-format", "%m %w %h\n", QString::fromStdString(tmp.file("comic*.jpg"))});
    ASSERT_EQ(id.exitCode, 0) << id.err.toStdString();
    // Each picture's line ends in a newline, so the empty piece after the last one has to be
    // dropped for the count to be 48.
    const QStringList lines = QString::fromUtf8(id.out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), mvtest::kFrames);
    for (const QString& line : lines)
        EXPECT_EQ(line.toStdString(), "JPEG 160 120");
    // Its pixels against the frame renderer's (JPEG is lossy: close, and the
    // square grows between the frames compared).
    auto source = EX_MovieSourceFactory().CreateVideoSource(mvtest::kWidth, mvtest::kHeight, 24,
                                                            squares.WholeAnimation(), nullptr);
    // Frames count from 0 and lie 100 time units apart, while file names count from 1: frame 12 is
    // rendered at time 1200 and compared with comic0013.jpg.
    for (int frame : {0, 12, 47}) {
        SCOPED_TRACE(frame);
        MovieExportGetDataParams r;
        r.requestedTime = frame * 100;
        ASSERT_EQ(source->GetData(&r), 0);
        // ImageMagick decodes the JPEG into a plain PPM, so the pixels compared do not depend on
        // Qt's own JPEG reader.
        const QString ppm = QString::fromStdString(tmp.file("frame.ppm"));
        ASSERT_EQ(RunTool("convert", {QString::fromStdString(tmp.file("comic")) + QString::asprintf("%04d.jpg", frame + 1),
                                      ppm}).exitCode, 0);
        const QImage read(ppm);
        ASSERT_FALSE(read.isNull());
        EXPECT_GE(mvtest::PSNR(r.picture, read, false), 30.0);
        // The same 30 dB bound must fail against frame 0, which shows that it is tight enough to
        // tell frames apart. Frame 0 itself is left out, since there it would be compared with its
        // own render.
        if (frame > 0) {
            MovieExportGetDataParams first;
            first.requestedTime = 0;
            // A second source renders the first frame, so the one above is asked for rising times
            // only: 0, 1200, 4700.
            auto again = EX_MovieSourceFactory().CreateVideoSource(mvtest::kWidth, mvtest::kHeight, 24,
                                                                   squares.WholeAnimation(), nullptr);
            ASSERT_EQ(again->GetData(&first), 0);
            EXPECT_LT(mvtest::PSNR(first.picture, read, false), 30.0) << "another frame: another picture";
        }
    }
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.titles[0], "Export Complete");
    EXPECT_EQ(messages.types[0], UT_MessageHandler::kInformation);
    EXPECT_EQ(messages.shown[0], "Your export was successful.\n48 numbered pictures named after \"comic\" were written "
                                 "to the folder \"" + tmp.path() + "\".");
}

TEST_F(ImageSeries, AnEarlierSeriesIsReplacedOnlyWhenTheUserSaysSo)
{
    // With the extension typed, the series has the same names as without it: the number goes
    // before ".jpg", not after it.
    answers = {QString::fromStdString(tmp.file("comic.jpg"))};
    Run(&squares.project);
    ASSERT_EQ(Pictures().size(), mvtest::kFrames);
    // One picture is taken away so that the question has to count the files on disk (47) and not
    // the project's frames (48). The gap also shows later whether anything was written.
    QFile::remove(QString::fromStdString(tmp.file("comic0002.jpg")));

    // "No": asked again from that name, then cancelled; nothing written.
    messages = SeriesMessages();
    // Reply 0 stands for "No" and 1 for "Yes". The recorder is replaced first, so the earlier
    // completion notice does not count.
    messages.replies = {0};
    starts.clear();
    answers = {QString::fromStdString(tmp.file("comic.jpg"))};
    Run(&squares.project);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.titles[0], "Save As");
    EXPECT_EQ(messages.shown[0], "47 numbered pictures named after \"comic\" already exist in \"" + tmp.path() +
                                     "\" (comic0001.jpg ...).  Do you want to replace them?");
    // The first question got the scripted answer; the second found the queue empty and so
    // cancelled.
    ASSERT_EQ(starts.size(), 2);
    EXPECT_EQ(starts[1].toStdString(), tmp.file("comic.jpg"));
    EXPECT_EQ(Pictures().size(), mvtest::kFrames - 1);

    // "Yes": the series is written again, whole.
    messages = SeriesMessages();
    messages.replies = {1};
    answers = {QString::fromStdString(tmp.file("comic.jpg"))};
    Run(&squares.project);
    EXPECT_EQ(Pictures().size(), mvtest::kFrames);
    // The first message is the question about replacing, the second the completion notice.
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.titles[1], "Export Complete");
}

TEST_F(ImageSeries, AFolderThatCannotTakeThePicturesIsNamedAndNothingIsWritten)
{
    struct Row {
        std::string answer;
        std::string said;
    };
    // One folder is missing; the other exists but takes no new files, even from root, so the row
    // holds whoever runs the test.
    const Row rows[] = {
        {tmp.file("missing/comic"), "Invalid File Name parameter.\nThe folder \"" + tmp.file("missing") +
                                        "\" does not exist."},
        {"/proc/comic", "Invalid File Name parameter.\nThe folder \"/proc\" cannot be written to."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.answer);
        messages = SeriesMessages();
        starts.clear();
        answers = {QString::fromStdString(r.answer)};
        const PL_FileSpec file = Run(&squares.project);
        // The second question is cancelled, so the file specification that Run created is still
        // without a path.
        EXPECT_FALSE(file.IsValid()) << "cancelled: no file";
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0], r.said);
        EXPECT_EQ(messages.types[0], UT_MessageHandler::kWarning);
        EXPECT_EQ(starts.size(), 2) << "asked again after the warning";
        EXPECT_TRUE(Pictures().isEmpty());
    }
    // SetUp emptied the group and neither refused name may be remembered as the user's path.
    EXPECT_TRUE(PR_Preferences::LoadUserPref(UT_String("Export"), UT_String("UserPath"), UT_String()).empty());
}

TEST_F(ImageSeries, AProjectWithoutFramesSaysSoAndAsksNothing)
{
    CAnimationSetObj none;
    Run(&none);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"No frame to export."});
    // No recorded start means that the check for frames comes before the question for a file.
    EXPECT_TRUE(starts.isEmpty());
}

// The zlib stream's header of the first IDAT chunk: its level field (2 bits
// of the second byte) is 2 for zlib's default level, 0 for none or the
// fastest.
int ZlibLevelField(const QByteArray& png)
{
    // In a PNG chunk the data follows the four letters of its type, so the zlib header's two bytes
    // are at + 4 and at + 5. The usual default header 78 9C gives 0x9C >> 6 = 2.
    const int at = png.indexOf("IDAT");
    // The bound keeps at + 5 inside the data, and -1 cannot be mistaken for a level from 0 to 3.
    // Without the unsigned cast, 0x9C could be a negative char and shift to -2.
    return at < 0 || at + 6 > png.size() ? -1 : (uint8_t(png[at + 5]) >> 6);
}

TEST(PngPictures, AreWrittenAtZlibsDefaultLevelWithTheirPixelsUnchanged)
{
    TestTempDir tmp;
    // A 640 x 480 picture with flat areas and edges, as frames are.
    QImage picture(640, 480, QImage::Format_ARGB32);
    picture.fill(qRgba(255, 255, 255, 255));
    // The rectangle has 400 x 280 pixels: red wraps at 255, green rises from 65 to 134 down the
    // rows. Alpha is 255 throughout, so both depths have the same colours to keep.
    for (int y = 100; y < 380; ++y)
        for (int x = 120; x < 520; ++x)
            picture.setPixel(x, y, qRgba((x * 3) & 255, 40 + y / 4, 200, 255));
    for (int depth : {24, 32}) {
        SCOPED_TRACE(depth);
        const std::string target = tmp.file("seq" + std::to_string(depth) + ".png");
        EX_ImageSequenceWriter writer;
        // The image sequence's default quality: 0x400, lossless.
        writer.Open(target, EX_FourCC("png "), depth, 1, 100);
        writer.AddPicture(picture);
        writer.Commit();
        const QString written = QString::fromStdString(EX_ImageSequenceWriter::PictureName(target, EX_FourCC("png "), 0, 1));
        QFile file(written);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(ZlibLevelField(bytes), 2) << "zlib's default level";
        // The bound is 76800 bytes, a sixteenth of the 1228800 that four bytes a pixel would take.
        EXPECT_LT(bytes.size(), 640 * 480 / 4) << "compressed, not 1.2 MB";
        // ImageMagick finds the very pixels given.
        const QString reference = QString::fromStdString(tmp.file("reference.png"));
        // Qt writes the reference itself, without alpha. PNG is lossless, so the quality passed
        // here affects its size and not its pixels.
        ASSERT_TRUE(picture.convertToFormat(QImage::Format_RGB32).save(reference, "PNG", 0));
        const mvtest::ToolRun ae = RunTool("compare", {"-metric", "AE", "-alpha", "off", written, reference, "null:"});
        // ImageMagick's compare prints its metric on the error stream, hence err and not out. AE
        // is the number of pixels that differ.
        EXPECT_EQ(ae.err.trimmed().toStdString(), "0") << "pixels unchanged";
    }
}

} // namespace
