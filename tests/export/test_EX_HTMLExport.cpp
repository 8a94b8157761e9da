// The page written beside an exported movie: its lines against a golden
// file, which movies get one, and pages for hostile file names opened by two
// outside readers: headless Chromium (the title the user sees, the page's
// structure) and libxml2's HTML parser (the movie references), each
// reference resolved against the page's own address.
#include "core/platform/PL_Bundle.h"
#include "core/platform/PL_FileSpecs.h"
#include "export/movie/EX_HTMLExport.h"
#include "support/ChildProgram.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <unistd.h>
#include <sstream>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Touch(const std::string& path) { std::ofstream(path, std::ios::binary) << "FWS"; }

using Run = vztest::ChildResult;

// Bounded in the time the program and the browser it starts could run; what
// it printed is kept for the failure message.
Run RunProgram(const QString& program, const QStringList& arguments)
{
    Run r = vztest::RunChild(program, arguments, 180000);
    if (!r.finished)
        r.err = QByteArray::fromStdString(r.Report());
    return r;
}

// The pages as Chromium's DOM has them once parsed, keyed by their paths
// (tests/swf/node/page_dom.mjs: one browser for all of them).
QMap<QString, QString> ChromiumDoms(const QStringList& pages)
{
    const Run r = RunProgram("node", QStringList{QString(VZ_SOURCE_ROOT) + "/tests/swf/node/page_dom.mjs"} + pages);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QMap<QString, QString> doms;
    const QJsonObject read = QJsonDocument::fromJson(r.out).object();
    for (auto it = read.begin(); it != read.end(); ++it)
        doms.insert(it.key(), it.value().toString());
    return doms;
}

// One XPath value as libxml2's HTML parser reads the page.
QString XmllintValue(const QString& page, const QString& xpath)
{
    const Run r = RunProgram(QStringLiteral("xmllint"), {"--html", "--xpath", "string(" + xpath + ")", page});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QString value = QString::fromUtf8(r.out);
    if (value.endsWith('\n'))
        value.chop(1); // xmllint ends what it prints with a line feed
    return value;
}

// The local file a reference on the page leads to.
QString Resolve(const QString& page, const QString& reference)
{
    return QUrl::fromLocalFile(page).resolved(QUrl(reference, QUrl::StrictMode)).toLocalFile();
}

QString Decode(QString text)
{
    text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&#39;", "'");
    return text.replace("&amp;", "&");
}

} // namespace

// walk.swf gives walk.html beside it: the 39 lines of the golden file, in
// order; an older page of that name is replaced.
TEST(HTMLExport, SwfPageMatchesTheGoldenFileAndReplacesAnOldOne)
{
    TestTempDir dir;
    const std::string movie = dir.file("walk.swf");
    Touch(movie);
    std::ofstream(dir.file("walk.html")) << std::string(5000, 'x');
    PL_FileSpec spec{UT_String(movie.c_str())};
    EX_HTMLExport page;
    ASSERT_TRUE(page.DoExport(spec));
    const std::string golden = ReadAll(std::string(VZ_TEST_DATA) + "/walk.html");
    EXPECT_EQ(ReadAll(dir.file("walk.html")), golden);
    EXPECT_EQ(std::count(golden.begin(), golden.end(), '\n'), 39);
    EXPECT_EQ(EX_HTMLExport::SWFPageLines(UT_String("walk.swf")).size(), 39u);
}

// Which movies get a page, what it is called and what its title says. The
// extension is compared exactly; the size is always 640 x 480.
TEST(HTMLExport, PageNamesTitlesAndSizeFollowTheMovieName)
{
    struct Case {
        const char* movie;
        bool answered;
        const char* page; // "" for none
        const char* title;
    };
    const Case cases[] = {
        {"walk.swf", true, "walk.html", "walk"},
        {"walk.SWF", false, "", ""},
        {"my.walk.mov", true, "my.walk.html", "my.walk"},
        {"walk.MOV", false, "", ""},
        {"walk.mp4", false, "", ""},
        {"walk", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.movie);
        TestTempDir dir;
        Touch(dir.file(c.movie));
        PL_FileSpec spec{UT_String(dir.file(c.movie).c_str())};
        EX_HTMLExport page;
        page.SetExportFormat(0x4D6F6F56);
        EXPECT_EQ(page.DoExport(spec), c.answered);
        const QStringList files = QDir(QString::fromStdString(dir.path())).entryList(QDir::Files);
        if (!*c.page) {
            EXPECT_EQ(files.size(), 1) << files.join(",").toStdString();
            continue;
        }
        const std::string text = ReadAll(dir.file(c.page));
        EXPECT_NE(text.find(std::string("<title>") + c.title + "</title>"), std::string::npos);
        EXPECT_NE(text.find("charset=utf-8"), std::string::npos);
        const std::string size = "width=\"640\" height=\"480\"";
        size_t at = 0;
        int sizes = 0;
        while ((at = text.find(size, at)) != std::string::npos) {
            ++sizes;
            ++at;
        }
        EXPECT_EQ(sizes, QString(c.movie).endsWith(".swf") ? 1 : 2) << "the object's, and the movie page's embed";
    }
}

