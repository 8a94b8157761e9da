// The movie exporter over FFmpeg: discovery, defaults and stored settings by
// tables of cases, whole exports of a 48-frame scene with two tones in each
// format read back with ffprobe, ffmpeg, ImageMagick and sox, progress,
// cancel, the folder that refuses the file, and the media-library hand-off.
#include "MovieTestSupport.h"

#include "core/settings/PR_Preferences.h"
#include "document/sound/QT_AtomContainer.h"
#include "document/sound/QT_Exception.h"
#include "export/EX_QuickTimeExporter.h"
#include "export/movie/EX_MediaLibrary.h"
#include "gui/commands/GUT_ExporterList.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/stat.h>

using extest::Messages;
using extest::Progress;
using namespace mvtest;

namespace {

// Runs this program's tests on temporary preferences, with a Prepare that adds nothing to them. It
// is registered while static objects are set up, before the tests start, and GoogleTest then owns
// and deletes it.
class NoPreferences : public TempPreferencesEnvironment {
protected:
    void Prepare(PR_Preferences&) override {}
};
::testing::Environment* const g_preferences = ::testing::AddGlobalTestEnvironment(new NoPreferences);

const UT_String kGroup("ExportQuickTime");

PL_FileSpec FileAt(const std::string& path) { return PL_FileSpec(UT_String(path.c_str())); }

// Writes a four-character code as text, highest byte first: 0x41424344 gives "ABCD". The tests use
// it to label their rows.
std::string Code(uint32_t c) { return std::string{char(c >> 24), char(c >> 16), char(c >> 8), char(c)}; }

// A settings container of a format with a compressor, a depth and a size.
QT_AtomContainer Settings(uint32_t format, uint32_t codec, int depth, int width = kWidth, int height = kHeight,
                          bool pal = false)
{
    // Starting from the format's defaults keeps the settings not named here, the sound ones among
    // them, at their default values.
    QT_AtomContainer c = EX_MovieExportComponent::DefaultSettings(format);
    EX_SpatialSettings sp;
    sp.codecType = codec;
    sp.depth = int16_t(depth);
    sp.spatialQuality = 0x300;
    const std::string s = sp.Bytes();
    QT_AtomContainerInsertParameter(c, EX_MovieExportComponent::kVideoMedia, EX_MovieExportComponent::kSpatial,
                                    s.size(), s.data());
    EX_TemporalSettings tp;
    // Rates are 16.16 fixed point: 12 pictures a second are stored as 786432.
    tp.frameRate = kRate << 16;
    const std::string t = tp.Bytes();
    QT_AtomContainerInsertParameter(c, EX_MovieExportComponent::kVideoMedia, EX_MovieExportComponent::kTemporal,
                                    t.size(), t.data());
    // Sizes are 16.16 fixed point in big-endian order: 160 becomes the bytes 00 A0 00 00. The
    // named strings keep those bytes alive until the calls below have read them.
    const std::string w = EX_BigEndian32(uint32_t(width) << 16), h = EX_BigEndian32(uint32_t(height) << 16);
    QT_AtomContainerInsertParameter(c, EX_MovieExportComponent::kVideoMedia, EX_MovieExportComponent::kWidth, 4,
                                    w.data());
    QT_AtomContainerInsertParameter(c, EX_MovieExportComponent::kVideoMedia, EX_MovieExportComponent::kHeight, 4,
                                    h.data());
    // The standard is a DV setting, so pal has no effect for other formats. The byte is 1 for NTSC
    // and 0 for PAL.
    if (format == EX_MovieExportComponent::kDVStream) {
        const uint8_t ntsc = pal ? 0 : 1;
        QT_AtomContainerInsertParameter(c, EX_MovieExportComponent::kVideoMedia, EX_MovieExportComponent::kDVStandard,
                                        1, &ntsc);
    }
    return c;
}

uint32_t StoredCodec(uint32_t format)
{
    // Reads what the preferences hold, not what an open exporter has in memory, so a test can tell
    // whether settings were really stored.
    const std::string bytes = PR_Preferences::LoadUserBinaryPref(kGroup, EX_QuickTimeExporter::SettingsKey(format));
    return EX_QuickTimeExporter::TryGetCodecType(bytes);
}

} // namespace

TEST(MovieAtoms, ContainersRoundTripAndRefuseDamage)
{
    QT_AtomContainer c = QT_AtomContainerNew();
    ASSERT_TRUE(QT_AtomContainerIsValid(c));
    const uint8_t on = 1;
    QT_AtomContainerInsertParameter(c, 0, EX_FourCC("enso"), 1, &on);
    // The value contains zero bytes, so its length is passed separately and cannot be found from
    // the text.
    QT_AtomContainerInsertParameter(c, EX_FourCC("vide"), EX_FourCC("wdth"), 4, "\0\x01\0\0");
    uint8_t read = 0;
    EXPECT_TRUE(QT_AtomContainerGetParameter(c, 0, EX_FourCC("enso"), 1, &read));
    EXPECT_EQ(read, 1);
    char w[4];
    EXPECT_TRUE(QT_AtomContainerGetParameter(c, EX_FourCC("vide"), EX_FourCC("wdth"), 4, w));
    // The length is needed here too: built from the literal alone, the expected string would end
    // at its first zero byte and be empty.
    EXPECT_EQ(std::string(w, 4), std::string("\0\x01\0\0", 4));
    // A refused read must leave the buffer alone: w has room for 4 bytes while 8 are asked for.
    EXPECT_FALSE(QT_AtomContainerGetParameter(c, EX_FourCC("vide"), EX_FourCC("wdth"), 8, w)) << "too few bytes";
    EXPECT_FALSE(QT_AtomContainerGetParameter(c, EX_FourCC("vide"), EX_FourCC("hegt"), 4, w)) << "absent";
    // Insert creates a parameter; Set changes one that is already there and throws when it is
    // absent. Code that switches a setting with Set therefore depends on the defaults containing
    // it.
    EXPECT_THROW(QT_AtomContainerSetParameter(c, EX_FourCC("vide"), EX_FourCC("hegt"), 4, w), QT_Exception);
    // Every cut and every flipped size byte is refused, never read past.
    for (size_t cut = 0; cut < c.size(); ++cut)
        EXPECT_FALSE(QT_AtomContainerIsValid(c.substr(0, cut))) << cut;
    // The last byte of each size goes up by one, the smallest possible damage. The read below asks
    // for 'enso' whichever size was changed, so reading has to check the whole container and not
    // just the atom it wants.
    for (size_t at : {size_t(12), size_t(32), size_t(52)}) {
        QT_AtomContainer bad = c;
        bad[at + 3] = char(bad[at + 3] + 1);
        EXPECT_FALSE(QT_AtomContainerIsValid(bad)) << at;
        EXPECT_FALSE(QT_AtomContainerGetParameter(bad, 0, EX_FourCC("enso"), 1, &read));
    }
}

