/*
 * Supplies the base values of the core configuration and the default answers that a product class
 * can override. Registration calls Init, which fills the three maps and asks the derived class,
 * through the pure virtual builders, for names and texts. A product then writes its own values
 * over these, so the order is base first, product second. IsProjectFile and
 * GetTemplateBrowserFilter read the finished maps instead of repeating the literals, so they
 * follow such overrides but need a registered configuration.
 */
#include "core/settings/UT_ConfigCore.h"

#include "core/platform/PL_FileSpecs.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace {

// Looks the text up in the "QObject" context; Qt hands back the source text when no translation is
// installed.
UT_String Translated(const char* text)
{
    return UT_String(QCoreApplication::translate("QObject", text));
}

} // namespace

UT_ConfigCore::~UT_ConfigCore() = default;

UT_String UT_ConfigCore::GetDefaultDrawingLevelName(int index) const
{
    if (index == 0)
        return Translated("Foreground");
    if (index == 1)
        return Translated("Background");
    // Levels from index 2 on are numbered from 1 in the name: index 2 gives "Drawing 3" when
    // untranslated. The index is widened before the addition so that the largest int does not
    // overflow.
    return Translated("Drawing") + " " + UT_String(std::to_string(static_cast<long long>(index) + 1));
}

void UT_ConfigCore::GetDefaultColors(std::vector<CM_Rgba>& colors) const
{
    static const unsigned char table[8][3] = {
        {0, 0, 0},     {0, 129, 199},  {0, 178, 239}, {0, 172, 81},
        {237, 24, 141}, {235, 42, 46}, {247, 175, 38}, {253, 234, 41},
    };
    // Appends eight opaque colours behind whatever the caller's vector already holds; it is not
    // cleared first.
    for (const auto& c : table)
        colors.emplace_back(c[0], c[1], c[2], 255);
}

bool UT_ConfigCore::IsProjectFile(const UT_String& path) const
{
    return PL_FileSpec(path).HasExtension(UT_Config<UT_ConfigCore>::GetConfig(kString3_ProjectExtension));
}

std::list<UT_String> UT_ConfigCore::GetTemplateBrowserFilter() const
{
    return {UT_Config<UT_ConfigCore>::GetConfig(kString4_ProjectFilter)};
}

int UT_ConfigCore::GetDopeSheetBkgColor()
{
    return -1;
}

std::list<UT_String> UT_ConfigCore::GetListOfPrjFoldersToCreate()
{
    return {UT_String("Bitmap"), UT_String("Drawing")};
}

std::list<UT_ConfigCore::PenStyleValues> UT_ConfigCore::GetDefaultPenStyleLst()
{
    static const unsigned int table[5][4] = {
        {5, 20, 2, 0}, {1, 5, 2, 0}, {3, 12, 2, 0}, {10, 10, 2, 0}, {10, 25, 2, 3},
    };
    // The positional %1$d lets a translation put the number anywhere in the name. Untranslated, i
    // = 0 gives "Pen 1" and i = 4 gives "Pen 5".
    const UT_String format = Translated("Pen %1$d");
    std::list<PenStyleValues> styles;
    for (int i = 0; i < 5; ++i) {
        PenStyleValues v;
        v.value1 = table[i][0];
        v.value2 = table[i][1];
        v.value3 = table[i][2];
        v.penStyle = static_cast<int>(table[i][3]);
        v.name = UT_FormatMessage(format.c_str(), i + 1);
        styles.push_back(std::move(v));
    }
    return styles;
}

