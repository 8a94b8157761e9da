// The export palette dialog in a real window, built from its form as the
// program builds it (the palette list made by class name), answered like a
// user: buttons and rows clicked, destinations typed, message boxes and the
// save dialog answered.
#include "NestedDialogs.h"
#include "PaletteTestSupport.h"

#include "colour/palette/CUI_ExportPaletteDlg.h"
#include "colour/palette/CUI_ExportPaletteList.h"
#include "core/settings/PL_UserSettings.h"
#include "gui/ModalAnswerer.h"
#include "gui/dialogs/GUT_FileDialog.h"
#include "gui/dialogs/GUT_MessageHandler.h"
#include "gui/widgets/UI_OKCancelButtons.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>

using namespace colourtest;

namespace {

// The export dialog runs modally, so a test hands its actions to Run, which performs them while
// Exec is blocking. Results are read from the dialog object afterwards, and the remembered folder
// from the settings.
class WindowExportPaletteDlg : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        // Settings go to the temporary folder, so the tests neither read nor change the user's
        // own. This has to come before the first path is stored.
        UserSettings::SetStoreFolders(tmp.file("prefs"), tmp.file("machine"));
        QDir().mkpath(Folder("first"));
        QDir().mkpath(Folder("second"));
        // Gives each test a known remembered folder. A test that finds "second" there later knows
        // that the dialog stored it.
        GUT_SetUserFilePath(CUI_ExportPaletteDlg::kFolderKey, PL_FileSpec(UT_String(Folder("first"))));
        for (const char* name : {"Skin", "Hair", "Eyes"})
            f.MakePalette(name, {CM_Rgba(1, 2, 3, 255)});
        // The current palette is the middle one, Hair, so choosing the first or the last by
        // mistake would be noticed.
        current = f.list->GetPalette(1u)->GetPaletteId();
    }
    void TearDown() override { UserSettings::SetStoreFolders("", ""); }

    QString Folder(const char* name) const { return QString::fromStdString(tmp.file(name)); }
    QString Remembered() const
    {
        return GUT_GetUserFilePath(CUI_ExportPaletteDlg::kFolderKey, PL_FileSpec()).GetFilePath().ToQString();
    }
    // Each call builds a new dialog and points list into it. The pointer follows the latest dialog
    // and is not valid once that dialog is destroyed.
    std::unique_ptr<CUI_ExportPaletteDlg> Make()
    {
        auto dlg = std::make_unique<CUI_ExportPaletteDlg>(nullptr, f.list.get(), current);
        list = Child<CUI_ExportPaletteList>(dlg->GetDialog(), "m_exportPaletteList");
        return dlg;
    }
    template <class T>
    static T* Child(QWidget* d, const char* name)
    {
        T* w = d->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    std::vector<QString> Checked(const CUI_ExportPaletteDlg& dlg) const
    {
        // The list starts with an entry that is no palette's id. The tests expect exact names, so
        // getPaletteIDLst has to replace the contents and not append to them.
        std::list<CM_ColorId_t> ids{CM_ColorId_t(-1)};
        dlg.getPaletteIDLst(ids);
        std::vector<QString> names;
        for (const CM_ColorId_t& id : ids)
            names.push_back(f.list->GetPalette(id)->GetName().ToQString());
        return names;
    }
    int Run(CUI_ExportPaletteDlg& dlg, ModalAnswerer::Answer answer)
    {
        ModalAnswerer answerer;
        // The answer is queued before Exec, which does not return until the dialog closes. Each
        // answer must therefore end by closing it, with OK or Cancel.
        answerer.Then(std::move(answer));
        const int result = dlg.Exec();
        EXPECT_TRUE(answerer.Failures().empty());
        return result;
    }
    static void Destination(QWidget* d, const QString& text)
    {
        auto* e = Child<QLineEdit>(d, "m_destinationFileName");
        e->setFocus();
        // The text is typed, not set, so that the field's input rules apply as they would for a
        // user. Backspace does the clearing, because an empty text sends no keys.
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, text);
    }
    // OK, with the message box it raises (if any) answered by button.
    static QString PressOK(QWidget* d, const QString& button = QString())
    {
        QString seen;
        std::unique_ptr<NestedAnswer> box;
        // The answer to the message box has to be waiting before the click, since the click does
        // not return while the box is open. The returned text is the title and the message joined
        // by a bar, or empty when no button was named.
        if (!button.isEmpty())
            box = NestedAnswer::MessageBox(&seen, button);
        ModalAnswerer::Click(Child<UI_OKCancelButtons>(d, "m_OKCancelButtons")->getOKButton());
        if (box)
            EXPECT_TRUE(box->Done()) << "no message box";
        return seen;
    }
    static void PressCancel(QWidget* d)
    {
        ModalAnswerer::Click(Child<UI_OKCancelButtons>(d, "m_OKCancelButtons")->getCancelButton());
    }

    TestTempDir tmp;
    // The setter below holds this handler's address. Members are destroyed in reverse order, so
    // the handler outlives it.
    GUT_MessageHandler handler;
    UT_MsgHandlerSetter installed{&handler};
    PaletteFixture f;
    CM_ColorId_t current;
    CUI_ExportPaletteList* list = nullptr;
};

} // namespace

