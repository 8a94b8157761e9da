/*
 * Exercises the memory, buffer and disk streams by writing, reading and seeking through them, then
 * comparing positions, lengths and exact error texts. Failed reads, writes and seeks are expected
 * as DB_Exception, while opening and closing a disk file report failure through their bool result.
 * CPersistentStore sits on top of a memory stream in the tests of the stored form, which is a
 * length followed by the bytes. Disk tests work on paths from a TestTempDir, apart from the one
 * that writes to /dev/full.
 */
#include "core/store/CPersistentStore.h"
#include "core/store/DB_BufferFile.h"
#include "core/store/DB_File.h"
#include "core/store/DB_MemFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Turns a throw into text that can be compared. A call that returns normally gives a marker no
// stream uses as its message, so a missing exception fails the comparison; exceptions of other
// types pass through and fail the test.
std::string messageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const DB_Exception& e) {
        return e.GetMessage().utf8();
    }
    return "<no exception>";
}

TEST(DBException, KeepsItsOwnText)
{
    DB_Exception a("first");
    DB_Exception b(UT_String("second \xC3\xA9"));
    // The pointer is taken before b.what() is called, so a buffer shared between exceptions would
    // show up as changed text here.
    const char* textA = a.what();
    EXPECT_STREQ(b.what(), "second \xC3\xA9");
    EXPECT_STREQ(textA, "first"); // not overwritten by b
    EXPECT_EQ(a.GetMessage(), "first");
    DB_Exception copy = b;
    // EXPECT_STREQ compares the characters, whereas the EXPECT_NE after it compares the two
    // addresses.
    EXPECT_STREQ(copy.what(), b.what());
    EXPECT_NE(copy.what(), b.what()); // its own buffer
}

TEST(MemFile, ReadsPastTheEndThrowAndCopyNothing)
{
    DB_MemFile f;
    f.Write("abcde", 5);
    char buf[8] = {};
    // Six bytes asked of five: the read is refused as a whole, not shortened, so neither the
    // position nor the buffer changes.
    EXPECT_EQ(messageOf([&] { f.Read(buf, 6); }), "End of file on mem file");
    EXPECT_EQ(f.GetPos(), 0u);
    EXPECT_EQ(buf[0], 0);
    f.Reset();
    EXPECT_EQ(f.Read(buf, 5), 5u);
    EXPECT_EQ(std::string(buf, 5), "abcde");
    EXPECT_EQ(messageOf([&] { f.Read(buf, 1); }), "End of file on mem file");
    EXPECT_EQ(f.GetPos(), 5u);
    // At position 5, adding ULONG_MAX wraps round to 4, which a check of the form position + count
    // <= length would let through.
    EXPECT_EQ(messageOf([&] { f.Read(buf, ULONG_MAX); }), "End of file on mem file");
}

TEST(MemFile, WriteAppendsWhateverTheReadPosition)
{
    DB_MemFile f;
    f.Write("abc", 3);
    char c;
    f.Read(&c, 1);
    // Reading and writing keep separate places: "de" lands after "abc" although only one byte was
    // read, and the position stays at 1, leaving 5 - 1 = 4.
    f.Write("de", 2);
    EXPECT_EQ(f.GetPos(), 1u);
    EXPECT_EQ(f.GetLength(), 5u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.GetBuffer()), 5), "abcde");
    EXPECT_EQ(f.Remaining(), 4u);
}

TEST(MemFile, GrowthSteps)
{
    // The sizes are written one after another to a single file, and capacity is what it must hold
    // after the last of them.
    struct Case {
        std::vector<unsigned long> writes;
        uint32_t capacity;
    };
    // The rows fit one rule: grow by the largest of 4096, the present capacity and the missing
    // bytes. With 4096 held, 10000 more exceed the step of 4096, so the result is 14096. An empty
    // write allocates nothing.
    const Case cases[] = {
        {{1}, 4096},
        {{5000}, 5000},
        {{4096, 1}, 8192},          // doubles
        {{5000, 1}, 10000},         // step = capacity
        {{4096, 10000}, 4096 + 10000}, // at least the missing bytes
        {{0}, 0},
    };
    for (const auto& c : cases) {
        DB_MemFile f;
        for (unsigned long n : c.writes) {
            std::vector<char> bytes(n, 'x');
            f.Write(bytes.data(), n);
        }
        EXPECT_EQ(f.GetCapacity(), c.capacity) << c.writes.size() << " writes, first " << c.writes[0];
    }
}

