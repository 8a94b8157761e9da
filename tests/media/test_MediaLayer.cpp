// The media layer under every import and export: the framework's errors and
// entry, the off-screen surface's byte layout, the catalogue of sound and
// movie files, and what the library installs for the program when it loads.

#include "app/shell/VZS_ComponentFactory.h"
#include "bitmap/BM_System.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/sound/QT_Exception.h"
#include "document/sound/SE_SoundBuffer.h"
#include "media/MMX_Util.h"
#include "media/framework/QT_GWorld.h"
#include "media/framework/QT_Init.h"
#include "import/dispatch/IM_GeneralFileImporter.h"

#include <QStringList>
#include <qpa/qplatformdialoghelper.h>

#include <gtest/gtest.h>

namespace {

// Counts the calls of Probe, so a test can tell whether entering the framework looked at the
// libraries again or relied on an earlier success.
int g_probes = 0;
// When set, Probe reports libavcodec with a found version of 0, which stands for a library that is
// not there.
bool g_missing = false;

// Each entry gives a name, the version built against and the version found, packed as major, minor
// and micro bytes: 0x3B2500 is 59.37 and 0x060700 is 6.7. The libavformat found is newer than its
// build version, which is accepted. The libswscale found is 6.5 and so too old whatever g_missing
// says, which means this probe has something to complain about in either state.
std::vector<QT_Init::Library> Probe()
{
    ++g_probes;
    return {{"libavformat", 0x3B0000, 0x3B1000},
            {"libavcodec", 0x3B2500, g_missing ? 0u : 0x3B2564u},
            {"libswscale", 0x060700, 0x060500}};
}

// A probe that passes, 59.38 found against 59.37 wanted. It leaves g_probes alone, so a count of 0
// after using it speaks for Probe only.
std::vector<QT_Init::Library> Healthy() { return {{"libavcodec", 0x3B2500, 0x3B2600}}; }

// Each test starts outside the framework, on a probe of its own.
class MediaLayer : public ::testing::Test {
protected:
    // Leaving the framework comes first because a successful entry is kept: without it, a test run
    // after one that entered would never reach the probe set here. The two globals are reset as
    // well, since they outlive a single test.
    void SetUp() override
    {
        QT_Init::ExitMovies();
        QT_Init::SetProbe(&Probe);
        g_probes = 0;
        g_missing = false;
    }
    // A null probe brings back the look at the libraries really present. Leaving afterwards drops
    // any entry gained through a made-up probe, so tests that follow have to enter on the real
    // one.
    void TearDown() override
    {
        QT_Init::SetProbe(nullptr);
        QT_Init::ExitMovies();
    }
};

} // namespace

// A code in the table gives its text with the number in brackets, except the nil pointer, whose
// text carries no number. A code outside the table, negative or positive, becomes "unknown" with
// the number.
TEST(MediaErrors, WhatNamesTheCodeFromTheTable)
{
    const struct {
        long code;
        const char* text;
    } cases[] = {
        {QT_Exception::kNilPointer, "NULL pointer exception"},
        {-108, "Memory full error(-108)"},
        {-43, "File not found error(-43)"},
        {-2048, "No movie found(-2048)"},
        {-8961, "No codec error(-8961)"},
        {-39, "End of file error(-39)"},
        {-34, "unknown(-34)"},
        {12345, "unknown(12345)"},
    };
    for (const auto& c : cases) {
        // The detail passed here must not show up in what(), which depends on the code alone; it
        // is read back through Detail().
        const QT_Exception e(c.code, "detail for the log");
        EXPECT_STREQ(e.what(), c.text) << c.code;
        EXPECT_EQ(QT_ExceptionCode(e), c.code);
    }
    EXPECT_EQ(QT_Exception(-50, "bad size").Detail(), "bad size");
}

