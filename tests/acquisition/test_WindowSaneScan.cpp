// Scanning from the exposure-sheet window with SANE's "test" device as the
// scanner: the source chooser lists it, the source's window takes the
// options and scans, the pages land in a new element as one step after the
// element's own, equal pixel for pixel to what scanimage writes with the
// same options; no page adds no second step; no source ends the scan;
// scanning to vectorise shows the first page in the vectorise dialog, with
// a vectoriser or without one.
#include "exposuresheet/DialogTestSupport.h"
#include "exposuresheet/RecordingVectorizer.h"
#include "exposuresheet/window/SheetWindowFixture.h"
#include "support/ChildProgram.h"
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
#include "document/payloads/UT_ImportProviderAbstract.h"
#include "gui/commands/GUT_CmdUI.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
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
        SetDevices(!NoDevices());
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
    // SANE is started once and kept for the whole process (the scanner
    // plug-in shares it), with the backends it read then: the run without
    // devices is a process of its own.
    static bool NoDevices() { return qEnvironmentVariableIsSet("VZ_TEST_SANE_NO_DEVICES"); }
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
        // Without its own configuration the test device starts at a resolution
        // of 50/65536 dpi (its default written as an integer into a fixed-point
        // option); configured, it starts at 50 dpi as on a usual install.
        QFile test(QString::fromStdString(config.file("test.conf")));
        ASSERT_TRUE(test.open(QIODevice::WriteOnly | QIODevice::Truncate));
        test.write("resolution 50.0\n");
        test.close();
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
    // What scanimage writes for the test device with the options the tests
    // choose (extra ones after the common ones, as the source window takes them).
    QImage ScanImage(const QString& mode, const QStringList& extra = {})
    {
        const QString file = QString::fromStdString(cache.file("reference.pnm"));
        const QStringList args = QStringList{"-d", "test:0", "--mode", mode, "--test-picture", "Color pattern",
                                             "--resolution", "50", "-x", "20", "-y", "15"} +
                                 extra + QStringList{"--format=pnm", "-o", file};
        const vztest::ChildResult run = vztest::RunChild("scanimage", args, 60000, vztest::ScanimageEnvironment());
        if (!run.Ok()) {
            ADD_FAILURE() << run.Report();
            return QImage();
        }
        return ReadPnm(file);
    }
    // A PNM file as RGB: bitmaps black where set, sixteen-bit samples by
    // their high byte (the file's first, big-endian).
    static QImage ReadPnm(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray all = f.readAll();
        int at = 0;
        auto token = [&]() -> QByteArray {
            for (;;) {
                while (at < all.size() && isspace(static_cast<unsigned char>(all[at])))
                    ++at;
                if (at < all.size() && all[at] == '#') {
                    while (at < all.size() && all[at] != '\n')
                        ++at;
                    continue;
                }
                break;
            }
            const int start = at;
            while (at < all.size() && !isspace(static_cast<unsigned char>(all[at])))
                ++at;
            return all.mid(start, at - start);
        };
        const QByteArray magic = token();
        const int width = token().toInt(), height = token().toInt();
        const int maximum = magic == "P4" ? 1 : token().toInt();
        ++at; // the one space before the samples
        QImage image(width, height, QImage::Format_RGB888);
        const auto* bytes = reinterpret_cast<const unsigned char*>(all.constData()) + at;
        const int sampleBytes = maximum > 255 ? 2 : 1;
        const int channels = magic == "P6" ? 3 : 1;
        const int rowBytes = magic == "P4" ? (width + 7) / 8 : width * channels * sampleBytes;
        if (width <= 0 || height <= 0 || all.size() - at < qint64(rowBytes) * height)
            return {};
        for (int y = 0; y < height; ++y) {
            const unsigned char* row = bytes + qint64(rowBytes) * y;
            for (int x = 0; x < width; ++x) {
                int c[3];
                for (int k = 0; k < 3; ++k) {
                    if (magic == "P4")
                        c[k] = (row[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
                    else
                        c[k] = row[(x * channels + (channels == 3 ? k : 0)) * sampleBytes];
                }
                image.setPixel(x, y, qRgb(c[0], c[1], c[2]));
            }
        }
        return image;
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
    // The device keeps what an earlier scan set (SANE stays started for the
    // whole process): these options go back to where scanimage starts.
    static void ResetOptions(QDialog* source)
    {
        if (auto* depth = source->findChild<QComboBox*>("depth"))
            if (const int at = depth->findData(8); at >= 0) {
                depth->setCurrentIndex(at);
                emit depth->activated(at);
            }
        for (const char* name : {"three-pass", "hand-scanner"})
            if (auto* box = source->findChild<QCheckBox*>(name))
                box->setChecked(false);
        if (auto* order = source->findChild<QComboBox*>("three-pass-order"))
            emit order->textActivated("RGB");
        if (auto* feeder = source->findChild<QComboBox*>("source"))
            emit feeder->textActivated("Flatbed");
    }
    // Drives the source's window once it shows: the options, then scans
    // pages, then Close. scanned counts the pages the element received.
    // configure sets further options of the source window after the common ones.
    void DriveSource(const QString& mode, int pages, const std::function<int()>& scanned,
                     const std::function<void()>& beforeScan = {},
                     const std::function<void(QDialog*)>& configure = {})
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
                ResetOptions(source);
                emit picture->textActivated("Color pattern");
                // The window shows the device's resolution in dots per inch
                // (50 at the start, and every drive leaves it there).
                EXPECT_DOUBLE_EQ(resolution->value(), 50.0) << resolution->text().toStdString();
                resolution->setValue(50);
                width->setValue(20);
                height->setValue(15);
                EXPECT_EQ(modeBox->currentText(), mode);
                EXPECT_EQ(picture->currentText(), "Color pattern");
                if (configure)
                    configure(source);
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
    if (!NoDevices())
        GTEST_SKIP() << "runs in the process started without SANE devices";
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

TEST_F(WindowSaneScan, EveryPageKindOfTheTestDeviceMatchesScanimage)
{
    // Pages in a bitmap element of the scene, one frame per kind.
    AS_BitmapLevelObj* pages = AS_BitmapLevelObj::BuildLevel(UT_String("Pages"), scene->GetNextLevelId());
    scene->AddLevel(pages, false);
    scene->GetSPCompositionOrder()->UpdateVisibleLevels();
    MakeWindow()->show();
    struct Row {
        const char* name;
        const char* mode;
        int depth;                // 0: the device's
        bool threePass, handHeld; // three frames a page; height known only at the end
        const char* order;        // of the three frames (null: the device's)
    } const rows[] = {
        {"line-art", "Gray", 1, false, false, nullptr},
        {"sixteen-bit grey", "Gray", 16, false, false, nullptr},
        {"sixteen-bit colour", "Color", 16, false, false, nullptr},
        {"three-pass colour", "Color", 0, true, false, nullptr},
        {"three-pass colour, blue first", "Color", 0, true, false, "BGR"},
        {"hand scanner", "Gray", 0, false, true, nullptr},
        {"hand scanner in colour", "Color", 0, false, true, nullptr},
    };
    int frame = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SelectCells(pages, frame, frame);
        const size_t steps = Undo().GetUndoCount();
        const unsigned before = pages->GetCommon()->GetDrawingCount();
        QStringList extra;
        DriveSource(
            row.mode, 1, [&] { return int(pages->GetCommon()->GetDrawingCount() - before); }, {},
            [&](QDialog* source) {
                if (row.depth) {
                    auto* depth = source->findChild<QComboBox*>("depth");
                    ASSERT_NE(depth, nullptr);
                    const int at = depth->findData(row.depth);
                    ASSERT_GE(at, 0);
                    depth->setCurrentIndex(at);
                    emit depth->activated(at);
                }
                if (row.threePass) {
                    auto* box = source->findChild<QCheckBox*>("three-pass");
                    ASSERT_NE(box, nullptr);
                    ASSERT_TRUE(box->isEnabled());
                    box->setChecked(true);
                }
                if (row.order) {
                    auto* order = source->findChild<QComboBox*>("three-pass-order");
                    ASSERT_NE(order, nullptr);
                    emit order->textActivated(row.order);
                    EXPECT_EQ(order->currentText(), row.order);
                }
                if (row.handHeld) {
                    auto* box = source->findChild<QCheckBox*>("hand-scanner");
                    ASSERT_NE(box, nullptr);
                    box->setChecked(true);
                }
            });
        if (row.depth)
            extra << "--depth" << QString::number(row.depth);
        if (row.threePass)
            extra << "--three-pass=yes";
        if (row.order)
            extra << "--three-pass-order" << row.order;
        if (row.handHeld)
            extra << "--hand-scanner=yes";
        ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "OnTWAINAcquire"));
        // One step for the page, and the page as scanimage writes it.
        ASSERT_EQ(Undo().GetUndoCount(), steps + 1);
        EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Import Image");
        const QImage reference = ScanImage(row.mode, extra);
        ASSERT_FALSE(reference.isNull());
        const QImage scanned = Pixels(pages, frame);
        EXPECT_EQ(scanned.size(), reference.size());
        EXPECT_TRUE(SamePixels(scanned, reference));
        ++frame;
    }
    EXPECT_TRUE(messages.records.empty());
}

