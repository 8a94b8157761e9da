// Pages as a scanner sends them to the still-image capture plug-in: up to
// three frames (format, depth, pixels and bytes a line, lines or unknown,
// bytes), read through the plug-in's frame reader in pieces, put together
// into a page; an accepted page is drawn into each of the four 32-bit
// layouts (the program's own buffer for the little-endian two) and every
// pixel checked against the page.
#include "FuzzSupport.h"

#include "IMAIC_Page.h"
#include "acquisition/IMA_Interfaces.h"
#include "acquisition/IMA_PixelData_QImage.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace {

// Chosen by the second header byte modulo 4, so a byte of 6 gives 16 bits. The seeds use the first
// three entries.
const int kDepths[] = {1, 8, 16, 4};

// Low byte first, as Put16 writes it. The caller makes sure that two bytes are there.
unsigned Read16(const uint8_t* p) { return unsigned(p[0]) | (unsigned(p[1]) << 8); }

void Put16(std::string& out, unsigned v)
{
    out.push_back(char(v & 0xff));
    out.push_back(char((v >> 8) & 0xff));
}

// Frame: format, depth index, pixels a line, bytes a line, lines (0xffff:
// unknown), byte count, bytes.
void AddFrame(std::string& in, int format, int depthIndex, unsigned pixels, unsigned perLine, unsigned lines,
              unsigned count)
{
    // These ten header bytes must keep the order and widths in which the target reads them back;
    // the data bytes follow directly.
    in.push_back(char(format));
    in.push_back(char(depthIndex));
    Put16(in, pixels);
    Put16(in, perLine);
    Put16(in, lines);
    Put16(in, count);
    for (unsigned i = 0; i < count; ++i)
        in.push_back(char((i * 31 + unsigned(format)) & 0xff));
}

