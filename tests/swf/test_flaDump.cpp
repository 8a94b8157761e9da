// The bit writer: bit fields and aligned integers, patches, the cost
// accounting and the file it stores (read back by Python's zlib and `file`).
#include "SwfTestSupport.h"

#include "core/platform/PL_FileSpecs.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace swftest;

namespace {

// One row of the table below: the calls to make on a fresh writer and the bytes, warnings and
// position they must leave. The constructor lets a row leave out the last two.
struct WriterCase {
    WriterCase(const char* name, std::function<void(flaDump&)> ops, Bytes expected, std::string console = {},
               int position = -1)
        : name(name), ops(std::move(ops)), expected(std::move(expected)), console(std::move(console)), position(position)
    {
    }
    const char* name;
    std::function<void(flaDump&)> ops;
    Bytes expected;
    std::string console; // the warnings the writer logs, if any
    int position;        // the write position afterwards, when it matters (-1: not checked)
};

// GoogleTest finds this by argument type and prints the case name in failure messages; without it
// the parameter would show as raw bytes.
void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

// Fixture for the TEST_P table only. The plain TESTs named BitWriter further down share the name
// but do not use this class.
class BitWriter : public testing::TestWithParam<WriterCase> {};

// 0x1234 with its low byte first; FixData copies bytes in the order given.
const char k1234[2] = {0x34, 0x12};

} // namespace

TEST_P(BitWriter, WritesTheExpectedBytes)
{
    const WriterCase& c = GetParam();
    RecordingCallback callback;
    flaDump dump(550, &callback);
    {
        // The capture lasts only for the calls under test and the comparison of their warnings.
        LogCapture log;
        c.ops(dump);
        EXPECT_EQ(log.Text(), c.console);
    }
    EXPECT_EQ(Hex(dump.GetBuffer()), Hex(c.expected));
    // Only rows about patches give a position: it must still be at the end of the buffer, so that
    // later writes append.
    if (c.position >= 0) {
        EXPECT_EQ(dump.GetCurrentPosition(), c.position);
    }
    // Every bit placed, and only those, was charged (patches cost nothing).
    EXPECT_EQ(callback.Total(), 8 * dump.GetBuffer().size() + size_t(dump.GetPendingBitCount()));
}

