// The capture dialog over a real project, shown as the shell's two capture
// commands show it: into a new element or into the current one, each capture
// one undo step, the device released when the dialog closes; and the light
// table: its element list after a rename, the chosen drawing under the picture.
#include "FakeDriverFixture.h"

#include "acquisition/IA_PreviewWidget.h"
#include "acquisition/capture/IA_ImageAcquisitionControler.h"
#include "acquisition/capture/IA_ImageAcquisitionDialog.h"
#include "acquisition/capture/IA_ImageAcquisitionWindow.h"
#include "core/cache/UT_InstanceFile.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "bitmap/IMA_Filters.h"
#include "import/dispatch/IM_GeneralFileImporter.h"
#include "sheetcommands/DC_AbstractFileImporter.h"
#include "sheetcommands/SheetTestSupport.h"
#include "support/TempDir.h"

#include <QComboBox>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Runs the modal capture dialog against a fake driver plug-in and a project holding one bitmap
// element, "Bmp". The fixture prepares the scene, the global cell iterator and the global file
// importer, then builds the dialog and announces one device to the dialog's own manager. Tests act
// through Show(), which runs a callable inside the dialog's modal loop, while Command() and
// Capture() steer the fake session. Results are read from the element list, the undo stack, the
// preview's pixels and the driver's own counters. The iterator, the importer and both folder
// settings are process-wide, so TearDown() has to undo each of them after the dialog is gone.
class WindowCaptureDialog : public ::testing::Test, public SheetProject {
protected:
    void SetUp() override
    {
        BAPP_Application::setupMainThread();
        UT_TempFolder::SetOverride(UT_String((cache.path() + "/").c_str()));
        bmp = AS_BitmapLevelObj::BuildLevel(UT_String("Bmp"), scene->GetNextLevelId());
        scene->AddLevel(bmp, false);
        project->SetCurrentDopeSheet(scene->GetDopeSheetId());
        // The composition order is taken after "Bmp" was added, so the iterator has a row to stand
        // on. Captures go to its current position.
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
        AS_GlobalCellIteratorObservable.SetCurrentPos(0, AS_COVisIdx(AS_COVisIdx::AllGroup, 0));
        AS_GlobalCellIteratorObservable.SetSelectionToCurrentPos();
        // The importer is a process-wide static; the old one is kept so that TearDown() can put it
        // back for the tests that follow.
        previousImporter = DC_AbstractFileImporter::_instance;
        DC_AbstractFileImporter::_instance = &IM_GeneralFileImporter::stackInstance;

        // Set before the dialog is built. The folder is a temporary one that the fixture puts
        // nothing into, which is why front() below can be taken for the driver added by hand.
        IA_ImageAcquisitionWindow::SetPluginProgramFolder(QString::fromStdString(plugins.path()));
        dialog = std::make_unique<IA_ImageAcquisitionDialog>(QString(), nullptr);
        window = dialog->window();
        ASSERT_NE(window, nullptr);
        manager = window->ownDeviceManager();
        ASSERT_TRUE(manager->addDriver(QStringLiteral(VZ_TEST_FAKE_DRIVER)));
        driver = manager->drivers().front();
        // The announcement has three parts split by bars: "a" is the ID that deviceForID() is
        // asked for, "Device a" the name shown in the list, "scanner" the kind.
        Command(driver->interfacePtr(), {{"announce", "a|Device a|scanner"}});
        // Delivers what is queued for the socket at once, as no event loop runs here. Without it
        // the device lookup would come before the announcement is handled.
        QCoreApplication::sendPostedEvents(manager->socket(), 0);
        device = manager->deviceForID("a");
        ASSERT_NE(device, nullptr);
        // A capture interface of its own: no progress dialog over the modal one.
        Command(device->interfacePtr(), {{"capture_ui", 1}});
        devices = window->findChild<QComboBox*>("_deviceList");
        // findText() gives -1 for a missing name, which would clear the selection instead of
        // choosing the device.
        devices->setCurrentIndex(devices->findText("Device a"));
    }
    // The dialog goes first, while the importer and the iterator it worked with still stand.
    // Objects waiting on deleteLater() are then deleted by hand, since no event loop is running to
    // do it.
    void TearDown() override
    {
        dialog.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        IA_ImageAcquisitionWindow::SetPluginProgramFolder(QString());
        DC_AbstractFileImporter::_instance = previousImporter;
        AS_GlobalCellIteratorObservable.ResetCompOrder();
        AS_GlobalCellIteratorObservable.resetSelection();
        UT_TempFolder::SetOverride(UT_String());
    }

