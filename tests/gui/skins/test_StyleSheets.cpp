// Style-sheet skins: metadata, image references, the listing of a temporary
// "Styles" tree, saving; then the editor in a real window restyling a live
// button.

#include "core/platform/PL_Bundle.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/settings/UT_SkinsManager.h"
#include "gui/GuiTestSupport.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "gui/skins/UI_StyleSheet.h"
#include "gui/skins/UI_StyleSheetEditor.h"

#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <list>
#include <set>

namespace {

// Leaves out the Platform entry for a null string, the default argument; an empty but non-null
// string would still write one. The name goes in unescaped, so a quote in it would break the
// markup.
QString Meta(const QString& name, const QString& platform = QString())
{
    QString m = "/* <VZS_METADATA><META name=\"Name\" content=\"" + name + "\"/>";
    if (!platform.isNull())
        m += "<META name=\"Platform\" content=\"" + platform + "\"/>";
    return m + "</VZS_METADATA> */\n";
}

// The assertion returns from this helper alone; after a failed open the calling test goes on
// running.
void Put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Calls that keep the default path overwrite the same file. Characters beyond Latin-1 would not
// survive the write.
UI_StyleSheet FromText(const TempResources& res, const QString& text, const QString& rel = "Styles/S/s.qss")
{
    Put(res.Path(rel), text.toLatin1());
    return UI_StyleSheet(PL_FileSpec(UT_String(res.Path(rel))));
}

// A set hides order and duplicates, so a sheet listed twice shows up in the list size only.
std::set<QString> Names(const std::list<UI_StyleSheet>& sheets)
{
    std::set<QString> names;
    for (const UI_StyleSheet& s : sheets)
        names.insert(s.name().ToQString());
    return names;
}

} // namespace

TEST(StyleSheet, MetadataFirstBlockOnly)
{
    TempResources res;
    // The first metadata block decides alone: one without a Name makes the sheet invalid even if a
    // later block has one, as with "Late". Inside the block the last META called Name wins, so A
    // then B gives "B". A block that is unclosed, malformed or has an empty name gives no name.
    struct Case {
        QString text;
        bool valid;
        QString name;
    } cases[] = {
        {Meta("Start") + "QWidget {}", true, "Start"},
        {"QWidget {}\n/* text */ " + Meta("After"), true, "After"},
        {Meta("First") + Meta("Second"), true, "First"},
        {"/* <VZS_METADATA><META name=\"Other\" content=\"x\"/></VZS_METADATA> */" + Meta("Late"), false, ""},
        {"/* <VZS_METADATA><META name=\"Name\" content=\"Open\"/> */", false, ""},
        {"/* <VZS_METADATA><META name=\"Name\" content=\"Bad\"></VZS_METADATA> */", false, ""},
        {"/* <VZS_METADATA><META name=\"Name\" content=\"\"/></VZS_METADATA> */", false, ""},
        {"/* <VZS_METADATA><META name=\"Name\" content=\"A\"/><META name=\"Name\" content=\"B\"/>"
         "<other name=\"Name\" content=\"C\"/></VZS_METADATA> */",
         true, "B"},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        const UI_StyleSheet s = FromText(res, c.text);
        EXPECT_EQ(s.IsValid(), c.valid) << c.text.toStdString();
        EXPECT_EQ(s.name().ToQString(), c.name) << c.text.toStdString();
        // The raw text comes back unchanged for the invalid rows too; validity concerns the name,
        // not the content.
        EXPECT_EQ(s.content(false).ToQString(), c.text);
    }
    const UI_StyleSheet missing(PL_FileSpec(UT_String(res.Path("Styles/none/x.qss"))));
    EXPECT_FALSE(missing.IsValid());
    EXPECT_TRUE(missing.content(false).empty());
}

TEST(StyleSheet, PathsMetaValuesAndImages)
{
    TempResources res;
    const UI_StyleSheet s = FromText(
        res,
        "/* <VZS_METADATA><META name=\"Name\" content=\"N\"/><META name=\"Icon\" content=\"$$$IMAGES$$$/i.png\"/>"
        "</VZS_METADATA> */ QWidget { background: url($$$IMAGES$$$/bg.png); }",
        "Styles/Dark/dark.qss");
    // The folder form of the path ends in a slash. $$$IMAGES$$$ stands for the images folder
    // beside the sheet: $$$IMAGES$$$/i.png in Styles/Dark becomes Styles/Dark/images/i.png, in
    // metadata values and, with content(true), in the body.
    const QString folder = res.Path("Styles/Dark/");
    EXPECT_EQ(s.path(false).ToQString(), folder);
    EXPECT_EQ(s.path(true).ToQString(), folder + "dark.qss");
    EXPECT_EQ(s.meta(UT_String("Icon")).ToQString(), folder + "images/i.png");
    EXPECT_TRUE(s.meta(UT_String("Missing")).empty());
    EXPECT_TRUE(s.content(true).ToQString().endsWith("url(" + folder + "images/bg.png); }"));
}

