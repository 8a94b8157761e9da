// The print dialog in a real window (Xvfb, openbox): printer list, print to
// file, PDF or PostScript, the file checks and their messages, range
// clamping, every "ExportToPrinter" key read back by a second dialog, the
// frame choice as a table, the booklet, and a print through a CUPS queue.
#include "ExportTestSupport.h"
#include "PrintTestSupport.h"

#include "core/settings/PR_Preferences.h"
#include "core/settings/RM_CoreResource.h"
#include "export/dialogs/EX_ExportPrinterDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>

namespace {

// Drives EX_ExportPrinterDlg through its child widgets, which are found by object name, and checks
// what the dialog hands on: the result code, the file, the printer exporter and the frame choice.
// Settings travel through the "ExportToPrinter" preferences, so a test stores its keys before it
// calls Open and then clicks and accepts like a user. The fixture gives each test an empty group,
// a scheduler address with nothing behind it and a fixed document state. Messages go to a scripted
// handler, which supplies the answers and records what was shown.
const UT_String kGroup("ExportToPrinter");

using Answers = extest::ScriptedMessages;

// A booklet printer offering one format.
class Booklets : public EX_ComicStripExporter {
public:
    explicit Booklets(unsigned long format) : m_format(format) {}
    // Appends one entry and sets nothing but its id, so two of these printers differ for the
    // dialog only in that id and in their place in the list.
    void GetFormatsInfo(std::vector<FormatInfo>& formats) const override
    {
        FormatInfo f;
        f.formatId = m_format;
        formats.push_back(f);
    }
    int GetSpportedPostExportOperations() const override { return 0; }
    bool PrepareExport(unsigned long, const PL_FileSpec&, const AS_SceneExportIterator&, VL_DrawingView*, Settings,
                       UT_Dialog*, int) override
    {
        return true;
    }
    // Overriding one DoExport hides the base class's other overloads; the using line below brings
    // them back.
    bool DoExport(UT_Progress*, UT_String*, const int&) override { return true; }
    using EX_ExporterBase::DoExport;
    // Notes the output file name at the moment of the handover, before the base class gets the
    // printer, so later changes to the printer can't alter what the test sees.
    void SetExportPrinter(QPrinter* source) override
    {
        ++received;
        fileName = source->outputFileName();
        EX_ComicStripExporter::SetExportPrinter(source);
    }
    int received = 0;
    QString fileName;

private:
    unsigned long m_format;
};

// findChild gives null when either the name or the widget type does not match. Click checks for
// that, while the callers that use the pointer directly rely on both being exact.
template <class W>
W* Child(EX_ExportPrinterDlg& d, const char* name)
{
    return d.GetDialog()->findChild<W*>(QString::fromLatin1(name));
}

// Clicks 8 pixels in from the left edge at mid-height. Check boxes and radio buttons react only
// over their indicator and label, so the centre of a button stretched by its layout could miss. A
// failed ASSERT here leaves only this helper, not the calling test.
void Click(QAbstractButton* b)
{
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
}

// setText alone does not count as finishing an edit. Sending the focus-out event directly runs the
// field's leave handling at once, whether or not the window really holds the keyboard focus.
void Leave(QLineEdit* field, const QString& text)
{
    field->setText(text);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field, &out);
}

class WindowPrintDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        PR_Preferences::DeleteUserPref(kGroup);
        // No scheduler: the printer list is empty unless a test starts one.
        prtest::PrivateCups::SetServer(m_dir.filePath("no-scheduler.sock"));
        // Frames count from 0 here and from 1 in the dialog's fields: the playback range 2 to 6
        // appears as 3 and 7, and the last visible frame 9 is the field's upper limit of 10.
        EX_ExportPrinterDlg::DocumentState state;
        state.lastVisibleFrame = 9;
        state.playbackStart = 2;
        state.playbackEnd = 6;
        state.freePlaybackRange = true;
        state.singleCellSelection = false;
        state.currentFrame = 4;
        m_state = state;
        // The source is static and shared by all dialogs. It captures this fixture and reads
        // m_state at each call, so TearDown has to unset it before the fixture is gone.
        EX_ExportPrinterDlg::SetDocumentStateSource([this](CAnimationSetObj*) { return m_state; });
    }
    // The static hooks are reset because their lambdas refer to objects of the finished test: the
    // state source to the fixture, the file remover to a loop variable.
    void TearDown() override
    {
        EX_ExportPrinterDlg::SetDocumentStateSource({});
        EX_ExportPrinterDlg::SetFileRemover({});
        prtest::PrivateCups::SetServer(QString());
        PR_Preferences::DeleteUserPref(kGroup);
    }
    // Builds and shows a dialog the caller owns, and waits for the window to be exposed so that
    // simulated clicks reach laid-out widgets. The wait is checked with EXPECT because ASSERT
    // needs a function returning void.
    std::unique_ptr<EX_ExportPrinterDlg> Open(const std::vector<EX_ExporterBase*>& exporters = {})
    {
        auto d = std::make_unique<EX_ExportPrinterDlg>(nullptr, exporters, nullptr);
        d->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d->GetDialog()));
        return d;
    }
    // Makes the next dialog start with printing to this file switched on. It has no effect on a
    // dialog that is already open, so call it before Open.
    void StoreFile(const QString& path)
    {
        PR_Preferences::StoreUserPref(kGroup, UT_String("UserPath"), UT_String(path));
        PR_Preferences::StoreUserPref(kGroup, UT_String("printToFile"), 1);
    }

    QTemporaryDir m_dir;
    EX_ExportPrinterDlg::DocumentState m_state;
    Answers messages;
    // Declared after messages so that it is destroyed first, while the handler it refers to still
    // exists.
    UT_MsgHandlerSetter handler{&messages};
};

} // namespace

TEST_F(WindowPrintDialog, AnEmptyPrinterListDisablesPageSetup)
{
    auto d = Open();
    EXPECT_TRUE(d->GetDialog()->isVisible());
    EXPECT_EQ(Child<QComboBox>(*d, "printerList")->count(), 0);
    EXPECT_FALSE(Child<QPushButton>(*d, "pageProps")->isEnabled());
    EXPECT_TRUE(Child<QLineEdit>(*d, "filename")->isReadOnly());
}

TEST_F(WindowPrintDialog, PrintToFileDisablesCopiesAndPrintsOneCopy)
{
    // Only the path is stored, not the printToFile flag, so the dialog starts out printing to a
    // printer and the click below is what switches it over.
    PR_Preferences::StoreUserPref(kGroup, UT_String("UserPath"), UT_String(m_dir.filePath("pages.pdf")));
    auto d = Open();
    auto* copies = Child<QGroupBox>(*d, "copies");
    Child<QSpinBox>(*d, "numCopies")->setValue(3);
    EXPECT_TRUE(copies->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(*d, "browse")->isEnabled());
    Click(Child<QCheckBox>(*d, "printToFile"));
    EXPECT_FALSE(copies->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(*d, "browse")->isEnabled());
    d->Accept();
    EXPECT_EQ(d->Result(), 1);
    // The box was set to 3, but a file receives a single uncollated copy.
    EXPECT_EQ(d->GetPrinterExporter()->Copies(), 1);
    EXPECT_FALSE(d->GetPrinterExporter()->Collate());
    EXPECT_TRUE(d->GetPrinterExporter()->PrintToFile());
    EXPECT_EQ(d->GetPrinterExporter()->ExportPrinter()->outputFileName(), m_dir.filePath("pages.pdf"));
}

TEST_F(WindowPrintDialog, ThePdfBoxSwitchesTheExtension)
{
    // The PostScript choice depends on an external converter; without one there is nothing to
    // switch to.
    if (EX_PrinterExporter::PostScriptConverter().isEmpty())
        GTEST_SKIP() << "pdftops is needed for the PostScript choice";
    StoreFile(m_dir.filePath("pages.pdf"));
    auto d = Open();
    auto* pdf = Child<QCheckBox>(*d, "asPdf");
    auto* shown = Child<QLineEdit>(*d, "filename");
    ASSERT_TRUE(pdf->isEnabled());
    struct Row {
        bool on;
        const char* extension;
    } rows[] = {{false, "ps"}, {true, "pdf"}, {false, "ps"}};
    for (const Row& r : rows) {
        // A click toggles the box, so it is made only when the state differs. From the stored
        // pages.pdf the rows give ps, pdf and ps again.
        if (pdf->isChecked() != r.on)
            Click(pdf);
        EXPECT_EQ(d->GetFileSpec().GetExtension().utf8(), r.extension);
        EXPECT_EQ(shown->text(), m_dir.filePath(QString("pages.") + r.extension));
    }
}

