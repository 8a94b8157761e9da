/*
 * Gives a harness its process-wide set-up and the helpers its inputs run on. LLVMFuzzerInitialize
 * calls Init, which makes the private folder, points the environment into it, creates the Qt
 * application and installs the configuration and message handlers; then it either writes the seeds
 * and exits or lets the inputs start. FreshFolder and Relocate build on g_root, so Init has to
 * come first. NewProject and Project share g_project, and SaveProject stores through the save log.
 */
#include "FuzzSupport.h"

#include "app/VZSCoreConfig.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/settings/UT_Config.h"
#include "core/cache/UT_InstanceFile.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDatabaseManager.h"
#include "document/storage/DB_ErrorLog.h"
#include "document/storage/DB_SaveLog.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vzfuzz {
namespace {

// Messages of damaged input are expected by the thousand: none is shown.
class SilentMessages : public UT_MessageHandler {
public:
    int HandleMessage(MessageType, const UT_String&, const UT_String&, const UT_String&, const UT_String&,
                      const UT_String&) override
    {
        return 1;
    }
    int AskSaveChange(bool, const UT_String&, const UT_String&) override { return 2; }
    int HandleAnnoyingMessage(MessageType, const UT_String&, bool& dontShowAgain) override
    {
        dontShowAgain = false;
        return 1;
    }
};

std::string g_root;
// Kept (reachable) at exit: statics it talks to in its destructor may be gone.
CAnimationSetObj* g_project = nullptr;

// Exit handler: the error_code form keeps a failed removal from throwing, which would end the
// process in std::terminate.
void removeRoot()
{
    std::error_code ec;
    if (!g_root.empty())
        fs::remove_all(g_root, ec);
}

// Puts a zero high byte after each character, so "/t" becomes 2F 00 74 00; right for ASCII only.
std::string utf16(const std::string& ascii)
{
    std::string out;
    for (char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

// Diagnostics the libraries print for each damaged file would drown the
// fuzzer's own output.
void quietQt(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

void writeSeeds(const std::string& folder)
{
    fs::create_directories(folder);
    const std::vector<std::string> seeds = FuzzSeeds();
    for (size_t i = 0; i < seeds.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/seed-%03zu", i);
        WriteFile(folder + name, seeds[i]);
    }
    std::fprintf(stderr, "%zu seeds written to %s\n", seeds.size(), folder.c_str());
}

} // namespace

const std::string& Root() { return g_root; }

void Init()
{
    static bool done = false;
    if (done)
        return;
    done = true;

    char root[32];
    // Zero padding and the modulo give eight digits for any process id: 1234 becomes
    // /tmp/vzfuzz-00001234, 20 characters.
    std::snprintf(root, sizeof root, "/tmp/vzfuzz-%08d", static_cast<int>(::getpid() % 100000000));
    g_root = root;
    std::error_code ec;
    // Process ids are reused, so a killed process may have left a folder of this name.
    fs::remove_all(g_root, ec);
    fs::create_directories(g_root + "/runtime");
    fs::permissions(g_root, fs::perms::owner_all, fs::perm_options::replace);
    fs::permissions(g_root + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
    // The environment has to be in place before the application is made: Qt picks its platform
    // plugin while that is constructed.
    setenv("XDG_CONFIG_HOME", (g_root + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (g_root + "/cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (g_root + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (g_root + "/runtime").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::atexit(removeRoot);

    qInstallMessageHandler(quietQt);
    // QCoreApplication keeps references to argc and argv, so both must live as long as the
    // application.
    static int argc = 1;
    static char arg0[] = "vzfuzz";
    static char* argv[] = {arg0, nullptr};
    static QCoreApplication* app =
        VzFuzzMakeApplication ? VzFuzzMakeApplication(argc, argv) : new QGuiApplication(argc, argv);
    (void)app;

    UT_Config<UT_ConfigCore>::Register(new VZSCoreConfig);
    UT_TempFolder::SetOverride(UT_String((g_root + "/temporary").c_str()));
    // Registered by address, so it has to outlive Init.
    static SilentMessages messages;
    UT_SetMessageHandler(&messages);
}

std::string FreshFolder(const std::string& name)
{
    const std::string path = g_root + "/" + name;
    std::error_code ec;
    fs::remove_all(path, ec);
    fs::create_directories(path);
    return path;
}

void CopyTree(const std::string& from, const std::string& to)
{
    // The fuzzer's timer signal can interrupt a copy (EINTR): try again.
    std::error_code ec;
    for (int attempt = 0; attempt < 20; ++attempt) {
        // A failed attempt can leave part of the tree, and fs::copy without an overwrite option
        // reports files that already exist as errors, so each attempt starts from nothing.
        fs::remove_all(to, ec);
        fs::copy(from, to, fs::copy_options::recursive, ec);
        if (!ec)
            return;
    }
    // Not a DB_Exception, so Guard lets it through: a fixture that cannot be copied is not
    // mistaken for damaged input.
    throw fs::filesystem_error("cannot copy the fixture", from, to, ec);
}

std::string Relocate(std::string bytes)
{
    static const std::string kPrefix = "/tmp/vzfuzz-";
    const std::string mine = g_root.substr(kPrefix.size());
    // First pass for single bytes, second for UTF-16LE. The new digits are as many as the old, so
    // offsets and stored lengths in the record stay valid: in process 42,
    // /tmp/vzfuzz-00001234/temporary becomes /tmp/vzfuzz-00000042/temporary.
    for (int wide = 0; wide < 2; ++wide) {
        const std::string prefix = wide ? utf16(kPrefix) : kPrefix;
        const std::string digits = wide ? utf16(mine) : mine;
        for (size_t at = bytes.find(prefix); at != std::string::npos; at = bytes.find(prefix, at + 1)) {
            const size_t d = at + prefix.size();
            if (d + digits.size() > bytes.size())
                break;
            bool number = true;
            // In the wide form each digit takes two bytes and the second has to be zero; anything
            // but eight digits is left alone.
            for (size_t i = 0; i < digits.size(); i += wide ? 2 : 1)
                number = number && bytes[d + i] >= '0' && bytes[d + i] <= '9' && (!wide || bytes[d + i + 1] == 0);
            if (number)
                bytes.replace(d, digits.size(), digits);
        }
    }
    return bytes;
}

std::string BytesOf(const DB_MemFile& file)
{
    if (!file.GetBuffer())
        return std::string();
    return std::string(reinterpret_cast<const char*>(file.GetBuffer()), file.GetLength());
}

std::string Encode(const std::function<void(CPersistentStore&)>& write, bool singleStream)
{
    DB_MemFile f;
    CPersistentStore s(&f, singleStream);
    write(s);
    return BytesOf(f);
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

CAnimationSetObj* NewProject()
{
    // Unset first, so that the open project does not point at a deleted object; pointers from an
    // earlier call are invalid from here on.
    CAnimationSetObj::SetOpenProject(nullptr);
    delete g_project;
    g_project = new CAnimationSetObj;
    CAnimationSetObj::SetOpenProject(g_project);
    g_project->InitializeEmptyAnim(UT_String());
    g_project->CreateDefaultPalette();
    g_project->CreateDefaultPenStyles();
    return g_project;
}

CAnimationSetObj* Project() { return g_project; }

bool SaveProject(CAnimationSetObj& project, const std::string& folder)
{
    SmPtr<DB_SaveLog> log = CDatabaseManager::GetSaveLog();
    SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
    const bool stored = CDatabaseManager::StoreAnimationSet(PL_FileSpec(UT_String(folder.c_str())), &project);
    const bool performed = log->Execute();
    // The project moves to the new folder and counts as saved only when both the storing and the
    // log succeeded.
    if (stored && performed) {
        project.SetRootDirectory(PL_FileSpec(UT_String(folder.c_str())));
        project.SaveWasSuccessfull();
    }
    return stored && performed;
}

} // namespace vzfuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vzfuzz::Init();
    if (const char* folder = std::getenv("VZ_FUZZ_WRITE_SEEDS")) {
        vzfuzz::writeSeeds(folder);
        // exit runs removeRoot, so a seed folder inside the private folder would be lost.
        std::exit(0);
    }
    return 0;
}
