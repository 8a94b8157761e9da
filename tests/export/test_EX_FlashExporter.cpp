// The SWF exporter: its place in the exporter list, its format and settings
// (the "Export" preferences read back from the store), the size report's
// text, and whole exports of a two-scene project read back with swf-parser.
#include "ExportTestSupport.h"
#include "swf/SwfExportTestSupport.h"

#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_VZTBitmap.h"
#include "core/settings/PR_Preferences.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "export/EX_ExporterBase.h"
#include "export/dialogs/EX_FlashSettingsDialogIntrf.h"
#include "export/movie/EX_FlashExporter.h"
#include "gui/commands/GUT_ExporterList.h"
#include "swf/export/FL_SizeReporter.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using extest::Messages;
using extest::Progress;
using extest::TwoScenes;

namespace {

class NoPreferences : public TempPreferencesEnvironment {
protected:
    void Prepare(PR_Preferences&) override {}
};
::testing::Environment* const g_preferences = ::testing::AddGlobalTestEnvironment(new NoPreferences);

const UT_String kGroup("Export");
const char* const kKeys[] = {"FlashJpegQuality", "FlashCompression", "FlashProtectMovie",
                             "FlashClip",        "FlashPalette",     "IncludePreloader"};
constexpr int kAbsent = -777;

// The six stored values, kAbsent for a key never written.
std::map<std::string, int> Stored()
{
    std::map<std::string, int> values;
    for (const char* key : kKeys)
        values[key] = PR_Preferences::LoadUserPref(kGroup, UT_String(key), kAbsent);
    return values;
}

void ForgetExportPreferences() { PR_Preferences::DeleteUserPref(kGroup); }

// A settings dialog that answers as a user would.
class SettingsDouble : public EX_FlashSettingsDialogIntrf {
public:
    int Exec() override
    {
        ++runs;
        shownQuality = quality;
        shownFlags = {protect, clip, palette, compress, preloader};
        if (!accept)
            return 0;
        quality = answerQuality;
        protect = clip = palette = compress = preloader = true;
        return 1;
    }
    int Result() const override { return accept ? 1 : 0; }
    void Show() override {}
    void Hide() override {}
    bool IsVisible() const override { return false; }
    void SetJpegQuality(int v) override { quality = v; }
    void SetProtectMovie(bool on) override { protect = on; }
    void SetExportClip(bool on) override { clip = on; }
    void SetExportPalette(bool on) override { palette = on; }
    void SetKompress(bool on) override { compress = on; }
    void SetIncludePreloader(bool on) override { preloader = on; }
    int GetJpegQuality() const override { return quality; }
    bool GetProtectMovie() const override { return protect; }
    bool GetExportClip() const override { return clip; }
    bool GetExportPalette() const override { return palette; }
    bool GetKompress() const override { return compress; }
    bool GetIncludePreloader() const override { return preloader; }

    bool accept = true;
    int answerQuality = 35;
    int runs = 0;
    int shownQuality = -1;
    std::vector<bool> shownFlags;
    int quality = 0;
    bool protect = false, clip = false, palette = false, compress = false, preloader = false;
};

// An exporter with nothing of its own: what every exporter inherits.
class BareExporter : public EX_ExporterBase {
public:
    void GetFormatsInfo(std::vector<FormatInfo>&) const override {}
    int GetSpportedPostExportOperations() const override { return 0; }
    bool PrepareExport(unsigned long, const PL_FileSpec&, const AS_SceneExportIterator&, VL_DrawingView*, Settings,
                       UT_Dialog*, int) override
    {
        return false;
    }
    bool DoExport(UT_Progress*, UT_String*, const int&) override { return false; }
    using EX_ExporterBase::DoExport;
};

std::string Bytes(const std::string& path, size_t n)
{
    std::ifstream in(path, std::ios::binary);
    std::string head(n, '\0');
    in.read(head.data(), std::streamsize(n));
    head.resize(size_t(in.gcount()));
    return head;
}

} // namespace

