/*
 * Reads the accessibility tree through D-Bus calls and turns the replies into AcNode snapshots.
 * Connected() asks the session bus for the address of the accessibility bus and opens a second
 * connection there, which the other calls then use by name. FindAll() picks the starting points,
 * Walk() searches below them level by level with overlapping calls, and Read() fetches the full
 * details of a match. Failed calls yield empty lists, invalid nodes or unset fields, so callers
 * check IsValid() rather than an error.
 */
#include "acceptance/driver/AcAccessibility.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <atomic>

namespace {

const char* const kAccessible = "org.a11y.atspi.Accessible";
const char* const kRegistry = "org.a11y.atspi.Registry";
const char* const kRoot = "/org/a11y/atspi/accessible/root";
const int kTimeout = 5000;

// The state bits a journey reads.
enum : int { kChecked = 4, kEnabled = 8, kFocused = 12, kSensitive = 24, kShowing = 25 };

// With bits 8 and 24 set, states is 0x1000100: Enabled() holds, while Showing(), which needs bit
// 25, does not.
bool Bit(quint64 states, int bit) { return (states >> bit) & 1u; }

// Unpacks an array of (bus name, object path) structures. The begin, read and end calls must
// follow the nesting of the reply exactly, because QDBusArgument is read as a stream.
QList<QPair<QString, QString>> References(const QVariant& value)
{
    QList<QPair<QString, QString>> out;
    const QDBusArgument arg = value.value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        QString bus;
        QDBusObjectPath path;
        arg.beginStructure();
        arg >> bus >> path;
        arg.endStructure();
        out << qMakePair(bus, path.path());
    }
    arg.endArray();
    return out;
}

} // namespace

bool AcNode::Enabled() const { return Bit(states, kEnabled) && Bit(states, kSensitive); }
bool AcNode::Showing() const { return Bit(states, kShowing); }
bool AcNode::Focused() const { return Bit(states, kFocused); }
bool AcNode::Checked() const { return Bit(states, kChecked); }

// Qt keeps D-Bus connections in a process-wide table by name, and connecting under a used name
// returns the existing connection. The serial keeps instances apart: the first gets ac-session-1
// and ac-a11y-1, the second ac-session-2 and ac-a11y-2.
AcAccessibility::AcAccessibility(const QString& sessionBus) : m_session(sessionBus)
{
    static std::atomic<int> serial{0};
    const int n = ++serial;
    m_sessionName = QStringLiteral("ac-session-%1").arg(n);
    m_a11yName = QStringLiteral("ac-a11y-%1").arg(n);
}

AcAccessibility::~AcAccessibility()
{
    // A failed attempt has already dropped this name in Connected(), so it is released here only
    // after a success.
    if (m_connected)
        QDBusConnection::disconnectFromBus(m_a11yName);
    QDBusConnection::disconnectFromBus(m_sessionName);
}

// Connects on first need and returns at once after a success. A failure is not remembered, so the
// next call tries again; each request on the bus may block for up to kTimeout milliseconds.
bool AcAccessibility::Connected()
{
    if (m_connected)
        return true;
    QDBusConnection session = QDBusConnection::connectToBus(m_session, m_sessionName);
    if (!session.isConnected())
        return false;
    // The accessibility bus is started on demand by the session bus.
    QDBusMessage ask = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
    const QDBusMessage reply = session.call(ask, QDBus::Block, kTimeout);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    const QString address = reply.arguments().first().toString();
    QDBusConnection a11y = QDBusConnection::connectToBus(address, m_a11yName);
    if (!a11y.isConnected()) {
        QDBusConnection::disconnectFromBus(m_a11yName);
        return false;
    }
    m_connected = true;
    return true;
}

// Blocks for the reply. Errors and timeouts come back as a message of another type than
// ReplyMessage, which is why callers test the type before touching the arguments. Connected() must
// have succeeded first, since the connection is looked up by name and not opened here.
QDBusMessage AcAccessibility::Call(const QString& bus, const QString& path, const QString& interface,
                                   const QString& method, const QList<QVariant>& args)
{
    QDBusMessage message = QDBusMessage::createMethodCall(bus, path, interface, method);
    message.setArguments(args);
    return QDBusConnection(m_a11yName).call(message, QDBus::Block, kTimeout);
}

