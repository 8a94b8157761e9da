#pragma once
// The built-in layered-image reader: 8- and 16-bit grayscale, RGB and
// multichannel PSD documents (big-endian; 16-bit samples are brought down to
// 8 bits), read either layer by layer, each layer an image placed relative
// to the document and named as the layer is, or as the flattened composite.
// Channels may be raw, PackBits or ZIP (with or without prediction). It is a
// bitmap importer like any plug-in's, but made directly by its users.
//
// The file is untrusted. The reader refuses, instead of decoding:
// - a document or a non-empty layer rectangle whose width or height is not
//   within 1..30000 (an empty layer rectangle stays a group marker);
// - a document with fewer channels than its colour mode needs;
// - a signature other than "8BPS" or a version other than 1 (PSB files,
//   version 2, are not read);
// - ZIP data that does not unpack to exactly its plane's size;
// - channel data that does not fit its declared length or the file.
// Sizes are computed in 64 bits and compared with the maximum image size
// before anything is allocated; an image at or above the maximum is walked
// but never given pixels, and every count-driven allocation is first checked
// against the bytes left in the file. PackBits values beyond the row are
// dropped: nothing is written outside an image.

#include "import/sdk/SDK_Importer.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace psd {

// Where a decoded byte goes.
enum ChannelType { kRed = 0, kGreen = 1, kBlue = 2, kAlpha = 3, kGray = 4 };

// Reading past the end (of the file, or of the part being read) throws this.
constexpr int kEndOfData = -1;

// An input stream over one file, big-endian reads, buffered.
class ibuf {
public:
    explicit ibuf(const SDK_FileSpec& file);
    ~ibuf();
    ibuf(const ibuf&) = delete;
    ibuf& operator=(const ibuf&) = delete;

    bool opened() const { return m_file != nullptr; }
    uint64_t size() const { return m_size; }
    uint64_t tell() const { return m_pos; }
    uint64_t remaining() const { return m_size - m_pos; }
    // Moves on by n bytes; throws when that passes the end.
    void skip(uint64_t n);
    // Fills out with n bytes; throws when the file holds fewer.
    void read(unsigned char* out, size_t n);
    unsigned char get();

private:
    void refill();

    std::FILE* m_file = nullptr;
    uint64_t m_size = 0;
    uint64_t m_pos = 0; // of the next byte handed out
    std::vector<unsigned char> m_buffer;
    size_t m_at = 0;
    size_t m_have = 0;
};

ibuf& operator>>(ibuf& in, unsigned char& v);
ibuf& operator>>(ibuf& in, signed char& v);
ibuf& operator>>(ibuf& in, unsigned short& v);
ibuf& operator>>(ibuf& in, unsigned long& v); // 4 bytes

// A bounded view of bytes already in memory (one channel's data).
struct span {
    const unsigned char* data;
    size_t size;
    size_t at;
    unsigned char get()
    {
        if (at >= size)
            throw kEndOfData;
        return data[at++];
    }
};

// Decodes one PackBits row of count bytes from in into the channel of the
// image's row (image may be null: the bytes are only consumed).
void decompressLine(span& in, SDK_Image_Base<unsigned char>* image, int row, ChannelType channel, unsigned count);
// Scales every pixel's alpha by opacity / 255.
void SetOpacity(SDK_Image_Base<unsigned char>& image, unsigned char opacity);

} // namespace psd

class PSD_DrawingImporter : public SDK_BitmapImporter {
public:
    enum { ScaleOffsetValueNumber = 4 };
    // Colour modes read.
    enum Mode : uint16_t { kGrayscale = 1, kRGB = 3, kMultichannel = 7 };
    // Largest accepted width or height of a document or layer.
    static constexpr uint32_t kMaxSide = 30000;