// The exporters the export commands offer (the SWF exporter first), each
// exporter's format, post-export operations and settings choices, and what
// an exporter inherits.
TEST(FlashExporter, FormatsOperationsAndSettingsOfTheExporters)
{
    const std::unique_ptr<EX_ExporterBase> before = std::make_unique<BareExporter>();
    std::vector<EX_ExporterBase*> list{before.get()};
    GUT_GetExporterList(list);
    ASSERT_GE(list.size(), 1u);
    EXPECT_EQ(std::count(list.begin(), list.end(), before.get()), 0) << "the list is cleared, then filled";
    EXPECT_NE(dynamic_cast<EX_FlashExporter*>(list.front()), nullptr) << "the SWF exporter comes first";
    for (EX_ExporterBase* exporter : list)
        delete exporter;

    struct Row {
        const char* exporter;
        std::unique_ptr<EX_ExporterBase> object;
        size_t formats;
        unsigned long id;
        const char* name;
        const char* extension;
        bool listed, customizable, launchable;
        int postExport;
    };
    Row rows[] = {
        {"SWF", std::make_unique<EX_FlashExporter>(), 1, 0, "Flash Movie", "swf", true, true, true, 0},
        {"bare", std::make_unique<BareExporter>(), 0, 0, "", "", false, false, false, 0},
    };
    for (Row& r : rows) {
        SCOPED_TRACE(r.exporter);
        std::vector<EX_ExporterBase::FormatInfo> formats(1); // appended to, never cleared
        r.object->GetFormatsInfo(formats);
        ASSERT_EQ(formats.size(), 1 + r.formats);
        if (r.formats) {
            const EX_ExporterBase::FormatInfo& f = formats.back();
            EXPECT_EQ(f.formatId, r.id);
            EXPECT_EQ(f.name.utf8(), r.name);
            EXPECT_EQ(f.extension.utf8(), r.extension);
            EXPECT_EQ(f.listed, r.listed);
            EXPECT_EQ(f.customizable, r.customizable);
            EXPECT_EQ(f.launchable, r.launchable);
        }
        EXPECT_EQ(r.object->GetSpportedPostExportOperations(), r.postExport);
        EXPECT_TRUE(r.object->ExportWillOverwriteExistingFiles());
        EXPECT_TRUE(r.object->CanUseFileNameFor(0, UT_String("/any/name.swf")));
        const int none = 0;
        EXPECT_FALSE(r.object->DoExport(nullptr, nullptr, none, UT_String("a"), UT_String("b")));
    }

    const EX_ExporterBase::FormatInfo blank;
    EXPECT_TRUE(blank.name.empty() && blank.extension.empty());
    EXPECT_EQ(int(EX_ExporterBase::kDefaultSettings), 0);
    EXPECT_EQ(int(EX_ExporterBase::kStoredSettings), 1);
    EXPECT_EQ(int(EX_ExporterBase::kCustomizationDialog), 2);
    EXPECT_EQ(EX_ExporterBase::kMediaLibrary | EX_ExporterBase::kYouTube | EX_ExporterBase::kFacebook, 7);
    EXPECT_EQ(EX_ExporterBase::YouTubeMovieSize, 1 << 30);
    EXPECT_EQ(EX_ExporterBase::YouTubeMovieDuration, 600);
}

// A stored JPEG quality outside 0 to 100 is brought inside it.
TEST(FlashExporter, StoredQualityIsClamped)
{
    const int cases[][2] = {{150, 100}, {-5, 0}, {0, 0}, {100, 100}, {55, 55}};
    for (const auto& c : cases) {
        ForgetExportPreferences();
        PR_Preferences::StoreUserPref(kGroup, UT_String("FlashJpegQuality"), c[0]);
        EX_FlashExporter exporter;
        exporter.LoadSettings();
        EXPECT_EQ(exporter.GetJpegQuality(), c[1]) << c[0];
    }
}

