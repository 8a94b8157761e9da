// Bitmap characters: the JPEG forms read from files and handed to a decoder,
// the alpha channel and lossless data as zlib (Python's) sees them, ids, the
// tags written back byte for byte, and ffmpeg's JPEG bitmaps decoded by
// ImageMagick against the frames ffmpeg was given.
#include "SwfTestSupport.h"

#include "core/platform/PL_FileSpecs.h"
#include "swf/flaBitmaps.h"
#include "swf/flaMovie.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

using namespace swftest;

namespace {

// Low byte first, whatever the host's byte order: 0x01020304 is appended as 04 03 02 01.
void Le32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// The long tag header is used even for short bodies: the code sits in the upper ten bits and the
// low six are all ones, which says that a 32-bit length follows. Code 21 gives 21 << 6 | 0x3F =
// 0x57F, stored as 7F 05. The write-back checks compare against these bytes, so they hold only
// while the writer uses the long form for bitmap tags too.
Bytes LongTag(int code, const Bytes& body)
{
    Bytes t = {static_cast<unsigned char>((code << 6 | 0x3F) & 0xFF), static_cast<unsigned char>(code >> 2)};
    Le32(t, uint32_t(body.size()));
    t.insert(t.end(), body.begin(), body.end());
    return t;
}

// Puts the 16-bit character id in front of the data, low byte first; the id counts towards the tag
// length that LongTag writes.
Bytes WithId(int id, const Bytes& data)
{
    Bytes b = {static_cast<unsigned char>(id), static_cast<unsigned char>(id >> 8)};
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// A movie of the given tags and one ShowFrame.
Bytes MovieOf(const Bytes& tags)
{
    // The frame rectangle takes 5 + 4 × 15 = 65 bits, so align() rounds it up to 9 bytes. Its
    // sides are in twips: 12800 / 20 = 640 and 9600 / 20 = 480 pixels. Then come the rate, 24 in
    // 8.8 fixed point, and a frame count of 1.
    Bytes file = BitString()
                     .raw({'F', 'W', 'S', 6, 0, 0, 0, 0})
                     .field(15, 5).field(0, 15).field(12800, 15).field(0, 15).field(9600, 15).align()
                     .u16(24 << 8).u16(1).bytes();
    file.insert(file.end(), tags.begin(), tags.end());
    // ShowFrame is code 1 with length 0, so 1 << 6 = 0x0040, stored as 40 00; the two zero bytes
    // after it are the End tag.
    file.insert(file.end(), {0x40, 0x00, 0x00, 0x00});
    const uint32_t n = uint32_t(file.size());
    // The length field at bytes 4 to 7 counts the whole file with its header, so it can be filled
    // in only after the last tag is appended.
    for (int i = 0; i < 4; ++i)
        file[size_t(4 + i)] = static_cast<unsigned char>(n >> (8 * i));
    return file;
}

// The bitmap tags a movie writes, as bytes.
Bytes WrittenBitmaps(flaMovie& movie)
{
    flaDump dump(640, nullptr);
    movie.DumpAllBitmap(dump);
    return dump.GetBuffer();
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// True only if the file opened and took the full number of bytes. It is closed on return, so a
// program started next finds the bytes on disk.
bool WriteBytes(const QString& path, const Bytes& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) == qint64(bytes.size());
}

// A file that cannot be opened gives an empty result, the same as an empty file.
Bytes ReadBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray a = f.readAll();
    return Bytes(a.begin(), a.end());
}

// zlib through Python: "compress" or "decompress" one file into another.
Bytes PythonZlib(const char* what, const Bytes& input, const QTemporaryDir& dir)
{
    // Each call with the same folder overwrites both files, so the result is read back before the
    // next call. The checks here are EXPECT, since ASSERT cannot be used in a function that
    // returns a value.
    const QString in = dir.filePath("zin"), out = dir.filePath("zout");
    EXPECT_TRUE(WriteBytes(in, input));
    const ProcessResult r = RunProgram(
        "python3", {"-c",
                    QString("import sys, zlib; open(sys.argv[2], 'wb').write(zlib.%1(open(sys.argv[1], 'rb').read()))")
                        .arg(what),
                    in, out});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return ReadBytes(out);
}

// Only the marker structure of a JPEG, 16 bytes: start FF D8, one segment, a scan header with two
// bytes of data, end FF D9. It holds no picture, so tests with it compare bytes and never decode.
const Bytes kStream = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x4A, 0x46, 0xFF, 0xDA, 0x00, 0x02, 0x11, 0x22, 0xFF, 0xD9};

} // namespace