// Bits fill a byte from its top. In the first row 1, 0, 1 become 1010 0000 = 0xA0, because the
// aligned integer after them first pads the open byte with zeros.
INSTANTIATE_TEST_SUITE_P(
    Cases, BitWriter,
    testing::Values(
        WriterCase{"DataU16AfterThreePackedBits",
                   [](flaDump& d) { d.Bit(true); d.Bit(false); d.Bit(true); d.DataU16(0x1234); },
                   {0xA0, 0x34, 0x12}},
        WriterCase{"FiveBitSixThenThreeBitFive",
                   [](flaDump& d) {
                       // 6 in five bits is 00110 and 5 in three bits is 101; together they make
                       // 00110101 = 0x35, with no padding between them.
                       const char six = 6, five = 5;
                       d.DataU8(&six, 5, true);
                       d.DataU8(&five, 3, true);
                   },
                   {0x35}},
        WriterCase{"MinusThreeInFourBits",
                   [](flaDump& d) {
                       // Two's complement cut to four bits: -3 is 1101, and four zero bits of
                       // padding make it 0xD0.
                       const char minusThree = -3;
                       d.DataU8(&minusThree, 4, true);
                       d.PadLastByte();
                       d.SignedBits(-3, 4); // the same through a 32-bit source
                       d.WriteZeroToAlignBlock();
                   },
                   {0xD0, 0xD0}},
        WriterCase{"AlignedIntegersAreLittleEndian",
                   [](flaDump& d) {
                       d.DataU8(0x7F);
                       d.DataU16(0xBEEF);
                       d.DataU32(0x01020304u);
                       const char eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
                       // With packing off the eight bytes go out in memory order, and the bit
                       // count of 0 does not matter.
                       d.DataU64(eight, 0, false);
                       // The string is followed by its terminating zero byte.
                       d.StringPrint("ab");
                   },
                   {0x7F, 0xEF, 0xBE, 0x04, 0x03, 0x02, 0x01, 1, 2, 3, 4, 5, 6, 7, 8, 'a', 'b', 0}},
        WriterCase{"FixDataRewritesOnlyThePatchedBytes",
                   [](flaDump& d) {
                       d.DataU16(0xAAAA);
                       d.DataU32(0u);
                       d.DataU16(0xBBBB);
                       const char length[4] = {0x44, 0x33, 0x22, 0x11};
                       // Offset 2 is where the 32-bit zero was written, behind the first 16-bit
                       // value. Only bytes 2 to 5 change, and the position stays at 8.
                       d.FixData(2, length, 32, 32, false);
                   },
                   {0xAA, 0xAA, 0x44, 0x33, 0x22, 0x11, 0xBB, 0xBB}, "", 8},
        WriterCase{"PackedFixDataIsRefused",
                   [](flaDump& d) {
                       d.DataU16(0x0102);
                       // The last argument asks for packed bits. A patch works on whole bytes
                       // only, so the call logs its error and leaves both bytes as they were.
                       d.FixData(0, k1234, 16, 16, true);
                   },
                   {0x02, 0x01}, "Error: Can't fix a not align byte\n", 2},
        WriterCase{"FixDataKeepsPendingBitsAtTheEnd",
                   [](flaDump& d) {
                       d.DataU16(0);
                       d.Bit(true);
                       // The patch comes while one bit is pending. That bit must stay pending and
                       // be joined by the next: 11 padded is 0xC0. Had the patch closed the byte,
                       // the result would end in 80 80.
                       d.FixData(0, k1234, 16, 16, false);
                       d.Bit(true);
                       d.PadLastByte();
                   },
                   {0x34, 0x12, 0xC0}},
        WriterCase{"FixDataPastTheEndIsRefused",
                   [](flaDump& d) {
                       d.DataU8(1);
                       // The patch needs two bytes and only one is written. It is refused as a
                       // whole: the first byte is not changed either.
                       d.FixData(0, k1234, 16, 16, false);
                   },
                   {0x01}, "Error: Can't fix data outside the written bytes\n", 1},
        WriterCase{"ChunkDumpOfNullWritesAndReportsNothing",
                   [](flaDump& d) {
                       d.Bit(true);
                       // Null returns before the alignment step, so the bit stays pending and the
                       // buffer stays empty; the charge is that single bit.
                       d.ChunkDump(nullptr, 4);
                   },
                   {}},
        WriterCase{"ChunkDumpOfZeroBytesOnlyAligns",
                   [](flaDump& d) {
                       d.Bit(true);
                       // Unlike null, a length of zero still closes the open byte, giving 0x80.
                       // The next call then copies two of the three characters.
                       d.ChunkDump("xyz", 0);
                       d.ChunkDump("xyz", 2);
                   },
                   {0x80, 'x', 'y'}},
        WriterCase{"WideFieldsAcrossBytes",
                   [](flaDump& d) {
                       // 17 + 32 = 49 bits, all ones, padded to 7 bytes: six times FF, then 80.
                       // The expected bytes come from BitString and not from the writer under
                       // test.
                       d.UnsignedBits(0x1FFFF, 17); // seventeen ones
                       d.SignedBits(-1, 32);
                       d.PadLastByte();
                   },
                   BitString().field(0x1FFFF, 17).field(-1, 32).align().bytes()}),
    [](const testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });

TEST(BitWriter, ChunkDumpReportsNothingForNullAndItsBytesOtherwise)
{
    RecordingCallback callback;
    flaDump dump(1, &callback);
    // The length is ignored when the pointer is null: the callback is not called at all, not even
    // with zero bits.
    dump.ChunkDump(nullptr, 100);
    EXPECT_EQ(callback.calls, 0);
    dump.ChunkDump("abcd", 4);
    EXPECT_EQ(callback.Total(), 32u);
}