    // Sends an ordered list of settings in one call. Each name is stored under the properties key
    // at its own index and its value under the name itself: {"join", 1}, {"frame_size", "5,6"}
    // gives names 0 and 1, with each value at index 0 of its own key. The answer in out is
    // dropped, so a caller learns nothing from it.
    static void Command(IMA_ObjectInterface* object, std::initializer_list<std::pair<const char*, QVariant>> commands)
    {
        IMA_ParametersImpl in;
        IMA_ParametersImpl out;
        unsigned i = 0;
        for (const auto& [name, value] : commands) {
            in.setString(IMA_KEY_PROPERTIES, name, i++);
            in.setValue(name, value, 0);
        }
        object->changeProperties(&in, &out);
    }
    // Shows the dialog; while it runs, does what is asked, then closes it
    // with its close button.
    bool Show(bool insertNewElement, const std::function<void()>& inside)
    {
        // Queued before ShowDialog() blocks, so it fires from the modal loop. Capturing by
        // reference relies on ShowDialog() not returning before the click below.
        QTimer::singleShot(0, dialog.get(), [&] {
            inside();
            // A failed ASSERT in the callable returns from the callable only, so this click still
            // comes and the modal loop ends.
            QTest::mouseClick(window->findChild<QPushButton*>("_closeCaptureButton"), Qt::LeftButton);
        });
        return dialog->ShowDialog(insertNewElement);
    }
    // The join command goes before the event delivery, so that what the session has posted by then
    // reaches the manager's socket, and the frame is handled before the method returns.
    void Capture()
    {
        ASSERT_NE(window->currentSession(), nullptr);
        window->capture();
        Command(window->currentSession()->interfacePtr(), {{"join", 1}});
        QCoreApplication::sendPostedEvents(manager->socket(), 0);
    }
    // Deleted elements stay in the level list with a flag set, so the size of the list would count
    // too many.
    int Living() const
    {
        int n = 0;
        for (const CDopeSheetObj::LevelListElem& e : scene->GetLevelList())
            n += e.m_deleted ? 0 : 1;
        return n;
    }
    // Gives null both when no living element has the name and when the one found is not a drawing
    // element.
    AS_DrawingLevelObj* LevelNamed(const char* name) const
    {
        for (const CDopeSheetObj::LevelListElem& e : scene->GetLevelList())
            if (!e.m_deleted && e.m_level->GetLevelName() == UT_String(name))
                return dynamic_cast<AS_DrawingLevelObj*>(e.m_level);
        return nullptr;
    }
    // toInt() turns a value that is no number into 0, so a misspelt property name can read as 0
    // too.
    int Live(const char* what) const { return driver->driverProperty(QString::fromLatin1(what)).toInt(); }

    TestTempDir cache;
    TestTempDir plugins;
    AS_BitmapLevelObj* bmp = nullptr;
    DC_AbstractFileImporter* previousImporter = nullptr;
    // The window, manager, driver and device pointers below are reached through this dialog and
    // must not be used once it is reset.
    std::unique_ptr<IA_ImageAcquisitionDialog> dialog;
    IA_ImageAcquisitionWindow* window = nullptr;
    IMA_DeviceManager* manager = nullptr;
    IMA_DeviceDriver* driver = nullptr;
    IMA_Device* device = nullptr;
    QComboBox* devices = nullptr;
};

} // namespace

