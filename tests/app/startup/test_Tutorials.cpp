// Tutorial entries and tutorials files: the language and product filters,
// the "$TUTO", "$RES" and "$HELP" variables, which targets are usable, icons
// fitted into 16 x 16 (ImageMagick's fit as the reference), tool tips with
// their markup, ids, project files; the shipped tutorials file checked with
// xmllint and read in both languages.
#include "app/startup/StartPageTestSupport.h"

#include "core/platform/PL_Bundle.h"
#include "support/RunQueueClock.h"

#include <QDomDocument>
#include <QProcess>

#include <cstdlib>
#include <vector>

namespace {

// Tests feed XML in by two ways. Captions writes a whole file and loads it as a list, so the
// filters on language, product and target apply; Entry builds one tutorial straight from its
// element, so an entry the list would drop can still be examined. The preferred languages and the
// resource folder are global state that tests change.
class Tutorials : public NewProjectTest {
protected:
    void SetUp() override
    {
        NewProjectTest::SetUp();
        m_tuto = Tuto();
        QDir().mkpath(m_tuto);
    }
    void TearDown() override
    {
        // The preferred languages outlive the test object, so they are cleared for whichever test
        // runs next.
        PL_Bundle::SetPreferredLocalizations({});
        // The folder this test's resources implied, never the shipped one.
        QDir(m_tuto).removeRecursively();
        NewProjectTest::TearDown();
    }
    // Taken once in SetUp and kept for the clean-up. A test may switch the resource folder, after
    // which Tuto() can name another folder, and removing that one would delete files that are not
    // the test's own.
    QString m_tuto;
    // Asks again on each call, so it follows a change of the resource folder. The path ends with a
    // slash, and callers append names directly.
    static QString Tuto() { return RM_CoreResource::RM_TutorialPath().ToQString(); }
    // One byte is enough where a test only needs the file to exist; such a "png" holds no picture.
    // A failed ASSERT leaves only this function, and the calling test goes on.
    void Write(const QString& path, const QByteArray& bytes = "x")
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The captions a tutorials file with these entries gives.
    QStringList Captions(const QString& entries)
    {
        // The same file is overwritten on each call, so a test can call this in a loop. The root's
        // name has no effect on loading: other tests use "r".
        StartPageFiles::WriteText(Res("t.xml"), "<root>" + entries + "</root>");
        SU_Tutorials list(UT_String(Res("t.xml")));
        QStringList captions;
        for (int i = 0; i < list.count(); ++i)
            captions << list.tutorial(i)->caption().ToQString();
        return captions;
    }
    static SU_Tutorial Entry(const QString& xml)
    {
        QDomDocument doc;
        EXPECT_TRUE(doc.setContent(xml));
        return SU_Tutorial(doc.documentElement());
    }
};

TEST_F(Tutorials, LanguageAndProductFilters)
{
    // Each caption names the case it stands for. An empty or absent lang fits every language and
    // an absent product is accepted, while "lite" is dropped. Only tutorial elements directly
    // under the root count, so "other" and "nested" never appear. With French preferred, that
    // leaves fr, any and full.
    const QString entries =
        "<tutorial lang='fr'><caption>fr</caption><target>https://a</target></tutorial>"
        "<tutorial lang='en'><caption>en</caption><target>https://a</target></tutorial>"
        "<tutorial lang=''><caption>any</caption><target>https://a</target></tutorial>"
        "<tutorial product='full'><caption>full</caption><target>https://a</target></tutorial>"
        "<tutorial product='lite'><caption>lite</caption><target>https://a</target></tutorial>"
        "<other><caption>other</caption><target>https://a</target></other>"
        "<group><tutorial><caption>nested</caption><target>https://a</target></tutorial></group>";
    // A language may be given by name or by code, and German, which has no entries of its own
    // here, ends up with the English ones.
    const struct {
        const char* preferred;
        const char* code;
        QStringList kept;
    } rows[] = {
        {"French", "fr", {"fr", "any", "full"}},
        {"fr", "fr", {"fr", "any", "full"}},
        {"English", "en", {"en", "any", "full"}},
        {"German", "en", {"en", "any", "full"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.preferred);
        PL_Bundle::SetPreferredLocalizations({r.preferred, "en"});
        EXPECT_EQ(SU_Tutorials::LanguageCode().ToQString(), r.code);
        EXPECT_EQ(Captions(entries), r.kept);
    }
}

TEST_F(Tutorials, VariablesAreResolved)
{
    Write(Res("icons/pic.png"));
    Write(Res("English.lproj/help/full/wwhelp.htm"));
    ASSERT_TRUE(Tuto().endsWith('/'));
    const QString pic = RM_CoreResource::RM_GetResourcePath(UT_String("icons/pic.png")).ToQString();
    const QString help = RM_CoreResource::RM_GetResourcePath(UT_String(SU_Tutorial::kHelpStartPage)).ToQString();
    // A missing resource resolves to an empty path. Without these two checks, a failed lookup
    // would make both the expected and the resolved value empty, and the rows below would pass
    // without proving anything.
    ASSERT_TRUE(QFileInfo(pic).isFile());
    ASSERT_TRUE(QFileInfo(help).isFile());
    // The three variables work differently. $TUTO is replaced in place, as often as it occurs.
    // $RES is taken out wherever it stands and the rest is looked up as one resource, so
    // "icons/$RESpic.png$RES" becomes "icons/pic.png". $HELP replaces the whole value, even next
    // to $TUTO. Names are case-sensitive, so "$tuto" stays.
    const struct {
        const char* value;
        QString expected;
    } rows[] = {
        {"$TUTOintro.html", Tuto() + "intro.html"},
        {"$TUTOa/$TUTOb", Tuto() + "a/" + Tuto() + "b"},
        {"$RESicons/pic.png", pic},
        {"icons/$RESpic.png$RES", pic},
        {"$RESicons/none.png", QString()},
        {"see $HELP now", help},
        {"$TUTO$HELP", help},
        {"https://x/$tuto", "https://x/$tuto"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(SU_Tutorial::ResolveVariables(UT_String(r.value)).ToQString(), r.expected) << r.value;
    // In a file: the target and the icon resolve; a missing resource leaves
    // a web target only.
    const SU_Tutorial entry = Entry("<tutorial><target>$TUTOx.htm</target><icon>$RESicons/pic.png</icon></tutorial>");
    // No x.htm was written: $TUTO is resolved without checking that the file exists.
    EXPECT_EQ(entry.target().ToQString(), Tuto() + "x.htm");
}

TEST_F(Tutorials, WhichTargetsAreKept)
{
    Write(Tuto() + "notes.pdf");
    QDir().mkpath(Tuto() + "folder");
    const QString entries = QString(
        "<tutorial><caption>missing page</caption><target>/nowhere/page.htm</target></tutorial>"
        "<tutorial><caption>missing pdf</caption><target>/nowhere/notes.pdf</target></tutorial>"
        "<tutorial><caption>pdf</caption><target>$TUTOnotes.pdf</target></tutorial>"
        "<tutorial><caption>folder</caption><target>$TUTOfolder</target></tutorial>"
        "<tutorial><caption>https</caption><target>https://example.com/x</target></tutorial>"
        "<tutorial><caption>HTTPS</caption><target>HTTPS://EXAMPLE.COM/X</target></tutorial>"
        "<tutorial><caption>HTTPS htm</caption><target>HTTPS://EXAMPLE.COM/X.htm</target></tutorial>"
        "<tutorial><caption>no target</caption></tutorial>"
        "<tutorial><caption>missing res</caption><target>$RESnone.pdf</target></tutorial>");
    // A target is kept if it counts as a URL or exists on disk, file or folder alike.
    // "/nowhere/page.htm" passes by its ending alone, while "/nowhere/notes.pdf" has to exist and
    // does not. "$RESnone.pdf" resolves to nothing and is dropped like an entry with no target.
    EXPECT_EQ(Captions(entries), (QStringList{"missing page", "pdf", "folder", "https", "HTTPS htm"}));

    const struct {
        const char* target;
        bool url;
    } urls[] = {{"https://a", true}, {"http://a", true}, {"HTTPS://A", false}, {"HTTPS://A/b.HTM", false},
                {"HTTPS://A/b.htm", true}, {"/x/page.html", true}, {"ftp://a", false}, {"javascript:x", false}};
    for (const auto& u : urls)
        EXPECT_EQ(SU_Tutorial(UT_String(), UT_String(u.target), UT_String(), UT_String(), QPixmap()).isTargetURL(), u.url)
            << u.target;
}

TEST_F(Tutorials, IconsFitIntoSixteenSquareLikeImageMagick)
{
    // A smooth picture, so that any good filter agrees within a few levels.
    QImage wide(32, 16, QImage::Format_RGB32);
    // The channels stay in range without wrapping: red ends at 31 * 8 = 248 and green at 255 - 15
    // * 12 = 75. A wrap would put a sharp edge into the picture, where filters differ most.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            wide.setPixel(x, y, qRgb(x * 8, 255 - y * 12, 128));
    ASSERT_TRUE(wide.save(Res("wide.png")));
    QImage square(16, 16, QImage::Format_RGB32);
    // Here neighbouring pixels differ strongly on purpose, so any resampling would alter them and
    // fail the exact comparison below.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            square.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, 200));
    ASSERT_TRUE(square.save(Res("square.png")));

    const SU_Tutorial fitted = Entry(QString("<tutorial><target>https://a</target><icon>%1</icon></tutorial>").arg(Res("wide.png")));
    const QImage ours = fitted.icon().toImage().convertToFormat(QImage::Format_RGB32);
    // The picture is halved to fit its width and keeps its proportions; it is not padded to a
    // square.
    ASSERT_EQ(ours.size(), QSize(16, 8));

    // Needs ImageMagick's convert on the path. Its "16x16" is a box to fit into, so it too gives
    // 16 x 8.
    QProcess convert;
    convert.start("convert", {Res("wide.png"), "-resize", "16x16", Res("reference.png")});
    ASSERT_TRUE(vztest::WaitForFinished(convert, 30000));
    ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
    const QImage reference = QImage(Res("reference.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(reference.size(), QSize(16, 8));
    // The largest difference in any one colour channel over all pixels; the limit of 12 levels
    // leaves room for a different scaling filter.
    int worst = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            const QRgb a = ours.pixel(x, y), b = reference.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    EXPECT_LE(worst, 12);

    // Exactly 16 x 16: the pixels as they are.
    const SU_Tutorial exact = Entry(QString("<tutorial><target>https://a</target><icon>%1</icon></tutorial>").arg(Res("square.png")));
    EXPECT_EQ(exact.icon().toImage().convertToFormat(QImage::Format_RGB32), square);
    // Unreadable: no icon.
    const SU_Tutorial broken = Entry("<tutorial><target>https://a</target><icon>/nowhere.png</icon></tutorial>");
    EXPECT_TRUE(broken.icon().isNull());
}

TEST_F(Tutorials, ToolTipsKeepTheirMarkup)
{
    // The tip is trimmed at its ends but keeps inner tags and escapes as written, so "&amp;" stays
    // "&amp;". An empty tooltip element gives an empty tip, whereas a missing one falls back to
    // the target. The first tooltip in document order wins, even when nested deeper.
    const struct {
        const char* xml;
        const char* tip;
    } rows[] = {
        {"<tutorial><target>https://a</target><tooltip> See <b>this</b> &amp; that </tooltip></tutorial>",
         "See <b>this</b> &amp; that"},
        {"<tutorial><target>https://a</target><tooltip/></tutorial>", ""},
        {"<tutorial><target>https://a</target><tooltip>   </tooltip></tutorial>", ""},
        {"<tutorial><target>https://a</target></tutorial>", "https://a"},
        {"<tutorial><target>https://a</target><x><tooltip>deep</tooltip></x><tooltip>second</tooltip></tutorial>", "deep"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Entry(r.xml).tooltip().ToQString(), QString(r.tip)) << r.xml;
    // Captions are treated the other way round: the escape is decoded and the outer blanks stay.
    EXPECT_EQ(Entry("<tutorial><caption> A &amp; B </caption><application>app</application></tutorial>").caption().ToQString(),
              " A & B ");
}

TEST_F(Tutorials, IdsAreNewPerLoadAndKeptByCopies)
{
    StartPageFiles::WriteText(Res("t.xml"), "<r><tutorial><target>https://a</target></tutorial>"
                                            "<tutorial><target>https://b</target></tutorial></r>");
    SU_Tutorials first(UT_String(Res("t.xml")));
    SU_Tutorials second(UT_String(Res("t.xml")));
    ASSERT_EQ(first.count(), 2);
    ASSERT_EQ(second.count(), 2);
    EXPECT_NE(first.tutorial(0)->tutorialID(), first.tutorial(1)->tutorialID());
    // Same file, same position, different id: an id cannot be used to find an entry again after a
    // reload.
    EXPECT_NE(first.tutorial(0)->tutorialID(), second.tutorial(0)->tutorialID());
    EXPECT_EQ(first.tutorial(2), nullptr);
    EXPECT_EQ(first.tutorial(-1), nullptr);

    SU_Tutorial copy(*first.tutorial(1));
    EXPECT_EQ(copy.tutorialID(), first.tutorial(1)->tutorialID());
    EXPECT_EQ(copy.target().ToQString(), "https://b");
    SU_Tutorial assigned;
    // A default-made tutorial already has an id of its own, which assignment then replaces with
    // the source's.
    EXPECT_NE(assigned.tutorialID(), copy.tutorialID());
    assigned = copy;
    EXPECT_EQ(assigned.tutorialID(), copy.tutorialID());

    EXPECT_EQ(SU_Tutorials(UT_String(Res("missing.xml"))).count(), 0);
    // The root is never closed. The complete entry before the error is not kept either: a
    // malformed file gives an empty list, just like a missing one.
    StartPageFiles::WriteText(Res("bad.xml"), "<r><tutorial><target>https://a</target></tutorial>");
    EXPECT_EQ(SU_Tutorials(UT_String(Res("bad.xml"))).count(), 0);
}

TEST_F(Tutorials, ProjectFilesOfTheProgram)
{
    // Only the last suffix decides, whatever its case: "Film.VZP" counts, "a.vzp.txt" does not,
    // and "/p/vzp" has no suffix at all.
    const struct {
        const char* target;
        bool app;
    } rows[] = {{"/p/Film.VZP", true}, {"/p/Film.vzpd", true}, {"/p/old.dol2", true},
                {"/p/notes.pdf", false}, {"/p/vzp", false}, {"/p/a.vzp.txt", false}};
    for (const auto& r : rows)
        EXPECT_EQ(SU_Tutorial(UT_String(), UT_String(r.target), UT_String(), UT_String(), QPixmap()).isTargetAppFile(), r.app)
            << r.target;
}

TEST_F(Tutorials, TheShippedFileIsWellFormedAndReadsInBothLanguages)
{
    const QString shipped = Shipped("vzs_tutorials.xml");
    QProcess lint;
    // With --noout xmllint prints only its complaints, which then serve as the failure message.
    lint.start("xmllint", {"--noout", shipped});
    ASSERT_TRUE(vztest::WaitForFinished(lint, 30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();

    // Read with the shipped resources and tutorials, as the program does.
    PL_Bundle::SetResourceFolder("");
    for (const char* lang : {"English", "French"}) {
        SCOPED_TRACE(lang);
        PL_Bundle::SetPreferredLocalizations({lang});
        SU_Tutorials list(RM_CoreResource::RM_GetResourcePath(UT_String("vzs_tutorials.xml")));
        // Both languages must offer the same number of entries, so adding one to the shipped file
        // for a single language fails here.
        ASSERT_EQ(list.count(), 3);
        for (int i = 0; i < list.count(); ++i) {
            EXPECT_TRUE(list.tutorial(i)->isValid());
            // Fitting keeps proportions, so a shipped icon has to be square: one of 32 x 16 would
            // come out as 16 x 8.
            EXPECT_EQ(list.tutorial(i)->icon().size(), QSize(16, 16));
        }
        // These checks go by position: the first entry must lead to an installed file and the
        // third to the web, so reordering the shipped file affects them.
        EXPECT_TRUE(QFileInfo(list.tutorial(0)->target().ToQString()).isFile()) << list.tutorial(0)->target().utf8();
        EXPECT_TRUE(list.tutorial(2)->target().ToQString().startsWith("https://"));
    }
}

} // namespace