TEST(BitWriter, BitNumbers)
{
    // Zero still takes one bit. 12800 lies between 2^13 = 8192 and 2^14 = 16384, so it takes 14. A
    // negative value counts as its 32-bit unsigned pattern, which makes -1 need all 32.
    const std::pair<int, int> unsignedCases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {12800, 14}, {-1, 32}};
    for (const auto& [value, bits] : unsignedCases)
        EXPECT_EQ(flaDump::GetBitNumber(value), bits) << value;
    // One sign bit plus the bits of the whole part of the magnitude. -255.9 counts as 255 and
    // takes 8 + 1 = 9; rounded up to 256 it would take 10. 0.7 counts as zero, which takes 1 + 1 =
    // 2.
    const std::pair<double, int> signedCases[] = {{0, 2}, {1, 2}, {2, 3}, {3, 3}, {255, 9}, {-255.9, 9}, {0.7, 2}};
    for (const auto& [magnitude, bits] : signedCases)
        EXPECT_EQ(flaDump::GetSignedBitNumber(magnitude), bits) << magnitude;
}

TEST(BitWriter, CostCodesAddUpToTheBufferOverALongRandomSequence)
{
    RecordingCallback callback;
    flaDump dump(640, &callback);
    // The seed is fixed, so a failure repeats with the same sequence of calls.
    std::mt19937 random(20260101);
    std::vector<int> placeholders;
    for (int step = 0; step < 20000; ++step) {
        // A code from 0 to 6 is chosen anew before each step, so charges are spread over seven
        // codes; the last check of the test counts them.
        dump.SetCostCode(random() % 7);
        switch (random() % 9) {
        case 0: dump.Bit(random() & 1); break;
        case 1: dump.SignedBits(int32_t(random()), 1 + int(random() % 32)); break;
        case 2: dump.DataU8(int(random() & 0xFF)); break;
        case 3: dump.DataU16(int(random() & 0xFFFF)); break;
        case 4: dump.DataU32(uint32_t(random())); break;
        case 5: {
            const char bytes[5] = {'c', 'h', 'u', 'n', 'k'};
            // Lengths from 0 to 5, so the chunk that only aligns comes up as well.
            dump.ChunkDump(bytes, random() % 6);
            break;
        }
        case 6: dump.StringPrint(std::string(random() % 5, 's')); break;
        case 7:
            // Aligned first, so that the position remembered is exactly where the four bytes
            // start.
            dump.WriteZeroToAlignBlock();
            placeholders.push_back(dump.GetCurrentPosition());
            dump.DataU32(0u);
            break;
        default:
            // Patches hit only fields that are already complete, and nothing can be patched before
            // the first one exists. They change bytes without a charge, so the total must still
            // match.
            if (!placeholders.empty()) {
                const uint32_t value = random();
                const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
                dump.FixData(placeholders[random() % placeholders.size()], bytes, 32, 32, false);
            }
            break;
        }
    }
    // Closes the last byte, so no pending bits are left and the total can be compared with the
    // buffer size alone.
    dump.PadLastByte();
    EXPECT_EQ(callback.Total(), 8 * dump.GetBuffer().size());
    EXPECT_EQ(callback.bitsPerCode.size(), 7u);
}