// Follows one process through failure, success and a later change of probe. A failure is not
// remembered, so the next call probes again; a success is, so later calls return 0 without
// looking.
TEST_F(MediaLayer, EnteringTriesAgainAfterAFailureAndOnlyOnceAfterASuccess)
{
    g_missing = true;
    EXPECT_NE(QT_Init::InitQTML(), 0);
    EXPECT_NE(QT_Init::InitQTML(), 0);
    // Two failed entries, two probes: had the first failure been cached, the count would be 1 and
    // installing the libraries could not help a running program.
    EXPECT_EQ(g_probes, 2);
    EXPECT_EQ(QT_Init::GetQuickTimeVersion(), 0);

    // The swscale of this probe is older than the build's: named as well.
    const std::vector<std::string> missing = QT_Init::MissingLibraries();
    // Two of the three entries are named, in the order of the probe. libavformat is left out
    // because 0x3B1000 is above the 0x3B0000 it was built with.
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_EQ(missing[0], "libavcodec 59.37 (missing)");
    EXPECT_EQ(missing[1], "libswscale 6.7 (found 6.5)");

    QT_Init::SetProbe(&Healthy);
    g_probes = 0;
    // An error left over from before must not survive into the entered framework; it reads 0 once
    // the calls below have succeeded.
    QT_Init::SetMoviesStickyError(-2010);
    EXPECT_EQ(QT_Init::InitQTML(), 0);
    // Putting the failing probe back proves the point: if the second call looked again it would
    // return an error and raise g_probes above 0.
    QT_Init::SetProbe(&Probe);
    g_missing = true;
    EXPECT_EQ(QT_Init::InitQTML(), 0);
    EXPECT_EQ(g_probes, 0);
    EXPECT_EQ(QT_Init::GetMoviesStickyError(), 0);
    EXPECT_FALSE(QT_Init::FlashTracksEnabled());
}

TEST_F(MediaLayer, VersionNeedsTheFrameworkAndAPictureEncoder)
{
    // Replaces the probe from SetUp with the real one, so this test needs suitable FFmpeg
    // libraries on the machine that runs it.
    QT_Init::SetProbe(nullptr);
    EXPECT_EQ(QT_Init::InitQTML(), 0);
    EXPECT_TRUE(QT_Init::CheckForImageCompresionMgr());
    EXPECT_GT(QT_Init::GetQuickTimeVersion(), 0x040FFFFF);
    EXPECT_TRUE(QT_Init::MissingLibraries().empty());

    // The running program's seam hides libraries the same way.
    QT_Init::ExitMovies();
    // Only takes effect because the framework was left just before; otherwise the kept success
    // would answer and the variable would not be read.
    qputenv("VZ_MEDIA_HIDE_LIBRARIES", "libavcodec");
    EXPECT_NE(QT_Init::InitQTML(), 0);
    EXPECT_FALSE(QT_Init::CheckForImageCompresionMgr());
    EXPECT_EQ(QT_Init::GetQuickTimeVersion(), 0);
    // The environment belongs to the whole process, so a variable left set would make the real
    // probe fail in later tests.
    qunsetenv("VZ_MEDIA_HIDE_LIBRARIES");
}