// Settings 0 use the defaults and settings 1 the stored values; neither
// stores anything, so a quick preview leaves the user's settings alone.
TEST(FlashExporter, DefaultAndStoredSettingsStoreNothing)
{
    TwoScenes p;
    const PL_FileSpec file(UT_String("/tmp/unused.swf"));
    for (bool storedBefore : {false, true}) {
        for (auto settings : {EX_ExporterBase::kDefaultSettings, EX_ExporterBase::kStoredSettings}) {
            SCOPED_TRACE(std::to_string(storedBefore) + " " + std::to_string(int(settings)));
            ForgetExportPreferences();
            if (storedBefore) {
                PR_Preferences::StoreUserPref(kGroup, UT_String("FlashJpegQuality"), 33);
                for (const char* key : kKeys)
                    if (std::string(key) != "FlashJpegQuality")
                        PR_Preferences::StoreUserPref(kGroup, UT_String(key), 1);
            }
            const std::map<std::string, int> before = Stored();
            EX_FlashExporter exporter;
            ASSERT_TRUE(exporter.PrepareExport(0, file, p.WholeAnimation(), nullptr, settings, nullptr, 0));
            EXPECT_EQ(Stored(), before);
            const bool stored = storedBefore && settings == EX_ExporterBase::kStoredSettings;
            EXPECT_EQ(exporter.GetJpegQuality(), stored ? 33 : 80);
            for (bool flag : {exporter.GetProtectMovie(), exporter.GetClip(), exporter.GetPalette(),
                              exporter.GetCompression(), exporter.GetIncludePreloader()})
                EXPECT_EQ(flag, stored);
        }
    }
}

// Settings 2: the dialog shows the stored values; cancelled, the export is
// off and nothing is stored; accepted, the six values are stored.
TEST(FlashExporter, DialogSettingsStoreOnlyWhatIsAccepted)
{
    TwoScenes p;
    const PL_FileSpec file(UT_String("/tmp/unused.swf"));
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        ForgetExportPreferences();
        PR_Preferences::StoreUserPref(kGroup, UT_String("FlashJpegQuality"), 61);
        PR_Preferences::StoreUserPref(kGroup, UT_String("FlashClip"), 1);
        const std::map<std::string, int> before = Stored();
        SettingsDouble dialog;
        dialog.accept = accept;
        EX_FlashExporter exporter;
        EXPECT_EQ(exporter.PrepareExport(0, file, p.WholeAnimation(), nullptr, EX_ExporterBase::kCustomizationDialog,
                                         &dialog, 0),
                  accept);
        EXPECT_EQ(dialog.runs, 1);
        EXPECT_EQ(dialog.shownQuality, 61);
        EXPECT_EQ(dialog.shownFlags, (std::vector<bool>{false, true, false, false, false}));
        if (!accept) {
            EXPECT_EQ(Stored(), before);
            continue;
        }
        const std::map<std::string, int> after = Stored();
        EXPECT_EQ(after.at("FlashJpegQuality"), 35);
        for (const char* key : kKeys)
            if (std::string(key) != "FlashJpegQuality")
                EXPECT_EQ(after.at(key), 1) << key;
    }
    // No SWF settings dialog to run: as cancelled.
    EX_FlashExporter exporter;
    EXPECT_FALSE(exporter.PrepareExport(0, file, p.WholeAnimation(), nullptr, EX_ExporterBase::kCustomizationDialog,
                                        nullptr, 0));
}

