// The export dialog and its after-export window in real windows (Xvfb,
// openbox), driven with QTest: the format list and what an upload target
// forces, the type and range rules, what acceptance writes to the
// preferences and the frames it names, the after-export bits, and the
// settings windows behind Customize.
#include "ExportTestSupport.h"
#include "gui/ModalAnswerer.h"

#include "app/shell/VZS_ComponentFactory.h"
#include "export/dialogs/EX_ExportSnapshotDlg.h"

#include "core/settings/PR_Preferences.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/CDopeSheetObj.h"
#include "export/EX_QuickTimeExporter.h"
#include "export/dialogs/EX_ExportDialog.h"
#include "export/dialogs/EX_ExportPostOperations.h"
#include "export/dialogs/EX_MovieSettingsDialog.h"
#include "export/movie/EX_FlashExporter.h"
#include "gui/widgets/UI_OKCancelButtons.h"
#include "motion/SPO_Settings.h"
#include "support/TempDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <type_traits>

namespace {

using extest::Messages;

// Preference group for the dialog's own choices, such as type, range, start, end and UserPath. The
// settings index and the stored movie settings sit in groups of their own, so tests that need
// those name the group themselves.
const UT_String kExport("Export");

// The default of -99 stands for "key not there": no test writes it, so a check against -99 proves
// that nothing was stored, while 0 proves that a zero was written.
int Stored(const char* key, int otherwise = -99) { return PR_Preferences::LoadUserPref(kExport, UT_String(key), otherwise); }
std::string StoredText(const char* key)
{
    return PR_Preferences::LoadUserPref(kExport, UT_String(key), UT_String("<none>")).utf8();
}

// Owns what a dialog needs: two scenes, the playback settings, the exporters and a queue of
// answers for nested modal windows. Tests store preferences first, then call Open(), drive the
// widgets by object name, and read the result from the dialog and the preferences.
class WindowExportDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, so no window is driven on a platform without
        // the X focus behaviour that the typing helpers wait for.
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest export_window)";
        // Preferences outlast a dialog, and that is how the tests see choices come back. Without
        // this wipe a choice stored by an earlier test would decide what the next one opens with,
        // and the checks for "nothing stored" would fail.
        for (const char* group : {"Export", "ExportSettingsIndex", "ExportQuickTime", "UserFilePath"})
            PR_Preferences::DeleteUserPref(UT_String(group));
        // The launch state is reached without a dialog object, so destroying the dialog does not
        // reset it. Left over from an earlier test, it could change whether the launch box starts
        // ticked.
        EX_ExportDialog::KeptLaunchState() = false;
        EX_MovieSettingsDialog::Install();
        // The first scene gets a 24-frame element: the longest.
        scenes.builders[0]->Drawing("Long", 0, 0, 0, 0, CM_Rgba(20, 20, 20, 255), 100, 24);
        // The exposure sheet's selection lives in a global iterator which a test may replace; the
        // copy lets TearDown put it back.
        m_savedCursor = AS_GlobalCellIteratorObservable;
        // The order counts: the Flash exporter first makes "Flash Movie" the first list entry, and
        // one test removes the movie exporter as index 1.
        exporters = {new EX_FlashExporter, new EX_QuickTimeExporter};
        // Stored without an extension on purpose: the dialog adds the one of the chosen format, so
        // "walk" shows up as walk.swf or walk.mov.
        PR_Preferences::StoreUserPref(kExport, UT_String("UserPath"), UT_String(QString::fromStdString(tmp.file("walk"))));
    }
    void TearDown() override
    {
        // The dialog was built on the exporters and the scenes, so it has to go before the
        // exporters are deleted.
        dialog.reset();
        for (EX_ExporterBase* e : exporters)
            delete e;
        AS_GlobalCellIteratorObservable = m_savedCursor;
        // The streamed front() is evaluated only when the check fails, that is when the list has
        // an entry.
        EXPECT_TRUE(answerer.Failures().empty()) << answerer.Failures().front();
    }

    // Shows a new dialog without a modal loop, so the test keeps control and can click and type
    // itself. The dialog is built from the preferences as they are at this moment; a preference
    // stored after Open() needs another Open() to count.
    EX_ExportDialog& Open()
    {
        // Assigning the new pointer alone would construct the new dialog while the old one still
        // exists; the reset makes sure only one is alive.
        dialog.reset();
        dialog = std::make_unique<EX_ExportDialog>(exporters, &scenes.project, nullptr, &settings);
        // Gives the result a known start, so a refused acceptance can be told from an accepted or
        // cancelled one.
        dialog->SetResult(EX_ExportDialogInterface::kStillOpen);
        dialog->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog->GetDialog()));
        // Typed fields report their value as the focus leaves them.
        dialog->GetDialog()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog->GetDialog()));
        return *dialog;
    }
    // Finds a child by its object name, so renaming a widget in the dialog breaks the tests that
    // ask for it. EXPECT is used because ASSERT only works in functions that return void.
    template <class W>
    W* Get(const char* name) const
    {
        W* w = dialog->GetDialog()->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QStringList Formats() const
    {
        QStringList texts;
        auto* box = Get<QComboBox>("exportFormat");
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
    // Moves through the list with the arrow keys, as a user does.
    void ChooseFormat(const QString& text)
    {
        auto* box = Get<QComboBox>("exportFormat");
        const int to = box->findText(text);
        // findText gives -1 for an unknown text. The loop below would then press Up at the first
        // entry for ever, as the index cannot reach -1 that way.
        ASSERT_GE(to, 0) << text.toStdString();
        box->setFocus();
        // One key press moves one entry, so the dialog also reacts to the entries in between.
        // Going from "Flash Movie" to "Facebook" selects the other formats and "YouTube" on the
        // way, and state kept across formats has to survive that.
        while (box->currentIndex() != to)
            QTest::keyClick(box, box->currentIndex() < to ? Qt::Key_Down : Qt::Key_Up);
    }
    void Click(const char* name)
    {
        auto* b = Get<QAbstractButton>(name);
        // A check box or radio button can be wider than its indicator and label, and a click on
        // the empty part does nothing. Six pixels from the left edge at half height lands on the
        // indicator.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    void ClickOK() { ModalAnswerer::Click(Get<UI_OKCancelButtons>("m_OKCancelButtons")->getOKButton()); }
    // Replaces a field's text the way a user does. The closing Tab matters: it takes the focus
    // away, and only then does the dialog check and take over the value.
    void TypeInto(const char* field, const QString& text)
    {
        auto* edit = Get<QLineEdit>(field);
        edit->setFocus();
        // The focus arrives through the window system, not at once, so events are processed for up
        // to five seconds. Keys sent earlier could be lost.
        ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->hasFocus(); }, 5000)) << field;
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab); // editing finished
    }
    bool On(const char* name) const { return Get<QAbstractButton>(name)->isChecked(); }
    bool Enabled(const char* name) const { return Get<QWidget>(name)->isEnabled(); }
    std::string FileName() const
    {
        PL_FileSpec f;
        dialog->GetFileSpec(f);
        return f.GetName(true).utf8();
    }
    // Asks the exporters for their listed formats, in exporter order, so the expected list follows
    // the exporters instead of repeating their names here.
    QStringList ListedNames() const
    {
        QStringList names;
        for (EX_ExporterBase* e : exporters) {
            std::vector<EX_ExporterBase::FormatInfo> formats;
            e->GetFormatsInfo(formats);
            for (const auto& f : formats)
                if (f.listed)
                    names << f.name.ToQString();
        }
        return names;
    }

    TestTempDir tmp;
    extest::TwoScenes scenes;
    // Built from the project, so it must stay declared after scenes: members are initialised in
    // the order of their declaration.
    SPO_SettingsMgr settings{&scenes.project};
    // Raw pointers owned by the fixture and deleted in TearDown. A test that deletes one itself
    // must also take it out of the vector.
    std::vector<EX_ExporterBase*> exporters;
    std::unique_ptr<EX_ExportDialog> dialog;
    ModalAnswerer answerer;
    AS_CellIterator m_savedCursor;
};