// The movie page: the platform player's object and embed, line for line
// with the page's fixed indentation (pages are compared as text), with the
// movie as its source.
TEST(HTMLExport, MoviePageEmbedsTheMovie)
{
    const std::vector<std::string> lines = EX_HTMLExport::MOVPageLines(UT_String("clip.mov"));
    ASSERT_EQ(lines.size(), 43u);
    EXPECT_EQ(lines[20], "         <object classid='clsid:02BF25D5-8C17-4B23-BC80-D3488ABDDC6B'\n");
    EXPECT_EQ(lines[23], "            <param name='src' value=\"clip.mov\">\n");
    EXPECT_EQ(lines[27], "            <embed src=\"clip.mov\"\n");
    EXPECT_EQ(lines[28], "                   width=\"640\" height=\"480\" autoplay=\"true\" \n");
    EXPECT_EQ(lines[29], "                   controller=\"true\" loop=\"true\"\n");
    EXPECT_EQ(lines[32], "         </object>\n");
    EXPECT_EQ(lines[3], "<title>clip</title>\n");
}

// A page that cannot be created is told in the log only (a warning); the
// export that asked for it goes on.
TEST(HTMLExport, AnUnwritableFolderLeavesTheAnswerAlone)
{
    PL_FileSpec movie{UT_String("/proc/vz-no-such-folder/walk.swf")};
    EX_HTMLExport page;
    LogCapture log;
    EXPECT_TRUE(page.DoExport(movie));
    log.Stop();
    const std::string console = log.Text();
    EXPECT_NE(console.find("[HTMLExport] Error: Cannot open file for write: /proc/vz-no-such-folder/walk.html"),
              std::string::npos)
        << console;
    EXPECT_FALSE(QFile::exists("/proc/vz-no-such-folder/walk.html"));
}

// File names with markup characters, a fragment mark, a space and a
// non-Latin-1 letter: the browser shows the name as the title and builds one
// object and one embed; both movie references lead to the movie file.
TEST(HTMLExport, HostileNamesLoadInABrowserAndReachTheMovie)
{
    if (QStandardPaths::findExecutable("chromium").isEmpty() || QStandardPaths::findExecutable("xmllint").isEmpty())
        GTEST_FAIL() << "chromium and xmllint are needed (scripts/deps.sh)";
    // The pages as written, without the player that would take the object over.
    TestTempDir noResources;
    PL_Bundle::SetResourceFolder(noResources.path());
    struct Restore {
        ~Restore() { PL_Bundle::SetResourceFolder(std::string()); }
    } restore;
    const QString names[] = {
        QStringLiteral("say \"hi\".swf"), QStringLiteral("a<b>c.swf"), QStringLiteral("fish & chips.swf"),
        QStringLiteral("take #2.swf"),    QStringLiteral("caf\u00e9 \u0141\u00f3d\u017a.swf"),
        QStringLiteral("it's <b>&amp;#x.mov"),
    };
    // Every page written first, then read in one browser.
    std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    QStringList pages;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        dirs.push_back(std::make_unique<QTemporaryDir>(QDir::tempPath() + "/vztest-page-XXXXXX"));
        const QString movie = dirs.back()->filePath(name);
        Touch(movie.toStdString());
        PL_FileSpec spec{UT_String(movie)};
        EX_HTMLExport page;
        ASSERT_TRUE(page.DoExport(spec));
        pages << dirs.back()->filePath(name.left(name.lastIndexOf('.')) + ".html");
        ASSERT_TRUE(QFile::exists(pages.back()));
    }
    const QMap<QString, QString> doms = ChromiumDoms(pages);
    for (int i = 0; i < pages.size(); ++i) {
        const QString& name = names[i];
        SCOPED_TRACE(name.toStdString());
        const QString movie = dirs[i]->filePath(name);
        const QString title = name.left(name.lastIndexOf('.'));
        const QString& pagePath = pages[i];

        const QString dom = doms.value(pagePath);
        const QRegularExpressionMatch t = QRegularExpression("<title>(.*)</title>").match(dom);
        ASSERT_TRUE(t.hasMatch()) << dom.toStdString();
        EXPECT_EQ(Decode(t.captured(1)), title);
        const bool swf = name.endsWith(".swf");
        EXPECT_EQ(dom.count("<object"), 1);
        EXPECT_EQ(dom.count("<embed"), swf ? 0 : 1);
        EXPECT_EQ(dom.count("</embed>"), 0) << "an embed has no end tag";
        EXPECT_EQ(dom.count("<title"), 1);

        const QString param = swf ? "//param[@name='movie']/@value" : "//param[@name='src']/@value";
        EXPECT_EQ(Resolve(pagePath, XmllintValue(pagePath, param)), movie);
        EXPECT_EQ(Resolve(pagePath, XmllintValue(pagePath, swf ? "//object/@data" : "//embed/@src")), movie);
        EXPECT_EQ(XmllintValue(pagePath, "//title"), title);
        if (swf) {
            EXPECT_EQ(XmllintValue(pagePath, "//object/@name"), name);
            EXPECT_EQ(XmllintValue(pagePath, "//object/@id"), name) << "the id is the name, no space after it";
            EXPECT_EQ(Resolve(pagePath, XmllintValue(pagePath, "//object/p/a/@href")), movie);
        }
    }
}

