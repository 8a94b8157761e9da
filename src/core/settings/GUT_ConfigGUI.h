#pragma once
// The GUI configuration kind: switches and sizes of the user interface, read
// through UT_Config<GUT_ConfigGUI>. Declared here, below the GUI layer, so
// that the product can register its GUI configuration at start-up before that
// layer exists; the GUI layer reads the same registry.

#include "core/settings/UT_Config.h"
#include "core/strings/UT_String.h"

#include <list>
#include <map>

class GUT_ConfigGUI {
public:
    enum BoolConfig_t {
        ActionHelpTexts = 0,
        DopeSheetFrameScrollBar = 1,
        DopeSheetThumbnailTexts = 2,
        FieldGridShown = 3,
        CanvasHorizontalScrollBar = 4,
        CanvasVerticalScrollBar = 5,
        DopeSheetFocusMark = 6,
        DopeSheetElementHeader = 7,
        DopeSheetFrameHeader = 8,
        DopeSheetDropInserts = 9,
        DopeSheetDropWriteMode = 10,
        DopeSheetDropCopy = 11,
        DopeSheetContextMenus = 12,
        DopeSheetButtonBar = 13,
        DopeSheetReadOnly = 14,
        DopeSheetExternalFiles = 15,
        DopeSheetHeaderDoubleClick = 16,
        DopeSheetHeaderToolTips = 17,
        DopeSheetImportOptions = 18,
        DopeSheetExactLength = 19,
        DopeSheetClearRemoves = 20,
        DopeSheetGridLines = 21,
        DopeSheetFixedHeight = 22,
        SaveAlwaysAsks = 23,
        AppBackgroundImageDefault = 24,
        InsertBlankFrameAlways = 25,
        InsertBlankCellFlag = 26,
        GlobalLibrariesOnly = 27,
        CanvasDropPresetModes = 28,
        CanvasDropCopy = 29,
        ColorChangeApplyFlag3 = 30,
        ColorChangeApplyFlag4 = 31,
        LibraryRename = 32,
        ColorSamplingOption = 33,
        LibraryCatalogPictures = 34,
        IconViewTexts = 36,
        LibraryTreeIcons = 37,
        LibraryListDrops = 38,
        LibraryListSort = 39,
        LibraryThumbnailOption = 40,
        LibraryThumbnailCache = 41,
        LibrarySelectPrevious = 42,
        DopeSheetDropWithOption = 43,
        FrameDeepCopyAvailable = 44,
        InsertBlankFrameAvailable = 45,
        RemoveExposureAvailable = 46,
        PlayAvailable = 47,
        CanvasImportOptions = 48,
        DopeSheetVertical = 50,
        DrawingToolBar = 51,
        SceneToolBar = 52,
        DopeSheetColumnImages = 53,
        DopeSheetSkinImages = 54,
        CameraDropDownShown = 55,
        SceneDropDownShown = 56,
        WorkspaceDropDownShown = 57,
        PenStyleEditing = 58,
        AutoSaveWorkspace = 59,
        LibraryShowsProject = 60,
        SoundLevelEditorDialog = 64,
        PrintCurrentFrameOnly = 65,
        NewProjectDialog = 67,
        LibraryListNumbering = 68,
    };

    enum IntConfig_t {
        DopeSheetExtraFrames = 0,
        CreditsMargin = 4,
        ThumbnailWidth = 5,
        ThumbnailHeight = 6,
        DopeSheetHeaderWidth = 7,
        LibraryCategoryLimit = 8,
        LibraryIconWidth = 9,
        LibraryIconHeight = 10,
        CatalogThumbnailLeft = 11,
        CatalogThumbnailTop = 12,
        CatalogThumbnailWidth = 13,
        CatalogThumbnailHeight = 14,
        LibraryListFrameStyle = 15,
        DefaultPenIndex = 24,
        CanvasScrollButtonSize = 25,
    };

    enum StringConfig_t {
        HelpStringTable = 0,
        HelpDocument = 1,
        SecondHelpDocument = 2,
        ProjectExtensions = 3,
    };

    using BoolMap = std::map<BoolConfig_t, bool>;
    using IntMap = std::map<IntConfig_t, int>;
    using StringMap = std::map<StringConfig_t, UT_String>;

    GUT_ConfigGUI() = default;
    virtual ~GUT_ConfigGUI();

    // Writes the GUI defaults.
    virtual void Init(BoolMap& bools, IntMap& ints, StringMap& strings);
    // Window ids of the Window menu's show/hide entries, -1 for a separator;
    // the base leaves the list empty.
    virtual void GetWindowsMenuOrder(std::list<int>& order);
    // Toolbar names; the base leaves the list empty.
    virtual void GetToolBarsMenuOrder(std::list<UT_String>& order);
};

extern template class UT_Config<GUT_ConfigGUI>;
