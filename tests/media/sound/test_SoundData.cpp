// The sound byte store, the choice of decoder and the scratch-file reader.

#include "document/sound/QT_Exception.h"
#include "media/sound/MMX_QTSoundDataIterator.h"
#include "media/sound/MMX_SoundDataImpl.h"
#include "media/sound/MMX_SoundDataIterator.h"
#include "media/sound/SoundFixtures.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Replaces a file of the same name. A name may hold a subfolder, but that folder must exist
// already, as opening a QFile does not create folders.
PL_FileSpec Write(const QString& name, const QByteArray& bytes)
{
    const QString path = soundfx::Folder() + "/" + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    f.close();
    return PL_FileSpec(UT_String(path));
}

// Runs f while no new file can be opened.
template <typename F>
void WithoutFreeFiles(F f)
{
    // A new descriptor gets the lowest free number, and it must lie below the soft limit. With 0
    // to 6 in use, dup gives 7, the limit becomes 7, and the next open fails. Descriptors already
    // open keep working, and the untouched hard limit allows the old soft limit to be set again.
    rlimit old{};
    getrlimit(RLIMIT_NOFILE, &old);
    const int lowest = dup(0);
    close(lowest);
    rlimit low = old;
    low.rlim_cur = rlim_t(lowest);
    setrlimit(RLIMIT_NOFILE, &low);
    f();
    setrlimit(RLIMIT_NOFILE, &old);
}

} // namespace

TEST(SoundByteStore, ReadFileKeepsWholeFilesOnly)
{
    // A folder reports a length but reads nothing: a short read.
    QDir(soundfx::Folder()).mkpath("folder/inner");
    Write("folder/a", "x");
    const PL_FileSpec empty = Write("empty.wav", QByteArray());
    const PL_FileSpec whole = Write("whole.wav", QByteArray("RIFF....WAVE", 12));
    const PL_FileSpec shortRead(UT_String(soundfx::Folder() + "/folder"));
    // Holds up the premise: with a length of 0 the folder would only repeat the empty-file case.
    ASSERT_GT(shortRead.GetFileLength(), 0u);

    MMX_SoundDataImpl store;
    // An empty file gives false, while the short read further down gives true, and both set the
    // failure flag. The return value alone therefore does not tell whether bytes are held.
    EXPECT_FALSE(store.ReadFile(empty));
    EXPECT_TRUE(store.IsReadFailed());
    EXPECT_EQ(store.GetHandle(), nullptr);

    // The same store is used again, so a good read has to clear the flag left by the failed one.
    ASSERT_TRUE(store.ReadFile(whole));
    EXPECT_FALSE(store.IsReadFailed());
    ASSERT_NE(store.GetHandle(), nullptr);
    EXPECT_EQ(std::string(*store.GetHandle(), store.GetDataSize()), std::string("RIFF....WAVE", 12));

    // The bytes held before are gone after a short read.
    EXPECT_TRUE(store.ReadFile(shortRead));
    EXPECT_TRUE(store.IsReadFailed());
    EXPECT_EQ(store.GetHandle(), nullptr);
    EXPECT_EQ(store.GetDataSize(), 0u);

    MMX_SoundDataImpl unopenable;
    bool read = false;
    // This file was read in full above, so only the opening can fail here. The result is carried
    // out in a variable and checked once the limit is restored.
    WithoutFreeFiles([&] { read = unopenable.ReadFile(whole); });
    EXPECT_TRUE(read);
    EXPECT_TRUE(unopenable.IsReadFailed());
    EXPECT_EQ(unopenable.GetHandle(), nullptr);
}

