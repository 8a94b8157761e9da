/*
 * Sets up the shared state for the whole test run: a temporary cache folder, a recording message
 * handler and a Qt handler that collects log text. Tests read these through the cachetest
 * functions, and what is collected piles up across tests until Clear is called.
 */
#include "CacheTestEnv.h"

#include "core/cache/UT_Cache.h"
#include "core/cache/UT_InstanceFile.h"
#include "core/settings/UT_MessageHandler.h"
#include "support/TempDir.h"

#include <QLoggingCategory>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace {
TestTempDir* g_dir = nullptr;
std::vector<std::string> g_warnings;
UT_RecordingMessageHandler* g_handler = nullptr;
std::vector<std::string> g_debug;

// Keeps text of every type and category, not just the cache's traces.
void messages(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_debug.push_back(text.toStdString());
}

class CacheEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        g_dir = new TestTempDir;
        UT_TempFolder::SetOverride(UT_String(g_dir->path() + "/temporary"));
        g_handler = new UT_RecordingMessageHandler;
        UT_SetMessageHandler(g_handler);
        // The caches' traces are what several tests read.
        QLoggingCategory::setFilterRules(QStringLiteral("vz.cache.debug=true"));
        qInstallMessageHandler(messages);
    }
    void TearDown() override
    {
        qInstallMessageHandler(nullptr);
        QLoggingCategory::setFilterRules(QString());
        // Detached before the delete, so no message can reach a freed handler.
        UT_SetMessageHandler(nullptr);
        delete g_handler;
        g_handler = nullptr;
        UT_TempFolder::SetOverride(UT_String());
        delete g_dir;
        g_dir = nullptr;
    }
};

// Registered during static initialisation, before the tests run; googletest owns the environment
// and deletes it.
[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new CacheEnvironment);
} // namespace

std::string cachetest::Folder() { return g_dir ? g_dir->path() : std::string(); }
std::vector<std::string>& cachetest::Warnings()
{
    // Rebuilt from the handler's records on each call, so a reference kept from an earlier call
    // sees the new contents.
    g_warnings.clear();
    if (g_handler)
        for (const UT_RecordingMessageHandler::Record& r : g_handler->records)
            if (r.type == UT_MessageHandler::kWarning)
                g_warnings.push_back(r.text.utf8());
    return g_warnings;
}
std::vector<std::string>& cachetest::DebugLines() { return g_debug; }
void cachetest::Clear()
{
    g_warnings.clear();
    // Without this the next Warnings call would bring the old warnings back.
    if (g_handler)
        g_handler->records.clear();
    g_debug.clear();
}
