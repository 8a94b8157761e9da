// The save journal: recovery of an interrupted save from a crafted journal
// in a project folder caught at the moment its real journal was written,
// then the project opened and walked. Every file operation is confined: one
// that names a path outside this process's private folder stops the run
// before it happens.
//
// Input: one byte picking the caught folder, then the journal's bytes.
#include "FuzzProject.h"
#include "FuzzSupport.h"

#include "core/platform/PL_FileSpecs.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/storage/DB_FileOperations.h"
#include "document/storage/DB_SaveLog.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

const std::string& projectFolder()
{
    static const std::string folder = vzfuzz::Root() + "/journal/Untitled.vzpd";
    return folder;
}

// Refuses (by stopping the program) every operation outside the private folder.
class ConfinedOperations : public DB_FileOperations {
public:
    static void check(const PL_FileSpec& item)
    {
        const std::string path = item.GetUTF8Path();
        if (path.empty())
            return; // names nothing: the file layer refuses it
        const fs::path normal = fs::path(path).lexically_normal();
        const std::string inside = vzfuzz::Root() + "/";
        std::error_code ec;
        const fs::path parent = fs::weakly_canonical(normal.parent_path(), ec);
        if (normal.string().rfind(inside, 0) != 0 || (!ec && (parent.string() + "/").rfind(inside, 0) != 0)) {
            std::fprintf(stderr, "journal escape: a save operation names %s\n", path.c_str());
            std::abort();
        }
    }
    int Rename(const PL_FileSpec& item, const UT_String& newName) override
    {
        check(item);
        return DB_FileOperations::Rename(item, newName);
    }
    int Move(const PL_FileSpec& from, const PL_FileSpec& to) override
    {
        check(from);
        check(to);
        return DB_FileOperations::Move(from, to);
    }
    int Copy(const PL_FileSpec& from, const PL_FileSpec& to) override
    {
        check(from);
        check(to);
        return DB_FileOperations::Copy(from, to);
    }
    int Delete(const PL_FileSpec& item) override
    {
        check(item);
        return DB_FileOperations::Delete(item);
    }
    int Sync(const PL_FileSpec& item) override
    {
        check(item);
        return DB_FileOperations::Sync(item);
    }
    int WriteFile(const PL_FileSpec& file, const std::string& bytes) override
    {
        check(file);
        return DB_FileOperations::WriteFile(file, bytes);
    }
};

// Keeps each journal a save writes and a copy of the project folder as it is
// at that moment (every temporary on disk, nothing renamed yet).
class CatchingOperations : public DB_FileOperations {
public:
    int WriteFile(const PL_FileSpec& file, const std::string& bytes) override
    {
        const int result = DB_FileOperations::WriteFile(file, bytes);
        if (result == 0 && file.GetName(true) == UT_String(DB_SaveLog::JournalName())) {
            const std::string copy = vzfuzz::FreshFolder("journal-fixture-" + std::to_string(journals.size()));
            vzfuzz::CopyTree(projectFolder(), copy + "/Untitled.vzpd");
            journals.push_back(bytes);
        }
        return result;
    }
    std::vector<std::string> journals;
};

struct Ops {
    explicit Ops(DB_FileOperations* ops) { DB_FileOperations::SetCurrent(ops); }
    ~Ops() { DB_FileOperations::SetCurrent(nullptr); }
};

// Three saves of one project: the first, one after edits, one after a scene
// was deleted. Makes the caught folders.
const std::vector<std::string>& journals()
{
    static const std::vector<std::string> caught = [] {
        CatchingOperations catching;
        Ops installed(&catching);
        vzfuzz::FreshFolder("journal");
        CAnimationSetObj* project = vzfuzz::SampleProject();
        vzfuzz::SaveProject(*project, projectFolder());
        for (const auto& entry : project->GetCurrentDopeSheet()->GetLevelList())
            if (auto* level = dynamic_cast<AS_DrawingLevelObj*>(entry.m_level)) {
                const DopeSheetDrawingId id = level->CreateDrawing();
                level->SetCellDrawingId(id, 2);
            }
        vzfuzz::SaveProject(*project, projectFolder());
        if (project->GetDopeSheetOrder().size() > 1)
            project->DeleteDopeSheet(project->GetDopeSheetOrder().back()->GetDopeSheetId(), true);
        vzfuzz::SaveProject(*project, projectFolder());
        return catching.journals;
    }();
    return caught;
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
    for (size_t i = 0; i < journals().size(); ++i)
        seeds.push_back(std::string(1, char(i)) + journals()[i]);
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || journals().empty())
        return 0;
    const size_t fixture = data[0] % journals().size();
    vzfuzz::FreshFolder("journal");
    vzfuzz::CopyTree(vzfuzz::Root() + "/journal-fixture-" + std::to_string(fixture) + "/Untitled.vzpd",
                     projectFolder());
    vzfuzz::WriteFile(projectFolder() + "/" + DB_SaveLog::JournalName(),
                      vzfuzz::Relocate(std::string(reinterpret_cast<const char*>(data) + 1, size - 1)));
    ConfinedOperations confined;
    Ops installed(&confined);
    UT_String message;
    const std::string main = projectFolder() + "/Untitled.vzp";
    vzfuzz::Guard([&] {
        DB_SaveLog::Recover(PL_FileSpec(UT_String(projectFolder().c_str())), PL_FileSpec(UT_String(main.c_str())),
                            &message);
    });
    if (CAnimationSetObj* project = vzfuzz::OpenProject(projectFolder()))
        for (CDopeSheetObj* scene : project->GetDopeSheetOrder())
            if (scene)
                vzfuzz::Guard([&] { vzfuzz::UseScene(*scene); });
    return 0;
}