TEST(MovieExporter, DiscoveryListsTheWritableFormatsWithTheirTraits)
{
    // Being listed and being launchable are separate traits: the image sequence is listed but
    // cannot be launched, and MPEG-4 is the reverse.
    struct Row {
        uint32_t format;
        const char* extension;
        bool listed;
        bool launchable;
    };
    // The order matters, because the formats found are compared with these rows by index.
    const Row rows[] = {{EX_MovieExportComponent::kQuickTimeMovie, "mov", true, true},
                        {EX_MovieExportComponent::kDVStream, "dv", true, true},
                        {EX_MovieExportComponent::kImageSequence, "png", true, false},
                        {EX_MovieExportComponent::kAVI, "avi", true, true},
                        {EX_MovieExportComponent::kMPEG4, "mp4", false, true}};
    // A component that takes sound only is never offered.
    EX_MovieExportComponent::Description soundOnly;
    // This component can export, but its media types name sound alone. If it were let through, six
    // formats would be found instead of five.
    soundOnly.subType = EX_FourCC("AIFF");
    soundOnly.flags = EX_MovieExportComponent::kCanExportFromProcedures;
    soundOnly.mediaTypes = EX_MovieExportComponent::MediaTypeResource({EX_MovieExportComponent::kSoundMedia});
    EX_MovieExportComponent::RegisterExtraComponent(soundOnly);
    std::vector<EX_ExporterBase::FormatInfo> formats;
    EX_QuickTimeExporter().GetFormatsInfo(formats);
    // Extra components are kept outside this test, so they are cleared before the first assertion
    // that could end it early and leave the entry behind for later tests.
    EX_MovieExportComponent::ClearExtraComponents();
    ASSERT_EQ(formats.size(), std::size(rows)) << "every format's encoder and muxer exist here";
    for (size_t i = 0; i < formats.size(); ++i) {
        SCOPED_TRACE(Code(rows[i].format));
        EXPECT_EQ(formats[i].formatId, rows[i].format);
        EXPECT_EQ(formats[i].extension.utf8(), rows[i].extension);
        EXPECT_EQ(formats[i].listed, rows[i].listed);
        EXPECT_EQ(formats[i].launchable, rows[i].launchable);
        EXPECT_FALSE(formats[i].name.empty());
    }
    // The padding space of a short code is not part of the extension, while a code of four letters
    // is kept whole.
    EXPECT_EQ(EX_QuickTimeExporter::ExtensionText(EX_FourCC("mp4 ")).utf8(), "mp4");
    EXPECT_EQ(EX_QuickTimeExporter::ExtensionText(EX_FourCC("mpeg")).utf8(), "mpeg");
    // The operations are bits. The hand-off test below passes 3 for the library copy together with
    // the page, and 1 to reach the library copy by itself.
    EXPECT_EQ(EX_QuickTimeExporter().GetSpportedPostExportOperations(), 3);

    // The movie exporter follows the SWF exporter in the exporter list.
    std::vector<EX_ExporterBase*> list;
    ASSERT_NE(GUT_ExporterListSource::Installed(), nullptr);
    GUT_ExporterListSource::Installed()->AppendExporters(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_NE(dynamic_cast<EX_QuickTimeExporter*>(list[1]), nullptr);
    // AppendExporters hands over objects that the caller has to delete.
    for (EX_ExporterBase* e : list)
        delete e;
}

TEST(MovieExporter, DefaultsAndStoredSettingsFollowTheFormatAndThePostExportOperations)
{
    Installed installed;
    // With no sound in the range, the component's sound setting and the stored one must differ,
    // which the end of the loop checks.
    installed.gateway.withSound = false;
    GrowingSquares p;
    TestTempDir tmp;
    struct Row {
        uint32_t format;
        int postOps;
        EX_ExporterBase::Settings settings;
        uint32_t codec; // expected 'sptl' codec type
        int keyFrames;  // expected 'tprl' key-frame rate (-1: not checked)
        const char* key;
    };
    const uint32_t rle = EX_FourCC("rle "), mp4v = EX_FourCC("mp4v"), cvid = EX_FourCC("cvid");
    // Post-export operations change the default codec of a QuickTime movie from 'rle ' to 'mp4v'
    // but leave AVI at Cinepak. The keys are the format codes read backwards, spaces included:
    // 'VfW ' is stored under " WfV".
    const Row rows[] = {
        {EX_MovieExportComponent::kQuickTimeMovie, 0, EX_ExporterBase::kDefaultSettings, rle, 0, "VooM"},
        {EX_MovieExportComponent::kQuickTimeMovie, 2, EX_ExporterBase::kDefaultSettings, mp4v, 0, "VooM"},
        {EX_MovieExportComponent::kQuickTimeMovie, 4, EX_ExporterBase::kDefaultSettings, mp4v, 0, "VooM"},
        // Cinepak named before the defaults: key frames at twice the rate.
        {EX_MovieExportComponent::kAVI, 0, EX_ExporterBase::kDefaultSettings, cvid, 2 * kRate, " WfV"},
        {EX_MovieExportComponent::kAVI, 2, EX_ExporterBase::kDefaultSettings, cvid, 2 * kRate, " WfV"},
        {EX_MovieExportComponent::kMPEG4, 0, EX_ExporterBase::kStoredSettings, rle, 0, " V4M"},
        {EX_MovieExportComponent::kDVStream, 0, EX_ExporterBase::kStoredSettings, rle, 0, "!cvd"},
        {EX_MovieExportComponent::kImageSequence, 0, EX_ExporterBase::kStoredSettings, EX_FourCC("png "), -1, "xerg"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(Code(r.format) + " ops " + std::to_string(r.postOps));
        // The group is emptied for each row, so that stored settings here mean settings asked for
        // with nothing stored yet.
        PR_Preferences::DeleteUserPref(kGroup);
        EXPECT_EQ(EX_QuickTimeExporter::SettingsKey(r.format).utf8(), r.key);
        EX_QuickTimeExporter e;
        ASSERT_TRUE(e.PrepareExport(r.format, FileAt(tmp.file("m")), p.WholeAnimation(), nullptr, r.settings, nullptr,
                                    r.postOps));
        const QT_AtomContainer c = e.Component()->GetSettingsAsAtomContainer();
        EXPECT_EQ(EX_QuickTimeExporter::TryGetCodecType(c), r.codec);
        EX_TemporalSettings tp;
        // The image-sequence row is marked -1 and takes the other branch, which looks at its depth
        // instead of its key frames and size.
        if (r.keyFrames >= 0) {
            ASSERT_TRUE(EX_TemporalSettings::Read(c, tp));
            EXPECT_EQ(tp.frameRate, kRate << 16);
            EXPECT_EQ(tp.keyFrameRate, r.keyFrames);
            // A key-frame rate goes with a temporal quality: Cinepak has 24, twice the 12 pictures
            // a second, and 0x200; the other rows have 0 for both.
            EXPECT_EQ(tp.temporalQuality, r.keyFrames ? 0x200u : 0u);
            int w = 0, h = 0;
            EX_QuickTimeExporter::TryGetVideoSize(c, w, h);
            EXPECT_EQ(w, kWidth);
            EXPECT_EQ(h, kHeight);
        } else {
            // The 24 passed in is not what comes back, so the 0 was read from the container.
            EXPECT_EQ(EX_QuickTimeExporter::TryGetDepth(c, 24), 0) << "the codec chooses";
            EXPECT_EQ(e.VideoDepth(), 32) << "depth 0 with PNG renders 32-bit frames";
        }
        uint8_t sound = 1;
        // Not every format needs to have this setting, so its absence is allowed. The variable
        // starts at 1 so that the 0 expected below must come from the container.
        const bool hasSound = QT_AtomContainerGetParameter(c, 0, EX_FourCC("enso"), 1, &sound);
        if (hasSound)
            EXPECT_EQ(sound, 0) << "a range without sound disables the component's sound";
        EXPECT_FALSE(e.HasAudioSource());
        // Settings 1 with nothing stored uses the defaults and stores them,
        // their sound on: the range's silence is no choice of the user's;
        // settings 0 stores nothing.
        QT_AtomContainer defaults = c;
        // c holds the sound switched off for this silent range. The copy has just that one byte
        // set back to 1, so the comparison below demands that everything else was stored exactly
        // as the component holds it.
        const uint8_t on = 1;
        if (hasSound)
            QT_AtomContainerSetParameter(defaults, 0, EX_FourCC("enso"), 1, &on);
        if (r.settings == EX_ExporterBase::kStoredSettings)
            EXPECT_EQ(PR_Preferences::LoadUserBinaryPref(kGroup, UT_String(r.key)), defaults);
        else
            EXPECT_TRUE(PR_Preferences::LoadUserBinaryPref(kGroup, UT_String(r.key)).empty());
    }

    // Stored depth 0: Photo-JPEG renders 24-bit frames, others 32-bit; damaged
    // stored bytes are refused and the defaults used (and stored again).
    struct Stored {
        // depth is the depth the frames are rendered at; codec is the one found in the preferences
        // after the preparation, which for refused bytes is no longer the one put there.
        std::string bytes;
        int depth;
        uint32_t codec;
    };
    const QT_AtomContainer jpeg0 = Settings(EX_MovieExportComponent::kQuickTimeMovie, EX_FourCC("jpeg"), 0);
    QT_AtomContainer damaged = jpeg0;
    // Byte 15 is the last byte of the size at offset 12, one of those changed in the container
    // test. The rest still names 'jpeg', so using the damaged settings would show in the codec.
    damaged[15] = char(damaged[15] + 3);
    // Three kinds of damage follow the two good containers: a wrong size, three bytes cut from the
    // end, and four bytes in all. The depth alone could not tell them from Photo-JPEG, as both
    // give 24; the codec does.
    const Stored stored[] = {{jpeg0, 24, EX_FourCC("jpeg")},
                             {Settings(EX_MovieExportComponent::kQuickTimeMovie, EX_FourCC("png "), 0), 32,
                              EX_FourCC("png ")},
                             {damaged, 24, rle},
                             {jpeg0.substr(0, jpeg0.size() - 3), 24, rle},
                             {"VooM", 24, rle}};
    for (const Stored& s : stored) {
        PR_Preferences::StoreUserBinaryPref(kGroup, UT_String("VooM"), s.bytes);
        EX_QuickTimeExporter e;
        ASSERT_TRUE(e.PrepareExport(EX_MovieExportComponent::kQuickTimeMovie, FileAt(tmp.file("m")), p.WholeAnimation(),
                                    nullptr, EX_ExporterBase::kStoredSettings, nullptr, 0));
        EXPECT_EQ(e.VideoDepth(), s.depth);
        // For refused bytes this reads 'rle ', which shows that the defaults have overwritten them
        // in the preferences.
        EXPECT_EQ(StoredCodec(EX_MovieExportComponent::kQuickTimeMovie), s.codec);
    }

    // The Customize button's path: settings 1 with nothing stored for 'VfW '
    // stores the defaults and leaves no component open.
    PR_Preferences::DeleteUserPref(kGroup);
    EX_QuickTimeExporter configured;
    EXPECT_TRUE(configured.configureExport(EX_MovieExportComponent::kAVI, FileAt(tmp.file("m.avi")), p.WholeAnimation(),
                                           nullptr, EX_ExporterBase::kStoredSettings, 0));
    // PrepareExport leaves its component open for the export that follows. This path is for
    // choosing settings only, so the component must be closed while the stored settings remain.
    EXPECT_EQ(configured.Component(), nullptr);
    EXPECT_EQ(StoredCodec(EX_MovieExportComponent::kAVI), cvid);

    // No component for a code: "Unknown error" and false.
    Messages messages;
    UT_MsgHandlerSetter setter(&messages);
    EX_QuickTimeExporter none;
    EXPECT_FALSE(none.PrepareExport(EX_FourCC("XXXX"), FileAt(tmp.file("m")), p.WholeAnimation(), nullptr,
                                    EX_ExporterBase::kDefaultSettings, nullptr, 0));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "Unknown error");
    EXPECT_EQ(messages.types[0], UT_MessageHandler::kWarning);
}

TEST(MovieExporter, EachFormatWritesTheSceneAndItsSoundAsPlayersReadThem)
{
    Installed installed;
    GrowingSquares p;
    // 48 frames at 12 a second last 4 seconds, the length of the sound made below.
    ASSERT_EQ(p.WholeAnimation().GetTotalNbOfFrames(), kFrames);
    TestTempDir tmp;
    // Tones mixed by sox: the reference sound.
    const QString a = QString::fromStdString(tmp.file("a.wav")), b = QString::fromStdString(tmp.file("b.wav"));
    const QString mix = QString::fromStdString(tmp.file("mix.wav"));
    // This tone sounds for 2 seconds and is followed by 2 of silence. The next one starts after 1
    // second and sounds for 3, so the two overlap in the second second and a sound placed at the
    // wrong time does not match the mix.
    ASSERT_EQ(RunTool("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", a, "synth", "2", "sine", "440", "vol", "0.3",
                              "pad", "0", "2"}).exitCode, 0);
    ASSERT_EQ(RunTool("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", b, "synth", "3", "sine", "660", "vol", "0.3",
                              "pad", "1", "0"}).exitCode, 0);
    // Mixing would otherwise scale each input down, so both volumes are set to 1. Two tones at 0.3
    // reach 0.6 at most and cannot clip; -D keeps dither noise out of the reference.
    ASSERT_EQ(RunTool("sox", {"-D", "-m", "-v", "1", a, "-v", "1", b, mix}).exitCode, 0);
    const std::vector<int16_t> reference = DecodeSound(mix);
    // 4 seconds of 44100 samples in 2 channels are 352800 values.
    ASSERT_EQ(reference.size(), size_t(4 * 44100 * 2));

    // The renders every picture is compared with, at 24 and 32 bits.
    std::vector<QImage> renders[2];
    // The 24-bit renders go to index 0 and the 32-bit ones to index 1. Each depth has its own
    // source, whose times run from 0 to 4700 in steps of 100.
    for (int depth : {24, 32}) {
        auto source = EX_MovieSourceFactory().CreateVideoSource(kWidth, kHeight, depth, p.WholeAnimation(), nullptr);
        for (int i = 0; i < kFrames; ++i) {
            MovieExportGetDataParams r;
            r.requestedTime = i * 100;
            ASSERT_EQ(source->GetData(&r), 0);
            renders[depth == 32].push_back(r.picture.convertToFormat(QImage::Format_RGBA8888));
        }
    }
    // The 32-bit renders have a clear background, so keeping alpha shows.
    int clear = 0;
    // Counts the clear pixels in the leftmost column. If the background were opaque, the
    // comparisons with alpha below would pass even for a file that had lost it.
    for (int y = 0; y < kHeight; ++y)
        clear += qAlpha(renders[1][0].pixel(0, y)) == 0;
    ASSERT_EQ(clear, kHeight);

    // The size, frame count and rates are those expected in the file, not those asked for: both DV
    // rows are given 160 x 120 like the rest and come out at the standard's own size and rate.
    struct Row {
        uint32_t format;
        uint32_t codec;
        int depth;
        bool pal;
        const char* file;
        const char* container; // ffprobe's format name holds it
        const char* codecName;
        int width, height, frames;
        const char* rate;
        int soundRate;
        double minPSNR; // 0: exact
        double minSNR;
    };
    const uint32_t mov = EX_MovieExportComponent::kQuickTimeMovie;
    // The DV rows cover the same 4 seconds at other rates: 4 x 30000/1001 is 119.88, rounded to
    // 120 frames, and 4 x 25 is 100. The bounds for pictures and sound are set per row, since some
    // of these codecs lose detail.
    const Row rows[] = {
        {mov, EX_FourCC("rle "), 24, false, "rle.mov", "mov", "qtrle", kWidth, kHeight, 48, "12/1", 44100, 0, 60},
        {mov, EX_FourCC("rle "), 32, false, "rle32.mov", "mov", "qtrle", kWidth, kHeight, 48, "12/1", 44100, 0, 60},
        {mov, EX_FourCC("png "), 32, false, "png.mov", "mov", "png", kWidth, kHeight, 48, "12/1", 44100, 0, 60},
        {mov, EX_FourCC("mp4v"), 24, false, "mp4v.mov", "mov", "mpeg4", kWidth, kHeight, 48, "12/1", 44100, 30, 60},
        {mov, EX_FourCC("jpeg"), 24, false, "jpeg.mov", "mov", "mjpeg", kWidth, kHeight, 48, "12/1", 44100, 30, 60},
        {EX_MovieExportComponent::kDVStream, EX_FourCC("dvc "), 24, false, "ntsc.dv", "dv", "dvvideo", 720, 480, 120,
         "30000/1001", 48000, 24, 25},
        {EX_MovieExportComponent::kDVStream, EX_FourCC("dvc "), 24, true, "pal.dv", "dv", "dvvideo", 720, 576, 100,
         "25/1", 48000, 24, 25},
        {EX_MovieExportComponent::kAVI, EX_FourCC("cvid"), 24, false, "cvid.avi", "avi", "cinepak", kWidth, kHeight,
         48, "12/1", 44100, 20, 60},
        {EX_MovieExportComponent::kMPEG4, EX_FourCC("mp4v"), 24, false, "m.mp4", "mp4", "mpeg4", kWidth, kHeight, 48,
         "12/1", 44100, 30, 12},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        // The settings reach the exporter through the preferences, as a user's earlier choice
        // would, which is why the preparation below asks for the stored ones.
        PR_Preferences::StoreUserBinaryPref(kGroup, EX_QuickTimeExporter::SettingsKey(r.format),
                                            Settings(r.format, r.codec, r.depth, kWidth, kHeight, r.pal));
        const std::string file = tmp.file(r.file);
        EX_QuickTimeExporter e;
        ASSERT_TRUE(e.PrepareExport(r.format, FileAt(file), p.WholeAnimation(), nullptr,
                                    EX_ExporterBase::kStoredSettings, nullptr, 0));
        ASSERT_TRUE(e.HasAudioSource());
        ASSERT_TRUE(e.DoExport(nullptr, nullptr));
        const QJsonObject probe = Probe(file);
        EXPECT_TRUE(probe["format"].toObject()["format_name"].toString().contains(r.container));
        const QJsonObject video = Stream(probe, "video");
        EXPECT_EQ(video["codec_name"].toString().toStdString(), r.codecName);
        EXPECT_EQ(video["width"].toInt(), r.width);
        EXPECT_EQ(video["height"].toInt(), r.height);
        // The count is of frames read from the stream, so it does not rely on what a header
        // claims. ffprobe gives it as text, hence the two conversions.
        EXPECT_EQ(video["nb_read_frames"].toString().toInt(), r.frames);
        EXPECT_EQ(video["r_frame_rate"].toString().toStdString(), r.rate);
        // The tolerance leaves room for rounding to whole frames: 120 NTSC frames last 120 x 1001
        // / 30000 = 4.004 seconds.
        EXPECT_NEAR(probe["format"].toObject()["duration"].toString().toDouble(), 4.0, 0.06);
        const QJsonObject sound = Stream(probe, "audio");
        EXPECT_EQ(sound["sample_rate"].toString().toInt(), r.soundRate);
        EXPECT_EQ(sound["channels"].toInt(), 2);
        // Pictures: ffmpeg's decoded frames against the renders, frame i of
        // the file showing the scene's frame at its time.
        const std::vector<QImage> pictures = DecodePictures(file, kWidth, kHeight);
        // This has to stop the test on a mismatch, because the loop below indexes pictures up to
        // r.frames.
        ASSERT_EQ(int(pictures.size()), r.frames);
        // The frame count picks the rate: 120 means NTSC, 100 means PAL, and anything else 12 a
        // second. A new row with one of those two counts at another rate would need this changed.
        const int rateNum = r.frames == 120 ? 30000 : r.frames == 100 ? 25 : 12;
        const int rateDen = r.frames == 120 ? 1001 : 1;
        // 200 is what PSNR gives for equal pictures, so the minimum can start there.
        double worst = 200;
        for (int i = 0; i < r.frames; ++i) {
            // Turns a picture's number in the file into the scene's frame at that time, rounding
            // down. The last NTSC picture, 119, gives 119 x 12 x 1001 / 30000 = 47.6, so frame 47;
            // the last PAL picture, 99, gives 47.52, also 47. The index therefore stays within the
            // 48 renders.
            const int frame = int(int64_t(i) * kRate * rateDen / rateNum);
            worst = std::min(worst, PSNR(renders[r.depth == 32][size_t(frame)], pictures[size_t(i)], r.depth == 32));
        }
        // 0 has to be handled separately: as a lower bound it would let nearly any picture pass.
        if (r.minPSNR == 0)
            EXPECT_EQ(worst, 200) << "lossless";
        else
            EXPECT_GE(worst, r.minPSNR);
        // Sound against sox's mix.
        const std::vector<int16_t> heard = DecodeSound(QString::fromStdString(file));
        // The allowance is a tenth of a second, 8820 values. Four seconds left at DV's 48000 would
        // be 384000 values, 31200 too many, so the sound compared must have been brought back to
        // 44100.
        EXPECT_NEAR(double(heard.size()), double(reference.size()), 44100 * 2 * 0.1);
        EXPECT_GE(SNR(reference, heard), r.minSNR);
    }

    // 'grex': numbered pictures, sorting in frame order, alpha kept; read by
    // ImageMagick.
    PR_Preferences::DeleteUserPref(kGroup);
    // The series gets a folder to itself, so the listing below can expect the 48 pictures and
    // nothing else.
    QDir().mkpath(QString::fromStdString(tmp.file("seq")));
    EX_QuickTimeExporter seq;
    ASSERT_TRUE(seq.PrepareExport(EX_MovieExportComponent::kImageSequence, FileAt(tmp.file("seq/walk.png")),
                                  p.WholeAnimation(), nullptr, EX_ExporterBase::kDefaultSettings, nullptr, 0));
    // The range still has sound at this point; it is the format that leaves it out.
    EXPECT_FALSE(seq.HasAudioSource()) << "an image sequence takes no sound";
    ASSERT_TRUE(seq.DoExport(nullptr, nullptr));
    const QStringList names = QDir(QString::fromStdString(tmp.file("seq"))).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(names.size(), kFrames);
    EXPECT_EQ(names.front(), "walk0001.png");
    EXPECT_EQ(names.back(), "walk0048.png");
    const ToolRun identify = RunTool("identify", {"-format", "%w %h %A\n",
                                              QString::fromStdString(tmp.file("seq/walk0013.png"))});
    // Just the size is compared exactly. ImageMagick's word for the alpha channel differs between
    // versions, so either "true" or "blend" is accepted below, whatever its case.
    EXPECT_EQ(identify.out.trimmed().toStdString().substr(0, 7), "160 120");
    const QByteArray alpha = identify.out.toLower();
    EXPECT_TRUE(alpha.contains("true") || alpha.contains("blend")) << alpha.toStdString() << " (alpha kept)";
    // The sorted list counts from 0: names[13] is walk0014.png and belongs to render 13. Alpha
    // takes part in the comparison, and 200 asks for equality.
    for (int i : {0, 13, 47}) {
        const QImage read(QString::fromStdString(tmp.file("seq/" + names[i].toStdString())));
        EXPECT_EQ(PSNR(renders[1][size_t(i)], read, true), 200) << i;
    }

    // No sound in the range: no audio stream.
    installed.gateway.withSound = false;
    // Without this, the QuickTime settings stored by the rows above could take part in an export
    // meant to use the defaults.
    PR_Preferences::DeleteUserPref(kGroup);
    EX_QuickTimeExporter silent;
    ASSERT_TRUE(silent.PrepareExport(mov, FileAt(tmp.file("silent.mov")), p.WholeAnimation(), nullptr,
                                     EX_ExporterBase::kDefaultSettings, nullptr, 0));
    ASSERT_TRUE(silent.DoExport(nullptr, nullptr));
    EXPECT_TRUE(Stream(Probe(tmp.file("silent.mov")), "audio").isEmpty());
    // A missing stream comes back as an empty object. Finding the video stream shows that the
    // audio is really absent and that the probe itself did not fail.
    EXPECT_FALSE(Stream(Probe(tmp.file("silent.mov")), "video").isEmpty());
}