// A big-endian buffer of the plug-in's contract, rows padded.
class BigEndianBuffer : public IMA_PixelData {
public:
    // The count starts at 0, so the first holder's incRef brings it to 1 and the last decRef
    // deletes the object.
    explicit BigEndianBuffer(unsigned long long format) : m_format(format) {}
    void incRef() override { ++m_count; }
    void decRef() override
    {
        if (--m_count == 0)
            delete this;
    }
    IMA_PixelData* createCompatible() const override { return new BigEndianBuffer(m_format); }
    IMA_PixelData* clone() const override { return new BigEndianBuffer(m_format); }
    void lock() override {}
    void unlock() override {}
    unsigned long long pixelFormat() const override { return m_format; }
    void* pixels(unsigned int row) override { return row < m_height ? m_bytes.data() + row * bytesPerLine() : nullptr; }
    unsigned long long width() const override { return m_width; }
    unsigned long long height() const override { return m_height; }
    unsigned long long bytesPerPixel() const override { return 4; }
    // Eight bytes of padding follow the pixels of a row: a width of 9 gives 36 + 8 = 44. A
    // converter that steps by width times 4 would put the second row in the wrong place.
    unsigned long long bytesPerLine() const override { return m_width * 4 + 8; }
    void setSize(unsigned long long w, unsigned long long h) override
    {
        m_width = w;
        m_height = h;
        // Zero-filled, so a pixel that was not written fails the later test for 255 in its fourth
        // component.
        m_bytes.assign(size_t(bytesPerLine() * h), 0);
    }
    void* getObject() const override { return nullptr; }
    void setObject(void*) override {}

private:
    // Private, so the object can live only on the heap and go only through decRef.
    ~BigEndianBuffer() override = default;
    unsigned long long m_format;
    std::atomic<int> m_count{0};
    unsigned long long m_width = 0, m_height = 0;
    std::vector<unsigned char> m_bytes;
};

} // namespace

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
    std::string grey(1, char(1));
    // Nine pixels in lines of 10 bytes, so each line ends with one spare byte; 5 lines fill the 50
    // bytes exactly.
    AddFrame(grey, IMAIC_Frame::kGray, 1, 9, 10, 5, 50);
    seeds.push_back(grey);
    std::string art(1, char(1));
    // One bit a pixel: 12 pixels take 2 bytes. The line count is unknown and 9 bytes stop in the
    // middle of the fifth line.
    AddFrame(art, IMAIC_Frame::kGray, 0, 12, 2, 0xffff, 9);
    seeds.push_back(art);
    std::string colour(1, char(1));
    // Three 16-bit samples a pixel: 4 x 6 = 24 bytes a line, 72 for 3 lines.
    AddFrame(colour, IMAIC_Frame::kRGB, 2, 4, 24, 3, 72);
    seeds.push_back(colour);
    std::string three(1, char(3));
    // The colour planes come out of order, and the last one is 2 bytes short of its 20.
    AddFrame(three, IMAIC_Frame::kBlue, 1, 5, 5, 4, 20);
    AddFrame(three, IMAIC_Frame::kRed, 1, 5, 5, 4, 20);
    AddFrame(three, IMAIC_Frame::kGreen, 1, 5, 5, 4, 18);
    seeds.push_back(three);
    std::string extra(1, char(1));
    // Two lines of 9 bytes need 18, so 22 bytes are left over.
    AddFrame(extra, IMAIC_Frame::kRGB, 1, 3, 9, 2, 40);
    seeds.push_back(extra);
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const unsigned count = std::min<unsigned>(data[0], 4);
    size_t at = 1;
    std::vector<IMAIC_Frame> frames;
    for (unsigned n = 0; n < count && at + 10 <= size; ++n) {
        IMAIC_Frame frame;
        frame.format = data[at] % 6;
        frame.depth = kDepths[data[at + 1] % 4];
        frame.pixelsPerLine = int(std::min(Read16(data + at + 2), 1024u));
        // The limit fits 1024 pixels of three 16-bit samples, 6 bytes each.
        frame.bytesPerLine = int(std::min(Read16(data + at + 4), 6144u));
        const unsigned lines = Read16(data + at + 6);
        frame.lines = lines == 0xffff ? -1 : int(lines);
        // A count larger than the rest of the input is cut to it. The loop condition has checked
        // that the header fits, so the subtraction cannot wrap.
        const size_t bytes = std::min<size_t>(Read16(data + at + 8), size - at - 10);
        at += 10;
        // The device's bytes in pieces of at most 97, as sane_read might give them.
        size_t given = 0;
        const IMAIC_ReadResult r = IMAIC_ReadFrame(
            frame,
            [&](unsigned char* out, int max, int* got) {
                const size_t piece = std::min<size_t>({bytes - given, size_t(max), size_t(97)});
                if (piece)
                    std::memcpy(out, data + at + given, piece);
                given += piece;
                *got = int(piece);
                // The end is told together with the last piece, not by a further empty call: 200
                // bytes arrive as 97, 97 and 6, with 1 returned beside the 6. Without data the
                // first call gives 0 bytes and 1.
                return given >= bytes ? 1 : 0;
            },
            nullptr, nullptr);
        // Skips the whole record even if the reader stopped early, so the next header is read from
        // its right place.
        at += bytes;
        if (r == IMAIC_ReadResult::Stopped)
            __builtin_trap(); // nobody asked it to stop
        if (r == IMAIC_ReadResult::Done && frame.bytes.size() > IMAIC_FrameByteLimit(frame))
            __builtin_trap();
        // Kept whatever the result was, so incomplete frames reach the assembly as well.
        frames.push_back(std::move(frame));
    }
    vzfuzz::Guard([&] {
        IMAIC_Page page;
        if (!IMAIC_AssemblePage(frames, page))
            return;
        // Must come before the pixel loop, which indexes rgb by width and height. The product is
        // taken in size_t so that it cannot wrap at 32 bits on a 64-bit build.
        if (page.width == 0 || page.height == 0 || page.rgb.size() != size_t(page.width) * page.height * 3)
            __builtin_trap();
        for (unsigned long long format : {IMA_PIXELFORMAT_BGRX32, IMA_PIXELFORMAT_BGRA32, IMA_PIXELFORMAT_XRGB32,
                                          IMA_PIXELFORMAT_ARGB32}) {
            // The second lowest byte of the format code tells the byte order here; 1 picks the
            // QImage buffer.
            const bool little = (format >> 8 & 0xff) == 1;
            IMA_PixelDataPtr buffer(little ? static_cast<IMA_PixelData*>(new IMA_PixelData_QImage(format))
                                           : new BigEndianBuffer(format));
            if (!IMAIC_ConvertPage(page, buffer.p))
                __builtin_trap();
            for (unsigned y = 0; y < page.height; ++y) {
                const auto* row = static_cast<const unsigned char*>(buffer->pixels(y));
                for (unsigned x = 0; x < page.width; ++x) {
                    const unsigned char* p = row + 4 * x;
                    const unsigned char* want = &page.rgb[(size_t(y) * page.width + x) * 3];
                    // In memory the little-endian layouts hold blue, green, red, 255 and the
                    // others 255, red, green, blue. The fourth byte must be 255 in the X formats
                    // too.
                    const bool same = little ? (p[2] == want[0] && p[1] == want[1] && p[0] == want[2] && p[3] == 255)
                                             : (p[1] == want[0] && p[2] == want[1] && p[3] == want[2] && p[0] == 255);
                    if (!same)
                        __builtin_trap();
                }
            }
        }
    });
    return 0;
}
