// The authored action and menu files: well-formed (xmllint), every menu item
// names a defined action, every action's slot exists on its target's class
// with a well-formed update slot, one key does one thing per mode, and each
// command that a later part will answer is listed as awaited until it does.
#include "app/document/VZSDocument.h"
#include "app/menus/MenuTestSupport.h"
#include "app/workspace/TUI_LayoutManagerInterface.h"
#include "app/workspace/TUI_Window.h"
#include "core/settings/RM_CoreResource.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "gui/shortcuts/UI_Accelerators.h"
#include "gui/widgets/UI_HotKeyButton.h"
#include "support/RunQueueClock.h"

#include <QDomDocument>
#include <QImage>
#include <QMetaMethod>
#include <QProcess>
#include <QSet>

#include <map>
#include <set>

namespace {

// Commands whose receivers later parts of the shell bring; each entry names
// the slot and the issue that adds it. A slot that appears is an error here
// until its entry goes.
const std::set<std::string> kAwaited = {};

// The exposure-sheet window answers the target "DopeSheetView" by name; until
// its class lands every one of its command slots is awaited, and each action
// of that target must name one of them exactly.
const std::set<std::string> kAwaitedExposureSheet = {
    "OnDopeSheetAddElement()", "OnAddVectorElement()", "OnAddImageElement()", "OnAddSoundElement()",
    "OnAddPegElement()", "OnAddCameraElement()", "OnAddMediaElement()", "OnAddColorFxElement()",
    "OnAddClipFxElement()", "OnDopeSheetDeleteElement()", "OnDopeSheetRenameElement()", "OnInsertLevelAnnotation()",
    "OnCloneColumn()", "OnHideThisElement()", "OnHideAllOthers()", "OnShowAllElements()", "OnElementBringToFront()",
    "OnElementBringForward()", "OnElementSendToBack()", "OnElementSendBackward()", "OnChangeElementColor()",
    "OnDefaultElementColor()", "OnResetWidth()", "OnDopeSheetShowLevelName()", "OnDopeSheetExposureWithText()",
    "OnInsertCells()", "OnDopeSheetAddUnNamedCell()", "OnInsertCellAndDrawing()", "OnInsertBlankFrame()",
    "OnRemoveBlankFrame()", "OnDopeSheetRenameCell()", "OnDopeSheetEmptyCell()", "OnInsertCellAnnotation()",
    "OnEditCell()", "OnLockDrawing()", "OnFrameDeepCopy()", "OnSetExposureTo1()", "OnSetExposureTo2()",
    "OnSetExposureTo3()", "OnSetExposure()", "OnExtendExposure()", "OnAddExposure()", "OnRemoveExposure()",
    "OnRemoveCellAndDrawing()", "OnCreateCycle()", "OnCreateAdvancedCycle()", "OnMediaExtend()",
    "OnUpdateDrawingsFromTemplate()", "OnVectorizeBitmapLevel()", "copy()", "cut()", "paste()",
    "OnEditPasteNewObject()", "OnClear()", "OnImportSound()", "OnSelectSound()", "OnSelectSoundFromBegin()",
    "OnSelectSoundToEnd()", "OnRemoveSound()", "OnEditSound()", "OnPlaySound()", "OnPlayOneSound()", "OnStopSound()",
    "OnStopAllSound()", "OnMuteSound()", "OnActiveLipSync()", "OnRecomputeLipSync()", "OnApplyLipsync()",
    "OnLipSyncMouthA()", "OnLipSyncMouthB()", "OnLipSyncMouthC()", "OnLipSyncMouthD()", "OnLipSyncMouthE()",
    "OnLipSyncMouthF()", "OnLipSyncMouthG()", "OnLipSyncMouthX()", "OnPlayMediaSound()", "OnStopMediaSound()",
    "OnDopeSheetImportImages()", "OnDopeSheetImportImagesWithKeying()", "OnImportMovie()", "OnImportFromPlugin()",
    "OnImportAndVectorize()", "OnImportAndVectorizeTextureOnly()", "OnImportAndVectorizeToPanel()",
    "OnTWAINAcquire()", "OnMenuTWAINAcquire()", "OnTWAINAcquireAndVectorize()", "OnTWAINSelectSource()",
    "OnGrabberSelectDevice()", "OnGrabberWithoutUI()", "OnGrabberWithUI()", "OnTwainMode()", "OnVfwMode()",
    "OnDopeSheetShowBmp()", "OnUpdateallthumbnails()", "OnHideStaticLigthTable()", "OnHideVZTListBox()",
    "OnSendSelectionToSLT()",
};

// The canvas views (views library) answer these along the command chain
// through their widgets' delegate; the views tests check their slots.
const std::set<std::string> kCanvasViewSlots = {
    "cut()", "copy()", "paste()", "OnEditPasteSpecial()", "OnClear()", "selectAll()", "deselect()",
    "OnCanvasZoomIn()", "OnCanvasZoomOut()", "OnResetCanvasZoom()", "OnCanvasRotateClockwise()",
    "OnCanvasRotateCounterClockwise()", "OnResetCanvasRotation()", "OnResetCanvasCenter()",
    "OnResetCanvasTransform()", "OnCenterOnMouse()", "OnSceneSwitchviews()", "OnShowHideGridMenu()",
    "OnOverlayGridMenu()", "OnNormalGrid()", "On12FieldGrid()", "On16FieldGrid()", "OnTVSafety()",
    "OnRatioField()", "OnShowSceneBGColor()", "OnShowCurrentDrawingOnTop()",
};

QDomDocument Read(const char* name)
{
    QFile f(RM_CoreResource::RM_GetResourcePath(UT_String(name)).ToQString());
    QDomDocument doc;
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    EXPECT_TRUE(doc.setContent(&f)) << name;
    return doc;
}

struct ActionEntry {
    QString target;
    QString slot;
    QString accel;
    QString mode;
};

std::map<QString, ActionEntry> Actions()
{
    std::map<QString, ActionEntry> out;
    const QDomNodeList list = Read("actions.xml").elementsByTagName("action");
    for (int i = 0; i < list.size(); ++i) {
        const QDomElement e = list.at(i).toElement();
        const QString mode = e.parentNode().parentNode().toElement().attribute("id");
        EXPECT_TRUE(out.emplace(e.attribute("id"), ActionEntry{e.attribute("target"), e.attribute("slot"),
                                                               e.attribute("accel"), mode})
                        .second)
            << "action defined twice: " << e.attribute("id").toStdString();
    }
    return out;
}

// The classes that answer a target: by registered name, or along the
// command chain for no name.
std::vector<const QMetaObject*> Receivers(const QString& target)
{
    if (target == "qApp")
        return {App()->metaObject()};
    if (target.isEmpty())
        return {&VZSDocument::staticMetaObject, App()->metaObject()};
    if (target == "VZSLayoutManager")
        return {App()->LayoutManager()->metaObject()};
    if (target.endsWith("Window"))
        return {&TUI_Window::staticMetaObject};
    return {};
}

bool HasSlot(const QMetaObject* meta, const QByteArray& signature)
{
    return meta->indexOfSlot(QMetaObject::normalizedSignature(signature.constData())) >= 0;
}

// Every icon an action names is shipped for the default skin and for the
// dark one, and draws something at each size a toolbar, a palette or a menu
// shows it; every tool and main-toolbar command has one.
TEST(MenuFilesLint, EveryActionIconIsShippedInBothSkinsAndDrawsAtEachSize)
{
    const QDomNodeList list = Read("actions.xml").elementsByTagName("action");
    std::map<QString, QString> icons;
    for (int i = 0; i < list.size(); ++i) {
        const QDomElement e = list.at(i).toElement();
        if (e.hasAttribute("icon"))
            icons[e.attribute("id")] = e.attribute("icon");
    }
    for (const char* id : {"OnFileNew", "OnFileOpen", "OnFileSave", "OnEditUndo", "OnEditRedo", "OnPlayMovie",
                           "OnTurnOnOffOnion", "OnAutoLightTable", "OnShowFloatingTools", "OnShowFullScreen",
                           "OnShowStatusBar", "OnBrushTool", "OnEraserTool", "OnTextTool", "OnScissorTool",
                           "OnTransformTool", "OnSceneSkewTool", "OnPegOnlyMode"})
        EXPECT_TRUE(icons.count(QString::fromLatin1(id))) << id << " has no icon";
    const UT_String skinBefore = RM_RenderResource::RM_GetSkin();
    for (const char* skin : {"", "Dark_mac"}) {
        RM_RenderResource::RM_SetSkin(UT_String(skin));
        for (const auto& [id, icon] : icons) {
            SCOPED_TRACE(id.toStdString() + " " + skin);
            const UT_String path = RM_RenderResource::RM_GetImagePath(UT_String(icon));
            ASSERT_FALSE(path.empty()) << icon.toStdString();
            // The drawn icons have a dark version; the bitmaps serve both skins.
            if (icon.endsWith(".svg"))
                EXPECT_EQ(path.ToQString().contains("/Styles/Dark_mac/"), *skin != 0) << path.utf8();
            // Drawn icons scale to every size; the few bitmaps serve the
            // exposure sheet's 16-pixel buttons only.
            const QList<int> sides = icon.endsWith(".svg") ? QList<int>{16, 24, 32} : QList<int>{16};
            for (int side : sides) {
                const QImage image = RM_RenderResource::RM_LoadImage(UT_String(icon), QSize(side, side));
                ASSERT_EQ(image.size(), QSize(side, side));
                int opaque = 0;
                for (int y = 0; y < side; ++y)
                    for (int x = 0; x < side; ++x)
                        opaque += int(qAlpha(image.pixel(x, y)) > 64);
                // At least most of a line across: a blank or nearly blank
                // icon fails; a thin diagonal line passes.
                EXPECT_GE(opaque, side * 3 / 4) << side << " px";
            }
        }
    }
    RM_RenderResource::RM_SetSkin(skinBefore);
}

TEST(MenuFilesLint, TheAuthoredFilesAreWellFormed)
{
    const QString root = RM_CoreResource::RM_GetResourceFolderPath().ToQString();
    QStringList files{root + "/actions.xml", root + "/default_menu_bar.xml", root + "/dope_sheet_grid_menus.xml",
                      root + "/canvas_popup_menus.xml", root + "/dope_sheet_slt_menus.xml",
                      root + "/default_tool_bar.xml", root + "/drawing_tool_bar.xml", root + "/scene_tool_bar.xml"};
    for (const UT_String& f : RM_CoreResource::RM_GoodiesFilesList())
        files << f.ToQString();
    ASSERT_GE(files.size(), 3) << "one goodies file at least";
    QProcess lint;
    lint.start("xmllint", QStringList{"--noout"} + files);
    ASSERT_TRUE(vztest::WaitForFinished(lint, 30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
}

TEST(MenuFilesLint, EveryMenuItemNamesADefinedAction)
{
    const std::map<QString, ActionEntry> actions = Actions();
    const QDomNodeList items = Read("default_menu_bar.xml").elementsByTagName("element");
    ASSERT_GT(items.size(), 50);
    for (int i = 0; i < items.size(); ++i) {
        const QString id = items.at(i).toElement().attribute("action");
        EXPECT_TRUE(actions.count(id)) << "menu item of no action: " << id.toStdString();
    }
    // The eleven menus and the menus the program fills itself.
    QStringList menus;
    const QDomNodeList all = Read("default_menu_bar.xml").elementsByTagName("menu");
    for (int i = 0; i < all.size(); ++i)
        menus << all.at(i).toElement().attribute("text");
    for (const char* t : {"&File", "&Edit", "&View", "&Play", "E&lement", "&Tools", "Library", "Pages", "Goodies",
                          "&Window", "&Help", "Open &Recent", "Language", "Skin", "Page format"})
        EXPECT_EQ(menus.count(t), 1) << t;
}

// The three toolbar files: their structure, every item an action, the main
// toolbar's default set drawn from its items, the palettes under the names
// layouts store them by.
TEST(MenuFilesLint, TheToolbarFilesNameDefinedActions)
{
    const std::map<QString, ActionEntry> actions = Actions();
    struct File {
        const char* name;
        const char* firstId;
        bool hasDefaultSet;
    };
    for (const File& f : {File{"default_tool_bar.xml", "MainWindowToolbar", true},
                          File{"drawing_tool_bar.xml", "drawing_toolbar", false},
                          File{"scene_tool_bar.xml", "scene-operation_toolbar", false}}) {
        const QDomDocument doc = Read(f.name);
        const QDomElement root = doc.documentElement();
        EXPECT_EQ(root.tagName(), "toolbar-def") << f.name;
        const QDomElement first = root.firstChildElement("toolbar");
        EXPECT_EQ(first.attribute("id"), f.firstId) << f.name;
        QSet<QString> items;
        int count = 0;
        // Items stand alone or in a group that shares one button.
        QList<QDomElement> elements;
        for (QDomElement e = first.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            if (e.tagName() == "group_tool") {
                EXPECT_FALSE(e.attribute("id").isEmpty()) << f.name << ": a group without id";
                int inGroup = 0;
                for (QDomElement g = e.firstChildElement(); !g.isNull(); g = g.nextSiblingElement(), ++inGroup) {
                    ASSERT_EQ(g.tagName(), "element") << f.name;
                    elements << g;
                }
                EXPECT_GE(inGroup, 2) << f.name << ": group " << e.attribute("id").toStdString();
                continue;
            }
            ASSERT_EQ(e.tagName(), "element") << f.name;
            elements << e;
        }
        for (const QDomElement& e : elements) {
            const QString id = e.attribute("action");
            EXPECT_TRUE(actions.count(id)) << f.name << ": no action " << id.toStdString();
            items.insert(id);
            ++count;
        }
        EXPECT_GE(count, 2) << f.name;
        const QDomElement defaults = first.nextSiblingElement("toolbar");
        EXPECT_EQ(!defaults.isNull(), f.hasDefaultSet) << f.name;
        if (defaults.isNull())
            continue;
        EXPECT_EQ(defaults.attribute("id"), "default");
        for (QDomElement e = defaults.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            const QString name = e.attribute("name");
            EXPECT_TRUE(items.contains(name) || name == "separator" || name == "space" || name == "flexible_space" ||
                        name == "customize")
                << f.name << ": default item " << name.toStdString();
        }
    }
}

TEST(MenuFilesLint, EverySlotAndUpdateSlotExistsOnItsTargetsClass)
{
    const std::map<QString, ActionEntry> actions = Actions();
    for (const char* id : {"showPreferences", "appAbout", "OnFileOpen", "OnFileSave", "OnEditUndo", "OnEditRedo",
                           "OnShowStatusBar", "DrawingViewWindowShowHide", "ColorWindowShowHide"})
        EXPECT_TRUE(actions.count(id)) << id;
    std::set<std::string> stillAwaited;
    for (const auto& [id, a] : actions) {
        // The timeline's command handler and the acquisition host: the timeline tests check their entries.
        if (a.target == "TimeLine" || a.target == "ImageAcquisition")
            continue;
        if (a.target == "DopeSheetView") {
            EXPECT_TRUE(kAwaitedExposureSheet.count(a.slot.toStdString()))
                << id.toStdString() << ": not an exposure-sheet slot " << a.slot.toStdString();
            continue;
        }
        // The drawing tool manager lives in the views library: the views
        // tests check its slots.
        if (a.target == "DrawingToolManager")
            continue;
        // So does the scene tool manager, in the scene tools library.
        if (a.target == "ScenePlanningToolManager")
            continue;
        // The interactive playback control is the views library's: its tests check its slots.
        if (a.target == "InteractivePlaybackControl")
            continue;
        // The light-table strip is the exposure sheet's: its tests check its slots.
        if (a.target == "SLTListBox")
            continue;
        // The scene manager is the panels library's: its tests check its slots.
        if (a.target == "Scene Manager")
            continue;
        // The colour palette panel is the colour library's: its tests check its slots.
        if (a.target == "CUI_ColorDlgForm")
            continue;
        // The library tree is the library's: its tests check its slots.
        if (a.target == "Template Browser Left Tree Ctrl" || a.target == "Template Browser Right List Ctrl" ||
            a.target == "Library")
            continue;
        if (a.target.isEmpty() && kCanvasViewSlots.count(a.slot.toStdString()))
            continue;
        const std::vector<const QMetaObject*> receivers = Receivers(a.target);
        ASSERT_FALSE(receivers.empty()) << id.toStdString() << ": unknown target " << a.target.toStdString();
        const QByteArray slot = a.slot.toLatin1();
        const QMetaObject* found = nullptr;
        for (const QMetaObject* m : receivers)
            if (!found && HasSlot(m, slot))
                found = m;
        if (kAwaited.count(slot.toStdString())) {
            EXPECT_EQ(found, nullptr) << slot.constData() << " exists now: drop it from the awaited list";
            stillAwaited.insert(slot.toStdString());
            continue;
        }
        ASSERT_NE(found, nullptr) << id.toStdString() << ": no slot " << slot.constData() << " on "
                                  << receivers.front()->className();
        // An update slot of the generated name takes a GUT_CmdUI*.
        const std::string update = GUT_NullTarget::GenerateUpdateSlotName("1" + slot.toStdString()).substr(1);
        const QByteArray updateName = QByteArray::fromStdString(update.substr(0, update.find('(')));
        for (int i = 0; i < found->methodCount(); ++i)
            if (found->method(i).name() == updateName)
                EXPECT_EQ(found->method(i).methodSignature().toStdString(), update) << id.toStdString();
    }
    EXPECT_EQ(stillAwaited.size(), kAwaited.size()) << "an awaited slot no action uses";
}

TEST(MenuFilesLint, EveryExposureSheetCommandHasOneAction)
{
    // The exposure-sheet toolbar finds its buttons under ids of its own.
    const std::set<QString> toolbar = {"addVectorElement", "addImageElement", "addSoundElement", "addMediaElement",
                                       "dopesheetShowBmp", "toggleSLT", "toggleElementList",
                                       // The timeline's import and lip-sync items reach the sheet too.
                                       "importFromFile", "dopesheetImportImages", "dopesheetImportImagesWithKeying",
                                       "importImageFromPlugin", "modifyLipsync", "dopesheet_ImportSound",
                                       "dopesheet_importMovie", "dopesheet_vectorizeBitmapLevel"};
    std::map<std::string, int> uses;
    for (const auto& [id, a] : Actions())
        if (a.target == "DopeSheetView" && !toolbar.count(id))
            ++uses[a.slot.toStdString()];
    for (const std::string& slot : kAwaitedExposureSheet)
        EXPECT_EQ(uses[slot], 1) << slot;
    EXPECT_EQ(uses.size(), kAwaitedExposureSheet.size());
}

TEST(MenuFilesLint, TheGridMenusNameDefinedActionsAndEveryKindHasItsMenu)
{
    const std::map<QString, ActionEntry> actions = Actions();
    const QDomDocument doc = Read("dope_sheet_grid_menus.xml");
    const QDomNodeList items = doc.elementsByTagName("element");
    ASSERT_GT(items.size(), 100);
    for (int i = 0; i < items.size(); ++i) {
        const QString id = items.at(i).toElement().attribute("action");
        ASSERT_TRUE(actions.count(id)) << "grid menu item of no action: " << id.toStdString();
        EXPECT_EQ(actions.at(id).target, "DopeSheetView") << id.toStdString();
    }
    QStringList top;
    for (QDomElement e = doc.documentElement().firstChildElement("menu"); !e.isNull();
         e = e.nextSiblingElement("menu"))
        top << e.attribute("text");
    EXPECT_EQ(top, (QStringList{"element", "elementTop", "soundTop", "lipsyncTop", "drawing", "image", "media",
                                "sound", "lipsync"}));
}

TEST(MenuFilesLint, OneKeyDoesOneThingPerMode)
{
    std::map<std::pair<QString, QKeySequence>, QString> seen;
    for (const auto& [id, a] : Actions()) {
        if (a.accel.isEmpty())
            continue;
        const QKeySequence keys = UI_Accelerators::FromStoredText(a.accel);
        ASSERT_FALSE(keys.isEmpty()) << id.toStdString() << ": unreadable " << a.accel.toStdString();
        EXPECT_EQ(keys.count(), 1) << id.toStdString();
        const auto [it, fresh] = seen.emplace(std::make_pair(a.mode, keys), id);
        EXPECT_TRUE(fresh) << id.toStdString() << " and " << it->second.toStdString() << " share "
                           << a.accel.toStdString();
        // Keys a user may never take are given only to the commands that own them.
        if (UI_Accelerators::IsProhibited(keys))
            EXPECT_TRUE(id == "OnQuit" || id == "showPreferences") << id.toStdString();
        // The handler looks up a shifted character without Shift.
        const int combined = keys[0].toCombined();
        if (combined & Qt::SHIFT)
            EXPECT_FALSE(UI_HotKeyButton::IsShiftKey(combined & ~Qt::KeyboardModifierMask))
                << id.toStdString() << ": Shift with a shifted character never matches";
    }
}

} // namespace
