/*
 * Checks how resources are found and read, mostly against a small tree of files built in a
 * temporary folder: localised paths, pictures, skins, add-ons, template catalogues and locale
 * descriptions. A test first writes its files, then asks the static lookup functions or constructs
 * a manager, whose lists are read through static accessors. The resource folder, preferred
 * languages and skin are static, so they are put back after use. The cursor test needs no files,
 * and the last test reads the project's own resources.
 */
#include "core/platform/PL_Bundle.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/RM_CursorManagerInterface.h"
#include "core/settings/UT_SkinsManager.h"
#include "support/TempDir.h"
#include "test_ConfigSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

UT_String S(const char* s) { return UT_String(s); }

// A resource tree in a temporary folder, made the resource folder.
class ResourceTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        EnsureTestCoreConfig();
        // Two levels deep because the tutorials folder is expected next to "bin", above the
        // resource folder, and so still falls inside the temporary folder.
        root = tmp.file("bin/resources");
        QDir().mkpath(QString::fromStdString(root));
        PL_Bundle::SetResourceFolder(root);
    }
    // Clears both static settings so that a later test does not search a deleted tree or a
    // leftover language.
    void TearDown() override
    {
        PL_Bundle::SetResourceFolder("");
        PL_Bundle::SetPreferredLocalizations({});
    }
    // Creates missing parent folders. The default content "x" serves tests in which it only
    // matters that the file exists.
    void Put(const std::string& rel, const QByteArray& content = "x")
    {
        const QString path = QString::fromStdString(root + "/" + rel);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    void Folder(const std::string& rel) { QDir().mkpath(QString::fromStdString(root + "/" + rel)); }
    // Strips the root so that expectations stay short: root + "/help" becomes "help". A path
    // outside the root comes back in angle brackets, so it cannot match an expected relative path
    // and its full text shows in the failure.
    std::string Rel(const UT_String& path) const
    {
        const std::string p = path.utf8();
        return p.compare(0, root.size() + 1, root + "/") == 0 ? p.substr(root.size() + 1) : "<" + p + ">";
    }

    TestTempDir tmp;
    std::string root;
};

// The order is the preferred language, then English, then the unlocalised file. An empty path
// means nothing was found.
TEST_F(ResourceTree, LocalisedLookupOrder)
{
    Put("fr.lproj/icons/a.png");
    Put("en.lproj/icons/a.png");
    Put("icons/a.png");
    Put("icons/b.png");
    Put("top.txt");
    Put("en.lproj/top.txt");
    Folder("help");

    PL_Bundle::SetPreferredLocalizations({"fr"});
    EXPECT_EQ(Rel(RM_CoreResource::RM_GetResourcePath(S("icons/a.png"))), "fr.lproj/icons/a.png");
    // There is no German folder, so the search goes on to English.
    PL_Bundle::SetPreferredLocalizations({"de"});
    EXPECT_EQ(Rel(RM_CoreResource::RM_GetResourcePath(S("icons/a.png"))), "en.lproj/icons/a.png");
    EXPECT_EQ(Rel(RM_CoreResource::RM_GetResourcePath(S("icons/b.png"))), "icons/b.png");
    // The localised copy also wins for a name without a folder part.
    EXPECT_EQ(Rel(RM_CoreResource::RM_GetResourcePath(S("top.txt"))), "en.lproj/top.txt");
    // A folder can be found as well as a file.
    EXPECT_EQ(Rel(RM_CoreResource::RM_GetResourcePath(S("help"))), "help");
    QFile::remove(QString::fromStdString(root + "/en.lproj/icons/a.png"));
    // The French copy still exists but is not used, since French is not among the preferred
    // languages now.
    EXPECT_EQ(Rel(RM_CoreResource::RM_GetResourcePath(S("icons/a.png"))), "icons/a.png");
    EXPECT_TRUE(RM_CoreResource::RM_GetResourcePath(S("icons/c.png")).empty());
    EXPECT_TRUE(RM_CoreResource::RM_GetResourcePath(S("c.png")).empty());
    // The icons folder exists, yet a name ending in a slash finds nothing.
    EXPECT_TRUE(RM_CoreResource::RM_GetResourcePath(S("icons/")).empty());
}

