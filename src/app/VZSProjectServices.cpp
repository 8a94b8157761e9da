#include "app/VZSProjectServices.h"

#include "bitmap/BM_VZTBitmap.h"
#include "core/settings/RM_CoreResource.h"
#include "document/elements/AS_BaseLevelElement.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/project/CDatabaseManager.h"
#include "document/project/CDopeSheetObj.h"
#include "document/templates/DD_DropTemplateNodeUtil.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/SP_SelectionManager.h"
#include "vector/graphics/CPenStyle.h"
#include "vector/bitmaps/GR_BitmapDrawingObj.h"
#include "vector/pages/GR_PageElementStyle.h"
#include "vector/pages/GR_PageObj.h"

#include <memory>

namespace {

// The payload of a bitmap drawing; null for anything else.
BM_VZTBitmap* payloadOf(CPersistentObjBase* drawing)
{
    auto* bitmap = dynamic_cast<GR_BitmapDrawingObj*>(drawing);
    return bitmap ? bitmap->GetBitmap() : nullptr;
}

// The folder holding a drawing's file: the scene's "Bitmap" folder, since
// drawing paths are built from the element's root, its kind's sub-folder and
// a plain name.
UT_String folderOf(const PL_FileSpec& file)
{
    const std::string path = file.GetUTF8Path();
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? UT_String() : UT_String(path.substr(0, slash).c_str());
}

VZSProjectServices s_services;

// Installs the services when the library loads, so every program that links
// it (the application and its tests) has them before any project exists.
struct Installer {
    Installer() { VZSProjectServices::Install(); }
    ~Installer()
    {
        // Only ours is taken out: a program may have installed others since.
        if (&AS_ProjectServices::Get() == &s_services)
            AS_ProjectServices::Set(nullptr);
    }
};

const Installer s_installer;

} // namespace

VZSProjectServices& VZSProjectServices::Instance() { return s_services; }

void VZSProjectServices::Install()
{
    AS_ProjectServices::Set(&s_services);
    // Media scenes of template-library nodes load through the template drops.
    DD_DropTemplateNodeUtil::InstallAsMediaDrop();
}

// ---- elements ----

void VZSProjectServices::AttachLevel(CDopeSheetObj& scene, AS_DopeSheetLevelObj* level)
{
    // Drawings read and write their colours through the scene's palettes.
    if (auto* drawing = dynamic_cast<AS_DrawingLevelObj*>(level))
        drawing->SetColorContext(scene.GetPalList(), scene.GetDopeSheetId());
    AS_ProjectServices::AttachLevel(scene, level);
}

void VZSProjectServices::SetCameraSize(AS_DopeSheetLevelObj* camera, double width, double height)
{
    if (auto* c = dynamic_cast<AS_CameraLevelObj*>(camera)) {
        c->SetWidth(width);
        c->SetHeight(height);
    }
}

void VZSProjectServices::AddFirstPage(CDopeSheetObj&, AS_DopeSheetLevelObj* level)
{
    auto* page = dynamic_cast<AS_PageLevelObj*>(level);
    if (!page)
        return;
    page->CreateCells(0, false, 1);
    const DopeSheetDrawingId id = page->CreateDrawing();
    AS_DopeSheetDrawingObj* drawing = page->GetDrawing(id);
    if (!drawing)
        return;
    auto pageObj = std::make_unique<GR_PageObj>();
    // A page format with a page template starts the page from it.
    if (auto* style = dynamic_cast<GR_PageStyle*>(pageObj->GetStyle())) {
        const std::string relative = style->pageFormat().getDefaultPagePath();
        if (!relative.empty()) {
            const UT_String path = RM_CoreResource::RM_GetResourcePath(UT_String(relative.c_str()));
            const PL_FileSpec file(path);
            if (!path.empty() && CDatabaseManager::FileExists(file))
                CDatabaseManager::LoadPageObj(file, pageObj.get(), nullptr);
        }
    }
    drawing->SetDrawingObj(pageObj.release());
    page->SetCellDrawingId(id, 0);
}

void VZSProjectServices::SetElementType(AS_DopeSheetLevelObj* level, int type)
{
    if (auto* element = dynamic_cast<AS_BaseLevelElement*>(level))
        element->SetElementType(static_cast<AS_BaseLevelElement::enElementType_t>(type));
}

// ---- bitmap payload ----

bool VZSProjectServices::LoadBitmap(const PL_FileSpec& file, CPersistentObjBase* drawing)
{
    BM_VZTBitmap* payload = payloadOf(drawing);
    if (!payload)
        return false;
    BM_BitmapFolders::Scope folder(folderOf(file));
    const bool hadImage = payload->GetBitmap(false) != nullptr;
    // False from the payload may only mean that no reduced copy could be
    // made: an empty payload that now holds an image was loaded.
    const bool loaded = payload->Load(file, true, false, UT_String());
    return loaded || (!hadImage && payload->GetBitmap(false) != nullptr);
}

bool VZSProjectServices::SaveBitmap(const PL_FileSpec& file, CPersistentObjBase* drawing)
{
    BM_VZTBitmap* payload = payloadOf(drawing);
    if (!payload)
        return false;
    BM_BitmapFolders::Scope folder(folderOf(file));
    return payload->Save(file);
}

bool VZSProjectServices::UpdateBitmapPath(const PL_FileSpec& file, CPersistentObjBase* drawing, bool flag)
{
    BM_VZTBitmap* payload = payloadOf(drawing);
    if (!payload)
        return false;
    BM_BitmapFolders::Scope folder(folderOf(file));
    return payload->UpdatePath(file, flag);
}

// ---- pen styles and the current scene ----

void VZSProjectServices::CreateDefaultPenStyles(CPersistentObjBase* penStyles)
{
    if (auto* list = dynamic_cast<CPenStyleList*>(penStyles))
        list->CreateDefaultPenStyles();
}

void VZSProjectServices::ClearPenStylesModified(CPersistentObjBase* penStyles)
{
    if (auto* list = dynamic_cast<CPenStyleList*>(penStyles))
        list->ClearModifiedFlag(true);
}

void VZSProjectServices::CurrentSceneChanged(CAnimationSetObj& project, CDopeSheetObj* scene)
{
    SP_SelectionMgrObservable& selection = SP_GlobalSelectionMgrObservable;
    if (!scene) {
        // The project closes: the cursor and the selection let go of it.
        AS_GlobalCellIteratorObservable.ResetCompOrder();
        if (selection.GetProject() == &project)
            selection.Disconnect();
        return;
    }
    // The motion library's scene hook normally re-aims the selection already;
    // without it the selection follows here.
    if (selection.GetProject() != &project) {
        selection.Disconnect();
        selection.Initialize(&project);
    }
}
