#pragma once
// The value types of the SWF library: the placement matrix, the colour
// transform, the bounding box and the owned byte buffer.

#include <cstdint>
#include <stdexcept>

class flaDump;
class flaRead;

// Maps a point as x' = a·x + c·y + tx, y' = b·x + d·y + ty. a and d are the
// SWF scales, b and c its rotate-skew terms; tx and ty are in model units
// (1 = the frame's width).
class flaMatrix {
public:
    flaMatrix() = default;
    flaMatrix(float a, float b, float c, float d, float tx, float ty)
        : a(a), b(b), c(c), d(d), tx(tx), ty(ty) {}

    // This becomes the product that applies m first and then n; either may be
    // this matrix itself.
    void Multiply(const flaMatrix& m, const flaMatrix& n);

    // Bit for bit: 0.0 and -0.0 differ, so a placement that moved by a sign
    // still counts as moved.
    bool operator==(const flaMatrix& other) const;
    bool operator!=(const flaMatrix& other) const { return !(*this == other); }

    // The MATRIX record: 16.16 terms, translation in twips through the
    // reader's (or writer's) scale.
    void ReadFromFile(flaRead& reader);
    void DumpInFile(flaDump& dump) const;

    static flaMatrix Translation(float tx, float ty) { return flaMatrix(1, 0, 0, 1, tx, ty); }

    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

// Multiply terms in 8.8 fixed point (256 = 1.0) and add terms; each group is
// present only when its flag is set.
class flaColorXForm {
public:
    flaColorXForm() = default;
    flaColorXForm(short redMult, short greenMult, short blueMult, short alphaMult,
                  short redAdd, short greenAdd, short blueAdd, short alphaAdd);

    void Reset() { hasMult = false; hasAdd = false; }
    void ReadFromFile(flaRead& reader, bool withAlpha);
    // CXFORMWITHALPHA: the add and multiply flags, a 4-bit width for the
    // present terms (2 when all are 0), the terms; not padded. Terms beyond
    // what 15 signed bits hold are clamped, so the width always fits its field.
    void DumpInFile(flaDump& dump) const;
    bool Equal(const flaColorXForm& other) const;
    // This (the outer transform) becomes the one applying `inner` first.
    void Compose(const flaColorXForm& inner);

    bool hasMult = false;
    bool hasAdd = false;
    short mult[4] = {256, 256, 256, 256}; // red, green, blue, alpha
    short add[4] = {0, 0, 0, 0};
};

class flaBoundingBox {
public:
    void SetBounds(double minX, double maxX, double minY, double maxY)
    {
        m_minX = minX;
        m_maxX = maxX;
        m_minY = minY;
        m_maxY = maxY;
    }
    double MinX() const { return m_minX; }
    double MaxX() const { return m_maxX; }
    double MinY() const { return m_minY; }
    double MaxY() const { return m_maxY; }

private:
    double m_minX = 999999999, m_maxX = -999999999, m_minY = 999999999, m_maxY = -999999999;
};

// An owned byte array (a sound block, tag data).
class flaBuffer {
public:
    flaBuffer() = default;
    ~flaBuffer() { delete[] m_data; }
    flaBuffer(const flaBuffer&) = delete;
    flaBuffer& operator=(const flaBuffer&) = delete;

    // Takes ownership of `data` (allocated with new[]).
    void SetData(unsigned char* data, uint32_t length)
    {
        if (data != m_data)
            delete[] m_data;
        m_data = data;
        m_length = data ? length : 0;
    }
    const unsigned char* GetData() const { return m_data; }
    uint32_t GetLength() const { return m_length; }

    int32_t sampleCount = 0;
    int32_t seekSamples = 0;

private:
    unsigned char* m_data = nullptr;
    uint32_t m_length = 0;
};

// A movie the file format cannot hold as it is: a count or an offset past
// the field the format gives it. The writer stops with it before a byte of
// the file is written, so no wrapped value ever reaches a file.
class flaFormatLimit : public std::runtime_error {
public:
    enum Kind {
        kFrameCount,       // the movie's frames (16-bit header field)
        kSpriteFrameCount, // a sprite's frames (16-bit field)
        kTextOffset,       // a text record's offset from its text's origin, in twips (signed 16-bit field)
    };
    flaFormatLimit(Kind kind, long long value, long long limit)
        : std::runtime_error("an SWF field limit is exceeded"), m_kind(kind), m_value(value), m_limit(limit)
    {
    }
    Kind GetKind() const { return m_kind; }
    long long GetValue() const { return m_value; }
    long long GetLimit() const { return m_limit; }

private:
    Kind m_kind;
    long long m_value;
    long long m_limit;
};
