/*
 * Runs a callback when video nodes appear in or vanish from a folder. The constructor sets up an
 * inotify watch and a stop pipe, then starts one thread; run() polls both descriptors and turns a
 * batch of events into at most one callback. A byte in the pipe is how the destructor ends that
 * thread, and the descriptors are closed only after it has been joined.
 */
#include "IMAQT_DeviceWatch.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

IMAQT_DeviceWatch::IMAQT_DeviceWatch(std::string folder, std::function<void()> onChange)
    : m_onChange(std::move(onChange))
{
    // Non-blocking, because run() reads until the queue is empty; a blocking read there would wait
    // for the next event and miss the stop pipe.
    m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify < 0)
        return;
    m_watch = inotify_add_watch(m_inotify, folder.c_str(), IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_FROM |
                                                               IN_MOVED_TO);
    if (m_watch < 0 || pipe2(m_stop, O_CLOEXEC) != 0) {
        // Without a stop pipe the thread could not be ended, so none is started and isWatching()
        // is false.
        m_watch = -1;
        return;
    }
    m_thread = std::thread(&IMAQT_DeviceWatch::run, this);
}

IMAQT_DeviceWatch::~IMAQT_DeviceWatch()
{
    if (m_thread.joinable()) {
        const char stop = 1;
        while (write(m_stop[1], &stop, 1) < 0 && errno == EINTR) {
        }
        m_thread.join();
    }
    for (int fd : {m_stop[0], m_stop[1], m_inotify})
        if (fd >= 0)
            close(fd);
}

void IMAQT_DeviceWatch::run()
{
    // Events come in batches (a node and its permissions): one
    // re-enumeration per batch that names a video node.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{m_inotify, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        bool connected = false;
        bool disconnected = false;
        for (;;) {
            const ssize_t got = read(m_inotify, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
                inotify_event event;
                std::memcpy(&event, buffer + at, sizeof event);
                const char* name = buffer + at + sizeof(inotify_event);
                const bool video = event.len > 0 && at + ssize_t(sizeof(inotify_event) + event.len) <= got &&
                                   std::strncmp(name, "video", 5) == 0;
                if (video) {
                    if (event.mask & (IN_DELETE | IN_MOVED_FROM))
                        disconnected = true;
                    else
                        connected = true;
                }
                // The header is 16 bytes and len counts the padded name: "video0" padded to 16
                // moves at on by 32.
                at += ssize_t(sizeof(inotify_event) + event.len);
            }
        }
        // A batch with both kinds runs the callback once.
        if (connected)
            deviceConnected();
        else if (disconnected)
            deviceDisconnected();
    }
}