// A silent range's export, with stored settings or through the settings
// dialog, leaves the user's sound choice as it was (the defaults' when none
// was stored), so the next movie with sound keeps its sound (read by ffprobe).
TEST(MovieExporter, ASilentRangeKeepsTheStoredSoundChoiceForTheNextMovie)
{
    Installed installed;
    GrowingSquares p;
    TestTempDir tmp;
    const uint32_t mov = EX_MovieExportComponent::kQuickTimeMovie;
    // The settings dialog, accepted as shown.
    int dialogs = 0;
    // Stands in for the user pressing OK without changing anything, and counts how often it is
    // shown. It refers to a local variable, so it is taken out again at the end of the test.
    EX_MovieExportComponent::InstallDialog([&dialogs](EX_MovieExportComponent&, const QImage&, bool& cancelled) {
        ++dialogs;
        cancelled = false;
        return 0;
    });
    struct Row {
        int stored; // the stored sound choice, -1: nothing stored
        EX_ExporterBase::Settings settings;
        bool expected;
    };
    // With nothing stored, the defaults have sound on, so the next movie must have it. A stored 0
    // is the user's own choice and must survive as well as a stored 1.
    const Row rows[] = {{-1, EX_ExporterBase::kStoredSettings, true},
                        {-1, EX_ExporterBase::kCustomizationDialog, true},
                        {1, EX_ExporterBase::kCustomizationDialog, true},
                        {0, EX_ExporterBase::kStoredSettings, false},
                        {0, EX_ExporterBase::kCustomizationDialog, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.stored) + " settings " + std::to_string(int(r.settings)));
        PR_Preferences::DeleteUserPref(kGroup);
        if (r.stored >= 0) {
            QT_AtomContainer c = Settings(mov, EX_FourCC("rle "), 24);
            const uint8_t choice = uint8_t(r.stored);
            // Set can be used because the defaults of this format already contain 'enso'; it would
            // throw if they did not.
            QT_AtomContainerSetParameter(c, 0, EX_FourCC("enso"), 1, &choice);
            PR_Preferences::StoreUserBinaryPref(kGroup, EX_QuickTimeExporter::SettingsKey(mov), c);
        }
        dialogs = 0;
        installed.gateway.withSound = false;
        {
            // The silent exporter lives in a block of its own, so it is gone before the
            // preferences are read and the second movie is prepared.
            EX_QuickTimeExporter silent;
            ASSERT_TRUE(silent.PrepareExport(mov, FileAt(tmp.file("silent.mov")), p.WholeAnimation(), nullptr,
                                             r.settings, nullptr, 0));
            // The dialog belongs to the preparation, so it must have been shown by now, and just
            // once.
            EXPECT_EQ(dialogs, r.settings == EX_ExporterBase::kCustomizationDialog ? 1 : 0);
            uint8_t sound = 1;
            // The open component has its sound off in every row, including those whose stored
            // choice is on. The difference between this value and the stored one is the point of
            // the test.
            ASSERT_TRUE(QT_AtomContainerGetParameter(silent.Component()->GetSettingsAsAtomContainer(), 0,
                                                     EX_FourCC("enso"), 1, &sound));
            EXPECT_EQ(sound, 0) << "this export has no sound";
            ASSERT_TRUE(silent.DoExport(nullptr, nullptr));
            EXPECT_TRUE(Stream(Probe(tmp.file("silent.mov")), "audio").isEmpty());
        }
        // 9 is neither choice, so a value left unread could not pass for one.
        uint8_t stored = 9;
        ASSERT_TRUE(QT_AtomContainerGetParameter(
            PR_Preferences::LoadUserBinaryPref(kGroup, EX_QuickTimeExporter::SettingsKey(mov)), 0, EX_FourCC("enso"), 1,
            &stored));
        EXPECT_EQ(stored, r.expected ? 1 : 0) << "the stored sound choice";

        // The range has sound again, so a movie without an audio stream can be explained only by
        // the stored choice.
        installed.gateway.withSound = true;
        EX_QuickTimeExporter voiced;
        ASSERT_TRUE(voiced.PrepareExport(mov, FileAt(tmp.file("voiced.mov")), p.WholeAnimation(), nullptr,
                                         EX_ExporterBase::kStoredSettings, nullptr, 0));
        ASSERT_TRUE(voiced.DoExport(nullptr, nullptr));
        const QJsonObject probe = Probe(tmp.file("voiced.mov"));
        EXPECT_FALSE(Stream(probe, "video").isEmpty());
        EXPECT_EQ(!Stream(probe, "audio").isEmpty(), r.expected) << "the next movie's sound";
    }
    EX_MovieExportComponent::InstallDialog(nullptr);
    PR_Preferences::DeleteUserPref(kGroup);
}