TEST_F(WindowExportDialog, FormatsThenUploadTargetsAndWhatATargetForces)
{
    Open();
    QStringList expected = ListedNames();
    ASSERT_GE(expected.size(), 2);
    EXPECT_EQ(expected.front(), "Flash Movie");
    ASSERT_TRUE(expected.contains("QuickTime Movie"));
    ASSERT_TRUE(expected.contains("Image Sequence"));
    // The two upload targets follow the listed formats; they come from the dialog, not from an
    // exporter.
    expected << "YouTube" << "Facebook";
    EXPECT_EQ(Formats(), expected);
    EXPECT_EQ(Get<QComboBox>("exportFormat")->currentText(), "Flash Movie") << "nothing stored: the first entry";
    EXPECT_EQ(FileName(), "walk.swf");
    ASSERT_TRUE(Enabled("_launchPlayer") && On("_launchPlayer"));

    // Custom chosen, then an upload target.
    Get<QComboBox>("exportSettings")->setCurrentIndex(1);
    // Index and data differ in the settings box: entry 1, chosen above, carries 2 for Custom,
    // while entry 0 carries 0 for Default. Starting from Custom makes the 0 below proof that the
    // target changed the choice.
    for (const char* target : {"YouTube", "Facebook"}) {
        SCOPED_TRACE(target);
        ChooseFormat(target);
        EXPECT_EQ(Get<QComboBox>("exportSettings")->currentData().toInt(), 0) << "Default forced";
        for (const char* off : {"exportSettings", "postExportOps", "customize", "_launchPlayer"})
            EXPECT_FALSE(Enabled(off)) << off;
        EXPECT_FALSE(On("_launchPlayer"));
        EXPECT_EQ(FileName(), "walk.mov") << "the first 'MooV' format's extension";
        EXPECT_NE(dynamic_cast<EX_QuickTimeExporter*>(dialog->GetExporter()), nullptr);
        EXPECT_EQ(dialog->GetFormat(), EX_MovieExportComponent::kQuickTimeMovie);
        EXPECT_TRUE(dialog->IsUploadTarget());
    }

    // Back to a format that launches: the box comes back as it was before.
    ChooseFormat("Flash Movie");
    EXPECT_TRUE(Enabled("_launchPlayer") && Enabled("exportSettings") && Enabled("customize"));
    // The way back up the list passes through the entries between "Facebook" and "Flash Movie", so
    // the tick has to outlive those as well as the two targets.
    EXPECT_TRUE(On("_launchPlayer"));
    // A format that cannot launch keeps the state; the box is off meanwhile.
    Click("_launchPlayer");
    ASSERT_FALSE(On("_launchPlayer"));
    ChooseFormat("Image Sequence");
    EXPECT_FALSE(Enabled("_launchPlayer") || On("_launchPlayer"));
    ChooseFormat("QuickTime Movie");
    EXPECT_TRUE(Enabled("_launchPlayer"));
    EXPECT_FALSE(On("_launchPlayer")) << "cleared before, cleared again";
    EXPECT_EQ(FileName(), "walk.mov");
}