TEST(SoundByteStore, AddDataAppendsOnlyToHeldBytesAndNeverMovesLockedOnes)
{
    // With no handle there is nothing to append to: the bytes are dropped and no handle is made.
    MMX_SoundDataImpl none;
    none.AddData("abc", 3);
    EXPECT_EQ(none.GetHandle(), nullptr);
    EXPECT_EQ(none.GetDataSize(), 0u);

    // SWF import starts an empty sound and appends its blocks.
    MMX_SoundDataImpl store;
    // Zero bytes still produce a handle. That separates an empty sound, which accepts appends,
    // from a store that holds none.
    ASSERT_TRUE(store.ImportFile_priv(nullptr, 0));
    ASSERT_NE(store.GetHandle(), nullptr);
    store.AddData("ab", 2);
    store.AddData("cde", 3);
    EXPECT_EQ(std::string(*store.GetHandle(), store.GetDataSize()), "abcde");

    // An append to locked bytes is dropped, not kept for later: the size stays 5 and, after the
    // unlock, one more append gives 5 + 65536 = 65541, not twice the block.
    store.LockData();
    const char* pinned = *store.GetHandle();
    const std::string big(1 << 16, 'z');
    store.AddData(big.data(), (unsigned long)big.size());
    EXPECT_EQ(*store.GetHandle(), pinned);
    EXPECT_EQ(store.GetDataSize(), 5u);
    store.UnlockData();
    store.AddData(big.data(), (unsigned long)big.size());
    EXPECT_EQ(store.GetDataSize(), 5u + big.size());

    // The document's sounds get this store from the installed factory.
    SE_SoundData sound;
    sound.ImportFile_priv("xyz", 3, UT_String("x.wav"));
    unsigned long size = 0;
    EXPECT_EQ(std::string(sound.GetSoundDataPtr(size), 3), "xyz");
    sound.UnlockData();
}

TEST(SoundIteratorChoice, ExtensionsAndDecoders)
{
    // The extension is what follows the last dot, with its case kept. A dot that opens or ends the
    // name gives none.
    const struct {
        const char* name;
        const char* extension;
    } names[] = {{"voice", ""}, {".wav", ""}, {"take.2.aif", "aif"}, {"a.MP3", "MP3"}, {"dot.", ""}};
    for (const auto& c : names)
        EXPECT_EQ(MMX_SoundDataIterator::ExtensionOf(UT_String(c.name)).utf8(), c.extension) << c.name;

    const QByteArray wav = soundfx::ReadFile(soundfx::Fixture("wav8"));
    ASSERT_FALSE(wav.isEmpty());
    // The bytes are a real WAV, so the null result comes from the name alone.
    for (const char* unsupported : {"voice", ".wav", "notes.txt"}) {
        std::unique_ptr<SE_SoundDataIteratorInterface> it(
            MMX_SoundDataIterator::CreateSoundIterator(soundfx::SoundOf(wav, unsupported)));
        EXPECT_EQ(it, nullptr) << unsupported;
    }
    // Supported: the scratch file when there is one, else the decoder (also
    // when the scratch file cannot be opened).
    auto sound = soundfx::SoundOf(wav, "tone.WAV");
    // The upper-case extension finds the decoder too.
    std::unique_ptr<SE_SoundDataIteratorInterface> decoder(MMX_SoundDataIterator::CreateSoundIterator(sound));
    EXPECT_NE(dynamic_cast<MMX_QTSoundDataIterator*>(decoder.get()), nullptr);
    sound->SetScratchFile(PL_FileSpec(UT_String(soundfx::Folder() + "/no-such-scratch")));
    decoder.reset(MMX_SoundDataIterator::CreateSoundIterator(sound));
    EXPECT_NE(dynamic_cast<MMX_QTSoundDataIterator*>(decoder.get()), nullptr);
    sound->SetScratchFile(Write("scratch.raw", QByteArray(40, '\0')));
    decoder.reset(MMX_SoundDataIterator::CreateSoundIterator(sound));
    EXPECT_NE(dynamic_cast<MMX_ScratchSoundDataIterator*>(decoder.get()), nullptr);
    decoder.reset();
    sound->SetScratchFile(PL_FileSpec());

    // A supported name over bytes that are no sound.
    EXPECT_THROW(delete MMX_SoundDataIterator::CreateSoundIterator(soundfx::SoundOf(QByteArray(300, 'q'), "x.wav")),
                 QT_Exception);
    // Empty bytes throw as well: an unsupported name is answered with null, unusable bytes with an
    // exception. The delete frees the iterator should nothing be thrown.
    EXPECT_THROW(delete MMX_SoundDataIterator::CreateSoundIterator(soundfx::SoundOf(QByteArray(), "x.wav")),
                 QT_Exception);
}