TEST_F(ResourceTree, ImagesAndFolders)
{
    // Width and height differ so that swapping them would be noticed.
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString png = QString::fromStdString(root + "/icons/red.png");
    QDir().mkpath(QFileInfo(png).absolutePath());
    ASSERT_TRUE(image.save(png));
    EXPECT_EQ(RM_RenderResource::RM_LoadImage(S("icons/red.png")).size(), QSize(3, 2));
    EXPECT_EQ(RM_RenderResource::RM_LoadPixmap(S("icons/red.png")).size(), QSize(3, 2));
    // With kNoFade the pixel must keep its original red.
    EXPECT_EQ(RM_RenderResource::RM_LoadFadeWhiteImage(S("icons/red.png"), RM_RenderResource::kNoFade, 4).pixel(0, 0),
              QColor(Qt::red).rgb());
    EXPECT_TRUE(RM_RenderResource::RM_LoadImage(S("icons/none.png")).isNull());
    EXPECT_TRUE(RM_RenderResource::RM_LoadPixmap(S("icons/none.png")).isNull());

    EXPECT_EQ(RM_CoreResource::RM_GetResourceFolderPath().utf8(), root);
    EXPECT_EQ(RM_CoreResource::RM_StyleSheetPath().utf8(), root + "/Styles/");
    EXPECT_EQ(RM_CoreResource::RM_TemplatePath().utf8(), root + "/Templates/");
    // The parent of "bin/resources" is "bin", and Tutorials lies beside that, directly in the
    // temporary folder.
    EXPECT_EQ(RM_CoreResource::RM_TutorialPath().utf8(), tmp.path() + "/Tutorials/");
}

TEST_F(ResourceTree, DrawnPicturesAtEachSizeAndTheSkinsOwnCopyFirst)
{
    // Each picture is one solid colour, so a single pixel tells which file was drawn.
    auto square = [](const char* colour) {
        return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" "
                          "viewBox=\"0 0 32 32\"><rect x=\"0\" y=\"0\" width=\"32\" height=\"32\" fill=\"") +
               colour + "\"/></svg>";
    };
    Put("icons/tools/a.svg", square("#ff0000"));
    Put("Styles/Night/icons/tools/a.svg", square("#0000ff"));
    Put("Styles/Night/icons/b.png", "not a picture");
    // The skin is static and the fixture does not reset it, so it is saved here and restored at
    // the end.
    const UT_String before = RM_RenderResource::RM_GetSkin();
    RM_RenderResource::RM_SetSkin(S(""));
    EXPECT_TRUE(RM_RenderResource::RM_IsScalable(S("icons/tools/a.svg")));
    EXPECT_FALSE(RM_RenderResource::RM_IsScalable(S("icons/red.png")));
    // Drawn at the size asked, or at its own without one.
    for (int side : {16, 24, 32, 48}) {
        const QImage image = RM_RenderResource::RM_LoadImage(S("icons/tools/a.svg"), QSize(side, side));
        ASSERT_EQ(image.size(), QSize(side, side));
        // The centre pixel shows that the drawing was scaled to the requested size and not just
        // placed on a larger or smaller canvas.
        EXPECT_EQ(image.pixel(side / 2, side / 2), qRgb(255, 0, 0));
    }
    EXPECT_EQ(RM_RenderResource::RM_LoadImage(S("icons/tools/a.svg")).size(), QSize(32, 32));

    RM_RenderResource::RM_SetSkin(S("Night"));
    EXPECT_EQ(Rel(RM_RenderResource::RM_GetImagePath(S("icons/tools/a.svg"))), "Styles/Night/icons/tools/a.svg");
    EXPECT_EQ(RM_RenderResource::RM_LoadImage(S("icons/tools/a.svg"), QSize(16, 16)).pixel(8, 8), qRgb(0, 0, 255));
    EXPECT_EQ(RM_RenderResource::RM_LoadPixmap(S("icons/tools/a.svg")).toImage().pixel(8, 8), qRgb(0, 0, 255));
    // Without a copy in the skin, the resource's own.
    Put("icons/c.svg", square("#00ff00"));
    EXPECT_EQ(Rel(RM_RenderResource::RM_GetImagePath(S("icons/c.svg"))), "icons/c.svg");
    // A skin name or a picture name never leads out of the skins' folders.
    RM_RenderResource::RM_SetSkin(S(".."));
    // Taken literally, Styles/../icons/tools/a.svg would exist. The plain path in the answer shows
    // that the skin name was ignored.
    EXPECT_EQ(Rel(RM_RenderResource::RM_GetImagePath(S("icons/tools/a.svg"))), "icons/tools/a.svg");
    RM_RenderResource::RM_SetSkin(S("Night/../Night"));
    // This name would lead back to the real Night folder, but it is refused because it is not a
    // plain folder name.
    EXPECT_EQ(Rel(RM_RenderResource::RM_GetImagePath(S("icons/tools/a.svg"))), "icons/tools/a.svg");
    RM_RenderResource::RM_SetSkin(S("Night"));
    // A picture name containing ".." finds nothing at all, even though it points to an existing
    // file.
    EXPECT_TRUE(RM_RenderResource::RM_GetImagePath(S("../Night/icons/tools/a.svg")).empty());
    // A damaged picture loads as nothing.
    EXPECT_TRUE(RM_RenderResource::RM_LoadImage(S("icons/b.png")).isNull());
    RM_RenderResource::RM_SetSkin(before);
}