TEST_F(WindowExportDialog, WithoutAMovieFormatAnUploadTargetKeepsThePreviousExporter)
{
    delete exporters[1];
    // Removes the deleted pointer, which TearDown would otherwise delete a second time.
    exporters.resize(1);
    Open();
    EXPECT_EQ(Formats(), QStringList({"Flash Movie", "YouTube", "Facebook"}));
    ChooseFormat("YouTube");
    // With no movie format to switch to, exporter, format 0 and extension stay those of "Flash
    // Movie". The launch box is still disabled, so that depends on the target being chosen and not
    // on the exporter behind it.
    EXPECT_NE(dynamic_cast<EX_FlashExporter*>(dialog->GetExporter()), nullptr);
    EXPECT_EQ(dialog->GetFormat(), 0u);
    EXPECT_EQ(FileName(), "walk.swf");
    EXPECT_FALSE(Enabled("_launchPlayer"));
}

TEST_F(WindowExportDialog, TypeAndRangeRules)
{
    CDopeSheetObj* scene = scenes.project.GetCurrentDopeSheet();
    // The global iterator has to point at the current scene before cells can be selected in it.
    AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
    struct Row {
        const char* name;
        // As the rows show, type 0 is the whole project, 1 the timeline and 2 the exposure sheet;
        // range 1 is the frame range, 2 the selection and 3 the free range.
        int type, range; // stored
        bool freePlayback;
        int cells; // selected cells in the exposure sheet, one element (0: none)
        const char* checked;
        bool selection, freeRange, frameRange;
    };
    // The free range belongs to the timeline and the selection to the exposure sheet, so a stored
    // range that does not fit the type is swapped for its counterpart. Type 1 with range 2 and
    // free playback on opens with the free range; type 2 with range 3 and four cells opens with
    // the selection. When the counterpart is not available either, the dialog falls back to "all".
    const Row rows[] = {
        {"whole project", 0, 3, true, 4, "all", false, false, false},
        {"timeline, no free range", 1, 3, false, 0, "all", false, false, true},
        {"timeline, free range", 1, 3, true, 0, "freeRange", false, true, true},
        {"timeline, selection becomes the free range", 1, 2, true, 0, "freeRange", false, true, true},
        {"exposure sheet, one cell", 2, 2, true, 1, "all", false, false, true},
        {"exposure sheet, no cell", 2, 2, true, 0, "all", false, false, true},
        {"exposure sheet, four cells", 2, 2, true, 4, "selection", true, false, true},
        {"exposure sheet, free range becomes the selection", 2, 3, false, 4, "selection", true, false, true},
        {"frame range", 1, 1, false, 0, "frameRange", false, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PR_Preferences::StoreUserPref(kExport, UT_String("type"), r.type);
        PR_Preferences::StoreUserPref(kExport, UT_String("range"), r.range);
        settings.SetPlaybackFreeRange(r.freePlayback);
        // The selection is global and carries over from the row before, so a row without cells
        // must clear it. Otherwise the last cell is cells - 1: four cells run from 0 to 3, and one
        // cell runs from 0 to 0, which the dialog does not offer as a selection.
        if (r.cells == 0)
            AS_GlobalCellIteratorObservable.resetSelection();
        else
            AS_GlobalCellIteratorObservable.SetSelection(AS_COVisIdx::AllGroup, 0, 0, r.cells - 1, 0);
        Open();
        EXPECT_TRUE(On(r.checked));
        EXPECT_EQ(Enabled("selection"), r.selection);
        EXPECT_EQ(Enabled("freeRange"), r.freeRange);
        EXPECT_EQ(Enabled("frameRange"), r.frameRange);
        // The two frame fields follow the checked button, not the enabled one: on the timeline
        // with "all" chosen, the frame range is on offer but its fields stay disabled.
        const bool range = std::string(r.checked) == "frameRange";
        EXPECT_EQ(Enabled("from"), range);
        EXPECT_EQ(Enabled("to"), range);
    }
    // A click on the whole project from a frame range.
    Click("fullMovie");
    // Still the dialog of the last row, opened on a frame range: choosing the whole project must
    // move the choice to "all" as well as disable the other ranges.
    EXPECT_TRUE(On("all"));
    EXPECT_FALSE(Enabled("frameRange") || Enabled("from") || Enabled("selection") || Enabled("freeRange"));
    Click("spCurrentScene");
    Click("frameRange");
    EXPECT_TRUE(Enabled("from") && Enabled("to"));
}

TEST_F(WindowExportDialog, StoredRangesAreMadeValid)
{
    settings.SetPlaybackFreeRange(true);
    // Playback frames count from 0 and the dialog's fields from 1, so with nothing stored the
    // range 4 to 9 appears as 5 to 10.
    settings.SetPlaybackStartFrame(4);
    settings.SetPlaybackEndFrame(9);
    struct Row {
        int start, end; // stored; -99: none
        const char* from;
        const char* to;
    };
    // The longest element's last frame is 24: the end goes up to it.
    const Row rows[] = {{-99, -99, "5", "10"}, {0, 0, "1", "1"},  {3, 40, "3", "24"},
                        {3, -2, "3", "24"},    {20, 7, "7", "7"}, {2, 24, "2", "24"}, {2, 25, "2", "24"}};
    // Start 0 is raised to 1 and end 40 is lowered to 24. A negative end such as -2 means the last
    // frame and gives 24, while end 0 gives 1. A start past the end is pulled back to it: 20 and 7
    // give 7 and 7.
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.start) + " " + std::to_string(r.end));
        PR_Preferences::DeleteUserPref(kExport, UT_String("start"));
        PR_Preferences::DeleteUserPref(kExport, UT_String("end"));
        if (r.start != -99) {
            PR_Preferences::StoreUserPref(kExport, UT_String("start"), r.start);
            PR_Preferences::StoreUserPref(kExport, UT_String("end"), r.end);
        }
        Open();
        EXPECT_EQ(Get<QLineEdit>("from")->text().toStdString(), r.from);
        EXPECT_EQ(Get<QLineEdit>("to")->text().toStdString(), r.to);
    }
    // Typed values are checked as the field is left.
    PR_Preferences::StoreUserPref(kExport, UT_String("type"), 1);
    // The fields take keys only while the frame range is the chosen range, so type and range are
    // stored before opening.
    PR_Preferences::StoreUserPref(kExport, UT_String("range"), 1);
    Open();
    // The order matters. The last row left 2 to 24 in the fields; the end becomes 12 first, so
    // that 15 lies past it and is pulled back to 12. Typed the other way round, 15 would be a
    // valid start when checked.
    TypeInto("to", "12");
    TypeInto("from", "15");
    EXPECT_EQ(Get<QLineEdit>("from")->text(), "12") << "a start past the end becomes the end";
    EXPECT_EQ(dialog->GetRangeStart(), 12);
}

