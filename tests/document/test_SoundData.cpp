/*
 * Checks sound data, the buffers made from it, its waveform overview files and the layout of spans
 * in a row. Sounds enter either as bytes or a file through ImportFile_priv, or as a name and
 * folder through OpenFile_priv. Buffers are then created from them through the current factory,
 * and a static list holds the live ones. The first test compares generated tones with soxi and
 * ffprobe, so both programs must be installed. The span test works on plain numbers and needs no
 * sound.
 */
#include "SoundTestSupport.h"

#include "core/store/DB_MemFile.h"
#include "document/sound/AS_SoundSpanLayout.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

PL_FileSpec Spec(const std::string& path) { return PL_FileSpec(UT_String(path.c_str())); }

TEST(SoundData, ToneFixturesMatchSoxAndFfprobe)
{
    SoundEnvironment env;
    struct Case {
        int rate, channels;
        double seconds;
    } cases[] = {{22050, 1, 2.0}, {44100, 2, 0.5}, {8000, 1, 1.25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        const PL_FileSpec file = env.Tone("tone.wav", c.seconds, c.rate, c.channels);
        const QString path = file.GetFilePath().ToQString();
        EXPECT_EQ(RunTool("soxi", {"-r", path}), std::to_string(c.rate));
        EXPECT_EQ(RunTool("soxi", {"-c", path}), std::to_string(c.channels));
        EXPECT_NEAR(std::stod(RunTool("soxi", {"-D", path})), c.seconds, 1e-6);
        const std::string probe = RunTool("ffprobe", {"-v", "error", "-show_entries", "stream=sample_rate,channels",
                                                      "-of", "default=noprint_wrappers=1:nokey=1", path});
        EXPECT_EQ(probe, std::to_string(c.rate) + "\n" + std::to_string(c.channels));

        // The buffer double reads the same format through the sound data.
        UT_SharedPtr<SE_SoundData> sound(new SE_SoundData);
        ASSERT_TRUE(sound->ImportFile_priv(file, UT_String("tone.wav")));
        std::unique_ptr<SE_SoundBufferIntrf> buffer(SE_SoundBufferFactoryAbstract::m_impl->Create(sound, 24));
        SE_SoundData::SoundFormat format;
        ASSERT_TRUE(buffer->GetSoundFormat(format));
        EXPECT_EQ(format.m_sampleRate, static_cast<uint32_t>(c.rate));
        EXPECT_EQ(format.m_channels, c.channels);
        EXPECT_FLOAT_EQ(format.m_duration, static_cast<float>(c.seconds));
        // The buffer was created for 24 frames a second, and the stop frame is one more than the
        // frames the sound fills: 2.0 s gives 49, 0.5 s gives 13 and 1.25 s gives 31.
        EXPECT_EQ(buffer->GetProperties().m_stopFrame, static_cast<uint32_t>(c.seconds * 24 + 1));
    }
}

TEST(SoundData, NamesExtensionsAndOverviewNames)
{
    SoundEnvironment env;
    // The part after the last dot is exchanged, so a.b.wav keeps its inner dot, and a name without
    // a dot gets the ending appended.
    struct Case {
        const char *name, *wff, *ext;
    } cases[] = {{"voice.aif", "voice.wff", "aif"}, {"a.b.wav", "a.b.wff", "wav"}, {"noext", "noext.wff", ""}};
    for (const Case& c : cases) {
        SE_SoundData sound;
        // Opening notes the name and folder without needing the folder on disk: x is not created
        // here.
        sound.OpenFile_priv(UT_String(c.name), Spec(env.file("x")));
        EXPECT_EQ(sound.GetWffFileName(), c.wff);
        EXPECT_EQ(sound.GetExtension(), c.ext);
        PL_FileSpec file;
        EXPECT_TRUE(sound.GetFileSpec(file));
        EXPECT_EQ(file.GetFilePath(), UT_String((env.file("x") + "/" + c.name).c_str()));
    }
    SE_SoundData imported;
    const std::string bytes = MakeToneWav(8000, 1, 0.1);
    EXPECT_TRUE(imported.ImportFile_priv(bytes.data(), bytes.size(), UT_String("t.wav")));
    PL_FileSpec none;
    EXPECT_FALSE(imported.GetFileSpec(none));
    EXPECT_TRUE(imported.IsSameSound(bytes.data(), bytes.size()));
    EXPECT_FALSE(imported.IsSameSound(bytes.data(), bytes.size() - 1));
    std::string changed = bytes;
    changed.back() ^= 1;
    EXPECT_FALSE(imported.IsSameSound(changed.data(), changed.size()));
}

TEST(SoundData, PlainNamesOnlyAndPathsStayInTheFolder)
{
    // The explicit length keeps the zero character, which would otherwise end the string. The loop
    // below appends character by character for the same reason, and goes through unsigned char so
    // that no value is sign-extended.
    const std::string bad[] = {"", ".", "..", "a/b.wav", "../x.wav", "a\\b.wav", std::string("a\0b", 3)};
    for (const std::string& name : bad) {
        UT_String text;
        for (char c : name)
            text += static_cast<unsigned short>(static_cast<unsigned char>(c));
        EXPECT_FALSE(SE_SoundData::IsPlainFileName(text)) << name;
    }
    EXPECT_TRUE(SE_SoundData::IsPlainFileName(UT_String("voice 1.wav")));
    EXPECT_TRUE(SE_SoundData::IsPlainFileName(UT_String("...wav")));

    TestTempDir dir;
    QDir().mkpath(QString::fromStdString(dir.file("Sound")));
    WriteFileBytes(dir.file("outside.wav"), "x");
    // The link lies inside the folder but leads to a file outside it, so resolving refuses it
    // although its name is plain. A name with no file yet does resolve, as a sound about to be
    // written needs a path too.
    QFile::link(QString::fromStdString(dir.file("outside.wav")), QString::fromStdString(dir.file("Sound/link.wav")));
    PL_FileSpec file;
    EXPECT_FALSE(SE_SoundData::ResolveInFolder(Spec(dir.file("Sound")), UT_String("link.wav"), file));
    EXPECT_TRUE(SE_SoundData::ResolveInFolder(Spec(dir.file("Sound")), UT_String("new.wav"), file));
    EXPECT_EQ(file.GetFilePath(), UT_String(dir.file("Sound/new.wav").c_str()));
}

TEST(SoundData, OverviewFilesInBothForms)
{
    TestTempDir dir;
    // Writes the content to a file and reads it back as an overview. Null means the content was
    // not recognised; otherwise the unique_ptr takes over the result.
    auto read = [&](const std::string& content) -> std::unique_ptr<SE_WaveForm> {
        WriteFileBytes(dir.file("w.wff"), content);
        FILE* f = std::fopen(dir.file("w.wff").c_str(), "rb");
        std::unique_ptr<SE_WaveForm> w(SE_SoundData::ReadWaveForm(f));
        std::fclose(f);
        return w;
    };
    auto text = read("TXTW10 -3 4 5");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, (SE_WaveForm{{10, -3}, {4, 5}}));
    // Text that is not a number ends the overview; each number keeps its low byte.
    auto partial = read("TXTW 1 2 0x101 -1 oops 7 8");
    ASSERT_TRUE(partial);
    EXPECT_EQ(*partial, (SE_WaveForm{{1, 2}, {1, -1}}));
    // Nine bytes: the tag, two pairs of signed bytes (0xfb is -5, 0x80 is -128) and a lone last
    // byte, which is dropped for want of a partner.
    auto binary = read(std::string("BINW\x05\xfb\x7f\x80\x01", 9));
    ASSERT_TRUE(binary);
    EXPECT_EQ(*binary, (SE_WaveForm{{5, -5}, {127, -128}}));
    EXPECT_FALSE(read("WAVE1234"));
    EXPECT_FALSE(read("BI"));

    // Written in binary form, read back equal.
    SE_SoundData sound;
    sound.SetWFFData(new SE_WaveForm{{1, -1}, {100, -100}, {0, 0}});
    FILE* out = std::fopen(dir.file("out.wff").c_str(), "wb");
    ASSERT_TRUE(sound.WriteWaveForm(out));
    std::fclose(out);
    EXPECT_EQ(ReadFileBytes(dir.file("out.wff")).substr(0, 4), "BINW");
    EXPECT_EQ(*read(ReadFileBytes(dir.file("out.wff"))), *sound.GetWFFData());
}

