// The localizer and the menu translator as tables, the program's French
// translations, and the web messages' answers from the application object.
#include "app/shell/AppTestSupport.h"

#include "app/VZSCoreConfig.h"
#include "app/shell/TUI_Localizer.h"
#include "app/shell/VZSMacMenuTranslator.h"
#include "core/platform/PL_Bundle.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_ConfigCore.h"
#include "core/settings/UT_SkinsManager.h"
#include "core/strings/UT_StringTables.h"
#include "gui/GuiTestSupport.h"

#include <QFile>
#include <QStandardPaths>
#include <QTranslator>

namespace {

// The tests ask the text, resource and language helpers directly and compare their answers with
// fixed tables. Many of them first build a temporary resource folder with a skin, a string table,
// localisations or images, then make the helpers read it. Skin, string tables, current locale and
// installed translators are shared by the whole process, so a test or fixture that changes them
// puts them back. The web-message tests change the locale through a manager of their own and read
// the result from the application object.
TEST(Localizer, StripsEveryAmpersand)
{
    TUI_Localizer localizer;
    // A doubled ampersand is not turned into a literal one, as Qt would show it: "R&&D" loses both
    // and becomes "RD".
    const std::pair<QString, QString> rows[] = {{"&File", "File"},     {"Save &As...", "Save As..."},
                                                {"R&&D", "RD"},        {"&&&", ""},
                                                {"No mnemonic", "No mnemonic"}, {"", ""}};
    for (const auto& [in, out] : rows)
        EXPECT_EQ(localizer.GetString(in), out) << in.toStdString();
    // Checked apart from the table, since a null QString equals an empty one and the comparison
    // there could not tell them apart.
    EXPECT_TRUE(localizer.GetString(QString()).isNull()) << "a null text stays null for the kit";
}

TEST(Localizer, ResourcePathsComeFromTheSkinOrStayAsNamed)
{
    // The current skin lives as long as the program: whoever made the skins
    // manager first chose it. Choose ours, and give the previous one back.
    UT_SkinsManager* skins = UT_SkinsManager::GetInstance();
    // Read before the temporary skin is chosen; afterwards the manager would only report the
    // test's own choice.
    const UT_String previousSkin = UT_SkinsManager::GetCurrentSkin().skinFolderName;
    const UT_String previousLanguage = skins->GetCurrentLanguage();
    {
        // The inner block ends the life of the temporary resources before the skins are listed
        // again and the previous one is chosen.
        TempResources res;
        QDir().mkpath(res.Path("Styles/Default_mac.skin"));
        ASSERT_TRUE(QFile::copy(VZ_SOURCE_ROOT "/resources/Styles/Default_mac.skin/info.xml",
                                res.Path("Styles/Default_mac.skin/info.xml")));
        res.PutImage("Styles/Default_mac.skin/button.png", Qt::red);
        // Called for its effect, not its result: the skins have to be listed anew before the one
        // just created can be chosen by name.
        skins->GetLocalizedSkins();
        skins->SetCurrentLocale(UT_String("Default_mac.skin"), UT_String("en"));
        ASSERT_EQ(UT_SkinsManager::GetCurrentSkin().skinFolderName, UT_String("Default_mac.skin"));
        TUI_Localizer localizer;
        EXPECT_EQ(localizer.GetResourcePath("button.png"), res.Path("Styles/Default_mac.skin/button.png"));
        // A name the skin does not hold comes back unchanged, so a caller gets a text in either
        // case and not an empty path.
        EXPECT_EQ(localizer.GetResourcePath("missing.png"), "missing.png");
        EXPECT_EQ(localizer.GetResourcePath(""), "") << "the skins folder itself is no resource";
    }
    skins->GetLocalizedSkins();
    skins->SetCurrentLocale(previousSkin, previousLanguage);
}

TEST(Localizer, HelpStringsComeFromTheHelpTableTranslatedAsContextHelp)
{
    TempResources res;
    QFile table(res.Path("UI_HelpStrings.strings"));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write("\"quit.tip\" = \"Quits the program\";\n");
    // Closing flushes the table to disk before the helper reads it.
    table.close();
    // Drops tables read by earlier tests, so that the lookup finds the file just written. The
    // reset at the end likewise keeps this table's text from later tests.
    UT_StringTables::Instance().Reset();
    TUI_Localizer localizer;
    EXPECT_EQ(localizer.GetHelpString("quit.tip"), "Quits the program");
    EXPECT_EQ(localizer.GetHelpString("no.such.key"), "no.such.key");
    UT_StringTables::Instance().Reset();
}

TEST(MenuTranslator, TranslatesItsTableOnly)
{
    VZSMacMenuTranslator translator;
    // No translation file was loaded into it, so its own table has to make it count as filled.
    EXPECT_FALSE(translator.isEmpty());
    // A row matches only if context and source both agree exactly. "Exit" is known under QMenuBar
    // but not under Q3Wizard, and "about" fails on its small letter.
    struct Row {
        const char* context;
        const char* source;
        const char* result; // null: no translation
    };
    // Without a translation file the program's texts are the table's own.
    const Row rows[] = {{"QMenuBar", "Preference", "Preference"}, {"QMenuBar", "About", "About"},
                        {"QMenuBar", "About %1", "About %1"},     {"QMenuBar", "Exit", "E&xit"},
                        {"Q3Wizard", "&Cancel", "C&ancel"},       {"Q3Wizard", "< &Back", "< Back"},
                        {"Q3Wizard", "&Next >", "&Next >"},       {"Q3Wizard", "&Finish", "&Finish"},
                        {"QMenuBar", "Quit %1", nullptr},         {"QMenuBar", "&Cancel", nullptr},
                        {"Q3Wizard", "Exit", nullptr},            {"Q3Wizard", "&Help", nullptr},
                        {"QMenuBar", "about", nullptr},           {"QDialog", "About", nullptr}};
    for (const Row& r : rows) {
        // An unknown text has to give an empty string, which is Qt's sign for "not translated";
        // the source text itself would pass for a translation.
        const QString got = translator.translate(r.context, r.source);
        if (r.result)
            EXPECT_EQ(got, r.result) << r.context << " " << r.source;
        else
            EXPECT_TRUE(got.isEmpty()) << r.context << " " << r.source << " gave " << got.toStdString();
    }
}

TEST(MenuTranslator, NotInstalledForEnglish)
{
    EXPECT_EQ(App()->Language(), "en");
    // English needs no menu translator, but the program's and the toolkit's translators are there
    // all the same.
    EXPECT_EQ(App()->MenuTranslator(), nullptr);
    EXPECT_NE(App()->ProgramTranslator(), nullptr);
    EXPECT_NE(App()->ToolkitTranslator(), nullptr);
}

// The French translation file built from the program's sources.
class FrenchTranslations : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString qm =
            QString::fromStdString(PL_Bundle::ExecutableFolder()) + "/resources/consumerTrans_fr.qm";
        // Stops with the path in the message if the French file was not built beside the test
        // program; without it the tests would only see untranslated texts.
        ASSERT_TRUE(QFile::exists(qm)) << qm.toStdString();
        ASSERT_TRUE(m_french.load(qm));
        // Qt asks the translator installed last first, so French wins over the translators the
        // application already has.
        QCoreApplication::installTranslator(&m_french);
    }
    // Harmless when a test has removed the translator itself: Qt just reports that it was not
    // installed.
    void TearDown() override { QCoreApplication::removeTranslator(&m_french); }
    QTranslator m_french;
};

