/*
 * Hands out loopback web addresses for files in the playback folder and answers the requests made
 * to them. AddressOf resolves both paths, keeps a single Server for the current root in g_server
 * and builds the address from its port and token. The Server's thread accepts one client at a
 * time, reads the request's head, maps the target back to a real file and replies before closing
 * the connection. A pipe shared by Run, ReadHead and Stop wakes that thread, so it can be joined
 * before its descriptors are closed.
 */
#include "media/MMX_SwfPlaybackServer.h"

#include "core/base/UT_Logging.h"

#include <QByteArray>
#include <QDebug>
#include <QRandomGenerator>
#include <QUrl>

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace {

// A request's head is a line and a few headers; anything longer is refused.
constexpr size_t kMostRequestBytes = 16384;
// A client that sends nothing for this long loses its connection, so one
// stalled connection cannot hold the others up for ever.
constexpr int kIdleMilliseconds = 10000;

// The path with links and ".." resolved by realpath, or empty when it does not exist. Prefix
// checks on the result therefore compare real locations, not spellings.
std::string Canonical(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// The comparison is case-sensitive: "movie.swf" gets the Flash type, "MOVIE.SWF" the generic last
// one. Replies also carry nosniff, so the browser goes by what is chosen here.
const char* ContentType(const std::string& name)
{
    const auto endsWith = [&](const char* ext) {
        const size_t n = std::char_traits<char>::length(ext);
        return name.size() >= n && name.compare(name.size() - n, n, ext) == 0;
    };
    if (endsWith(".html"))
        return "text/html; charset=utf-8";
    if (endsWith(".js"))
        return "text/javascript";
    if (endsWith(".wasm"))
        return "application/wasm";
    if (endsWith(".swf"))
        return "application/x-shockwave-flash";
    if (endsWith(".json"))
        return "application/json";
    return "application/octet-stream";
}

// One send may take only part of the data, so the pointer and size advance until nothing is left.
// MSG_NOSIGNAL turns a closed peer into an error return; without it SIGPIPE could end the program.
// A send timeout also ends in false.
bool SendAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= size_t(sent);
    }
    return true;
}

// Content-Length gives the body's size even when withBody is false, as a HEAD reply needs. The
// no-store header matters because a new movie can replace the old one under the same address.
void Respond(int fd, const char* status, const std::string& type, const std::string& body, bool withBody)
{
    const std::string head = std::string("HTTP/1.1 ") + status + "\r\nContent-Type: " + type +
                             "\r\nContent-Length: " + std::to_string(body.size()) +
                             "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n";
    if (SendAll(fd, head.data(), head.size()) && withBody)
        SendAll(fd, body.data(), body.size());
}

// Owns its sockets, pipe and thread. The thread captures this, so the object must stay where it is
// until Stop has joined it; the destructor sees to that.
class Server {
public:
    Server(std::string root, std::string token) : m_root(std::move(root)), m_token(std::move(token)) {}
    ~Server() { Stop(); }

    // A failure at any step leaves the descriptors opened so far to Stop, which the destructor
    // calls. The thread starts last, when the listening socket, pipe and port are all set.
    bool Start()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_listen < 0 || ::pipe2(m_wake, O_CLOEXEC) != 0)
            return false;
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0; // a free port
        socklen_t length = sizeof address;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listen, 16) != 0 ||
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return false;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Run(); });
        return true;
    }

    // The order counts: wake the thread, join it, then close. Closing first could leave the thread
    // polling a descriptor number already reused elsewhere. A second call finds nothing joinable
    // and every descriptor at -1.
    void Stop()
    {
        if (m_thread.joinable()) {
            const char byte = 0;
            while (::write(m_wake[1], &byte, 1) < 0 && errno == EINTR) {
            }
            m_thread.join();
        }
        for (int* fd : {&m_listen, &m_wake[0], &m_wake[1]})
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
    }

    const std::string& Root() const { return m_root; }
    // Slashes stay as they are while other special characters are escaped: "a b/c.swf" becomes
    // "a%20b/c.swf", which File decodes again.
    std::string Address(const std::string& relative) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + "/" + m_token + "/" +
               QUrl::toPercentEncoding(QString::fromStdString(relative), "/").toStdString();
    }

