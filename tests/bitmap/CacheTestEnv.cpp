#include "CacheTestEnv.h"

#include "core/UT_Cache.h"
#include "support/TempDir.h"

#include <QtGlobal>
#include <gtest/gtest.h>

namespace {
TestTempDir* g_dir = nullptr;
std::vector<std::string> g_warnings;
std::vector<std::string> g_debug;

void messages(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_debug.push_back(text.toStdString());
}

class CacheEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        g_dir = new TestTempDir;
        UT_Cache::SetTemporaryFolder(UT_String(g_dir->path()));
        UT_Cache::SetOtherInstanceTest([] { return false; });
        UT_Cache::SetWarningHandler([](const UT_String& text) { g_warnings.push_back(text.utf8()); });
        qInstallMessageHandler(messages);
    }
    void TearDown() override
    {
        qInstallMessageHandler(nullptr);
        delete g_dir;
        g_dir = nullptr;
    }
};

[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new CacheEnvironment);
} // namespace

std::string cachetest::Folder() { return g_dir ? g_dir->path() : std::string(); }
std::vector<std::string>& cachetest::Warnings() { return g_warnings; }
std::vector<std::string>& cachetest::DebugLines() { return g_debug; }
void cachetest::Clear()
{
    g_warnings.clear();
    g_debug.clear();
}