TEST(SoundData, BufferListNormalisationAndNames)
{
    SoundEnvironment env;
    auto sound = [](const char* name) {
        UT_SharedPtr<SE_SoundData> s(new SE_SoundData);
        s->ImportFile_priv("x", 1, UT_String(name));
        return s;
    };
    const size_t before = SE_SoundBufferFactoryAbstract::sSoundBufferList.size();
    SE_SoundBufferFactoryAbstract& factory = *SE_SoundBufferFactoryAbstract::m_impl;
    SE_SoundBufferDesc desc;
    // Values out of range are corrected, not refused: stop 5 lies before start 9 and becomes 10,
    // in time -1 becomes 0 and loop count 0 becomes 1.
    desc.m_startFrame = 9;
    desc.m_stopFrame = 5;
    desc.m_inTime = -1.0f;
    desc.m_loopCount = 0;
    std::unique_ptr<SE_SoundBufferIntrf> b1(factory.Create(sound("b"), desc));
    std::unique_ptr<SE_SoundBufferIntrf> a(factory.Create(sound("a"), desc));
    std::unique_ptr<SE_SoundBufferIntrf> b2(factory.Clone(b1.get()));
    EXPECT_EQ(factory.Create(UT_SharedPtr<SE_SoundData>(), desc), nullptr);
    EXPECT_EQ(factory.Create(UT_SharedPtr<SE_SoundData>(), 24), nullptr);
    EXPECT_EQ(factory.Clone(nullptr), nullptr);
    EXPECT_EQ(b1->GetProperties().m_stopFrame, 10u);
    EXPECT_EQ(b1->GetProperties().m_inTime, 0.0f);
    EXPECT_EQ(b1->GetProperties().m_loopCount, 1u);
    EXPECT_EQ(b2->GetProperties(), b1->GetProperties());
    EXPECT_EQ(b2->GetSoundData(), b1->GetSoundData());

    std::vector<UT_String> names;
    SE_SoundBufferFactoryAbstract::GetSoundNameList(names);
    // The buffers were made in the order b, a, b; the list names each sound once, sorted.
    EXPECT_EQ(names, (std::vector<UT_String>{UT_String("a"), UT_String("b")}));
    EXPECT_EQ(SE_SoundBufferFactoryAbstract::GetSoundBuffer(UT_String("b")), b1.get());
    EXPECT_EQ(SE_SoundBufferFactoryAbstract::GetSoundBuffer(UT_String("c")), nullptr);
    // A bad sound cannot be opened: the whole-sound buffer refuses it.
    EXPECT_THROW(delete factory.Create(sound("c"), 24), std::runtime_error);
    b1.reset();
    EXPECT_EQ(SE_SoundBufferFactoryAbstract::GetSoundBuffer(UT_String("b")), b2.get());
    a.reset();
    b2.reset();
    EXPECT_EQ(SE_SoundBufferFactoryAbstract::sSoundBufferList.size(), before);
}

