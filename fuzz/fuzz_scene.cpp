// Scene records (stored type 2), from a file store (the main file's form,
// drawings in the open project's folder) or a single stream (payloads,
// undo), then used (elements, cells and drawings walked, one cell edit) and
// stored again.
#include "FuzzProject.h"
#include "FuzzSupport.h"

#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"

#include <memory>

namespace {

// A saved sample project, open with its folder as root.
CAnimationSetObj* project()
{
    static const std::string folder = [] {
        const std::string f = vzfuzz::FreshFolder("scene-fixture") + "/Untitled.vzpd";
        vzfuzz::SaveProject(*vzfuzz::SampleProject(), f);
        return f;
    }();
    static CAnimationSetObj* opened = vzfuzz::OpenProject(folder);
    return opened;
}

// First byte: 1 for a single stream, 0 for a file store.
std::string record(const CDopeSheetObj& scene, bool single)
{
    return std::string(1, char(single)) + vzfuzz::Encode([&](CPersistentStore& s) {
               s.SetColorContext(project()->GetMainPaletteList(), scene.GetDopeSheetId());
               s.StoreObject(&scene);
           }, single);
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
    for (CDopeSheetObj* scene : project()->GetDopeSheetOrder())
        for (bool single : {true, false})
            vzfuzz::Guard([&] { seeds.push_back(record(*scene, single)); });
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || !project())
        return 0;
    const bool single = data[0] & 1;
    DB_MemFile in;
    if (size > 1)
        in.Write(data + 1, size - 1);
    in.Reset();
    CPersistentStore store(&in, single);
    const AS_DopeSheetId sceneId = project()->GetCurrentDopeSheet()->GetDopeSheetId();
    store.SetColorContext(project()->GetMainPaletteList(), sceneId);
    std::unique_ptr<CDopeSheetObj> scene;
    vzfuzz::Guard([&] { scene.reset(store.LoadDynamicAs<CDopeSheetObj>()); });
    if (!scene)
        return 0;
    vzfuzz::Guard([&] { vzfuzz::UseScene(*scene); });
    vzfuzz::Guard([&] {
        const std::string again = vzfuzz::Encode([&](CPersistentStore& s) {
            s.SetColorContext(project()->GetMainPaletteList(), sceneId);
            s.StoreObject(scene.get());
        });
        DB_MemFile back;
        back.Write(again.data(), again.size());
        back.Reset();
        CPersistentStore r(&back, true);
        r.SetColorContext(project()->GetMainPaletteList(), sceneId);
        delete r.LoadDynamic();
    });
    return 0;
}
