/*
 * Builds the items of the timeline's context menus in the constructor and owns them for as long as
 * the object lives. Items sit in a map keyed by action id, and the submenus are filled through the
 * same lookup, so an id named in several places leads to one object. A second map holds separate
 * items for the ids that need two. The submenus are built from items that the maps own, so items
 * and submenus are kept together in one object.
 */
#include "timeline/menus/TL_WebVorlMenuItems.h"

#include <QCoreApplication>

namespace {
// The single items the menus use besides the submenus' own.
const char* const kSingleItems[] = {
    "changeStartFrame", "changeDuration", "changeLoops", "dopesheetDeleteElement", "dopesheetRenameElement",
    "cloneColumn", "duplicateElementSP", "addPegReparent", "clearPegsSP", "ToggleConstantZ",
    "insertElementAnnotation", "showsoundwaveforms", "editCut", "editCopy", "editPaste", "editDelete", "editSound",
    "insertBlankFrame", "removeBlankFrame", "insertKeyframe", "removeKeyframe", "dopesheetAddNamedCells",
    "createCycle", "advancedCreateCycle", "duplicateDrawingSP", "extendExposure", "extendPegDuration",
    "pegSetConstantInterval", "pegSetNonConstantInterval", "importImageFromPlugin", "modifyLipsync",
    "dopesheet_ImportSound", "dopesheet_importMovie", "dopesheet_vectorizeBitmapLevel"};
} // namespace

TL_WebVorlMenuItems::TL_WebVorlMenuItems()
{
    // Made up front so that GetActionIds reports these ids even before a menu has asked for them.
    for (const char* id : kSingleItems)
        Item(id);
    // These ids are in kSingleItems too. The second map keeps the two objects apart, so "editCut"
    // has two items but is reported once by GetActionIds.
    for (const char* id : {"editCut", "editCopy", "editPaste"})
        SecondItem(id);
    // Shown ticked from the start: the waveforms are drawn.
    Item("showsoundwaveforms").m_checked = true;

    // The exposure sheet's toolbar owns the plain add-element ids; these four reach the timeline's handler.
    m_new = makeMenu("New", {"timelineAddVectorElement", "timelineAddImageElement", "timelineAddSoundElement",
                             "timelineAddMediaElement",
                             "addNoteVectorElement", "-", "addCameraElement", "addPegElement", "-",
                             "addColorFxElement", "addClipFxElement", "addDropShadowFxElement", "-",
                             "dopesheetAddElement"});
    m_arrange = makeMenu("Arrange", {"elementBringToFront", "elementBringForward", "elementSendBackward",
                                     "elementSendToBack", "-", "collapseexpand", "selectchildren", "-",
                                     "arrangeAttachtonextobject", "arrangeDetachfromparent"});
    m_display = makeMenu("Displa&y", {"showHideSP", "showAllSP", "hideAllOthersSP", "-", "showeffectparameters",
                                      "showalleffectsparameters", "hidealleffectsparameters", "-",
                                      "changeElementColor", "changeElementBkcolor", "defaultElementColor"});
    m_displayNone = makeMenu("Displa&y", {"showalleffectsparameters", "hidealleffectsparameters"});
    m_lock = makeMenu("Lock", {"lockLock", "lockUnlock", "lockLockAll", "lockUnlockAll", "lockLockAllOthers"});
    // "dopesheetCaptureDevice" and "SelectSourceTWAIN" are also listed in the vectorize submenu
    // below; both submenus get the same two items.
    m_importImages = makeMenu("I&mport Images", {"dopesheetImportImages", "dopesheetImportImagesWithKeying", "-",
                                                 "dopesheetCaptureDevice", "-", "MenuAcquireTWAIN",
                                                 "SelectSourceTWAIN"});
    m_importVectorize = makeMenu("Import and &Vectorize", {"importFromFile", "-", "dopesheetCaptureDevice", "-",
                                                           "MenuAcquireAndVectorizeTWAIN", "SelectSourceTWAIN"});
    m_exposure = makeMenu("Exposure", {"addExposure", "removeExposure", "dopesheetSetExposure1",
                                       "dopesheetSetExposure2", "dopesheetSetExposure3", "dopesheetSetExposureCustom"});
    m_annotation = makeMenu("Annotation Elements",
                            {"setAsNoteLevel", "unsetAsNoteLevel", "-", "showAllNoteLevels", "hideAllNoteLevels"});
}

TL_WebVorlMenuItems::~TL_WebVorlMenuItems() = default;

TL_SimpleMenuItem& TL_WebVorlMenuItems::Item(const char* actionId)
{
    // operator[] adds an empty pointer for a new id, and that null marks a first request. The item
    // lives on the heap, so the returned reference stays good while further ids are added.
    std::unique_ptr<TL_SimpleMenuItem>& slot = m_items[actionId];
    if (!slot)
        slot = std::make_unique<TL_SimpleMenuItem>(UT_String(actionId));
    return *slot;
}

TL_SimpleMenuItem& TL_WebVorlMenuItems::SecondItem(const char* actionId)
{
    std::unique_ptr<TL_SimpleMenuItem>& slot = m_second[actionId];
    if (!slot)
        slot = std::make_unique<TL_SimpleMenuItem>(UT_String(actionId));
    return *slot;
}

// Walks m_items only, so the second edit items add no entries. The order is that of std::string,
// with capitals before small letters: "ToggleConstantZ" comes ahead of "addCameraElement".
std::vector<std::string> TL_WebVorlMenuItems::GetActionIds() const
{
    std::vector<std::string> ids;
    for (const auto& [id, item] : m_items)
        ids.push_back(id);
    return ids;
}

// The title is looked up in the translation context "TL_WebVorlLayerList", so its translations
// must be filed there; without one, Qt returns the title as written.
std::unique_ptr<TL_Menu> TL_WebVorlMenuItems::makeMenu(const char* title, const std::vector<const char*>& ids)
{
    auto menu = std::make_unique<TL_Menu>(UT_String(QCoreApplication::translate("TL_WebVorlLayerList", title)));
    for (const char* id : ids) {
        // Only the first character is tested, so an action id must not begin with a dash.
        if (id[0] == '-')
            menu->AddItem(Separator());
        else
            menu->AddItem(Item(id));
    }
    return menu;
}
