#pragma once
// The start-page tests run on a resource folder of their own (see
// NewProjectFiles): the shipped start-page form, pictures and presets, and a
// tutorials file each test writes; tutorial targets live in the tutorials
// folder that this resource folder implies. A recording xdg-open stands
// first on PATH for the tests that open addresses and files.

#include "app/shell/XdgOpenStandIn.h"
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
