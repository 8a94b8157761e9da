// Uploading a 1 GiB movie with the video-sharing client to a local HTTPS
// server that plays the service (categories, sign-in, upload receipt): the
// whole run from the client's construction to the success message, with the
// login form filled by a runner. Throughput in MiB/s and the process's peak
// memory above what it held before. The peer, timed in the same run against
// the same server: curl posting the same file with the same headers
// (-T file: streamed from the file), its own peak memory. Ratios: throughput over
// curl's, and peak memory over curl's.
//
//   build/bench/bin/bench_upload

#include "app/VZSCoreConfig.h"
#include "core/settings/PL_UserSettings.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_ConfigStrings.h"
#include "core/settings/UT_MessageHandler.h"
#include "export/web/EX_YouTubeExporter.h"

#include "BenchQtMain.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <benchmark/benchmark.h>

#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

// POSIX leaves the declaration of this variable to the program. RunCurl passes it on so that curl
// inherits this process's environment.
extern char** environ;

namespace {

// 1 GiB unless VZ_UPLOAD_BENCH_MIB says otherwise.
const qint64 kMovieBytes = qEnvironmentVariableIntValue("VZ_UPLOAD_BENCH_MIB") > 0
                               ? qint64(qEnvironmentVariableIntValue("VZ_UPLOAD_BENCH_MIB")) << 20
                               : qint64(1) << 30;

// VZ_SOURCE_ROOT has to be a string literal supplied by the build, because it is joined to the
// slash at compile time.
QString Source(const char* rel) { return QStringLiteral(VZ_SOURCE_ROOT "/") + QLatin1String(rel); }

// Peak resident memory (kB) since the last reset.
long PeakKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // The line looks like "VmHWM:   123456 kB". Cutting six characters removes the label, and stol
    // skips the blanks and stops before the unit. Without such a line the result is -1.
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}
// The memory held now, as opposed to the peak. The client benchmark takes it as the baseline to
// subtract.
long CurrentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}
// On Linux, writing 5 here sets the peak back to the current resident size. The temporary stream
// closes at the end of the statement, so the write has taken place when the function returns.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Records the messages.
class Silent : public UT_MessageHandler {
public:
    // Nothing is displayed and the call returns 1 at once, so no message waits for a user. The
    // stored text also tells the upload loop that the client has finished.
    int HandleMessage(MessageType, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
                      const UT_String&) override
    {
        shown << text.ToQString();
        return 1;
    }
    QStringList shown;
};

// The setup order matters: certificates, movie and script must exist before the server starts, and
// the port is known only afterwards, so the preferences come last. `dir` is declared first and is
// therefore removed last, after the server object.
struct Fixture {
    QTemporaryDir dir;
    QString movie, certs, script, log, portFile;
    QProcess server;
    int port = 0;

