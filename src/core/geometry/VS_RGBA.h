#pragma once
// The 4-byte device colour and the conversions between the toolkit's colours
// and the colour word, which holds red in bits 0 to 7, green in 8 to 15 and
// blue in 16 to 23.

class QColor;
class QImage;

struct VS_RGBA {
    VS_RGBA() = default;
    VS_RGBA(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
        : red(r), green(g), blue(b), alpha(a) {}
    // Opaque colour of a colour word.
    explicit VS_RGBA(unsigned long colorWord);

    bool operator==(const VS_RGBA& o) const
    {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
    bool operator!=(const VS_RGBA& o) const { return !(*this == o); }

    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
    unsigned char alpha = 0;
};

VS_RGBA QColorToVS_RGBA(const QColor& c);
unsigned long QColorToCOLORREF(const QColor& c);
QColor COLORREFToQColor(unsigned long colorWord);
// From the toolkit's 0xAARRGGBB word; alpha is dropped.
unsigned long QRgbToCOLORREF(const unsigned int& rgb);

// Halves red, green and blue of every pixel, keeping alpha.
void GUT_DarkenImage(QImage& image);

// The integer ids of cached canvas objects.
class VS_CanvasObjId {
public:
    bool operator==(const VS_CanvasObjId& o) const { return m_id == o.m_id; }
    bool operator!=(const VS_CanvasObjId& o) const { return m_id != o.m_id; }

private:
    friend class VS_CanvasObjIdFriend;
    int m_id = 0;
};

class VS_CanvasObjIdFriend {
public:
    static VS_CanvasObjId CreateCanvasObjId(int id);
    static int GetId(const VS_CanvasObjId& id);
    // The next process-wide id; the first is 1.
    static int GetUniqueId();

    static int _iGlobalId;
};