TEST_F(WindowSaneScan, ScanAndVectoriseShowsTheFirstOfThePagesAndVectorisesThemAllWithTheDialogsSettings)
{
    RecordingImportProvider provider;
    MakeWindow()->show();
    SelectCells(a, 1, 1);
    // Pages collected for the dialog do not enter the scene: they are counted from the session's trace.
    auto delivered = [this] {
        int n = 0;
        if (auto* session = dynamic_cast<UT_TWAINSession*>(Impl()->GetTWAIN())) {
            const std::string& trace = session->Trace();
            for (size_t at = trace.find("Send image"); at != std::string::npos; at = trace.find("Send image", at + 1))
                ++n;
        }
        return n;
    };
    // The colour pattern first (scanned here), then the grid (the driver's one page).
    DriveSource("Color", 1, [&] { return delivered() - 1; }, {}, [&](QDialog* source) {
        auto* scan = source->findChild<QPushButton*>("scanButton");
        QTest::mouseClick(scan, Qt::LeftButton);
        VZ_WAIT_EQ(delivered(), 1);
        emit source->findChild<QComboBox*>("test-picture")->textActivated("Grid");
    });
    QImage shown;
    WhenModal<QDialog>(
        [&](QDialog* dialog) {
            QTest::mouseClick(dialog->findChild<QAbstractButton*>("_previewBtn"), Qt::LeftButton);
            ASSERT_FALSE(provider.log.previews.empty());
            shown = provider.log.previews.back().bitmap;
            dialog->findChild<QSpinBox*>("m_thresholdEdit")->setValue(20);
            auto* mean5 = dialog->findChild<QAbstractButton*>("m_mean5Button");
            QTest::mouseClick(mean5, Qt::LeftButton, {}, QPoint(8, mean5->height() / 2));
            QTest::mouseClick(dialog->findChild<UI_OKCancelButtons*>("m_OKCancelButtons")->getOKButton(),
                              Qt::LeftButton);
        },
        [](QDialog* d) { return d->findChild<QWidget*>("m_filtersGroup") != nullptr; });
    const size_t steps = Undo().GetUndoCount();
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "OnTWAINAcquireAndVectorize"));
    const QImage pattern = ScanImage("Color");
    const QImage grid = ScanImage("Color", {"--test-picture", "Grid"});
    ASSERT_FALSE(pattern.isNull());
    ASSERT_FALSE(SamePixels(pattern, grid));
    // The dialog showed the first page.
    EXPECT_TRUE(SamePixels(shown, pattern));
    // Both pages went to the vectoriser with the dialog's threshold, filter and type.
    ASSERT_EQ(provider.log.imports.size(), 1u);
    const VectorizeLog::FileImport& import = provider.log.imports[0];
    ASSERT_EQ(import.bitmaps.size(), 2u);
    EXPECT_TRUE(SamePixels(import.bitmaps[0], pattern));
    EXPECT_TRUE(SamePixels(import.bitmaps[1], grid));
    EXPECT_EQ(import.threshold, 51);
    EXPECT_EQ(import.filter, 2u);
    EXPECT_EQ(import.type, 0);
    EXPECT_EQ(import.project, project.get());
    ASSERT_EQ(provider.log.runs.size(), 1u);
    EXPECT_EQ(provider.log.runs[0].bitmaps, 2u);
    EXPECT_FALSE(provider.log.runs[0].flag);
    EXPECT_TRUE(provider.log.runs[0].progress);
    EXPECT_EQ(provider.log.made, provider.log.deleted);
    // The vectoriser's conversion made no step here; the scanner is closed again.
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    auto* session = dynamic_cast<UT_TWAINSession*>(Impl()->GetTWAIN());
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->GetState(), 2);
}

