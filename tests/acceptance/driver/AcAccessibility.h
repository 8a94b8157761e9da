#pragma once
// The program's accessibility tree over the accessibility bus (AT-SPI), as a
// screen reader reads it: names, roles, states, extents and texts.
#include "acceptance/driver/AcDriver.h"

#include <QDBusConnection>

class AcAccessibility {
public:
    // sessionBus: the address of the session's own bus.
    explicit AcAccessibility(const QString& sessionBus);
    ~AcAccessibility();
    bool Connected();

    QList<AcNode> Applications();
    QList<AcNode> Children(const AcNode& node);
    AcNode Read(const QString& bus, const QString& path, bool withExtents);
    QList<AcNode> FindAll(const AcQuery& query, const AcNode& within, int limit = -1);
    QString Text(const AcNode& node);

private:
    QDBusMessage Call(const QString& bus, const QString& path, const QString& interface, const QString& method,
                      const QList<QVariant>& args = {});
    void Walk(const AcNode& node, const AcQuery& query, QList<AcNode>& out, int limit, int depth);
    QString m_session;
    QString m_sessionName, m_a11yName;
    bool m_connected = false;
};
