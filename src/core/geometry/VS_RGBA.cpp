/*
 * Converts between Qt colours, the 4-byte device colour and the colour word, darkens images, and
 * wraps integers as canvas object ids. The conversions only shift and mask, and none of them
 * carries alpha across.
 */
#include "core/geometry/VS_RGBA.h"

#include <QColor>
#include <QImage>

VS_RGBA::VS_RGBA(unsigned long colorWord)
    : red(colorWord & 0xFF), green((colorWord >> 8) & 0xFF), blue((colorWord >> 16) & 0xFF), alpha(255)
{
}

VS_RGBA QColorToVS_RGBA(const QColor& c)
{
    // The alpha of c is ignored: a half-transparent colour comes out opaque.
    return VS_RGBA(static_cast<unsigned char>(c.red()), static_cast<unsigned char>(c.green()),
                   static_cast<unsigned char>(c.blue()), 255);
}

unsigned long QColorToCOLORREF(const QColor& c)
{
    return (unsigned long)(c.red() & 0xFF) | (unsigned long)(c.green() & 0xFF) << 8 |
           (unsigned long)(c.blue() & 0xFF) << 16;
}

QColor COLORREFToQColor(unsigned long colorWord)
{
    return QColor(int(colorWord & 0xFF), int((colorWord >> 8) & 0xFF), int((colorWord >> 16) & 0xFF));
}

unsigned long QRgbToCOLORREF(const unsigned int& rgb)
{
    // Red and blue change places while green already sits in bits 8 to 15: 0xFF102030 gives
    // 0x302010.
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

void GUT_DarkenImage(QImage& image)
{
    if (image.isNull())
        return;
    const QImage::Format original = image.format();
    // 32-bit pixels are halved in place (halving premultiplied channels keeps
    // them valid); other formats go through 32-bit ARGB and back.
    const bool direct = original == QImage::Format_ARGB32 || original == QImage::Format_RGB32 ||
                        original == QImage::Format_ARGB32_Premultiplied;
    // The copy shares its pixels with image until scanLine detaches it, so image changes only at
    // the final assignment.
    QImage work = direct ? image : image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < work.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(work.scanLine(y));
        for (int x = 0; x < work.width(); ++x) {
            const QRgb p = line[x];
            // The shift drops each channel's low bit into the top of the channel below, and the
            // mask clears it there: 0xFF8101FF becomes 0xFF40007F.
            line[x] = (p & 0xFF000000u) | ((p >> 1) & 0x007F7F7Fu);
        }
    }
    if (!direct)
        image = work.convertToFormat(original);
    else
        image = work;
}

int VS_CanvasObjIdFriend::_iGlobalId = 0;

VS_CanvasObjId VS_CanvasObjIdFriend::CreateCanvasObjId(int id)
{
    VS_CanvasObjId r;
    r.m_id = id;
    return r;
}

int VS_CanvasObjIdFriend::GetId(const VS_CanvasObjId& id)
{
    return id.m_id;
}

int VS_CanvasObjIdFriend::GetUniqueId()
{
    return ++_iGlobalId;
}