TEST(MediaSurface, PixelFormatOfEachLayout)
{
    // For each format, the bytes per pixel and then the offset of each channel inside a pixel. The
    // three-byte layouts still report alpha at offset 3, which lies beyond their own pixel, so a
    // caller has to look at the byte count before reading alpha.
    const struct {
        unsigned long format;
        unsigned char bytes, red, green, blue, alpha;
    } cases[] = {
        {24, 3, 0, 1, 2, 3},
        {32, 4, 2, 1, 0, 3}, // ARGB32 in memory on this little-endian host
        {0, 4, 2, 1, 0, 3},
        {QT_FourCC("24BG"), 3, 2, 1, 0, 3},
        {QT_FourCC("RGBA"), 4, 0, 1, 2, 3},
        {16, 4, 9, 9, 9, 9}, // outside the table: the indices stay as set
    };
    for (const auto& c : cases) {
        QT_GWorld world(QRect(0, 0, 3, 2), c.format);
        // The 9 is a marker no real offset can equal. It shows in the row for 16 that the four
        // indices were not written, while the byte count was still set to 4.
        unsigned char bytes = 0, r = 9, g = 9, b = 9, a = 9;
        world.GetPixelFormat(bytes, r, g, b, a);
        EXPECT_EQ(bytes, c.bytes) << c.format;
        EXPECT_EQ(std::vector<int>({r, g, b, a}), std::vector<int>({c.red, c.green, c.blue, c.alpha})) << c.format;
    }
    // The indices address the bytes of a real pixel.
    const QColor background(10, 20, 30);
    QT_GWorld world(QRect(0, 0, 2, 2), 32, 0, &background);
    unsigned char bytes = 0, r = 0, g = 0, b = 0, a = 0;
    world.GetPixelFormat(bytes, r, g, b, a);
    const auto* pixel = reinterpret_cast<const unsigned char*>(world.GetPixelLine(1));
    EXPECT_EQ(std::vector<int>({pixel[r], pixel[g], pixel[b], pixel[a]}), std::vector<int>({10, 20, 30, 255}));
    // A depth of 7 is refused by the constructor itself, unlike 16 above, which makes a surface
    // but has no channel layout to report.
    EXPECT_THROW(QT_GWorld(QRect(0, 0, 2, 2), 7), QT_Exception);
}

TEST(MediaCatalogue, SupportedExtensions)
{
    // Every movie extension counts as a supported format too, since that question covers both
    // tables. The match is on the whole extension: "wa" is not accepted as the start of "wav", and
    // an empty string matches nothing.
    const struct {
        const char* extension;
        bool sound; // IsFormatSupported: sounds, then movies
        bool movie;
    } cases[] = {
        {"WAV", true, false}, {"wav", true, false}, {"aifc", true, false}, {"m4a", true, false},
        {"mov", true, true},  {"MOOV", true, true}, {"m4v", true, true},   {"MP4", true, true},  {"swf", false, false},
        {"", false, false},   {"wa", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MMX_Util::IsFormatSupported(UT_String(c.extension)), c.sound) << c.extension;
        EXPECT_EQ(MMX_Util::IsMovieFormatSupported(UT_String(c.extension)), c.movie) << c.extension;
    }
}

TEST(MediaCatalogue, DialogFilters)
{
    // Starts with a value no call should leave behind, so the checks prove that the extension is
    // really written: first "wav" for sounds, then an empty string for movies.
    UT_String extension("x"), filter;
    ASSERT_TRUE(MMX_Util::MFCObtainDefaultExtensionAndFilterForImport(extension, filter));
    EXPECT_EQ(extension.utf8(), "wav");
    // The first entry unites the patterns of all kinds, then each kind follows in table order, and
    // the catch-all comes last. Entries are parted by ";;" as Qt's file dialogs expect.
    EXPECT_EQ(filter.utf8(), "Supported Sound Formats (*.aif *.aifc *.aiff *.mp3 *.au *.wav *.wave *.m4a);;"
                             "AIFF (*.aif *.aifc *.aiff);;MP3 - mpeg1 layer3 (*.mp3);;SUN uLaw (*.au);;"
                             "Wave (*.wav *.wave);;m4a (*.m4a);;All Files (*)");

    ASSERT_TRUE(MMX_Util::GetMovieDefaultExtensionAndFilterForImport(extension, filter, false));
    EXPECT_EQ(extension.utf8(), "");
    EXPECT_EQ(filter.utf8(), "Supported Movie Formats (*.avi *.mpg *.m4v *.mp4 *.moov *.mov);;AVI (*.avi);;MPEG (*.mpg);;"
                             "MPEG-4 Video (*.m4v *.mp4);;QuickTime movie (*.moov *.mov);;All Files (*)");
    // The last argument adds Flash, both to the united entry and as a kind of its own. It changes
    // only the dialog text: swf is still refused by IsMovieFormatSupported.
    ASSERT_TRUE(MMX_Util::GetMovieDefaultExtensionAndFilterForImport(extension, filter, true));
    EXPECT_EQ(filter.utf8(), "Supported Movie Formats (*.avi *.mpg *.m4v *.mp4 *.moov *.mov *.swf);;AVI (*.avi);;"
                             "MPEG (*.mpg);;MPEG-4 Video (*.m4v *.mp4);;QuickTime movie (*.moov *.mov);;Flash (*.swf);;"
                             "All Files (*)");

    // The other overloads give the same catalogue as a map from kind to bare extensions, without
    // star or dot, for callers that build their own filter text.
    MMX_Util::FormatTable sounds, movies;
    EXPECT_TRUE(MMX_Util::MFCObtainDefaultExtensionAndFilterForImport(sounds));
    EXPECT_TRUE(MMX_Util::GetMovieDefaultExtensionAndFilterForImport(movies));
    EXPECT_EQ(sounds.at("Wave"), (std::set<std::string>{"wav", "wave"}));
    EXPECT_EQ(movies.at("QuickTime movie"), (std::set<std::string>{"mov", "moov"}));
}

