/*
 * Gives the document tests their file helpers and the shared fixture. Snapshot reads a folder into
 * a map and Differences compares two such maps, so a test can show what a save changed on disk.
 * The fixture keeps one temporary cache folder per suite, while the component factory, message
 * handler and current project are set or cleared around each test. SavedProject builds on
 * NewDocument, and Change then makes its result dirty.
 */
#include "app/document/DocumentTestSupport.h"

#include "core/cache/UT_Cache.h"
#include "core/cache/UT_InstanceFile.h"
#include "document/project/CAnimationSetObj.h"
#include "support/ChildProgram.h"

#include <QProcess>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

std::string ReadBytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Does not follow links, so a dangling link still counts as existing.
bool Exists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

FolderSnapshot Snapshot(const std::string& folder)
{
    FolderSnapshot out;
    std::error_code ec;
    // The first error ends the walk without throwing; a missing folder gives an empty map.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string rel = it->path().lexically_relative(folder).string();
        // Links are tested first, because is_directory follows them and would take a link to a
        // folder for the folder.
        if (it->is_symlink())
            out[rel + "@"] = fs::read_symlink(it->path()).string();
        else if (it->is_directory())
            out[rel + "/"] = "";
        else
            out[rel] = ReadBytes(it->path().string());
    }
    return out;
}

// '-' marks items only in a, '~' changed bytes, '+' items only in b; equal snapshots give an empty
// text.
std::string Differences(const FolderSnapshot& a, const FolderSnapshot& b)
{
    std::string out;
    for (const auto& [path, bytes] : a) {
        auto it = b.find(path);
        if (it == b.end())
            out += " -" + path;
        else if (it->second != bytes)
            out += " ~" + path;
    }
    for (const auto& [path, bytes] : b)
        if (!a.count(path))
            out += " +" + path;
    return out;
}

int RunTool(const std::vector<std::string>& argv, const std::string& workingFolder)
{
    QStringList args;
    for (size_t i = 1; i < argv.size(); ++i)
        args << QString::fromStdString(argv[i]);
    const vztest::ChildResult run =
        vztest::RunChild(QString::fromStdString(argv.front()), args, 120000, QProcessEnvironment::systemEnvironment(),
                         QByteArray(), QString::fromStdString(workingFolder));
    if (!run.Ok())
        std::fprintf(stderr, "%s\n", run.Report().c_str());
    // -1 stands for a program that did not finish.
    return run.finished ? run.exitCode : -1;
}

void DocumentTest::SetUpTestSuite()
{
    s_cache = new TestTempDir;
    UT_TempFolder::SetOverride(UT_String(s_cache->path() + "/temporary"));
}

void DocumentTest::TearDownTestSuite()
{
    // The cache closes while its folder still exists; the override goes before the folder is
    // deleted.
    UT_Cache::Instance()->OnAppClosing();
    UT_TempFolder::SetOverride(UT_String());
    delete s_cache;
    s_cache = nullptr;
}

void DocumentTest::SetUp()
{
    VZS_ComponentFactory::Instance().Reset();
    VZS_ComponentFactory::RecentFiles files;
    files.addFile = [this](const QString& file) { recent.prepend(file); };
    VZS_ComponentFactory::Instance().recentFiles = files;
    handler = std::make_unique<UT_MsgHandlerSetter>(&messages);
}

void DocumentTest::TearDown()
{
    handler.reset();
    DB_FileOperations::SetCurrent(nullptr);
    CAnimationSetObj::SetOpenProject(nullptr);
    VZS_ComponentFactory::Instance().Reset();
}

std::unique_ptr<TestDocument> DocumentTest::NewDocument()
{
    auto doc = std::make_unique<TestDocument>();
    doc->InitDocument();
    return doc;
}

std::string DocumentTest::Open(TestDocument& doc, const std::string& file)
{
    try {
        doc.InitDocument(PL_FileSpec(UT_String(QString::fromStdString(file))));
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::string();
}

std::unique_ptr<TestDocument> DocumentTest::SavedProject(const std::string& folder)
{
    auto doc = NewDocument();
    doc->saveAsChoices.push_back(folder);
    EXPECT_TRUE(doc->saveAs());
    EXPECT_FALSE(doc->IsDocumentDirty());
    // Forgets what the save itself reported, so a test sees only its own messages and recent
    // files.
    messages.records.clear();
    recent.clear();
    return doc;
}

void DocumentTest::Change(TestDocument& doc, int frameRate)
{
    CAnimationSetObj* project = doc.GetAnimationSet();
    // Passes the present camera size back, so only the frame rate changes.
    project->SettingsChanged(frameRate, project->GetCameraWidth(), project->GetCameraHeight());
    project->SetModified(true);
}