TEST_F(WindowExportDialog, ATemplateSceneHidesTheWholeProject)
{
    scenes.project.SetCurrentDopeSheet(&scenes.builders[1]->Scene(), CAnimationSetObj::TemplateScene);
    Open();
    // isHidden tells whether the widget itself was hidden, whatever the state of the window around
    // it.
    EXPECT_TRUE(Get<QWidget>("fullMovie")->isHidden());
    EXPECT_EQ(Get<QRadioButton>("spCurrentScene")->text(), "Timeline");
    EXPECT_EQ(Get<QRadioButton>("dmCurrentScene")->text(), "Exposure Sheet");
    EXPECT_TRUE(On("spCurrentScene")) << "a stored whole-project type becomes the timeline";
}

TEST_F(WindowExportDialog, AcceptWarnsOnABadPathThenWritesEveryChoice)
{
    Messages messages;
    // Declared after messages, so it is destroyed before the object it points to.
    UT_MsgHandlerSetter setter(&messages);
    PR_Preferences::StoreUserPref(kExport, UT_String("UserPath"),
                                  UT_String(QString::fromStdString(tmp.file("missing/walk"))));
    Open();
    ClickOK();
    ASSERT_EQ(messages.shown.size(), 1u);
    // rfind with position 0 matches at the start only, so this checks the heading and leaves the
    // reason after it open.
    EXPECT_EQ(messages.shown[0].rfind("Invalid File Name parameter.\n", 0), 0u) << messages.shown[0];
    EXPECT_EQ(dialog->GetResult(), EX_ExportDialogInterface::kStillOpen);
    EXPECT_TRUE(dialog->GetDialog()->isVisible());
    EXPECT_EQ(Stored("type"), -99) << "nothing written";

    // A folder is refused too.
    PR_Preferences::StoreUserPref(kExport, UT_String("UserPath"), UT_String(QString::fromStdString(tmp.file("walk"))));
    // The dialog turns "walk" into walk.swf, so a folder of exactly that name stands where the
    // file should go.
    QDir().mkpath(QString::fromStdString(tmp.file("walk.swf")));
    Open();
    ClickOK();
    // The count runs on through the whole test: one warning for the missing folder, one for this.
    // It must still be 2 after the good acceptance below.
    EXPECT_EQ(messages.shown.size(), 2u);
    QDir().rmdir(QString::fromStdString(tmp.file("walk.swf")));

    PR_Preferences::StoreUserPref(kExport, UT_String("UserPath"), UT_String(QString::fromStdString(tmp.file("walk"))));
    Open();
    ChooseFormat("QuickTime Movie");
    Get<QComboBox>("exportSettings")->setCurrentIndex(1);
    Click("spCurrentScene");
    Click("frameRange");
    TypeInto("from", "2");
    TypeInto("to", "7");
    ClickOK();
    EXPECT_EQ(messages.shown.size(), 2u);
    ASSERT_EQ(dialog->GetResult(), EX_ExportDialogInterface::kAccepted);
    EXPECT_EQ(StoredText("UserPath"), tmp.file("walk.mov"));
    EXPECT_EQ(StoredText("Format"), "QuickTime Movie");
    // The item's data is stored, not its position: entry 1 was chosen and 2 is written.
    EXPECT_EQ(PR_Preferences::LoadUserPref(UT_String("ExportSettingsIndex"), UT_String("index"), -1), 2);
    EXPECT_EQ(dialog->GetExporterSettings(), EX_ExporterBase::kStoredSettings) << "Custom gives the stored settings";
    EXPECT_EQ(Stored("type"), 1);
    EXPECT_EQ(Stored("range"), 1);
    EXPECT_EQ(Stored("start"), 2);
    EXPECT_EQ(Stored("end"), 7);
    EXPECT_EQ(Stored("launchPlayer"), 1);
    EXPECT_EQ(Stored("exportHTML"), 0);
    EXPECT_EQ(Stored("exportITunes"), 0);
    EXPECT_TRUE(dialog->GetLaunchPlayer());
    EXPECT_EQ(dialog->GetPostExportationOp(), 0);
    EXPECT_EQ(dialog->GetFormat(), EX_MovieExportComponent::kQuickTimeMovie);
    PL_FileSpec file;
    dialog->GetFileSpec(file);
    EXPECT_EQ(file.GetFilePath().utf8(), tmp.file("walk.mov"));

    // Reopened: every choice comes back.
    Open();
    EXPECT_EQ(Get<QComboBox>("exportFormat")->currentText(), "QuickTime Movie");
    EXPECT_EQ(Get<QComboBox>("exportSettings")->currentData().toInt(), 2);
    EXPECT_TRUE(On("spCurrentScene") && On("frameRange"));
    EXPECT_EQ(Get<QLineEdit>("from")->text(), "2");
    EXPECT_EQ(Get<QLineEdit>("to")->text(), "7");

    // Accepted again after a refused overwrite, with another target: only
    // the last target's bit.
    const std::pair<const char*, int> targets[] = {{"YouTube", 2}, {"Facebook", 4}, {"Image Sequence", 0}};
    for (const auto& [target, bit] : targets) {
        SCOPED_TRACE(target);
        dialog->SetResult(EX_ExportDialogInterface::kStillOpen);
        dialog->Show();
        ChooseFormat(target);
        ClickOK();
        EXPECT_EQ(dialog->GetPostExportationOp(), bit);
        EXPECT_FALSE(dialog->GetLaunchPlayer());
        // This holds for "Image Sequence" too: the targets before it forced Default, and leaving
        // them does not bring Custom back.
        EXPECT_EQ(dialog->GetExporterSettings(), EX_ExporterBase::kDefaultSettings);
    }
}