TEST(SoundData, WaveformsComputedForAllBuffersFromTheSoundOrItsFile)
{
    SoundEnvironment env;
    // Stereo: the second channel twice the frequency, same amplitude.
    const std::string bytes = MakeToneWav(15000, 2, 1.0, 100);
    UT_SharedPtr<SE_SoundData> sound(new SE_SoundData);
    sound->ImportFile_priv(bytes.data(), bytes.size(), UT_String("s.wav"));
    std::unique_ptr<SE_SoundBufferIntrf> buffer(SE_SoundBufferFactoryAbstract::m_impl->Create(sound, 24));
    EXPECT_FALSE(buffer->IsDisplayable());
    SE_SoundBufferFactoryAbstract::ComputeAllWaveForm(nullptr);
    ASSERT_TRUE(buffer->IsDisplayable());
    EXPECT_EQ(sound->GetWFFData()->size(), 1500u);
    SE_WaveForm part;
    double duration = 0;
    bool stereo = false;
    // The overview has 1500 entries for one second. The request reaches past the end of the sound,
    // so the call returns the half second left after 0.5 s: 750 entries.
    ASSERT_TRUE(buffer->GetWaveFormAmplitude(part, 0.5, 2.0, duration, stereo));
    EXPECT_EQ(part.size(), 750u);
    EXPECT_DOUBLE_EQ(duration, 0.5);
    EXPECT_TRUE(stereo);

    // A sound in a folder reads its overview file instead.
    QDir().mkpath(QString::fromStdString(env.file("S")));
    WriteFileBytes(env.file("S/f.wav"), bytes);
    WriteFileBytes(env.file("S/f.wff"), "TXTW 3 4");
    UT_SharedPtr<SE_SoundData> inFolder(new SE_SoundData);
    inFolder->OpenFile_priv(UT_String("f.wav"), Spec(env.file("S")));
    std::unique_ptr<SE_SoundBufferIntrf> other(SE_SoundBufferFactoryAbstract::m_impl->Create(inFolder, 24));
    other->ComputeWaveForm(nullptr);
    ASSERT_TRUE(inFolder->GetWFFData());
    EXPECT_EQ(*inFolder->GetWFFData(), (SE_WaveForm{{3, 4}}));
}