TEST_F(WindowCaptureDialog, TheTwoCommandsCaptureIntoANewElementOrTheCurrentOneOneStepEach)
{
    struct Case {
        bool insert;
        int newElements;
        const char* holder;
        size_t steps;
    };
    // Both cases make two captures. Into "Bmp" that is two steps; with a new element it is three,
    // one more than the captures alone, and still only one element for both frames.
    for (const Case& c : std::vector<Case>{{false, 0, "Bmp", 2}, {true, 1, "Image Capture", 3}}) {
        SCOPED_TRACE(c.insert);
        // The second case runs on the project the first one left behind, so elements and undo
        // steps are compared as differences.
        const int before = Living();
        const size_t stepsBefore = project->GetUndoRedoManager()->GetUndoCount();
        // The two captures fill drawings 0 and 1, so the second does not land on the first. The
        // position is put back to 0 for each case.
        AS_GlobalCellIteratorObservable.SetCurrentPos(0, AS_COVisIdx(AS_COVisIdx::AllGroup, 0));
        AS_GlobalCellIteratorObservable.SetSelectionToCurrentPos();
        EXPECT_TRUE(Show(c.insert, [&] {
            EXPECT_TRUE(dialog->isVisible());
            Capture();
            Capture();
        }));
        EXPECT_EQ(Living(), before + c.newElements);
        AS_DrawingLevelObj* holder = LevelNamed(c.holder);
        ASSERT_NE(holder, nullptr);
        EXPECT_NE(holder->GetDrawing(0u), nullptr);
        EXPECT_NE(holder->GetDrawing(1u), nullptr);
        EXPECT_EQ(project->GetUndoRedoManager()->GetUndoCount(), stepsBefore + c.steps);
        EXPECT_EQ(project->GetUndoRedoManager()->GetUndoLabel().utf8(), "Camera Capture Import");
        // Closing released the device.
        EXPECT_EQ(window->currentSession(), nullptr);
        EXPECT_EQ(Live("live_sessions"), 0);
    }
}

TEST_F(WindowCaptureDialog, EachShowingOpensTheListedDeviceAgain)
{
    for (int showing = 0; showing < 2; ++showing) {
        IMA_Session* open = nullptr;
        // The session is closed by the time Show() returns, so the pointer is good only for the
        // null check and is never followed.
        Show(false, [&] { open = window->currentSession(); });
        EXPECT_NE(open, nullptr) << showing;
        EXPECT_EQ(window->currentSession(), nullptr) << showing;
        EXPECT_EQ(Live("live_sessions"), 0) << showing;
    }
    EXPECT_EQ(dialog->windowTitle(), "Capture");
}

TEST_F(WindowCaptureDialog, ARenamedReferenceLeavesNoSelectionUntilTheNextShowing)
{
    auto* list = window->findChild<QComboBox*>("_onionSkinComboBox");
    Show(false, [&] {
        // Entry 0 is "Disabled", so the only element of the project stands at 1.
        ASSERT_EQ(list->findText("Bmp"), 1);
        list->setCurrentIndex(1);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the signal is sent by hand.
        emit list->activated(1);
    });
    EXPECT_EQ(list->currentText(), "Bmp");
    bmp->SetLevelName(UT_String("Renamed"));
    AS_DopeSheetUpdateData notice;
    notice.m_kind = AS_DopeSheetUpdateData::LevelRenamed;
    // The notice is handed straight to the controller. The list then holds the new name at the
    // same place, but no entry is selected, not even "Disabled"; only the next showing selects
    // that one.
    window->controler()->OnUpdateDopeSheetObj(notice);
    EXPECT_EQ(list->findText("Renamed"), 1);
    EXPECT_EQ(list->currentIndex(), -1);
    Show(false, [&] { EXPECT_EQ(list->currentText(), "Disabled"); });
}