// Only the last dot of the name counts, so the one in the folder "a.b" does no harm, and case is
// ignored. A name that is nothing but an extension, with or without its dot, has no type.
TEST(MediaCatalogue, MimeTypeFromName)
{
    const struct {
        const char* name;
        const char* mime; // null: none
    } cases[] = {
        {"clip.mov", "video/quicktime"},
        {"/a.b/CLIP.MOV", "video/quicktime"},
        {"voice.wav", "audio/x-wav"},
        {".mov", nullptr},
        {"mov", nullptr},
        {"clip.", nullptr},
        {"notes.txt", nullptr},
    };
    for (const auto& c : cases) {
        // A failed lookup must leave the caller's string as it was, which this start value makes
        // visible.
        std::string mime = "unchanged";
        EXPECT_EQ(MMX_Util::GetMimeTypeFromName(UT_String(c.name), mime), c.mime != nullptr) << c.name;
        EXPECT_EQ(mime, c.mime ? c.mime : "unchanged") << c.name;
    }
}

TEST(MediaCatalogue, FormatErrorsEveryTimeMissingFilesOncePerRun)
{
    UT_RecordingMessageHandler messages;
    UT_MsgHandlerSetter setter(&messages);
    // The notice about missing files is given once per process, so without this reset an earlier
    // test could have used it up and the second record would be absent.
    MMX_Util::ResetMissingFileNotice();
    // Through the gateway the lower libraries use.
    SE_SoundPlayerManagerAbstract::ReportInvalidFormat(UT_String("a.wav"), 0);
    SE_SoundPlayerManagerAbstract::ReportInvalidFormat(UT_String("b.wav"), -43);
    SE_SoundPlayerManagerAbstract::ReportInvalidFormat(UT_String("c.wav"), -43);
    SE_SoundPlayerManagerAbstract::ReportInvalidFormat(UT_String("d.mov"), -2048);
    // Four reports, three messages: c.wav is the one held back, being the second missing file. The
    // d.mov report after it still appears, because the suppression covers missing files only.
    ASSERT_EQ(messages.records.size(), 3u);
    for (const auto& r : messages.records)
        EXPECT_EQ(r.type, UT_MessageHandler::kError);
    EXPECT_EQ(messages.records[0].text.utf8(), "The format of (a.wav) is invalid or unsupported.");
    EXPECT_EQ(messages.records[1].text.utf8(), "The file \"b.wav\" cannot be found.\nThe file may have been moved, "
                                               "renamed or deleted.\nFurther error messages will be suppressed.");
    EXPECT_EQ(messages.records[2].text.utf8(), "The format of (d.mov) is invalid or unsupported.");
}