private:
    void Run()
    {
        for (;;) {
            pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // The wake byte is not read from the pipe, so it stays visible: ReadHead gives up on
            // it first, then this check ends the loop.
            if (fds[1].revents)
                return;
            if (fds[0].revents & POLLIN) {
                const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0) {
                    // A client that stops reading cannot hold the server (or
                    // the program's exit) for longer than this either.
                    const timeval idle{kIdleMilliseconds / 1000, 0};
                    ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &idle, sizeof idle);
                    Serve(client);
                    ::close(client);
                }
            }
        }
    }

    // The request's head, or empty when the client stalls, leaves or sends
    // too much.
    std::string ReadHead(int fd)
    {
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos) {
            pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            const int ready = ::poll(fds, 2, kIdleMilliseconds);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0 || fds[1].revents)
                return std::string();
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                return std::string();
            head.append(buffer, size_t(got));
            // Checked after appending, so the string can briefly reach 16384 + 4096 = 20480 bytes
            // before the request is dropped.
            if (head.size() > kMostRequestBytes)
                return std::string();
        }
        return head;
    }

    void Serve(int fd)
    {
        const std::string head = ReadHead(fd);
        const size_t lineEnd = head.find("\r\n");
        // An empty head has no line end, so the connection closes without a reply.
        if (lineEnd == std::string::npos)
            return;
        const std::string line = head.substr(0, lineEnd);
        // The target lies between the first and last space. In "GET /t/a HTTP/1.1" they are at 3
        // and 8, giving the 4 characters "/t/a". With a single space both positions are equal and
        // the request is refused.
        const size_t space1 = line.find(' '), space2 = line.rfind(' ');
        if (space1 == std::string::npos || space2 <= space1) {
            Respond(fd, "400 Bad Request", "text/plain", "bad request\n", true);
            return;
        }
        const std::string method = line.substr(0, space1);
        std::string target = line.substr(space1 + 1, space2 - space1 - 1);
        const bool get = method == "GET";
        if (!get && method != "HEAD") {
            Respond(fd, "405 Method Not Allowed", "text/plain", "read only\n", true);
            return;
        }
        if (const size_t query = target.find_first_of("?#"); query != std::string::npos)
            target.resize(query);
        const std::string prefix = "/" + m_token + "/";
        const std::string file = File(target, prefix);
        if (file.empty()) {
            Respond(fd, "404 Not Found", "text/plain", "not found\n", get);
            return;
        }
        std::string body;
        {
            // The path is already resolved, so O_NOFOLLOW only bites when its last part has become
            // a link since; that gives a 404.
            const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (in < 0) {
                Respond(fd, "404 Not Found", "text/plain", "not found\n", get);
                return;
            }
            char buffer[65536];
            ssize_t got;
            while ((got = ::read(in, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
                if (got > 0)
                    body.append(buffer, size_t(got));
            ::close(in);
        }
        Respond(fd, "200 OK", ContentType(file), body, get);
    }

    // The regular file inside the root that the target names, or empty.
    std::string File(const std::string& target, const std::string& prefix) const
    {
        if (target.compare(0, prefix.size(), prefix) != 0)
            return std::string();
        // Decoding comes before resolving, so an escaped ".." is judged like a plain one. A zero
        // byte is refused below because c_str() would cut the path there.
        const QByteArray decoded = QByteArray::fromPercentEncoding(QByteArray::fromStdString(target.substr(prefix.size())));
        const std::string relative = decoded.toStdString();
        if (relative.empty() || relative.find('\0') != std::string::npos)
            return std::string();
        const std::string path = Canonical(m_root + "/" + relative);
        struct stat st {};
        // The slash after the root keeps out siblings: with root "/x/play", "/x/play2/a" fails the
        // comparison.
        if (path.compare(0, m_root.size() + 1, m_root + "/") != 0 || ::stat(path.c_str(), &st) != 0 ||
            !S_ISREG(st.st_mode))
            return std::string();
        return path;
    }

    std::string m_root;
    std::string m_token;
    int m_listen = -1;
    // Read end first, write end second.
    int m_wake[2] = {-1, -1};
    unsigned short m_port = 0;
    std::thread m_thread;
};

// Guards g_server. AddressOf holds it until the address is built, so Stop cannot destroy the
// server in between.
std::mutex g_mutex;
std::unique_ptr<Server> g_server;

std::string NewToken()
{
    QByteArray bytes(16, Qt::Uninitialized);
    // Fills the 16 bytes as four 32-bit values; in hex they make a 32-character token.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(bytes.data()),
                                         reinterpret_cast<quint32*>(bytes.data() + bytes.size()));
    return bytes.toHex().toStdString();
}

} // namespace

UT_String MMX_SwfPlaybackServer::AddressOf(const UT_String& playbackFolder, const UT_String& file)
{
    const std::string root = Canonical(playbackFolder.utf8());
    const std::string path = Canonical(file.utf8());
    if (root.empty() || path.compare(0, root.size() + 1, root + "/") != 0)
        return UT_String();
    std::lock_guard<std::mutex> lock(g_mutex);
    // Another playback folder ends the old server, and addresses already given out stop working.
    if (g_server && g_server->Root() != root)
        g_server.reset();
    if (!g_server) {
        auto server = std::make_unique<Server>(root, NewToken());
        if (!server->Start()) {
            qCWarning(lcMedia) << "The quick-playback server cannot listen on 127.0.0.1:" << strerror(errno);
            return UT_String();
        }
        // Stored only once started; after a failure g_server stays empty and the next call tries
        // again.
        g_server = std::move(server);
    }
    return UT_String(QString::fromStdString(g_server->Address(path.substr(root.size() + 1))));
}

void MMX_SwfPlaybackServer::Stop()
{
    // The server's thread does not take this mutex, so joining it under the lock cannot deadlock.
    // A later AddressOf starts a new server with a new token.
    std::lock_guard<std::mutex> lock(g_mutex);
    g_server.reset();
}