TEST_F(WindowCaptureDialog, TheDialogIsTheTargetOfTheAcquisitionCommands)
{
    {
        GUT_ActionTarget target("ImageAcquisition");
        ASSERT_TRUE(GUT_ActionTargetList::GetInstance()->ResolveTarget(target));
        EXPECT_EQ(target.GetObject(), dialog.get());
    }
    // Every command of the target, and its enabling, as the command router calls them.
    for (const char* slot : {"OnFileCaptureDevice()", "OnFile_TWAIN_Acquire()", "OnFile_TWAIN_AcquireAndVectorize()",
                             "OnFile_TWAIN_SelectSource()"}) {
        // The leading "1" is what Qt's SLOT() macro puts before a signature.
        const std::string signature = std::string("1") + slot;
        EXPECT_TRUE(GUT_NullTarget::RespondsToSlot(dialog.get(), signature.c_str())) << slot;
        EXPECT_TRUE(GUT_NullTarget::RespondsToSlot(
            dialog.get(), GUT_NullTarget::GenerateUpdateSlotName(signature).c_str()))
            << slot;
    }
    // The camera command shows the dialog on the listed device.
    IMA_Session* open = nullptr;
    // Must be queued first: the command runs the modal loop and returns only after accept() has
    // closed the dialog.
    QTimer::singleShot(0, dialog.get(), [&] {
        open = window->currentSession();
        dialog->accept();
    });
    QMetaObject::invokeMethod(dialog.get(), "OnFileCaptureDevice");
    EXPECT_NE(open, nullptr);
    EXPECT_EQ(window->currentSession(), nullptr);

    dialog.reset();
    GUT_ActionTarget gone("ImageAcquisition");
    // Either outcome will do: the name no longer resolves, or it resolves to no object.
    EXPECT_FALSE(GUT_ActionTargetList::GetInstance()->ResolveTarget(gone) && gone.GetObject());
}

