#pragma once
// The start-page tests run on a resource folder of their own (see
// NewProjectFiles): the shipped start-page form, pictures and presets, and a
// tutorials file each test writes; tutorial targets live in the tutorials
// folder that this resource folder implies. A recording xdg-open stands
// first on PATH for the tests that open addresses and files.

#include "app/startup/NewProjectTestSupport.h"

#include "app/startup/SU_Tutorial.h"
#include "core/settings/RM_CoreResource.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>

#include <string>

class StartPageFiles : public NewProjectFiles {
public:
    StartPageFiles()
    {
        QDir().mkpath(Res("icons"));
        Copy(Shipped("forms/SU_ProjectWizard.ui"), Res("forms/SU_ProjectWizard.ui"));
        Copy(Shipped("vzs_projectwizard.png"), Res("vzs_projectwizard.png"));
        for (const char* name : {"elearning_off_icon.png", "elearning_on_icon.png", "forum_off_icon.png",
                                 "forum_on_icon.png", "leftArrow.png", "rightArrow.png"})
            Copy(Shipped(QStringLiteral("icons/") + name), Res(QStringLiteral("icons/") + name));
        UseShippedPresets();
        QDir().mkpath(Tutorials());
    }
    ~StartPageFiles() { QDir(Tutorials()).removeRecursively(); }

    static QString Tutorials() { return RM_CoreResource::RM_TutorialPath().ToQString(); }
    void WriteTutorials(const QString& xml) const { WriteText(Res("vzs_tutorials.xml"), xml); }
    // A tutorials file of n English web entries "T0".."Tn-1".
    void WriteWebTutorials(int n) const
    {
        QString xml = "<tutorials>";
        for (int i = 0; i < n; ++i)
            xml += QString("<tutorial><caption>T%1</caption><target>https://example.com/%1</target></tutorial>").arg(i);
        WriteTutorials(xml + "</tutorials>");
    }
    static void WriteText(const QString& path, const QString& text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(text.toUtf8());
    }
};

// A recording xdg-open first on PATH for the test's life. The platform
// services remember the launcher they found first, so the stand-in's folder
// is the same for the whole program; each use starts the record afresh.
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
