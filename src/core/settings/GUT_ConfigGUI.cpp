/*
 * Supplies the base defaults of the user interface configuration and instantiates the template
 * through which they are read. Init fills three maps owned by the caller, one per value type, and
 * gives every key declared in the header a value. The two menu order methods add nothing, so a
 * derived class sets an order by overriding them.
 */
#include "core/settings/GUT_ConfigGUI.h"

GUT_ConfigGUI::~GUT_ConfigGUI() = default;

// Assignment through [] replaces what a map already holds, so an override that calls this version
// must do so before setting its own values.
void GUT_ConfigGUI::Init(BoolMap& bools, IntMap& ints, StringMap& strings)
{
    // A switch belongs in exactly one of the two lists: in neither it gets no entry here, in both
    // the true loop wins because it runs second.
    static const BoolConfig_t falseKeys[] = {
        ActionHelpTexts,       DopeSheetReadOnly,      DopeSheetExactLength,  DopeSheetClearRemoves,
        DopeSheetGridLines,    SaveAlwaysAsks,         AppBackgroundImageDefault,
        GlobalLibrariesOnly,   CanvasDropPresetModes,  ColorSamplingOption,   IconViewTexts,
        LibraryThumbnailCache, DopeSheetColumnImages,  DopeSheetSkinImages,   AutoSaveWorkspace,
        SoundLevelEditorDialog, PrintCurrentFrameOnly, LibraryListNumbering,
    };
    static const BoolConfig_t trueKeys[] = {
        DopeSheetFrameScrollBar, DopeSheetThumbnailTexts, FieldGridShown, CanvasHorizontalScrollBar,
        CanvasVerticalScrollBar, DopeSheetFocusMark, DopeSheetElementHeader, DopeSheetFrameHeader,
        DopeSheetDropInserts, DopeSheetDropWriteMode, DopeSheetDropCopy, DopeSheetContextMenus,
        DopeSheetButtonBar, DopeSheetExternalFiles, DopeSheetHeaderDoubleClick,
        DopeSheetHeaderToolTips, DopeSheetImportOptions, DopeSheetFixedHeight,
        InsertBlankFrameAlways, InsertBlankCellFlag, CanvasDropCopy, ColorChangeApplyFlag3,
        ColorChangeApplyFlag4, LibraryRename, LibraryCatalogPictures, LibraryTreeIcons,
        LibraryListDrops, LibraryListSort, LibraryThumbnailOption, LibrarySelectPrevious,
        DopeSheetDropWithOption, FrameDeepCopyAvailable, InsertBlankFrameAvailable,
        RemoveExposureAvailable, PlayAvailable, CanvasImportOptions, DopeSheetVertical,
        DrawingToolBar, SceneToolBar, CameraDropDownShown, SceneDropDownShown,
        WorkspaceDropDownShown, PenStyleEditing, LibraryShowsProject, NewProjectDialog,
    };
    for (BoolConfig_t k : falseKeys)
        bools[k] = false;
    for (BoolConfig_t k : trueKeys)
        bools[k] = true;

    ints[DopeSheetExtraFrames] = 100;
    ints[CreditsMargin] = 18;
    ints[ThumbnailWidth] = 63;
    ints[ThumbnailHeight] = 47;
    ints[DopeSheetHeaderWidth] = 100;
    ints[LibraryCategoryLimit] = 6;
    ints[LibraryIconWidth] = 80;
    ints[LibraryIconHeight] = 80;
    ints[CatalogThumbnailLeft] = 16;
    ints[CatalogThumbnailTop] = 22;
    ints[CatalogThumbnailWidth] = 44;
    ints[CatalogThumbnailHeight] = 53;
    ints[LibraryListFrameStyle] = 2;
    ints[DefaultPenIndex] = 0;
    ints[CanvasScrollButtonSize] = 17;

    strings[HelpStringTable] = UT_String("UI_HelpStrings");
    // An empty string still creates the entry, so a lookup finds the key.
    strings[HelpDocument] = UT_String();
    strings[SecondHelpDocument] = UT_String();
    strings[ProjectExtensions] = UT_String("vzpd;vzp;rvp;rvf;kvp;dol1;dol2;dol3");
}

void GUT_ConfigGUI::GetWindowsMenuOrder(std::list<int>&)
{
}

void GUT_ConfigGUI::GetToolBarsMenuOrder(std::list<UT_String>&)
{
}

// The header's extern template declaration stops other sources from instantiating this class
// implicitly; they link against the members generated here.
template class UT_Config<GUT_ConfigGUI>;