// Lists regular files whose names end in lower-case ".xml": upper.XML, the text file and the
// folder named folder.xml are left out.
TEST_F(ResourceTree, AddOnDescriptions)
{
    Put("add-ons/one.xml");
    Put("add-ons/two.xml");
    Put("add-ons/notes.txt");
    Put("add-ons/upper.XML");
    Folder("add-ons/folder.xml");
    auto files = RM_CoreResource::RM_GoodiesFilesList();
    // Sorted so that the comparison does not depend on the order in which the folder is read.
    files.sort();
    EXPECT_EQ(files, (std::list<UT_String>{UT_String(root + "/add-ons/one.xml"), UT_String(root + "/add-ons/two.xml")}));
}

// A catalogue is listed when it lies in a library folder. Loose files directly under Templates or
// Hidden appear in neither list, and libraries inside Hidden go to the second list, even one that
// is itself called Hidden.
TEST_F(ResourceTree, TemplateCatalogs)
{
    Put("Templates/Bee/b1.vzc");
    Put("Templates/Bee/b2.vzc");
    Put("Templates/Bee/readme.txt");
    Put("Templates/alpha/a.vzc");
    Put("Templates/loose.vzc");
    Put("Templates/Hidden/own.vzc");
    Put("Templates/Hidden/Zed/z.vzc");
    Put("Templates/Hidden/Hidden/h.vzc");
    Put("LocalizedTemplates/Cat/c.vzc");

    // The list starts with an entry to show that existing ones are kept and sorted in with the
    // new. Cat/first.vzc stays ahead of Cat/c.vzc because only library names are compared.
    std::list<UT_String> visible{UT_String("/kept/Cat/first.vzc")}, hidden;
    RM_CoreResource::RM_TemplateCatalogFilesLists(visible, hidden);
    std::vector<std::string> v;
    // Keeps the last two parts of the path by finding the slash before the last one:
    // "/kept/Cat/first.vzc" becomes "Cat/first.vzc".
    for (const auto& f : visible)
        v.push_back(f.utf8().substr(f.utf8().rfind('/', f.utf8().rfind('/') - 1) + 1));
    // Library names in code-unit order (upper case first); equal names keep their order.
    EXPECT_EQ(v, (std::vector<std::string>{"Bee/b1.vzc", "Bee/b2.vzc", "Cat/first.vzc", "Cat/c.vzc", "alpha/a.vzc"}));
    std::vector<std::string> h;
    for (const auto& f : hidden)
        h.push_back(Rel(f));
    EXPECT_EQ(h, (std::vector<std::string>{"Templates/Hidden/Hidden/h.vzc", "Templates/Hidden/Zed/z.vzc"}));
}

TEST(Cursors, ClosestDirection)
{
    using C = RM_CursorManagerInterface;
    // Opposite directions share a cursor, so 180 and 360 give the same as 0, and -90 the same as
    // 90. The range of cursor 51 includes -11.25 but not 11.25. The numbers rise from 51 to 57 up
    // to 90 degrees, then run down from 62 to 58. 1e300 checks that a value far beyond any integer
    // type still gives a cursor.
    const std::pair<double, int> cases[] = {
        {0, 51},   {-11.25, 51}, {11.2499, 51}, {11.25, 52}, {15, 52},  {-10, 51},  {-20, 58},
        {30, 53},  {45, 54},     {60, 55},      {75, 56},    {90, 57},  {105, 62},  {120, 61},
        {135, 60}, {150, 59},    {165, 58},     {180, 51},   {-90, 57}, {360, 51},  {1e300, 51},
    };
    for (const auto& [angle, cursor] : cases)
        EXPECT_EQ(C::GetClosestDirectionnalCursor(angle), cursor) << angle;
}

// ---- Skins and locales ----