// A block of bytes put as bits goes where the same bytes put eight bits at a
// time would: behind each number of pending bits, after a patch, from an empty
// buffer; charged the same bits, in one report.
TEST(BitWriter, ABlockOfBytesIsTheSameBitsAsItsBytesOneByOne)
{
    std::mt19937 random(77);
    // Eight rounds, one for each number of bits that can be open when the block arrives.
    for (int pending = 0; pending < 8; ++pending)
        for (const size_t count : {size_t(0), size_t(1), size_t(2), size_t(7), size_t(64), size_t(1500)}) {
            Bytes block(count);
            for (auto& b : block)
                b = static_cast<unsigned char>(random());
            const uint64_t lead = random();
            const uint32_t tail = random();
            RecordingCallback blockCalls, byteCalls;
            flaDump asBlock(640, &blockCalls), asBytes(640, &byteCalls);
            for (flaDump* dump : {&asBlock, &asBytes}) {
                dump->SetCostCode(3);
                dump->DataU32(0u);
                // The widths are 5, 13 or 21 bits and the next line adds 0 to 7 more. Modulo 8
                // that leaves 5 + pending bits open, so the eight rounds meet all eight
                // alignments: round 4 gives 13 + 4 = 17, one bit open.
                dump->PutBits(lead, 5 + pending % 3 * 8);
                dump->PutBits(lead >> 20, pending);
                // A length patched in before the block: the block still goes at the end.
                const char length[4] = {char(count), char(count >> 8), 0, 0};
                dump->FixData(0, length, 32, 32, false);
            }
            // Counted just before the block, so that the difference is the block's own reports:
            // one for any length, none for an empty block.
            const int callsBefore = blockCalls.calls;
            asBlock.PutBitBytes(block.data(), block.size());
            EXPECT_EQ(blockCalls.calls - callsBefore, count ? 1 : 0) << pending << " " << count;
            for (unsigned char b : block)
                asBytes.PutBits(b, 8);
            for (flaDump* dump : {&asBlock, &asBytes}) {
                // Eleven more bits after the block show that both writers keep the same open bits,
                // which a comparison of complete bytes alone would miss.
                dump->PutBits(tail, 11);
                dump->PadLastByte();
            }
            EXPECT_EQ(Hex(asBlock.GetBuffer()), Hex(asBytes.GetBuffer())) << pending << " pending, " << count;
            EXPECT_EQ(asBlock.GetCurrentPosition(), asBytes.GetCurrentPosition());
            // Equal per cost code, not only in total, though one writer reports the block once and
            // the other reports each byte.
            EXPECT_EQ(blockCalls.bitsPerCode, byteCalls.bitsPerCode) << pending << " " << count;
        }
}

// ---------------------------------------------------------------- files

namespace {

// A movie-shaped buffer: "FWS", a version, the length patched in, a body.
void FillMovie(flaDump& dump, unsigned char version, const Bytes& body)
{
    dump.DataU8('F');
    dump.DataU8('W');
    dump.DataU8('S');
    dump.DataU8(version);
    dump.DataU32(0u);
    dump.ChunkDump(body.data(), unsigned(body.size()));
    // The length counts the header too: a body of 3000 bytes gives 3008. It is known only after
    // the body is in, hence the zero written first and patched at offset 4.
    const uint32_t length = uint32_t(dump.GetBuffer().size());
    const char bytes[4] = {char(length), char(length >> 8), char(length >> 16), char(length >> 24)};
    dump.FixData(4, bytes, 32, 32, false);
}

// A missing file gives an empty result, so callers that compare contents fail on it without a
// separate check.
Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The same seed gives the same bytes on each run. Random bytes do not get smaller under zlib,
// which the tests below use to keep a movie's size on disk up.
Bytes RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes out(n);
    for (auto& b : out)
        b = static_cast<unsigned char>(random());
    return out;
}

PL_FileSpec Spec(const QString& path)
{
    return PL_FileSpec(UT_String(path));
}

// Lists whatever is in the folder, so a temporary file left behind would show up as well. The
// order is not defined; callers expect one entry at most.
std::vector<std::string> FolderEntries(const QString& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.toStdString()))
        names.push_back(entry.path().filename().string());
    return names;
}

} // namespace

