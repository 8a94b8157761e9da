// Scanning from the exposure-sheet window with SANE's "test" device as the
// scanner: the source chooser lists it, the source's window takes the
// options and scans, the pages land in a new element as one step after the
// element's own, equal pixel for pixel to what scanimage writes with the
// same options; no page adds no second step; no source ends the scan.
#include "exposuresheet/DialogTestSupport.h"
#include "exposuresheet/RecordingVectorizer.h"
#include "exposuresheet/window/SheetWindowFixture.h"
#include "support/TempDir.h"
#include "support/UndoRoundTrip.h"
#include "support/WaitFor.h"

#include "acquisition/UT_TWAINSession.h"
#include "acquisition/sane/TW_SaneSourceManager.h"

#include "bitmap/BM_Util.h"
#include "bitmap/BM_VZTBitmap.h"
#include "core/cache/UT_InstanceFile.h"
#include "document/drawings/AS_CommonDrawingLevel.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QListWidget>
#include <QSpinBox>

#include <dlfcn.h>

namespace {

class WindowSaneScan : public SheetWindowTest {
protected:
    void SetUp() override
    {
        // SANE unloads its backend at every exit; kept loaded, what the test
        // backend leaves behind is reported against it (and suppressed) rather
        // than against an unknown module.
        static void* const backend =
            dlopen("/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1", RTLD_NOW | RTLD_NODELETE);
        (void)backend;
        UT_TempFolder::SetOverride(UT_String(cache.path().c_str()));
        SetDevices(true);
        SheetWindowTest::SetUp();
        UT_SetMessageHandler(&messages);
        manager = std::make_unique<TW_SaneSourceManager>();
        TW_SourceManager::Install(manager.get());
        UT_TWAIN::InstallMaker([]() -> UT_TWAIN* { return UT_TWAINSession::Create(); });
    }
    void TearDown() override
    {
        SheetWindowTest::TearDown(); // the window deletes its session
        UT_TWAIN::InstallMaker({});
        manager.reset();
        UT_SetMessageHandler(nullptr);
        UT_TempFolder::SetOverride(UT_String());
    }
    // SANE reads its backends from this folder only: the test device or
    // none. It keeps the first folder it was given for the whole process,
    // so every test writes into the same one.
    static TestTempDir& Config()
    {
        static TestTempDir folder;
        return folder;
    }
    void SetDevices(bool testDevice)
    {
        TestTempDir& config = Config();
        QFile conf(QString::fromStdString(config.file("dll.conf")));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        conf.write(testDevice ? "test\n" : "\n");
        conf.close();
        qputenv("SANE_CONFIG_DIR", QByteArray::fromStdString(config.path()));
    }
    UT_UndoRedoManager& Undo() { return *project->GetUndoRedoManager(); }

    AS_DrawingLevelObj* Acquired() const
    {
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        for (int i = 0; i < order->GetSize(); ++i)
            if (auto* level = dynamic_cast<AS_DrawingLevelObj*>(scene->GetLevelPtr(order->GetLevelId(i))))
                if (level->GetLevelName().utf8() == "Twain Acquisition")
                    return level;
        return nullptr;
    }
    static QImage Pixels(AS_DrawingLevelObj* level, int frame)
    {
        AS_DopeSheetDrawingObj* drawing = level->GetDrawing(static_cast<unsigned>(frame));
        auto* art = drawing ? dynamic_cast<GR_BitmapDrawingObj*>(drawing->GetLoadedDrawingObj()) : nullptr;
        QImage image;
        if (art && art->GetBitmap() && art->GetBitmap()->GetBitmap(false))
            BM_Util::Convert(*art->GetBitmap()->GetBitmap(false), image);
        return image.convertToFormat(QImage::Format_RGB888);
    }
    // What scanimage writes for the test device with the options the tests choose.
    QImage ScanImage(const QString& mode)
    {
        const QString file = QString::fromStdString(cache.file("reference.pnm"));
        QProcess p;
        p.start("scanimage", {"-d", "test:0", "--mode", mode, "--resolution", "50", "--test-picture", "Color pattern",
                              "-x", "20", "-y", "15", "--format=pnm", "-o", file});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QImage(file).convertToFormat(QImage::Format_RGB888);
    }
    static bool SamePixels(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size() || a.isNull())
            return false;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    return false;
        return true;
    }
    // Drives the source's window once it shows: the options, then scans
    // pages, then Close. scanned counts the pages the element received.
    void DriveSource(const QString& mode, int pages, const std::function<int()>& scanned,
                     const std::function<void()>& beforeScan = {})
    {
        WhenModal<QDialog>(
            [=](QDialog* source) {
                auto* modeBox = source->findChild<QComboBox*>("mode");
                auto* picture = source->findChild<QComboBox*>("test-picture");
                // The test device takes its resolution as a fixed-point number.
                auto* resolution = source->findChild<QDoubleSpinBox*>("resolution");
                auto* width = source->findChild<QDoubleSpinBox*>("br-x");
                auto* height = source->findChild<QDoubleSpinBox*>("br-y");
                ASSERT_TRUE(modeBox && picture && resolution && width && height);
                emit modeBox->textActivated(mode);
                emit picture->textActivated("Color pattern");
                resolution->setValue(50);
                width->setValue(20);
                height->setValue(15);
                EXPECT_EQ(modeBox->currentText(), mode);
                EXPECT_EQ(picture->currentText(), "Color pattern");
                if (beforeScan)
                    beforeScan();
                for (int page = 1; page <= pages; ++page) {
                    QTest::mouseClick(source->findChild<QPushButton*>("scanButton"), Qt::LeftButton);
                    VZ_WAIT_EQ(scanned(), page);
                }
                QTest::mouseClick(source->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
            },
            [](QDialog* d) { return d->objectName() == TW_SaneSourceManager::kSourceWindowName; });
    }

    TestTempDir cache;
    UT_RecordingMessageHandler messages;
    std::unique_ptr<TW_SaneSourceManager> manager;
};

} // namespace