const char* SkinInfo(const char* extra = "")
{
    // Static so that the returned pointer outlives the call; the next call overwrites the text, so
    // a caller has to use it at once.
    static std::string text;
    text = std::string(R"(<?xml version="1.0"?>
<def-skin>
  <local><lang value="en"/><folder value="english"/><localized value="Light"/></local>
  <local><lang value="fr"/><folder value="francais"/><localized value="Clair"/></local>
  <local><lang value="de"/><localized value="Hell"/></local>)") + extra + "</def-skin>";
    return text.c_str();
}

// A skin counts when its folder ends in ".skin" and its info.xml is well formed with the root
// def-skin. That leaves A and D out of six folders.
TEST_F(ResourceTree, SkinListAndLanguages)
{
    Put("Styles/A.skin/info.xml", SkinInfo());
    Folder("Styles/B.skin");                                        // no info.xml
    Put("Styles/C.skin/info.xml", "<def-skin><local></def-skin>");  // malformed
    // Lists French twice, differing in case but with the same folder, to settle which entry wins
    // in GetLang below; the unknown element "other" is ignored.
    Put("Styles/D.skin/info.xml", R"(<def-skin><local><lang value="fr"/><folder value="fr2"/></local>
        <local><lang value="FR"/><folder value="fr2"/></local><other/></def-skin>)");
    Put("Styles/E.skin/info.xml", "<skin-def/>");                   // wrong root
    Put("Styles/notaskin/info.xml", SkinInfo());

    UT_SkinsManager skins;
    const auto& list = UT_SkinsManager::GetSkins();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].skinFolderName, "A.skin");
    // Numbering starts at 1 and counts accepted skins only, so D is 2 and GetSkinName(0) finds
    // nothing.
    EXPECT_EQ(list[0].index, 1);
    EXPECT_EQ(list[1].skinFolderName, "D.skin");
    EXPECT_EQ(list[1].index, 2);
    ASSERT_EQ(list[0].languageFolders.size(), 3u);
    // The German entry names no folder; it is kept, with the folder left empty.
    EXPECT_TRUE(list[0].languageFolders[2].folder.empty());
    EXPECT_EQ(list[0].localizedNames[1].localizedName, "Clair");
    EXPECT_EQ(list[0].localizedNames[1].language, "fr");
    EXPECT_EQ(UT_SkinsManager::GetCurrentSkin().skinFolderName, "A.skin");
    EXPECT_EQ(skins.GetCurrentLanguage(), "en");

    EXPECT_EQ(skins.GetSkinName(2), "D.skin");
    EXPECT_TRUE(skins.GetSkinName(3).empty());
    EXPECT_TRUE(skins.GetSkinName(0).empty());
    UT_SkinsManager::LocaleSkinsInfo info;
    // Skin folder names are matched without regard to case, unlike the language folders below.
    EXPECT_TRUE(skins.GetSkin(S("d.SKIN"), info));
    EXPECT_EQ(info.index, 2);
    EXPECT_FALSE(skins.GetSkin(S("B.skin"), info));

    EXPECT_EQ(skins.GetLang(S("francais")), "fr");
    // The German entry has no folder, so here the language code itself is what matches.
    EXPECT_EQ(skins.GetLang(S("de")), "de");
    EXPECT_EQ(skins.GetLang(S("fr2")), "FR");   // D decides: its last matching entry
    EXPECT_TRUE(skins.GetLang(S("FRANCAIS")).empty()); // exact comparison
    // The reverse lookup, from language to folder, ignores case.
    EXPECT_EQ(skins.GetCurrentLangFolder(S("FR")), "francais");
    EXPECT_TRUE(skins.GetCurrentLangFolder(S("it")).empty());

    // The skin changes even though the language is unknown, and the language becomes empty instead
    // of keeping its old value.
    skins.SetCurrentLocale(S("D.skin"), S("zz"));
    EXPECT_TRUE(skins.GetCurrentLanguage().empty());
    EXPECT_EQ(UT_SkinsManager::GetCurrentSkin().skinFolderName, "D.skin");
    skins.SetCurrentLocale(S("missing.skin"), S("english"));
    // An unknown skin leaves D current, but the language is still applied. "english" is a folder
    // described by A, not D, so the search is not limited to the current skin.
    EXPECT_EQ(skins.GetCurrentLanguage(), "en");
    EXPECT_EQ(UT_SkinsManager::GetCurrentSkin().skinFolderName, "D.skin");
}