TEST_F(WindowExportDialog, TheIteratorNamesTheChosenFrames)
{
    settings.SetPlaybackFreeRange(true);
    settings.SetPlaybackStartFrame(1);
    settings.SetPlaybackEndFrame(3);
    struct Row {
        int type, range;
        bool whole, scenePlanning;
        // The frames the iterator must count, both ends included: 2 to 7 gives 6, and playback 1
        // to 3, counted from 0, gives 3. A value of -1 means the total of the whole project.
        int frames;
    };
    // Scene one: 24 frames at most; the range 2-7; playback 2-4; the
    // project: 24 + the second scene's 10.
    const Row rows[] = {{0, 0, true, true, -1},  {1, 0, false, true, 24}, {1, 1, false, true, 6},
                        {1, 3, false, true, 3},  {2, 0, false, false, 24}, {2, 1, false, false, 6}};
    // A plain iterator over the project supplies the expected total, so the test does not depend
    // on a fixed sum.
    AS_SceneExportIterator whole;
    whole.InitIterator(&scenes.project, AS_SceneExportIterator::kNoData);
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.type) + " " + std::to_string(r.range));
        PR_Preferences::StoreUserPref(kExport, UT_String("type"), r.type);
        PR_Preferences::StoreUserPref(kExport, UT_String("range"), r.range);
        // Start and end are stored for every row, so the rows with range 0 also show that a range
        // which was not chosen is ignored.
        PR_Preferences::StoreUserPref(kExport, UT_String("start"), 2);
        PR_Preferences::StoreUserPref(kExport, UT_String("end"), 7);
        Open();
        ClickOK();
        ASSERT_EQ(dialog->GetResult(), EX_ExportDialogInterface::kAccepted);
        AS_SceneExportIterator it;
        dialog->GetIterator(it);
        EXPECT_EQ(it.ExportFullAnimation(), r.whole);
        EXPECT_EQ(it.InScenePlanning(), r.scenePlanning);
        EXPECT_EQ(it.GetTotalNbOfFrames(), r.frames < 0 ? whole.GetTotalNbOfFrames() : r.frames);
    }
}