TEST(SoundData, ReferenceCountIsSafeAcrossThreads)
{
    UT_SharedPtr<SE_SoundData> sound(new SE_SoundData);
    std::vector<std::thread> threads;
    // Four threads make and drop 100000 copies each, and an update lost between them would leave
    // the count off 1. Joining comes before the check, because each thread's captured copy counts
    // until that thread is done.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([sound] {
            for (int i = 0; i < 50000; ++i) {
                UT_SharedPtr<SE_SoundData> copy = sound;
                UT_SharedPtr<SE_SoundData> other(copy);
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(sound->GetRefCount(), 1);
}

TEST(SoundData, ScratchFilesAreDeletedWhenReplacedAndWithTheSound)
{
    TestTempDir dir;
    WriteFileBytes(dir.file("a.tmp"), "a");
    WriteFileBytes(dir.file("b.tmp"), "b");
    {
        SE_SoundData sound;
        sound.SetScratchFile(Spec(dir.file("a.tmp")));
        sound.SetScratchFile(Spec(dir.file("b.tmp")));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("a.tmp"))));
        EXPECT_TRUE(QFile::exists(QString::fromStdString(dir.file("b.tmp"))));
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("b.tmp"))));
}

TEST(SpanLayout, WorkedExampleAndUntouchedRows)
{
    using Span = SpanLayout::Span;
    // Spans are start and length with an exclusive end. The dragged one covers 5 to 15 and meets
    // the first alone. It keeps its place, the first moves behind it to 15 and ends at 25, and
    // that pushes the second from 20 to 25.
    SpanLayout::Row row{{0, 10}, {20, 10}};
    Span moved{5, 10};
    int first = 0, last = 0;
    SpanLayout::FindIntersection(row, moved, first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
    SpanLayout::ArrangeSpan(row, moved);
    EXPECT_EQ(moved, (Span{5, 10}));
    EXPECT_EQ(row, (SpanLayout::Row{{15, 10}, {25, 10}}));

    // The second candidate of that example costs 5000.
    SpanLayout::Row start{{0, 10}, {20, 10}};
    SpanLayout::Row second = start;
    Span s{5, 10};
    // Here the dragged span goes behind the first. That one cannot move below 0, so it ends at 10
    // and the dragged span runs from 10 to 20, where the second already starts. The dragged span
    // alone has moved, by 5.
    s.start = SpanLayout::PlaceSpansBefore(second.begin(), second.begin() + 1, s.start);
    EXPECT_EQ(s.start, 10);
    EXPECT_EQ(second[0], (Span{0, 10}));
    EXPECT_EQ(SpanLayout::PlaceSpansAfter(second.begin() + 1, second.end(), s.end()), 20);
    EXPECT_EQ(SpanLayout::CalcWeight(second, s, start, Span{5, 10}), 5000);
    // A candidate equal to the starting layout gets the largest weight, so it cannot win over one
    // that was really rearranged.
    EXPECT_EQ(SpanLayout::CalcWeight(start, Span{5, 10}, start, Span{5, 10}), INT32_MAX);

    // Overlapping nothing: unchanged.
    SpanLayout::Row row2{{0, 10}, {20, 10}};
    // From 10 to 20 it touches both neighbours, which is no overlap; -1 marks that none was found.
    Span free{10, 10};
    SpanLayout::FindIntersection(row2, free, first, last);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);
    SpanLayout::ArrangeSpan(row2, free);
    EXPECT_EQ(row2, (SpanLayout::Row{{0, 10}, {20, 10}}));
    EXPECT_EQ(free, (Span{10, 10}));

    // Covering three spans: the cheapest of four insertions; the dragged
    // span keeps its place when pushing the others costs less.
    SpanLayout::Row row3{{0, 4}, {4, 4}, {8, 4}, {30, 5}};
    Span wide{2, 8};
    SpanLayout::FindIntersection(row3, wide, first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 2);
    SpanLayout::ArrangeSpan(row3, wide);
    EXPECT_EQ(wide.start, 2);
    for (size_t i = 0; i + 1 < row3.size(); ++i)
        EXPECT_LE(row3[i].end(), row3[i + 1].start);
    int f = 0, l = 0;
    SpanLayout::FindIntersection(row3, wide, f, l);
    EXPECT_EQ(f, -1);
}

} // namespace
