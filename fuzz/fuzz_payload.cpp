// Drag payloads: a descriptor and a data object read from payload bytes as a
// drop or paste reads them, then dropped as cells into a new scene of the
// open project (elements built, sequences dropped), the scene used and
// stored again.
//
// Input: uint32 length of the descriptor's bytes, those bytes, then the data
// object's bytes (each a tagged object of a single stream).
#include "FuzzProject.h"
#include "FuzzSupport.h"

#include "core/store/DB_Exception.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DragUtil.h"
#include "document/payloads/DD_DropMode.h"
#include "document/payloads/DD_SharedCellsBank.h"
#include "motion/AS_CameraLevelObj.h"

#include <cstring>
#include <memory>

namespace {

CAnimationSetObj* project()
{
    static CAnimationSetObj* sample = vzfuzz::SampleProject();
    return sample;
}

DD_DragLevelDescriptor* descriptorFor(AS_DopeSheetLevelObj* level, int depth)
{
    if (dynamic_cast<AS_VectorGraphicLevelObj*>(level))
        return new DD_DragVectorLevelDescriptor(depth, true, false);
    if (dynamic_cast<AS_BitmapLevelObj*>(level))
        return new DD_DragBitmapLevelDescriptor(depth, true);
    if (dynamic_cast<AS_PageLevelObj*>(level))
        return new DD_DragPageLevelDescriptor(depth, true);
    if (dynamic_cast<AS_CameraLevelObj*>(level))
        return new DD_DragCameraLevelDescriptor(depth, true);
    return nullptr;
}

std::string input(const std::string& descriptor, const std::string& data)
{
    const uint32_t n = uint32_t(descriptor.size());
    std::string out(reinterpret_cast<const char*>(&n), 4);
    return out + descriptor + data;
}

// The cells of the scene's elements as a copy captures them.
std::string capture(CDopeSheetObj& scene, bool all)
{
    DD_DragLevelList levels(UT_String("drag"), scene.GetDopeSheetId());
    DD_DragLevelDescriptorList descriptors;
    DB_RegisterObjList table;
    for (const auto& entry : scene.GetLevelList()) {
        DD_DragLevelDescriptor* d = descriptorFor(entry.m_level, 1);
        if (!d)
            continue;
        auto* level = new DD_DragLevel;
        level->SetProperties(entry.m_level->CreateLevelProperties(), true);
        level->AddSequence(0, entry.m_level->CreateSequence(0, 2, table, DD_DragMode(false).SetAllDrawings(all),
                                                            scene.GetDopeSheetId(), nullptr),
                           true);
        levels.AddLevel(level, true);
        d->AddSequence(0, 2);
        descriptors.AddObjectDescriptor(d, true);
    }
    return input(vzfuzz::Encode([&](CPersistentStore& s) { s.StoreObject(&descriptors); }),
                 vzfuzz::Encode([&](CPersistentStore& s) { s.StoreObject(&levels); }));
}

void drop(DD_DragObject& object)
{
    DD_DragLevelDescriptorList* levelDescriptors = nullptr;
    DD_DragLevelList* levels = nullptr;
    DD_DragExternalFileDescriptor* external = nullptr;
    DD_DragFileDescriptor* fileDescriptor = nullptr;
    DD_DragFile* file = nullptr;
    DD_DragObjectDescriptorList* descriptors = nullptr;
    DD_DragObjectDataList* data = nullptr;
    DD_DragBmpList* bitmaps = nullptr;
    DD_DragUtil::GetDragInfo(object, levelDescriptors, levels, external, fileDescriptor, file, descriptors, data,
                             bitmaps);
    if (!levels || !levelDescriptors)
        return;
    CDopeSheetObj scene;
    scene.Initialize(77, UT_String("Drop"), project()->GetMainPaletteList());
    scene.AddDefaultLevelsForNewScene(640, 480);
    std::vector<DD_CellItrDragUtil::LevelInfo> infos;
    // A drop from a payload is documented never to raise: whatever escapes
    // here is a fault.
    if (!DD_CellItrDragUtil::BuildLevel(levels, levelDescriptors, scene, *scene.GetSPCompositionOrder(), true,
                                        AS_COVisIdx(AS_COVisIdx::AllGroup, -1), true, infos))
        return;
    CSelection first = DD_CellItrDragUtil::EmptySelection(), last = DD_CellItrDragUtil::EmptySelection();
    DD_SharedCellsBankList banks;
    DD_CellItrDragUtil::DropSequences(levels, levelDescriptors, DD_DropMode(DD_DropMode::kOverwrite), scene, project(),
                                      *scene.GetSPCompositionOrder(), 2, infos, true, false, first, last, banks,
                                      nullptr);
    vzfuzz::Guard([&] { vzfuzz::UseScene(scene); });
    vzfuzz::Guard([&] { vzfuzz::Encode([&](CPersistentStore& s) { s.StoreObject(&scene); }); });
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
    for (CDopeSheetObj* scene : project()->GetDopeSheetOrder())
        for (bool all : {false, true})
            seeds.push_back(capture(*scene, all));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || !project())
        return 0;
    uint32_t n = 0;
    std::memcpy(&n, data, 4);
    if (n > size - 4)
        return 0;
    std::unique_ptr<CPersistentObjBase> descriptorObject(DD_LoadPayloadObject(data + 4, n, 64));
    auto* descriptor = dynamic_cast<DD_DragObjectDescriptor*>(descriptorObject.get());
    if (!descriptor)
        return 0;
    descriptorObject.release();
    CPersistentObjBase* payload = DD_LoadPayloadObject(data + 4 + n, size - 4 - n, 64);
    DD_DragObject object(payload, descriptor, nullptr, 64);
    drop(object);
    return 0;
}