TEST_F(WindowExportDialog, AfterExportBitsAsATable)
{
    using Ops = EX_ExportPostOperations;
    struct Row {
        // Bit 1 is the page box and bit 2 the media library box. Bit 8 changes neither of them but
        // must come through the window unharmed.
        int enabled, ticked;
        bool htmlOn, htmlTicked, libraryOn, libraryTicked;
        int enabledAfter, tickedAfter; // accepted untouched
    };
    // A tick counts only where its bit is enabled, so the result is ticked AND enabled: 3 with 0
    // enabled gives 0, 2 with 3 enabled stays 2, and 9 with 8 enabled gives 8.
    const Row rows[] = {
        {0, 0, false, false, false, false, 0, 0},
        {0, 3, false, false, false, false, 0, 0},
        {1, 1, true, true, false, false, 1, 1},
        {3, 2, true, false, true, true, 3, 2},
        {11, 11, true, true, true, true, 11, 11},
        {8, 9, false, false, false, false, 8, 8},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.enabled) + " " + std::to_string(r.ticked));
        Ops ops(Ops::EnabledControlls(r.enabled), Ops::CheckedControlls(r.ticked), nullptr);
        EXPECT_TRUE(ops.LaunchPlayerBox()->isHidden());
        EXPECT_EQ(ops.HTMLBox()->isEnabled(), r.htmlOn);
        EXPECT_EQ(ops.HTMLBox()->isChecked(), r.htmlTicked);
        EXPECT_EQ(ops.MediaLibraryBox()->isEnabled(), r.libraryOn);
        EXPECT_EQ(ops.MediaLibraryBox()->isChecked(), r.libraryTicked);
        // The answer is queued before Exec, which does not return until the window is closed.
        answerer.Then(ModalAnswerer::ClickButton("OK"));
        ASSERT_EQ(ops.Exec(), 1);
        EXPECT_EQ(ops.Enabled(), r.enabledAfter);
        EXPECT_EQ(ops.Ticked(), r.tickedAfter);
    }
}

TEST_F(WindowExportDialog, ThePageBoxIsOfferedForSwfAndMovAndReachesThePreference)
{
    struct Row {
        const char* format;
        bool page, library;
    };
    const Row rows[] = {{"Flash Movie", true, false}, {"QuickTime Movie", true, true}, {"Image Sequence", false, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.format);
        // A page choice stored by the row before would open the box ticked, and the click below
        // would then clear it.
        PR_Preferences::DeleteUserPref(kExport, UT_String("exportHTML"));
        Open();
        ChooseFormat(r.format);
        // Filled in by the answer while the nested window is open and checked after it has closed,
        // when its boxes can no longer be asked.
        bool pageOn = false, libraryOn = false;
        answerer.Then([&](QWidget* window) {
            auto* page = window->findChild<QCheckBox*>("exportHTML");
            auto* library = window->findChild<QCheckBox*>("iTunes");
            pageOn = page->isEnabled();
            libraryOn = library->isEnabled();
            if (pageOn)
                QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(6, page->height() / 2));
            ModalAnswerer::Click(ModalAnswerer::Button(window, "OK"));
        });
        ModalAnswerer::Click(Get<QPushButton>("postExportOps"));
        // Nothing pending means that the window did open and the answer ran; otherwise the two
        // flags would just be their initial false.
        EXPECT_EQ(answerer.Pending(), 0u);
        EXPECT_EQ(pageOn, r.page);
        EXPECT_EQ(libraryOn, r.library);
        EXPECT_EQ(dialog->HTMLPageChosen(), r.page);
        ClickOK();
        ASSERT_EQ(dialog->GetResult(), EX_ExportDialogInterface::kAccepted);
        // "Image Sequence" must store a real 0. The key was deleted above, so a missing write
        // would show up as -99.
        EXPECT_EQ(Stored("exportHTML"), r.page ? 1 : 0);
    }
}

