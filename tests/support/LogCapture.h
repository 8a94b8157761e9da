#pragma once
// What the program logs through Qt's message handler while a LogCapture
// lives, with the given logging rules on (the program's own diagnostics are
// off by default): e.g. LogCapture log("vz.startup.debug=true"). The
// previous handler comes back after the last one ends; rules set here are
// cleared. Captures nest: the latest one living takes the messages.
#include <QList>
#include <QLoggingCategory>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <string>

class LogCapture {
public:
    struct Line {
        QtMsgType type;
        QString category;
        QString text;
    };

    explicit LogCapture(const QString& rules = QString()) : m_rules(rules)
    {
        QMutexLocker lock(&Mutex());
        if (Living().isEmpty())
            Previous() = qInstallMessageHandler(&LogCapture::Collect);
        Living().append(this);
        ApplyRules();
    }
    ~LogCapture() { Stop(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Ends the capture early (the destructor does it otherwise).
    void Stop()
    {
        QMutexLocker lock(&Mutex());
        if (!Living().removeOne(this))
            return;
        if (Living().isEmpty())
            qInstallMessageHandler(Previous());
        ApplyRules();
    }

    QList<Line> Lines() const
    {
        QMutexLocker lock(&Mutex());
        return m_lines;
    }
    // The texts, one a line, each followed by a new line.
    std::string Text() const
    {
        std::string out;
        for (const Line& line : Lines())
            out += line.text.toStdString() + "\n";
        return out;
    }
    QStringList Texts() const
    {
        QStringList out;
        for (const Line& line : Lines())
            out << line.text;
        return out;
    }
    bool Contains(const QString& text) const
    {
        for (const Line& line : Lines())
            if (line.text.contains(text))
                return true;
        return false;
    }

private:
    static QMutex& Mutex()
    {
        static QMutex mutex;
        return mutex;
    }
    static QList<LogCapture*>& Living()
    {
        static QList<LogCapture*> living;
        return living;
    }
    static QtMessageHandler& Previous()
    {
        static QtMessageHandler previous = nullptr;
        return previous;
    }
    // The latest capture's rules are the ones in force.
    static void ApplyRules()
    {
        static QString applied;
        const QString wanted = Living().isEmpty() ? QString() : Living().constLast()->m_rules;
        if (wanted != applied) {
            applied = wanted;
            QLoggingCategory::setFilterRules(wanted);
        }
    }
    // Messages may come from other threads (the caches write from theirs).
    static void Collect(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        QMutexLocker lock(&Mutex());
        if (!Living().isEmpty())
            Living().constLast()->m_lines.append(
                {type, QString::fromLatin1(context.category ? context.category : ""), text});
    }

    QString m_rules;
    QList<Line> m_lines;
};
