// The project main file: read as the project folder's main file (beside the
// scene folders and drawing files of a saved sample project), then used
// (every scene walked, drawings loaded and used, one cell edit, saved again).
#include "FuzzProject.h"
#include "FuzzSupport.h"

#include "document/project/CAnimationSetObj.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The saved sample project every input is read beside.
const std::string& fixture()
{
    static const std::string folder = [] {
        const std::string f = vzfuzz::FreshFolder("project-fixture") + "/Untitled.vzpd";
        vzfuzz::SaveProject(*vzfuzz::SampleProject(), f);
        return f;
    }();
    return folder;
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    const std::string sample = vzfuzz::ReadFile(fixture() + "/Untitled.vzp");
    const std::string folder = vzfuzz::FreshFolder("seed") + "/Untitled.vzpd";
    vzfuzz::SaveProject(*vzfuzz::NewProject(), folder);
    return {sample, vzfuzz::ReadFile(folder + "/Untitled.vzp")};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string folder = vzfuzz::FreshFolder("project") + "/Untitled.vzpd";
    vzfuzz::CopyTree(fixture(), folder);
    vzfuzz::WriteFile(folder + "/Untitled.vzp", std::string(reinterpret_cast<const char*>(data), size));
    if (CAnimationSetObj* project = vzfuzz::OpenProject(folder))
        vzfuzz::Guard([&] { vzfuzz::UseProject(*project); });
    return 0;
}