TEST_F(WindowExportDialog, CustomizeRunsTheFormatsSettingsWindowThenChoosesCustom)
{
    struct Row {
        const char* format;
        const char* window;
        const char* answer;
        int settings; // the item's data afterwards
    };
    // Cancelling the movie settings leaves Default, while the SWF settings window ends on Custom
    // with either button.
    const Row rows[] = {{"QuickTime Movie", "Movie Settings", "Cancel", 0},
                        {"QuickTime Movie", "Movie Settings", "OK", 2},
                        {"Flash Movie", "SWF Settings", "Cancel", 2},
                        {"Flash Movie", "SWF Settings", "OK", 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.format) + " " + r.answer);
        Open();
        ChooseFormat(r.format);
        // An accepted window makes later dialogs open on Custom, so each row is put back to
        // Default before Customize is clicked.
        Get<QComboBox>("exportSettings")->setCurrentIndex(0);
        QString title;
        bool hidden = false;
        answerer.Then([&](QWidget* window) {
            title = window->windowTitle();
            // Has to be read while the settings window is up, since the export dialog is visible
            // again once the click returns.
            hidden = !dialog->GetDialog()->isVisible();
            ModalAnswerer::Click(ModalAnswerer::Button(window, r.answer));
        });
        ModalAnswerer::Click(Get<QPushButton>("customize"));
        EXPECT_EQ(answerer.Pending(), 0u);
        EXPECT_EQ(title, r.window);
        if (std::string(r.format) != "Flash Movie") {
            EXPECT_TRUE(hidden) << "the export dialog steps aside";
        }
        EXPECT_TRUE(dialog->GetDialog()->isVisible());
        EXPECT_EQ(Get<QComboBox>("exportSettings")->currentData().toInt(), r.settings);
    }
    // SetUp cleared this group, so the data can only come from the row that answered the movie
    // settings with OK.
    EXPECT_FALSE(PR_Preferences::LoadUserBinaryPref(UT_String("ExportQuickTime"), UT_String("VooM")).empty())
        << "the accepted movie settings are stored";
}

// Browse: the file dialog's answer takes the format's extension and shows.
TEST_F(WindowExportDialog, BrowseTakesTheAnswerWithTheFormatsExtension)
{
    Open();
    ChooseFormat("QuickTime Movie");
    QDir().mkpath(QString::fromStdString(tmp.file("clips")));
    answerer.Then([&](QWidget* window) {
        // This is the object name of the name field in Qt's own file dialog, so the test needs
        // that dialog and not the platform's native one.
        auto* edit = window->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromStdString(tmp.file("clips/run")));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    ModalAnswerer::Click(Get<QPushButton>("browse"));
    EXPECT_EQ(answerer.Pending(), 0u);
    PL_FileSpec file;
    dialog->GetFileSpec(file);
    EXPECT_EQ(file.GetFilePath().utf8(), tmp.file("clips/run.mov"));
    EXPECT_EQ(Get<QLineEdit>("filename")->text().toStdString(), tmp.file("clips/run.mov"));
    // Changing the format swaps the extension but keeps the browsed folder and name: run.mov
    // becomes run.swf.
    ChooseFormat("Flash Movie");
    EXPECT_EQ(Get<QLineEdit>("filename")->text().toStdString(), tmp.file("clips/run.swf"));
}

// Checked when compiling: code that holds these dialogs through their base types relies on these
// relations.
static_assert(std::is_base_of_v<UI_DialogController, EX_ExportDialog> &&
              std::is_base_of_v<EX_ExportDialogInterface, EX_ExportDialog> &&
              std::is_base_of_v<UI_DialogController, EX_ExportPostOperations> &&
              std::is_base_of_v<UI_DialogController, EX_ExportSnapshotDlg>);

// The application asks the exporters kind for its export dialog: a window
// of its own, whatever parent is offered.
TEST_F(WindowExportDialog, TheExportersKindMakesTheDialog)
{
    const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    ASSERT_TRUE(factory.exporters && factory.exporters->createExportDialog);
    QWidget parent;
    // The factory hands back a raw pointer, and the caller owns the dialog.
    std::unique_ptr<EX_ExportDialogInterface> made(
        factory.exporters->createExportDialog(exporters, &scenes.project, &parent));
    auto* real = dynamic_cast<EX_ExportDialog*>(made.get());
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->GetDialog()->parentWidget(), nullptr);
    // Two is the number of exporters passed in; the listed formats are at least three.
    EXPECT_EQ(real->GetExporterFormats().size(), 2u);
    EXPECT_FALSE(made->FileAccessChecked());
}

