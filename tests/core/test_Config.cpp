#include "core/settings/GUT_ConfigGUI.h"
#include "core/settings/UT_ConfigCore.h"
#include "core/settings/UT_ConfigStrings.h"
#include "test_ConfigSupport.h"

#include <QCoreApplication>
#include <QTranslator>
#include <gtest/gtest.h>

#include <set>

namespace {

// A configuration kind of its own, so that registration is seen from a clean
// registry.
struct ProbeKind {
    enum BoolConfig_t { B0, B1, B2 };
    enum IntConfig_t { I0, I1, I2 };
    enum StringConfig_t { S0, S1, S2 };
    static inline int alive = 0;
    int generation;
    explicit ProbeKind(int g) : generation(g) { ++alive; }
    virtual ~ProbeKind() { --alive; }
    void Init(std::map<BoolConfig_t, bool>& b, std::map<IntConfig_t, int>& i,
              std::map<StringConfig_t, UT_String>& s)
    {
        if (generation == 1) {
            b[B0] = false;
            b[B1] = false;
            i[I0] = 11;
            i[I1] = 12;
            s[S0] = UT_String("first");
            s[S1] = UT_String("first only");
        } else {
            b[B0] = true;
            i[I0] = 21;
            s[S0] = UT_String("second");
        }
    }
};

using Probe = UT_Config<ProbeKind>;

TEST(ConfigRegistry, UnsetKeysAndReRegistration)
{
    EXPECT_EQ(Probe::GetInstance(), nullptr);
    EXPECT_TRUE(Probe::GetConfig(ProbeKind::B2));
    EXPECT_EQ(Probe::GetConfig(ProbeKind::I2), 0);
    EXPECT_TRUE(Probe::GetConfig(ProbeKind::S2).empty());

    Probe::Register(new ProbeKind(1));
    EXPECT_EQ(ProbeKind::alive, 1);
    EXPECT_FALSE(Probe::GetConfig(ProbeKind::B0));
    EXPECT_EQ(Probe::GetConfig(ProbeKind::I1), 12);
    EXPECT_EQ(Probe::GetConfig(ProbeKind::S1), "first only");
    EXPECT_TRUE(Probe::GetConfig(ProbeKind::B2));

    // The second object replaces and deletes the first; keys that only the
    // first one set keep their values.
    Probe::Register(new ProbeKind(2));
    EXPECT_EQ(ProbeKind::alive, 1);
    EXPECT_EQ(Probe::GetInstance()->generation, 2);
    EXPECT_TRUE(Probe::GetConfig(ProbeKind::B0));
    EXPECT_FALSE(Probe::GetConfig(ProbeKind::B1));
    EXPECT_EQ(Probe::GetConfig(ProbeKind::I0), 21);
    EXPECT_EQ(Probe::GetConfig(ProbeKind::I1), 12);
    EXPECT_EQ(Probe::GetConfig(ProbeKind::S0), "second");
    EXPECT_EQ(Probe::GetConfig(ProbeKind::S1), "first only");

    // Registering the current object again runs its Init without deleting it.
    Probe::Register(Probe::GetInstance());
    EXPECT_EQ(ProbeKind::alive, 1);
}

TEST(ConfigCore, DeletedThroughTheBase)
{
    const int before = TestCoreConfig::destroyed;
    UT_ConfigCore* config = new TestCoreConfig;
    delete config;
    EXPECT_EQ(TestCoreConfig::destroyed, before + 1);

    EnsureTestCoreConfig();
    UT_ConfigCore* first = UT_Config<UT_ConfigCore>::GetInstance();
    const int registered = TestCoreConfig::destroyed;
    UT_Config<UT_ConfigCore>::Register(new TestCoreConfig);
    EXPECT_NE(UT_Config<UT_ConfigCore>::GetInstance(), first);
    EXPECT_EQ(TestCoreConfig::destroyed, registered + 1);
}

TEST(ConfigCore, BaseDefaults)
{
    EnsureTestCoreConfig();
    using C = UT_Config<UT_ConfigCore>;
    const std::set<int> trueKeys = {4,  9,  10, 11, 17, 18, 19, 20, 21, 22, 23, 26,
                                    27, 31, 32, 33, 34, 42, 43, 46, 47, 49, 53, 54};
    for (int k = 0; k <= 56; ++k)
        EXPECT_EQ(C::GetConfig(static_cast<UT_ConfigCore::BoolConfig_t>(k)), trueKeys.count(k) == 1)
            << "bool key " << k;
    EXPECT_TRUE(C::GetConfig(static_cast<UT_ConfigCore::BoolConfig_t>(57)));

    const std::pair<int, int> ints[] = {{0, 1},   {1, 100000}, {2, 1},    {3, 0},   {4, 0},
                                        {5, 0},   {6, 1},      {7, 1},    {8, 0},   {9, 0},
                                        {10, 14}, {11, 640},   {12, 480}, {13, 100}, {14, 100},
                                        {15, 125}, {16, 0},    {17, 0}};
    for (const auto& [key, value] : ints)
        EXPECT_EQ(C::GetConfig(static_cast<UT_ConfigCore::IntConfig_t>(key)), value) << "int key " << key;

    const std::pair<int, const char*> strings[] = {
        {0, ""},
        {3, "vzp"},
        {4, "*.vzp"},
        {5, "vzpd"},
        {6, "vzd"},
        {7, "tpo"},
        {8, "vzt"},
        {9, "Test\\Header\\"},
        {10, "Test Product 1.2"},
        {11, "Test Product"},
        {12, "AppIconPng.png"},
        {13, "AppIconPng_small.png"},
        {14, "Test Product"},
        {15, "1.2"},
        {16, "vzs_about_kelt.png"},
        {17, "vorlzask"},
        {18, ""},
        {19, "application/test.dd"},
        {20, "Ravlo Orvane - Libraries 1.0"},
        {21, ""},
        {22, "Default_mac"},
        {23, "default_menu_bar.xml"},
        {24, "default_menu_bar.xml"},
    };
    for (const auto& [key, value] : strings)
        EXPECT_EQ(C::GetConfig(static_cast<UT_ConfigCore::StringConfig_t>(key)).utf8(), value)
            << "string key " << key;

    const UT_String temp = C::GetConfig(UT_ConfigCore::kString2_TemporaryFolder);
    EXPECT_EQ(temp, UT_ConfigCore::PlatformTemporaryFolder() + "/Test Product 1.2/");
    EXPECT_EQ(temp.front(), '/');
}

TEST(ConfigCore, VirtualOperations)
{
    EnsureTestCoreConfig();
    UT_ConfigCore* c = UT_Config<UT_ConfigCore>::GetInstance();
    EXPECT_EQ(c->GetDefaultDrawingLevelName(0), "Foreground");
    EXPECT_EQ(c->GetDefaultDrawingLevelName(1), "Background");
    EXPECT_EQ(c->GetDefaultDrawingLevelName(2), "Drawing 3");
    EXPECT_EQ(c->GetDefaultDrawingLevelName(9), "Drawing 10");

    std::vector<CM_Rgba> colors{CM_Rgba(1, 2, 3, 4)};
    c->GetDefaultColors(colors);
    ASSERT_EQ(colors.size(), 9u); // appended, not replaced
    EXPECT_EQ(colors[1], CM_Rgba(0, 0, 0, 255));
    EXPECT_EQ(colors[2], CM_Rgba(0, 129, 199, 255));
    EXPECT_EQ(colors[5], CM_Rgba(237, 24, 141, 255));
    EXPECT_EQ(colors[8], CM_Rgba(253, 234, 41, 255));

    const std::pair<const char*, bool> projects[] = {
        {"/p/film.vzp", true},   {"/p/film.VZP", false}, {"/p/film.vzpd", false},
        {"/p/vzp", false},       {"/p.vzp/film", false}, {"/p/film.x.vzp", true},
        {"/p/film.vzp/", true},
    };
    for (const auto& [path, expected] : projects)
        EXPECT_EQ(c->IsProjectFile(UT_String(path)), expected) << path;

    EXPECT_EQ(c->GetTemplateBrowserFilter(), std::list<UT_String>{UT_String("*.vzp")});
    EXPECT_EQ(c->GetDopeSheetBkgColor(), -1);
    EXPECT_EQ(c->GetDopeSheetBkgColor() & 0xFFFFFF, 0xFFFFFF);
    EXPECT_EQ(c->GetListOfPrjFoldersToCreate(), (std::list<UT_String>{UT_String("Bitmap"), UT_String("Drawing")}));
    EXPECT_EQ(c->GetProductNumberMac(), 7);
    EXPECT_EQ(UT_ConfigCore::GetAboutImageFilePath(), "vzs_about_kelt.png");

    const unsigned expected[5][4] = {{5, 20, 2, 0}, {1, 5, 2, 0}, {3, 12, 2, 0}, {10, 10, 2, 0}, {10, 25, 2, 3}};
    const auto pens = c->GetDefaultPenStyleLst();
    ASSERT_EQ(pens.size(), 5u);
    int i = 0;
    for (const auto& pen : pens) {
        EXPECT_EQ(pen.name.utf8(), "Pen " + std::to_string(i + 1));
        EXPECT_EQ(pen.value1, expected[i][0]);
        EXPECT_EQ(pen.value2, expected[i][1]);
        EXPECT_EQ(pen.value3, expected[i][2]);
        EXPECT_EQ(pen.penStyle, static_cast<int>(expected[i][3]));
        ++i;
    }
}

// Answers every text of one context with a marked copy.
class MarkingTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (QByteArray(context) == "Vorl Zask Studio")
            return QStringLiteral("<%1>").arg(QString::fromUtf8(source));
        return QString();
    }
    bool isEmpty() const override { return false; }
};