TEST(MemFile, RefusesSizesThatWouldWrapThe32BitLength)
{
    DB_MemFile f;
    f.Write("ab", 2);
    char byte = 0;
    EXPECT_EQ(messageOf([&] { f.Write(&byte, ULONG_MAX); }), "Unable to write to mem file");
    // Two bytes are held, and 2 + 0xFFFFFFFE is exactly 2^32, which is 0 in 32 bits. Only one byte
    // lies behind the pointer, so the refusal has to come before any copying.
    EXPECT_EQ(messageOf([&] { f.Write(&byte, 0xFFFFFFFEul); }), "Unable to write to mem file");
    EXPECT_EQ(f.GetLength(), 2u); // unchanged
}

TEST(MemFile, StoredFormRoundTrip)
{
    DB_MemFile inner;
    inner.Write("hello", 5);
    char c;
    // Moves the read position to 1 to show that Store writes the whole content and not just what
    // is left to read.
    inner.Read(&c, 1);

    DB_MemFile outer;
    CPersistentStore out(&outer, true);
    inner.Store(out);
    ASSERT_EQ(outer.GetLength(), 9u);
    // Four length bytes, lowest first, then the five characters: 4 + 5 = 9.
    const unsigned char expected[] = {5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(0, std::memcmp(outer.GetBuffer(), expected, 9));

    DB_MemFile loaded;
    loaded.Write("old", 3);
    // Writing never moved outer's read position, so loading starts at the length bytes without a
    // Reset.
    CPersistentStore in(&outer, true);
    loaded.Load(in);
    EXPECT_EQ(loaded.GetLength(), 5u);
    // Loading replaces the old content and allocates exactly the stored length, not the 4096 a
    // first small write would give.
    EXPECT_EQ(loaded.GetCapacity(), 5u);
    EXPECT_EQ(loaded.GetPos(), 0u);
    EXPECT_EQ(0, std::memcmp(loaded.GetBuffer(), "hello", 5));
}

TEST(MemFile, StoredLengthBeyondTheStreamIsRefusedBeforeAllocating)
{
    DB_MemFile source;
    // The length claims 0xFFFFFFFF bytes while two follow.
    const unsigned char bytes[] = {0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'};
    source.Write(bytes, sizeof bytes);
    CPersistentStore in(&source, true);
    DB_MemFile loaded;
    loaded.Write("keep", 4);
    EXPECT_THROW(loaded.Load(in), DB_Exception);
    EXPECT_EQ(loaded.GetLength(), 4u); // untouched
}

TEST(BufferFile, ReadsThenThrowsAtTheEnd)
{
    // Comes from new[] and is not deleted here, with true passed as the last argument; the arrays
    // on the stack further down pass false.
    unsigned char* data = new unsigned char[10];
    for (int i = 0; i < 10; ++i)
        data[i] = static_cast<unsigned char>(i);
    DB_BufferFile f(data, 10, true);
    unsigned char out[10];
    EXPECT_EQ(f.Read(out, 10), 10u);
    EXPECT_EQ(out[9], 9);
    EXPECT_EQ(messageOf([&] { f.Read(out, 1); }), "Read paste end of file");
    EXPECT_EQ(f.GetStreamName(), "<buffer file>");
}

TEST(BufferFile, SeekStaysInsideTheBuffer)
{
    unsigned char data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    DB_BufferFile f(data, 8, false);
    f.Seek(3);
    EXPECT_EQ(f.Pos(), 3u);
    // Offsets count from the current position: 3 - 4 is before the start and 3 + 6 = 9 is past the
    // 8 bytes. The LONG_MAX case would overflow if simply added. A refused seek leaves the
    // position alone.
    EXPECT_EQ(messageOf([&] { f.Seek(-4); }), "Seek outside buffer file");
    EXPECT_EQ(messageOf([&] { f.Seek(6); }), "Seek outside buffer file");
    EXPECT_EQ(messageOf([&] { f.Seek(LONG_MIN); }), "Seek outside buffer file");
    EXPECT_EQ(messageOf([&] { f.Seek(LONG_MAX); }), "Seek outside buffer file");
    EXPECT_EQ(f.Pos(), 3u);
    // The end itself, 3 + 5 = 8, is a valid position, though nothing can be read there.
    f.Seek(5);
    EXPECT_EQ(f.Pos(), 8u);
    unsigned char b;
    EXPECT_THROW(f.Read(&b, 1), DB_Exception);
    f.Seek(-8);
    f.Read(&b, 1);
    EXPECT_EQ(b, 1);
    f.Write("zz", 2); // does nothing
    EXPECT_EQ(data[1], 2);

    // A smaller new buffer pulls the position back inside it.
    unsigned char small[2] = {9, 9};
    // One byte has been read since the start, so this reaches 7, which lies outside the two-byte
    // buffer set next.
    f.Seek(6);
    f.SetBuffer(small, 2, false);
    EXPECT_EQ(f.Pos(), 2u);
    EXPECT_EQ(f.Remaining(), 0u);
}

TEST(File, WriteReadAndTruncation)
{
    TestTempDir dir;
    const UT_String path(dir.file("data.bin").c_str());
    {
        DB_File f;
        ASSERT_TRUE(f.CreateForOutput(path));
        f.Write("0123456789", 10);
        EXPECT_EQ(f.Pos(), 10u);
        EXPECT_TRUE(f.Close());
    }
    DB_File f;
    ASSERT_TRUE(f.OpenForInput(path));
    EXPECT_EQ(f.GetStreamName(), "data.bin");
    EXPECT_EQ(f.Size(), 10u);
    char buf[16] = {};
    f.Read(buf, 4);
    EXPECT_EQ(f.Remaining(), 6u);
    // Four bytes are read, so two further is offset 6. Each digit equals its own offset, which
    // makes a wrong position visible.
    f.Seek(2);
    f.Read(buf, 1);
    EXPECT_EQ(buf[0], '6');
    long long pos = -1;
    f.GetStreamPos(pos);
    EXPECT_EQ(pos, 7);
    // Three bytes remain after offset 7, so four cannot be delivered.
    EXPECT_EQ(messageOf([&] { f.Read(buf, 4); }), "Error Reading - Truncated file");
    f.SetStreamPos(1);
    f.Read(buf, 1);
    EXPECT_EQ(buf[0], '1');
    f.Reset();
    EXPECT_EQ(f.Pos(), 0u);
    EXPECT_EQ(messageOf([&] { f.Write("x", 1); }), "Unable to write to file");
}

TEST(File, OpenFailuresAreFalseNotExceptions)
{
    TestTempDir dir;
    DB_File f;
    EXPECT_FALSE(f.OpenForInput(UT_String(dir.file("missing").c_str())));
    EXPECT_EQ(f.Pos(), 0u);
    EXPECT_FALSE(f.IsOpen());
    // On Linux fopen can open a folder for reading, so success of the open alone does not prove
    // there is a file.
    EXPECT_FALSE(f.OpenForInput(UT_String(dir.path().c_str()))); // a folder
    EXPECT_FALSE(f.CreateForOutput(UT_String((dir.path() + "/no/such/folder/x").c_str())));
}

TEST(File, FullDeviceWriteFails)
{
    DB_File f;
    if (!f.OpenForAppend(UT_String("/dev/full")))
        GTEST_SKIP() << "/dev/full not available";
    std::vector<char> big(1 << 16, 'x');
    // stdio buffers: the failure shows on a write that flushes, or on close.
    bool failed = false;
    try {
        for (int i = 0; i < 4; ++i)
            f.Write(big.data(), big.size());
    } catch (const DB_Exception&) {
        failed = true;
    }
    if (!failed)
        failed = !f.Close();
    EXPECT_TRUE(failed);
}

TEST(File, AppendAddsAtTheEnd)
{
    TestTempDir dir;
    const UT_String path(dir.file("log").c_str());
    {
        // The temporary stream is closed at the end of this statement, so "ab" is in the file
        // before the append opens it.
        std::ofstream(dir.file("log")) << "ab";
    }
    DB_File f;
    ASSERT_TRUE(f.OpenForAppend(path));
    f.Write("cd", 2);
    ASSERT_TRUE(f.Close());
    std::ifstream in(dir.file("log"));
    std::string s;
    in >> s;
    EXPECT_EQ(s, "abcd");
}

} // namespace

namespace {

TEST(MemFile, IsSharedAndStoredAtOnce)
{
    UT_SharedPtr<DB_MemFile> a(new DB_MemFile());
    {
        UT_SharedPtr<DB_MemFile> b = a;
        // The count lives in the object itself, so it can be read through either pointer.
        EXPECT_EQ(a->GetRefCount(), 2);
    }
    EXPECT_EQ(a->GetRefCount(), 1);
    a->Write("x", 1);
    EXPECT_EQ(a->GetStreamName(), "<memory file>");
    EXPECT_EQ(a->Size(), 1u);
}

TEST(File, OpensThroughItsFileSpecification)
{
    TestTempDir dir;
    PL_FileSpec spec(UT_String(dir.file("spec.bin").c_str()));
    DB_File f;
    ASSERT_TRUE(f.CreateForOutput(spec));
    f.Write("abc", 3);
    f.EndOfFile();
    EXPECT_EQ(f.GetPos(), 3u);
    EXPECT_EQ(f.GetStreamSpec(), spec);
    ASSERT_TRUE(f.Close());
    ASSERT_TRUE(f.OpenForInput(spec));
    EXPECT_EQ(f.Size(), 3u);
    EXPECT_EQ(f.Remaining(), 3u);
}

} // namespace