TEST(MovieExporter, ACancelOrARefusingFolderLeavesTheEarlierTargetAndNoTemporaryFile)
{
    Installed installed;
    GrowingSquares p;
    TestTempDir tmp;
    const std::string target = tmp.file("walk.mov");
    {
        // The block closes the file, so its text is on disk before the first export starts.
        QFile earlier(QString::fromStdString(target));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("the earlier movie");
    }
    // cancelFrom is passed to Progress as the point from which it cancels: 5 lets six pictures be
    // drawn, 0 cancels at the start, and -1 lets the export finish.
    struct Row {
        int cancelFrom;
        bool expected;
    };
    // The two cancelled exports must come first: they need the earlier text still in place, and
    // the last row replaces it.
    for (const Row& r : {Row{5, false}, Row{0, false}, Row{-1, true}}) {
        SCOPED_TRACE(r.cancelFrom);
        installed.sources.pictures = 0;
        EX_QuickTimeExporter e;
        ASSERT_TRUE(e.PrepareExport(EX_MovieExportComponent::kQuickTimeMovie, FileAt(target), p.WholeAnimation(), nullptr,
                                    EX_ExporterBase::kDefaultSettings, nullptr, 0));
        Progress progress(r.cancelFrom);
        EXPECT_EQ(e.DoExport(&progress, nullptr, 0), r.expected);
        QFile f(QString::fromStdString(target));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Compares two truths: the old text is still there exactly when the export was meant to
        // fail.
        EXPECT_EQ(f.readAll() == "the earlier movie", !r.expected);
        // Hidden files are listed as well, because the temporary file's name starts with a dot.
        const QStringList left = QDir(QString::fromStdString(tmp.path())).entryList(QDir::Files | QDir::Hidden);
        for (const QString& name : left)
            EXPECT_FALSE(name.startsWith(".walk.mov")) << name.toStdString();
        if (r.cancelFrom > 0)
            EXPECT_EQ(installed.sources.pictures, r.cancelFrom + 1) << "rendering stops at the cancel";
        if (r.expected) {
            // The movie has the modes of any new file, not the temporary's.
            const mode_t mask = umask(0);
            // The mask can be read only by setting it, so it is put back at once. With a mask of
            // 022 the movie must have mode 0666 & ~022 = 0644.
            umask(mask);
            struct stat st {};
            ASSERT_EQ(stat(target.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
        }
    }

    // A folder that refuses new files fails before any picture is rendered:
    // a missing one, one of a read-only file system, a read-only one (which
    // refuses only users other than root).
    const std::string locked = tmp.file("locked");
    QDir().mkpath(QString::fromStdString(locked));
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    std::vector<std::string> refusing = {tmp.file("missing/x.mov"), "/proc/vz-movie-export.mov"};
    // Root can write here in spite of the mode, so the folder joins the list only if it really
    // refuses this user.
    if (access(locked.c_str(), W_OK) != 0)
        refusing.push_back(locked + "/x.mov");
    for (const std::string& where : refusing) {
        SCOPED_TRACE(where);
        installed.sources.pictures = 0;
        EX_QuickTimeExporter e;
        // The preparation succeeds even for these paths; the refusal comes from DoExport. The
        // picture count of 0 shows that the target is tried before the rendering starts.
        ASSERT_TRUE(e.PrepareExport(EX_MovieExportComponent::kQuickTimeMovie, FileAt(where), p.WholeAnimation(), nullptr,
                                    EX_ExporterBase::kDefaultSettings, nullptr, 0));
        EXPECT_FALSE(e.DoExport(nullptr, nullptr, 0));
        EXPECT_EQ(installed.sources.pictures, 0);
    }
    // Makes the folder writable again before the temporary directory is cleared away.
    chmod(locked.c_str(), 0755);
}

TEST(MovieExporter, TheHandOffCopiesIntoTheVideosFolderAndSaysSoOrWarns)
{
    Installed installed;
    installed.gateway.withSound = false;
    GrowingSquares p;
    TestTempDir tmp;
    // The Videos folder comes from the user's folder list under XDG_CONFIG_HOME.
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    const QString videos = QString::fromStdString(tmp.file("Videos"));
    // Writes the folder list anew with a single entry, dropping any earlier one. An assertion that
    // fails in here leaves the lambda and not the test.
    auto pointVideosAt = [&](const QString& folder) {
        QDir().mkpath(QString::fromStdString(tmp.file("config")));
        QFile dirs(QString::fromStdString(tmp.file("config/user-dirs.dirs")));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
        dirs.write("XDG_VIDEOS_DIR=\"" + folder.toUtf8() + "\"\n");
    };
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(tmp.file("config")));
    pointVideosAt(videos);
    // If the lookup did not follow the variable, the exports would copy movies into the real
    // Videos folder of whoever runs the test. They are then skipped, and the test fails on its
    // last line instead.
    const bool usesVariable = EX_MediaLibrary::LibraryFolder() == videos;
    Messages messages;
    UT_MsgHandlerSetter setter(&messages);
    const std::string target = tmp.file("walk.mov");
    // Both rounds export to the same target. The second finds walk.mov already in the Videos
    // folder and has to become "walk 2.mov".
    for (int round = 0; round < 2 && usesVariable; ++round) {
        EX_QuickTimeExporter e;
        // The operations are given to the preparation, which may choose the codec by them, and
        // again to DoExport.
        ASSERT_TRUE(e.PrepareExport(EX_MovieExportComponent::kQuickTimeMovie, FileAt(target), p.WholeAnimation(),
                                    nullptr, EX_ExporterBase::kDefaultSettings, nullptr, 3));
        ASSERT_TRUE(e.DoExport(nullptr, nullptr, 3));
    }
    if (usesVariable) {
        EXPECT_TRUE(QFileInfo::exists(videos + "/walk.mov"));
        EXPECT_TRUE(QFileInfo::exists(videos + "/walk 2.mov")) << "a taken name is numbered, never overwritten";
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(tmp.file("walk.html")))) << "the page beside the movie";
        ASSERT_EQ(messages.shown.size(), 2u);
        EXPECT_EQ(messages.types[0], UT_MessageHandler::kInformation);
        EXPECT_NE(messages.shown[0].find(videos.toStdString()), std::string::npos);
        // A Videos folder that cannot be made: a warning.
        messages.shown.clear();
        messages.types.clear();
        // walk.mov is a regular file, so no folder can be made beneath it, even by root.
        pointVideosAt(QString::fromStdString(tmp.file("walk.mov/Videos")));
        EX_QuickTimeExporter e;
        ASSERT_TRUE(e.PrepareExport(EX_MovieExportComponent::kQuickTimeMovie, FileAt(target), p.WholeAnimation(),
                                    nullptr, EX_ExporterBase::kDefaultSettings, nullptr, 1));
        // The export still succeeds: the movie itself was written, and a copy that cannot be made
        // is only worth a warning.
        ASSERT_TRUE(e.DoExport(nullptr, nullptr, 1));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.types[0], UT_MessageHandler::kWarning);
    }
    // A null value means that the variable was not set at all, which is different from set but
    // empty, so each case is restored in its own way.
    if (previous.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", previous);
    // Checked last, after the environment has been put back.
    EXPECT_TRUE(usesVariable) << "the Videos folder follows the user's folder list";
}