TEST(StyleSheet, ImageTagsExpanded)
{
    TempResources res;
    auto dir = [](const char* name) {
        return UT_SkinsManager::GetInstance()->GetImageDirectory(UT_String(name)).ToQString();
    };
    // Tags are replaced also when they stand back to back. An opening tag without its end stays as
    // text. Names that climb with ../ or start at the root are left as written, and the scan goes
    // on after them: k in the same row is still expanded.
    struct Case {
        QString text, expected;
    } cases[] = {
        {"a<image>x.png</image><image>averyveryverylongname/y.png</image>b",
         "a" + dir("x.png") + dir("averyveryverylongname/y.png") + "b"},
        {"<image>a</image> <image>open", dir("a") + " <image>open"},
        {"<image>../secret</image><image>/etc/x</image><image>k</image>",
         "<image>../secret</image><image>/etc/x</image>" + dir("k")},
        {"no tags", "no tags"},
    };
    for (const Case& c : cases) {
        const UI_StyleSheet s = FromText(res, Meta("I") + c.text);
        EXPECT_EQ(s.content(true).ToQString(), Meta("I") + c.expected) << c.text.toStdString();
    }
}

TEST(StyleSheet, SetContentAndSaveRoundTrip)
{
    TempResources res;
    UI_StyleSheet s = FromText(res, Meta("Old") + "QLabel {}", "Styles/R/r.qss");
    s.setContent(UT_String("QLabel { color: red; }"));
    EXPECT_EQ(s.name().ToQString(), "Old"); // no new name: the old one stays
    // 0xE9 is one byte in Latin-1 but two in UTF-8, so the comparison after reading back fails if
    // saving and loading disagree on the encoding.
    s.setContent(UT_String(Meta("New") + "QLabel { color: blue; } /* " + QString(QChar(0xe9)) + " */"));
    EXPECT_EQ(s.name().ToQString(), "New");
    ASSERT_TRUE(s.save(s.path(true)));
    const UI_StyleSheet back(PL_FileSpec(s.path(true)));
    EXPECT_EQ(back.name().ToQString(), "New");
    EXPECT_EQ(back.content(false), s.content(false));

    // A default sheet has no earlier name to fall back on, so text without metadata leaves it
    // invalid, and save returns false without creating a file.
    UI_StyleSheet invalid;
    invalid.setContent(UT_String("QLabel {}"));
    EXPECT_FALSE(invalid.save(UT_String(res.Path("Styles/R/never.qss"))));
    EXPECT_FALSE(QFile::exists(res.Path("Styles/R/never.qss")));
}

// The tree holds one entry per reason to be left out: none.qss has no metadata, notes.txt has it
// but the wrong extension, win.qss names another platform, top.qss lies directly in Styles, and
// two entries are links.
TEST(StyleSheet, ListingSkipsLinksOtherPlatformsAndInvalidSheets)
{
    TempResources res;
    Put(res.Path("Styles/A/a.qss"), Meta("Plain").toLatin1());
    Put(res.Path("Styles/A/mac.qss"), Meta("Mac", "mac").toLatin1());
    Put(res.Path("Styles/A/win.qss"), Meta("Win", "win").toLatin1());
    Put(res.Path("Styles/A/none.qss"), "QWidget {}");
    Put(res.Path("Styles/A/notes.txt"), Meta("Text").toLatin1());
    Put(res.Path("Styles/top.qss"), Meta("Top").toLatin1()); // not in a sub-folder
    Put(res.Path("Outside/o.qss"), Meta("Outside").toLatin1());
    Put(res.Path("Styles/B/b.qss"), Meta("B").toLatin1());
    ASSERT_TRUE(QFile::link(res.Path("Outside"), res.Path("Styles/Linked")));
    ASSERT_TRUE(QFile::link(res.Path("Styles/B/b.qss"), res.Path("Styles/A/link.qss")));

    // The list starts with one placeholder: 1 + 3 found sheets = 4 shows that the call appends.
    // The count also catches a followed link.qss, which would list B twice and vanish in the set
    // below.
    std::list<UI_StyleSheet> sheets{UI_StyleSheet()};
    UI_StyleSheetEditor::GetStyleSheetList(sheets);
    EXPECT_EQ(sheets.size(), 4u); // appended after what was there
    sheets.pop_front();
    EXPECT_EQ(Names(sheets), (std::set<QString>{"B", "Mac", "Plain"}));
}

