#pragma once
// The process-wide owner of web messages. The application starts it once at
// start-up with its context (init) and closes it at quit (close). In between
// it holds, per context, the known messages (read from the disk cache or
// fetched through its loader), asks the server again only at start-up and
// only when the refresh interval has passed since the last ask, follows each
// fetch from description to image, drops what is invalid, expired or already
// known, answers which message a context shows now (the greatest number
// wins; the default message from the resources without any) and tells the
// listeners of a context when one of its messages has arrived.
//
// The first server error stops all server traffic for the rest of the
// process; the messages already known stay. Nothing here is ever shown to
// the user: diagnostics are console lines (WM_Check.h).
//
// The static side: the application context, the one configuration (read on
// first use, contexts without a default message pruned) and the lookup of
// resource files, where the product-and-language sub-folder overrides the
// shared folder file by file and names never leave the resource folders.
//
// Disk cache (WM_MessageCache.cpp): the folder "wmessage" of the context's
// persistent folder holds message<k>.wmi (the description's exact bytes),
// image<k>.png and the index "wmessagesinfo.xml":
//   <!DOCTYPE WebMessages>
//   <Messages lastUpdate="2026-12-17T02:12:55">
//     <message context="1" file="/abs/message0.wmi" imageFile="/abs/image0.png"/>
//   </Messages>
// written context by context in ascending id, each context's messages in
// arrival order. Reading takes an entry only when both its files are named
// message<k>.wmi and image<k>.png and lie directly in the cache folder (no
// link): anything else the index names is skipped with a check line.
//
// Locks: three recursive mutexes, always taken in the order messages,
// listeners, pending. Everything runs on the GUI thread.

#include "webmessages/WM_MessageLoader.h"
#include "webmessages/WM_WebMessage.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>

#include <map>

class WM_AppContext;
class WM_Config;

// Told when a message of its context has arrived. The message stays the
// provider's: a listener copies what it keeps. Called with the provider's
// locks held.
class WM_MsgListener {
public:
    virtual void OnMessageReady(WM_WebMessage* message) = 0;

protected:
    ~WM_MsgListener() = default;
};

class WM_MessageProvider : public QObject {
    Q_OBJECT
public:
    // The provider, created on first call.
    static WM_MessageProvider* instance();
    // The provider when there is one (never creates it).
    static WM_MessageProvider* existing() { return _instance; }
    // Start: keeps the context (not owned), reads the cache of the previous
    // run, then refreshes when update is true (the "ShowWebMessage"
    // preference).
    static void init(const WM_AppContext* appContext, bool update);
    // Quit: writes the cache, destroys the provider and the configuration
    // and forgets the context.
    static void close();

    // The configuration, created on first use from "wmessageconfig.xml"
    // found by getResourceFilePath, then pruned: a context whose default
    // message file is in neither resource folder is removed.
    static WM_Config* config();
    // Absolute path of a resource file, sub-folder first; empty when there is
    // none. Names are confined to the resource folders: an absolute name or
    // one whose ".." leaves the folder finds nothing.
    static QString getResourceFilePath(const QString& name);
    // Whether the (pruned) configuration has a context with this id.
    static bool isSupportedContext(int id);
    // The context given at start-up; null (after a failed check) without one.
    static const WM_AppContext* appContext();

    // The first and last steps of init and close, for the parts that need
    // only the context and the configuration.
    static void attachAppContext(const WM_AppContext* context);
    // The configuration is deleted and the context forgotten; a later
    // config() reads the file again.
    static void forgetConfig();

    // The message a context shows now: the loaded one with the greatest
    // number (the earliest of equal ones), else the default message. False,
    // out unchanged, without an application context.
    bool getCurrentMessage(int context, WM_WebMessage& out);
    // The context's default message from the resources; an empty message
    // (null picture) when it is missing or the context is unknown.
    WM_WebMessage loadDefaultMessage(int context) const;

    // Appends a listener to a context's list (a widget registers itself when
    // built); unregisterListener takes the first occurrence out of every list.
    void registerListener(int context, WM_MsgListener* listener);
    void unregisterListener(WM_MsgListener* listener);

    // Asks the server for every context's message when the refresh interval
    // has passed since the last ask (or none is known).
    void updateRegistredMessage();

    // The disk cache: replace the loaded messages with the cache's content
    // (dropping expired and invalid ones) and read the last refresh time;
    // rewrite the cache from the loaded messages.
    void loadSavedMessages();
    void storeSavedMessages() const;
    // Drops null, expired and invalid loaded messages (context entries stay).
    void clearLoadedMessages();
    void cleanupLoadedMessages();

    // Stops all traffic with the server for good.
    void closeServerConnection();

    // What the provider holds (tests and diagnostics).
    WM_MessageLoader& loader() { return _loader; }
    const QDateTime& lastUpdate() const { return _lastUpdate; }
    void setLastUpdate(const QDateTime& when) { _lastUpdate = when; }
    bool isServerClosed() const { return _serverClosed; }
    int pendingCount() const;
    // The numbers of a context's loaded messages in arrival order; contexts
    // that have an entry (possibly empty).
    QList<int> loadedIds(int context) const;
    QList<int> loadedContexts() const;
    // Takes ownership; appended as if it had arrived (tests of the cache).
    void addLoadedMessage(int context, WM_WebMessage* message);
    int listenerCount(int context) const;

protected slots:
    void onMessageDataReady(int reqID);
    void onMessageImageReady(int reqID);
    void onError(WM_Error err);

private:
    WM_MessageProvider();
    ~WM_MessageProvider() override;

    struct Pending {
        int context = 0;
        WM_WebMessage* message = nullptr;
    };
    // The request's entry, taken off the pending list, when its message is
    // valid and current; an invalid or expired one is dropped (reported when
    // asked).
    bool takeReply(int reqID, bool reportInvalid, Pending& entry);

    static WM_MessageProvider* _instance;
    static WM_Config* _config;
    static const WM_AppContext* _appContext;

    std::map<int, QList<WM_MsgListener*>> _listeners;
    std::map<int, QList<WM_WebMessage*>> _loadedMessages;
    std::map<int, Pending> _pendingMessage;
    WM_MessageLoader _loader;
    bool _serverClosed = false;
    QDateTime _lastUpdate;
    mutable QRecursiveMutex _messagesMutex;
    mutable QRecursiveMutex _listenersMutex;
    mutable QRecursiveMutex _pendingMutex;
};
