// Exports into a full disk, one row per export kind: each export is run
// again under file-size limits that cut it at its start, in its middle and
// at its last byte, and with room to spare. Either the file is whole (read
// by the outside program: swf-parser, ffprobe, ImageMagick, qpdf; printing
// to a PDF file is one more row) and
// success is reported, or the file that was there is left as it was, no
// temporary file stays and failure is reported.
#include "MovieTestSupport.h"
#include "PrintTestSupport.h"
#include "render/SoftwareTestSupport.h"
#include "swf/SwfExportTestSupport.h"

#include "core/settings/PR_Preferences.h"
#include "export/EX_QuickTimeExporter.h"
#include "export/EX_SnapshotExporter.h"
#include "export/movie/EX_FlashExporter.h"
#include "export/pdf/PDFExport.h"
#include "export/pdf/PDF_Framework.h"
#include "export/print/EX_PrinterExporter.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>

#include <gtest/gtest.h>

#include <functional>

using extest::Messages;
using namespace mvtest;

namespace {

// Leaves the preparation step empty, so this program presets no preferences of its own. It is
// registered as a global environment, which gtest sets up before the first test runs.
class NoPreferences : public TempPreferencesEnvironment {
protected:
    void Prepare(PR_Preferences&) override {}
};
::testing::Environment* const g_preferences = ::testing::AddGlobalTestEnvironment(new NoPreferences);

// Lets the rows below work with plain std::string paths and convert only where an exporter asks
// for a PL_FileSpec.
PL_FileSpec FileAt(const std::string& path) { return PL_FileSpec(UT_String(path.c_str())); }

// One row of the table. The test loop knows nothing of the individual exporters: it calls run to
// write and whole to judge, so a new export kind needs only a new row.
struct Kind {
    const char* name;
    const char* file;
    // Prepares and runs the export; true when it reports success.
    std::function<bool(const std::string& path)> run;
    // Reads the file with the outside program: empty when it is whole,
    // else what is wrong.
    std::function<std::string(const std::string& path)> whole;
    // Checked in one direction only: when true, a failed export must have shown a message; when
    // false, messages are not looked at.
    bool tellsTheUser; // the exporter shows its own message on a failure
};

// The text for an unreadable file differs from the earlier file's content, so a file that has
// vanished fails the comparison instead of passing as empty.
std::string ReadAll(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("(unreadable)");
}

} // namespace

