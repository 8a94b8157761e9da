#pragma once
// The core configuration kind: product-dependent switches, counts, file
// extensions, names and texts that the lower layers read through
// UT_Config<UT_ConfigCore>. The product derives its own class from it, calls
// UT_ConfigCore::Init for the base defaults in its Init and sets its own
// values over them.
//
// Keys are numbered; each enumerator carries its number so that readers and
// the product configuration can be checked against one another.

#include "core/geometry/CM_Rgba.h"
#include "core/settings/UT_Config.h"
#include "core/strings/UT_String.h"

#include <list>
#include <map>
#include <vector>

class UT_ConfigCore {
public:
    enum BoolConfig_t {
        kBool0 = 0,
        kBool1 = 1,
        kBool2_SPTransformChecksParentPeg = 2,
        kBool3_SPPasteDropModeFlags = 3,
        kBool4 = 4,
        kBool5_PickerOverrideKey = 5,
        kBool6_PaintAlternatePath = 6,
        kBool7_MoveZoomOverrideKey = 7,
        kBool8_RotateTool = 8,
        kBool9_DragDropSpecialKey = 9,
        kBool10_OnionSkinShade = 10,
        kBool11_RenderFlag = 11,
        kBool12_NewSceneCamera = 12,
        kBool13_PalettesStoreAllColours = 13,
        kBool14_OnionSkinFixedCounts = 14,
        kBool15_OnionSkinEnabledDefault = 15,
        kBool16_DopeSheetThumbnails = 16,
        kBool17_BitmapFitCanvasRatio = 17,
        kBool18 = 18,
        kBool19 = 19,
        kBool20 = 20,
        kBool21 = 21,
        kBool22_GUIThumbnailSize = 22,
        kBool23_FullScreenAntiAliasing = 23,
        kBool24_MainFileNamedAfterProject = 24,
        kBool25 = 25,
        kBool26 = 26,
        kBool27_SaveLibrariesOnClose = 27,
        kBool28_CanvasWindowToolBar = 28,
        kBool29 = 29,
        kBool30 = 30,
        kBool31_ColorChangeApplyFlag1 = 31,
        kBool32_ColorChangeApplyFlag2 = 32,
        kBool33_PreferencesCommand = 33,
        kBool34 = 34,
        kBool35 = 35,
        kBool36 = 36,
        kBool37_GrabberTool = 37,
        kBool38 = 38,
        kBool39 = 39,
        kBool40 = 40,
        kBool41 = 41,
        kBool42_NativeToolBars = 42,
        kBool43 = 43,
        kBool44 = 44,
        kBool45 = 45,
        kBool46 = 46,
        kBool47_TemplateCatalogList = 47,
        kBool48_TemplateSaving = 48,
        kBool49_GlobalLibraryParentFolder = 49,
        kBool50_TemplateCatalogRootNode = 50,
        kBool51_FrameNavigationBoundedByScene = 51,
        kBool52 = 52,
        kBool53 = 53,
        kBool54 = 54,
        kBool55 = 55,
        kBool56_SoundEditing = 56,
    };

    enum IntConfig_t {
        kInt0_DefaultCameraFactoryArg = 0,
        kInt1_MaxFrameCount = 1,
        kInt2_NewSceneDrawingLevels = 2,
        kInt3_NewSceneBitmapLevels = 3,
        kInt4_NewSceneSoundLevels = 4,
        kInt5_NewScenePageLevels = 5,
        kInt6_OnionSkinPrev = 6,
        kInt7_OnionSkinNext = 7,
        kInt8_StartupBehavior = 8,
        kInt9 = 9,
        kInt10_RendererType = 10,
        kInt11_CameraWidth = 11,
        kInt12_CameraHeight = 12,
        kInt13_DopeSheetColumnWidth = 13,
        kInt14_DopeSheetColumnResetWidth = 14,
        kInt15_DopeSheetRowHeight = 15,
        kInt16_ExportID = 16,
    };

    enum StringConfig_t {
        kString0 = 0,
        kString1 = 1,
        kString2_TemporaryFolder = 2,
        kString3_ProjectExtension = 3,
        kString4_ProjectFilter = 4,
        kString5_ProjectFolderExtension = 5,
        kString6_DrawingExtension = 6,
        kString7_PageExtension = 7,
        kString8_TemplateExtension = 8,
        kString9_RegistryHeader = 9,
        kString10_ProductName = 10,
        kString11_ProductNameText = 11,
        kString12_AppIcon = 12,
        kString13_SmallAppIcon = 13,
        kString14_ProductNameText = 14,
        kString15_VersionText = 15,
        kString16_AboutImage = 16,
        kString17_MakerWord = 17,
        kString18 = 18,
        kString19_DragMimeType = 19,
        kString20_GlobalLibraryFolder = 20,
        kString21 = 21,
        kString22_DefaultSkin = 22,
        kString23_MenuBarFile = 23,
        kString24_MenuBarFileNoDocument = 24,
    };

    using BoolMap = std::map<BoolConfig_t, bool>;
    using IntMap = std::map<IntConfig_t, int>;
    using StringMap = std::map<StringConfig_t, UT_String>;

    // The constructor values of one default pen style: three sizes and the tip
    // style, in the order the vector layer's pen style constructor takes them.
    // The core cannot see the pen style class, so it hands out these values
    // and the vector layer builds the styles from them.
    struct PenStyleValues {
        unsigned int value1 = 0;
        unsigned int value2 = 0;
        unsigned int value3 = 0;
        int penStyle = 0;
        UT_String name;
    };

    UT_ConfigCore() = default;
    // Configurations are owned and deleted through this base by the registry.
    virtual ~UT_ConfigCore();

    virtual UT_String GetDefaultDrawingLevelName(int index) const;
    virtual void GetDefaultColors(std::vector<CM_Rgba>& colors) const;
    virtual bool IsProjectFile(const UT_String& path) const;
    virtual std::list<UT_String> GetTemplateBrowserFilter() const;
    virtual int GetDopeSheetBkgColor();
    virtual std::list<UT_String> GetListOfPrjFoldersToCreate();
    virtual std::list<PenStyleValues> GetDefaultPenStyleLst();
    virtual void Init(BoolMap& bools, IntMap& ints, StringMap& strings);
    virtual UT_String BuildProductName() const = 0;
    virtual UT_String BuildProductNameText() const = 0;
    virtual UT_String BuildProductNameTextForDisplay() const = 0;
    virtual int GetProductNumber() const = 0;
    virtual int GetProductNumberMac() const;
    virtual int GetVersionNumber() const = 0;
    virtual UT_String GetVersionText() const = 0;
    virtual UT_String BuildRegistryHeader() const = 0;
    virtual UT_String Build_DD_MimeType() const = 0;

    static UT_String GetAboutImageFilePath();

    // The per-user folder under which temporary data of the product lives
    // (string key 2 appends the product name to it).
    static UT_String PlatformTemporaryFolder();
};

extern template class UT_Config<UT_ConfigCore>;
using UT_CoreConfig = UT_Config<UT_ConfigCore>;
