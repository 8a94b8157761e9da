#pragma once
// Bitmap characters: JPEG bitmaps in the three SWF forms (DefineBits over the
// movie's shared JPEG tables, DefineBitsJPEG2, DefineBitsJPEG3 with a
// zlib-compressed alpha channel) and lossless bitmaps (DefineBitsLossless and
// DefineBitsLossless2). Each keeps its tag data as stored after the id, so
// what is read is written back byte for byte.

#include <cstdint>
#include <vector>

class flaDump;
class flaRead;
class flaMovie;

class flaBitsBase {
public:
    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    unsigned int GetCostCode() const { return m_costCode; }
    void SetCostCode(unsigned int code) { m_costCode = code; }

protected:
    int32_t m_id = -1; // -1 until the movie numbers it
    unsigned int m_costCode = 0;
};

class flaBitsJpegBase : public flaBitsBase {
public:
    // What a decoder needs: the JPEG stream and the compressed alpha bytes.
    // A stream built for the caller (owned) is freed by the destructor;
    // otherwise the pointers stay valid while the bitmap lives.
    struct JPEGData {
        JPEGData() = default;
        ~JPEGData() { Release(); }
        JPEGData(const JPEGData&) = delete;
        JPEGData& operator=(const JPEGData&) = delete;
        void Release();

        uint32_t jpegLength = 0;
        bool owned = false;
        const unsigned char* jpeg = nullptr;
        const unsigned char* alpha = nullptr;
        uint32_t alphaLength = 0;
    };

    flaBitsJpegBase() = default;
    // Takes ownership of `data` (allocated with new[]): the tag data after the id.
    flaBitsJpegBase(unsigned int costCode, char* data, unsigned int length);
    virtual ~flaBitsJpegBase();
    flaBitsJpegBase(const flaBitsJpegBase&) = delete;
    flaBitsJpegBase& operator=(const flaBitsJpegBase&) = delete;

    virtual void DumpInFile(flaDump& dump) const = 0;
    // False (and `data` empty) when the tag data cannot give a stream.
    virtual bool InitJpegData(JPEGData& data) const = 0;

    // The 16-bit id; the rest of the tag becomes the data.
    void ReadFromFile(flaRead& reader);
    // Under the bitmap's cost code: the long header word, data length + 2, id, data.
    void DumpInFileBase(flaDump& dump, unsigned short headerWord) const;

    uint32_t GetDataLength() const { return m_length; }
    const unsigned char* GetData() const { return m_data; }

protected:
    uint32_t m_length = 0;
    unsigned char* m_data = nullptr;
};

// DefineBits: a JPEG image that uses the movie's JPEG tables.
class flaBitsJpeg : public flaBitsJpegBase {
public:
    static constexpr unsigned short kHeader = 0x01BF;
    explicit flaBitsJpeg(const flaMovie& movie) : m_movie(&movie) {}
    flaBitsJpeg(const flaMovie& movie, unsigned int costCode, char* data, unsigned int length)
        : flaBitsJpegBase(costCode, data, length), m_movie(&movie) {}
    void DumpInFile(flaDump& dump) const override { DumpInFileBase(dump, kHeader); }
    // The tables without their end-of-image marker, then the data without its
    // start-of-image marker; refused when the movie has no tables.
    bool InitJpegData(JPEGData& data) const override;

private:
    const flaMovie* m_movie;
};

// DefineBitsJPEG2: a complete JPEG stream, maybe behind FF D9 FF D8, or the
// tables and the image as two streams back to back (given joined as one).
class flaBitsJpeg2 : public flaBitsJpegBase {
public:
    static constexpr unsigned short kHeader = 0x057F;
    flaBitsJpeg2() = default;
    flaBitsJpeg2(unsigned int costCode, char* data, unsigned int length) : flaBitsJpegBase(costCode, data, length) {}
    // The exporter's form: the marker bytes FF D9 FF D8, then the stream.
    static flaBitsJpeg2* FromJpeg(unsigned int costCode, const unsigned char* jpeg, uint32_t length);
    void DumpInFile(flaDump& dump) const override { DumpInFileBase(dump, kHeader); }
    bool InitJpegData(JPEGData& data) const override;
};

// DefineBitsJPEG3: a 32-bit offset n, n bytes of JPEG stream, then the alpha
// channel compressed with zlib.
class flaBitsJpeg3 : public flaBitsJpegBase {
public:
    static constexpr unsigned short kHeader = 0x08FF;
    flaBitsJpeg3() = default;
    flaBitsJpeg3(unsigned int costCode, char* data, unsigned int length) : flaBitsJpegBase(costCode, data, length) {}
    // The exporter's form from the stream and one 8-bit alpha value per
    // pixel; null when zlib fails.
    static flaBitsJpeg3* FromJpeg(unsigned int costCode, const unsigned char* jpeg, uint32_t length,
                                  const unsigned char* alpha, uint32_t pixelCount);
    void DumpInFile(flaDump& dump) const override { DumpInFileBase(dump, kHeader); }
    // Refused when the offset reaches past the data.
    bool InitJpegData(JPEGData& data) const override;
};

// DefineBitsLossless (20) and DefineBitsLossless2 (36): format 3 colour-mapped
// (with a table of `count` entries), 4 15-bit, 5 32-bit; the zlib data as stored.
class flaBitsLosslessBase : public flaBitsBase {
public:
    flaBitsLosslessBase() = default;
    ~flaBitsLosslessBase() { delete[] m_data; }
    flaBitsLosslessBase(const flaBitsLosslessBase&) = delete;
    flaBitsLosslessBase& operator=(const flaBitsLosslessBase&) = delete;

    void ReadFromFile(flaRead& reader);
    // Takes ownership of `data` (allocated with new[]).
    void SetBitmap(unsigned char format, uint16_t width, uint16_t height, uint32_t colourCount, unsigned char* data,
                   uint32_t length);

    unsigned char GetFormat() const { return m_format; }
    uint16_t GetWidth() const { return m_width; }
    uint16_t GetHeight() const { return m_height; }
    uint32_t GetColourCount() const { return m_count; }
    uint32_t GetDataLength() const { return m_length; }
    const unsigned char* GetData() const { return m_data; }

protected:
    void dump(flaDump& dump, unsigned short headerWord) const;

    unsigned char m_format = 5;
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    uint32_t m_count = 1; // the stored table size plus one for format 3, else 1
    uint32_t m_length = 0;
    unsigned char* m_data = nullptr;
};

class flaBitsLossless : public flaBitsLosslessBase {
public:
    static constexpr unsigned short kHeader = 0x053F;
    void DumpInFile(flaDump& d) const { dump(d, kHeader); }
};

class flaBitsLossless2 : public flaBitsLosslessBase {
public:
    static constexpr unsigned short kHeader = 0x093F;
    void DumpInFile(flaDump& d) const { dump(d, kHeader); }
};

// The movie's JPEG bitmaps, owned, in order of addition.
class flaJPEGContainer : public std::vector<flaBitsJpegBase*> {
public:
    flaJPEGContainer() = default;
    ~flaJPEGContainer();
    flaJPEGContainer(const flaJPEGContainer&) = delete;
    flaJPEGContainer& operator=(const flaJPEGContainer&) = delete;
    // The first with that id, or null.
    flaBitsJpegBase* Find(unsigned int id) const;
};

using flaBitsLosslessList = std::vector<flaBitsLossless*>;
using flaBitsLossless2List = std::vector<flaBitsLossless2*>;
