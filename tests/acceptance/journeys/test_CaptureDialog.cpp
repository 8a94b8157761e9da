// Journey: capturing from a camera. File > Acquire Images... opens the capture
// dialog; a test-picture camera (a lavfi source of the live-video plug-in,
// listed through its device file) is chosen in its device list, the Capture
// button comes on with the first frame, and two captures go into one new
// image element: after closing, the Edit menu's Undo names the two
// "Camera Capture Import" steps and under them the "Capture Image Import"
// that made the element. The dialog shown again opens the same camera at
// once (the first closing let it go).
#include "acceptance/journeys/AcJourneys.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>
#include <QTemporaryDir>

namespace {

class CaptureDialog : public ::testing::TestWithParam<AcBackend> {};

struct CaptureWindow {
    AcNode dialog, devices, capture, close;
    bool IsValid() const { return dialog.IsValid() && devices.IsValid() && capture.IsValid() && close.IsValid(); }
};

CaptureWindow OpenCapture(AcSession& s)
{
    CaptureWindow w;
    s.Choose({"File", "Acquire Images..."});
    if (!s.WaitWindow(QRegularExpression("^Capture$"), 60000).IsValid())
        return w;
    w.dialog = s.WaitNode(AcQuery::Role("dialog", "Capture"), 20000);
    // A list is known by the text it shows: the device list is the one
    // showing "None" that is enabled (keying and effect lists are not yet).
    if (s.WaitNode(AcQuery::Role("combo box", "None"), 20000, w.dialog).IsValid())
        for (const AcNode& list : s.FindAll(AcQuery::Role("combo box", "None"), w.dialog))
            if (list.Enabled()) {
                w.devices = list;
                break;
            }
    w.capture = s.WaitNode(AcQuery::Role("push button", "Capture"), 20000, w.dialog);
    w.close = s.WaitNode(AcQuery::Role("push button", "Close"), 20000, w.dialog);
    return w;
}

// The camera, the list's first device, chosen as a user does; true once the
// capture button comes on.
bool ChooseCamera(AcSession& s, const CaptureWindow& w)
{
    s.Click(w.devices);
    s.Key("Down");
    s.Key("Return");
    return s.WaitFor([&] { return s.Refresh(w.capture).Enabled(); }, 60000, "the camera's first frame");
}

} // namespace

TEST_P(CaptureDialog, TwoCapturesFromTheMenuMakeOneNewElement)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile cameras(folder.path() + "/cameras");
    ASSERT_TRUE(cameras.open(QIODevice::WriteOnly));
    cameras.write("testsrc=size=160x120:rate=10\n");
    cameras.close();
    qputenv("VZ_MOVIEGRAB_DEVICES", cameras.fileName().toUtf8());
    // No scanner: SANE reads its backends from an empty folder.
    qputenv("SANE_CONFIG_DIR", folder.path().toUtf8());

    AcSession s(GetParam(), AcTestName());
    AcStartWithNewProject(s);
    const QString undoBefore = AcUndoText(s);

    CaptureWindow w = OpenCapture(s);
    ASSERT_TRUE(w.IsValid()) << "no capture dialog";
    EXPECT_FALSE(w.capture.Enabled()) << "Capture is on before a device";
    ASSERT_TRUE(ChooseCamera(s, w));
    s.Keep("camera-chosen", w.dialog.rect);
    for (int shot = 0; shot < 2; ++shot) {
        s.Click(w.capture);
        // Each capture ends with the Capture button usable again.
        s.WaitStill(QRect(), 3000);
        ASSERT_TRUE(s.WaitFor([&] { return s.Refresh(w.capture).Enabled(); }, 60000, "the capture's end"));
    }
    s.Click(w.close);
    ASSERT_TRUE(s.WaitNoWindow(QRegularExpression("^Capture$"), 30000)) << "the dialog stayed";

    // Undone one step at a time: two captures, then the element.
    EXPECT_EQ(AcUndoText(s), "Undo Camera Capture Import");
    for (const QString& next : {QString("Undo Camera Capture Import"), QString("Undo Capture Image Import"), undoBefore}) {
        s.Key("ctrl+z");
        EXPECT_TRUE(s.WaitFor([&] { return AcUndoText(s) == next; }, 20000, next));
    }

    // Shown again: the camera is free and comes on again.
    w = OpenCapture(s);
    ASSERT_TRUE(w.IsValid()) << "no capture dialog the second time";
    EXPECT_TRUE(ChooseCamera(s, w)) << "the camera did not open again";
    s.Click(w.close);
    EXPECT_TRUE(s.WaitNoWindow(QRegularExpression("^Capture$"), 30000));
}