TEST(ConfigStrings, ValuesAndTranslation)
{
    UT_Config<UT_ConfigStrings>::Register(new UT_ConfigStrings);
    using S = UT_Config<UT_ConfigStrings>;
    EXPECT_EQ(S::GetConfig(UT_ConfigStrings::kRenameLibrary), "&Rename Library...");
    EXPECT_EQ(S::GetConfig(UT_ConfigStrings::kCutCell), "Cu&t Cell");
    EXPECT_EQ(S::GetConfig(UT_ConfigStrings::kStrokes), "Stro&kes");
    EXPECT_EQ(S::GetConfig(UT_ConfigStrings::kTranslationContext), "Vorl Zask Studio");
    EXPECT_EQ(S::GetConfig(UT_ConfigStrings::kMediaLibraryNeeded),
              "%S needs a media library application to export your animation to a portable player. "
              "Please make sure it is installed correctly.");
    EXPECT_TRUE(S::GetConfig(UT_ConfigStrings::kString11).empty());
    EXPECT_TRUE(S::GetConfig(UT_ConfigStrings::kString14).empty());
    EXPECT_EQ(S::GetConfig(UT_ConfigStrings::kOpenDocumentFilter).substr(0, 24), "All Supported Documents ");

    UT_ConfigStrings* strings = S::GetInstance();
    EXPECT_EQ(strings->GetTranslatedConfigString(UT_ConfigStrings::kExposureSheet), "Exposure Sheet");
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    EXPECT_EQ(strings->GetTranslatedConfigString(UT_ConfigStrings::kExposureSheet), "<Exposure Sheet>");
    QCoreApplication::removeTranslator(&translator);
}

