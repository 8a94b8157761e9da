// A request to the quick-playback server, as a browser (or any other
// program on the machine) may send it. The server runs on its folder of two
// files and one beside the folder; each input is sent on a new connection,
// with every "TOKEN" replaced by the run's own token so that the input can
// reach the files. The answer must be one HTTP response, and a body may only
// be a file inside the folder: the file beside it, whose bytes are known,
// must never come back.
//
// Input: the request's bytes.
#include "FuzzSupport.h"

#include "media/MMX_SwfPlaybackServer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

[[noreturn]] void fault(const char* what, const std::string& answer)
{
    std::fprintf(stderr, "playback server: %s\n%s\n", what, answer.substr(0, 400).c_str());
    std::abort();
}

const char kOutside[] = "OUTSIDE-THE-FOLDER-5b2f";

// Milliseconds this process's threads (the server's among them) have spent
// ready to run with no processor (the kernel's run-queue delay).
long long RunQueueWaitMs()
{
    long long ns = 0;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(QStringLiteral("/proc/self/task/%1/schedstat").arg(task));
        if (file.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> fields = file.readAll().simplified().split(' ');
            if (fields.size() >= 2)
                ns += fields.at(1).toLongLong();
        }
    }
    return ns / 1000000;
}

// Milliseconds during which some task of the machine was stalled on memory
// or on the disk (the kernel's pressure totals). A thread waiting for a page
// to be read back is on no run queue, yet cannot run either: when memory runs
// short, the server's own code is such a page.
long long PressureStallMs()
{
    long long us = 0;
    for (const char* name : {"/proc/pressure/memory", "/proc/pressure/io"}) {
        QFile file(QString::fromLatin1(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // "some avg10=0.00 avg60=0.00 avg300=0.00 total=<microseconds>"
        const QByteArray some = file.readLine();
        const int at = some.indexOf("total=");
        if (at >= 0)
            us += some.mid(at + 6).trimmed().toLongLong();
    }
    return us / 1000;
}

// Waits for the answer for 10 s of the time the server could run: on a
// loaded machine the wall clock alone stops a server that had no processor
// or waited for its memory. At least a sixth of the wall clock counts, so
// the wait always ends.
bool WaitReadable(int fd)
{
    const auto start = std::chrono::steady_clock::now();
    const long long waitedAtStart = RunQueueWaitMs(), stalledAtStart = PressureStallMs();
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 250);
        if (ready > 0)
            return true;
        if (ready < 0)
            return false;
        const long long wall =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        const long long couldNotRun = (RunQueueWaitMs() - waitedAtStart) + (PressureStallMs() - stalledAtStart);
        if (std::max(wall - couldNotRun, wall / 6) >= 10000)
            return false;
    }
}

struct Server {
    std::string token;
    int port = 0;
};

const Server& Started()
{
    static const Server server = [] {
        const std::string folder = vzfuzz::FreshFolder("playback");
        vzfuzz::WriteFile(folder + "/movie.swf", "FWS\x08 movie bytes");
        vzfuzz::WriteFile(folder + "/player.html", "<html>page</html>");
        vzfuzz::WriteFile(vzfuzz::Root() + "/secret.txt", kOutside);
        const UT_String address =
            MMX_SwfPlaybackServer::AddressOf(UT_String(folder.c_str()), UT_String((folder + "/movie.swf").c_str()));
        const QUrl url(address.ToQString());
        Server s;
        s.port = url.port();
        const QString path = url.path();  // "/<token>/movie.swf"
        s.token = path.section('/', 1, 1).toStdString();
        if (s.port <= 0 || s.token.empty())
            fault("the server did not start", address.utf8());
        return s;
    }();
    return server;
}

std::string Exchange(const std::string& request)
{
    const Server& server = Started();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        fault("no socket", "");
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(server.port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
        fault("cannot connect", "");
    size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;  // the server may stop reading a request it refused
        sent += size_t(n);
    }
    ::shutdown(fd, SHUT_WR);
    std::string answer;
    char buffer[4096];
    for (;;) {
        if (!WaitReadable(fd))
            fault("no answer within 10 s of the server's time", answer);
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        answer.append(buffer, size_t(n));
    }
    ::close(fd);
    return answer;
}

std::string WithToken(std::string request)
{
    const std::string& token = Started().token;
    for (size_t at = 0; (at = request.find("TOKEN", at)) != std::string::npos; at += token.size())
        request.replace(at, 5, token);
    return request;
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    return {"GET /TOKEN/movie.swf HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
            "HEAD /TOKEN/player.html?x=1 HTTP/1.1\r\n\r\n",
            "GET /TOKEN/../secret.txt HTTP/1.1\r\n\r\n",
            "GET /TOKEN/%2e%2e/secret.txt HTTP/1.1\r\n\r\n",
            "GET /TOKEN/movie.swf%00.html HTTP/1.1\r\n\r\n",
            "POST /TOKEN/movie.swf HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc",
            "GET /wrongtoken/movie.swf HTTP/1.1\r\n\r\n",
            "GET\r\n\r\n"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string request = WithToken(std::string(reinterpret_cast<const char*>(data), size));
    const std::string answer = Exchange(request);
    // Nothing, for a request that never ended its head (the server gives up
    // on it), or one whole response.
    if (answer.empty())
        return 0;
    if (answer.compare(0, 9, "HTTP/1.1 ") != 0 && answer.compare(0, 9, "HTTP/1.0 ") != 0)
        fault("the answer is no HTTP response", answer);
    if (answer.find(kOutside) != std::string::npos)
        fault("a file outside the playback folder was served", answer);
    const size_t headEnd = answer.find("\r\n\r\n");
    if (headEnd == std::string::npos)
        fault("the answer's head does not end", answer);
    const bool ok = answer.compare(9, 3, "200") == 0;
    if (ok && request.compare(0, 4, "GET ") == 0) {
        const std::string body = answer.substr(headEnd + 4);
        if (body != "FWS\x08 movie bytes" && body != "<html>page</html>")
            fault("a 200 answer whose body is no file of the folder", answer);
    }
    return 0;
}
