/*
 * Gives each preference test its own user and machine store paths, plus helpers that read and
 * write the files directly, past the store's own code.
 */
#pragma once
// Points the preference store at a temporary folder for one test.
#include "core/settings/PL_UserSettings.h"
#include "support/TempDir.h"
#include "test_ConfigSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes the framework skip the test body.
        ASSERT_TRUE(tmp.isValid());
        EnsureTestCoreConfig();
        // The machine folder does not exist: it cannot be written.
        UserSettings::SetStoreFolders(tmp.file("user"), tmp.file("machine"));
    }
    void TearDown() override { UserSettings::SetStoreFolders("", ""); }

    std::string UserFile() const { return tmp.file("user") + "/" + UserSettings::StoreFileName(); }
    std::string MachineFile() const { return tmp.file("machine") + "/" + UserSettings::StoreFileName(); }

    static QJsonObject ReadJson(const std::string& path)
    {
        QFile f(QString::fromStdString(path));
        if (!f.open(QIODevice::ReadOnly))
            return QJsonObject();
        // Text that does not parse, or is not an object, gives an empty object, just like a file
        // that cannot be opened.
        return QJsonDocument::fromJson(f.readAll()).object();
    }
    static void WriteText(const std::string& path, const QByteArray& text)
    {
        // The fixture names the user folder without creating it, so a file planted before the
        // first write needs this.
        QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    TestTempDir tmp;
};
