/*
 * Supplies the product's identity and lays its own option values over the core ones. Init fills
 * maps that the caller passes in, while the other methods return fixed values or strings joined
 * from two building blocks, the bare product name and the version text. A change to either block
 * therefore reaches the full product name, the settings header and the global library folder
 * together.
 */
#include "app/VZSCoreConfig.h"

#include <QCoreApplication>

UT_String VZSCoreConfig::GetDefaultDrawingLevelName(int) const
{
    return UT_String(QCoreApplication::translate("QObject", "Drawing"));
}

void VZSCoreConfig::Init(BoolMap& bools, IntMap& ints, StringMap& strings)
{
    // The base fills the maps first, so that the assignments below win over its values.
    UT_ConfigCore::Init(bools, ints, strings);

    bools[kBool22_GUIThumbnailSize] = false;
    bools[kBool2_SPTransformChecksParentPeg] = true;
    bools[kBool3_SPPasteDropModeFlags] = true;
    bools[kBool5_PickerOverrideKey] = true;
    bools[kBool6_PaintAlternatePath] = true;
    bools[kBool8_RotateTool] = true;
    bools[kBool12_NewSceneCamera] = true;
    bools[kBool13_PalettesStoreAllColours] = true;
    bools[kBool17_BitmapFitCanvasRatio] = false;
    bools[kBool24_MainFileNamedAfterProject] = true;
    bools[kBool37_GrabberTool] = true;
    bools[kBool27_SaveLibrariesOnClose] = false;
    bools[kBool49_GlobalLibraryParentFolder] = true;
    strings[kString13_SmallAppIcon] = UT_String("VZS.png");
    ints[kInt13_DopeSheetColumnWidth] = 100;
    ints[kInt14_DopeSheetColumnResetWidth] = 60;
    // Gives "Vorl Zask Studio - Global Library 5.0".
    strings[kString20_GlobalLibraryFolder] = BuildProductNameText() + " - Global Library " + GetVersionText();
}

UT_String VZSCoreConfig::BuildProductName() const
{
    return BuildProductNameText() + " " + GetVersionText();
}

UT_String VZSCoreConfig::BuildProductNameText() const
{
    return UT_String("Vorl Zask Studio");
}

UT_String VZSCoreConfig::BuildProductNameTextForDisplay() const
{
    return BuildProductNameText() + " " + GetVersionText();
}

int VZSCoreConfig::GetProductNumber() const
{
    return 0;
}

int VZSCoreConfig::GetProductNumberMac() const
{
    return 1;
}

// A literal separate from the "5.0" of GetVersionText, so a version change has to touch both.
int VZSCoreConfig::GetVersionNumber() const
{
    return 50;
}

UT_String VZSCoreConfig::GetVersionText() const
{
    return UT_String("5.0");
}

// Gives "Software\Vorl Zask Animation Inc.\Vorl Zask Studio 5.0\". The version is part of the
// path, so another version text leads to another set of settings.
UT_String VZSCoreConfig::BuildRegistryHeader() const
{
    return UT_String("Software\\Vorl Zask Animation Inc.\\") + BuildProductNameText() + " " +
           GetVersionText() + "\\";
}

UT_String VZSCoreConfig::Build_DD_MimeType() const
{
    return UT_String("application/vzs.dd");
}
