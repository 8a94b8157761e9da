// The web-message cache index "wmessagesinfo.xml" as the provider reads it at
// start-up, beside a cache folder holding a current and an expired message
// and, outside the folder, a message that must never be read. What was taken
// is used as the widgets use it (the shown message per context), written
// back at quit and read again to the same messages in the same order.
//
// Input: the index's bytes (paths under another process's private folder
// are moved to this one's).
#include "FuzzSupport.h"

#include "gui/dialogs/WM_AppContext.h"
#include "webmessages/WM_MessageProvider.h"

#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// The text goes to stderr because stdout is sent to /dev/null. abort() makes libFuzzer treat the
// input as a crash and keep it.
[[noreturn]] void fault(const char* what)
{
    std::fprintf(stderr, "web message cache: %s\n", what);
    std::abort();
}

// Fixed answers except for the folder, which must be set before the context is attached. The
// object lives on the test function's stack, so the provider is closed before that function
// returns.
class Context : public WM_AppContext {
public:
    QString folder;
    QString getWebAppID() const override { return QStringLiteral("1"); }
    QString getAppVersion() const override { return QStringLiteral("1"); }
    QString getAppBuildNumber() const override { return QStringLiteral("1"); }
    QString getWMResourcesFolder() const override { return QString(); }
    QString getWMResourcesSubFolder() const override { return QString(); }
    QString getPersistentPrefFolder() const override { return folder; }
    void openWebSite(const QString&) const override {}
};

// A reply with one item and one rectangular area, 0,0 to 4,4, which the test function later hits
// at (2, 2). An empty expiration gives an empty element, a message without an end date.
std::string reply(int id, const char* expiration)
{
    return "<m><result>1</result><item><id>" + std::to_string(id) + "</id><expiration>" + expiration +
           "</expiration><source>https://127.0.0.1/i.png</source><map><area shape=\"rect\" href=\"h\" alt=\"a\">0,0,4,4"
           "</area></map></item></m>";
}

