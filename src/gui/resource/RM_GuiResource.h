#pragma once
// Icons and cursors from the resource folder. An icon is assembled from one
// image per state, named after a base file name with a suffix before its
// extension ("tool.png", "tool_hover.png", "tool_disabled.png", ...); a
// state whose image is missing falls back on the toolkit's own derivation
// from the images that exist.

#include "core/strings/UT_String.h"

#include <QCursor>
#include <QIcon>

#include <map>

class QDomElement;
class QMainWindow;
class QMenu;
class QWidget;
class GUT_ToolBar;
class UI_Accelerators;
class UI_CarbonFloatingToolBar;
class UI_CarbonToolBar;

class RM_GuiResource {
public:
    // Normal, "_hover" (active) and "_disabled" images, the same for on and off.
    static QIcon RM_LoadIconSet(const UT_String& name);
    // The base image is the on image, "_off" the off image; "_hover_on",
    // "_hover_off", "_disabled_on" and "_disabled_off" the other slots.
    static QIcon RM_LoadToggleIconSet(const UT_String& name);
    // The plain sets of offName (off state) and onName (on state) together.
    static QIcon RM_LoadToggleIconSet(const UT_String& offName, const UT_String& onName);

    // Fading is not applied on this platform: the same as the sets above.
    static QIcon RM_LoadFadeWhiteIconSet(const UT_String& name, unsigned int fade);
    static QIcon RM_LoadFadeToggleWhiteIconSet(const UT_String& name, unsigned int fade);
    static QIcon RM_LoadFadeToggleWhiteIconSet(const UT_String& offName, const UT_String& onName,
                                               unsigned int fade);

    // Adds the image file to the icon's slot when it can be read.
    static void AddToIconSet_priv(QIcon& icon, const UT_String& file, QIcon::Mode mode, QIcon::State state);

    // name with suffix inserted before the last "." of its file name
    // (appended when the file name has none).
    static UT_String SuffixedName(const UT_String& name, const char* suffix);

    // The cursor of the image "cursors/macos/<name>" with the hot spot in
    // image pixels. An image that cannot be read gives the arrow, never an
    // invisible pointer.
    static QCursor RM_LoadCursor(const UT_String& name, int hotX, int hotY);

    // Commands, menus (gui/shortcuts, gui/menus). The files are resource
    // names inside the program's resource folder; failures throw
    // std::runtime_error and leave what was built before them.
    static void RM_LoadActions(const UT_String& fileName, UI_Accelerators& registry, QObject* owner);

    // The item id the parent gave a top-level menu's entry, and the menu.
    struct tMenuBarElem {
        int id = -1;
        QMenu* menu = nullptr;
    };
    static void RM_LoadMenus(const UT_String& fileName, const UI_Accelerators& registry, QWidget* parent,
                             std::map<UT_String, tMenuBarElem>* menus);

    // Toolbar files (gui/toolbars): the window toolbar's allowed items and
    // default set (then created; nothing when bar is null), the first toolbar
    // of a file as a docked toolbar of window (null without window or
    // toolbar), or as a floating palette (window unused).
    static void RM_LoadToolBars(UI_CarbonToolBar* bar, const UT_String& fileName, const UI_Accelerators& registry);
    static GUT_ToolBar* RM_LoadNotFloatingToolBar(QMainWindow* window, const UI_Accelerators& registry,
                                                  const UT_String& fileName);
    static UI_CarbonFloatingToolBar* RM_LoadFloatingToolBar(QMainWindow* window, const UI_Accelerators& registry,
                                                            const UT_String& fileName);

    // The element filter of the actions, menu and toolbar files: "platform"
    // and "product" absent, empty or exactly this program's.
    static bool RM_IsOnValidPlatform(const QDomElement& element);
    static bool RM_IsValidProduct(const QDomElement& element);
};