TEST_F(MediaLayer, InstalledWhenTheLibraryLoads)
{
    // Nothing in this test installs the gateway; loading the library must have done so already.
    SE_SoundPlayerManagerAbstract* gateway = SE_SoundPlayerManagerAbstract::m_impl;
    ASSERT_TRUE(gateway);
    EXPECT_TRUE(gateway->IsFormatSupported(UT_String("AIFF")));
    EXPECT_TRUE(gateway->IsFormatSupported(UT_String("avi")));
    UT_String extension, filter;
    EXPECT_TRUE(gateway->GetSoundImportFilter(extension, filter));
    EXPECT_EQ(filter.utf8().rfind("Supported Sound Formats (*.aif", 0), 0u);
    EXPECT_TRUE(gateway->GetMovieImportFilter(extension, filter));
    // The gateway asks for the movie filter without Flash, so swf must not be found anywhere in
    // it.
    EXPECT_EQ(filter.utf8().find("swf"), std::string::npos);

    const auto& check = VZS_ComponentFactory::Instance().mediaCheck;
    // All three callbacks are checked before use, since the steps below call each of them.
    ASSERT_TRUE(check && check->initialise && check->installedCheck && check->missing);

    // Missing libraries: the start-up check fails naming them, the sound
    // import warns, and the image codec refuses to work.
    g_missing = true;
    UT_RecordingMessageHandler messages;
    UT_MsgHandlerSetter setter(&messages);
    EXPECT_NE(check->initialise(), 0);
    EXPECT_TRUE(check->missing().contains("libavcodec 59.37 (missing)"));
    EXPECT_FALSE(gateway->MediaInitialize());
    // The start-up check and the sound import both failed, yet there is one message: the check
    // only returns its error and leaves the telling to its caller, while the sound import warns by
    // itself.
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_EQ(messages.records[0].type, UT_MessageHandler::kWarning);
    EXPECT_EQ(messages.records[0].text.utf8(),
              "Failed to initialize the media framework.\nYou will not be able to import sounds.\nThese FFmpeg "
              "libraries are missing or too old: libavcodec 59.37 (missing), libswscale 6.7 (found 6.5).\nInstall "
              "FFmpeg's libavformat, libavcodec, libavutil and libswscale (release 5.1 or a later 5.x) and start "
              "again.");
    EXPECT_FALSE(BM_System::GetInstance()->Initialize());

    // No ExitMovies is needed here, because no entry has succeeded so far and each call therefore
    // probes again. This also shows that neither the gateway nor the image codec holds on to its
    // earlier refusal.
    QT_Init::SetProbe(nullptr);
    // Drops the warning already examined, so the last check sees only what the successful calls
    // report.
    messages.records.clear();
    EXPECT_EQ(check->initialise(), 0);
    EXPECT_TRUE(check->installedCheck());
    EXPECT_TRUE(gateway->MediaInitialize());
    EXPECT_TRUE(BM_System::GetInstance()->Initialize());
    EXPECT_TRUE(messages.records.empty());
}

// File > Import asks the installed importer for every kind at once: with the
// media library loaded, its sounds and movies are offered beside the pictures.
TEST_F(MediaLayer, TheImportDialogOffersTheCataloguesSoundsAndMovies)
{
    IM_GeneralFileImporter importer;
    UT_String filter;
    importer.GetAllFilterForImport(filter, 0x11111);
    const QStringList entries = filter.ToQString().split(";;");
    ASSERT_FALSE(entries.isEmpty());
    // Takes the patterns out of the brackets of the first entry, the one that unites all kinds, so
    // that whole patterns are compared: a plain text search for "*.mov" would also be satisfied by
    // "*.movie".
    const QStringList all = QPlatformFileDialogHelper::cleanFilterList(entries.front());
    for (const char* pattern : {"*.wav", "*.aiff", "*.mp3", "*.mov", "*.avi", "*.png"})
        EXPECT_TRUE(all.contains(QString::fromLatin1(pattern))) << pattern << " in " << filter.utf8();
    // The importer writes its entries with a space before the closing bracket, unlike the
    // catalogue's own filter, and the comparison is exact.
    EXPECT_TRUE(entries.contains(QStringLiteral("Wave (*.wav *.wave )"))) << filter.utf8();
}