TEST_F(WindowSaneScan, WithoutAVectoriserScanAndVectoriseStillShowsTheFirstPageAndSaysWhyNothingIsVectorised)
{
    // No vectoriser, whatever the program's libraries installed.
    struct NoVectoriser {
        UT_ImportProviderAbstract* kept = UT_ImportProviderAbstract::_instance;
        NoVectoriser() { UT_ImportProviderAbstract::_instance = nullptr; }
        ~NoVectoriser() { UT_ImportProviderAbstract::_instance = kept; }
    } none;
    MakeWindow()->show();
    SelectCells(a, 1, 1);
    // Reachable with a scanner alone.
    GUT_CmdUI record;
    record.SetEnabled(false);
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "OnUpdateTWAINAcquireAndVectorize",
                                          Q_ARG(GUT_CmdUI*, &record)));
    EXPECT_TRUE(record.IsEnabled());
    auto delivered = [this] {
        int n = 0;
        if (auto* session = dynamic_cast<UT_TWAINSession*>(Impl()->GetTWAIN())) {
            const std::string& trace = session->Trace();
            for (size_t at = trace.find("Send image"); at != std::string::npos; at = trace.find("Send image", at + 1))
                ++n;
        }
        return n;
    };
    DriveSource("Color", 2, delivered);
    QImage shown;
    bool okEnabled = false;
    WhenModal<QDialog>(
        [&](QDialog* dialog) {
            QTest::mouseClick(dialog->findChild<QAbstractButton*>("_previewBtn"), Qt::LeftButton);
            if (auto* view = dialog->findChild<QGraphicsView*>("_previewGV"))
                for (QGraphicsItem* item : view->scene()->items())
                    if (auto* picture = dynamic_cast<QGraphicsPixmapItem*>(item))
                        shown = picture->pixmap().toImage().convertToFormat(QImage::Format_RGB888);
            QAbstractButton* ok = dialog->findChild<UI_OKCancelButtons*>("m_OKCancelButtons")->getOKButton();
            okEnabled = ok->isEnabled();
            QTest::mouseClick(ok, Qt::LeftButton);
        },
        [](QDialog* d) { return d->findChild<QWidget*>("m_filtersGroup") != nullptr; });
    const size_t steps = Undo().GetUndoCount();
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "OnTWAINAcquireAndVectorize"));
    EXPECT_EQ(delivered(), 2);
    // The preview is the first page as scanned.
    EXPECT_TRUE(SamePixels(shown, ScanImage("Color")));
    EXPECT_TRUE(okEnabled);
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_EQ(messages.records[0].text.utf8(), "Images cannot be vectorised: no vectoriser is installed.");
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    auto* session = dynamic_cast<UT_TWAINSession*>(Impl()->GetTWAIN());
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->GetState(), 2);
}