// With SANE's two test scanners and a test-picture camera, the dialog's
// device list holds "None" and each device once (the two scanners share a
// name), shown and shown again.
TEST_P(CaptureDialog, TheDeviceListHoldsEachDeviceOnce)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile cameras(folder.path() + "/cameras");
    ASSERT_TRUE(cameras.open(QIODevice::WriteOnly));
    cameras.write("testsrc=size=160x120:rate=10\n");
    cameras.close();
    qputenv("VZ_MOVIEGRAB_DEVICES", cameras.fileName().toUtf8());
    QFile conf(folder.path() + "/dll.conf");
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("test\n");
    conf.close();
    qputenv("SANE_CONFIG_DIR", folder.path().toUtf8());

    AcSession s(GetParam(), AcTestName());
    AcStartWithNewProject(s);
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        const CaptureWindow w = OpenCapture(s);
        ASSERT_TRUE(w.IsValid()) << "no capture dialog";
        // The list's entries, read from its open popup.
        s.Click(w.devices);
        QMap<QString, int> entries;
        int total = 0;
        s.WaitFor(
            [&] {
                entries.clear();
                total = 0;
                for (const AcNode& item : s.FindAll(AcQuery::Role("list item")))
                    if (item.name == "None" || item.name.contains("frontend-tester") || item.name.contains("testsrc")) {
                        ++entries[item.name];
                        ++total;
                    }
                return entries.value("None") >= 1;
            },
            20000, "the device list's entries");
        s.Keep(QString("device-list-%1").arg(showing));
        EXPECT_EQ(entries.value("None"), 1);
        EXPECT_EQ(entries.value("Noname frontend-tester"), 2) << "the two test scanners";
        EXPECT_EQ(total, 4) << QStringList(entries.keys()).join(", ").toStdString();
        AcCloseList(s, "None");
        s.Click(w.close);
        ASSERT_TRUE(s.WaitNoWindow(QRegularExpression("^Capture$"), 30000)) << "the dialog stayed";
    }
}

// A scanner server (saned) on a loopback address of this journey's own,
// serving SANE's test devices from a folder the journey writes: the
// program reaches it through SANE's network backend.
class ScannerServer {
public:
    ScannerServer(const QString& address, const QString& folder) : m_address(address), m_folder(folder) {}
    ~ScannerServer() { Stop(); }
    bool Start(int devices)
    {
        QFile dll(m_folder + "/dll.conf");
        QFile test(m_folder + "/test.conf");
        if (!dll.open(QIODevice::WriteOnly | QIODevice::Truncate) || !test.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        dll.write("test\n");
        test.write(QString("number_of_devices %1\n").arg(devices).toUtf8());
        dll.close();
        test.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("SANE_CONFIG_DIR", m_folder);
        m_saned.setProcessEnvironment(env);
        m_saned.setStandardOutputFile(QProcess::nullDevice());
        m_saned.setStandardErrorFile(QProcess::nullDevice());
        // Listening, in the foreground, on this address only; in a process
        // group of its own, with the children it forks per connection. It
        // ends with the journey, however the journey ends: one left behind
        // holds the address, which a later journey on the same display takes.
        m_saned.setChildProcessModifier([] {
            setsid();
            prctl(PR_SET_PDEATHSIG, SIGKILL);
        });
        m_saned.start("saned", {"-l", "-d", "1", "-b", m_address});
        if (!m_saned.waitForStarted(10000))
            return false;
        // Up once it takes a connection on the SANE port. A refused probe
        // returns at once, so the wait is measured by the clock, not by
        // tries: 200 refusals took less than the second a loaded machine
        // gives saned to load its backends and listen.
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            QTcpSocket probe;
            probe.connectToHost(m_address, 6566);
            if (probe.waitForConnected(100))
                return true;
            if (m_saned.state() != QProcess::Running)
                return false;
            QThread::msleep(50);
        }
        return false;
    }
    void Stop()
    {
        if (m_saned.state() == QProcess::NotRunning)
            return;
        // The connections' children too: a scanner unplugged ends every one.
        ::kill(-pid_t(m_saned.processId()), SIGKILL);
        m_saned.waitForFinished(10000);
    }

private:
    QString m_address, m_folder;
    QProcess m_saned;
};

