#pragma once
// A predefined timeline icon as a pixmap, loaded from the resource folder once
// per id and shared. An unknown id or a missing file gives a null pixmap.

#include "timeline/toolkit/TL_Bitmap.h"

#include <QPixmap>

class TL_BitmapQT : public TL_BitmapImplementation {
public:
    explicit TL_BitmapQT(Predefined id);
    int GetWidth() const override { return m_pixmap.width(); }
    int GetHeight() const override { return m_pixmap.height(); }
    const QPixmap& GetPixmap() const { return m_pixmap; }

    // The resource path of an id ("" when unknown), and whether it is drawn disabled.
    static const char* GetResourceName(Predefined id, bool* disabled = nullptr);

private:
    QPixmap m_pixmap;
};