// The report: the header, the title line, then one line per item in tree
// order: four spaces per level below the first, names cut at 32 characters
// (indentation counted) with "...", a tab, two spaces for each character the
// count's text is short of 10, the byte count.
TEST(FlashExporter, SizeReportLinesAreCutIndentedAndAligned)
{
    FL_SizeReporter sizes(nullptr);
    sizes.AddHeader(UT_String("Export report for walk.swf"));
    const std::string forty(40, 'N');
    const unsigned top = sizes.AddItem(UT_String(forty.c_str()), 0);
    const unsigned scene = sizes.AddItem(UT_String("Scene"), 0);
    const unsigned frame = sizes.AddItem(UT_String("Frame # 1"), scene);
    const std::string deepName = "Drawing_" + std::string(22, 'd'); // 30 characters
    const unsigned deep = sizes.AddItem(UT_String(deepName.c_str()), frame);
    const unsigned sound = sizes.AddItem(UT_String("Sound"), 0);
    sizes.ReportBits(sound, 12345 * 8 + 7);
    sizes.ReportBits(deep, 16);
    (void)top;

    const std::string report = EX_FlashExporter::BuildSizeReport(sizes).utf8();
    const std::string head = "Export report for walk.swf\r\n\r\nDetailed size report:    (bytes)\r\n";
    ASSERT_EQ(report.substr(0, head.size()), head);
    auto line = [](const std::string& name, int bytes) {
        const std::string count = std::to_string(bytes) + "\n";
        std::string pad;
        for (size_t w = count.size(); w < 10; ++w)
            pad += "  ";
        return name + "\t" + pad + count;
    };
    EXPECT_NE(report.find(line(std::string(32, 'N') + "...", 0)), std::string::npos) << report;
    EXPECT_NE(report.find("\n" + line("        " + deepName.substr(0, 24) + "...", 2)), std::string::npos) << report;
    EXPECT_NE(report.find("\n" + line("    Frame # 1", 2)), std::string::npos) << report;
    EXPECT_NE(report.find("\nSound\t        12345\n"), std::string::npos) << report;
    // Each item once; the deep item under its frame, under its scene.
    EXPECT_LT(report.find("\nScene\t"), report.find("\n    Frame # 1\t"));
    EXPECT_LT(report.find("\n    Frame # 1\t"), report.find("\n        Drawing_"));
    EXPECT_EQ(report.back(), '\n');
}

// Warnings reach the user together in one message and take the report's
// place; a movie written compressed gets no report either, and the text
// handed in stays as it was.
TEST(FlashExporter, WarningsAreShownOnceAndReplaceTheReport)
{
    FL_SizeReporter sizes(nullptr);
    sizes.AddItem(UT_String("Scene"), 0);
    struct Case {
        std::vector<UT_String> warnings;
        bool compressed;
        bool reported;
        int messages;
    };
    const Case cases[] = {
        {{}, false, true, 0},
        {{UT_String("Font Humor missing"), UT_String("A path was left out")}, false, false, 1},
        {{}, true, false, 0},
    };
    for (const Case& c : cases) {
        Messages messages;
        UT_MsgHandlerSetter setter(&messages);
        UT_String report("before|");
        EX_FlashExporter::ReportOutcome(c.warnings, c.compressed, sizes, &report);
        EXPECT_EQ(report.utf8() != "before|", c.reported);
        EXPECT_EQ(report.utf8().rfind("before|", 0), 0u);
        ASSERT_EQ(int(messages.shown.size()), c.messages);
        if (c.messages) {
            EXPECT_EQ(messages.types[0], UT_MessageHandler::kWarning);
            EXPECT_EQ(messages.shown[0], "Font Humor missing\nA path was left out\n");
        }
        EX_FlashExporter::ReportOutcome(c.warnings, c.compressed, sizes, nullptr); // no report asked for
    }
}

