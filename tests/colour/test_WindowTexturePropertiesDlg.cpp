// The texture properties dialog in a real window: names typed, the tile box
// and the buttons clicked, image files chosen in the program's open dialog.
// Fixtures made by ImageMagick: a 200 x 100 PNG (red left half, blue right
// half) and a PNG cut short, which does not load.
#include "NestedDialogs.h"
#include "PaletteTestSupport.h"

#include "colour/palette/CUI_TexturePropertiesDlg.h"
#include "core/platform/PL_DeviceContext.h"
#include "core/settings/PL_UserSettings.h"
#include "gui/ModalAnswerer.h"
#include "gui/widgets/UI_OKCancelButtons.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>

using namespace colourtest;

namespace {

// Checks the texture properties dialog by running it modally and working its widgets from a
// callback. Make builds the dialog, Run shows it and blocks until the callback has closed it with
// Press, and the test then reads name, tiling and file back from the dialog object, which outlives
// Exec. Widgets are found by object name, so renaming one in the form breaks these tests.
class WindowTexturePropertiesDlg : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        UserSettings::SetStoreFolders(tmp.file("prefs"), tmp.file("machine"));
        good = QString::fromStdString(tmp.file("wide.png"));
        broken = QString::fromStdString(tmp.file("broken.png"));
        ASSERT_EQ(QProcess::execute("convert", {"-size", "100x100", "xc:red", "-size", "100x100", "xc:blue",
                                                "+append", good}),
                  0);
        // The PNG signature and header chunk take 8 + 25 = 33 bytes, so the first 60 bytes still
        // begin like a proper image although the file does not load.
        ASSERT_EQ(QProcess::execute("sh", {"-c", QString("head -c 60 '%1' > '%2'").arg(good, broken)}), 0);
        previewPixmap = new QPixmap(64, 64);
        previewPixmap->fill(Qt::green);
        preview = PL_Bitmap(previewPixmap, true);
    }
    void TearDown() override { UserSettings::SetStoreFolders("", ""); }

    std::unique_ptr<CUI_TexturePropertiesDlg> Make()
    {
        // Width and height differ, so a mix-up of the two shows in the checks; "Bricks" and false
        // are the values a cancel must leave.
        return std::make_unique<CUI_TexturePropertiesDlg>(nullptr, UT_String("Bricks"), 32, 16, false, preview);
    }
    template <class T>
    static T* Child(QWidget* d, const char* name)
    {
        // The search covers nested children and also matches the type, so a widget of the right
        // name but another class counts as missing.
        T* w = d->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The caption shown right above a size field.
    static QString CaptionOf(QWidget* d, const char* field)
    {
        auto* grid = d->findChild<QGridLayout*>("_sizeGrid");
        if (grid == nullptr)
            return QString();
        int row = 0, column = 0, rs = 0, cs = 0;
        // A field in row 2, column 1 gets its caption from row 1, column 1; with no item or no
        // label there the result is empty.
        grid->getItemPosition(grid->indexOf(Child<QWidget>(d, field)), &row, &column, &rs, &cs);
        QLayoutItem* above = grid->itemAtPosition(row - 1, column);
        auto* label = above ? qobject_cast<QLabel*>(above->widget()) : nullptr;
        return label ? label->text() : QString();
    }
    // Width and height as the user reads them under their captions.
    static QSize ShownSize(QWidget* d)
    {
        QMap<QString, int> byCaption;
        // Keyed by caption, not by field name: if the captions over 200 and 100 were swapped, the
        // result would be 100 x 200. A caption that is missing leaves -1.
        for (const char* f : {"width", "height"})
            byCaption[CaptionOf(d, f)] = Child<QLineEdit>(d, f)->text().toInt();
        return QSize(byCaption.value("Width:", -1), byCaption.value("Height:", -1));
    }
    static void Browse(QWidget* d, const QString& file)
    {
        // Set up before the click, because the click opens a modal file dialog and does not return
        // until that has been answered.
        auto answer = NestedAnswer::ChooseFile(file);
        ModalAnswerer::Click(Child<QPushButton>(d, "browse"));
        EXPECT_TRUE(answer->Done());
    }
    int Run(CUI_TexturePropertiesDlg& dlg, ModalAnswerer::Answer answer)
    {
        ModalAnswerer answerer;
        answerer.Then(std::move(answer));
        // Blocks in its own event loop, so the answer must be queued first and must itself close
        // the dialog; OK gives 1 and Cancel 0.
        const int result = dlg.Exec();
        EXPECT_TRUE(answerer.Failures().empty());
        return result;
    }
    // On its box: the row is wider than box and caption.
    static void ClickTile(QWidget* d)
    {
        auto* tile = Child<QCheckBox>(d, "tile");
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(8, tile->height() / 2));
    }
    static void Press(QWidget* d, bool ok)
    {
        auto* b = Child<UI_OKCancelButtons>(d, "m_OKCancelButtons");
        ModalAnswerer::Click(ok ? b->getOKButton() : b->getCancelButton());
    }

    TestTempDir tmp;
    QString good, broken;
    QPixmap* previewPixmap = nullptr;
    PL_Bitmap preview;
};

} // namespace