    Fixture()
    {
        certs = dir.filePath("certs");
        QProcess::execute("python3", {Source("tests/webmessages/data/wm_test_server.py"), "make-certs", certs});
        movie = dir.filePath("walk.mp4");
        QFile f(movie);
        f.open(QIODevice::WriteOnly);
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        // The product alone would repeat every 256 bytes. The shifted term adds one for each block
        // of 512, so byte 0 is 0 while byte 512 is 1.
        for (int i = 0; i < chunk.size(); ++i)
            chunk[i] = char((i * 131 + (i >> 9)) & 0xff);
        // One chunk is written again and again, so the setup needs 1 MiB of memory whatever the
        // movie's size. The size is a whole number of MiB, so the last chunk ends exactly on it.
        for (qint64 done = 0; done < kMovieBytes; done += chunk.size())
            f.write(chunk);
        f.close();
        const QString cats =
            "<?xml version='1.0'?><app:categories xmlns:app='http://www.w3.org/2007/app' "
            "xmlns:atom='http://www.w3.org/2005/Atom' xmlns:yt='urn:t'><atom:category term='Film' label='Film'>"
            "<yt:assignable/></atom:category></app:categories>";
        auto route = [](const char* method, const char* path, const QString& body) {
            return QJsonObject{{"method", method}, {"path", path}, {"body", body}};
        };
        script = dir.filePath("script.json");
        QFile s(script);
        s.open(QIODevice::WriteOnly);
        // The upload path contains the name that the login runner types, and the token is the one
        // in curl's Authorization header. Change these together.
        s.write(QJsonDocument(QJsonObject{
                                  {"routes", QJsonArray{route("GET", "/schemas/2007/categories.cat", cats),
                                                        route("POST", "/youtube/accounts/ClientLogin", "Auth=tok\n"),
                                                        route("POST", "/feeds/api/users/anne/uploads",
                                                              "<yt:state name='processing'/>")}}})
                    .toJson());
        s.close();
        log = dir.filePath("log");
        portFile = dir.filePath("port");
        server.setProgram("python3");
        server.setArguments({Source("tests/export/data/upload_test_server.py"), "serve", certs + "/server.pem",
                             certs + "/server.key", script, log, portFile});
        server.start();
        (void)QTest::qWaitFor([&] { return QFileInfo::exists(portFile); }, 10000);
        // The port file appearing is the sign that the server is up; the wait above lasts at most
        // ten seconds. Without a readable number the port becomes 0.
        QFile p(portFile);
        p.open(QIODevice::ReadOnly);
        port = p.readAll().trimmed().toInt();

        const UT_String g("WebUpload");
        const QString host = QStringLiteral("127.0.0.1:%1").arg(port);
        // All three services are played by the one local server, so each host preference gets the
        // same address and port.
        for (const char* key : {"YouTubeSchemaHost", "YouTubeAccountsHost", "YouTubeUploadHost"})
            PR_Preferences::StoreUserPref(g, UT_String(key), UT_String(host));
        PR_Preferences::StoreUserPref(g, UT_String("YouTubeDeveloperKey"), UT_String("dev-key"));
        PR_Preferences::StoreUserPref(g, UT_String("YouTubeClientId"), UT_String("client-id"));
        // The server's certificate comes from the test's own authority, so the client is told to
        // accept that one, as curl is with --cacert.
        PR_Preferences::StoreUserPref(g, UT_String("TrustedCertificates"), UT_String(certs + "/ca.pem"));
    }
    ~Fixture()
    {
        // Waiting after the kill makes sure the process has ended before its QProcess and the
        // folder holding its log are destroyed.
        server.kill();
        server.waitForFinished();
    }
    // The last request's length as the server counted it.
    qint64 LastLength() const
    {
        QFile f(log);
        f.open(QIODevice::ReadOnly);
        // The log holds one JSON object per line. Trimming removes the final newline, which would
        // otherwise make the last entry empty. A missing length reads as 0 and so fails the
        // callers' size check.
        const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
        return QJsonDocument::fromJson(lines.last()).object().value("length").toInteger();
    }
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

// Runs curl to completion; its peak resident memory (kB) from the kernel.
long RunCurl(const std::vector<std::string>& args, int& status)
{
    // The pointers refer to the strings in `args`, which outlive the call, and the list must end
    // with a null pointer.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    struct rusage usage {};
    // wait4 reports the usage of this one child, in kB on Linux. The totals for all children would
    // also take in the Python process that made the certificates.
    wait4(pid, &status, 0, &usage);
    return usage.ru_maxrss;
}

// These carry the client's results over to BM_CurlPeer, which forms the ratios. They stay 0 until
// BM_UploadClient has run.
double g_clientMiBs = 0, g_clientPeakMiB = 0;

void BM_UploadClient(benchmark::State& state)
{
    Fixture& fx = TheFixture();
    // The client's windows come and go; none of them ends the run.
    QApplication::setQuitOnLastWindowClosed(false);
    EX_WebExporter::SetLoginRunner([](QDialog* d) {
        // The login form is recognised by its user name field; a dialog without one is rejected,
        // so it cannot block the run.
        auto* user = d->findChild<QLineEdit*>("username");
        if (!user)
            return int(QDialog::Rejected);
        user->setText("anne");
        d->findChild<QLineEdit*>("password")->setText("secret");
        d->findChild<QLineEdit*>("title")->setText("Walk");
        d->findChild<QTextEdit*>("description")->setPlainText("A walk");
        return int(QDialog::Accepted);
    });
    for (auto _ : state) {
        Silent messages;
        UT_MsgHandlerSetter handler(&messages);
        // The baseline is read before the peak is reset, so the later difference covers only what
        // was added from here on.
        const long before = CurrentKb();
        ResetPeak();
        QElapsedTimer timer;
        timer.start();
        {
            // The inner scope destroys the client before the clock is read, so its teardown is
            // part of the measured time.
            EX_YouTubeExporter client{PL_FileSpec(UT_String(fx.movie))};
            // Events as they come, as the program's loop takes them: no polling pauses.
            QElapsedTimer limit;
            limit.start();
            // The first message, whether success or failure, ends the loop; the text is checked
            // further down. The limit is ten minutes.
            while (messages.shown.isEmpty() && limit.elapsed() < 600000)
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            if (messages.shown.isEmpty())
                state.SkipWithError("the upload did not finish");
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        const long peak = PeakKb();
        if (messages.shown.value(0) != "Your animation has been successfully exported to your YouTube account.")
            state.SkipWithError(("unexpected message: " + messages.shown.value(0)).toStdString().c_str());
        // A lower bound, not equality, since a request may carry more than the movie's own bytes.
        if (fx.LastLength() < kMovieBytes)
            state.SkipWithError("the server did not receive the whole movie");
        // 1048576 bytes make one MiB, so 1024 MiB sent in 8 seconds give 128 MiB/s.
        g_clientMiBs = kMovieBytes / 1048576.0 / seconds;
        g_clientPeakMiB = (peak - before) / 1024.0;
        state.SetIterationTime(seconds);
    }
    EX_WebExporter::SetLoginRunner(nullptr);
    state.counters["MiB_per_s"] = g_clientMiBs;
    state.counters["peak_extra_MiB"] = g_clientPeakMiB;
}

void BM_CurlPeer(benchmark::State& state)
{
    Fixture& fx = TheFixture();
    double mibs = 0, peakMiB = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        int status = 0;
        // The empty "Expect:" stops curl from sending that header and waiting for a go-ahead
        // before the body. "-X POST" is needed because -T alone would send a PUT.
        const long peak = RunCurl({"curl", "-s", "-o", "/dev/null", "--cacert", (fx.certs + "/ca.pem").toStdString(),
                                   "-H", "Content-Type: multipart/related; boundary=\"99a3299\"", "-H",
                                   "Authorization: GoogleLogin auth=tok", "-H", "Expect:", "-X", "POST", "-T",
                                   fx.movie.toStdString(),
                                   QStringLiteral("https://127.0.0.1:%1/feeds/api/users/anne/uploads").arg(fx.port).toStdString()},
                                  status);
        const double seconds = timer.nsecsElapsed() / 1e9;
        // This is the raw wait status, which is 0 only if curl exited normally with code 0.
        if (status != 0 || fx.LastLength() < kMovieBytes)
            state.SkipWithError("curl did not upload the whole movie");
        mibs = kMovieBytes / 1048576.0 / seconds;
        // This is curl's whole peak, while the client's figure is only its growth over the
        // baseline, since the client shares its process with the benchmark.
        peakMiB = peak / 1024.0;
        state.SetIterationTime(seconds);
    }
    state.counters["MiB_per_s"] = mibs;
    state.counters["peak_MiB"] = peakMiB;
    // A value of -1 means that there was no curl figure to divide by.
    state.counters["client_speed_vs_curl"] = mibs > 0 ? g_clientMiBs / mibs : -1;
    state.counters["client_peak_vs_curl"] = peakMiB > 0 ? g_clientPeakMiB / peakMiB : -1;
}

} // namespace

// The client is registered first because the curl benchmark reads its results. Manual time makes
// the library use the seconds passed to SetIterationTime, which leave out the checks after the
// upload.
BENCHMARK(BM_UploadClient)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_CurlPeer)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    // Settings go to a private store, never the user's.
    UT_Config<UT_ConfigCore>::Register(new VZSCoreConfig);
    UT_Config<UT_ConfigStrings>::Register(new UT_ConfigStrings);
    QTemporaryDir settings;
    // The folders must be set before any benchmark runs, because the fixture stores its
    // preferences on first use. `settings` lives until main returns, so the folders last through
    // all the runs.
    UserSettings::SetStoreFolders(settings.filePath("user").toStdString(), settings.filePath("machine").toStdString());
    return RunBenchmarksInQtApplication(argc, argv);
}
