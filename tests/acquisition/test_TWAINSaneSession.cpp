// The scanner session over SANE's "test" device, its source window driven as
// a user drives it: every page kind the device sends becomes the bitmap its
// layout asks for, equal pixel for pixel to what scanimage writes with the
// same options, converted the same way; pages too large for one bitmap are
// refused with the memory message and the feeder's next page is not
// fetched; a layout the session does not take is skipped the same way; the
// session and the scanner plug-in share SANE without ending it for each other.
#include "acquisition/TW_SourceManager.h"
#include "acquisition/UT_TWAINSession.h"
#include "acquisition/devices/IMA_Device.h"
#include "acquisition/devices/IMA_DeviceManager.h"
#include "acquisition/devices/IMA_Session.h"
#include "acquisition/sane/TW_SaneSourceManager.h"
#include "app/shell/BAPP_Application.h"

#include "bitmap/BM_PixelMap.h"
#include "core/settings/UT_MessageHandler.h"
#include "sheetcommands/acquire/UT_TWAINListener.h"
#include "support/ChildProgram.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sane/sane.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// SANE reads its configuration once per process and stays started: one
// folder naming the test backend for every test here.
QString SaneFolder()
{
    static QTemporaryDir folder;
    static const bool written = [] {
        QFile conf(folder.path() + "/dll.conf");
        if (!conf.open(QIODevice::WriteOnly))
            return false;
        conf.write("test\n");
        qputenv("SANE_CONFIG_DIR", folder.path().toUtf8());
        return true;
    }();
    (void)written;
    return folder.path();
}

// Forwards to SANE's manager and keeps every request's kind.
class RecordingManager : public TW_SourceManager {
public:
    TW_UINT16 Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                    void* data) override
    {
        requests.emplace_back(dat, msg);
        return sane.Entry(origin, dest, group, dat, msg, data);
    }
    int Count(TW_UINT16 dat, TW_UINT16 msg) const
    {
        return int(std::count(requests.begin(), requests.end(), std::pair<TW_UINT16, TW_UINT16>(dat, msg)));
    }
    TW_SaneSourceManager sane;
    std::vector<std::pair<TW_UINT16, TW_UINT16>> requests;
};

class Pages : public UT_TWAINListener {
public:
    void Start() override { ++starts; }
    void AddImage(BM_UncompressedBitmap* image) override { images.emplace_back(image); }
    void End() override { ++ends; }
    bool Wants8bitGrayScale() const override { return grey; }
    std::vector<std::unique_ptr<BM_UncompressedBitmap>> images;
    int starts = 0, ends = 0;
    bool grey = false;
};

// A page as scanimage writes it (PNM): its kind, size, sample size and rows.
struct Pnm {
    QByteArray magic;
    int width = 0, height = 0, maximum = 0;
    QByteArray samples;
    int RowBytes() const
    {
        if (magic == "P4")
            return (width + 7) / 8;
        return width * (magic == "P6" ? 3 : 1) * (maximum > 255 ? 2 : 1);
    }
    const unsigned char* Row(int y) const
    {
        return reinterpret_cast<const unsigned char*>(samples.constData()) + qint64(RowBytes()) * y;
    }
};

Pnm ReadPnm(const QByteArray& all)
{
    Pnm pnm;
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
    pnm.magic = token();
    pnm.width = token().toInt();
    pnm.height = token().toInt();
    pnm.maximum = pnm.magic == "P4" ? 1 : token().toInt();
    ++at; // the one white space before the samples
    pnm.samples = all.mid(at);
    if (pnm.width <= 0 || pnm.height <= 0 || pnm.samples.size() < qint64(pnm.RowBytes()) * pnm.height)
        return Pnm();
    return pnm;
}

// The options a test sets in the source window, in this order, and passes
// to scanimage alike.
struct Option {
    QString name, value;
};