TEST(SwfBitmaps, JpegFormsReadGiveOneStreamAndWriteBackAsRead)
{
    const Bytes tables = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x04, 0x01, 0x02, 0xFF, 0xD9};
    // These bytes are only compared, never inflated in this test, so they need not be a complete
    // zlib stream.
    const Bytes alpha = {0x78, 0x9C, 0x01, 0x02, 0x03};
    Bytes offset;
    Le32(offset, uint32_t(kStream.size()));
    Bytes pastEnd;
    // One more than the 16 bytes that follow, the smallest offset that points outside the data.
    Le32(pastEnd, uint32_t(kStream.size() + 1));
    const Bytes tablesStream = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x04, 0x01, 0x02, 0xFF, 0xD9};
    // Joining drops the end marker of the first stream and the start marker of the second, so one
    // start and one end remain: (10 - 2) + (16 - 2) = 22 bytes.
    const Bytes joined = Concat({Bytes(tablesStream.begin(), tablesStream.end() - 2), Bytes(kStream.begin() + 2, kStream.end())});

    struct Case {
        const char* name;
        int code;
        Bytes data;
        // Puts a tag 8 holding the tables in front of the bitmap tag; DefineBits (code 6) can be
        // decoded only with it.
        bool withTables;
        bool decodable;
        Bytes stream;
        Bytes alpha;
        // True where two pieces had to be joined into a new buffer; false where the result points
        // into the bitmap's own data.
        bool owned;
    };
    const Case cases[] = {
        {"JPEG2 behind FF D9 FF D8", 21, Concat({{0xFF, 0xD9, 0xFF, 0xD8}, kStream}), false, true, kStream, {}, false},
        {"JPEG2 plain", 21, kStream, false, true, kStream, {}, false},
        {"JPEG2 after an empty tables stream", 21, Concat({{0xFF, 0xD8, 0xFF, 0xD9}, kStream}), false, true, kStream, {}, false},
        {"JPEG2 after a tables stream: joined", 21, Concat({tablesStream, kStream}), false, true, joined, {}, true},
        {"JPEG3 split at its offset", 35, Concat({offset, kStream, alpha}), false, true, kStream, alpha, false},
        {"JPEG3 without alpha", 35, Concat({offset, kStream}), false, true, kStream, {}, false},
        {"JPEG3 offset past the data", 35, Concat({pastEnd, kStream}), false, false, {}, {}, false},
        // (T - 2) + (L - 2) bytes: the tables without their end, the data without its start.
        {"DefineBits after tables", 6, kStream, true, true,
         Concat({Bytes(tables.begin(), tables.end() - 2), Bytes(kStream.begin() + 2, kStream.end())}), {}, true},
        {"DefineBits without tables", 6, kStream, false, false, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bitmapTag = LongTag(c.code, WithId(17, c.data));
        const Bytes tags = c.withTables ? Concat({LongTag(8, tables), bitmapTag}) : bitmapTag;
        const Bytes file = MovieOf(tags);
        flaMovie movie;
        ASSERT_TRUE(movie.ReadMovieFromBuffer(file.data(), int(file.size()), nullptr));
        ASSERT_EQ(movie.GetJPEGs().size(), 1u);
        const flaBitsJpegBase* bitmap = movie.GetJPEGs().Find(17);
        ASSERT_NE(bitmap, nullptr) << "the file's id is kept";
        EXPECT_EQ(movie.GetJPEGs().Find(18), nullptr);
        // The two id bytes are not part of the data, but a JPEG3's four offset bytes are: 4 + 16 +
        // 5 = 25 for the case with alpha.
        EXPECT_EQ(bitmap->GetDataLength(), c.data.size());

        flaBitsJpegBase::JPEGData data;
        ASSERT_EQ(bitmap->InitJpegData(data), c.decodable);
        if (c.decodable) {
            EXPECT_EQ(Hex(Bytes(data.jpeg, data.jpeg + data.jpegLength)), Hex(c.stream));
            EXPECT_EQ(data.alphaLength, c.alpha.size());
            if (!c.alpha.empty())
                EXPECT_EQ(Bytes(data.alpha, data.alpha + data.alphaLength), c.alpha);
            else
                EXPECT_EQ(data.alpha, nullptr);
            EXPECT_EQ(data.owned, c.owned);
            if (!c.owned) // points into the bitmap's own bytes
                EXPECT_TRUE(data.jpeg >= bitmap->GetData() && data.jpeg < bitmap->GetData() + bitmap->GetDataLength());
        } else {
            // A refused bitmap leaves no stream pointer behind.
            EXPECT_EQ(data.jpeg, nullptr);
        }
        // Written back exactly as read, the tables first.
        EXPECT_EQ(Hex(WrittenBitmaps(movie)), Hex(tags));
    }
}