void UT_ConfigCore::Init(BoolMap& bools, IntMap& ints, StringMap& strings)
{
    // The two lists together hold each key from 0 to 56 exactly once. A new key must be added to
    // one of them: a key missing from both reads as true in the registry, which is wrong for a
    // switch meant to be off.
    static const int falseKeys[] = {0,  1,  2,  3,  5,  6,  7,  8,  12, 13, 14, 15, 16, 24,
                                    25, 28, 29, 30, 35, 36, 37, 38, 39, 40, 41, 44, 45, 48,
                                    50, 51, 52, 55, 56};
    static const int trueKeys[] = {4,  9,  10, 11, 17, 18, 19, 20, 21, 22, 23, 26, 27,
                                   31, 32, 33, 34, 42, 43, 46, 47, 49, 53, 54};
    for (int k : falseKeys)
        bools[static_cast<BoolConfig_t>(k)] = false;
    for (int k : trueKeys)
        bools[static_cast<BoolConfig_t>(k)] = true;

    // Key 9 gets no value here, so it reads as 0 unless the product sets it.
    ints[kInt0_DefaultCameraFactoryArg] = 1;
    ints[kInt1_MaxFrameCount] = 100000;
    ints[kInt2_NewSceneDrawingLevels] = 1;
    ints[kInt3_NewSceneBitmapLevels] = 0;
    ints[kInt4_NewSceneSoundLevels] = 0;
    ints[kInt5_NewScenePageLevels] = 0;
    ints[kInt6_OnionSkinPrev] = 1;
    ints[kInt7_OnionSkinNext] = 1;
    ints[kInt8_StartupBehavior] = 0;
    ints[kInt10_RendererType] = 14;
    ints[kInt11_CameraWidth] = 640;
    ints[kInt12_CameraHeight] = 480;
    ints[kInt13_DopeSheetColumnWidth] = 100;
    ints[kInt14_DopeSheetColumnResetWidth] = 100;
    ints[kInt15_DopeSheetRowHeight] = 125;
    ints[kInt16_ExportID] = 0;

    // PlatformTemporaryFolder supplies the part before the product name, and the stored path ends
    // in a slash, so readers can append a file name directly.
    strings[kString2_TemporaryFolder] = PlatformTemporaryFolder() + "/" + BuildProductName() + "/";
    strings[kString3_ProjectExtension] = UT_String("vzp");
    strings[kString4_ProjectFilter] = UT_String("*.vzp");
    strings[kString5_ProjectFolderExtension] = UT_String("vzpd");
    strings[kString6_DrawingExtension] = UT_String("vzd");
    strings[kString7_PageExtension] = UT_String("tpo");
    strings[kString8_TemplateExtension] = UT_String("vzt");
    // These builders are virtual and have no base version, so Init must run on the complete
    // product object, never from this class's constructor.
    strings[kString9_RegistryHeader] = BuildRegistryHeader();
    strings[kString10_ProductName] = BuildProductName();
    strings[kString11_ProductNameText] = BuildProductNameText();
    strings[kString12_AppIcon] = UT_String("AppIconPng.png");
    strings[kString13_SmallAppIcon] = UT_String("AppIconPng_small.png");
    strings[kString14_ProductNameText] = BuildProductNameText();
    strings[kString15_VersionText] = GetVersionText();
    strings[kString16_AboutImage] = UT_String("vzs_about_kelt.png");
    strings[kString17_MakerWord] = UT_String("vorlzask");
    strings[kString19_DragMimeType] = Build_DD_MimeType();
    strings[kString20_GlobalLibraryFolder] = UT_String("Ravlo Orvane - Libraries 1.0");
    strings[kString22_DefaultSkin] = UT_String("Default_mac");
    strings[kString23_MenuBarFile] = UT_String("default_menu_bar.xml");
    strings[kString24_MenuBarFileNoDocument] = UT_String("default_menu_bar.xml");
}

int UT_ConfigCore::GetProductNumberMac() const
{
    return GetProductNumber();
}

UT_String UT_ConfigCore::GetAboutImageFilePath()
{
    // Being static, this returns a fixed name and does not consult string key 16, so a product
    // value set there does not change it.
    return UT_String("vzs_about_kelt.png");
}

UT_String UT_ConfigCore::PlatformTemporaryFolder()
{
    // Per-user and private to the user (0700), unlike the shared /tmp.
    const PL_FileSpec root = PL_FileSpec::PrivateCacheRoot();
    if (root.IsValid())
        return root.GetFilePath();
    // Fallback when there is no valid private root. Trailing slashes are cut so that the join
    // below adds just one: "/x/cache//" becomes "/x/cache".
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    while (folder.endsWith('/'))
        folder.chop(1);
    return UT_String(folder + "/Vorl Zask Animation");
}

// Emits the single copy of the registry that the extern template line in the header refers to;
// without it, users of that header would fail to link.
template class UT_Config<UT_ConfigCore>;
