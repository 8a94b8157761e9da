// The configuration file, the pruning of contexts and the lookup of resource
// files, with the console lines each case prints; and the authored resources.
#include "WebMessageTestSupport.h"

#include "webmessages/WM_Config.h"
#include "webmessages/WM_WebMessageData.h"
#include "support/RunQueueClock.h"

#include <QDirIterator>
#include <QImage>

using namespace wmtest;

namespace {

// A complete server node. Cases that append it get no complaint about server settings, so their
// console lists hold only what their contexts cause; cases about missing or odd settings spell out
// a server of their own.
const QByteArray kServer = "<server><host>h.example</host><urlPath>/p</urlPath><argFormat>?a=#LANGUAGE#</argFormat>"
                           "<refreshrate>24</refreshrate></server>";

// One configuration file and the state it must lead to. The ids and sdescs lists run in parallel
// and follow the order of the contexts in the file, because the test compares whole lists and not
// sets.
struct ConfigCase {
    // Becomes the last part of the test's name, so googletest needs it to be unique in the table
    // and made of letters, digits and underscores.
    const char* name;
    QByteArray xml;
    // Files written: in the shared folder, in the sub-folder.
    QStringList shared;
    // A context is kept if its file is in either list. In AllPresent, a.xml is only in the shared
    // folder and b.xml only in the sub-folder, and both contexts stay.
    QStringList sub;
    QList<int> ids;
    QStringList sdescs;
    QString host;
    // 0 stands both for a rate that is absent and for one that cannot be read as a number; only
    // the console lines tell these two apart.
    int refreshRate;
    // The complete output in order. An empty list demands silence; it does not mean that the
    // output goes unchecked.
    QStringList console;
};

class ConfigCases : public ::testing::TestWithParam<ConfigCase> {};

// Sets up a resource folder on disk, lets the provider read it and compares both the printed lines
// and the resulting configuration. The files have to be written before the first question to the
// provider, since that question does the reading and the result is then kept.
TEST_P(ConfigCases, ReadPruneAndPrint)
{
    const ConfigCase& c = GetParam();
    ResourceFolder folder;
    TestAppContext app;
    app.resources = folder.path();
    // The configuration lies directly in the resource folder, beside the shared files and not in
    // the language's sub-folder.
    folder.write(QStringLiteral("wmessageconfig.xml"), c.xml);
    for (const QString& name : c.shared)
        folder.write(name, "x");
    // The sub-folder name has to agree with the one a default TestAppContext reports; otherwise
    // files listed only here would not be found and their contexts would be pruned.
    for (const QString& name : c.sub)
        folder.write(QStringLiteral("vzs-en/") + name, "x");

    ProviderScope scope(&app);
    // Capturing starts after the scope is set up and before config(), so the list holds the lines
    // of reading and pruning.
    ConsoleCapture console;
    WM_Config* config = WM_MessageProvider::config();
    EXPECT_EQ(console.lines(), c.console);

    QList<int> ids;
    QStringList sdescs;
    for (const WM_Context& context : config->contexts()) {
        ids << context.id;
        sdescs << context.sdesc;
    }
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(sdescs, c.sdescs);
    EXPECT_EQ(config->host(), c.host);
    EXPECT_EQ(config->refreshRate(), c.refreshRate);
    // The range covers each id the table's contexts can yield, plus 4, which no case uses. Pruned
    // and skipped contexts are thus asked for too: in DefaultInNeitherFolder, ids 2 and 3 must be
    // reported as unsupported.
    for (int id : {0, 1, 2, 3, 4})
        EXPECT_EQ(WM_MessageProvider::isSupportedContext(id), c.ids.contains(id)) << id;
    // Read once: the same object on the next question.
    EXPECT_EQ(WM_MessageProvider::config(), config);
}

// The root's name is arbitrary on purpose, as the reader must not depend on it. A single root is
// still needed, because the bodies place server and contexts side by side and XML allows one top
// element only.
QByteArray doc(const QByteArray& body)
{
    return "<?xml version=\"1.0\"?><anything>" + body + "</anything>";
}

// Printed when a lookup does not find exactly one element. With two servers it stands alone and
// reading goes on with the first; with none it is followed by the failed check below and a message
// naming what is missing.
const QString kCheckCount = QStringLiteral("WM_ASSERT: \"list.count() == 1\"");
// The unconditional check that comes just before a message about a missing setting, a missing node
// or an unreadable file.
const QString kCheck0 = QStringLiteral("WM_ASSERT: \"0\"");

// Some rows hold more than their names say. In DefaultInNeitherFolder, context 3 has no fileName
// at all and is dropped like context 2, whose file does not exist. ServerWithoutRefreshRate still
// expects the host and the context, so one missing setting does not discard the rest. In
// NestedSettingsAndBadNumbers, "soon" gives rate 0 and "x" gives id 0, and the context with id 0
// is kept as a supported one.
INSTANTIATE_TEST_SUITE_P(
    WebMessageConfig, ConfigCases,
    ::testing::Values(
        ConfigCase{"AllPresent",
                   doc(kServer + "<contexts><context id=\"1\" sdesc=\"start\" reqArg=\"s\" fileName=\"a.xml\"/>"
                                 "<context id=\"2\" sdesc=\"quit\" reqArg=\"q\" fileName=\"b.xml\"/></contexts>"),
                   {"a.xml"}, {"b.xml"}, {1, 2}, {"start", "quit"}, "h.example", 24, {}},
        // A default file in neither folder: the context is dropped, silently.
        ConfigCase{"DefaultInNeitherFolder",
                   doc(kServer + "<contexts><context id=\"1\" sdesc=\"start\" fileName=\"a.xml\"/>"
                                 "<context id=\"2\" sdesc=\"quit\" fileName=\"gone.xml\"/>"
                                 "<context id=\"3\" sdesc=\"none\"/></contexts>"),
                   {"a.xml"}, {}, {1}, {"start"}, "h.example", 24, {}},
        // Two contexts with one id: the first stays.
        ConfigCase{"DuplicateId",
                   doc(kServer + "<contexts><context id=\"1\" sdesc=\"first\" fileName=\"a.xml\"/>"
                                 "<context id=\"1\" sdesc=\"second\" fileName=\"a.xml\"/></contexts>"),
                   {"a.xml"}, {}, {1}, {"first"}, "h.example", 24,
                   {"WM_ASSERT: \"!found\"",
                    "Trying to add a new web message context, but a existing context have the same ID",
                    "WM_ASSERT: \"addContext( WM_Context( ID.toInt(), sdesc, reqArg, fileName ) )\""}},
        ConfigCase{"ServerWithoutRefreshRate",
                   doc("<server><host>h.example</host><urlPath>/p</urlPath><argFormat>?</argFormat></server>"
                       "<contexts><context id=\"1\" sdesc=\"s\" fileName=\"a.xml\"/></contexts>"),
                   {"a.xml"}, {}, {1}, {"s"}, "h.example", 0,
                   {kCheckCount, kCheck0, "Missing Server _refreshrate in config file"}},
        // Two servers: the check line, then the first one is used.
        ConfigCase{"TwoServers",
                   doc(kServer + "<server><host>second.example</host><refreshrate>1</refreshrate></server>"
                                 "<contexts><context id=\"1\" sdesc=\"s\" fileName=\"a.xml\"/></contexts>"),
                   {"a.xml"}, {}, {1}, {"s"}, "h.example", 24, {kCheckCount}},
        // Only direct children of "contexts" count; other nodes are skipped.
        ConfigCase{"ContextTooDeep",
                   doc(kServer + "<contexts><group><context id=\"2\" sdesc=\"deep\" fileName=\"a.xml\"/></group>"
                                 "text<!-- note --><other id=\"3\" fileName=\"a.xml\"/>"
                                 "<context id=\"1\" sdesc=\"direct\" fileName=\"a.xml\"/></contexts>"),
                   {"a.xml"}, {}, {1}, {"direct"}, "h.example", 24, {}},
        // Settings anywhere below "server", a rate that is no number reads 0,
        // an id that is no number reads 0.
        ConfigCase{"NestedSettingsAndBadNumbers",
                   doc("<outer><server><net><host>deep.example</host><urlPath>/p</urlPath></net>"
                       "<argFormat>?</argFormat><refreshrate>soon</refreshrate></server></outer>"
                       "<contexts><context id=\"x\" sdesc=\"zero\" fileName=\"a.xml\"/></contexts>"),
                   {"a.xml"}, {}, {0}, {"zero"}, "deep.example", 0, {}},
        ConfigCase{"NoServerNoContexts", doc("<nothing/>"), {}, {}, {}, {}, "", 0,
                   {kCheckCount, kCheck0, "Missing Server node in config file", kCheckCount, kCheck0,
                    "Missing Contexts node in config file"}},
        ConfigCase{"NotXml", "this is not <xml", {}, {}, {}, {}, "", 0,
                   {kCheck0, "Config file is missing or invalid"}}),
    [](const auto& info) { return std::string(info.param.name); });

// An absent file must look just like one that is not XML: the same two lines, and an object that
// can still be asked. Callers therefore get a usable, empty configuration and not a null pointer.
TEST(WebMessageConfig, MissingFileLeavesAnEmptyConfiguration)
{
    ResourceFolder folder;
    TestAppContext app;
    app.resources = folder.path();
    ProviderScope scope(&app);
    ConsoleCapture console;
    const WM_Config* config = WM_MessageProvider::config();
    EXPECT_EQ(console.lines(), QStringList({kCheck0, "Config file is missing or invalid"}));
    EXPECT_TRUE(config->contexts().isEmpty());
    EXPECT_TRUE(config->urlPath().isEmpty());
    EXPECT_FALSE(WM_MessageProvider::isSupportedContext(1));
}

// Shows that the configuration is cached. The file is replaced while the first version is in use,
// and id 1 must stay supported until forgetConfig() is called. The file a.xml has to exist
// throughout, or pruning would remove the context in either version.
TEST(WebMessageConfig, ReadAgainOnlyAfterItWasForgotten)
{
    ResourceFolder folder;
    TestAppContext app;
    app.resources = folder.path();
    folder.write("a.xml", "x");
    folder.write("wmessageconfig.xml", doc(kServer + "<contexts><context id=\"1\" fileName=\"a.xml\"/></contexts>"));
    ProviderScope scope(&app);
    EXPECT_TRUE(WM_MessageProvider::isSupportedContext(1));
    folder.write("wmessageconfig.xml", doc(kServer + "<contexts><context id=\"2\" fileName=\"a.xml\"/></contexts>"));
    EXPECT_TRUE(WM_MessageProvider::isSupportedContext(1));
    WM_MessageProvider::forgetConfig();
    EXPECT_EQ(WM_MessageProvider::appContext(), nullptr);
    // forgetConfig() also drops the application context, as the line above checks. Without
    // attaching it again the provider would have no resource folder to read the second version
    // from.
    WM_MessageProvider::attachAppContext(&app);
    EXPECT_FALSE(WM_MessageProvider::isSupportedContext(1));
    EXPECT_TRUE(WM_MessageProvider::isSupportedContext(2));
}

// Works on a WM_Config of its own, without the provider. The files "fa" and "fb" do not exist, yet
// both contexts are accepted: addContext() refuses a repeated id but does not look for the file.
TEST(WebMessageConfig, AddAndRemoveContexts)
{
    ConsoleCapture console;
    WM_Config config{QString()};
    // What building from an empty path prints is not the subject here, so the lines are fetched
    // and ignored.
    console.lines();
    EXPECT_TRUE(config.addContext(WM_Context(5, "a", "ra", "fa")));
    EXPECT_TRUE(config.addContext(WM_Context(6, "b", "rb", "fb")));
    ConsoleCapture duplicate;
    EXPECT_FALSE(config.addContext(WM_Context(5, "c", "rc", "fc")));
    EXPECT_EQ(duplicate.lines(),
              QStringList({"WM_ASSERT: \"!found\"",
                           "Trying to add a new web message context, but a existing context have the same ID"}));
    // Removal goes by id, not by position, and reports whether something was removed. After 5 is
    // gone, the context with id 6 is the single one left and moves to position 0; the size of 1
    // also shows that the refused second 5 was not stored.
    EXPECT_FALSE(config.removeContext(7));
    EXPECT_TRUE(config.removeContext(5));
    ASSERT_EQ(config.contexts().size(), 1);
    EXPECT_EQ(config.contexts().at(0).reqArg, "rb");
    EXPECT_EQ(config.contexts().at(0).fileName, "fb");
}

// One name to look up, the files that exist and the folder the answer must come from.
struct LookupCase {
    const char* name;
    QString asked;
    QStringList shared;
    QStringList sub;
    // "shared", "sub" or "" (none).
    QString from;
};

class ResourceLookup : public ::testing::TestWithParam<LookupCase> {};

// Each file's content is the name of the folder it was written to. Reading the found file back
// thus tells which copy was chosen, without comparing paths that depend on the temporary folder.
TEST_P(ResourceLookup, SubFolderFirstAndConfined)
{
    const LookupCase& c = GetParam();
    ResourceFolder folder;
    TestAppContext app;
    app.resources = folder.path();
    for (const QString& name : c.shared)
        folder.write(name, "shared");
    for (const QString& name : c.sub)
        folder.write(QStringLiteral("vzs-en/") + name, "sub");
    ProviderScope scope(&app);
    const QString found = WM_MessageProvider::getResourceFilePath(c.asked);
    // The early return matters, because the checks below require a path that can be opened.
    if (c.from.isEmpty()) {
        EXPECT_TRUE(found.isEmpty()) << found.toStdString();
        return;
    }
    ASSERT_FALSE(found.isEmpty());
    EXPECT_TRUE(QFileInfo(found).isAbsolute());
    QFile file(found);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), c.from);
}

