#include "import/layered/PSD_DrawingImporter.h"

#include "import/plugins/IM_FrameworkImpl.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstring>
#include <new>

#include <zlib.h>

#include <sys/stat.h>

namespace psd {

namespace {

constexpr size_t kBufferSize = 1 << 16;
// The longest file-system path handed to the system.
constexpr int kMaxPathBytes = 2048;

std::string pathOf(const SDK_FileSpec& file)
{
    int n = 0;
    while (n < SDK_FileSpec::kMaxUnits && file.path[n] != 0)
        ++n;
    if (n == SDK_FileSpec::kMaxUnits)
        return {}; // not terminated
    const QByteArray bytes =
        QFile::encodeName(QString::fromUtf16(reinterpret_cast<const char16_t*>(file.path), n));
    if (bytes.isEmpty() || bytes.size() >= kMaxPathBytes || bytes.contains('\0'))
        return {};
    return bytes.toStdString();
}

} // namespace

ibuf::ibuf(const SDK_FileSpec& file)
{
    const std::string path = pathOf(file);
    if (path.empty())
        return;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return;
    struct stat info;
    // Only a regular file: a folder cannot be read and a pipe never ends.
    if (fstat(fileno(f), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(f);
        return;
    }
    m_file = f;
    m_size = static_cast<uint64_t>(info.st_size);
    m_buffer.resize(kBufferSize);
}

ibuf::~ibuf()
{
    if (m_file)
        std::fclose(m_file);
}

void ibuf::refill()
{
    m_at = 0;
    m_have = m_file ? std::fread(m_buffer.data(), 1, m_buffer.size(), m_file) : 0;
    if (m_have == 0)
        throw kEndOfData;
}

unsigned char ibuf::get()
{
    if (m_at == m_have)
        refill();
    ++m_pos;
    return m_buffer[m_at++];
}

void ibuf::read(unsigned char* out, size_t n)
{
    if (n == 0)
        return;
    if (n > remaining())
        throw kEndOfData;
    const size_t buffered = std::min(n, m_have - m_at);
    std::memcpy(out, m_buffer.data() + m_at, buffered);
    m_at += buffered;
    m_pos += buffered;
    out += buffered;
    n -= buffered;
    if (n == 0)
        return;
    if (n >= m_buffer.size()) {
        if (std::fread(out, 1, n, m_file) != n)
            throw kEndOfData;
        m_pos += n;
        return;
    }
    refill();
    if (m_have < n)
        throw kEndOfData;
    std::memcpy(out, m_buffer.data(), n);
    m_at = n;
    m_pos += n;
}

void ibuf::skip(uint64_t n)
{
    if (n > remaining())
        throw kEndOfData;
    const uint64_t buffered = std::min<uint64_t>(n, m_have - m_at);
    m_at += static_cast<size_t>(buffered);
    m_pos += buffered;
    n -= buffered;
    if (n == 0)
        return;
    if (std::fseek(m_file, static_cast<long>(m_pos + n), SEEK_SET) != 0)
        throw kEndOfData;
    m_pos += n;
    m_at = m_have = 0;
}

ibuf& operator>>(ibuf& in, unsigned char& v)
{
    v = in.get();
    return in;
}

ibuf& operator>>(ibuf& in, signed char& v)
{
    v = static_cast<signed char>(in.get());
    return in;
}

ibuf& operator>>(ibuf& in, unsigned short& v)
{
    unsigned char b[2];
    in.read(b, 2);
    v = static_cast<unsigned short>((b[0] << 8) | b[1]);
    return in;
}

ibuf& operator>>(ibuf& in, unsigned long& v)
{
    unsigned char b[4];
    in.read(b, 4);
    v = (static_cast<unsigned long>(b[0]) << 24) | (static_cast<unsigned long>(b[1]) << 16) |
        (static_cast<unsigned long>(b[2]) << 8) | b[3];
    return in;
}

namespace {

// Writes one decoded value into the pixel as the channel kind says.
inline void put(SDK_RGBA_Base<unsigned char>& p, ChannelType kind, unsigned char v)
{
    switch (kind) {
    case kRed: p.red = v; break;
    case kGreen: p.green = v; break;
    case kBlue: p.blue = v; break;
    case kAlpha: p.alpha = v; break;
    case kGray: p.red = p.green = p.blue = v; break;
    }
}

} // namespace

namespace {

static_assert(sizeof(SDK_RGBA_Base<unsigned char>) == 4, "pixels are four bytes in a row");

// One PackBits row into the byte at offset of each 4-byte pixel (and the two
// after it for grey); width 0 only consumes. Values beyond the row are dropped.
template <unsigned Offset, bool Grey>
void unpackRow(span& in, unsigned char* line, unsigned width, unsigned count)
{
    const auto store = [line](unsigned x, unsigned char v) {
        unsigned char* p = line + 4 * size_t(x) + Offset;
        p[0] = v;
        if constexpr (Grey) {
            p[1] = v;
            p[2] = v;
        }
    };
    unsigned left = count;
    unsigned x = 0;
    while (left > 0) {
        const auto n = static_cast<signed char>(in.get());
        --left;
        if (left == 0)
            break;
        if (n == -128)
            continue;
        if (n < 0) {
            const unsigned char v = in.get();
            --left;
            const unsigned repeat = 1u + static_cast<unsigned>(-n);
            const unsigned end = x >= width ? x : std::min(width, x + repeat);
            for (unsigned i = x; i < end; ++i)
                store(i, v);
            x += repeat;
        } else {
            const unsigned k = std::min(static_cast<unsigned>(n) + 1u, left);
            if (in.size - in.at < k)
                throw kEndOfData;
            const unsigned char* from = in.data + in.at;
            const unsigned end = x >= width ? x : std::min(width, x + k);
            for (unsigned i = x; i < end; ++i)
                store(i, from[i - x]);
            in.at += k;
            x += k;
            left -= k;
        }
    }
}

} // namespace

void decompressLine(span& in, SDK_Image_Base<unsigned char>* image, int row, ChannelType kind, unsigned count)
{
    unsigned char* line = nullptr;
    unsigned width = 0;
    if (image && row >= 0 && row < image->height) {
        width = static_cast<unsigned>(image->width);
        line = &image->pixels[static_cast<size_t>(row) * width].red;
    }
    switch (kind) {
    case kRed: unpackRow<0, false>(in, line, width, count); break;
    case kGreen: unpackRow<1, false>(in, line, width, count); break;
    case kBlue: unpackRow<2, false>(in, line, width, count); break;
    case kAlpha: unpackRow<3, false>(in, line, width, count); break;
    case kGray: unpackRow<0, true>(in, line, width, count); break;
    }
}

void SetOpacity(SDK_Image_Base<unsigned char>& image, unsigned char opacity)
{
    if (opacity == 255)
        return;
    const double scale = opacity / 255.0;
    for (SDK_RGBA_Base<unsigned char>& p : image.pixels)
        p.alpha = static_cast<unsigned char>(scale * p.alpha);
}

} // namespace psd

using psd::ibuf;
using Image = SDK_Image_Base<unsigned char>;

namespace {

// Damage found in the file (or an unsupported encoding in it): read fails,
// saying why.
struct Refused {
    const char* why = "its layer data does not fit the file";
};

uint16_t u16(ibuf& in)
{
    unsigned short v;
    in >> v;
    return v;
}

uint32_t u32(ibuf& in)
{
    unsigned long v;
    in >> v;
    return static_cast<uint32_t>(v);
}

// The least number of bytes PackBits needs for h rows of w values: two
// bytes per run of at most 128.
uint64_t leastPackedBytes(uint64_t w, uint64_t h) { return h * 2 * ((w + 127) / 128); }

// What one stored plane of a channel writes: a kind, or none (-1); reset
// asks for every alpha to be set to 255 first. id -1: the composite's plane
// number `plane`; otherwise the mapped channel id of a layer channel.
struct PlaneKind {
    int kind = -1;
    bool resetAlpha = false;
};

PlaneKind planeKind(unsigned channels, uint16_t mode, int id, unsigned plane)
{
    PlaneKind out;
    if (channels == 1) {
        if (id >= 0 || plane == 0)
            out.kind = psd::kGray;
        return out;
    }
    if (channels == 2 && mode == PSD_DrawingImporter::kGrayscale) {
        if (id == -1)
            out.kind = plane == 0 ? psd::kGray : (plane == 1 ? psd::kAlpha : -1);
        else
            out.kind = id == 3 ? psd::kAlpha : psd::kGray;
        return out;
    }
    const int which = id == -1 ? static_cast<int>(plane) : id;
    out.resetAlpha = channels <= 3 && which == 0;
    if (which == 0)
        out.kind = psd::kRed;
    else if (which == 1 && channels >= 2)
        out.kind = psd::kGreen;
    else if (which == 2 && channels >= 3)
        out.kind = psd::kBlue;
    else if (which == 3 && channels >= 4)
        out.kind = psd::kAlpha;
    return out;
}

void resetAlpha(Image* image)
{
    if (!image)
        return;
    for (SDK_RGBA_Base<unsigned char>& p : image->pixels)
        p.alpha = 255;
}

// A Pascal layer name as text: UTF-8 when it is that, else Latin-1.
std::u16string nameOf(const std::string& stored)
{
    const QByteArray bytes = QByteArray::fromStdString(stored);
    QString text = QString::fromUtf8(bytes);
    if (text.contains(QChar::ReplacementCharacter))
        text = QString::fromLatin1(bytes);
    return text.toStdU16String();
}

// A raw plane: h rows of w bytes.
void rawPlane(ibuf& in, Image* image, psd::ChannelType kind, uint32_t w, uint32_t h, std::vector<unsigned char>& row)
{
    if (!image) {
        in.skip(uint64_t(w) * h);
        return;
    }
    row.resize(w);
    for (uint32_t y = 0; y < h; ++y) {
        in.read(row.data(), w);
        SDK_RGBA_Base<unsigned char>* line = image->pixels.data() + size_t(y) * w;
        for (uint32_t x = 0; x < w; ++x)
            psd::put(line[x], kind, row[x]);
    }
}

// The rows of a run-length plane, their byte counts given.
void packedPlane(ibuf& in, Image* image, psd::ChannelType kind, const unsigned char* counts, uint32_t h,
                 std::vector<unsigned char>& row)
{
    for (uint32_t y = 0; y < h; ++y) {
        const unsigned count = (unsigned(counts[2 * y]) << 8) | counts[2 * y + 1];
        if (!image) {
            in.skip(count);
            continue;
        }
        row.resize(count);
        in.read(row.data(), count);
        psd::span bytes{row.data(), count, 0};
        psd::decompressLine(bytes, image, static_cast<int>(y), kind, count);
    }
}

// One PackBits row into rowBytes bytes: what goes beyond the row is
// dropped, a row that comes short keeps zeros.
void unpackBytes(const unsigned char* in, size_t count, unsigned char* out, size_t rowBytes)
{
    size_t at = 0, x = 0;
    while (at < count) {
        const auto n = static_cast<signed char>(in[at++]);
        if (n == -128)
            continue;
        if (n < 0) {
            if (at >= count)
                break;
            const unsigned char v = in[at++];
            for (size_t i = 0, repeat = 1 + size_t(-int(n)); i < repeat && x < rowBytes; ++i)
                out[x++] = v;
        } else {
            const size_t k = std::min<size_t>(size_t(n) + 1, count - at);
            for (size_t i = 0; i < k && x < rowBytes; ++i)
                out[x++] = in[at + i];
            at += k;
        }
    }
}

// ZIP data into exactly out.size() bytes (more data may follow, as in a
// composite whose planes are not all read); false when it holds fewer or is
// damaged.
bool inflateInto(const unsigned char* in, size_t n, std::vector<unsigned char>& out)
{
    if (n > 0xFFFFFFFFu || out.size() > 0xFFFFFFFFu)
        return false;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = static_cast<uInt>(n);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // Some writers give each plane of a composite its own stream: one
    // stream's end goes on into the next.
    bool ok = true;
    while (ok && z.avail_out > 0) {
        const int r = inflate(&z, Z_FINISH);
        if (r == Z_STREAM_END && z.avail_out > 0 && z.avail_in > 0)
            ok = inflateReset(&z) == Z_OK;
        else
            ok = (r == Z_STREAM_END || r == Z_BUF_ERROR || r == Z_OK) && z.avail_out == 0;
    }
    inflateEnd(&z);
    return ok;
}

// Undoes ZIP prediction: each sample of a row was stored as its difference
// from the one before (16-bit samples as 16-bit numbers).
void unpredict(std::vector<unsigned char>& plane, uint32_t w, uint32_t h, unsigned bps, size_t at = 0)
{
    for (uint32_t y = 0; y < h; ++y) {
        unsigned char* row = plane.data() + at + size_t(y) * w * bps;
        if (bps == 1) {
            for (uint32_t x = 1; x < w; ++x)
                row[x] = static_cast<unsigned char>(row[x] + row[x - 1]);
        } else {
            for (uint32_t x = 1; x < w; ++x) {
                const unsigned v = ((unsigned(row[2 * x]) << 8) | row[2 * x + 1]) +
                                   ((unsigned(row[2 * x - 2]) << 8) | row[2 * x - 1]);
                row[2 * x] = static_cast<unsigned char>(v >> 8);
                row[2 * x + 1] = static_cast<unsigned char>(v);
            }
        }
    }
}

// ZIP packs at most about 1032 to 1: data claiming more is damage, found
// before anything that size is allocated.
bool zipCanHold(uint64_t stored, uint64_t unpacked) { return unpacked <= stored * 1032 + 64; }

// The samples of a plane (w x h, bps bytes each, big-endian) into the
// image's channel. 16-bit samples are divided by 257, truncated: 8-bit
// values stored as 16 bits (times 257) come back exactly, and the result is
// ImageMagick's own reduction to 8 bits.
void putPlane(Image* image, psd::ChannelType kind, const unsigned char* plane, uint32_t w, uint32_t h, unsigned bps)
{
    if (!image)
        return;
    const size_t n = size_t(w) * h;
    SDK_RGBA_Base<unsigned char>* pixels = image->pixels.data();
    if (bps == 1) {
        for (size_t i = 0; i < n; ++i)
            psd::put(pixels[i], kind, plane[i]);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        const unsigned v = (unsigned(plane[2 * i]) << 8) | plane[2 * i + 1];
        psd::put(pixels[i], kind, static_cast<unsigned char>(v / 257));
    }
}

// One layer channel's stored bytes (after its compression word) as the
// plane's samples.
void planeFromStored(const std::vector<unsigned char>& data, uint16_t compression, uint32_t w, uint32_t h,
                     unsigned bps, std::vector<unsigned char>& plane)
{
    const size_t rowBytes = size_t(w) * bps;
    plane.assign(rowBytes * h, 0);
    if (compression == 0) {
        if (data.size() < plane.size())
            throw Refused{"a channel holds fewer bytes than its pixels need"};
        std::memcpy(plane.data(), data.data(), plane.size());
        return;
    }
    if (compression == 1) {
        if (data.size() < 2 * size_t(h))
            throw Refused{"a channel holds fewer bytes than its pixels need"};
        size_t at = 2 * size_t(h);
        for (uint32_t y = 0; y < h; ++y) {
            const size_t count = (size_t(data[2 * y]) << 8) | data[2 * y + 1];
            if (count > data.size() - at)
                throw Refused{"a channel's rows run past its data"};
            unpackBytes(data.data() + at, count, plane.data() + rowBytes * y, rowBytes);
            at += count;
        }
        return;
    }
    if (!zipCanHold(data.size(), plane.size()) || !inflateInto(data.data(), data.size(), plane))
        throw Refused{"a channel's ZIP data does not unpack to its pixels"};
    if (compression == 3)
        unpredict(plane, w, h, bps);
}

} // namespace

PSD_DrawingImporter::PSD_DrawingImporter(unsigned long maxImageBytes) : m_maxBytes(maxImageBytes) {}

PSD_DrawingImporter& PSD_DrawingImporter::BuiltIn()
{
    // Asked only for its description and extensions: no size is accepted.
    static PSD_DrawingImporter importer(0);
    return importer;
}

namespace {
// The built-in reader joins the bitmap importers' filters when the library loads.
const bool g_builtInInstalled = (IM_FrameworkImpl::SetBuiltInBitmapImporter(&PSD_DrawingImporter::BuiltIn()), true);
} // namespace

PSD_DrawingImporter::~PSD_DrawingImporter() = default;

std::vector<double> PSD_DrawingImporter::LayerValues(uint32_t w, uint32_t h, int32_t left, int32_t top, uint32_t dw,
                                                     uint32_t dh)
{
    const double W = w, H = h, DW = dw, DH = dh;
    return {((W - DW) / 2 + left) / DH, ((H - DH) / 2 + top) / DH, W / DW, W / DW};
}

bool PSD_DrawingImporter::readHeader(ibuf& in, Header& header)
{
    try {
        header.signature = u32(in);
        header.version = u16(in);
        in.skip(6);
        header.channels = u16(in);
        header.height = u32(in);
        header.width = u32(in);
        header.depth = u16(in);
        header.mode = u16(in);
        return true;
    } catch (int) {
        return false;
    }
}

namespace {

bool supported(const PSD_DrawingImporter::Header& h)
{
    return (h.mode == PSD_DrawingImporter::kGrayscale || h.mode == PSD_DrawingImporter::kRGB ||
            h.mode == PSD_DrawingImporter::kMultichannel) &&
           (h.depth == 8 || h.depth == 16);
}

// Why a header that is no PSD document's is refused; null when it is one.
const char* notADocument(const PSD_DrawingImporter::Header& h)
{
    if (h.signature != 0x38425053u) // "8BPS"
        return "it is not a PSD file (its signature is not 8BPS)";
    if (h.version == 2)
        return "it is a large-document (PSB) file, which is not read";
    if (h.version != 1)
        return "its version is not 1";
    return nullptr;
}

bool sideOk(uint64_t side) { return side >= 1 && side <= PSD_DrawingImporter::kMaxSide; }

} // namespace

bool PSD_DrawingImporter::IsSizeOkAndSupportedMode(const SDK_FileSpec& file, bool& supportedMode)
{
    ibuf in(file);
    if (!in.opened())
        return false;
    Header header;
    m_reason.clear();
    if (!readHeader(in, header)) {
        m_reason = in.size() == 0 ? "the file is empty" : "the file ends inside its header";
        return false;
    }
    if (const char* why = notADocument(header)) {
        m_reason = why;
        return false;
    }
    supportedMode = supported(header);
    if (supportedMode && (!sideOk(header.width) || !sideOk(header.height)))
        m_reason = "its width or height is 0 or above 30000";
    return supportedMode && sideOk(header.width) && sideOk(header.height) && fits(header.width, header.height);
}

int PSD_DrawingImporter::readLayerInfo(ibuf& in, int64_t& remaining, std::vector<Layer>& layers)
{
    const int16_t stored = static_cast<int16_t>(u16(in));
    remaining -= 2;
    const int count = stored < 0 ? -int(stored) : int(stored);
    for (int i = 0; i < count; ++i) {
        Layer layer;
        layer.top = static_cast<int32_t>(u32(in));
        layer.left = static_cast<int32_t>(u32(in));
        layer.bottom = static_cast<int32_t>(u32(in));
        layer.right = static_cast<int32_t>(u32(in));
        const uint16_t channels = u16(in);
        remaining -= 18;
        for (unsigned c = 0; c < channels; ++c) {
            Channel channel;
            const int16_t id = static_cast<int16_t>(u16(in));
            channel.length = u32(in);
            remaining -= 6;
            // The transparency mask is the alpha; layer masks stay negative
            // (skipped); extra channels are skipped too.
            channel.id = id == -1 ? int16_t(3) : (id >= 3 ? int16_t(-1) : id);
            layer.channels.push_back(channel);
        }
        layer.blendSignature = u32(in);
        layer.blendKey = u32(in);
        layer.opacity = in.get();
        layer.clipping = in.get();
        layer.flags = in.get();
        in.get(); // filler
        const uint32_t extra = u32(in);
        remaining -= 16 + int64_t(extra);
        if (extra != 0) {
            if (extra > in.remaining())
                throw Refused{};
            const uint64_t end = in.tell() + extra;
            auto left = [&] { return end - std::min(end, in.tell()); };
            auto skipWithin = [&](uint64_t n) {
                if (n > left())
                    throw Refused{};
                in.skip(n);
            };
            if (left() < 4)
                throw Refused{};
            skipWithin(u32(in)); // layer mask data
            if (left() < 4)
                throw Refused{};
            skipWithin(u32(in)); // blending ranges
            if (left() < 1)
                throw Refused{};
            const unsigned length = in.get();
            if (length > left())
                throw Refused{};
            layer.name.resize(length);
            in.read(reinterpret_cast<unsigned char*>(layer.name.data()), length);
            const unsigned padded = (length + 1 + 3) / 4 * 4;
            skipWithin(std::min<uint64_t>(padded - length - 1, left()));
            // Additional layer information: signature, key, length, data.
            // 'luni' holds the name in full (UTF-16, a 4-byte count first).
            while (left() > 12) {
                u32(in);
                const uint32_t key = u32(in);
                const uint32_t size = u32(in);
                if (size > left())
                    break;
                if (key == 0x6C756E69u && size >= 4) {
                    const uint32_t units = u32(in);
                    if (units <= (size - 4) / 2) {
                        layer.unicode.resize(units);
                        for (uint32_t u = 0; u < units; ++u)
                            layer.unicode[u] = static_cast<char16_t>(u16(in));
                        in.skip(size - 4 - 2 * uint64_t(units));
                    } else {
                        in.skip(size - 4);
                    }
                    continue;
                }
                in.skip(size);
            }
            in.skip(left());
        }
        layers.push_back(std::move(layer));
    }
    return count;
}

std::unique_ptr<Image> PSD_DrawingImporter::NewImage(uint32_t w, uint32_t h) const
{
    auto image = std::make_unique<Image>(static_cast<int32_t>(w), static_cast<int32_t>(h));
    for (SDK_RGBA_Base<unsigned char>& p : image->pixels)
        p.alpha = 255;
    return image;
}

void PSD_DrawingImporter::materialise(Entry& entry) const
{
    if (entry.image || !fits(entry.width, entry.height))
        return;
    entry.image = NewImage(entry.width, entry.height);
    psd::SetOpacity(*entry.image, entry.opacity);
}

void PSD_DrawingImporter::readChannel(ibuf& in, const Layer& layer, Entry* entry, const Channel& channel, uint32_t w,
                                      uint32_t h)
{
    const uint64_t length = channel.length;
    if (length > in.remaining())
        throw Refused{};
    const uint64_t end = in.tell() + length;
    if (channel.id < 0 || !entry || length < 2) {
        in.skip(length);
        return;
    }
    const uint16_t compression = u16(in);
    if (length == 2)
        return;
    if (compression > 3)
        throw Refused{"a channel's compression is none that PSD files use"};
    const unsigned bps = m_depth == 16 ? 2 : 1;
    // ZIP and 16-bit samples go through a whole plane of samples; 8-bit raw
    // and PackBits rows straight into the pixels.
    const bool viaPlane = compression >= 2 || bps == 2;
    const PlaneKind plane = planeKind(static_cast<unsigned>(layer.channels.size()), m_mode, channel.id, 0);
    const uint64_t data = length - 2;
    Image* image = nullptr;
    if (plane.kind >= 0 && fits(w, h)) {
        // The pixels must come from the file: a channel too short to hold
        // them is damage, found before anything is allocated.
        const uint64_t samples = uint64_t(w) * bps;
        const uint64_t least = compression == 0 ? samples * h : 2 * uint64_t(h) + leastPackedBytes(samples, h);
        if (compression < 2 ? data < least : !zipCanHold(data, samples * h))
            throw Refused{"a channel holds fewer bytes than its pixels need"};
        if (!entry->image)
            entry->image = NewImage(w, h);
        entry->blank = false;
        image = entry->image.get();
        if (plane.resetAlpha)
            resetAlpha(image);
    }
    if (image && viaPlane) {
        // Only as many bytes as the plane could need are held: a length
        // beyond that is read no further (the rest is skipped below).
        const uint64_t rowBytes = uint64_t(w) * bps;
        const uint64_t most = compression == 0   ? rowBytes * h
                              : compression == 1 ? 2 * uint64_t(h) + h * (2 * rowBytes + 2)
                                                 : 2 * rowBytes * h + 65536;
        std::vector<unsigned char> stored(static_cast<size_t>(std::min(data, most)));
        in.read(stored.data(), stored.size());
        std::vector<unsigned char> samples;
        planeFromStored(stored, compression, w, h, bps, samples);
        putPlane(image, static_cast<psd::ChannelType>(plane.kind), samples.data(), w, h, bps);
    } else if (image) {
        std::vector<unsigned char> row;
        if (compression == 0) {
            rawPlane(in, image, static_cast<psd::ChannelType>(plane.kind), w, h, row);
        } else {
            std::vector<unsigned char> counts(size_t(h) * 2);
            in.read(counts.data(), counts.size());
            uint64_t sum = 0;
            for (uint32_t y = 0; y < h; ++y)
                sum += (unsigned(counts[2 * y]) << 8) | counts[2 * y + 1];
            if (2 * uint64_t(h) + sum > data)
                throw Refused{};
            packedPlane(in, image, static_cast<psd::ChannelType>(plane.kind), counts.data(), h, row);
        }
    }
    if (in.tell() > end)
        throw Refused{};
    in.skip(end - in.tell());
}

bool PSD_DrawingImporter::readLayers(ibuf& in, uint32_t sectionLength)
{
    const uint32_t infoLength = u32(in);
    if (infoLength == 0) {
        if (sectionLength < 4)
            throw Refused{};
        in.skip(sectionLength - 4);
        return false; // the composite is read instead
    }
    int64_t remaining = infoLength;
    std::vector<Layer> layers;
    readLayerInfo(in, remaining, layers);
    bool anyRead = false;
    for (const Layer& layer : layers) {
        if (m_factory && m_factory->CancelImport())
            throw Refused{"the import was cancelled"};
        const int64_t w = int64_t(layer.right) - layer.left;
        const int64_t h = int64_t(layer.bottom) - layer.top;
        Entry* entry = nullptr;
        if (w < 0 || h < 0)
            throw Refused{};
        if (w != 0 && h != 0) {
            if (!sideOk(uint64_t(w)) || !sideOk(uint64_t(h)))
                throw Refused{};
            Entry e;
            e.width = static_cast<uint32_t>(w);
            e.height = static_cast<uint32_t>(h);
            e.values = LayerValues(e.width, e.height, layer.left, layer.top, m_width, m_height);
            e.blank = true;
            e.name = layer.unicode.empty() ? nameOf(layer.name) : layer.unicode;
            m_images.push_back(std::move(e));
            entry = &m_images.back();
        }
        for (const Channel& channel : layer.channels) {
            remaining -= channel.length;
            if (channel.id >= 0 && entry && channel.length > 2)
                anyRead = true;
            readChannel(in, layer, entry, channel, entry ? entry->width : 0, entry ? entry->height : 0);
        }
        if (entry) {
            if (entry->image)
                psd::SetOpacity(*entry->image, layer.opacity);
            else
                entry->opacity = layer.opacity;
            if (layer.flags & 2)
                entry->visible = false;
        }
    }
    if (remaining < 0 || int64_t(sectionLength) - int64_t(infoLength) - 4 < 0)
        throw Refused{};
    in.skip(uint64_t(remaining));
    in.skip(uint64_t(sectionLength) - infoLength - 4);
    if (!anyRead)
        throw Refused{"none of its layers has pixels"};
    return true;
}

bool PSD_DrawingImporter::readComposite(ibuf& in, const Header& header)
{
    const uint32_t w = header.width, h = header.height;
    const uint16_t compression = u16(in);
    if (compression > 3)
        throw Refused{"the image's compression is none that PSD files use"};
    if (compression >= 2 || header.depth == 16)
        return readCompositePlanes(in, header, compression);
    const unsigned channels = header.channels;
    const unsigned planes = std::min(channels, 4u);
    Entry entry;
    entry.width = w;
    entry.height = h;
    entry.values = {0.0, 0.0, 1.0, 1.0};
    std::vector<unsigned char> counts;
    if (compression == 0) {
        if (uint64_t(planes) * w * h > in.remaining())
            throw Refused{};
    } else {
        const uint64_t countBytes = uint64_t(channels) * h * 2;
        if (countBytes + planes * leastPackedBytes(w, h) > in.remaining())
            throw Refused{};
        counts.resize(size_t(countBytes));
        in.read(counts.data(), counts.size());
        uint64_t sum = 0;
        for (size_t i = 0; i < size_t(planes) * h; ++i)
            sum += (unsigned(counts[2 * i]) << 8) | counts[2 * i + 1];
        if (sum > in.remaining())
            throw Refused{};
    }
    if (fits(w, h))
        entry.image = NewImage(w, h);
    std::vector<unsigned char> row;
    for (unsigned c = 0; c < planes; ++c) {
        const PlaneKind plane = planeKind(channels, m_mode, -1, c);
        if (plane.kind < 0)
            break;
        if (plane.resetAlpha)
            resetAlpha(entry.image.get());
        const auto kind = static_cast<psd::ChannelType>(plane.kind);
        if (compression == 0)
            rawPlane(in, entry.image.get(), kind, w, h, row);
        else
            packedPlane(in, entry.image.get(), kind, counts.data() + size_t(c) * h * 2, h, row);
    }
    m_images.push_back(std::move(entry));
    return true;
}

bool PSD_DrawingImporter::readCompositePlanes(ibuf& in, const Header& header, uint16_t compression)
{
    const uint32_t w = header.width, h = header.height;
    const unsigned bps = header.depth == 16 ? 2 : 1;
    const unsigned channels = header.channels;
    const unsigned planes = std::min(channels, 4u);
    const size_t rowBytes = size_t(w) * bps;
    const uint64_t planeBytes = uint64_t(rowBytes) * h;
    Entry entry;
    entry.width = w;
    entry.height = h;
    entry.values = {0.0, 0.0, 1.0, 1.0};
    const char* cut = "the file ends before its image does";
    std::vector<unsigned char> counts;
    std::vector<unsigned char> zipped;
    if (compression == 0) {
        if (planes * planeBytes > in.remaining())
            throw Refused{cut};
    } else if (compression == 1) {
        const uint64_t countBytes = uint64_t(channels) * h * 2;
        if (countBytes + planes * leastPackedBytes(rowBytes, h) > in.remaining())
            throw Refused{cut};
        counts.resize(size_t(countBytes));
        in.read(counts.data(), counts.size());
    } else if (!zipCanHold(in.remaining(), planes * planeBytes)) {
        throw Refused{cut};
    }
    if (!fits(w, h)) {
        m_images.push_back(std::move(entry));
        return true;
    }
    entry.image = NewImage(w, h);
    std::vector<unsigned char> samples;
    if (compression >= 2) {
        // ZIP never needs much more than the data it unpacks to.
        zipped.resize(static_cast<size_t>(std::min<uint64_t>(in.remaining(), 2 * planes * planeBytes + 65536)));
        in.read(zipped.data(), zipped.size());
        samples.resize(size_t(planes * planeBytes));
        if (!inflateInto(zipped.data(), zipped.size(), samples))
            throw Refused{"the image's ZIP data does not unpack to its pixels"};
        zipped.clear();
    }
    std::vector<unsigned char> plane(static_cast<size_t>(planeBytes));
    std::vector<unsigned char> row;
    for (unsigned c = 0; c < planes; ++c) {
        const PlaneKind kind = planeKind(channels, m_mode, -1, c);
        if (kind.kind < 0)
            break;
        if (kind.resetAlpha)
            resetAlpha(entry.image.get());
        if (compression == 0) {
            in.read(plane.data(), plane.size());
        } else if (compression == 1) {
            std::fill(plane.begin(), plane.end(), 0);
            for (uint32_t y = 0; y < h; ++y) {
                const size_t at = (size_t(c) * h + y) * 2;
                const size_t count = (size_t(counts[at]) << 8) | counts[at + 1];
                row.resize(count);
                in.read(row.data(), count);
                unpackBytes(row.data(), count, plane.data() + rowBytes * y, rowBytes);
            }
        } else {
            std::memcpy(plane.data(), samples.data() + size_t(c) * planeBytes, plane.size());
            if (compression == 3)
                unpredict(plane, w, h, bps);
        }
        putPlane(entry.image.get(), static_cast<psd::ChannelType>(kind.kind), plane.data(), w, h, bps);
    }
    m_images.push_back(std::move(entry));
    return true;
}

bool PSD_DrawingImporter::read(const SDK_FileSpec& file, bool keepLayers)
{
    ClearBitmapList();
    m_reason.clear();
    ibuf in(file);
    if (!in.opened())
        return false;
    try {
        Header header;
        if (!readHeader(in, header)) {
            m_reason = in.size() == 0 ? "the file is empty" : "the file ends inside its header";
            return false;
        }
        if (const char* why = notADocument(header)) {
            m_reason = why;
            return false;
        }
        if (!supported(header)) {
            m_reason = "its colour mode or bit depth is not read (8- or 16-bit grey, RGB or multichannel are)";
            return false;
        }
        const unsigned needed = header.mode == kRGB ? 3 : 1;
        if (!sideOk(header.width) || !sideOk(header.height)) {
            m_reason = "its width or height is 0 or above 30000";
            return false;
        }
        if (header.channels < needed) {
            m_reason = "it has fewer channels than its colour mode needs";
            return false;
        }
        m_width = header.width;
        m_height = header.height;
        m_mode = header.mode;
        m_depth = header.depth;
        in.skip(u32(in)); // colour mode data
        in.skip(u32(in)); // image resources
        const uint32_t section = u32(in);
        if (section == 0 || !keepLayers) {
            in.skip(section);
            return readComposite(in, header);
        }
        if (readLayers(in, section))
            return true;
        return readComposite(in, header);
    } catch (int) {
        m_reason = "the file ends before its data does";
        return false;
    } catch (const Refused& refused) {
        m_reason = refused.why;
        return false;
    } catch (const std::bad_alloc&) {
        m_reason = "there is not enough memory for its images";
        return false;
    }
}

int32_t PSD_DrawingImporter::Import(const SDK_FileSpec& file, SDK_BitmapFactory& factory, bool keepLayers)
{
    m_factory = &factory;
    if (!read(file, keepLayers)) {
        ClearBitmapList();
        m_factory = nullptr;
        return 0;
    }
    try {
        for (Entry& entry : m_images) {
            if (factory.CancelImport()) {
                m_factory = nullptr;
                return 0;
            }
            if (!fits(entry.width, entry.height))
                continue;
            // An image no channel painted is made only now, one at a time.
            const bool made = !entry.image;
            materialise(entry);
            // A layer is named as in the file; an unnamed one after the file.
            std::u16string name = entry.name;
            name.push_back(u'\0');
            factory.AddBitmap(entry.name.empty() ? file.path : reinterpret_cast<const unsigned short*>(name.data()),
                              static_cast<int>(entry.width), static_cast<int>(entry.height),
                              entry.values, entry.visible, entry.image->pixels.data());
            if (made)
                entry.image.reset();
        }
    } catch (const std::bad_alloc&) {
        // No memory for an image's pixels: the file fails as one that cannot be read.
        ClearBitmapList();
        m_factory = nullptr;
        return 0;
    }
    const int32_t count = static_cast<int32_t>(m_images.size());
    ClearBitmapList();
    m_factory = nullptr;
    return count;
}