TEST_F(WindowPrintDialog, AnInvalidFileWarnsAndKeepsTheDialogOpen)
{
    // Two ways for a path to be unusable: its folder does not exist, or a folder already bears the
    // file's name. Only the second is created on disk.
    const QString paths[] = {m_dir.filePath("missing/pages.pdf"), m_dir.path() + "/folder.pdf"};
    QDir().mkpath(paths[1]);
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        StoreFile(path);
        messages.shown.clear();
        auto d = Open();
        d->Accept();
        EXPECT_NE(d->Result(), 1);
        EXPECT_TRUE(d->GetDialog()->isVisible());
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0], "Invalid File Name parameter.");
        EXPECT_EQ(messages.types[0], UT_MessageHandler::kWarning);
    }
}

TEST_F(WindowPrintDialog, AnExistingFileIsReplacedOnlyWhenTheUserAgreesAndItCanBe)
{
    // Answer 0 declines the replacement and 1 agrees to it. A row that is not removable makes the
    // remover report failure without touching the file, whatever the disk's permissions are.
    struct Row {
        int answer;
        bool removable;
        bool accepted;
        const char* second; // the message after the question, if any
    } rows[] = {
        {0, true, false, nullptr},
        {1, false, false, "Cannot replace pages.pdf. The file is read-only or opened in another application"},
        {1, true, true, nullptr},
    };
    const QString path = m_dir.filePath("pages.pdf");
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "answer " << r.answer << " removable " << r.removable);
        // Written afresh for each row, since an accepted row removes it and the question appears
        // only for an existing file.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
        f.close();
        StoreFile(path);
        // Captures the row by reference, which holds because the dialog using it is closed within
        // the same iteration.
        EX_ExportPrinterDlg::SetFileRemover([&r](const QString& p) { return r.removable && QFile::remove(p); });
        messages.shown.clear();
        messages.titles.clear();
        messages.types.clear();
        messages.replies = {r.answer};
        auto d = Open();
        d->Accept();
        EXPECT_EQ(d->Result() == 1, r.accepted);
        // Accepting already deletes the old file, and nothing has been printed yet, so after an
        // accepted dialog the path is empty.
        EXPECT_EQ(QFile::exists(path), !r.accepted);
        ASSERT_EQ(messages.shown.size(), r.second ? 2u : 1u);
        EXPECT_EQ(messages.shown[0], "pages.pdf already exists.  Do you want to replace it?");
        EXPECT_EQ(messages.titles[0], "Save As");
        EXPECT_EQ(messages.types[0], UT_MessageHandler::kInformation);
        if (r.second) {
            EXPECT_EQ(messages.shown[1], r.second);
            EXPECT_EQ(messages.types[1], UT_MessageHandler::kError);
        }
        // A refused dialog must leave the printer without a file name, so that no later step could
        // print over the file.
        if (!r.accepted)
            EXPECT_TRUE(d->GetPrinterExporter()->ExportPrinter()->outputFileName().isEmpty());
    }
}