TEST_F(WindowSaneScan, TheSourceChooserListsTheTestDevice)
{
    MakeWindow()->show();
    QStringList listed;
    WhenModal<QDialog>(
        [&](QDialog* chooser) {
            auto* list = chooser->findChild<QListWidget*>("sources");
            ASSERT_NE(list, nullptr);
            for (int i = 0; i < list->count(); ++i)
                listed << list->item(i)->data(Qt::UserRole).toString();
            list->setCurrentRow(1);
            chooser->accept();
        },
        [](QDialog* d) { return d->objectName() == TW_SaneSourceManager::kChooserName; });
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "OnTWAINSelectSource"));
    EXPECT_EQ(listed, (QStringList{"test:0", "test:1"}));
    auto* session = dynamic_cast<UT_TWAINSession*>(Impl()->GetTWAIN());
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(TW_GetStr32(session->GetDSIdentity().ProductName), "test:1");
    EXPECT_EQ(session->GetState(), 3);
}

TEST_F(WindowSaneScan, AcquiringIntoANewElementIsTwoStepsWithThePagesAsScanned)
{
    MakeWindow()->show();
    SelectCells(a, 2, 2);
    const size_t steps = Undo().GetUndoCount();
    // The scene as the element's own step left it, and its drawing-id counter.
    UndoRoundTrip::Bytes withElement;
    int32_t nextDrawing = -1;
    DriveSource(
        "Color", 2,
        [this] {
            AS_DrawingLevelObj* level = Acquired();
            return level ? int(level->GetCommon()->GetDrawingCount()) : 0;
        },
        [&] {
            ASSERT_NE(Acquired(), nullptr);
            withElement = UndoRoundTrip(*project).Store();
            nextDrawing = Acquired()->GetCommon()->GetNextDrawingId();
        });
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "OnMenuTWAINAcquire"));
    AS_DrawingLevelObj* level = Acquired();
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(Undo().GetUndoCount(), steps + 2);
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Import Image");
    // The pages from the frame that was current on, in the new element.
    const QImage reference = ScanImage("Color");
    ASSERT_FALSE(reference.isNull());
    for (int frame : {2, 3})
        EXPECT_TRUE(SamePixels(Pixels(level, frame), reference)) << frame;
    EXPECT_TRUE(Pixels(level, 1).isNull());
    // The pages undo to the stored bytes of the new element and redo to those with them.
    const UndoRoundTrip::Bytes withPages = UndoRoundTrip(*project).Store();
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "TWAIN Acquisition");
    const int32_t advanced = Acquired()->GetCommon()->GetNextDrawingId();
    EXPECT_GE(advanced, nextDrawing);
    Acquired()->GetCommon()->SetNextDrawingId(nextDrawing);
    EXPECT_TRUE(UndoRoundTrip(*project).Store() == withElement);
    Acquired()->GetCommon()->SetNextDrawingId(advanced);
    ASSERT_TRUE(Undo().Redo());
    EXPECT_TRUE(UndoRoundTrip(*project).Store() == withPages);
    ASSERT_TRUE(Undo().Undo());
    ASSERT_NE(Acquired(), nullptr);
    EXPECT_TRUE(Pixels(Acquired(), 2).isNull());
    ASSERT_TRUE(Undo().Undo());
    ASSERT_EQ(Acquired(), nullptr);
    // The source is closed again, the manager too.
    auto* session = dynamic_cast<UT_TWAINSession*>(Impl()->GetTWAIN());
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->GetState(), 2);
    EXPECT_TRUE(messages.records.empty());
}

