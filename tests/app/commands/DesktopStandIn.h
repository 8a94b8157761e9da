#pragma once
// A recording xdg-open first on PATH: what the program hands the desktop is
// written to a file, one argument a line. The platform services remember the
// launcher they found first, so one stand-in serves the whole test program;
// each user starts its record afresh with Begin().
#include "support/TempDir.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

class DesktopStandIn {
public:
    static DesktopStandIn& Instance()
    {
        static DesktopStandIn standIn;
        return standIn;
    }
    // Puts the stand-in first on PATH and empties the record.
    void Begin()
    {
        QFile::remove(m_record);
        m_oldPath = qgetenv("PATH");
        qputenv("PATH", QByteArray::fromStdString(m_dir.path()) + ":" + m_oldPath);
    }
    void End() { qputenv("PATH", m_oldPath); }
    QStringList Recorded() const
    {
        QFile f(m_record);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private:
    DesktopStandIn()
    {
        m_record = QString::fromStdString(m_dir.file("opened.txt"));
        QFile f(QString::fromStdString(m_dir.file("xdg-open")));
        if (f.open(QIODevice::WriteOnly)) {
            f.write(("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + m_record.toStdString() + "'\n").c_str());
            f.close();
            f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
        }
    }
    TestTempDir m_dir;
    QString m_record;
    QByteArray m_oldPath;
};
