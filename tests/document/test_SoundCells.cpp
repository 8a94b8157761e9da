/*
 * Exercises sound descriptions, their envelopes and the cells that carry them, by editing them and
 * by passing them through in-memory stores. Write and Read frame the round trips: a lambda does
 * the streaming, Write hands back the bytes, and Read hands back how many were left over, so both
 * layout and length can be checked. Cells point at buffers they do not free, so the fixture or the
 * test itself has to own them. The cell tests run at twelve frames a second, which ties seconds to
 * frames.
 */
#include "SoundTestSupport.h"

#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/sound/AS_DopeSheetSoundCell.h"
#include "document/storage/DB_SaveLog.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Point = SE_EnvelopeDesc::TimeAndLevels;
using Bytes = std::vector<unsigned char>;

// The memory file ends with this function, so its bytes are copied out before returning; a null
// buffer gives an empty vector. Version and single-stream choice shape the record and must match
// those passed to Read.
Bytes Write(int version, bool single, const std::function<void(CPersistentStore&)>& write)
{
    DB_MemFile file;
    CPersistentStore store(&file, single);
    store.SetFileVersion(version);
    write(store);
    const unsigned char* p = file.GetBuffer();
    return p ? Bytes(p, p + file.GetLength()) : Bytes();
}

// A result of 0 means the reader consumed the record to its last byte. Exceptions from the reader
// pass through to the test, which the damaged-record cases depend on.
unsigned long Read(int version, bool single, const Bytes& bytes, const std::function<void(CPersistentStore&)>& read)
{
    DB_MemFile file;
    if (!bytes.empty())
        file.Write(bytes.data(), bytes.size());
    CPersistentStore store(&file, single);
    store.SetFileVersion(version);
    read(store);
    return file.Remaining();
}