TEST(SwfFile, CompressedFileInflatesToThePlainBytes)
{
    QTemporaryDir folder;
    Bytes body;
    // An 11-character text repeated up to 3000 bytes, which packs well.
    for (int i = 0; i < 3000; ++i)
        body.push_back(static_cast<unsigned char>("frame data "[i % 11]));
    flaDump dump(550, nullptr);
    // Version 5 on purpose: compressed movies exist only from version 6 on, so the writer has to
    // raise the version byte in the file. Both checks below look for that.
    FillMovie(dump, 5, body);
    const Bytes plain = dump.GetBuffer();

    const QString path = folder.filePath("movie.swf");
    // Goes in as the request and comes back as what was done.
    bool compress = true;
    ASSERT_TRUE(dump.WriteFileOnDisk(Spec(path), compress));
    EXPECT_TRUE(compress);
    const Bytes written = ReadFile(path.toStdString());
    ASSERT_GT(written.size(), 8u);
    EXPECT_LT(written.size(), plain.size());

    // The plain bytes are written by the test itself, so Python compares against a file the writer
    // under test had no part in.
    const QString plainPath = folder.filePath("plain.bin");
    std::ofstream(plainPath.toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(plain.data()), std::streamsize(plain.size()));
    // The first 8 bytes stay outside the zlib stream. The length field must give the unpacked
    // size, 3008 here, and not the size on disk; the stream from byte 8 on must inflate to
    // everything behind the plain header.
    const char* check = R"(
import sys, zlib, struct
c = open(sys.argv[1], 'rb').read()
p = open(sys.argv[2], 'rb').read()
assert c[:3] == b'CWS', c[:3]
assert c[3] >= 6, c[3]
assert struct.unpack('<I', c[4:8])[0] == len(p), (c[4:8], len(p))
assert zlib.decompress(c[8:]) == p[8:], 'body differs'
print('ok')
)";
    const ProcessResult python = RunProgram("python3", {"-c", check, path, plainPath});
    EXPECT_EQ(python.exitCode, 0) << python.err;
    EXPECT_EQ(python.out, "ok\n");

    const ProcessResult file = RunProgram("file", {"-b", path});
    EXPECT_NE(file.out.find("Macromedia Flash data (compressed), version 6"), std::string::npos) << file.out;
}

TEST(SwfFile, IncompressibleOrShortBuffersAreWrittenPlain)
{
    QTemporaryDir folder;
    // Three ways to end up plain: 4000 random bytes that packing would not shrink, a header with
    // nothing behind it to pack, and a body that would pack well but with compression not
    // requested.
    struct Case {
        const char* name;
        Bytes body;
        bool ask;
    } cases[] = {{"incompressible", RandomBytes(4000, 7), true}, {"header only", {}, true}, {"not asked", Bytes(500, 'a'), false}};
    for (const Case& c : cases) {
        flaDump dump(550, nullptr);
        FillMovie(dump, 6, c.body);
        const QString path = folder.filePath(QString("%1.swf").arg(c.name));
        bool compress = c.ask;
        ASSERT_TRUE(dump.WriteFileOnDisk(Spec(path), compress)) << c.name;
        // Reports that nothing was packed, also where packing was asked for; the file is then the
        // buffer byte for byte.
        EXPECT_FALSE(compress) << c.name;
        EXPECT_EQ(ReadFile(path.toStdString()), dump.GetBuffer()) << c.name;
    }
}

TEST(SwfFile, NonLatinNameIsWrittenAsGiven)
{
    QTemporaryDir folder;
    // Cyrillic, Japanese and a symbol in one name, so no single 8-bit code page could hold it.
    const QString name = QString::fromUtf8("Анимация 動画 ✓.swf");
    flaDump dump(550, nullptr);
    FillMovie(dump, 6, Bytes(40, 1));
    bool compress = false;
    ASSERT_TRUE(dump.WriteFileOnDisk(Spec(folder.filePath(name)), compress));
    // The whole listing is compared, so the name must match in its UTF-8 bytes and no second file
    // may be left beside it.
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{name.toStdString()});
    EXPECT_EQ(ReadFile(folder.filePath(name).toStdString()), dump.GetBuffer());
}

TEST(SwfFile, AFolderThatCannotHoldTheFileGivesFalseAndItsWarning)
{
    QTemporaryDir folder;
    // The folder "missing" does not exist, and the last check shows that the writer does not
    // create it.
    const QString path = folder.filePath("missing/movie.swf");
    flaDump dump(550, nullptr);
    FillMovie(dump, 6, Bytes(40, 1));
    bool compress = true;
    {
        LogCapture log;
        EXPECT_FALSE(dump.WriteFileOnDisk(Spec(path), compress));
        EXPECT_EQ(log.Text(), "Cannot open file for write: " + path.toStdString() + "\n");
    }
    // A failed write leaves the request as it was.
    EXPECT_TRUE(compress);
    EXPECT_TRUE(FolderEntries(folder.path()).empty());
}

