#pragma once
// A predefined timeline icon as a pixmap. Each id's image is read from the
// resource folder the first time a bitmap of that id is made and then stays
// in a process-wide cache, shared by every bitmap of the id. A file that
// cannot be read gives a 0 x 0 pixmap, cached the same way.

#include "core/strings/UT_String.h"
#include "timeline/toolkit/TL_Bitmap.h"

#include <QBitmap>
#include <QPixmap>

class TL_BitmapQT : public TL_BitmapImplementation {
public:
    explicit TL_BitmapQT(Predefined id);
    int GetWidth() const override;
    int GetHeight() const override;
    // A copy of the cached pixmap.
    QPixmap GetPixmap() const;
    Predefined GetPredefined() const { return m_predefined; }

    // A 1-bit mask read from the resource file of the name.
    static QBitmap LoadMask(const UT_String& name);

    // How an id's image is loaded: "" when the id names no icon; fade 0 plain,
    // 1 or 2 faded towards the button colour; mask: "" or the mask's name.
    struct Resource {
        const char* name;
        int fade;
        const char* mask;
    };
    static Resource GetResource(int id);
    // The resource name of an id ("" when the id names no icon).
    static const char* GetResourceName(int id) { return GetResource(id).name; }

    // Filled on first use of an id, never freed.
    static QPixmap* s_pixmapCache[kNumberOfPredefined];

private:
    const QPixmap& cached() const;

    Predefined m_predefined;
};