TEST_F(WindowExportPaletteDlg, OnlyTheCurrentPaletteIsCheckedWhateverTheNumberOfPalettes)
{
    struct Row {
        int extra;
        unsigned current;
    };
    // The cases give 1, 3 and 7 palettes, with the current one at index 0, 2 and 5: alone, last,
    // and inside a longer list.
    for (const Row& r : {Row{-2, 0}, Row{0, 2}, Row{4, 5}}) {
        // Replaces the three palettes from SetUp. The dialog of the previous turn has already gone
        // out of scope, so nothing still points to the old list.
        f.list = std::make_unique<CM_PaletteList>();
        for (int i = 0; i < 3 + r.extra; ++i)
            f.MakePalette(("P" + std::to_string(i)).c_str(), {CM_Rgba(1, 2, 3, 255)});
        current = f.list->GetPalette(r.current)->GetPaletteId();
        auto dlg = Make();
        ASSERT_EQ(list->count(), 3 + r.extra);
        for (int i = 0; i < list->count(); ++i) {
            EXPECT_EQ(list->Row(i)->findChild<QLabel*>()->text(), QString("P%1").arg(i));
            EXPECT_EQ(list->Row(i)->CheckBox()->isChecked(), unsigned(i) == r.current) << i;
        }
        EXPECT_EQ(Checked(*dlg), std::vector<QString>{QString("P%1").arg(r.current)});
        // The suggestion is built from the remembered folder and the current palette's name, for
        // example P2.vzcp in "first" for the second case.
        EXPECT_EQ(Child<QLineEdit>(dlg->GetDialog(), "m_destinationFileName")->text(),
                  Folder("first") + QString("/P%1.vzcp").arg(r.current));
    }
}

TEST_F(WindowExportPaletteDlg, SelectAllClearAllAndRowPresses)
{
    auto dlg = Make();
    QWidget* d = dlg->GetDialog();
    EXPECT_EQ(d->windowTitle(), "Export Palette");
    EXPECT_EQ(Child<UI_OKCancelButtons>(d, "m_OKCancelButtons")->getOKButton()->text(), "Export");
    Run(*dlg, [&](QWidget*) {
        ModalAnswerer::Click(Child<QPushButton>(d, "m_btnSelectAll"));
        EXPECT_EQ(Checked(*dlg), (std::vector<QString>{"Skin", "Hair", "Eyes"}));
        ModalAnswerer::Click(Child<QPushButton>(d, "m_btnClearAll"));
        EXPECT_TRUE(Checked(*dlg).empty());
        // A press anywhere on a row toggles its box.
        PaletteListBoxItem* eyes = list->Row(2);
        // The point is 5 pixels from the row's right edge, to show that the row itself takes the
        // press. After Clear All, the toggle leaves Eyes as the one checked palette.
        QTest::mouseClick(eyes, Qt::LeftButton, {}, QPoint(eyes->width() - 5, eyes->height() / 2));
        VZ_WAIT_TRUE(eyes->IsChecked());
        EXPECT_EQ(Checked(*dlg), std::vector<QString>{"Eyes"});
        PressCancel(d);
    });
}

TEST_F(WindowExportPaletteDlg, ForbiddenCharactersCannotBeTypedButSlashAndColonCan)
{
    auto dlg = Make();
    QWidget* d = dlg->GetDialog();
    Run(*dlg, [&](QWidget*) {
        // The six characters * < > ? " | are dropped one at a time and typing goes on after each.
        // Slash and colon stay because the field holds a whole path.
        Destination(d, "a*b<c>d?e\"f|g/h:i");
        EXPECT_EQ(Child<QLineEdit>(d, "m_destinationFileName")->text(), "abcdefg/h:i");
        PressCancel(d);
    });
}