TEST_F(WindowSaneScan, AFeederScansUntilItIsEmptyAsOneStep)
{
    AS_BitmapLevelObj* pages = AS_BitmapLevelObj::BuildLevel(UT_String("Pages"), scene->GetNextLevelId());
    scene->AddLevel(pages, false);
    scene->GetSPCompositionOrder()->UpdateVisibleLevels();
    MakeWindow()->show();
    SelectCells(pages, 3, 3);
    // One Scan: the feeder gives its ten pages, then none, and the source closes itself.
    WhenModal<QDialog>(
        [](QDialog* source) {
            emit source->findChild<QComboBox*>("mode")->textActivated("Gray");
            ResetOptions(source);
            emit source->findChild<QComboBox*>("test-picture")->textActivated("Color pattern");
            source->findChild<QDoubleSpinBox*>("resolution")->setValue(50);
            source->findChild<QDoubleSpinBox*>("br-x")->setValue(20);
            source->findChild<QDoubleSpinBox*>("br-y")->setValue(15);
            auto* feeder = source->findChild<QComboBox*>("source");
            ASSERT_NE(feeder, nullptr);
            emit feeder->textActivated("Automatic Document Feeder");
            ASSERT_EQ(feeder->currentText(), "Automatic Document Feeder");
            QTest::mouseClick(source->findChild<QPushButton*>("scanButton"), Qt::LeftButton);
        },
        [](QDialog* d) { return d->objectName() == TW_SaneSourceManager::kSourceWindowName; });
    std::vector<UndoIdCounter> counters{{"drawing ids",
                                         [&] { return static_cast<long long>(pages->GetCommon()->GetNextDrawingId()); },
                                         [&](long long v) { pages->GetCommon()->SetNextDrawingId(int32_t(v)); }}};
    const UndoRoundTrip::Result r = UndoRoundTrip(*project, counters).Run(
        [&] { ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "OnTWAINAcquire")); });
    ASSERT_TRUE(r.recorded);
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Import Image");
    EXPECT_FALSE(Undo().IsUndoMarkOpen());
    const QImage reference = ScanImage("Gray");
    for (int frame = 3; frame < 13; ++frame)
        EXPECT_TRUE(SamePixels(Pixels(pages, frame), reference)) << frame;
    EXPECT_TRUE(Pixels(pages, 13).isNull());
    auto* session = dynamic_cast<UT_TWAINSession*>(Impl()->GetTWAIN());
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->GetState(), 2);
    EXPECT_TRUE(messages.records.empty());
}