std::string png()
{
    QImage image(6, 4, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels; filling it makes the PNG the same at each run.
    image.fill(Qt::red);
    const QString path = QString::fromStdString(vzfuzz::Root()) + QStringLiteral("/seed.png");
    image.save(path, "PNG");
    return vzfuzz::ReadFile(path.toStdString());
}

// The persistent folder with its cache files (not the index) and the
// planted message outside it.
std::string prepare()
{
    const std::string folder = vzfuzz::FreshFolder("wmpersist");
    const std::string cache = folder + "/wmessage";
    QDir().mkpath(QString::fromStdString(cache));
    // Message numbers differ from file numbers so that a check can tell which file was read:
    // message0 holds 12 (far expiry), message1 holds 13 (expired), message2 holds 14 (no date).
    // Only image0.png exists in the cache.
    vzfuzz::WriteFile(cache + "/message0.wmi", reply(12, "2999-01-01"));
    vzfuzz::WriteFile(cache + "/image0.png", png());
    vzfuzz::WriteFile(cache + "/message1.wmi", reply(13, "2001-01-01"));
    vzfuzz::WriteFile(cache + "/message2.wmi", reply(14, ""));
    // Number 999 appears in this folder and nowhere in the cache, so finding it among the loaded
    // ids proves that a path led out of the cache. It has a picture too, so a missing image cannot
    // be what keeps it out.
    const std::string outside = vzfuzz::FreshFolder("wmoutside");
    vzfuzz::WriteFile(outside + "/message0.wmi", reply(999, ""));
    vzfuzz::WriteFile(outside + "/image0.png", png());
    return folder;
}

// A snapshot that can be compared with ==. The map sorts the contexts, so the order in which the
// provider lists them does not matter, while the order of the ids within a context does.
std::map<int, QList<int>> loaded(const WM_MessageProvider& provider)
{
    std::map<int, QList<int>> ids;
    for (int context : provider.loadedContexts())
        ids[context] = provider.loadedIds(context);
    return ids;
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    const std::string cache = vzfuzz::Root() + "/wmpersist/wmessage/";
    const std::string outside = vzfuzz::Root() + "/wmoutside/";
    // The first index is a normal one, with absolute and relative names. The second tries to leave
    // the cache by an absolute path and by "..", and has a context that is no number. The third
    // has a bad date, extreme context numbers, a nested element and an image path outside the
    // cache. The last is cut off inside a tag.
    return {
        "<!DOCTYPE WebMessages>\n<Messages lastUpdate=\"2026-12-17T02:12:55\">\n"
        "  <message context=\"1\" file=\"" + cache + "message0.wmi\" imageFile=\"" + cache + "image0.png\"/>\n"
        "  <message context=\"1\" file=\"" + cache + "message1.wmi\" imageFile=\"" + cache + "image1.png\"/>\n"
        "  <message context=\"2\" file=\"message2.wmi\" imageFile=\"image0.png\"/>\n</Messages>\n",
        "<Messages lastUpdate=\"\"><message context=\"1\" file=\"" + outside + "message0.wmi\" imageFile=\"" + outside +
            "image0.png\"/><message context=\"3\" file=\"../wmoutside/message0.wmi\" imageFile=\"image0.png\"/>"
            "<message context=\"x\" file=\"message0.wmi\" imageFile=\"image0.png\"/></Messages>",
        "<Messages lastUpdate=\"garbage\"><message context=\"-7\" file=\"./message0.wmi\" imageFile=\"" + cache +
            "../wmessage/image0.png\"/><deeper><message context=\"2147483647\" file=\"message2.wmi\" "
            "imageFile=\"/etc/passwd\"/></deeper></Messages>",
        "<Messages",
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Check lines go to standard output; a fuzzing run has no use for them.
    static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;

    Context context;
    context.folder = QString::fromStdString(prepare());
    // Written after prepare(), which creates the wmessage folder it goes into.
    vzfuzz::WriteFile(context.folder.toStdString() + "/wmessage/wmessagesinfo.xml",
                      vzfuzz::Relocate(std::string(reinterpret_cast<const char*>(data), size)));

    // The context is attached before the instance is asked for and loaded; the restart further
    // down repeats the same order.
    WM_MessageProvider::attachAppContext(&context);
    WM_MessageProvider* provider = WM_MessageProvider::instance();
    provider->loadSavedMessages();
    const std::map<int, QList<int>> first = loaded(*provider);
    for (const auto& [id, list] : first) {
        for (int number : list) {
            // The last check would catch 999 and 13 as well; testing them first gives each its own
            // message.
            if (number == 999)
                fault("a message outside the cache folder was read");
            if (number == 13)
                fault("an expired message was kept");
            if (number != 12 && number != 14)
                fault("a message the cache never held");
        }
        WM_WebMessage shown;
        // getCurrentMessage comes first in the condition because it fills shown, which isValid
        // then reads. A context with an empty list may show nothing.
        if (!list.isEmpty() && (!provider->getCurrentMessage(id, shown) || !shown.info()->isValid()))
            fault("a context with messages shows none");
        if (!list.isEmpty()) {
            QString href, alt;
            shown.info()->imageMap().test(QPoint(2, 2), href, alt);
            (void)shown.image()->toImage();
        }
    }
    // Taken before close(), since the provider is fetched anew after it. The text stops at whole
    // seconds, so a lost fraction of a second is no difference, and an invalid date becomes an
    // empty string that compares equal to another invalid one.
    const QString when = provider->lastUpdate().isValid()
                             ? provider->lastUpdate().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                             : QString();

    // Quit and start again: the same messages, in the same order.
    WM_MessageProvider::close();
    WM_MessageProvider::attachAppContext(&context);
    provider = WM_MessageProvider::instance();
    provider->loadSavedMessages();
    std::map<int, QList<int>> again = loaded(*provider);
    // Contexts without messages are dropped from both sides, so {1: [12], 2: []} before the
    // restart matches {1: [12]} after it.
    std::map<int, QList<int>> expected;
    for (const auto& [id, list] : first)
        if (!list.isEmpty())
            expected[id] = list;
    // erase() returns the following entry, so the iterator moves on either way and never refers to
    // a removed one.
    for (auto it = again.begin(); it != again.end();)
        it = it->second.isEmpty() ? again.erase(it) : std::next(it);
    if (again != expected)
        fault("the rewritten cache reads back to other messages");
    const QString whenAgain = provider->lastUpdate().isValid()
                                  ? provider->lastUpdate().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                                  : QString();
    // The dates are compared only if the first load produced at least one context, even one with
    // an empty list.
    if (!first.empty() && whenAgain != when)
        fault("the last refresh changed across a quit");
    // Closed while context still exists, so the next input starts with a new context and a new
    // load.
    WM_MessageProvider::close();
    return 0;
}