TEST_F(WindowPrintDialog, LeavingARangeFieldClampsItToTheScene)
{
    auto d = Open();
    Click(Child<QRadioButton>(*d, "spCurrentScene"));
    Click(Child<QRadioButton>(*d, "frameRange"));
    auto* from = Child<QLineEdit>(*d, "from");
    auto* to = Child<QLineEdit>(*d, "to");
    // The playback range is the start.
    EXPECT_EQ(from->text(), "3");
    EXPECT_EQ(to->text(), "7");
    // The rows build on each other: each starts from the values the previous one left, so they
    // can't be reordered. After 8 to 10, typing 5 as the end pulls the start down too, giving 5 to
    // 5; then -3 moves only the end, giving 5 to 10.
    struct Row {
        QLineEdit* field;
        const char* text;
        const char* from;
        const char* to;
    } rows[] = {
        {from, "0", "1", "7"},   // below 1
        {to, "50", "1", "10"},   // beyond the last visible frame, numbered from 1
        {from, "8", "8", "10"},
        {to, "5", "5", "5"},     // a start above the end becomes the end
        {to, "-3", "5", "10"},   // a negative end: the last frame
    };
    for (const Row& r : rows) {
        Leave(r.field, r.text);
        EXPECT_EQ(from->text(), r.from) << r.text;
        EXPECT_EQ(to->text(), r.to) << r.text;
    }
}