TEST(MovieExporter, SizesACodecCannotTakeAreRoundedUpToItsBlocks)
{
    Installed installed;
    installed.gateway.withSound = false;
    GrowingSquares p;
    TestTempDir tmp;
    struct Row {
        uint32_t format;
        uint32_t codec;
        int width, height;
        int expectedWidth, expectedHeight;
        const char* file;
    };
    // Cinepak works in blocks of 4 pixels, so 18 x 14 becomes 20 x 16. The 'mp4v' and 'avc1' rows
    // need even sizes, so 161 x 121 becomes 162 x 122. The 'rle ' row keeps its odd size, which
    // shows that rounding depends on the codec and is not applied to all.
    const Row rows[] = {{EX_MovieExportComponent::kAVI, EX_FourCC("cvid"), 18, 14, 20, 16, "c.avi"},
                        {EX_MovieExportComponent::kQuickTimeMovie, EX_FourCC("mp4v"), 161, 121, 162, 122, "m.mov"},
                        {EX_MovieExportComponent::kQuickTimeMovie, EX_FourCC("rle "), 161, 121, 161, 121, "r.mov"},
                        {EX_MovieExportComponent::kMPEG4, EX_FourCC("avc1"), 161, 121, 162, 122, "h.mp4"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        PR_Preferences::StoreUserBinaryPref(kGroup, EX_QuickTimeExporter::SettingsKey(r.format),
                                            Settings(r.format, r.codec, 24, r.width, r.height));
        EX_QuickTimeExporter e;
        ASSERT_TRUE(e.PrepareExport(r.format, FileAt(tmp.file(r.file)), p.WholeAnimation(), nullptr,
                                    EX_ExporterBase::kStoredSettings, nullptr, 0));
        ASSERT_TRUE(e.DoExport(nullptr, nullptr, 0));
        // The size is taken from the finished file, not from the settings, which still hold the
        // size asked for.
        const QJsonObject video = Stream(Probe(tmp.file(r.file)), "video");
        EXPECT_EQ(video["width"].toInt(), r.expectedWidth);
        EXPECT_EQ(video["height"].toInt(), r.expectedHeight);
    }
    PR_Preferences::DeleteUserPref(kGroup);
}

namespace {

// Sources that fail with something other than a standard exception: while
// they are made (the preparation) or while a picture is drawn (the export).
class OddFailingSources : public EX_MovieSourceFactory {
public:
    std::unique_ptr<MMX_TrackSource> CreateVideoSource(int width, int height, int depth,
                                                       const AS_SceneExportIterator& range, VL_View* view) override
    {
        // An int is not a std::exception, so a handler for that type alone would let it through.
        if (whileMade)
            throw 42;
        // Wraps a real source and passes on questions about its properties, so the preparation
        // goes through as usual. The failure comes only when a picture is asked for. The wrapper
        // owns the source it wraps.
        class Throwing : public MMX_TrackSource {
        public:
            explicit Throwing(std::unique_ptr<MMX_TrackSource> inner) : m_inner(std::move(inner)) {}
            int GetProperty(unsigned long type, void* value) const override { return m_inner->GetProperty(type, value); }
            int GetData(MovieExportGetDataParams*) override { throw 42; }
            std::unique_ptr<MMX_TrackSource> m_inner;
        };
        return std::make_unique<Throwing>(EX_MovieSourceFactory::CreateVideoSource(width, height, depth, range, view));
    }
    // Chooses the point of failure: true while the source is made, false when its first picture is
    // drawn.
    bool whileMade = false;
};

} // namespace

// An unexpected failure is told in this program's words, once, and nothing
// leaves the exporter: "Unknown error" from the preparation, a message that
// the movie could not be written from the export.
TEST(MovieExporter, AnUnexpectedFailureIsToldOnceAndNothingEscapes)
{
    GrowingSquares p;
    TestTempDir tmp;
    OddFailingSources failing;
    // The factory in use is a global pointer, and the failing one is a local object, so the
    // earlier pointer has to be put back before this test ends.
    EX_MovieSourceFactory* previous = EX_MovieSourceFactory::_instance;
    EX_MovieSourceFactory::_instance = &failing;
    Messages messages;
    {
        UT_MsgHandlerSetter setter(&messages);
        failing.whileMade = true;
        EX_QuickTimeExporter made;
        // Starts as true, so the false expected below must come from the call itself; written
        // further down works the same way.
        bool prepared = true;
        EXPECT_NO_THROW(prepared = made.PrepareExport(EX_MovieExportComponent::kQuickTimeMovie,
                                                      FileAt(tmp.file("a.mov")), p.WholeAnimation(), nullptr,
                                                      EX_ExporterBase::kDefaultSettings, nullptr, 0));
        EXPECT_FALSE(prepared);

        // The same factory now makes its sources without failing, which moves the failure from the
        // preparation to the export.
        failing.whileMade = false;
        EX_QuickTimeExporter drawn;
        ASSERT_TRUE(drawn.PrepareExport(EX_MovieExportComponent::kQuickTimeMovie, FileAt(tmp.file("b.mov")),
                                        p.WholeAnimation(), nullptr, EX_ExporterBase::kDefaultSettings, nullptr, 0));
        bool written = true;
        EXPECT_NO_THROW(written = drawn.DoExport(nullptr, nullptr, 0));
        EXPECT_FALSE(written);
    }
    EX_MovieSourceFactory::_instance = previous;
    // The whole list is compared, so each of the two failures must have produced one message and
    // no more.
    EXPECT_EQ(messages.shown, (std::vector<std::string>{
                                  "Unknown error",
                                  "The movie could not be written: an unexpected error stopped the export."}));
    // The failed export must not leave an unfinished movie under the name asked for.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(tmp.file("b.mov"))));
}