// Whole exports of the two scenes with each option, read back by swf-parser:
// the protect tag and the palette tag only when asked, "CWS" only when
// asked (and then smaller than the plain movie, with no report), the two
// preloader frames only when asked; the page beside the movie.
TEST(FlashExporter, TwoSceneExportsCarryWhatTheSettingsAsk)
{
    TwoScenes p;
    struct Case {
        const char* name;
        bool protect, palette, compress, preloader;
    };
    const Case cases[] = {
        {"plain", false, false, false, false},
        {"protect", true, false, false, false},
        {"palette", false, true, false, false},
        {"compress", false, false, true, false},
        {"preloader", false, false, false, true},
    };
    TestTempDir dir;
    qint64 plainSize = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetExportPreferences();
        PR_Preferences::StoreUserPref(kGroup, UT_String("FlashProtectMovie"), c.protect);
        PR_Preferences::StoreUserPref(kGroup, UT_String("FlashPalette"), c.palette);
        PR_Preferences::StoreUserPref(kGroup, UT_String("FlashCompression"), c.compress);
        PR_Preferences::StoreUserPref(kGroup, UT_String("IncludePreloader"), c.preloader);
        const std::string path = dir.file(std::string(c.name) + ".swf");
        EX_FlashExporter exporter;
        ASSERT_TRUE(exporter.PrepareExport(0, PL_FileSpec(UT_String(path.c_str())), p.WholeAnimation(), nullptr,
                                           EX_ExporterBase::kStoredSettings, nullptr, 0));
        Messages messages;
        UT_MsgHandlerSetter setter(&messages);
        Progress progress;
        UT_String report("R:");
        const int none = 0;
        ASSERT_TRUE(exporter.DoExport(&progress, &report, none));
        EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();

        EXPECT_EQ(Bytes(path, 3), c.compress ? "CWS" : "FWS");
        const qint64 size = QFile(QString::fromStdString(path)).size();
        if (!c.compress && !c.protect && !c.palette && !c.preloader)
            plainSize = size;
        if (c.compress) {
            EXPECT_LT(size, plainSize);
            EXPECT_EQ(report.utf8(), "R:") << "no report for a compressed movie";
        } else {
            EXPECT_NE(report.utf8().find("Detailed size report:"), std::string::npos);
            EXPECT_NE(report.utf8().find("\nOne\t"), std::string::npos) << report.utf8();
        }

        const QJsonObject movie = swfexport::NodeRead(QString::fromStdString(path));
        EXPECT_EQ(swfexport::TagsNamed(movie, "Protect").size(), c.protect ? 1u : 0u);
        size_t paletteTags = 0;
        for (const QJsonObject& raw : swfexport::TagsNamed(movie, "RawBody"))
            paletteTags += raw["code"].toInt() == 731;
        EXPECT_EQ(paletteTags, c.palette ? 1u : 0u);
        const int body = p.WholeAnimation().GetTotalNbOfFrames();
        EXPECT_EQ(body, 7) << "three frames of scene one, four of scene two";
        EXPECT_EQ(movie["header"].toObject()["frameCount"].toInt(), body + (c.preloader ? 2 : 0));
        EXPECT_EQ(swfexport::TagsNamed(movie, "ShowFrame").size(), size_t(body + (c.preloader ? 2 : 0)));
        EXPECT_EQ(swfexport::TagsNamed(movie, "DoAction").empty(), !c.preloader);
        EXPECT_TRUE(QFile::exists(QString::fromStdString(dir.file(std::string(c.name) + ".html"))));
    }
}

// A cancel, at any point of the two passes, ends the export with false and
// no file; a target that cannot be written ends it with false too (the
// driver has told the user why), and no page is written for it.
TEST(FlashExporter, CancelledOrUnwritableExportsFail)
{
    TwoScenes p;
    ForgetExportPreferences();
    TestTempDir dir;
    for (int cancelFrom : {0, 1, 2, 3, 5, 8}) {
        SCOPED_TRACE(cancelFrom);
        const std::string path = dir.file("cancelled" + std::to_string(cancelFrom) + ".swf");
        EX_FlashExporter exporter;
        ASSERT_TRUE(exporter.PrepareExport(0, PL_FileSpec(UT_String(path.c_str())), p.WholeAnimation(), nullptr,
                                           EX_ExporterBase::kDefaultSettings, nullptr, 0));
        Progress progress(cancelFrom);
        UT_String report;
        const int none = 0;
        EXPECT_FALSE(exporter.DoExport(&progress, &report, none));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
        EXPECT_TRUE(report.empty());
    }

    const char* unwritable[] = {"/proc/vz-no-such-folder/movie.swf", "/proc/version/movie.swf"};
    for (const char* path : unwritable) {
        SCOPED_TRACE(path);
        EX_FlashExporter exporter;
        ASSERT_TRUE(exporter.PrepareExport(0, PL_FileSpec(UT_String(path)), p.WholeAnimation(), nullptr,
                                           EX_ExporterBase::kDefaultSettings, nullptr, 0));
        Messages messages;
        UT_MsgHandlerSetter setter(&messages);
        UT_String report;
        const int none = 0;
        EXPECT_FALSE(exporter.DoExport(nullptr, &report, none));
        EXPECT_TRUE(report.empty());
        EXPECT_EQ(messages.shown.size(), 1u) << "the driver's one message on the failed write";
    }
}