// The Acquisition menu in Scanner Mode: Grab with Settings... scans through
// the scanner's window into the current image cell; Grab without Settings
// then scans one page at once with the settings the window left, showing
// no window, into the next cell. Each page is one step.
TEST_F(WindowSaneScan, TheGrabberInScannerModeScansIntoTheCurrentCell)
{
    AS_BitmapLevelObj* pages = AS_BitmapLevelObj::BuildLevel(UT_String("Pages"), scene->GetNextLevelId());
    scene->AddLevel(pages, false);
    scene->GetSPCompositionOrder()->UpdateVisibleLevels();
    MakeWindow()->show();
    SelectCells(pages, 1, 1);
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "OnTwainMode"));
    const auto state = [this](const char* update) {
        GUT_CmdUI record;
        record.SetEnabled(false);
        EXPECT_TRUE(QMetaObject::invokeMethod(window.get(), update, Q_ARG(GUT_CmdUI*, &record)));
        return std::make_pair(record.IsEnabled(), record.IsChecked());
    };
    EXPECT_TRUE(state("OnUpdateTwainMode").second);
    EXPECT_FALSE(state("OnUpdateVfwMode").second);
    EXPECT_TRUE(state("OnUpdateGrabberWithUI").first);
    EXPECT_TRUE(state("OnUpdateGrabberWithoutUI").first);
    EXPECT_TRUE(state("OnUpdateGrabberSelectDevice").first);

    const size_t steps = Undo().GetUndoCount();
    DriveSource("Color", 1, [&] { return int(pages->GetCommon()->GetDrawingCount()); });
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "OnGrabberWithUI"));
    ASSERT_EQ(pages->GetCommon()->GetDrawingCount(), 1u);
    EXPECT_EQ(Undo().GetUndoCount(), steps + 1);
    const QImage reference = ScanImage("Color");
    ASSERT_FALSE(reference.isNull());
    EXPECT_TRUE(SamePixels(Pixels(pages, 1), reference));

    // Without settings: no window at any time, the page in the next cell.
    bool windowShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { windowShown |= manager->SourceWindow() != nullptr; });
    watch.start(1);
    SelectCells(pages, 2, 2);
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "OnGrabberWithoutUI"));
    watch.stop();
    EXPECT_FALSE(windowShown);
    ASSERT_EQ(pages->GetCommon()->GetDrawingCount(), 2u);
    EXPECT_EQ(Undo().GetUndoCount(), steps + 2);
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Import Image");
    EXPECT_TRUE(SamePixels(Pixels(pages, 2), reference));
    auto* session = dynamic_cast<UT_TWAINSession*>(Impl()->GetTWAIN());
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->GetState(), 2);
    EXPECT_TRUE(messages.records.empty());

    // Camera Mode is a choice of its own.
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "OnVfwMode"));
    EXPECT_TRUE(state("OnUpdateVfwMode").second);
    EXPECT_FALSE(state("OnUpdateTwainMode").second);
}
