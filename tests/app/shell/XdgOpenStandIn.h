#pragma once
// A recording xdg-open first on PATH for a test's life: what the desktop was
// asked to open, one argument a line. The platform services remember the
// launchers they found first (one for web pages, one for documents), so
// every test of a program shares the one stand-in; each use starts the
// record afresh.

#include "support/TempDir.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

class XdgOpenStandIn {
public:
    XdgOpenStandIn()
    {
        static TestTempDir folder;
        m_record = QString::fromStdString(folder.file("opened.txt"));
        QFile::remove(m_record);
        const QString launcher = QString::fromStdString(folder.file("xdg-open"));
        if (!QFile::exists(launcher)) {
            QFile f(launcher);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + m_record.toStdString() + "'\n").c_str());
            f.close();
            f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
        }
        m_oldPath = qgetenv("PATH");
        qputenv("PATH", QByteArray::fromStdString(folder.path()) + ":" + m_oldPath);
    }
    ~XdgOpenStandIn() { qputenv("PATH", m_oldPath); }
    XdgOpenStandIn(const XdgOpenStandIn&) = delete;
    XdgOpenStandIn& operator=(const XdgOpenStandIn&) = delete;

    QStringList Recorded() const
    {
        QFile f(m_record);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private:
    QString m_record;
    QByteArray m_oldPath;
};