TEST_F(WindowSaneScan, AGreyPageMatchesScanimage)
{
    MakeWindow()->show();
    SelectCells(b, 0, 0);
    DriveSource("Gray", 1, [this] {
        AS_DrawingLevelObj* level = Acquired();
        return level ? int(level->GetCommon()->GetDrawingCount()) : 0;
    });
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "OnMenuTWAINAcquire"));
    ASSERT_NE(Acquired(), nullptr);
    const QImage reference = ScanImage("Gray");
    ASSERT_FALSE(reference.isNull());
    EXPECT_TRUE(SamePixels(Pixels(Acquired(), 0), reference));
}

TEST_F(WindowSaneScan, AScanWithoutPagesAddsNoSecondStep)
{
    MakeWindow()->show();
    SelectCells(a, 0, 0);
    const size_t steps = Undo().GetUndoCount();
    DriveSource("Gray", 0, [] { return 0; });
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "OnMenuTWAINAcquire"));
    EXPECT_EQ(Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "TWAIN Acquisition");
    ASSERT_NE(Acquired(), nullptr);
    EXPECT_EQ(Acquired()->GetCommon()->GetDrawingCount(), 0u);
}

TEST_F(WindowSaneScan, WithoutASourceTheScanEnds)
{
    SetDevices(false);
    MakeWindow()->show();
    SelectCells(a, 0, 0);
    const size_t steps = Undo().GetUndoCount();
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "OnTWAINAcquire"));
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    EXPECT_EQ(manager->SourceWindow(), nullptr);
    auto* session = dynamic_cast<UT_TWAINSession*>(Impl()->GetTWAIN());
    ASSERT_NE(session, nullptr);
    EXPECT_LE(session->GetState(), 3);
}

TEST_F(WindowSaneScan, ScanAndVectoriseShowsTheFirstPageInTheDialog)
{
    RecordingImportProvider provider;
    MakeWindow()->show();
    SelectCells(a, 1, 1);
    int delivered = 0;
    DriveSource("Color", 1, [&] { return delivered; });
    // Collected pages do not enter the scene: they are counted from the session's trace.
    QTimer counter;
    QObject::connect(&counter, &QTimer::timeout, [&] {
        if (auto* session = dynamic_cast<UT_TWAINSession*>(Impl()->GetTWAIN())) {
            const std::string& trace = session->Trace();
            int n = 0;
            for (size_t at = trace.find("Send image"); at != std::string::npos; at = trace.find("Send image", at + 1))
                ++n;
            delivered = n;
        }
    });
    counter.start(10);
    bool previewed = false;
    WhenModal<QDialog>(
        [&](QDialog* dialog) {
            auto* preview = dialog->findChild<QAbstractButton*>("_previewBtn");
            ASSERT_NE(preview, nullptr);
            QTest::mouseClick(preview, Qt::LeftButton);
            previewed = !provider.log.previews.empty();
            QTest::mouseClick(dialog->findChild<UI_OKCancelButtons*>("m_OKCancelButtons")->getCancelButton(),
                              Qt::LeftButton);
        },
        [](QDialog* d) { return d->findChild<QWidget*>("m_filtersGroup") != nullptr; });
    const size_t steps = Undo().GetUndoCount();
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "OnTWAINAcquireAndVectorize"));
    ASSERT_TRUE(previewed);
    // The dialog's picture is the scanned page.
    EXPECT_EQ(provider.log.previews.back().bitmapWidth, ScanImage("Color").width());
    EXPECT_EQ(provider.log.previews.back().bitmapHeight, ScanImage("Color").height());
    EXPECT_TRUE(provider.log.runs.empty());
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    auto* session = dynamic_cast<UT_TWAINSession*>(Impl()->GetTWAIN());
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->GetState(), 2);
}
