/*
 * Makes projects with small known content, opens stored ones and exercises whatever a project
 * holds. SampleProject fills two scenes through FillScene, giving drawing levels a vector, bitmap
 * or page content according to their kind. UseProject runs UseScene over the scenes, which passes
 * vector drawings on to UseDrawing, and then saves the result. OpenProject keeps its latest
 * project in g_opened and also sets the program-wide open project, so a further call ends the life
 * of the project returned before.
 */
#include "FuzzProject.h"
#include "FuzzDrawing.h"
#include "FuzzSupport.h"

#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_VZTBitmap.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"
#include "document/drawings/AS_CommonDrawingLevel.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDatabaseManager.h"
#include "document/project/CDopeSheetObj.h"
#include "document/colour/CM_PaletteList.h"
#include "document/storage/DB_ErrorLog.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"
#include "vector/pages/GR_PageObj.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <memory>

namespace vzfuzz {
namespace {

// Kept (reachable) at exit, as the project of FuzzSupport.
CAnimationSetObj* g_opened = nullptr;

// The casts keep the low eight bits, so large maps repeat their values instead of failing. The
// pixel at x 5, y 3 becomes 45, 15, 6, 255. The caller takes over the map.
BM_PixelMap<BM_PixelRgba32>* pattern(unsigned w, unsigned h)
{
    auto* map = new BM_PixelMap<BM_PixelRgba32>(w, h, BM_PixelMap<BM_PixelRgba32>::OwnerPersData(true, false));
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            map->SetPixelAt(x, y, BM_PixelRgba32{static_cast<unsigned char>(x * 9), static_cast<unsigned char>(y * 5),
                                                 static_cast<unsigned char>(x ^ y), 255});
    return map;
}

} // namespace

void FillScene(CDopeSheetObj& scene)
{
    for (const auto& entry : scene.GetLevelList()) {
        auto* level = dynamic_cast<AS_DrawingLevelObj*>(entry.m_level);
        if (!level)
            continue;
        // Stays null for a drawing level of another kind, which is then left without a drawing or
        // cells.
        CPersistentObjBase* content = nullptr;
        if (dynamic_cast<AS_VectorGraphicLevelObj*>(level))
            content = SampleDrawing();
        else if (dynamic_cast<AS_BitmapLevelObj*>(level))
            content = new GR_BitmapDrawingObj(new BM_VZTBitmap(pattern(6, 4)));
        else if (dynamic_cast<AS_PageLevelObj*>(level)) {
            auto* page = new GR_PageObj;
            page->CreatePageElement(SampleDrawing());
            content = page;
        }
        if (!content)
            continue;
        // The steps depend on each other: the drawing gives the id, the three cells must exist
        // before the id is set on them, and the content is attached last by that id. The drawing
        // shows at frames 0 and 1, leaving the third cell without it.
        const DopeSheetDrawingId id = level->CreateDrawing();
        level->CreateCells(0, false, 3);
        level->SetCellDrawingId(id, 0, 2);
        level->GetDrawing(id)->SetDrawingObj(content);
    }
}

CAnimationSetObj* SampleProject()
{
    using Core = UT_Config<UT_ConfigCore>;
    // These settings are process-wide and are not put back. They are set before NewProject so that
    // both scenes get a bitmap and a page level among their defaults.
    Core::_intConfigs[UT_ConfigCore::kInt3_NewSceneBitmapLevels] = 1;
    Core::_intConfigs[UT_ConfigCore::kInt5_NewScenePageLevels] = 1;
    CAnimationSetObj* project = NewProject();
    FillScene(*project->GetCurrentDopeSheet());
    auto* second = new CDopeSheetObj();
    // The same id goes to the scene and to the palette list, which ties the scene to its palettes.
    const AS_DopeSheetId id = project->GetNextDopeSheetId();
    second->Initialize(id, UT_String("Second"), project->GetMainPaletteList());
    second->AddDefaultLevelsForNewScene(640, 480);
    project->AddDopeSheet(second, -1);
    project->GetMainPaletteList()->AddNewScene(id);
    FillScene(*second);
    return project;
}

// Returns null when the load fails. Either way the previously opened project is deleted, so
// pointers into it must not be used after this call.
CAnimationSetObj* OpenProject(const std::string& folder, const std::string& name)
{
    CAnimationSetObj::SetOpenProject(nullptr);
    auto p = std::make_unique<CAnimationSetObj>();
    CAnimationSetObj::SetOpenProject(p.get());
    SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
    p->SetRootDirectory(PL_FileSpec(UT_String(folder.c_str())));
    const std::string file = folder + "/" + name + ".vzp";
    // Remains false if the load is cut short by an exception, so that case is treated like a
    // reported failure.
    bool ok = false;
    Guard([&] { ok = CDatabaseManager::LoadAnimationSet(PL_FileSpec(UT_String(file.c_str())), p.get()); });
    // The open project is cleared before anything is deleted, so it does not point at the old
    // project, nor at the new one that p destroys on a failed load.
    CAnimationSetObj::SetOpenProject(nullptr);
    delete g_opened;
    g_opened = nullptr;
    if (!ok)
        return nullptr;
    g_opened = p.release();
    CAnimationSetObj::SetOpenProject(g_opened);
    return g_opened;
}

// Changes the scene as well as reading it: vector drawings are edited and each drawing level is
// asked for another cell.
void UseScene(CDopeSheetObj& scene)
{
    for (const auto& entry : scene.GetLevelList()) {
        AS_DopeSheetLevelObj* level = entry.m_level;
        if (!level)
            continue;
        level->FirstFrame();
        level->LastFrame();
        auto* drawings = dynamic_cast<AS_DrawingLevelObj*>(level);
        if (!drawings)
            continue;
        // Caps the walk at frames 0 to 64, so a level claiming a huge length costs at most 65
        // lookups. A last frame of 2 gives three, and a negative one gives none.
        for (long frame = 0; frame <= std::min(drawings->LastFrame(), 64L); ++frame)
            drawings->GetDrawing(unsigned(frame));
        AS_CommonDrawingLevel* common = drawings->GetCommon();
        if (!common)
            continue;
        // Goes over the stored drawings themselves, so one that no cell shows is used too.
        for (auto it = common->BeginDrawing(); it != common->EndDrawing(); ++it) {
            // If fetching the object raises, this stays null, each cast below fails and the loop
            // moves on to the next drawing.
            CPersistentObjBase* object = nullptr;
            Guard([&] { object = it->second.GetDrawingObj(); });
            if (auto* vector = dynamic_cast<GR_VectorDrawingObj*>(object))
                Guard([&] { UseDrawing(*vector); });
            else if (auto* page = dynamic_cast<GR_PageObj*>(object))
                Guard([&] { page->GetWorldBBox(); });
            else if (auto* bitmap = dynamic_cast<GR_BitmapDrawingObj*>(object))
                Guard([&] {
                    if (bitmap->GetBitmap())
                        bitmap->GetBitmap()->GetBitmap(false);
                });
        }
        // Comes after the walk, so the frames and drawings visited are those the level had on
        // entry.
        Guard([&] { drawings->CreateCells(0, true, 1); });
    }
}

void UseProject(CAnimationSetObj& project)
{
    for (CDopeSheetObj* scene : project.GetDopeSheetOrder())
        if (scene)
            UseScene(*scene);
    // Saving follows the use, so the edits made by UseScene are written as well.
    SaveProject(project, FreshFolder("saved") + "/Untitled.vzpd");
}

} // namespace vzfuzz