// ParentOfSub asks for a file that does exist in the shared folder, yet climbing out of the
// sub-folder to reach it is refused. InsideAfterDotDot is accepted because the name ends inside
// the folder again; no images folder is written for it, so the dots have to be resolved in the
// text of the name and not by the file system.
INSTANTIATE_TEST_SUITE_P(
    WebMessageConfig, ResourceLookup,
    ::testing::Values(LookupCase{"InBothFromSub", "m.xml", {"m.xml"}, {"m.xml"}, "sub"},
                      LookupCase{"OnlyShared", "m.xml", {"m.xml"}, {}, "shared"},
                      LookupCase{"OnlySub", "m.xml", {}, {"m.xml"}, "sub"},
                      LookupCase{"InSubFolders", "images/p.png", {"images/p.png"}, {"images/p.png"}, "sub"},
                      LookupCase{"Neither", "m.xml", {"other.xml"}, {"other.xml"}, ""},
                      LookupCase{"Empty", "", {"m.xml"}, {}, ""},
                      // Names never leave the resource folders.
                      LookupCase{"ParentOfSub", "../m.xml", {"m.xml"}, {}, ""},
                      LookupCase{"ParentOfShared", "../../etc/passwd", {}, {}, ""},
                      LookupCase{"Absolute", "/etc/passwd", {}, {}, ""},
                      LookupCase{"InsideAfterDotDot", "images/../m.xml", {"m.xml"}, {}, "shared"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two states without a usable folder: first a context whose resource folder is null, then no
// context at all.
TEST(WebMessageConfig, WithoutResourceFolderOrContextNothingIsFound)
{
    TestAppContext app;
    app.resources = QString();
    app.subFolder = QStringLiteral("tmp");
    {
        ProviderScope scope(&app);
        // "/tmp" exists: an empty resource folder must not turn into the root folder.
        EXPECT_TRUE(WM_MessageProvider::getResourceFilePath(QStringLiteral(".")).isEmpty());
        EXPECT_TRUE(WM_MessageProvider::getResourceFilePath(QStringLiteral("passwd")).isEmpty());
    }
    // The scope ended with the block above, so no application context is attached from here on.
    ConsoleCapture console;
    EXPECT_EQ(WM_MessageProvider::appContext(), nullptr);
    EXPECT_TRUE(WM_MessageProvider::getResourceFilePath(QStringLiteral("wmessageconfig.xml")).isEmpty());
    const QStringList lines = console.lines();
    // Only the first line is fixed, so whatever may be printed after the failed check does not
    // matter to this test.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), "WM_ASSERT: \"_appContext\"");
    // The provider's state is static and shared by the tests of this process, so it is cleared
    // before the next one.
    WM_MessageProvider::forgetConfig();
}

// Here the path is set but leads nowhere, which costs exactly one check line and gives an empty
// result. The test relies on no such folder existing on the machine.
TEST(WebMessageConfig, MissingResourceFolderFailsItsCheck)
{
    TestAppContext app;
    app.resources = QStringLiteral("/nonexistent-vz-folder/wmessage");
    ProviderScope scope(&app);
    ConsoleCapture console;
    EXPECT_TRUE(WM_MessageProvider::getResourceFilePath(QStringLiteral("a.xml")).isEmpty());
    EXPECT_EQ(console.lines(), QStringList({"WM_ASSERT: \"resourceFolderDir.exists()\""}));
}

// The authored folder: well-formed XML, both contexts supported in English and
// (from the shared files) in a language without a folder of its own, every
// default message valid with its picture found and its areas on the picture.
TEST(WebMessageResources, AuthoredFilesAreComplete)
{
    // Reads the files straight from the source tree; VZ_SOURCE_ROOT has to be defined by the build
    // as a string literal.
    const QString shipped = QStringLiteral(VZ_SOURCE_ROOT) + QStringLiteral("/resources/wmessage");
    QStringList xmlFiles;
    for (QDirIterator it(shipped, {"*.xml"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        xmlFiles << it.next();
    // Guards the steps below: with a wrong root the list would be empty and xmllint would have
    // nothing to check.
    ASSERT_GE(xmlFiles.size(), 5);
    QProcess lint;
    // Needs xmllint on the machine. With --noout it prints errors only, and its exit code is not 0
    // if one of the files is malformed.
    lint.start(QStringLiteral("xmllint"), QStringList{QStringLiteral("--noout")} + xmlFiles);
    ASSERT_TRUE(vztest::WaitForFinished(lint, 20000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();

    // "en" has a folder of its own and "fr" has none, so the second round goes through the shared
    // files.
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("fr")}) {
        TestAppContext app;
        app.resources = shipped;
        app.language = language;
        app.subFolder = QStringLiteral("vzs-") + language;
        ProviderScope scope(&app);
        ConsoleCapture console;
        const WM_Config* config = WM_MessageProvider::config();
        EXPECT_TRUE(WM_MessageProvider::isSupportedContext(1));
        EXPECT_TRUE(WM_MessageProvider::isSupportedContext(2));
        EXPECT_FALSE(config->host().isEmpty());
        EXPECT_GT(config->refreshRate(), 0);
        for (const char* token : {"#PRODUCTID#", "#PRODUCTVERSION#", "#BUILDNUMBER#", "#MSGCONTEXT#", "#LANGUAGE#"})
            EXPECT_TRUE(config->argFormat().contains(QLatin1String(token))) << token;
        for (const WM_Context& context : config->contexts()) {
            const QString file = WM_MessageProvider::getResourceFilePath(context.fileName);
            // Compares two truth values: the English round must take each file from vzs-en, and
            // the French round must take none from there.
            EXPECT_EQ(file.contains(QStringLiteral("/vzs-en/")), language == "en") << file.toStdString();
            QFile in(file);
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            WM_WebMessageData data;
            ASSERT_TRUE(data.loadFromXml(in.readAll())) << file.toStdString();
            EXPECT_TRUE(data.isValid());
            EXPECT_FALSE(data.isOutOfDate());
            // In an authored message the picture is named by a path within the resource folder, so
            // it is resolved by the same lookup as the XML files.
            const QImage image(WM_MessageProvider::getResourceFilePath(data.imageUrl()));
            ASSERT_FALSE(image.isNull()) << data.imageUrl().toStdString();
            ASSERT_FALSE(data.imageMap().areas().isEmpty());
            for (const WM_ImageMap::AreaInfo& area : data.imageMap().areas()) {
                EXPECT_TRUE(area.href.startsWith("https://"));
                EXPECT_FALSE(area.alt.isEmpty());
                const int* c = area.coordinates;
                // The bounding box of the area. A rectangle gives two opposite corners, both
                // included. A circle gives centre and radius: 50,30,5 becomes QRect(45, 25, 11,
                // 11), which spans 45 to 55 and 25 to 35; the added 1 is the centre pixel.
                const QRect box = area.kind == WM_ImageMap::Rect ? QRect(QPoint(c[0], c[1]), QPoint(c[2], c[3]))
                                                                 : QRect(c[0] - c[2], c[1] - c[2], 2 * c[2] + 1, 2 * c[2] + 1);
                // Both edges count as part of the box, so on a picture 100 pixels wide the largest
                // x allowed is 99.
                EXPECT_TRUE(image.rect().contains(box)) << area.alt.toStdString();
                QString href, alt;
                // Asks only that the centre hits some area, as an overlapping area added earlier
                // may be the one that answers.
                EXPECT_TRUE(data.imageMap().test(box.center(), href, alt));
            }
        }
        EXPECT_EQ(console.lines(), QStringList());
    }
}

} // namespace