// The search order is the current language folder, the skin folder, the skin's other language
// folders, then Default_mac in its language folder and at its top. If all fail, the Styles folder
// itself is returned, not an empty path.
TEST_F(ResourceTree, SkinResourceFallbacks)
{
    Put("Styles/A.skin/info.xml", SkinInfo());
    Put("Styles/A.skin/english/both.png");
    Put("Styles/A.skin/both.png");
    Put("Styles/A.skin/plain.png");
    Put("Styles/A.skin/francais/fr_only.png");
    Put("Styles/Default_mac/english/default_en.png");
    Put("Styles/Default_mac/default_plain.png");
    Put("Styles/A.skin/odd\\name.png");

    UT_SkinsManager skins;
    const std::pair<const char*, const char*> cases[] = {
        {"both.png", "Styles/A.skin/english/both.png"},
        {"plain.png", "Styles/A.skin/plain.png"},
        {"fr_only.png", "Styles/A.skin/francais/fr_only.png"},
        {"default_en.png", "Styles/Default_mac/english/default_en.png"},
        {"default_plain.png", "Styles/Default_mac/default_plain.png"},
        {"missing.png", "Styles"},
        {"", "Styles"},
        {"odd\\name.png", "Styles/A.skin/odd/name.png"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(Rel(skins.GetResource(S(name))), expected) << name;
    // Despite the name, the result is the path of the file, the same as GetResource gives.
    EXPECT_EQ(skins.GetImageDirectory(S("plain.png")), skins.GetResource(S("plain.png")));

    // No language: the skin folder with an empty language folder.
    skins.SetCurrentLocale(S("A.skin"), S("zz"));
    // The empty language folder leaves two slashes in a row, which the file system treats as one.
    EXPECT_EQ(Rel(skins.GetResource(S("both.png"))), "Styles/A.skin//both.png");
    EXPECT_TRUE(skins.LoadImage(S("missing.png")).isNull());
}

// A locale needs a folder ending in ".lproj" and a well-formed localeInfo.xml with the root
// locale-def. The order of the elements inside does not matter, as the English and French files
// show.
TEST_F(ResourceTree, Locales)
{
    Put("en.lproj/localeInfo.xml",
        R"(<locale-def><localizedName value="English"/><shortName value="en"/><x/></locale-def>)");
    Put("fr.lproj/localeInfo.xml",
        R"(<locale-def><shortName value="fr"/><localizedName value="Français"/></locale-def>)");
    Folder("it.lproj");
    Put("xx.lproj/localeInfo.xml", "<other/>");
    Put("yy.lproj/localeInfo.xml", "<locale-def><shortName value='y'/>");
    Put("notlocale/localeInfo.xml", "<locale-def/>");

    UT_LocaleManager locales;
    const auto& list = UT_LocaleManager::GetLocales();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].folderName, "en.lproj");
    EXPECT_EQ(list[0].localizedName, "English");
    // Locales are numbered from 0, whereas skins start at 1.
    EXPECT_EQ(list[0].index, 0);
    EXPECT_EQ(list[1].shortName, "fr");
    // The literal is split because the "a" of "ais" is a hexadecimal digit and would otherwise be
    // read as part of the escape before it.
    EXPECT_EQ(list[1].localizedName, "Fran\xC3\xA7" "ais");
    EXPECT_EQ(list[1].index, 1);
    EXPECT_EQ(UT_LocaleManager::GetCurrentLocale().shortName, "en");

    locales.SetCurrentLocale(S("FR"));
    EXPECT_EQ(UT_LocaleManager::GetCurrentLocale().folderName, "fr.lproj");
    locales.SetCurrentLocale(S("de"));
    // An unknown language leaves the previous locale in place.
    EXPECT_EQ(UT_LocaleManager::GetCurrentLocale().folderName, "fr.lproj");

    UT_LocaleManager::LocaleFileInfo info;
    EXPECT_FALSE(UT_LocaleManager::LoadLocaleInfo(UT_String(root + "/none.xml"), info));
}

TEST(ShippedResources, SkinAndLocaleDescriptions)
{
    // The resources copied beside the test program describe at least one
    // localisation and one skin.
    PL_Bundle::SetResourceFolder(std::string(VZ_SOURCE_ROOT) + "/resources");
    // This test has no fixture, so it does the set-up itself and also has to reset the resource
    // folder at the end.
    EnsureTestCoreConfig();
    UT_LocaleManager locales;
    EXPECT_FALSE(UT_LocaleManager::GetLocales().empty());
    EXPECT_EQ(UT_LocaleManager::GetCurrentLocale().shortName, "en");
    UT_SkinsManager skins;
    EXPECT_FALSE(UT_SkinsManager::GetSkins().empty());
    PL_Bundle::SetResourceFolder("");
}

} // namespace
