/*
 * Turns the cells of a scene into a drag payload and drops such a payload into a scene made for
 * the purpose. CaptureCells builds a level list and a descriptor list side by side, and DropCells
 * takes the two out of the payload again, builds elements from them and then drops the sequences
 * into those elements. Drops share the one sample project from PayloadProject, whose palette list
 * the new scene uses.
 */
#include "FuzzPayloads.h"
#include "FuzzProject.h"
#include "FuzzSupport.h"

#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DragUtil.h"
#include "document/payloads/DD_DropMode.h"
#include "document/payloads/DD_SharedCellsBank.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/AS_CameraLevelObj.h"

namespace vzfuzz {

// The project is made on the first call and kept, so changes made to it by one caller are seen by
// the next.
CAnimationSetObj* PayloadProject()
{
    static CAnimationSetObj* sample = SampleProject();
    return sample;
}

namespace {

// The caller takes over the new descriptor. A null level fails each cast and so ends in null like
// an unhandled kind, which lets CaptureCells skip it before using the pointer.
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

} // namespace

std::unique_ptr<DD_DragObject> CaptureCells(CDopeSheetObj& scene, bool all, bool bitmaps)
{
    // Without bitmaps this stays null, and get and release below then both pass null on.
    auto paths = bitmaps ? std::make_unique<DD_DragBmpList>() : nullptr;
    auto* levels = new DD_DragLevelList(UT_String("drag"), scene.GetDopeSheetId());
    auto* descriptors = new DD_DragLevelDescriptorList;
    // One table serves the sequences of all levels in this capture.
    DB_RegisterObjList table;
    for (const auto& entry : scene.GetLevelList()) {
        DD_DragLevelDescriptor* d = descriptorFor(entry.m_level, 1);
        if (!d)
            continue;
        auto* level = new DD_DragLevel;
        level->SetProperties(entry.m_level->CreateLevelProperties(), true);
        level->AddSequence(0, entry.m_level->CreateSequence(0, 2, table, DD_DragMode(false).SetAllDrawings(all),
                                                            scene.GetDopeSheetId(), paths.get()),
                           true);
        levels->AddLevel(level, true);
        // The descriptor must name the same range, 0 to 2, as the sequence created above. Level
        // and descriptor are added in the same pass, so the two lists keep the same order and
        // length.
        d->AddSequence(0, 2);
        descriptors->AddObjectDescriptor(d, true);
    }
    return std::make_unique<DD_DragObject>(levels, descriptors, paths.release(), DD_DragObject::kDefaultDataVersion);
}

void DropCells(DD_DragObject& object)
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
    // A payload may carry files or other objects instead of cells; without both lists there is
    // nothing to drop and the call ends quietly.
    if (!levels || !levelDescriptors)
        return;
    // The scene is local and is not added to the project; it goes away when the function returns.
    CDopeSheetObj scene;
    scene.Initialize(77, UT_String("Drop"), PayloadProject()->GetMainPaletteList());
    scene.AddDefaultLevelsForNewScene(640, 480);
    // BuildLevel fills this, and DropSequences reads it to find the elements built for the
    // payload's levels, so the two calls must stay in this order.
    std::vector<DD_CellItrDragUtil::LevelInfo> infos;
    // A drop from a payload is documented never to raise: whatever escapes
    // here is a fault.
    if (!DD_CellItrDragUtil::BuildLevel(levels, levelDescriptors, scene, *scene.GetSPCompositionOrder(), true,
                                        AS_COVisIdx(AS_COVisIdx::AllGroup, -1), true, infos))
        return;
    CSelection first = DD_CellItrDragUtil::EmptySelection(), last = DD_CellItrDragUtil::EmptySelection();
    DD_SharedCellsBankList banks;
    DD_CellItrDragUtil::DropSequences(levels, levelDescriptors, DD_DropMode(DD_DropMode::kOverwrite), scene, PayloadProject(),
                                      *scene.GetSPCompositionOrder(), 2, infos, true, false, first, last, banks,
                                      nullptr);
    // Using the scene and storing it are guarded separately, unlike the drop itself, which runs
    // bare.
    Guard([&] { UseScene(scene); });
    Guard([&] { Encode([&](CPersistentStore& s) { s.StoreObject(&scene); }); });
}


} // namespace vzfuzz