TEST(SoundDescriptions, NewDescriptionAndEnvelopeEdits)
{
    SE_SoundBufferDesc desc;
    EXPECT_EQ(desc.m_loopCount, 1u);
    EXPECT_EQ(desc.m_volume, 1.0f);
    EXPECT_TRUE(desc.m_envelope.empty());
    EXPECT_EQ(desc.m_envelope.GetMaxPoints(), 8u);

    SE_EnvelopeDesc env;
    EXPECT_TRUE(env.AddPoint(Point{1.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(env.AddPoint(Point{3.0f, 1.0f, 1.0f}));
    // A time without levels asks for interpolation: 2.0 lies halfway between 1.0 and 3.0, so
    // levels running from 0 to 1 give 0.5.
    EXPECT_TRUE(env.AddPoint(2.0f));
    EXPECT_EQ(env.GetPoints()[1], (Point{2.0f, 0.5f, 0.5f}));
    EXPECT_TRUE(env.AddPoint(4.0f));
    EXPECT_EQ(env.GetPoints().back(), (Point{4.0f, 1.0f, 1.0f}));
    // Before the first point: the first gap starts at 0 with its levels.
    EXPECT_TRUE(env.AddPoint(0.5f));
    EXPECT_EQ(env.GetPoints()[0], (Point{0.5f, 0.0f, 0.0f}));
    EXPECT_FALSE(env.AddPoint(-1.0f));
    // Neighbours at one time: the later point's levels, no division by zero.
    SE_EnvelopeDesc same;
    same.AddPoint(Point{2.0f, 0.2f, 0.4f});
    same.AddPoint(Point{2.0f, 0.8f, 0.6f});
    EXPECT_TRUE(same.AddPoint(2.0f));
    EXPECT_EQ(same.GetPoints()[0], (Point{2.0f, 0.2f, 0.4f}));
    SE_EnvelopeDesc zero;
    zero.AddPoint(Point{0.0f, 0.3f, 0.7f});
    EXPECT_TRUE(zero.AddPoint(0.0f));
    EXPECT_EQ(zero.GetPoints()[0], (Point{0.0f, 0.3f, 0.7f}));

    while (env.GetPoints().size() < 8)
        EXPECT_TRUE(env.AddPoint(10.0f));
    EXPECT_FALSE(env.AddPoint(11.0f));
    EXPECT_FALSE(env.AddPoint(Point{}));

    SE_EnvelopeDesc one;
    one.AddPoint(5.0f);
    EXPECT_EQ(one.GetPoints()[0], (Point{5.0f, 1.0f, 1.0f}));
    // Values out of range are clamped, not refused: time -5.0 becomes 0, level 1.7 becomes 1 and
    // -0.2 becomes 0. The flag picks the level, true for the first and false for the second. Index
    // 3 does not exist, so that call changes nothing.
    one.MovePoint(0, -5.0f, 1.7f, true);
    one.MovePoint(0, -5.0f, -0.2f, false);
    one.MovePoint(3, 1.0f, 0.5f, true);
    EXPECT_EQ(one.GetPoints()[0], (Point{0.0f, 1.0f, 0.0f}));
    one.AddPoint(4.0f);
    // A point cannot pass its neighbour: asked for 9.0, it stops at the 4.0 of the second point,
    // which keeps the times in order.
    one.MovePoint(0, 9.0f, 0.5f, true);
    EXPECT_EQ(one.GetPoints()[0].m_time, 4.0f);
    one.RemovePoint(7);
    one.RemovePoint(0);
    EXPECT_EQ(one.GetPoints().size(), 1u);

    SE_EnvelopeDesc fades;
    // Each fade call replaces the whole envelope, which is why the second one leaves two points
    // and not six.
    fades.FadeInAndFadeOut(1, 2, 3);
    EXPECT_EQ(fades.GetPoints(), (std::vector<Point>{{0, 0, 0}, {1, 1, 1}, {2, 1, 1}, {3, 0, 0}}));
    fades.FadeOut(2, 5);
    EXPECT_EQ(fades.GetPoints(), (std::vector<Point>{{2, 1, 1}, {5, 0, 0}}));
    fades.FadeIn(0.25f);
    EXPECT_EQ(fades.GetPoints(), (std::vector<Point>{{0, 0, 0}, {0.25f, 1, 1}}));
}

TEST(SoundDescriptions, DescriptionRecordsOldAndNew)
{
    SE_SoundBufferDesc desc;
    desc.m_inTime = 0.25f;
    desc.m_outTime = 2.5f;
    desc.m_startFrame = 3;
    desc.m_stopFrame = 40;
    desc.m_loopCount = 2;
    desc.m_volume = 0.5f;
    desc.m_envelope.FadeIn(0.5f);
    const Bytes bytes = Write(64, false, [&](CPersistentStore& s) { s << desc; });
    // Seven four-byte values come first, the last being the point count. Each of the two points
    // adds three floats, 12 bytes, for 52 in total.
    EXPECT_EQ(bytes.size(), 28u + 2 * 12);
    SE_SoundBufferDesc back;
    EXPECT_EQ(Read(64, false, bytes, [&](CPersistentStore& s) { s >> back; }), 0u);
    EXPECT_EQ(back, desc);

    // More points than an envelope holds: damaged.
    Bytes nine = Write(64, false, [&](CPersistentStore& s) {
        // The count says 9 where 8 is the limit. Nine points really follow, so the exception comes
        // from the count and not from running out of bytes.
        s << 0.0f << 1.0f << 0u << 1u << 1u << 1.0f << 9u;
        for (int i = 0; i < 9; ++i)
            s << 0.0f << 0.0f << 0.0f;
    });
    EXPECT_THROW(Read(64, false, nine, [&](CPersistentStore& s) { s >> back; }), DB_Exception);

    // Version 31: envelope type 3 (b4), fade positions 4410 and 88200.
    const Bytes old = Write(31, false, [&](CPersistentStore& s) {
        s << 0.0 << 3.0 << 0u << 73u << 1u;
        s << static_cast<signed char>(0) << static_cast<signed char>(1) << static_cast<signed char>(0)
          << static_cast<signed char>(3);
        const int32_t positions[8] = {0, 4410, 88200, 0, 0, 0, 0, 0};
        for (int32_t p : positions)
            s << p << static_cast<short>(0) << static_cast<short>(0);
        for (int i = 0; i < 4; ++i)
            s << 7u;
    });
    EXPECT_EQ(old.size(), 112u);
    SE_SoundBufferDesc converted;
    // Old fades are stored as sample positions. LoadOldFormat is given no sample rate, so it hands
    // the raw positions out, and FixForOldFormat turns them into seconds afterwards.
    long fadeIn = 0, fadeOut = 0;
    EXPECT_EQ(Read(31, false, old, [&](CPersistentStore& s) { converted.LoadOldFormat(s, fadeIn, fadeOut); }), 0u);
    EXPECT_EQ(fadeIn, 4410);
    EXPECT_EQ(fadeOut, 88200);
    EXPECT_EQ(converted.m_outTime, 3.0f);
    EXPECT_EQ(converted.m_stopFrame, 73u);
    // At 44100 samples a second, 4410 ends the fade in at 0.1 s and 88200 starts the fade out at
    // 2.0 s; it ends at the out time, 3.0.
    converted.FixForOldFormat(fadeIn, fadeOut, 44100);
    ASSERT_EQ(converted.m_envelope.GetPoints().size(), 4u);
    EXPECT_FLOAT_EQ(converted.m_envelope.GetPoints()[1].m_time, 0.1f);
    EXPECT_FLOAT_EQ(converted.m_envelope.GetPoints()[2].m_time, 2.0f);
    EXPECT_FLOAT_EQ(converted.m_envelope.GetPoints()[3].m_time, 3.0f);

    // Type 1: the first entry's kind chooses fade in or fade out.
    SE_SoundBufferDesc only;
    only.m_outTime = 1.0f;
    // A position of -1 means there is no such fade. The other starts at 22050 / 44100 = 0.5 s and
    // runs to the out time.
    only.FixForOldFormat(-1, 22050, 44100);
    EXPECT_EQ(only.m_envelope.GetPoints(), (std::vector<Point>{{0.5f, 1, 1}, {1.0f, 0, 0}}));
    const Bytes type1 = Write(31, false, [&](CPersistentStore& s) {
        s << 0.0 << 1.0 << 0u << 25u << 1u;
        s << static_cast<signed char>(0) << static_cast<signed char>(1) << static_cast<signed char>(0)
          << static_cast<signed char>(-5);
        s << int32_t(300) << static_cast<short>(1) << static_cast<short>(0);
        for (int i = 1; i < 8; ++i)
            s << int32_t(999) << static_cast<short>(0) << static_cast<short>(0);
        for (int i = 0; i < 4; ++i)
            s << 0u;
    });
    Read(31, false, type1, [&](CPersistentStore& s) { only.LoadOldFormat(s, fadeIn, fadeOut); });
    EXPECT_EQ(fadeIn, -1);
    EXPECT_EQ(fadeOut, 300);
}

// Acts as a media framework that cannot build a buffer from a description. Overriding one overload
// hides the others inherited under the same name, so the using declaration brings them back.
class RefusingFactory : public FakeSoundBufferFactory {
public:
    SE_SoundBufferIntrf* Create(UT_SharedPtr<SE_SoundData>, const SE_SoundBufferDesc&) override { return nullptr; }
    using FakeSoundBufferFactory::Create;
};

class SoundCells : public ::testing::Test {
protected:
    SoundCells() : env(&TwelveFps) {}

    // Builds a cell for the frames from start up to, not including, stop. The sound is made on the
    // first call and shared by later cells. The cell gets a raw pointer, so the buffer stays in
    // the fixture's vector until the test ends.
    AS_DopeSheetSoundCell MakeCell(uint32_t start, uint32_t stop, float in, float out)
    {
        if (!sound) {
            const std::string bytes = MakeToneWav(8000, 1, 4.0);
            sound = env.manager().CreateWithPtr(UT_String("voice.wav"),
                                                reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        }
        SE_SoundBufferDesc desc;
        desc.m_startFrame = start;
        desc.m_stopFrame = stop;
        desc.m_inTime = in;
        desc.m_outTime = out;
        buffers.emplace_back(SE_SoundBufferFactoryAbstract::m_impl->Create(sound, desc));
        return AS_DopeSheetSoundCell(buffers.back().get());
    }

    // Members are destroyed in reverse order: the buffers first, then the sound they use, and the
    // environment last.
    SoundEnvironment env;
    UT_SharedPtr<SE_SoundData> sound;
    std::vector<std::unique_ptr<SE_SoundBufferIntrf>> buffers;
};

TEST_F(SoundCells, TrimsAndInTimeChangesMoveTheMouths)
{
    AS_DopeSheetSoundCell cell = MakeCell(10, 22, 1.0f, 2.0f);
    for (int f = 10; f < 22; ++f)
        cell.SetLipSyncInfo(f, f - 9, false);
    // Frame 9 lies before the cell and 22 is the exclusive stop frame, so both calls are ignored.
    cell.SetLipSyncInfo(9, 5, false);
    cell.SetLipSyncInfo(22, 5, false);
    EXPECT_EQ(cell.GetMouths().size(), 12u);
    cell.ValidateLipSync();
    EXPECT_TRUE(cell.LipSyncIsValid());

    // Four frames at twelve a second move the in time on by 1/3 s and drop four mouths. Frame 14
    // held 14 - 9 = 5, which is now the first entry.
    cell.TrimFrameAtStart(4);
    EXPECT_EQ(cell.GetStartFrame(), 14u);
    SE_SoundBufferDesc desc;
    ASSERT_TRUE(cell.GetProperties(&desc));
    EXPECT_FLOAT_EQ(desc.m_inTime, 1.0f + 1.0f / 3.0f);
    ASSERT_EQ(cell.GetMouths().size(), 8u);
    EXPECT_EQ(cell.GetMouths()[0], 5);
    EXPECT_FALSE(cell.LipSyncIsValid());

    cell.TrimFrameAtEnd(2);
    cell.GetProperties(&desc);
    EXPECT_EQ(desc.m_stopFrame, 20u);
    EXPECT_FLOAT_EQ(desc.m_outTime, desc.m_inTime + 0.5f);

    // The in time moves half a second earlier: six empty mouths in front.
    AS_DopeSheetSoundCell shifted = MakeCell(0, 6, 1.0f, 1.5f);
    for (int f = 0; f < 6; ++f)
        shifted.SetLipSyncInfo(f, 3, false);
    shifted.SetLipSyncValidFlag(true);
    shifted.GetProperties(&desc);
    desc.m_inTime = 0.5f;
    ASSERT_TRUE(shifted.SetProperties(&desc));
    EXPECT_FALSE(shifted.GetLipSyncValidFlag());
    ASSERT_EQ(shifted.GetMouths().size(), 12u);
    EXPECT_EQ(shifted.GetMouths()[5], 0);
    EXPECT_EQ(shifted.GetMouths()[6], 3);
    // ... and later by a second: twelve removed, no more than there are.
    desc.m_inTime = 1.5f;
    shifted.SetProperties(&desc);
    EXPECT_TRUE(shifted.GetMouths().empty());

    // A stored 0 reads as X (8); frames outside the mouths read nothing.
    AS_DopeSheetSoundCell other = MakeCell(0, 5, 0, 1);
    other.SetLipSyncInfo(2, 4, true);
    other.SetLipSyncInfo(2, UT_String("la"));
    int mouth = -1;
    UT_String name("x");
    EXPECT_TRUE(other.GetLipSyncInfo(0, mouth, name));
    EXPECT_EQ(mouth, 8);
    EXPECT_TRUE(name.empty());
    EXPECT_TRUE(other.GetLipSyncInfo(2, mouth, name));
    EXPECT_EQ(mouth, 4);
    EXPECT_EQ(name, "la");
    EXPECT_FALSE(other.GetLipSyncInfo(3, mouth, name));
    EXPECT_EQ(other.GetSize(), 3 + 4 * 3 + 4 + 1 + 1 + 3 + 60);
}

TEST_F(SoundCells, ExposureText)
{
    // One repetition of 0.5 s at 12 fps is six frames; three repetitions.
    AS_DopeSheetSoundCell cell = MakeCell(4, 22, 1.0f, 1.5f);
    SE_SoundBufferDesc desc;
    cell.GetProperties(&desc);
    desc.m_loopCount = 3;
    cell.SetProperties(&desc);
    // The first frame shows the name and repeat count, later repetitions start with the name and a
    // number, and the frames between show a number alone. That number counts from 1 at the sound's
    // beginning and does not wrap: the in time is 12 frames, so cell frame 5 gives 12 + 1 + 1 = 14
    // and frame 10 gives 12 + 6 + 1 = 19.
    EXPECT_EQ(cell.GetExposureSymbole(4, 12), "voice.wav x3");
    EXPECT_EQ(cell.GetExposureSymbole(10, 12), "voice.wav 19");
    EXPECT_EQ(cell.GetExposureSymbole(16, 12), "voice.wav 25");
    EXPECT_EQ(cell.GetExposureSymbole(5, 12), " 14");
    EXPECT_EQ(cell.GetExposureSymbole(11, 12), " 20");
    desc.m_loopCount = 1;
    cell.SetProperties(&desc);
    EXPECT_EQ(cell.GetExposureSymbole(4, 12), "voice.wav");
    EXPECT_TRUE(cell.IsEditable());
    EXPECT_EQ(AS_DopeSheetSoundCell().GetExposureSymbole(0, 12), "");
}

TEST_F(SoundCells, RecordsCarryTheSoundInSingleStreamStores)
{
    AS_DopeSheetSoundCell cell = MakeCell(2, 9, 0.5f, 1.0f);
    cell.SetLipSyncMode(true);
    // Frame 3 is index 1 and frame 4 is index 2, so the lists differ in length: two mouths but
    // three names. The size sum below relies on this.
    cell.SetLipSyncInfo(3, 2, false);
    cell.SetLipSyncInfo(4, UT_String("oh"));
    cell.SetLipSyncValidFlag(true);

    for (bool single : {false, true}) {
        SCOPED_TRACE(single);
        const Bytes bytes = Write(64, single, [&](CPersistentStore& s) { s << cell; });
        unsigned long size = 0;
        sound->GetSoundDataPtr(size);
        // In order: name length and nine two-byte characters, the description without points, the
        // sound's length and bytes in a single-stream store, two flags, two mouths, and three name
        // lengths with the two characters of "oh". Each list starts with a four-byte count.
        EXPECT_EQ(bytes.size(), 4 + 2 * 9 + 28 + (single ? 4 + size : 0) + 4 + 2 + 4 + 2 + 4 + 3 * 4 + 2 * 2);
        AS_DopeSheetSoundCell back;
        EXPECT_EQ(Read(64, single, bytes, [&](CPersistentStore& s) { s >> back; }), 0u);
        // Reading creates a buffer that the cell does not free, so the test takes it over.
        std::unique_ptr<SE_SoundBufferIntrf> owned(back.GetSoundBuffer());
        ASSERT_TRUE(owned);
        EXPECT_EQ(back.GetSoundData(), sound);
        EXPECT_EQ(owned->GetProperties(), cell.GetSoundBuffer()->GetProperties());
        EXPECT_EQ(back.GetMouths(), cell.GetMouths());
        EXPECT_EQ(back.GetMouthNames(), cell.GetMouthNames());
        EXPECT_TRUE(back.InLipSyncMode());
        EXPECT_TRUE(back.GetLipSyncValidFlag());
    }

    // Flag counts 0 and 3 (the third flag dropped).
    for (int32_t flags : {0, 3}) {
        const Bytes bytes = Write(64, false, [&](CPersistentStore& s) {
            s << UT_String("voice.wav") << SE_SoundBufferDesc() << flags;
            for (int i = 0; i < flags; ++i)
                s << true;
            s << 0u << 0u;
        });
        AS_DopeSheetSoundCell back;
        EXPECT_EQ(Read(64, false, bytes, [&](CPersistentStore& s) { s >> back; }), 0u);
        delete back.GetSoundBuffer();
        EXPECT_EQ(back.GetLipSyncValidFlag(), flags > 0);
        EXPECT_EQ(back.InLipSyncMode(), flags > 1);
    }
    // A damaged tail leaves no buffer behind.
    const size_t before = SE_SoundBufferFactoryAbstract::sSoundBufferList.size();
    // The record promises two flags and then ends. Name and description are complete by then,
    // enough for a buffer that must be given up again.
    const Bytes cut = Write(64, false, [&](CPersistentStore& s) { s << UT_String("voice.wav") << SE_SoundBufferDesc() << 2; });
    AS_DopeSheetSoundCell broken;
    EXPECT_THROW(Read(64, false, cut, [&](CPersistentStore& s) { s >> broken; }), DB_Exception);
    EXPECT_EQ(SE_SoundBufferFactoryAbstract::sSoundBufferList.size(), before);
}

TEST_F(SoundCells, AMissingSoundKeepsItsNameAndDescription)
{
    RecordingMessages messages;
    UT_MsgHandlerSetter setter(&messages);
    SE_SoundBufferDesc desc;
    desc.m_startFrame = 5;
    desc.m_stopFrame = 17;
    desc.m_inTime = 0.5f;
    desc.m_outTime = 1.5f;
    desc.m_envelope.FadeIn(0.25f);
    const Bytes bytes = Write(64, false, [&](CPersistentStore& s) {
        s << UT_String("gone.wav") << desc << 2 << true << false << 2u << '\1' << '\2' << 0u;
    });
    // The media framework cannot make a buffer for it.
    RefusingFactory refusing;
    SE_SoundBufferFactoryAbstract* factory = SE_SoundBufferFactoryAbstract::m_impl;
    // The swap lasts for the read alone: m_impl is static and the refusing factory is local, so
    // the pointer is put back before the test ends.
    SE_SoundBufferFactoryAbstract::m_impl = &refusing;
    AS_DopeSheetSoundCell cell;
    EXPECT_EQ(Read(64, false, bytes, [&](CPersistentStore& s) { s >> cell; }), 0u);
    SE_SoundBufferFactoryAbstract::m_impl = factory;
    ASSERT_TRUE(cell.IsMissingSound());
    ASSERT_FALSE(messages.texts.empty());
    EXPECT_EQ(messages.texts.back(), "Can't load sound file gone.wav");
    EXPECT_EQ(messages.types.back(), UT_MessageHandler::kWarning);
    EXPECT_EQ(cell.GetSoundName(), "gone.wav");
    EXPECT_EQ(cell.GetStartFrame(), 5u);
    EXPECT_EQ(cell.GetStopFrame(), 17u);
    // Equal bytes show that saving a cell whose sound is missing loses neither its name, its
    // envelope nor its mouths.
    EXPECT_EQ(Write(64, false, [&](CPersistentStore& s) { s << cell; }), bytes);
    // Its sound stays listed and in use, so no save deletes its file.
    auto listed = env.manager().Find(UT_String("gone.wav"));
    ASSERT_TRUE(listed);
    EXPECT_GE(listed->GetRefCount(), 2);
    // The file is back when the project is saved: nothing is written or deleted.
    QDir().mkpath(QString::fromStdString(env.soundPath("")));
    WriteFileBytes(env.soundPath("gone.wav"), "back");
    {
        SmPtr<DB_SaveLog> log = DB_SaveLog::GetShared();
        env.manager().SaveAllSoundFiles(false);
        EXPECT_TRUE(log->IsEmpty());
        EXPECT_TRUE(log->Execute());
    }
    EXPECT_EQ(ReadFileBytes(env.soundPath("gone.wav")), "back");
}

} // namespace