class TWAINSaneSession : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        SaneFolder();
        // SANE unloads its backend at every exit; kept loaded, what the test
        // backend leaves behind is reported against it (and suppressed).
        static void* const backend =
            dlopen("/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1", RTLD_NOW | RTLD_NODELETE);
        (void)backend;
    }
    void SetUp() override
    {
        TW_SourceManager::Install(&manager);
        UT_SetMessageHandler(&messages);
        UT_TWAIN::InstallMaker([]() -> UT_TWAIN* { return UT_TWAINSession::Create(); });
        session = dynamic_cast<UT_TWAINSession*>(UT_TWAIN::CreateInstance());
        ASSERT_NE(session, nullptr);
        ASSERT_EQ(session->GetState(), 3);
    }
    void TearDown() override
    {
        delete UT_TWAIN::Instance();
        UT_TWAIN::InstallMaker({});
        UT_SetMessageHandler(nullptr);
        TW_SourceManager::Install(nullptr);
    }

    static void Set(QDialog* window, const Option& option)
    {
        QWidget* field = window->findChild<QWidget*>(option.name);
        ASSERT_NE(field, nullptr) << option.name.toStdString();
        if (auto* combo = qobject_cast<QComboBox*>(field)) {
            int at = combo->findText(option.value);
            if (at < 0)
                at = combo->findData(option.value.toInt());
            ASSERT_GE(at, 0) << option.name.toStdString() << " " << option.value.toStdString();
            combo->setCurrentIndex(at);
            emit combo->activated(at);
            emit combo->textActivated(combo->itemText(at));
        } else if (auto* spin = qobject_cast<QSpinBox*>(field)) {
            spin->setValue(option.value.toInt());
        } else if (auto* fixed = qobject_cast<QDoubleSpinBox*>(field)) {
            fixed->setValue(option.value.toDouble());
        } else if (auto* box = qobject_cast<QCheckBox*>(field)) {
            box->setChecked(option.value == "yes");
        } else {
            FAIL() << "no field for " << option.name.toStdString();
        }
    }

    // Acquires with the source window: the options, then Scan, and Close
    // once that scan's transfers ended. The enable request's result.
    int Acquire(UT_TWAINListener& listener, const std::vector<Option>& options)
    {
        int step = 0;
        const size_t from = session->Trace().size();
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QDialog* window = manager.sane.SourceWindow();
            if (!window || !window->isVisible())
                return;
            if (step == 0) {
                for (const Option& option : options)
                    Set(window, option);
                step = 1;
                QTest::mouseClick(window->findChild<QPushButton*>("scanButton"), Qt::LeftButton);
            } else if (step == 1 && session->Trace().find("---> End of xfer", from) != std::string::npos) {
                step = 2;
                if (auto* label = window->findChild<QLabel*>("statusLabel"))
                    status = label->text();
                QTest::mouseClick(window->findChild<QPushButton*>("closeButton"), Qt::LeftButton);
            }
        });
        driver.start(20);
        return session->enableDS(&listener);
    }

    // scanimage's page for the same device and options.
    static Pnm ScanImage(const QString& device, const std::vector<Option>& options)
    {
        QStringList args{"-d", device};
        for (const Option& o : options) {
            if (o.name == "br-x" || o.name == "br-y")
                args << (o.name == "br-x" ? "-x" : "-y") << o.value;
            else
                args << "--" + o.name << o.value;
        }
        args << "--format=pnm";
        const vztest::ChildResult run = vztest::RunChild("scanimage", args, 60000, vztest::ScanimageEnvironment());
        if (!run.Ok()) {
            ADD_FAILURE() << run.Report();
            return Pnm();
        }
        return ReadPnm(run.out);
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& r : messages.records)
            texts.push_back(r.text.utf8());
        return texts;
    }

    RecordingManager manager;
    UT_RecordingMessageHandler messages;
    QString status; // the source window's line on the pages sent, as Close was pressed
    UT_TWAINSession* session = nullptr;
};

std::vector<Option> PageOptions(const QString& mode, int depth)
{
    return {{"mode", mode},        {"depth", QString::number(depth)}, {"test-picture", "Color pattern"},
            {"source", "Flatbed"}, {"ppl-loss", "0"},                 {"resolution", "50"},
            {"br-x", "20"},        {"br-y", "15"}};
}

} // namespace