TEST_F(WindowExportPaletteDlg, TheExtensionIsForcedAndTheFolderRememberedOnlyOnAccept)
{
    // The three inputs have a wrong extension, none, and the right one. They are replaced,
    // completed and kept, and all end as pal.vzcp.
    for (const char* typed : {"/pal.txt", "/pal", "/pal.vzcp"}) {
        SCOPED_TRACE(typed);
        // The previous turn left "second" remembered, which would make the check after Cancel
        // meaningless.
        GUT_SetUserFilePath(CUI_ExportPaletteDlg::kFolderKey, PL_FileSpec(UT_String(Folder("first"))));
        auto dlg = Make();
        QWidget* d = dlg->GetDialog();
        // Cancel remembers nothing.
        Run(*dlg, [&](QWidget*) {
            Destination(d, Folder("second") + typed);
            PressCancel(d);
        });
        EXPECT_EQ(Remembered(), Folder("first"));
        auto again = Make();
        const int result = Run(*again, [&](QWidget*) {
            Destination(again->GetDialog(), Folder("second") + typed);
            // No button is named, because "second" holds no pal.vzcp and no overwrite question is
            // expected.
            PressOK(again->GetDialog());
        });
        EXPECT_EQ(result, 1);
        PL_FileSpec file;
        again->getFileSpec(file);
        EXPECT_EQ(file.GetFilePath().ToQString(), Folder("second") + "/pal.vzcp");
        // The folder alone is stored, without the file name.
        EXPECT_EQ(Remembered(), Folder("second"));
    }
}

TEST_F(WindowExportPaletteDlg, AFolderRemovedAfterOpeningIsRefused)
{
    QDir().mkpath(Folder("gone"));
    // The folder must exist when the dialog opens, so that the suggested destination lies in it.
    // It is removed once the dialog is running.
    GUT_SetUserFilePath(CUI_ExportPaletteDlg::kFolderKey, PL_FileSpec(UT_String(Folder("gone"))));
    auto dlg = Make();
    QWidget* d = dlg->GetDialog();
    const int result = Run(*dlg, [&](QWidget*) {
        ASSERT_TRUE(QDir(Folder("gone")).removeRecursively());
        const QString seen = PressOK(d, "OK");
        EXPECT_TRUE(seen.contains("Invalid file name or file path")) << seen.toStdString();
        EXPECT_TRUE(d->isVisible()) << "the dialog stays";
        // An empty destination gets the same message as a missing folder, and the dialog stays
        // open in both cases.
        Destination(d, "");
        EXPECT_TRUE(PressOK(d, "OK").contains("Invalid file name or file path"));
        EXPECT_TRUE(d->isVisible());
        PressCancel(d);
    });
    EXPECT_EQ(result, 0);
    // A missing folder reads as none remembered: made again, it is still the one.
    QDir().mkpath(Folder("gone"));
    EXPECT_EQ(Remembered(), Folder("gone")) << "nothing newer remembered";
}

TEST_F(WindowExportPaletteDlg, OverwritingAsksAndNoStaysYesCloses)
{
    const QString existing = Folder("second") + "/Hair.vzcp";
    {
        // The inner block closes the file before the dialog looks for it.
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    auto dlg = Make();
    QWidget* d = dlg->GetDialog();
    const int result = Run(*dlg, [&](QWidget*) {
        Destination(d, existing);
        // Answering No goes back to the dialog with the typed path intact and stores no folder, so
        // the second press can ask again and be answered Yes.
        const QString asked = PressOK(d, "No");
        EXPECT_EQ(asked, "The file already exists|The file already exists.\n\nDo you want to overwrite it");
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(Remembered(), Folder("first"));
        EXPECT_EQ(Child<QLineEdit>(d, "m_destinationFileName")->text(), existing);
        PressOK(d, "Yes");
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Remembered(), Folder("second"));
}

TEST_F(WindowExportPaletteDlg, BrowseChoosesADestinationWithThePaletteExtension)
{
    auto dlg = Make();
    QWidget* d = dlg->GetDialog();
    Run(*dlg, [&](QWidget*) {
        // As with the message boxes, the answer is prepared before the click that opens the file
        // dialog. The chosen .txt file becomes .vzcp.
        auto answer = NestedAnswer::ChooseFile(Folder("second") + "/chosen.txt");
        ModalAnswerer::Click(Child<QPushButton>(d, "m_browseButton"));
        EXPECT_TRUE(answer->Done());
        EXPECT_EQ(Child<QLineEdit>(d, "m_destinationFileName")->text(), Folder("second") + "/chosen.vzcp");
        // An empty choice stands for cancelling the file dialog, which must leave the earlier
        // destination in the field.
        auto cancel = NestedAnswer::ChooseFile(QString());
        ModalAnswerer::Click(Child<QPushButton>(d, "m_browseButton"));
        EXPECT_EQ(Child<QLineEdit>(d, "m_destinationFileName")->text(), Folder("second") + "/chosen.vzcp");
        PressOK(d);
    });
    PL_FileSpec file;
    dlg->getFileSpec(file);
    EXPECT_EQ(file.GetFilePath().ToQString(), Folder("second") + "/chosen.vzcp");
}