TEST_F(WindowPrintDialog, EveryPreferenceIsReadBackByTheNextDialog)
{
    // Without the converter the PDF box is left alone, and the file expected later stays sheet.pdf
    // instead of sheet.ps.
    const bool postScript = !EX_PrinterExporter::PostScriptConverter().isEmpty();
    StoreFile(m_dir.filePath("sheet.pdf"));
    {
        auto d = Open();
        QPrinter* p = d->GetPrinterExporter()->ExportPrinter();
        // Copies are chosen while printing to the printer.
        Click(Child<QCheckBox>(*d, "printToFile"));
        // The count goes above 1 before the collate click, because collation can be chosen only
        // for several copies.
        Child<QSpinBox>(*d, "numCopies")->setValue(4);
        Click(Child<QCheckBox>(*d, "collate"));
        Click(Child<QCheckBox>(*d, "printToFile"));
        if (postScript)
            Click(Child<QCheckBox>(*d, "asPdf"));
        Click(Child<QRadioButton>(*d, "dmCurrentLevel"));
        Click(Child<QCheckBox>(*d, "individDrawingsOnly"));
        Click(Child<QCheckBox>(*d, "keyFramesOnly"));
        Click(Child<QRadioButton>(*d, "frameRange"));
        // 2 and 8 are in order and inside 1 to 10, so the clamping leaves them as typed.
        Leave(Child<QLineEdit>(*d, "from"), "2");
        Leave(Child<QLineEdit>(*d, "to"), "8");
        Click(Child<QRadioButton>(*d, "multiDrawings"));
        Child<QSpinBox>(*d, "layoutRowNum")->setValue(3);
        Child<QSpinBox>(*d, "layoutColNum")->setValue(4);
        Click(Child<QCheckBox>(*d, "isSceneBorder"));
        // Set on the printer itself, as no widget of the dialog is used for these values;
        // accepting has to store them as well.
        p->setPageOrientation(QPageLayout::Landscape);
        p->setPageOrder(QPrinter::LastPageFirst);
        p->setPrintRange(QPrinter::PageRange);
        p->setResolution(300);
        p->setFromTo(2, 5);
        d->Accept();
        ASSERT_EQ(d->Result(), 1);
    }
    // The first dialog has been destroyed by now, so what this one shows comes from the
    // preferences.
    auto d = Open();
    QPrinter* p = d->GetPrinterExporter()->ExportPrinter();
    EXPECT_TRUE(Child<QCheckBox>(*d, "printToFile")->isChecked());
    EXPECT_EQ(Child<QCheckBox>(*d, "asPdf")->isChecked(), !postScript);
    EXPECT_EQ(d->GetFileSpec().GetFilePath().ToQString(), m_dir.filePath(postScript ? "sheet.ps" : "sheet.pdf"));
    EXPECT_EQ(Child<QSpinBox>(*d, "numCopies")->value(), 4);
    EXPECT_TRUE(Child<QCheckBox>(*d, "collate")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(*d, "dmCurrentLevel")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(*d, "frameRange")->isChecked());
    EXPECT_EQ(Child<QLineEdit>(*d, "from")->text(), "2");
    EXPECT_EQ(Child<QLineEdit>(*d, "to")->text(), "8");
    EXPECT_TRUE(Child<QCheckBox>(*d, "individDrawingsOnly")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(*d, "keyFramesOnly")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(*d, "multiDrawings")->isChecked());
    EXPECT_EQ(Child<QSpinBox>(*d, "layoutRowNum")->value(), 3);
    EXPECT_EQ(Child<QSpinBox>(*d, "layoutColNum")->value(), 4);
    EXPECT_TRUE(Child<QCheckBox>(*d, "isSceneBorder")->isChecked());
    EXPECT_EQ(p->colorMode(), QPrinter::Color); // printing to a file prints in colour
    EXPECT_EQ(p->pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(p->pageOrder(), QPrinter::LastPageFirst);
    EXPECT_EQ(p->printRange(), QPrinter::PageRange);
    EXPECT_EQ(p->resolution(), 300);
    EXPECT_EQ(p->fromPage(), 2);
    EXPECT_EQ(p->toPage(), 5);
    // Every key is in the group.
    for (const char* key : {"printToFile", "asPdf", "UserPath", "collateCopies", "numberOfCopies", "range", "start",
                            "end", "keyFramesOnly", "individDrawingsOnly", "layout", "layoutRowNum", "layoutColNum",
                            "type", "isSceneBorder", "printerName", "colorMode", "doubleSidePrinting", "orientation",
                            "printerPageOrder", "printerPaperSource", "printerPrintRange", "printerResolution",
                            "printerFromPage", "printerToPage", "printerPageSize"}) {
        // LoadUserPref returns the given default for a key that was never written, so a default no
        // dialog would store reveals a missing key. The two text keys need the string overload.
        const bool isString = std::string(key) == "UserPath" || std::string(key) == "printerName";
        if (isString)
            EXPECT_NE(PR_Preferences::LoadUserPref(kGroup, UT_String(key), UT_String("unset")).utf8(), "unset") << key;
        else
            EXPECT_NE(PR_Preferences::LoadUserPref(kGroup, UT_String(key), -12345), -12345) << key;
    }
}

TEST_F(WindowPrintDialog, DamagedPrinterPreferencesKeepThePrintersOwnSettings)
{
    // An unconfigured printer supplies the expected values, so the test does not depend on what
    // the platform's defaults happen to be.
    QPrinter reference(QPrinter::HighResolution);
    // Each value is out of range by itself except the last two: pages 9 and 3 are plausible alone
    // but reversed as a range, so both must be dropped.
    struct Row {
        const char* key;
        int value;
    } rows[] = {{"colorMode", 7},         {"doubleSidePrinting", -1}, {"orientation", 9},
                {"printerPageOrder", 5},  {"printerPaperSource", 99}, {"printerPrintRange", 12},
                {"printerResolution", 0}, {"printerFromPage", 9},     {"printerToPage", 3}};
    for (const Row& r : rows)
        PR_Preferences::StoreUserPref(kGroup, UT_String(r.key), r.value);
    auto d = Open();
    QPrinter* p = d->GetPrinterExporter()->ExportPrinter();
    EXPECT_EQ(p->colorMode(), reference.colorMode());
    EXPECT_EQ(p->pageLayout().orientation(), reference.pageLayout().orientation());
    EXPECT_EQ(p->pageOrder(), reference.pageOrder());
    EXPECT_EQ(p->printRange(), reference.printRange());
    EXPECT_EQ(p->resolution(), reference.resolution());
    EXPECT_EQ(p->fromPage(), reference.fromPage());
    EXPECT_EQ(p->toPage(), reference.toPage());
    EXPECT_GT(p->pageRect(QPrinter::DevicePixel).width(), 0);
}

TEST_F(WindowPrintDialog, TheFramesFollowTheTypeAndRangeChosen)
{
    using Choice = EX_ExportPrinterDlg::IteratorChoice;
    // The typed range 4 to 9 appears only in the frameRange rows and keeps the numbering from 1.
    // freeRange gives 3 to 7 from the playback state, "all" gives -1 and -1, and "selection" gives
    // 0 and -1.
    struct Row {
        const char* type;
        const char* range;
        bool keys, individual;
        // The first three flags are set by fullMovie, spCurrentScene and dmCurrentLevel in turn;
        // dmCurrentScene sets none. The last number adds 1 for key frames and 2 for individual
        // drawings, so both together make 3.
        Choice expected;
    } rows[] = {
        {"fullMovie", "all", false, false, {true, false, false, -1, -1, 0}},
        {"fullMovie", "all", true, false, {true, false, false, -1, -1, 1}},
        {"spCurrentScene", "all", false, false, {false, true, false, -1, -1, 0}},
        {"spCurrentScene", "frameRange", false, false, {false, true, false, 4, 9, 0}},
        {"spCurrentScene", "freeRange", false, false, {false, true, false, 3, 7, 0}},
        {"dmCurrentScene", "all", false, false, {false, false, false, -1, -1, 0}},
        {"dmCurrentScene", "frameRange", true, false, {false, false, false, 4, 9, 1}},
        {"dmCurrentScene", "selection", false, false, {false, false, false, 0, -1, 0}},
        {"dmCurrentLevel", "all", false, true, {false, false, true, -1, -1, 2}},
        {"dmCurrentLevel", "selection", true, true, {false, false, true, 0, -1, 3}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.type << " " << r.range << " keys " << r.keys << " individual "
                                          << r.individual);
        // An accepted dialog stores its choices. Left in place, they would open the next row with
        // boxes already ticked, and the clicks would clear them.
        PR_Preferences::DeleteUserPref(kGroup);
        auto d = Open();
        Click(Child<QRadioButton>(*d, r.type));
        Click(Child<QRadioButton>(*d, r.range));
        // Typed for every row, including those that must ignore the two fields.
        Leave(Child<QLineEdit>(*d, "from"), "4");
        Leave(Child<QLineEdit>(*d, "to"), "9");
        if (r.keys)
            Click(Child<QCheckBox>(*d, "keyFramesOnly"));
        if (r.individual)
            Click(Child<QCheckBox>(*d, "individDrawingsOnly"));
        d->Accept();
        ASSERT_EQ(d->Result(), 1);
        EXPECT_EQ(d->GetIteratorChoice(), r.expected);
    }
    // The whole project forces "all" and leaves no selection or playback range.
    auto d = Open();
    Click(Child<QRadioButton>(*d, "dmCurrentScene"));
    // Chosen first so that switching to the whole project has a different range to replace.
    Click(Child<QRadioButton>(*d, "selection"));
    Click(Child<QRadioButton>(*d, "fullMovie"));
    EXPECT_TRUE(Child<QRadioButton>(*d, "all")->isChecked());
    for (const char* name : {"selection", "freeRange", "frameRange"})
        EXPECT_FALSE(Child<QRadioButton>(*d, name)->isEnabled()) << name;
}

TEST_F(WindowPrintDialog, TheBookletNeedsABookletPrinter)
{
    {
        auto d = Open();
        auto* booklet = Child<QRadioButton>(*d, "booklet");
        EXPECT_FALSE(booklet->isEnabled());
        EXPECT_FALSE(booklet->toolTip().isEmpty());
    }
    // The folder does not exist, so a file check would show a warning and keep the dialog open.
    StoreFile(m_dir.filePath("missing/never.pdf"));
    // The dialog must choose by format: 1029 is taken although 516 stands first in the list.
    Booklets other(516), landscape(1029);
    auto d = Open({&other, &landscape});
    auto* booklet = Child<QRadioButton>(*d, "booklet");
    ASSERT_TRUE(booklet->isEnabled());
    Click(booklet);
    EXPECT_FALSE(Child<QCheckBox>(*d, "printToFile")->isEnabled());
    d->Accept();
    // No file check for a booklet: the invalid file is not looked at.
    EXPECT_EQ(d->Result(), 1);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(d->IsBookletExport());
    EXPECT_EQ(d->GetExporter(), &landscape);
    EXPECT_EQ(d->GetComicStripExportFormatInfo(), 1029u);
    EXPECT_EQ(landscape.received, 1);
    // Printing to a file was stored as on, yet the booklet's printer arrives without a file name.
    EXPECT_TRUE(landscape.fileName.isEmpty());
    EXPECT_EQ(other.received, 0);
}

TEST_F(WindowPrintDialog, PrintsThroughACupsQueue)
{
    // SetUp pointed at a missing scheduler, so the private one has to be running before Open fills
    // the printer list.
    prtest::PrivateCups cups;
    ASSERT_TRUE(cups.Ready());
    PR_Preferences::StoreUserPref(kGroup, UT_String("printerName"), UT_String("vzq"));
    auto d = Open();
    EXPECT_EQ(Child<QComboBox>(*d, "printerList")->currentText(), "vzq");
    EXPECT_TRUE(Child<QPushButton>(*d, "pageProps")->isEnabled());
    // Page set-up: landscape chosen in the toolkit's dialog reaches the layout.
    QPrinter* printer = d->GetPrinterExporter()->ExportPrinter();
    // Remembered to check that a visit to the page set-up leaves the output format unchanged.
    const auto format = printer->outputFormat();
    bool answered = false;
    // The set-up dialog is modal, so the click below does not return until it is closed. The
    // answer is therefore scheduled beforehand and runs inside that dialog's event loop. If no
    // dialog is up after 300 ms, answered stays false and the test fails.
    QTimer::singleShot(300, [&answered] {
        QWidget* setup = QApplication::activeModalWidget();
        if (!setup)
            return;
        // Button texts may hold an ampersand marking the keyboard shortcut, so it is removed
        // before comparing.
        for (QRadioButton* b : setup->findChildren<QRadioButton*>())
            if (b->text().remove('&') == "Landscape")
                b->click();
        if (auto* dialog = qobject_cast<QDialog*>(setup)) {
            answered = true;
            dialog->accept();
        }
    });
    Child<QPushButton>(*d, "pageProps")->click();
    EXPECT_TRUE(answered);
    EXPECT_GT(d->CapturedPageRect().width(), d->CapturedPageRect().height());
    EXPECT_GT(d->CapturedPaperRect().width(), d->CapturedPaperRect().height());
    EXPECT_EQ(printer->outputFormat(), format);
    auto* collate = Child<QCheckBox>(*d, "collate");
    // With a single copy there is nothing to collate; raising the count to 3 enables the box.
    EXPECT_FALSE(collate->isEnabled());
    Child<QSpinBox>(*d, "numCopies")->setValue(3);
    EXPECT_TRUE(collate->isEnabled());
    // The picture beside the box shows what collation does.
    auto picture = [&d] { return Child<QLabel>(*d, "_collateImage")->pixmap().toImage(); };
    // Both sides of the comparison are converted to one pixel format, because QImage equality also
    // takes the format into account.
    auto resource = [](const char* name) {
        return QImage(RM_CoreResource::RM_GetResourcePath(UT_String(name)).ToQString()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    EXPECT_EQ(picture().convertToFormat(QImage::Format_ARGB32_Premultiplied), resource("icons/collate_off.png"));
    Click(collate);
    EXPECT_EQ(picture().convertToFormat(QImage::Format_ARGB32_Premultiplied), resource("icons/collate_on.png"));
    // Guards the two checks above: if the pictures were identical, or neither file could be
    // loaded, those checks would pass without proving anything.
    EXPECT_NE(resource("icons/collate_on.png"), resource("icons/collate_off.png"));
    d->Accept();
    ASSERT_EQ(d->Result(), 1);
    prtest::MakePictures(m_dir.filePath("frames"), 2);
    ASSERT_TRUE(d->GetPrinterExporter()->PrintFolder(m_dir.filePath("frames"), nullptr));
    prtest::PrivateCups::Job job;
    ASSERT_TRUE(cups.WaitJob(job, 0));
    // The exporter repeats the pages itself instead of asking the queue for copies: 2 pictures
    // times 3 collated copies make 6 pages in a job whose own copy count is 1.
    EXPECT_EQ(prtest::PrivateCups::Copies(job), 1);
    EXPECT_EQ(prtest::PdfPages(job.pdf), 6);
}