TEST(SoundIteratorChoice, ScratchFileDeliversWholeFramesAndRewinds)
{
    QByteArray bytes;
    // Ten bytes at 4 bytes a frame make two whole frames; bytes 9 and 10 are left over. Frame 0
    // begins with 1 and frame 1 with 5, which the table below uses to tell them apart.
    for (int i = 0; i < 10; ++i)
        bytes.append(char(i + 1));
    auto sound = soundfx::SoundOf(QByteArray("x"), "x.wav");
    sound->SetScratchFile(Write("ten.raw", bytes));
    MMX_ScratchSoundDataIterator it(sound);
    EXPECT_EQ(it.GetSampleCount(), 2u);
    // Begin succeeds but does not convert: the format stays 22050 Hz, 16 bits, stereo. A caller
    // has to ask the getters what it will receive.
    ASSERT_TRUE(it.Begin(8000, 8, 1));
    EXPECT_EQ(it.GetSampleRate(), 22050u);
    EXPECT_EQ(it.GetSampleSize(), 16);
    EXPECT_EQ(it.GetChannels(), 2);

    // The steps share one iterator, so each starts where the last one stopped. Asking for 0 frames
    // is true even though nothing is delivered; asking at the end is false. A seek to 7 is held to
    // the end, position 2.
    const struct {
        long seek; // -1: none
        unsigned long ask, frames;
        bool result;
        unsigned long position;
        char firstByte;
    } steps[] = {
        {-1, 0, 0, true, 0, 0},  {-1, 10, 2, true, 2, 1}, {-1, 10, 0, false, 2, 0},
        {0, 1, 1, true, 1, 1},   {1, 5, 1, true, 2, 5},   {7, 5, 0, false, 2, 0},
    };
    for (const auto& s : steps) {
        if (s.seek >= 0)
            it.Seek((unsigned long)s.seek);
        // Cleared for each step, so a first byte of 0 shows that nothing was written. It holds 10
        // frames, the largest request.
        char out[40] = {};
        unsigned long frames = s.ask;
        EXPECT_EQ(it.FillNextBuffer(out, frames), s.result) << s.seek << "/" << s.ask;
        EXPECT_EQ(frames, s.frames);
        EXPECT_EQ(it.GetPosition(), s.position);
        EXPECT_EQ(out[0], s.firstByte);
    }
    // Built directly, the reader throws when there is no scratch file; the factory above picks the
    // decoder instead.
    sound->SetScratchFile(PL_FileSpec());
    EXPECT_THROW(MMX_ScratchSoundDataIterator missing(sound), QT_Exception);
}

TEST(SoundIteratorChoice, SeekBySecondsSaturates)
{
    // Keeps the frame number that the seek by seconds works out. It starts at 1 so that the first
    // expected 0 proves the call arrived.
    struct Recorder : SE_SoundDataIteratorInterface {
        using SE_SoundDataIteratorInterface::Seek;
        void Seek(unsigned long frame) override { sought = frame; }
        unsigned long GetSampleRate() const override { return 22050; }
        unsigned long GetSampleCount() const override { return 44100; }
        unsigned long sought = 1;
    } it;
    // Negative times and NaN go to 0, and too large ones to the 32-bit maximum. 194783 s * 22050 =
    // 4294965150, which single precision, in steps of 256 there, rounds to 4294965248. One second
    // more gives 4294987200, over the maximum. The sample count of 44100 is not a limit here.
    const struct {
        float seconds;
        unsigned long frame;
    } cases[] = {{-1.0f, 0},
                 {0.0f, 0},
                 {1.0f, 22050},
                 {std::nanf(""), 0},
                 {194783.0f, 4294965248ul}, // rounded to single precision
                 {194784.0f, 4294967295ul},
                 {1e30f, 4294967295ul},
                 {std::numeric_limits<float>::infinity(), 4294967295ul}};
    for (const auto& c : cases) {
        it.Seek(c.seconds);
        EXPECT_EQ(it.sought, c.frame) << c.seconds;
    }
    EXPECT_FLOAT_EQ(it.GetPlayTime(), 2.0f);
}
