/*
 * Looks up page, camera view and printer sizes in one table indexed by the format's enum value,
 * and swaps width and height for landscape. An object keeps its format, its orientation and the
 * size derived from both, which each setter computes again. Display names and template paths come
 * from switches instead, so a format that gains either must be added there too.
 */
#include "core/geometry/UT_PageFormat.h"

#include <QCoreApplication>

namespace {

struct FormatRow {
    int width, height;             // portrait, millimetres
    int viewWidth, viewHeight;     // camera view, portrait
    QPageSize::PageSizeId printer;
};

// Rows stand in the order of eFormat, because the enum value is the index: eA4 is 6 and picks the
// seventh row, 210 x 297.
const FormatRow kFormats[] = {
    {216, 356, 640, 823, QPageSize::Legal},
    {216, 279, 640, 823, QPageSize::Letter},
    {841, 1189, 640, 823, QPageSize::A0},
    {594, 841, 640, 823, QPageSize::A1},
    {420, 594, 640, 823, QPageSize::A2},
    {297, 420, 640, 823, QPageSize::A3},
    {210, 297, 622, 888, QPageSize::A4},
    {148, 210, 640, 823, QPageSize::A5},
    {200, 75, 640, 823, QPageSize::Custom},
};

// Returns null for a value outside the table, so callers test the result before using it.
const FormatRow* Row(UT_PageFormat::eFormat format)
{
    const int i = static_cast<int>(format);
    if (i < 0 || i >= int(sizeof kFormats / sizeof kFormats[0]))
        return nullptr;
    return &kFormats[i];
}

QSize Oriented(int w, int h, UT_PageFormat::eOrientation orientation)
{
    // Any value other than eLandscape gives portrait. A4 in landscape becomes 297 x 210.
    return orientation == UT_PageFormat::eLandscape ? QSize(h, w) : QSize(w, h);
}

UT_String Translated(const char* text)
{
    // Qt finds a translation by this context together with the source text; changing either loses
    // the existing translation and shows the source text.
    return UT_String(QCoreApplication::translate("UT_PageFormat", text));
}

} // namespace

UT_PageFormat::UT_PageFormat(eFormat format, eOrientation orientation)
    : m_format(format), m_orientation(orientation), m_size(sizeFor(format, orientation))
{
}

void UT_PageFormat::setFormat(eFormat format)
{
    m_format = format;
    m_size = sizeFor(m_format, m_orientation);
}

void UT_PageFormat::setOrientation(eOrientation orientation)
{
    m_orientation = orientation;
    m_size = sizeFor(m_format, m_orientation);
}

QSize UT_PageFormat::sizeFor(eFormat format, eOrientation orientation)
{
    const FormatRow* r = Row(format);
    return r ? Oriented(r->width, r->height, orientation) : QSize(0, 0);
}

QSize UT_PageFormat::sizeForCameraView(eFormat format, eOrientation orientation)
{
    const FormatRow* r = Row(format);
    return r ? Oriented(r->viewWidth, r->viewHeight, orientation) : QSize(0, 0);
}

QPageSize::PageSizeId UT_PageFormat::getQTformat() const
{
    const FormatRow* r = Row(m_format);
    return r ? r->printer : QPageSize::Letter;
}

UT_String UT_PageFormat::getPageFormatText(eFormat format)
{
    switch (format) {
    case eA4:
        return Translated("A4");
    case eLetter:
        return Translated("Letter");
    default:
        return UT_String();
    }
}

UT_String UT_PageFormat::getPageFormatText(eFormat format, eOrientation orientation)
{
    return getPageFormatText(format) + " - " +
           Translated(orientation == eLandscape ? "Landscape" : "Portrait");
}

const std::vector<UT_PageFormat::eFormat>& UT_PageFormat::getList()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<eFormat> list = {eLetter, eA4};
    return list;
}

std::string UT_PageFormat::getDefaultPagePath() const
{
    const bool landscape = m_orientation == eLandscape;
    switch (m_format) {
    case eLetter:
        return landscape ? "Templates/Pages/LetterLandscape.tpo" : "Templates/Pages/LetterPortrait.tpo";
    case eA4:
        return landscape ? "Templates/Pages/A4Landscape.tpo" : "Templates/Pages/A4Portrait.tpo";
    default:
        return std::string();
    }
}