// A scene that stops part-way (its second frame shows a picture wider than
// the JPEG codec takes) is no export: false, a message, and the movie that
// was there is left as it was, with no page written beside it.
TEST(FlashExporter, AnExportStoppedPartWayWritesNothing)
{
    TwoScenes p;
    ForgetExportPreferences();
    auto picture = std::make_unique<BM_PixelMap<BM_PixelRgb24>>(70000, 1);
    for (unsigned x = 0; x < 70000; ++x)
        picture->SetPixelAt(x, 0, BM_PixelRgb24{200, 90, 30});
    auto* wide = AS_BitmapLevelObj::BuildLevel(UT_String("too wide"), DopeSheetLevelId(500));
    const DopeSheetDrawingId photo = wide->CreateDrawing();
    wide->GetDrawing(photo)->SetDrawingObj(new GR_BitmapDrawingObj(new BM_VZTBitmap(picture.release())));
    wide->SetCellDrawingId(photo, 1, 1);
    p.builders.back()->Scene().AddLevel(wide, false);

    TestTempDir dir;
    const std::string path = dir.file("kept.swf");
    std::ofstream(path) << "the earlier movie";
    EX_FlashExporter exporter;
    ASSERT_TRUE(exporter.PrepareExport(0, PL_FileSpec(UT_String(path.c_str())), p.WholeAnimation(), nullptr,
                                       EX_ExporterBase::kDefaultSettings, nullptr, 0));
    Messages messages;
    UT_MsgHandlerSetter setter(&messages);
    UT_String report;
    const int none = 0;
    EXPECT_FALSE(exporter.DoExport(nullptr, &report, none));
    EXPECT_TRUE(report.empty());
    EXPECT_FALSE(messages.shown.empty()) << "the user is told";
    EXPECT_EQ(Bytes(path, 100), "the earlier movie");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("kept.html"))));
    EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// The previews' side: format 0, the defaults, no dialog, and the stored
// settings untouched. A page that cannot be written (a folder holds its
// name) leaves the export as it was.
TEST(FlashExporter, PreviewExportWritesAMovieWithTheDefaults)
{
    TwoScenes p;
    ForgetExportPreferences();
    PR_Preferences::StoreUserPref(kGroup, UT_String("FlashCompression"), 1);
    const std::map<std::string, int> before = Stored();
    TestTempDir dir;
    const std::string path = dir.file("movie.swf");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.file("movie.html"))));
    std::unique_ptr<EX_PreviewExporterInterface> exporter(new EX_FlashExporter);
    ASSERT_TRUE(exporter->PrepareExport(0, PL_FileSpec(UT_String(path.c_str())), p.WholeAnimation(), nullptr));
    UT_String report;
    ASSERT_TRUE(exporter->DoExport(nullptr, &report));
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(Bytes(path, 3), "FWS") << "the defaults do not compress";
    EXPECT_FALSE(report.empty());
    EXPECT_EQ(swfexport::NodeRead(QString::fromStdString(path))["header"].toObject()["frameCount"].toInt(), 7);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(dir.file("movie.html"))).isDir());
}