TEST(SwfFile, AFullDeviceGivesFalseAndStaysADevice)
{
    struct stat before {};
    // On Linux this device opens normally and fails each write as if the disk were full, so the
    // error comes after the open and gives another message than a missing folder does.
    ASSERT_EQ(stat("/dev/full", &before), 0);
    ASSERT_TRUE(S_ISCHR(before.st_mode));
    for (bool ask : {false, true}) {
        flaDump dump(550, nullptr);
        FillMovie(dump, 6, RandomBytes(70000, 3));
        bool compress = ask;
        LogCapture log;
        EXPECT_FALSE(dump.WriteFileOnDisk(Spec("/dev/full"), compress));
        EXPECT_EQ(log.Text(), "Cannot write file: /dev/full\n");
    }
    // Writing must not swap the device for a regular file or delete it after the failure. Type and
    // device number are therefore compared with those taken before.
    struct stat after {};
    ASSERT_EQ(stat("/dev/full", &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(after.st_rdev, before.st_rdev);
}

TEST(SwfFile, AFileSizeLimitGivesFalseAndLeavesNoFile)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath("limited.swf").toStdString();
    flaDump dump(550, nullptr);
    FillMovie(dump, 6, RandomBytes(200000, 5));
    // The limit applies to a whole process and, with the hard limit lowered, cannot be raised
    // again without privileges. A child takes it, so the test program and its later tests are not
    // affected.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Past the limit a write fails with EFBIG instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16384, 16384};
        setrlimit(RLIMIT_FSIZE, &limit);
        bool compress = true;
        const bool ok = dump.WriteFileOnDisk(Spec(QString::fromStdString(path)), compress);
        // 0 stands for the expected failure and 1 for a write that claimed success. _exit ends the
        // child without running exit handlers or flushing output buffers copied from the parent.
        _exit(ok ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal would have no exit status to judge, so that is ruled out first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the limited write reported success";
    // Neither the cut movie nor a temporary file may remain.
    EXPECT_TRUE(FolderEntries(folder.path()).empty());
}

TEST(SwfFile, AWriteCutByTheFileSizeLimitKeepsTheFileThatWasThere)
{
    // The limit cuts the movie once it is past 1 KB: a small movie fails only
    // when its buffered bytes go out, a large one while it is written; one
    // that packs below the limit is written whole.
    constexpr rlim_t kLimit = 1024;
    struct Row {
        const char* name;
        Bytes body;
        bool compress;
        // Whether the write is expected to succeed; it decides both the exit status and which
        // contents the file must have.
        bool fits;
    };
    const Row rows[] = {{"small", RandomBytes(4000, 9), false, false},
                        {"small, incompressible", RandomBytes(4000, 10), true, false},
                        {"large", RandomBytes(200000, 11), false, false},
                        {"packs below the limit", Bytes(4000, 'a'), true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder;
        const std::string path = folder.filePath("kept.swf").toStdString();
        // The file exists and is closed before the fork, so each row starts from the same 13
        // bytes.
        std::ofstream(path) << "earlier movie";
        flaDump dump(550, nullptr);
        FillMovie(dump, 6, row.body);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{kLimit, kLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
            bool compress = row.compress;
            // Exit status 1 means that the write reported success, which is right only for the row
            // that fits.
            _exit(dump.WriteFileOnDisk(Spec(QString::fromStdString(path)), compress) ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), row.fits ? 1 : 0) << "what the write reported";
        // Holds for success and failure alike: the movie's own name and nothing beside it.
        EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"kept.swf"});
        const Bytes kept = ReadFile(path);
        if (row.fits) {
            ASSERT_GT(kept.size(), 8u);
            // The compressed signature shows that the new movie took the place of the earlier
            // text.
            EXPECT_EQ(std::string(kept.begin(), kept.begin() + 3), "CWS");
        } else {
            // Compared with == inside EXPECT_TRUE, so a failure prints only a size and not up to
            // 200,008 bytes of binary data.
            EXPECT_TRUE(std::string(kept.begin(), kept.end()) == "earlier movie")
                << "the earlier movie was replaced by " << kept.size() << " bytes";
        }
    }
}