TEST_F(WindowTexturePropertiesDlg, OkWithoutBrowsingGivesNoFileAndTheEditedNameAndTiling)
{
    auto dlg = Make();
    QWidget* d = dlg->GetDialog();
    EXPECT_EQ(Child<QLineEdit>(d, "name")->text(), "Bricks");
    EXPECT_EQ(ShownSize(d), QSize(32, 16));
    EXPECT_FALSE(Child<QLineEdit>(d, "width")->isEnabled());
    EXPECT_FALSE(Child<QLineEdit>(d, "height")->isEnabled());
    EXPECT_EQ(QColor(Child<QLabel>(d, "preview")->pixmap().toImage().pixel(10, 10)), QColor(Qt::green));
    const int result = Run(*dlg, [&](QWidget*) {
        auto* name = Child<QLineEdit>(d, "name");
        name->selectAll();
        QTest::keyClicks(name, "Wall");
        ClickTile(d);
        Press(d, true);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dlg->GetColorName().ToQString(), "Wall");
    EXPECT_TRUE(dlg->IsTile());
    EXPECT_FALSE(dlg->GetFile().IsValid());
}

TEST_F(WindowTexturePropertiesDlg, AWideImageShowsItsSizeUnderTheRightCaptionsAndASqueezedPreview)
{
    auto dlg = Make();
    QWidget* d = dlg->GetDialog();
    Run(*dlg, [&](QWidget*) {
        Browse(d, good);
        EXPECT_EQ(ShownSize(d), QSize(200, 100));
        const QImage shown = Child<QLabel>(d, "preview")->pixmap().toImage();
        EXPECT_EQ(shown.size(), QSize(64, 64));
        // Both halves fill the square: squeezed, not letterboxed.
        for (int y : {0, 32, 63}) {
            // Kept in proportion, 200 x 100 would become 64 x 32 and, centred, cover rows 16 to
            // 47, missing rows 0 and 63. Columns 2 and 61 keep clear of the middle, where scaling
            // may blend red and blue.
            EXPECT_EQ(QColor(shown.pixel(2, y)), QColor(255, 0, 0)) << y;
            EXPECT_EQ(QColor(shown.pixel(61, y)), QColor(0, 0, 255)) << y;
        }
        Press(d, true);
    });
    EXPECT_EQ(dlg->GetFile().GetFilePath().ToQString(), good);
}

TEST_F(WindowTexturePropertiesDlg, AFailedBrowseAfterAGoodOneEmptiesTheChoiceAndKeepsWhatIsShown)
{
    auto dlg = Make();
    QWidget* d = dlg->GetDialog();
    Run(*dlg, [&](QWidget*) {
        Browse(d, good);
        Browse(d, broken);
        // The display still shows the good image, yet the check after Run expects no file: what is
        // shown and what is chosen part ways here.
        EXPECT_EQ(ShownSize(d), QSize(200, 100));
        EXPECT_EQ(QColor(Child<QLabel>(d, "preview")->pixmap().toImage().pixel(2, 2)), QColor(255, 0, 0));
        Browse(d, QString()); // a cancelled dialog changes nothing
        Press(d, true);
    });
    EXPECT_FALSE(dlg->GetFile().IsValid());
}

TEST_F(WindowTexturePropertiesDlg, CancelKeepsNameAndTiling)
{
    auto dlg = Make();
    QWidget* d = dlg->GetDialog();
    const int result = Run(*dlg, [&](QWidget*) {
        Browse(d, good);
        QTest::keyClicks(Child<QLineEdit>(d, "name"), " changed");
        ClickTile(d);
        // Proves that the click landed, so the false expected after Cancel comes from discarding
        // the change and not from a missed click.
        EXPECT_TRUE(Child<QCheckBox>(d, "tile")->isChecked());
        Press(d, false);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(dlg->GetColorName().ToQString(), "Bricks");
    EXPECT_FALSE(dlg->IsTile());
}