TEST(SwfBitmaps, Jpeg3AlphaInflatesToWhatWasGiven)
{
    QTemporaryDir dir;
    Bytes alpha(40 * 30);
    // Varying values, so that shifted or repeated bytes would show: index 8 gives 56 ^ 1 = 57.
    for (size_t i = 0; i < alpha.size(); ++i)
        alpha[i] = static_cast<unsigned char>((i * 7) ^ (i >> 3));
    flaMovie movie;
    movie.SetFrameSize(40, 30);
    movie.CreateFrames(1);
    const int id = movie.AddJPEG(flaBitsJpeg3::FromJpeg(9, kStream.data(), uint32_t(kStream.size()), alpha.data(),
                                                       uint32_t(alpha.size())));
    // The header and the tags go into one buffer, header first, which makes it a complete movie
    // for the reader below.
    flaDump dump(40, nullptr);
    movie.DumpHeaderToBuffer(dump);
    movie.DumpMovieToBuffer(dump);

    // A second movie does the reading, so the checks rest on the written bytes and not on what the
    // first one still holds.
    flaMovie read;
    ASSERT_TRUE(read.ReadMovieFromBuffer(dump.GetBuffer().data(), int(dump.GetBuffer().size()), nullptr));
    const flaBitsJpegBase* bitmap = read.GetJPEGs().Find(unsigned(id));
    ASSERT_NE(bitmap, nullptr);
    flaBitsJpegBase::JPEGData data;
    ASSERT_TRUE(bitmap->InitJpegData(data));
    EXPECT_EQ(Bytes(data.jpeg, data.jpeg + data.jpegLength), kStream);
    // In front of the alpha are the 4 offset bytes and the 16 stream bytes; the rest of the data
    // must be alpha.
    EXPECT_EQ(data.alphaLength, bitmap->GetDataLength() - 4 - kStream.size());
    EXPECT_EQ(PythonZlib("decompress", Bytes(data.alpha, data.alpha + data.alphaLength), dir), alpha);
}

TEST(SwfBitmaps, LosslessTagsWriteBackAsRead)
{
    QTemporaryDir dir;
    // Format 3: a table of 256 RGB entries and 3 × 2 pixels, rows padded to 4 bytes.
    Bytes mapped;
    // Entry i is (i, 255 - i, 7), 768 bytes in all.
    for (int i = 0; i < 256; ++i)
        mapped.insert(mapped.end(), {static_cast<unsigned char>(i), static_cast<unsigned char>(255 - i), 7});
    // Two rows of three colour indexes, each closed by one padding byte; with the table this makes
    // 776 bytes before compression.
    mapped.insert(mapped.end(), {0, 1, 2, 0, 255, 254, 253, 0});
    const Bytes mappedZ = PythonZlib("compress", mapped, dir);
    // Format 5: 2 × 1 ARGB pixels.
    const Bytes argb = {255, 10, 20, 30, 128, 1, 2, 3};
    const Bytes argbZ = PythonZlib("compress", argb, dir);
    ASSERT_FALSE(mappedZ.empty());

    // After the id: format 3, width 3, height 2, then the table size less one, so 255 stands for
    // 256 entries. Format 5 below has no table and leaves that byte out.
    const Bytes mappedTag = LongTag(20, Concat({WithId(7, {3, 3, 0, 2, 0, 255}), mappedZ}));
    const Bytes argbTag = LongTag(36, Concat({WithId(8, {5, 2, 0, 1, 0}), argbZ}));
    // Bytes 2 and 3 are the low half of the 32-bit length, enough for a body this small. The 8
    // bytes are id 2, format 1, width 2, height 2 and table size 1.
    EXPECT_EQ(mappedTag[2] | mappedTag[3] << 8, int(mappedZ.size()) + 8) << "data length + 8 for format 3";
    // The tag with alpha comes first here and last in the written result, so the final check shows
    // that the write order follows the kind of tag and not the file.
    const Bytes file = MovieOf(Concat({argbTag, mappedTag}));
    flaMovie movie;
    ASSERT_TRUE(movie.ReadMovieFromBuffer(file.data(), int(file.size()), nullptr));
    ASSERT_EQ(movie.GetBitsLossless().size(), 1u);
    ASSERT_EQ(movie.GetBitsLossless2().size(), 1u);
    const flaBitsLossless* m = movie.GetBitsLossless()[0];
    EXPECT_EQ(m->GetId(), 7);
    EXPECT_EQ(m->GetFormat(), 3);
    EXPECT_EQ(m->GetWidth(), 3);
    EXPECT_EQ(m->GetHeight(), 2);
    EXPECT_EQ(m->GetColourCount(), 256u);
    EXPECT_EQ(PythonZlib("decompress", Bytes(m->GetData(), m->GetData() + m->GetDataLength()), dir), mapped);
    const flaBitsLossless2* a = movie.GetBitsLossless2()[0];
    EXPECT_EQ(a->GetFormat(), 5);
    // Without a table byte in the tag the count is still 1, not 0.
    EXPECT_EQ(a->GetColourCount(), 1u);
    EXPECT_EQ(PythonZlib("decompress", Bytes(a->GetData(), a->GetData() + a->GetDataLength()), dir), argb);
    // Lossless before lossless with alpha, each as read (table byte 255 again).
    EXPECT_EQ(Hex(WrittenBitmaps(movie)), Hex(Concat({mappedTag, argbTag})));
}