TEST(ExportFullDisk, EveryKindIsWholeAndReportedOrLeavesTheEarlierFile)
{
    // The lambdas in the table capture these locals by reference. They must be declared before the
    // table and stay alive until the loop has ended.
    Installed installed;
    GrowingSquares p;
    // The pages beside movies are not the exports here.
    PR_Preferences::StoreUserPref(UT_String("Export"), UT_String("exportHTML"), 0);
    // The PDF row needs the library loaded. Failing here names the reason at once, where otherwise
    // the row would merely report an unsuccessful export.
    ASSERT_TRUE(PDF_Framework::initFramework()) << PDF_Framework::lastError().toStdString();

    // The drawing of the PDF row: fills, a gradient and pencil lines.
    sw::Art art;
    rt::Palettes palettes;
    const CM_Color* red = rt::AddColour(palettes.palette, CM_Rgba(220, 30, 30, 255));
    const CM_Rgba end(30, 30, 220, 255);
    const CM_Color* ramp = rt::AddColour(palettes.palette, CM_Rgba(250, 250, 40, 255), CM_Color::LinearGradient, &end);
    art.Square(-1000, 0, 700, red->GetColorId());
    art.Square(1000, 300, 800, ramp->GetColorId());
    art.Line({{-2000, -1500}, {2000, 1400}}, GR_LineStyle(GR_LineStyle::ThickLine, red->GetColorId(), 12.0f, true));
    // The pictures the print row lays out, two to a page.
    TestTempDir pictures;
    prtest::MakePictures(QString::fromStdString(pictures.file("frames")), 4);

    const Kind kinds[] = {
        {"SWF", "walk.swf",
         [&](const std::string& path) {
             // The gateway is shared by the rows, so the SWF and movie rows each set the sound
             // switch themselves and do not depend on which row ran before.
             installed.gateway.withSound = false;
             // A new exporter for each run, so nothing from a run that was cut short carries over
             // into the next.
             EX_FlashExporter e;
             if (!e.PrepareExport(0, FileAt(path), p.WholeAnimation(), nullptr, EX_ExporterBase::kDefaultSettings,
                                  nullptr, 0))
                 return false;
             UT_String report;
             const int none = 0;
             return e.DoExport(nullptr, &report, none);
         },
         [](const std::string& path) -> std::string {
             const QJsonObject movie = swfexport::NodeRead(QString::fromStdString(path));
             // The header states a frame count near the start of the file, while the ShowFrame
             // tags are spread through it. A file cut in the middle can still claim all its
             // frames, so both numbers must match.
             const int frames = movie["header"].toObject()["frameCount"].toInt();
             const size_t shown = swfexport::TagsNamed(movie, "ShowFrame").size();
             if (frames != kFrames || shown != size_t(kFrames))
                 return "frames " + std::to_string(frames) + ", shown " + std::to_string(shown);
             return {};
         },
         true},
        {"movie", "walk.mov",
         [&](const std::string& path) {
             installed.gateway.withSound = true;
             EX_QuickTimeExporter e;
             if (!e.PrepareExport(EX_MovieExportComponent::kQuickTimeMovie, FileAt(path), p.WholeAnimation(), nullptr,
                                  EX_ExporterBase::kDefaultSettings, nullptr, 0))
                 return false;
             return e.DoExport(nullptr, nullptr, 0);
         },
         [](const std::string& path) -> std::string {
             const QJsonObject probe = Probe(path);
             // nb_read_frames is the number of frames ffprobe actually read, not the number the
             // container declares, and ffprobe writes it as a JSON string, hence toString() before
             // toInt().
             const int frames = Stream(probe, "video")["nb_read_frames"].toString().toInt();
             if (frames != kFrames || Stream(probe, "audio").isEmpty())
                 return "ffprobe: " + QJsonDocument(probe).toJson(QJsonDocument::Compact).toStdString();
             return {};
         },
         false},
        {"snapshot", "frame.png",
         [&](const std::string& path) {
             AS_SceneExportIterator one;
             // First and last frame are both 13, which makes a range of a single frame.
             one.InitIterator(&p.project, false, 13, 13);
             EX_SnapshotExporter e;
             if (!e.PrepareExport(EX_SnapshotExporter::kGraphicsExporter, FileAt(path), one, nullptr,
                                  EX_ExporterBase::kDefaultSettings, nullptr, 0))
                 return false;
             const int none = 0;
             return e.DoExport(nullptr, nullptr, none);
         },
         [](const std::string& path) -> std::string {
             // Format and size come from the PNG header and would be printed for a truncated file
             // too. With -regard-warnings a warning about damaged data changes the exit code,
             // which is checked as well.
             const ToolRun r = RunTool("identify", {"-regard-warnings", "-format", "%m %w %h", QString::fromStdString(path)});
             if (r.exitCode != 0 || r.out.trimmed() != "PNG 160 120")
                 return "identify: " + r.out.toStdString() + r.err.toStdString();
             return {};
         },
         false},
        {"PDF", "drawing.pdf",
         [&](const std::string& path) {
             PDFExport pdf;
             pdf.setPaletteList(&palettes.list);
             pdf.setSceneId(0);
             return pdf.ExportJXQ(&art.drawing, QString::fromStdString(path), 12.0);
         },
         [](const std::string& path) -> std::string {
             const ToolRun r = RunTool("qpdf", {"--check", QString::fromStdString(path)});
             if (r.exitCode != 0 || !r.out.contains("No syntax or stream encoding errors"))
                 return "qpdf: " + r.out.toStdString() + r.err.toStdString();
             return {};
         },
         false},
        {"print to a PDF file", "pages.pdf",
         [&](const std::string& path) {
             EX_PrinterExporter e;
             // The printer belongs to the exporter and is turned into a PDF writer before the
             // layout is set, so no real printer or print dialog takes part.
             QPrinter* printer = e.ExportPrinter();
             printer->setOutputFormat(QPrinter::PdfFormat);
             printer->setOutputFileName(QString::fromStdString(path));
             printer->setPageSize(QPageSize(QPageSize::Letter));
             printer->setPageOrientation(QPageLayout::Portrait);
             // At 72 dots per inch one device pixel is one point, so the rectangles below can be
             // written in points: Letter is 8.5 x 72 = 612 by 11 x 72 = 792, and margins of 36
             // leave 540 by 720.
             printer->setResolution(72);
             e.InitLayout(EX_PrinterExporter::Layout(1), 1, 2, EX_PrinterExporter::Decoration(1), true,
                          QRectF(0, 0, 612, 792), QRectF(36, 36, 540, 720), QPageLayout::Portrait);
             return e.PrintFolder(QString::fromStdString(pictures.file("frames")), nullptr);
         },
         [](const std::string& path) -> std::string {
             const QString pdf = QString::fromStdString(path);
             // Four pictures at two to a page make two pages; a lost page would show here even if
             // the file were valid PDF.
             if (!prtest::QpdfAccepts(pdf) || prtest::PdfPages(pdf) != 2)
                 return "qpdf refuses it or its pages are not 2";
             return {};
         },
         true},
    };

    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // The whole file's size, written without a limit.
        TestTempDir reference;
        const std::string first = reference.file(kind.file);
        // This run has no limit and must succeed, since the limits below are derived from its
        // size.
        ASSERT_TRUE(kind.run(first));
        ASSERT_EQ(kind.whole(first), "");
        const rlim_t size = rlim_t(QFileInfo(QString::fromStdString(first)).size());
        // The earlier file written below is 16 bytes long, so a whole export is longer than the
        // text it replaces.
        ASSERT_GT(size, 16u);

        // For a file of 10000 bytes the limits are 0, 512, 5000, 9999 and 85536. The last leaves
        // ample room, so a run that writes somewhat more than the reference did still fits.
        for (const rlim_t limit : {rlim_t(0), rlim_t(512), size / 2, size - 1, 2 * size + 65536}) {
            SCOPED_TRACE("limit " + std::to_string(limit) + " of " + std::to_string(size));
            TestTempDir dir;
            const std::string target = dir.file(kind.file);
            {
                // The inner block closes the file, so its text is on disk before the limit is set.
                QFile earlier(QString::fromStdString(target));
                ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
                earlier.write("the earlier file");
            }
            Messages messages;
            bool reported = false;
            {
                // The handler and the limit last only for this block. The limit has to be gone
                // before the outside programs and the checks below run, since they may write files
                // of their own.
                UT_MsgHandlerSetter setter(&messages);
                FileSizeLimit limited(limit);
                ASSERT_TRUE(limited.IsSet());
                reported = kind.run(target);
            }
            // Hidden entries and folders are included, so a scratch file or scratch folder under
            // whatever name would make the list longer than one.
            const QStringList left = QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden |
                                                                                        QDir::Dirs | QDir::NoDotAndDotDot);
            EXPECT_EQ(left, QStringList{QString::fromLatin1(kind.file)}) << "no temporary file stays";
            if (reported) {
                EXPECT_EQ(kind.whole(target), "") << "success was reported";
            } else {
                // An export that truncates the target before it knows the outcome fails here, even
                // if it reports the failure correctly.
                EXPECT_EQ(ReadAll(target), "the earlier file") << "failure was reported";
                if (kind.tellsTheUser) {
                    EXPECT_FALSE(messages.shown.empty()) << "the user is told";
                }
            }
            // Below the file's size it cannot be whole; with room to spare it is.
            EXPECT_EQ(reported, limit >= size) << "what was reported";
        }
    }
    // Removes the group that was stored at the top of this test.
    PR_Preferences::DeleteUserPref(UT_String("Export"));
}