QList<AcNode> AcAccessibility::Applications()
{
    QList<AcNode> out;
    if (!Connected())
        return out;
    const QDBusMessage reply = Call(kRegistry, kRoot, kAccessible, "GetChildren");
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return out;
    for (const auto& [bus, path] : References(reply.arguments().first())) {
        AcNode app = Read(bus, path, false);
        if (app.IsValid())
            out << app;
    }
    return out;
}

// Direct children only, hidden ones included, read one after another without extents or
// description.
QList<AcNode> AcAccessibility::Children(const AcNode& node)
{
    QList<AcNode> out;
    const QDBusMessage reply = Call(node.bus, node.path, kAccessible, "GetChildren");
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return out;
    for (const auto& [bus, path] : References(reply.arguments().first())) {
        AcNode child = Read(bus, path, false);
        if (child.IsValid())
            out << child;
    }
    return out;
}

AcNode AcAccessibility::Read(const QString& bus, const QString& path, bool withExtents)
{
    AcNode node;
    if (bus.isEmpty() || path.isEmpty() || path == QLatin1String("/org/a11y/atspi/null"))
        return node;
    const QDBusMessage name = Call(bus, path, "org.freedesktop.DBus.Properties", "Get",
                                   {QString::fromLatin1(kAccessible), QStringLiteral("Name")});
    // The name decides whether the object counts as present: bus and path are filled in only after
    // it answered, so IsValid() is false for one that has gone. Role, states and extents may fail
    // singly and keep their defaults.
    if (name.type() != QDBusMessage::ReplyMessage || name.arguments().isEmpty())
        return node;
    node.bus = bus;
    node.path = path;
    node.name = name.arguments().first().value<QDBusVariant>().variant().toString();
    const QDBusMessage role = Call(bus, path, kAccessible, "GetRoleName");
    if (role.type() == QDBusMessage::ReplyMessage && !role.arguments().isEmpty())
        node.role = role.arguments().first().toString();
    const QDBusMessage state = Call(bus, path, kAccessible, "GetState");
    if (state.type() == QDBusMessage::ReplyMessage && !state.arguments().isEmpty()) {
        // The state set arrives as 32-bit words, lowest first: {0x100, 0x1} becomes 0x100000100,
        // that is bits 8 and 32.
        const QList<uint> words = qdbus_cast<QList<uint>>(state.arguments().first());
        if (words.size() > 0)
            node.states = words.at(0);
        if (words.size() > 1)
            node.states |= quint64(words.at(1)) << 32;
    }
    if (withExtents) {
        // Argument 0 asks for screen coordinates, the ones AcNode::rect holds and clicks use.
        const QDBusMessage extents = Call(bus, path, "org.a11y.atspi.Component", "GetExtents", {QVariant(uint(0))});
        if (extents.type() == QDBusMessage::ReplyMessage && !extents.arguments().isEmpty()) {
            const QDBusArgument arg = extents.arguments().first().value<QDBusArgument>();
            int x = 0, y = 0, w = 0, h = 0;
            arg.beginStructure();
            arg >> x >> y >> w >> h;
            arg.endStructure();
            node.rect = QRect(x, y, w, h);
        }
        const QDBusMessage description = Call(bus, path, "org.freedesktop.DBus.Properties", "Get",
                                              {QString::fromLatin1(kAccessible), QStringLiteral("Description")});
        if (description.type() == QDBusMessage::ReplyMessage && !description.arguments().isEmpty())
            node.description = description.arguments().first().value<QDBusVariant>().variant().toString();
    }
    return node;
}