TEST(SwfBitmaps, IdsAreNumberedByTheMovie)
{
    flaMovie movie;
    // This call uses up number 1, which is why the first bitmap added gets 2.
    EXPECT_EQ(movie.GetNewCharacterId(), 1);
    auto* first = flaBitsJpeg2::FromJpeg(0, kStream.data(), uint32_t(kStream.size()));
    EXPECT_EQ(first->GetId(), -1);
    EXPECT_EQ(movie.AddJPEG(first), 2) << "one counter for characters and bitmaps";
    auto* numbered = flaBitsJpeg2::FromJpeg(0, kStream.data(), uint32_t(kStream.size()));
    // A bitmap that already has an id keeps it and does not move the counter: the next one added
    // gets 3, not 41.
    numbered->SetId(40);
    EXPECT_EQ(movie.AddJPEG(numbered), 40);
    EXPECT_EQ(movie.AddBitsLossless(new flaBitsLossless), 3);
    EXPECT_EQ(movie.AddBitsLossless2(new flaBitsLossless2), 4);
    EXPECT_EQ(movie.GetNewCharacterId(), 5);
    // The lookup returns the very object that was added, not a copy.
    EXPECT_EQ(movie.GetJPEGs().Find(40), numbered);
    EXPECT_EQ(movie.AddJPEG(nullptr), -1);
}

TEST(SwfBitmaps, FfmpegJpegBitmapsDecodeToTheFramesGiven)
{
    QTemporaryDir dir;
    // The test pattern is generated and the same on each run, so the two ffmpeg calls below, one
    // to JPEG in a movie and one to lossless PNG, start from equal frames.
    const QStringList source = {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10", "-frames:v", "3"};
    const QStringList quiet = {"-hide_banner", "-loglevel", "error", "-y"};
    const QString swf = dir.filePath("movie.swf");
    ProcessResult r = RunProgram("ffmpeg", quiet + source + QStringList{"-c:v", "mjpeg", "-q:v", "2", "-f", "swf", swf});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = RunProgram("ffmpeg", quiet + source + QStringList{dir.filePath("frame%d.png")});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    flaMovie movie;
    ASSERT_TRUE(movie.ReadMovieFromFile(PL_FileSpec(UT_String(swf)), nullptr));
    ASSERT_EQ(movie.GetJPEGs().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        flaBitsJpegBase::JPEGData data;
        ASSERT_TRUE(movie.GetJPEGs()[i]->InitJpegData(data));
        // Bitmaps are counted from 0 here but ffmpeg numbers its frames from 1, so bitmap0.jpg is
        // compared with frame1.png.
        const QString jpeg = dir.filePath(QString("bitmap%1.jpg").arg(i));
        ASSERT_TRUE(WriteBytes(jpeg, Bytes(data.jpeg, data.jpeg + data.jpegLength)));
        // ImageMagick prints the PSNR in dB on the error stream.
        r = RunProgram("compare", {"-metric", "PSNR", jpeg, dir.filePath(QString("frame%1.png").arg(i + 1)), "null:"});
        // The exit code is left unchecked, as compare returns 1 for pictures that merely differ,
        // which a lossy JPEG does. An error message in place of the figure fails the conversion
        // and is shown by the assert.
        bool number = false;
        const double psnr = QString::fromStdString(r.err).trimmed().toDouble(&number);
        ASSERT_TRUE(number) << r.err;
        // 35 dB allows a root mean square error of about 255 / 10^(35/20) = 4.5 levels out of 255.
        EXPECT_GT(psnr, 35.0) << "JPEG at quality scale 2 of the test pattern";
    }
}