// The device list's entries named like the scanners, read from its open popup.
int ScannerEntries(AcSession& s)
{
    int n = 0;
    for (const AcNode& item : s.FindAll(AcQuery::Role("list item")))
        n += item.name.contains("frontend-tester");
    return n;
}

// A scanner that comes while the program runs: with the dialog showing no
// scanner, the scanner server starts; its scanner appears in the list, no
// button pressed.
TEST_P(CaptureDialog, AScannerThatComesWhileTheDialogShowsIsListed)
{
    QTemporaryDir server, client;
    ASSERT_TRUE(server.isValid() && client.isValid());
    qputenv("SANE_CONFIG_DIR", client.path().toUtf8());
    QFile cameras(client.path() + "/cameras");
    ASSERT_TRUE(cameras.open(QIODevice::WriteOnly));
    cameras.close();
    qputenv("VZ_MOVIEGRAB_DEVICES", cameras.fileName().toUtf8());

    AcSession s(GetParam(), AcTestName());
    // A loopback address of this journey's own, from its display's number.
    const int display = s.Display().mid(s.Display().indexOf(':') + 1).toInt();
    const QString address = QString("127.0.%1.%2").arg(1 + display / 200).arg(10 + display % 200);
    QFile dll(client.path() + "/dll.conf");
    QFile net(client.path() + "/net.conf");
    ASSERT_TRUE(dll.open(QIODevice::WriteOnly) && net.open(QIODevice::WriteOnly));
    dll.write("net\n");
    net.write(address.toUtf8() + "\nconnect_timeout = 5\n");
    dll.close();
    net.close();
    ScannerServer scanners(address, server.path());

    AcStartWithNewProject(s);
    const CaptureWindow w = OpenCapture(s);
    ASSERT_TRUE(w.IsValid()) << "no capture dialog";
    s.Click(w.devices);
    ASSERT_TRUE(s.WaitNode(AcQuery::Role("list item", "None"), 20000).IsValid());
    EXPECT_EQ(ScannerEntries(s), 0);
    s.Keep("no-scanner");
    AcCloseList(s, "None");

    // Plugged in: the server starts with a scanner.
    ASSERT_TRUE(scanners.Start(1)) << "saned does not serve " << address.toStdString();
    EXPECT_TRUE(s.WaitFor(
        [&] {
            s.Click(w.devices);
            // Counted once the list is open; Escape to a list not yet open
            // would close the dialog.
            if (!s.WaitNode(AcQuery::Role("list item", "None"), 20000).IsValid())
                return false;
            const bool listed = ScannerEntries(s) == 1;
            AcCloseList(s, "None");
            return listed;
        },
        60000, "the scanner in the list"));
    s.Keep("scanner-listed");
    s.Click(w.close);
    EXPECT_TRUE(s.WaitNoWindow(QRegularExpression("^Capture$"), 30000));
}

INSTANTIATE_TEST_SUITE_P(Backends, CaptureDialog, ::testing::ValuesIn(AcBackends()), AcBackendRowName());