    struct Header {
        uint32_t signature = 0;
        uint16_t version = 0;
        uint16_t channels = 0;
        uint32_t height = 0;
        uint32_t width = 0;
        uint16_t depth = 0;
        uint16_t mode = 0;
    };
    struct Channel {
        int16_t id = 0; // mapped: 0..3 read, negative skipped
        uint32_t length = 0;
    };
    struct Layer {
        int32_t top = 0, left = 0, bottom = 0, right = 0;
        std::vector<Channel> channels;
        uint32_t blendSignature = 0, blendKey = 0;
        uint8_t opacity = 255, clipping = 0, flags = 0;
        std::string name;      // the Pascal name, as stored
        std::u16string unicode; // the 'luni' block's name, when there is one
    };
    // One image read: its pixels (null when it reached the maximum size, or
    // while it is still plain opaque black: made when handed over), its size,
    // its placement values and visibility.
    struct Entry {
        std::unique_ptr<SDK_Image_Base<unsigned char>> image;
        uint32_t width = 0, height = 0;
        std::vector<double> values;
        bool visible = true;
        // No channel gave it pixels: opaque black with the layer's opacity.
        bool blank = false;
        uint8_t opacity = 255;
        // The layer's name (empty for the composite or an unnamed layer).
        std::u16string name;
    };

    explicit PSD_DrawingImporter(unsigned long maxImageBytes);
    ~PSD_DrawingImporter() override;
    // The one the plug-in host lists among the bitmap importers' filters.
    static PSD_DrawingImporter& BuiltIn();
    PSD_DrawingImporter(const PSD_DrawingImporter&) = delete;
    PSD_DrawingImporter& operator=(const PSD_DrawingImporter&) = delete;

    int32_t Import(const SDK_FileSpec& file, SDK_BitmapFactory& factory, bool keepLayers) override;
    const char* GetFileDescription() override { return "PSD File"; }
    int32_t GetNumFileExtensions() override { return 1; }
    const char* GetExtension(int) override { return "psd"; }

    // Reads the header only: supportedMode tells whether the mode and depth
    // are read; true when they are and the image (4 bytes a pixel) is below
    // the maximum size. An unreadable header leaves supportedMode alone.
    bool IsSizeOkAndSupportedMode(const SDK_FileSpec& file, bool& supportedMode);

    // The reading step of Import: fills the image list.
    bool read(const SDK_FileSpec& file, bool keepLayers);
    // Why the last header check or read refused the file, for the user;
    // empty when it did not, or the file could not be opened.
    const std::string& GetReason() const { return m_reason; }
    void ClearBitmapList() { m_images.clear(); }

    const std::vector<Entry>& GetImages() const { return m_images; }
    uint32_t GetDocumentWidth() const { return m_width; }
    uint32_t GetDocumentHeight() const { return m_height; }
    unsigned long GetMaxImageBytes() const { return m_maxBytes; }

    // The placement of a layer of width w and height h at left, top in a
    // document dw x dh: x offset, y offset, x scale, y scale.
    static std::vector<double> LayerValues(uint32_t w, uint32_t h, int32_t left, int32_t top, uint32_t dw,
                                           uint32_t dh);
    // Whether an image of w x h pixels (4 bytes each) is below the maximum.
    bool fits(uint64_t w, uint64_t h) const { return w * h * 4 < m_maxBytes; }

    static bool readHeader(psd::ibuf& in, Header& header);
    static int readLayerInfo(psd::ibuf& in, int64_t& remaining, std::vector<Layer>& layers);

protected:
    // Every image's pixels come from here: w x h of opaque black. Throws
    // std::bad_alloc when memory runs out, which Import turns into a failed read.
    virtual std::unique_ptr<SDK_Image_Base<unsigned char>> NewImage(uint32_t w, uint32_t h) const;

private:
    bool readLayers(psd::ibuf& in, uint32_t sectionLength);
    bool readComposite(psd::ibuf& in, const Header& header);
    // A composite of 16-bit samples or in ZIP, through whole planes.
    bool readCompositePlanes(psd::ibuf& in, const Header& header, uint16_t compression);
    // One layer channel, confined to its data length.
    void readChannel(psd::ibuf& in, const Layer& layer, Entry* entry, const Channel& channel, uint32_t w, uint32_t h);
    // Gives entry its pixels (opaque black) when it fits and has none yet.
    void materialise(Entry& entry) const;

    SDK_BitmapFactory* m_factory = nullptr;
    std::vector<Entry> m_images;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint16_t m_mode = 0;
    uint16_t m_depth = 8;
    unsigned long m_maxBytes;
    std::string m_reason;
};