TEST_F(FrenchTranslations, TheMenuTranslatorAnswersInFrench)
{
    // Not installed, only asked directly. It answers in French because its table texts are looked
    // up through the application's translators: "Exit" gives "E&xit" without the file and
    // "&Quitter" with it.
    VZSMacMenuTranslator translator;
    EXPECT_EQ(translator.translate("QMenuBar", "Exit"), "&Quitter");
    EXPECT_EQ(translator.translate("QMenuBar", "About %1"), QString::fromUtf8("À propos %1"));
    EXPECT_EQ(translator.translate("Q3Wizard", "< &Back"), QString::fromUtf8("< Précédent"));
}

TEST_F(FrenchTranslations, NewLevelsAreNamedInTheUsersLanguage)
{
    VZSCoreConfig config;
    for (int kind : {0, 1, 5})
        EXPECT_EQ(config.GetDefaultDrawingLevelName(kind), "Dessin") << kind;
    // The same config object answers in English right after the removal, so the name is translated
    // at each call and not kept.
    QCoreApplication::removeTranslator(&m_french);
    EXPECT_EQ(config.GetDefaultDrawingLevelName(1), "Drawing");
}

TEST(ProductIcon, TheSmallApplicationIconIsAResource)
{
    const UT_String name = UT_Config<UT_ConfigCore>::GetConfig(UT_ConfigCore::kString13_SmallAppIcon);
    EXPECT_EQ(name, "VZS.png");
    const UT_String path = RM_CoreResource::RM_GetResourcePath(name);
    ASSERT_FALSE(path.empty());
    // A path alone does not prove a usable icon; QImage is null if the file is missing or cannot
    // be decoded.
    EXPECT_FALSE(QImage(path.ToQString()).isNull());
}