namespace {

// A movie of one red rectangle on white, written by the tests' own SWF
// writer straight from the file format.
bool WriteRedMovie(const QString& path)
{
    const QString description = path + ".json";
    QFile json(description);
    if (!json.open(QIODevice::WriteOnly))
        return false;
    json.write(R"({"width": 640, "height": 480, "rate": 12, "version": 8, "frames": 1, "background": [255, 255, 255],
 "shapes": [{"id": 1, "version": 3, "bounds": [0, 4000, 0, 3000], "fills": [{"type": "solid", "rgba": [230, 20, 20, 255]}],
   "lines": [], "records": [{"move": [0, 0], "fill1": 1}, {"edge": [4000, 0]}, {"edge": [0, 3000]}, {"edge": [-4000, 0]},
   {"edge": [0, -3000]}]}],
 "place": [{"id": 1, "depth": 1, "matrix": [1, 0, 0, 1, 2000, 1500]}]})");
    json.close();
    const Run r = RunProgram("python3", {QString(VZ_SOURCE_ROOT) + "/tests/tools/swf_fixture.py", description, path});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return r.exitCode == 0;
}

// What headless Chromium shows of the page, served from 127.0.0.1 with its
// folder: 0 when the movie's red shows, 3 when the page's fallback text does.
int PageShows(const QString& folder, const QString& page)
{
    const Run r = RunProgram("node", {QString(VZ_SOURCE_ROOT) + "/tests/swf/node/page_shot.mjs", "--serve", folder, page,
                                      folder + "/shot.png", "230,20,20"});
    return r.exitCode;
}

} // namespace

// The SWF page plays its movie with the open SWF player copied beside it;
// without the player's resources nothing is copied and the browser shows
// the page's own text, naming the movie.
TEST(HTMLExport, SwfPagePlaysTheMovieWithThePlayerBesideIt)
{
    ASSERT_TRUE(QFileInfo::exists(QString(VZ_SWF_PLAYER_DIR) + "/ruffle.js"))
        << "the SWF player is installed by scripts/deps.sh and copied by the build";
    for (const bool player : {true, false}) {
        SCOPED_TRACE(player ? "with the player" : "without it");
        TestTempDir resources;
        const QString playerFolder = QString::fromStdString(resources.file("swfPlayer/ruffle"));
        QDir().mkpath(playerFolder);
        if (player)
            for (const QFileInfo& f : QDir(VZ_SWF_PLAYER_DIR).entryInfoList(QDir::Files))
                ASSERT_TRUE(QFile::copy(f.absoluteFilePath(), playerFolder + "/" + f.fileName()));
        PL_Bundle::SetResourceFolder(resources.path());
        TestTempDir dir;
        const QString movie = QString::fromStdString(dir.file("walk.swf"));
        ASSERT_TRUE(WriteRedMovie(movie));
        PL_FileSpec spec{UT_String(movie)};
        EX_HTMLExport page;
        EXPECT_TRUE(page.DoExport(spec));
        PL_Bundle::SetResourceFolder(std::string());
        EXPECT_EQ(QFileInfo::exists(QString::fromStdString(dir.file("ruffle/ruffle.js"))), player);
        EXPECT_EQ(PageShows(QString::fromStdString(dir.path()), "walk.html"), player ? 0 : 3);
    }
}