TEST(StyleSheet, FormsOfTheProgramLoadWithoutUnknownClasses)
{
    const QString root = QString(VZ_SOURCE_ROOT) + "/resources/forms";
    int forms = 0;
    for (QDirIterator it(root, {"*.ui"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        UI_WidgetFactory factory;
        std::unique_ptr<QWidget> w(factory.load(&file, nullptr));
        EXPECT_NE(w, nullptr) << path.toStdString();
        EXPECT_TRUE(factory.UnknownClasses().isEmpty())
            << path.toStdString() << ": " << factory.UnknownClasses().join(", ").toStdString();
        ++forms;
    }
    // A wrong source root would run the loop zero times and let the test pass without loading
    // anything.
    EXPECT_GE(forms, 1);
}

namespace {
// Gives the editor a copy of the real form inside the temporary resources and records its
// messages. The form has to be in place before an editor is constructed. The alias below reuses
// the fixture under a second suite name.
class EditorWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile form(QString(VZ_SOURCE_ROOT) + "/resources/forms/UI_StyleSheetEditor.ui");
        ASSERT_TRUE(form.open(QIODevice::ReadOnly));
        Put(res.Path("forms/UI_StyleSheetEditor.ui"), form.readAll());
        UT_SetMessageHandler(&messages);
    }
    void TearDown() override
    {
        // The handler points at a member of this fixture, so it is withdrawn before the member
        // dies. The style sheet is application-wide and would otherwise colour the widgets of
        // later tests.
        UT_SetMessageHandler(nullptr);
        qApp->setStyleSheet(QString());
    }
    TempResources res;
    UT_RecordingMessageHandler messages;
};
using WindowStyleSheetEditor = EditorWindow;

// A pixel of the button's face, clear of its label.
QColor Centre(QWidget* w)
{
    // For the 120 x 40 button at a pixel ratio of 1 this reads the pixel at (5, 20), left of the
    // centred text.
    const QImage shot = w->grab().toImage();
    return QColor(shot.pixel(5, shot.height() / 2));
}
} // namespace

TEST_F(WindowStyleSheetEditor, TypeApplySaveRelist)
{
    const QString sheetPath = res.Path("Styles/Live/live.qss");
    Put(sheetPath, (Meta("Live") + "QPushButton#live { background: rgb(255, 0, 0); border: none; }").toLatin1());
    Put(res.Path("Styles/Other/o.qss"), Meta("Other").toLatin1());

    UI_StyleSheetEditor editor;
    QDialog* d = editor.GetDialog();
    auto* combo = d->findChild<QComboBox*>("_styleSheetCombo");
    auto* text = d->findChild<QTextEdit*>("_styleTextEdit");
    auto* apply = d->findChild<QPushButton*>("_btnApply");
    auto* save = d->findChild<QPushButton*>("_btnSave");
    ASSERT_EQ(combo->count(), 2); // filled when built
    EXPECT_EQ(editor.sheets().size(), 2u);

    QWidget window;
    QPushButton live("Live", &window);
    live.setObjectName("live");
    live.setGeometry(10, 10, 120, 40);
    window.resize(200, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    editor.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d));

    // Qt sends textActivated for a user's choice, not for an index set in code, so the test emits
    // it. Choosing loads the sheet and styles the whole application at once, which is why a button
    // in another window turns red.
    emit combo->textActivated("Live");
    EXPECT_EQ(editor.currentSheet().name().ToQString(), "Live");
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(Centre(&live), QColor(255, 0, 0));

    d->activateWindow();
    text->setFocus();
    QTest::keyClicks(text, " ");
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_TRUE(save->isEnabled());

    const QString green = Meta("Renamed") + "QPushButton#live { background: rgb(0, 255, 0); border: none; }";
    text->setPlainText(green);
    // Applying brings the screen and the text into step but not the file, so Save stays enabled.
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_TRUE(save->isEnabled());
    QApplication::processEvents();
    EXPECT_EQ(Centre(&live), QColor(0, 255, 0));

    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_FALSE(save->isEnabled());
    QFile written(sheetPath);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(written.readAll()), green);
    // Saving to the same path replaced the name inside the file, so a new scan finds Renamed in
    // place of Live. The combo box has been refilled to match.
    std::list<UI_StyleSheet> sheets;
    UI_StyleSheetEditor::GetStyleSheetList(sheets);
    EXPECT_EQ(Names(sheets), (std::set<QString>{"Other", "Renamed"}));
    EXPECT_NE(combo->findText("Renamed"), -1);
    EXPECT_EQ(combo->findText("Live"), -1);
    EXPECT_TRUE(messages.records.empty());

    // A sheet that cannot be written (its folder is gone) is reported and
    // Save stays enabled.
    ASSERT_TRUE(QDir(res.Path("Styles/Live")).removeRecursively());
    // The edit is needed to enable Save again after the successful save above.
    QTest::keyClicks(text, " ");
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_NE(messages.records[0].text.utf8().find("live.qss"), std::string::npos);
    EXPECT_TRUE(save->isEnabled());
}

TEST_F(EditorWindow, MissingFormIsReported)
{
    // Removes the copy made by SetUp, not the form in the source tree. The constructor reports the
    // missing form through the message handler and throws.
    QFile::remove(res.Path("forms/UI_StyleSheetEditor.ui"));
    EXPECT_THROW(UI_StyleSheetEditor editor, std::runtime_error);
    ASSERT_EQ(messages.records.size(), 1u);
}