// ---------------------------------------------------------------- web-message context

class WebContext : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Back to the program's own localisations.
        PL_Bundle::SetResourceFolder("");
        // Created only after the resource folder was changed back, so that it lists the program's
        // localisations and not the temporary ones.
        UT_LocaleManager relisted;
        relisted.SetCurrentLocale(UT_String("en"));
    }
};

// Writes the smallest localisation the tests need. Both %1 markers take the same short name, since
// arg() fills every place with the lowest number. A failed assertion leaves only this helper, not
// the calling test.
void PutLocale(const TempResources& res, const char* folder, const char* shortName)
{
    const QString path = res.Path(QString(folder) + ".lproj/localeInfo.xml");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QString("<locale-def><localizedName value=\"%1\"/><shortName value=\"%1\"/></locale-def>")
                .arg(shortName)
                .toUtf8());
}

TEST_F(WebContext, AnswersTheProductsIdentity)
{
    // The application object is itself the web messages' context, so these are the answers the
    // running program gives.
    const WM_AppContext& context = *App();
    EXPECT_EQ(context.getWebAppID(), "14133");
    EXPECT_EQ(context.getAppVersion(), "50");
    EXPECT_EQ(context.getAppBuildNumber(), "13834");
    EXPECT_EQ(context.getLanguage(), "en");
    EXPECT_EQ(context.getWMResourcesSubFolder(), "vzs-en");
}

TEST_F(WebContext, TheLanguageAndFoldersFollowTheCurrentLocale)
{
    TempResources res;
    PutLocale(res, "en", "en");
    PutLocale(res, "fr", "fr");
    // Has to come after both localisations are written. The locale set through this local manager
    // is also the one the application object reports.
    UT_LocaleManager fresh; // lists the temporary localisations
    fresh.SetCurrentLocale(UT_String("fr"));
    const WM_AppContext& context = *App();
    EXPECT_EQ(context.getLanguage(), "fr");
    EXPECT_EQ(context.getWMResourcesSubFolder(), "vzs-fr");
    EXPECT_EQ(context.getPersistentPrefFolder(),
              QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/vzs-fr");

    // No "wmessage" resource: no folder, no file.
    EXPECT_TRUE(context.getWMResourcesFolder().isEmpty());
    EXPECT_TRUE(VZSApplication::FindWebMessageResource(context, "a.png").isEmpty());

    // The language's sub-folder first, then the folder itself.
    res.PutImage("wmessage/vzs-fr/a.png", Qt::red);
    res.PutImage("wmessage/a.png", Qt::green);
    res.PutImage("wmessage/b.png", Qt::blue);
    res.PutImage("wmessage/vzs-en/c.png", Qt::blue);
    // The same context gave no folder before the images were written, so the folder is looked up
    // again at each call.
    EXPECT_EQ(context.getWMResourcesFolder(), res.Path("wmessage"));
    // Both folders hold an a.png and the language's own wins. For b.png, found only in the main
    // folder, the search falls back, but it does not go on to another language's folder for c.png.
    EXPECT_EQ(VZSApplication::FindWebMessageResource(context, "a.png"), res.Path("wmessage/vzs-fr/a.png"));
    EXPECT_EQ(VZSApplication::FindWebMessageResource(context, "b.png"), res.Path("wmessage/b.png"));
    EXPECT_TRUE(VZSApplication::FindWebMessageResource(context, "c.png").isEmpty()) << "another language's";
    // Names never leave the folders.
    res.PutImage("outside.png", Qt::blue);
    for (const QString& name : {QString("../outside.png"), QString("vzs-fr/../../outside.png"), res.Path("outside.png"),
                                res.Path("wmessage/b.png")})
        EXPECT_TRUE(VZSApplication::FindWebMessageResource(context, name).isEmpty()) << name.toStdString();
}

TEST(WebSite, OnlyHttpAndHttpsAddressesOpen)
{
    const std::pair<const char*, bool> rows[] = {
        {"http://example.com/news", true},  {"https://example.com/a?b=c", true}, {"HTTPS://EXAMPLE.COM", true},
        {"file:///etc/passwd", false},      {"javascript:alert(1)", false},      {"ftp://example.com/x", false},
        {"", false},                        {"http://", false},                  {"example.com", false},
        {"mailto:someone@example.com", false}};
    for (const auto& [url, opens] : rows)
        EXPECT_EQ(VZSApplication::IsOpenableWebAddress(url), opens) << url;
}

} // namespace
