// The converter's channel layouts start initialised: MP3 files and the MP3
// sound of an SWF that ffmpeg writes decode whole, to the samples ffmpeg
// decodes, even when the stack they are built on holds leftovers that read
// as a custom layout (which FFmpeg frees before copying over it).

#include "media/sound/MMX_QTSoundDataIterator.h"
#include "media/sound/SoundFixtures.h"

#include "core/base/UT_Progress.h"
#include "core/platform/PL_FileSpecs.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/sound/AS_SoundFileManager.h"
#include "document/sound/AS_SoundLevel.h"
#include "swf/import/FL_FlashImportCommand.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <memory>

namespace {

// While armed, every frame the decoder hands out is followed by a stack
// filled, as deep as the converter's set-up reaches, with words that read as
// an AVChannelLayout of custom order whose channel map is a wild pointer.
std::atomic<bool> g_armed{false};
// Layouts FFmpeg was handed holding those words: read before initialised.
std::atomic<int> g_uninitialisedLayouts{0};

constexpr uint32_t kCustom = AV_CHANNEL_ORDER_CUSTOM;
constexpr uint64_t kLeftover = uint64_t(kCustom) << 32 | kCustom;

bool HoldsLeftovers(const AVChannelLayout* layout)
{
    uint64_t words[2] = {};
    std::memcpy(words, layout, sizeof words);
    return words[0] == kLeftover && words[1] == kLeftover;
}

} // namespace

// The test program's own entry points stand in front of FFmpeg's for every
// caller (the program exports them to the libraries it loads).
extern "C" int avcodec_receive_frame(AVCodecContext* codec, AVFrame* frame)
{
    using Receive = int (*)(AVCodecContext*, AVFrame*);
    static const auto real = reinterpret_cast<Receive>(dlsym(RTLD_NEXT, "avcodec_receive_frame"));
    const int got = real(codec, frame);
    if (g_armed.load()) {
        // In this frame, not a callee's: the caller's next callee (the
        // conversion) is laid over it from its very top.
        volatile uint64_t stack[8192];
        for (volatile uint64_t& word : stack)
            word = kLeftover;
    }
    return got;
}

extern "C" int av_channel_layout_copy(AVChannelLayout* dst, const AVChannelLayout* src)
{
    using Copy = int (*)(AVChannelLayout*, const AVChannelLayout*);
    static const auto real = reinterpret_cast<Copy>(dlsym(RTLD_NEXT, "av_channel_layout_copy"));
    // The copy frees a custom layout's map first: counted and cleared here,
    // so the fault fails the test instead of ending the program.
    if (g_armed.load() && HoldsLeftovers(dst)) {
        ++g_uninitialisedLayouts;
        std::memset(dst, 0, sizeof *dst);
    }
    return real(dst, src);
}

namespace {

struct Armed {
    Armed()
    {
        g_uninitialisedLayouts = 0;
        g_armed = true;
    }
    ~Armed() { g_armed = false; }
};

unsigned long DecodedFrames(MMX_QTSoundDataIterator& it)
{
    const size_t frameBytes = size_t(it.GetChannels()) * size_t(it.GetSampleSize() / 8);
    std::vector<uint8_t> buffer(4096 * frameBytes);
    unsigned long total = 0;
    for (;;) {
        unsigned long n = 4096;
        if (!it.FillNextBuffer(buffer.data(), n))
            return total;
        total += n;
    }
}

// Decodes once unarmed first: the first call of each library function from
// the iterator goes through the dynamic linker, whose lazy binding writes
// over the stack the arming has just filled.
void WarmUp(const UT_SharedPtr<SE_SoundData>& sound)
{
    MMX_QTSoundDataIterator it(sound);
    ASSERT_TRUE(it.Begin(it.GetSourceRate(), 16, it.GetSourceChannels()));
    (void)DecodedFrames(it);
}

} // namespace

TEST(SoundChannelLayouts, AnMp3DecodesWholeOverAStackOfLeftovers)
{
    const QString file = soundfx::Fixture("mp3");
    ASSERT_FALSE(file.isEmpty());
    UT_SharedPtr<SE_SoundData> sound = soundfx::SoundOf(file);
    WarmUp(sound);
    // The frames sox counts in what was encoded (the encoder's delay and
    // padding left out).
    const unsigned long encoded = soundfx::Run("soxi", {"-s", soundfx::Folder() + "/source.wav"}).trimmed().toULong();
    ASSERT_GT(encoded, 0u);

    Armed armed;
    // Counting decodes the whole sound once, then a player's format and a
    // converted one decode it again.
    MMX_QTSoundDataIterator it(sound);
    EXPECT_EQ(it.GetSourceFrameCount(), encoded);
    ASSERT_TRUE(it.Begin(44100, 16, 2));
    EXPECT_EQ(DecodedFrames(it), encoded);
    ASSERT_TRUE(it.Begin(22050, 16, 1));
    EXPECT_EQ(DecodedFrames(it), encoded / 2);
    EXPECT_EQ(g_uninitialisedLayouts.load(), 0) << "a channel layout was used before it was initialised";
}