TEST_F(WindowExportDialog, ClosingTheWindowCountsAsCancel)
{
    Open();
    QTest::keyClick(dialog->GetDialog(), Qt::Key_Escape);
    EXPECT_EQ(dialog->GetResult(), EX_ExportDialogInterface::kCancelled);
}

} // namespace

namespace {

// A path typed into the file field is the file: "~", a relative name and a
// name without extension are made whole; a folder that is missing or takes
// no files, or a folder for a file, is named in the warning and keeps the
// dialog open.
TEST_F(WindowExportDialog, ATypedPathIsTheFileAndABadFolderIsNamed)
{
    Messages messages;
    UT_MsgHandlerSetter setter(&messages);
    QDir().mkpath(QString::fromStdString(tmp.file("clips")));
    Open();
    ChooseFormat("QuickTime Movie");
    EXPECT_FALSE(Get<QLineEdit>("filename")->isReadOnly());

    struct Typed {
        QString text;
        std::string file; // the file afterwards
    };
    // The rows build on each other: "walk2" has no folder and takes that of the file before it,
    // here clips. An extension that was typed stays even if it is not the format's, so jump.avi is
    // not turned into a .mov, while names without one get it.
    const Typed typed[] = {{QString::fromStdString(tmp.file("clips/run")), tmp.file("clips/run.mov")},
                           {QString::fromStdString(tmp.file("clips/jump.avi")), tmp.file("clips/jump.avi")},
                           {"walk2", tmp.file("clips/walk2.mov")},
                           {"~/vz-typed-name", QDir::homePath().toStdString() + "/vz-typed-name.mov"}};
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.text.toStdString());
        TypeInto("filename", t.text);
        PL_FileSpec file;
        dialog->GetFileSpec(file);
        EXPECT_EQ(file.GetFilePath().utf8(), t.file);
        EXPECT_EQ(Get<QLineEdit>("filename")->text().toStdString(), t.file);
    }

    struct Bad {
        QString text;
        std::string said;
    };
    const std::string invalid = "Invalid File Name parameter.\n";
    // One row for each reason: a folder that does not exist, one that exists but takes no new
    // files, and a path ending in a slash, which names no file.
    const Bad bad[] = {
        {QString::fromStdString(tmp.file("nowhere/run")),
         invalid + "The folder \"" + tmp.file("nowhere") + "\" does not exist."},
        {"/proc/run", invalid + "The folder \"/proc\" cannot be written to."},
        {QString::fromStdString(tmp.file("clips")) + "/",
         invalid + "Type or choose the name of the file to write."},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text.toStdString());
        messages.shown.clear();
        TypeInto("filename", b.text);
        ClickOK();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0], b.said);
        EXPECT_EQ(dialog->GetResult(), EX_ExportDialogInterface::kStillOpen);
        EXPECT_TRUE(dialog->GetDialog()->isVisible());
    }
    EXPECT_EQ(Stored("type"), -99) << "nothing written";

    // Typed, then OK at once: the typed file is the one exported.
    messages.shown.clear();
    auto* edit = Get<QLineEdit>("filename");
    // setText does not signal that editing is finished, so the dialog has not taken this path over
    // yet; acceptance has to read the field itself.
    edit->setText(QString::fromStdString(tmp.file("clips/last")));
    ClickOK();
    EXPECT_TRUE(messages.shown.empty());
    ASSERT_EQ(dialog->GetResult(), EX_ExportDialogInterface::kAccepted);
    PL_FileSpec file;
    dialog->GetFileSpec(file);
    EXPECT_EQ(file.GetFilePath().utf8(), tmp.file("clips/last.mov"));
    EXPECT_EQ(StoredText("UserPath"), tmp.file("clips/last.mov"));
}

// Customize's accepted settings are the format's: a dialog opened after it,
// even after a cancel, offers that format with "Custom".
TEST_F(WindowExportDialog, CustomizedFormatAndSettingsComeBackAfterACancel)
{
    Open();
    ChooseFormat("QuickTime Movie");
    answerer.Then([&](QWidget* window) { ModalAnswerer::Click(ModalAnswerer::Button(window, "OK")); });
    ModalAnswerer::Click(Get<QPushButton>("customize"));
    EXPECT_EQ(answerer.Pending(), 0u);
    EXPECT_TRUE(dialog->GetDialog()->isVisible()) << "back in the export dialog";
    EXPECT_EQ(Get<QComboBox>("exportFormat")->currentText(), "QuickTime Movie");
    EXPECT_EQ(Get<QComboBox>("exportSettings")->currentData().toInt(), 2);
    // The dialog is left without being accepted, so what the next one shows must have been kept
    // when the settings window was accepted.
    dialog->Reject();
    Open();
    EXPECT_EQ(Get<QComboBox>("exportFormat")->currentText(), "QuickTime Movie");
    EXPECT_EQ(Get<QComboBox>("exportSettings")->currentData().toInt(), 2);
}

} // namespace
