#pragma once
// Paper formats and orientations: the page size in millimetres, the size the
// camera view uses for the page, the toolkit's printer page size, a display
// text and the page template a new page of the format starts from.

#include "core/strings/UT_String.h"

#include <QPageSize>
#include <QSize>
#include <string>
#include <vector>

class UT_PageFormat {
public:
    enum eFormat : int {
        eLegal = 0,
        eLetter = 1,
        eA0 = 2,
        eA1 = 3,
        eA2 = 4,
        eA3 = 5,
        eA4 = 6,
        eA5 = 7,
        eCustom = 8,
    };
    enum eOrientation : int { ePortrait = 0, eLandscape = 1 };

    UT_PageFormat(eFormat format, eOrientation orientation);
    virtual ~UT_PageFormat() = default;

    eFormat format() const { return m_format; }
    eOrientation orientation() const { return m_orientation; }
    // Width and height in millimetres.
    QSize size() const { return m_size; }

    void setFormat(eFormat format);
    void setOrientation(eOrientation orientation);

    // 0 x 0 for a value outside the table.
    static QSize sizeFor(eFormat format, eOrientation orientation);
    static QSize sizeForCameraView(eFormat format, eOrientation orientation);
    // The toolkit's printer page size; Letter for a value outside the table.
    QPageSize::PageSizeId getQTformat() const;

    // The translated name ("A4", "Letter"), empty for the formats without one.
    static UT_String getPageFormatText(eFormat format);
    // The name, " - " and the translated orientation.
    static UT_String getPageFormatText(eFormat format, eOrientation orientation);
    // The formats offered to the user: Letter, A4.
    static const std::vector<eFormat>& getList();
    // The page template of the format, relative to the resource folder; empty
    // for a format without one.
    std::string getDefaultPagePath() const;

private:
    eFormat m_format;
    eOrientation m_orientation;
    QSize m_size;
};
