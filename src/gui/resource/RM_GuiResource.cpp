/*
 * Builds icons and cursors from image files. The icon loaders derive a file name for each mode and
 * state with SuffixedName, read it through IconPixmaps and add the resulting pixmaps to the
 * matching slot of a QIcon. An unreadable file yields no pixmaps, so its slot is simply left
 * unfilled. Cursors take a separate path and always come back usable, with the arrow as the
 * fallback.
 */
#include "gui/resource/RM_GuiResource.h"

#include "core/base/UT_Logging.h"
#include "core/settings/RM_CoreResource.h"

#include <QDebug>
#include <QImage>
#include <QPixmap>

#include <vector>

UT_String RM_GuiResource::SuffixedName(const UT_String& name, const char* suffix)
{
    // The extension is the file name's: a dot in a folder name does not count.
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    // "icons/tool.png" with "_hover" becomes "icons/tool_hover.png", while "a.b/tool" has its last
    // dot before the slash and becomes "a.b/tool_hover". The npos test on slash is needed because
    // npos is the largest size_t: without it, plain "tool.png" would count as having no extension
    // and become "tool.png_hover".
    if (dot == UT_String::npos || (slash != UT_String::npos && dot < slash))
        return name + UT_String(suffix);
    return name.substr(0, dot) + UT_String(suffix) + name.substr(dot);
}

namespace {

// A drawn icon is rendered at each size the toolbars, palettes and menus
// use, so none of them shows a scaled bitmap.
std::vector<QPixmap> IconPixmaps(const UT_String& file)
{
    std::vector<QPixmap> out;
    // A scalable file gives up to three pixmaps, one for each side length that renders; another
    // file gives its single image at its own size, or nothing.
    if (RM_RenderResource::RM_IsScalable(file)) {
        for (int side : {16, 24, 32}) {
            const QImage image = RM_RenderResource::RM_LoadImage(file, QSize(side, side));
            if (!image.isNull())
                out.push_back(QPixmap::fromImage(image));
        }
        return out;
    }
    const QImage image = RM_RenderResource::RM_LoadImage(file);
    if (!image.isNull())
        out.push_back(QPixmap::fromImage(image));
    return out;
}

} // namespace

void RM_GuiResource::AddToIconSet_priv(QIcon& icon, const UT_String& file, QIcon::Mode mode, QIcon::State state)
{
    // An empty list adds nothing, so callers need not check whether the file exists.
    for (const QPixmap& pixmap : IconPixmaps(file))
        icon.addPixmap(pixmap, mode, state);
}

QIcon RM_GuiResource::RM_LoadIconSet(const UT_String& name)
{
    // Each file read once, for both states (start-up loads every action's).
    QIcon icon;
    const UT_String hover = SuffixedName(name, "_hover");
    const UT_String disabled = SuffixedName(name, "_disabled");
    // Read before the loop, because adding through AddToIconSet_priv would load the three files
    // again for the second state.
    const std::vector<QPixmap> normal = IconPixmaps(name), active = IconPixmaps(hover),
                               grey = IconPixmaps(disabled);
    for (QIcon::State state : {QIcon::On, QIcon::Off}) {
        for (const QPixmap& pixmap : normal)
            icon.addPixmap(pixmap, QIcon::Normal, state);
        for (const QPixmap& pixmap : active)
            icon.addPixmap(pixmap, QIcon::Active, state);
        for (const QPixmap& pixmap : grey)
            icon.addPixmap(pixmap, QIcon::Disabled, state);
    }
    return icon;
}

// Here one base name serves both states, so the suffix carries the state: "tool.png" gives
// "tool_hover_on.png" and "tool_hover_off.png".
QIcon RM_GuiResource::RM_LoadToggleIconSet(const UT_String& name)
{
    QIcon icon;
    AddToIconSet_priv(icon, name, QIcon::Normal, QIcon::On);
    AddToIconSet_priv(icon, SuffixedName(name, "_off"), QIcon::Normal, QIcon::Off);
    AddToIconSet_priv(icon, SuffixedName(name, "_hover_on"), QIcon::Active, QIcon::On);
    AddToIconSet_priv(icon, SuffixedName(name, "_hover_off"), QIcon::Active, QIcon::Off);
    AddToIconSet_priv(icon, SuffixedName(name, "_disabled_on"), QIcon::Disabled, QIcon::On);
    AddToIconSet_priv(icon, SuffixedName(name, "_disabled_off"), QIcon::Disabled, QIcon::Off);
    return icon;
}

// The off name comes first in the arguments; swapping the two still compiles but inverts the icon.
// The state lies in the base names, so the suffixes are those of the plain set: "open.png" as
// onName gives "open_hover.png" for the active on slot.
QIcon RM_GuiResource::RM_LoadToggleIconSet(const UT_String& offName, const UT_String& onName)
{
    QIcon icon;
    AddToIconSet_priv(icon, onName, QIcon::Normal, QIcon::On);
    AddToIconSet_priv(icon, offName, QIcon::Normal, QIcon::Off);
    AddToIconSet_priv(icon, SuffixedName(onName, "_hover"), QIcon::Active, QIcon::On);
    AddToIconSet_priv(icon, SuffixedName(offName, "_hover"), QIcon::Active, QIcon::Off);
    AddToIconSet_priv(icon, SuffixedName(onName, "_disabled"), QIcon::Disabled, QIcon::On);
    AddToIconSet_priv(icon, SuffixedName(offName, "_disabled"), QIcon::Disabled, QIcon::Off);
    return icon;
}

QIcon RM_GuiResource::RM_LoadFadeWhiteIconSet(const UT_String& name, unsigned int)
{
    // The fade argument is unnamed because it has no effect on the result.
    return RM_LoadIconSet(name);
}

QIcon RM_GuiResource::RM_LoadFadeToggleWhiteIconSet(const UT_String& name, unsigned int)
{
    return RM_LoadToggleIconSet(name);
}

QIcon RM_GuiResource::RM_LoadFadeToggleWhiteIconSet(const UT_String& offName, const UT_String& onName, unsigned int)
{
    return RM_LoadToggleIconSet(offName, onName);
}

QCursor RM_GuiResource::RM_LoadCursor(const UT_String& name, int hotX, int hotY)
{
    // The folder is added here, so callers pass the bare file name, as in "drag.png".
    const QPixmap pixmap = RM_RenderResource::RM_LoadPixmap(UT_String("cursors/macos/") + name);
    // A cursor made from an empty pixmap shows no pointer at all; the arrow
    // at least keeps the pointer visible.
    const QCursor cursor = pixmap.isNull() ? QCursor(Qt::ArrowCursor) : QCursor(pixmap, hotX, hotY);
    // Logs the cursor actually chosen, so a fallback to the arrow shows next to the name that
    // failed.
    qCDebug(lcCursor) << name.ToQString() << cursor;
    return cursor;
}