// Appends matches below root to out; root itself is not tested. A negative limit means no limit,
// and matches already in out count towards it.
void AcAccessibility::Walk(const AcNode& root, const AcQuery& query, QList<AcNode>& out, int limit, int)
{
    // Breadth first, one level at a time, every call of a level in flight at
    // once: the program answers them in one go instead of one wake-up each.
    QDBusConnection bus(m_a11yName);
    QList<AcNode> level{root};
    // The depth bound ends the search even if objects refer back to each other.
    for (int depth = 0; depth < 60 && !level.isEmpty(); ++depth) {
        QList<QDBusPendingCall> childCalls;
        for (const AcNode& node : level)
            childCalls << bus.asyncCall(QDBusMessage::createMethodCall(node.bus, node.path, kAccessible, "GetChildren"),
                                        kTimeout);
        QList<QPair<QString, QString>> refs;
        // Replies are collected in the order of the calls, so matches on a level keep the tree's
        // order whichever answer comes first.
        for (QDBusPendingCall& call : childCalls) {
            call.waitForFinished();
            const QDBusMessage reply = call.reply();
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                refs += References(reply.arguments().first());
        }
        struct Pending {
            QString bus, path;
            QDBusPendingCall name, role, state;
        };
        QList<Pending> pending;
        for (const auto& [b, path] : refs) {
            if (path == QLatin1String("/org/a11y/atspi/null"))
                continue;
            QDBusMessage name = QDBusMessage::createMethodCall(b, path, "org.freedesktop.DBus.Properties", "Get");
            name.setArguments({QString::fromLatin1(kAccessible), QStringLiteral("Name")});
            pending.append({b, path, bus.asyncCall(name, kTimeout),
                            bus.asyncCall(QDBusMessage::createMethodCall(b, path, kAccessible, "GetRoleName"), kTimeout),
                            bus.asyncCall(QDBusMessage::createMethodCall(b, path, kAccessible, "GetState"), kTimeout)});
        }
        QList<AcNode> next;
        for (Pending& p : pending) {
            p.name.waitForFinished();
            p.role.waitForFinished();
            p.state.waitForFinished();
            if (p.name.reply().type() != QDBusMessage::ReplyMessage || p.name.reply().arguments().isEmpty())
                continue;
            AcNode child;
            child.bus = p.bus;
            child.path = p.path;
            child.name = p.name.reply().arguments().first().value<QDBusVariant>().variant().toString();
            if (!p.role.reply().arguments().isEmpty())
                child.role = p.role.reply().arguments().first().toString();
            if (!p.state.reply().arguments().isEmpty()) {
                const QList<uint> words = qdbus_cast<QList<uint>>(p.state.reply().arguments().first());
                if (words.size() > 0)
                    child.states = words.at(0);
                if (words.size() > 1)
                    child.states |= quint64(words.at(1)) << 32;
            }
            // Skipping here also leaves the child out of the next level, so nothing below a hidden
            // object is searched when showingOnly is set.
            if (query.showingOnly && !child.Showing())
                continue;
            const bool roleOk = query.role.isEmpty() || child.role == query.role;
            bool nameOk = true;
            // A pattern takes precedence over a name and may match anywhere: "Save" as a pattern
            // finds "Save as", as a name it does not.
            if (!query.pattern.pattern().isEmpty())
                nameOk = query.pattern.match(child.name).hasMatch();
            else if (!query.name.isEmpty())
                nameOk = child.name == query.name;
            if (roleOk && nameOk) {
                // Extents and description cost further blocking calls, so they are fetched for
                // matches alone. Role, name and states are read afresh too.
                out << Read(child.bus, child.path, true);
                if (limit >= 0 && out.size() >= limit)
                    return;
            }
            // Matches are descended into as well, so a match inside another match is also found.
            next << child;
        }
        level = next;
    }
}

// A valid within confines the search to its descendants; otherwise the applications are searched
// in turn. They share out, so with limit 3 and two matches in the first application, the second
// stops after one.
QList<AcNode> AcAccessibility::FindAll(const AcQuery& query, const AcNode& within, int limit)
{
    QList<AcNode> out;
    if (within.IsValid()) {
        Walk(within, query, out, limit, 0);
        return out;
    }
    for (const AcNode& app : Applications()) {
        Walk(app, query, out, limit, 0);
        if (limit >= 0 && out.size() >= limit)
            break;
    }
    return out;
}

QString AcAccessibility::Text(const AcNode& node)
{
    // The range 0 to -1 covers the whole text. Objects that do not answer the Text interface fall
    // back to the name stored when the node was read.
    const QDBusMessage reply = Call(node.bus, node.path, "org.a11y.atspi.Text", "GetText", {QVariant(0), QVariant(-1)});
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        return reply.arguments().first().toString();
    return node.name;
}