TEST_F(TWAINSaneSession, EveryPageKindBecomesItsBitmapEqualToScanimagesPage)
{
    struct Row {
        const char* name;
        const char* mode;
        int depth;
        bool wantsGrey;
        uint32_t format;
        // The bitmap's byte for sample x of the reference row (bytes for 1-bit rows).
        std::function<int(const Pnm&, const unsigned char* row, int x)> expected;
        int bytesPerRow; // of the bitmap to compare: 0 the width, -1 the width's bits, 3 three a pixel
    } const rows[] = {
        // Line-art: the device's set bits are black, the bitmap's set bits white.
        {"line-art stays one bit", "Gray", 1, false, BM_Pixel1::kFormat,
         [](const Pnm&, const unsigned char* row, int x) { return ~row[x] & 0xFF; }, -1},
        {"line-art as grey when wanted: set bits 255", "Gray", 1, true, BM_PixelGray8::kFormat,
         [](const Pnm&, const unsigned char* row, int x) { return (row[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255; }, 0},
        {"8-bit grey", "Gray", 8, false, BM_PixelGray8::kFormat,
         [](const Pnm&, const unsigned char* row, int x) { return row[x]; }, 0},
        // PNM holds sixteen-bit samples big-endian: the high byte first.
        {"16-bit grey: high bytes", "Gray", 16, false, BM_PixelGray8::kFormat,
         [](const Pnm&, const unsigned char* row, int x) { return row[2 * x]; }, 0},
        {"24-bit colour", "Color", 8, false, BM_PixelRgb24::kFormat,
         [](const Pnm&, const unsigned char* row, int x) { return row[x]; }, 3},
        {"48-bit colour: high bytes", "Color", 16, false, BM_PixelRgb24::kFormat,
         [](const Pnm&, const unsigned char* row, int x) { return row[2 * x]; }, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<Option> options = PageOptions(row.mode, row.depth);
        Pages pages;
        pages.grey = row.wantsGrey;
        ASSERT_EQ(Acquire(pages, options), TWRC_SUCCESS);
        session->closeCurrentState();
        EXPECT_EQ(session->GetState(), 2);
        ASSERT_EQ(pages.images.size(), 1u);
        EXPECT_EQ(pages.starts, 1);
        EXPECT_EQ(pages.ends, 1);
        EXPECT_EQ(status.toStdString(), "Pages scanned: 1");
        const Pnm reference = ScanImage("test:0", options);
        ASSERT_GT(reference.width, 0);
        BM_UncompressedBitmap& image = *pages.images[0];
        ASSERT_EQ(image.GetPixelFormat(), row.format);
        ASSERT_EQ(int(image.GetWidth()), reference.width);
        ASSERT_EQ(int(image.GetHeight()), reference.height);
        EXPECT_FALSE(image.GetBuffer().IsPersistent());
        const int bytes = row.bytesPerRow == 0    ? reference.width
                          : row.bytesPerRow == -1 ? reference.width / 8
                                                  : reference.width * 3;
        int differing = 0;
        for (int y = 0; y < reference.height; ++y) {
            const unsigned char* out = image.GetPixelAddressAt(0, unsigned(y));
            for (int x = 0; x < bytes; ++x)
                differing += out[x] != row.expected(reference, reference.Row(y), x);
            if (row.bytesPerRow == -1 && reference.width % 8) {
                // The last byte's bits inside the width.
                const int mask = (0xFF00 >> (reference.width % 8)) & 0xFF;
                differing += (out[bytes] & mask) != (row.expected(reference, reference.Row(y), bytes) & mask);
            }
        }
        EXPECT_EQ(differing, 0);
        manager.requests.clear();
    }
    EXPECT_TRUE(Texts().empty());
}

TEST_F(TWAINSaneSession, APageBeyondTheLargestBitmapIsRefusedAndTheFeedersNextPageNotFetched)
{
    // 4500 x 4500 x 4 bytes is 81,000,000, under the largest single bitmap
    // (81,000,001 bytes); a column more is past it. 1143 dpi over 100 mm is
    // 4500 pixels; over 101 mm less 44 pixels lost a line, 4501.
    struct Row {
        const char* name;
        const char* width;
        const char* lost;
        bool taken;
        const char* source; // the refused page from the feeder: its next page stays unread
    } const rows[] = {{"4500 x 4500", "100", "0", true, "Flatbed"},
                      {"4501 x 4500", "101", "44", false, "Automatic Document Feeder"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        messages.records.clear();
        manager.requests.clear();
        Pages pages;
        ASSERT_EQ(Acquire(pages, {{"mode", "Gray"},
                                  {"depth", "1"},
                                  {"test-picture", "Solid white"},
                                  {"source", row.source},
                                  {"resolution", "1143"},
                                  {"br-x", row.width},
                                  {"br-y", "100"},
                                  {"ppl-loss", row.lost}}),
                  TWRC_SUCCESS);
        session->closeCurrentState();
        if (row.taken) {
            ASSERT_EQ(pages.images.size(), 1u);
            EXPECT_EQ(pages.images[0]->GetWidth(), 4500u);
            EXPECT_EQ(pages.images[0]->GetHeight(), 4500u);
            EXPECT_EQ(pages.images[0]->GetPixelFormat(), BM_Pixel1::kFormat);
            EXPECT_TRUE(Texts().empty());
        } else {
            EXPECT_TRUE(pages.images.empty());
            EXPECT_EQ(Texts(), (std::vector<std::string>{"Not enough memory. Try to reduce image size or dpi."}));
            // One page set up, none of its strips asked for, the rest reset.
            EXPECT_EQ(manager.Count(DAT_SETUPMEMXFER, MSG_GET), 1);
            EXPECT_EQ(manager.Count(DAT_IMAGEMEMXFER, MSG_GET), 0);
            EXPECT_EQ(manager.Count(DAT_PENDINGXFERS, MSG_RESET), 1);
        }
        EXPECT_EQ(pages.ends, 1);
    }
}

TEST_F(TWAINSaneSession, AnUnhandledLayoutIsSkippedAndTheFeedersNextPageNotFetched)
{
    // The test device's line-art colour (three one-bit samples) is no layout
    // the session takes.
    Pages pages;
    ASSERT_EQ(Acquire(pages, {{"mode", "Color"},
                              {"depth", "1"},
                              {"test-picture", "Color pattern"},
                              {"source", "Automatic Document Feeder"},
                              {"ppl-loss", "0"},
                              {"resolution", "50"},
                              {"br-x", "20"},
                              {"br-y", "15"}}),
              TWRC_SUCCESS);
    EXPECT_TRUE(pages.images.empty());
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(status.toStdString(), "No page scanned");
    EXPECT_NE(session->Trace().find("---> unhandled image format"), std::string::npos);
    EXPECT_EQ(manager.Count(DAT_SETUPMEMXFER, MSG_GET), 1);
    EXPECT_EQ(manager.Count(DAT_IMAGEMEMXFER, MSG_GET), 0);
    EXPECT_EQ(manager.Count(DAT_PENDINGXFERS, MSG_RESET), 1);
    // The session is still good for a page it takes.
    const std::vector<Option> options = PageOptions("Gray", 8);
    Pages next;
    ASSERT_EQ(Acquire(next, options), TWRC_SUCCESS);
    ASSERT_EQ(next.images.size(), 1u);
    session->closeCurrentState();
    EXPECT_EQ(session->GetState(), 2);
}

TEST_F(TWAINSaneSession, TheScannerPluginsSessionAndThisOneShareSaneAndBothKeepWorking)
{
    // The capture host's scanner plug-in holds a session on the test device.
    ASSERT_TRUE(QFileInfo::exists(QCoreApplication::applicationDirPath() + "/../Frameworks/libstillgrab.so"));
    BAPP_Application::setupMainThread();
    IMA_DeviceManager devices(false);
    std::vector<IMA_Device*> all;
    devices.devices(all);
    IMA_Device* scanner = nullptr;
    for (IMA_Device* d : all)
        if (d->protocolID() == "SANE" && d->deviceID() == "test:0")
            scanner = d;
    ASSERT_NE(scanner, nullptr);
    IMA_Session* held = scanner->openSession();
    ASSERT_NE(held, nullptr);
    auto pluginScans = [&] {
        QSignalSpy captured(held, qOverload<QImage>(&IMA_Session::captured));
        QSignalSpy errors(held, &IMA_Session::errorMessage);
        held->setResolution(50);
        held->capture(true, true);
        const bool done = QTest::qWaitFor([&] { return captured.count() >= 1 || errors.count() >= 1; }, 120000);
        return done && captured.count() == 1 && errors.count() == 0 &&
               !captured.first().first().value<QImage>().isNull();
    };
    ASSERT_TRUE(pluginScans());

    // This session scans the same device (the manager's default, the first)
    // while the plug-in's session stays open; after each scan, and after this
    // session closed down to the manager loaded, the plug-in still scans.
    const std::vector<Option> options = PageOptions("Color", 8);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Pages pages;
        ASSERT_EQ(Acquire(pages, options), TWRC_SUCCESS);
        // Closing down to state 2 leaves SANE started for the plug-in.
        session->closeCurrentState();
        EXPECT_EQ(session->GetState(), 2);
        ASSERT_EQ(pages.images.size(), 1u);
        EXPECT_EQ(int(pages.images[0]->GetWidth()), ScanImage("test:0", options).width);
        EXPECT_TRUE(pluginScans());
    }
    held->close();
    delete held;
}

TEST(TWAINSaneConditions, ADeviceGoneReportsItOfflineOtherFailuresAFailedOperation)
{
    struct Row {
        SANE_Status status;
        TW_UINT16 condition;
    } const rows[] = {{SANE_STATUS_IO_ERROR, TWCC_CHECKDEVICEONLINE}, {SANE_STATUS_NO_DOCS, TWCC_OPERATIONERROR},
                      {SANE_STATUS_JAMMED, TWCC_OPERATIONERROR},     {SANE_STATUS_DEVICE_BUSY, TWCC_OPERATIONERROR},
                      {SANE_STATUS_CANCELLED, TWCC_OPERATIONERROR}};
    for (const Row& row : rows)
        EXPECT_EQ(TW_SaneSourceManager::ConditionFor(row.status), row.condition) << sane_strstatus(row.status);
}