// The light table as the user sets it up: an element chosen in its list shows
// its drawing under the live picture, fitted by the chosen aspect mode. What
// shows on screen is the picture run through the colour filter, enlarged to
// the display and blended with the drawing scaled that way.
TEST_F(WindowCaptureDialog, TheChosenElementShowsUnderThePictureInEachAspectMode)
{
    // A wide shot captured into "Bmp" becomes its drawing; the live pictures are tall.
    Show(false, [&] {
        Command(window->currentSession()->interfacePtr(), {{"frame_size", "12,4"}});
        Capture();
    });
    ASSERT_NE(bmp->GetDrawing(0u), nullptr);
    auto* lightTable = window->findChild<QComboBox*>("_onionSkinComboBox");
    auto* aspect = window->findChild<QComboBox*>("_aspectRatioComboBox");
    auto* preview = window->findChild<IA_PreviewWidget*>("Preview");
    ASSERT_TRUE(lightTable && aspect && preview);
    // The capture above may have moved the position, and the reference drawing is wanted from the
    // frame that holds it.
    AS_GlobalCellIteratorObservable.SetCurrentPos(0, AS_COVisIdx(AS_COVisIdx::AllGroup, 0));
    AS_GlobalCellIteratorObservable.SetSelectionToCurrentPos();

    struct Case {
        int entry;
        Qt::AspectRatioMode scaling;
    };
    std::vector<QImage> shown;
    Show(false, [&] {
        IMA_Session* session = window->currentSession();
        ASSERT_NE(session, nullptr);
        Command(session->interfacePtr(), {{"join", 1}, {"frame_size", "5,6"}});
        QCoreApplication::sendPostedEvents(manager->socket(), 0);
        const int bmpEntry = lightTable->findText("Bmp");
        ASSERT_GE(bmpEntry, 1);
        lightTable->setCurrentIndex(bmpEntry);
        emit lightTable->activated(bmpEntry);
        EXPECT_TRUE(preview->showOnionSkin());
        // Taken once, as the aspect mode changes only how the drawing is scaled, not the drawing
        // itself.
        const QImage drawing = window->controler()->getReferenceDrawing();
        ASSERT_FALSE(drawing.isNull());
        for (const Case& c : {Case{2, Qt::IgnoreAspectRatio}, Case{0, Qt::KeepAspectRatio},
                              Case{1, Qt::KeepAspectRatioByExpanding}}) {
            SCOPED_TRACE(c.entry);
            aspect->setCurrentIndex(c.entry);
            emit aspect->activated(c.entry);
            // The mode shows with the next picture.
            window->updatePreview();
            Command(session->interfacePtr(), {{"join", 1}});
            QCoreApplication::sendPostedEvents(manager->socket(), 0);
            const QImage frame = preview->frame();
            ASSERT_EQ(frame.size(), QSize(5, 6));
            // Brought to the format of onWhite, because QImage's comparison takes pictures of
            // different formats as different.
            const QImage screen = preview->grab().toImage().convertToFormat(QImage::Format_RGB32);

            QImage filtered;
            const QImage checkerboard = IMA_Filters::CreateDamier(frame.width(), frame.height());
            // Filtered at the frame's own 5 by 6 and enlarged afterwards; smoothing first would
            // give other pixels.
            IMA_Filters::filterColor(1.0, 1.0, frame, filtered, &checkerboard);
            const QImage picture = filtered.scaled(preview->displaySize(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            // Fitted to the enlarged picture, not to the display area, which can be larger. For a
            // 12 by 4 drawing and a picture of 50 by 60, ignoring the ratio gives 50 by 60,
            // keeping it 50 by 16, and expanding 180 by 60.
            QImage under = drawing.scaled(picture.width(), picture.height(), c.scaling, Qt::SmoothTransformation);
            // The blend is handed only depths of 8, 24 or 32 bits; a 1-bit or 16-bit drawing is
            // converted first.
            if (under.depth() != 8 && under.depth() != 24 && under.depth() != 32)
                under = under.convertToFormat(QImage::Format_ARGB32);
            // The test never moves the blend slider, so 0.5 is the mix the preview has to start
            // with.
            const QImage expected = IMA_Filters::blend(0.5, picture, under, Qt::white);
            QImage onWhite(preview->size(), QImage::Format_RGB32);
            onWhite.fill(Qt::white);
            // The temporary painter ends with this statement, so the image is complete before it
            // is compared.
            QPainter(&onWhite).drawImage(preview->displayPosition(), expected);
            EXPECT_TRUE(screen == onWhite) << "the preview differs from the filtered picture over the drawing";
            shown.push_back(screen);
        }
    });
    // An ASSERT that fails inside the callable leaves fewer pictures, and the indexing below would
    // then run past the end.
    ASSERT_EQ(shown.size(), 3u);
    // The drawing is wider than the picture: each mode fits it differently.
    EXPECT_FALSE(shown[0] == shown[1]);
    EXPECT_FALSE(shown[1] == shown[2]);
    EXPECT_FALSE(shown[0] == shown[2]);
}

// While the dialog shows, the drivers that ask for it are polled for devices
// that come and go (once at once, then on the timer); hidden, they are not.
TEST_F(WindowCaptureDialog, DevicesAreWatchedForWhileTheDialogShows)
{
    Command(driver->interfacePtr(), {{"pool_type", 1}});
    // Asks the driver for its count: the name goes in through the properties list and the number
    // comes back in out under the same name.
    const auto polls = [this] {
        IMA_ParametersImpl in, out;
        in.setString(IMA_KEY_PROPERTIES, "pool_calls", 0);
        driver->interfacePtr()->queryProperties(&in, &out);
        return int(out.getInteger("pool_calls", 0));
    };
    EXPECT_FALSE(manager->isPolling());
    bool pollingInside = false;
    int pollsInside = 0;
    // Values are only collected here and checked after the dialog has closed.
    Show(false, [&] {
        pollingInside = manager->isPolling();
        pollsInside = polls();
    });
    EXPECT_TRUE(pollingInside);
    // This is the poll made at once on showing; the dialog closes before the timer adds another.
    EXPECT_EQ(pollsInside, 1);
    EXPECT_FALSE(manager->isPolling());
}