TEST(ConfigGUI, DefaultsOfTheBase)
{
    UT_Config<GUT_ConfigGUI>::Register(new GUT_ConfigGUI);
    using G = UT_Config<GUT_ConfigGUI>;
    EXPECT_FALSE(G::GetConfig(GUT_ConfigGUI::ActionHelpTexts));
    EXPECT_TRUE(G::GetConfig(GUT_ConfigGUI::DopeSheetDropInserts));
    EXPECT_FALSE(G::GetConfig(GUT_ConfigGUI::LibraryListNumbering));
    EXPECT_TRUE(G::GetConfig(static_cast<GUT_ConfigGUI::BoolConfig_t>(35))); // never written
    EXPECT_EQ(G::GetConfig(GUT_ConfigGUI::ThumbnailWidth), 63);
    EXPECT_EQ(G::GetConfig(GUT_ConfigGUI::CanvasScrollButtonSize), 17);
    EXPECT_EQ(G::GetConfig(GUT_ConfigGUI::HelpStringTable), "UI_HelpStrings");
    EXPECT_TRUE(G::GetConfig(GUT_ConfigGUI::HelpDocument).empty());
    std::list<int> order;
    G::GetInstance()->GetWindowsMenuOrder(order);
    EXPECT_TRUE(order.empty());
}

} // namespace