TEST(SoundChannelLayouts, TheMp3SoundOfAnFfmpegSwfImportsAsASoundElement)
{
    const QString swf = soundfx::Folder() + "/sine.swf";
    bool made = false;
    soundfx::Run("ffmpeg", {"-y", "-v", "error", "-f", "lavfi", "-i", "sine=d=1", "-f", "swf", swf}, &made);
    ASSERT_TRUE(made);
    // What ffmpeg decodes from the movie, at its own rate (mono, 44.1 kHz).
    const std::vector<uint8_t> reference = soundfx::Reference(swf, 44100, 16, 1, true);
    ASSERT_GT(reference.size(), 40000u * 2);

    auto project = std::make_unique<CAnimationSetObj>();
    CAnimationSetObj::SetOpenProject(project.get());
    project->InitializeEmptyAnim(UT_String("Scene"));
    CDopeSheetObj* scene = project->GetCurrentDopeSheet();
    AS_SoundFileManager sounds;
    AS_SoundFileManager::SetInstance(&sounds);
    AS_SoundLevel::SetFrameRateSource([] { return 12; });
    UT_SilentProgress progress;
    struct Restore {
        ~Restore()
        {
            AS_SoundLevel::SetFrameRateSource(nullptr);
            AS_SoundFileManager::SetInstance(nullptr);
            CAnimationSetObj::SetOpenProject(nullptr);
        }
    } restore;

    // An unarmed import first, for the dynamic linker (see WarmUp).
    {
        FL_FlashImportCommand warm(PL_FileSpec(UT_String(swf)), UT_String("warm"), *scene, *project, progress, false);
        std::unique_ptr<UT_Command> undo(warm.Execute());
        ASSERT_TRUE(undo);
        undo.reset(undo->Execute());
    }

    Armed armed;
    FL_FlashImportCommand command(PL_FileSpec(UT_String(swf)), UT_String("sine"), *scene, *project, progress, false);
    const std::unique_ptr<UT_Command> undo(command.Execute());
    ASSERT_TRUE(undo);
    AS_SoundLevel* level = nullptr;
    for (const auto& e : scene->GetLevelList())
        if (auto* s = dynamic_cast<AS_SoundLevel*>(e.m_level); s && !e.m_deleted)
            level = s;
    ASSERT_TRUE(level) << "no sound element";
    const UT_SharedPtr<SE_SoundData> data = level->GetSoundData(0);
    ASSERT_TRUE(data);
    EXPECT_EQ(QFileInfo(data->GetName().ToQString()).suffix().toStdString(), "mp3");

    MMX_QTSoundDataIterator it(data);
    EXPECT_EQ(it.GetSourceRate(), 44100);
    EXPECT_EQ(it.GetSourceChannels(), 1);
    ASSERT_TRUE(it.Begin(44100, 16, 1));
    EXPECT_EQ(DecodedFrames(it), reference.size() / 2);
    EXPECT_EQ(g_uninitialisedLayouts.load(), 0) << "a channel layout was used before it was initialised";
}

// An MP3 whose frames turn from stereo to mono partway (two files laid end
// to end): the decoder takes the mono frames' layout as its own, and the
// converter, made for two planes, would read a second plane the mono frames
// do not have. The sound ends where its format changes instead.
TEST(SoundChannelLayouts, AnMp3ThatTurnsMonoMidwayEndsThereInsteadOfReadingAMissingChannel)
{
    QByteArray joined;
    for (const char* channels : {"2", "1"}) {
        const QString part = soundfx::Folder() + "/part" + channels + ".mp3";
        bool made = false;
        soundfx::Run("ffmpeg",
                     {"-y", "-v", "error", "-f", "lavfi", "-i", "sine=f=440:d=0.5:r=44100", "-ac", channels, "-c:a",
                      "libmp3lame", "-write_xing", "0", "-id3v2_version", "0", part},
                     &made);
        ASSERT_TRUE(made) << channels;
        QFile file(part);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        joined += file.readAll();
    }
    UT_SharedPtr<SE_SoundData> sound = soundfx::SoundOf(joined, "turns-mono.mp3");
    MMX_QTSoundDataIterator it(sound);
    ASSERT_EQ(it.GetSourceChannels(), 2);
    ASSERT_TRUE(it.Begin(44100, 16, 2));
    // Half a second of stereo (the encoder's delay and padding aside), none of the mono part.
    const unsigned long frames = DecodedFrames(it);
    EXPECT_GT(frames, 44100u * 4 / 10);
    EXPECT_LT(frames, 44100u * 6 / 10);
}
