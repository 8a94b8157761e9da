#pragma once
// A saved project of many drawings, built on the real element and drawing
// classes: one vector element "Walk" in the first scene, one drawing per
// frame, each a thick square outline shifted a little from the last, so
// every frame shows ink near the middle of the view. The caller has
// registered the product's configuration (the saved header names it).

#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDatabaseManager.h"
#include "document/project/CDopeSheetObj.h"
#include "document/storage/DB_ErrorLog.h"
#include "document/storage/DB_SaveLog.h"
#include "vector/drawing/GR_VectorDrawingObj.h"

#include <memory>
#include <string>

namespace vz_test {

inline GR_VectorDrawingObj* SquareDrawing(int frame, const CM_ColorId_t& ink)
{
    auto* drawing = new GR_VectorDrawingObj();
    auto* layer = new GR_Layer(drawing, GR_Layer::General);
    drawing->InsertNodeAt(UT_NodePosition{0, 0}, *new GR_LayerNode(layer));
    const double shift = (frame % 20) * 10.0, half = 600.0;
    const GR_Point2d corner[5] = {{-half + shift, -half}, {half + shift, -half}, {half + shift, half},
                                  {-half + shift, half},  {-half + shift, -half}};
    for (int i = 0; i < 4; ++i) {
        GR_StrokeData side;
        side.Append(corner[i], true);
        side.Append(corner[i + 1], true);
        side.SetLineStyle(GR_LineStyle(GR_LineStyle::ThickLine, ink, 40.0f, true));
        layer->Insert(side);
    }
    return drawing;
}

// Saves the project into folder (".vzpd", the project named after the
// folder): drawings frames. False when the save failed.
inline bool MakeDrawingsProject(const std::string& folder, int drawings)
{
    CAnimationSetObj::SetOpenProject(nullptr);
    auto project = std::make_unique<CAnimationSetObj>();
    CAnimationSetObj::SetOpenProject(project.get());
    project->InitializeEmptyAnim(UT_String());
    project->CreateDefaultPalette();
    project->CreateDefaultPenStyles();
    std::string name = folder.substr(folder.find_last_of('/') + 1);
    name = name.substr(0, name.rfind(".vzpd"));
    project->Set_AnimationSet_Name(UT_String(name.c_str()));
    CDopeSheetObj* scene = project->GetCurrentDopeSheet();
    CM_Palette* palette = project->GetMainPaletteList()->GetPalette(0u);
    if (!scene || !palette || palette->Size() == 0) {
        CAnimationSetObj::SetOpenProject(nullptr);
        return false;
    }
    // The darkest colour of the palette: ink that shows on the paper.
    CM_ColorId_t ink = (*palette->begin())->GetColorId();
    auto* element = AS_VectorGraphicLevelObj::BuildLevel(UT_String("Walk"), scene->GetNextLevelId());
    element->SetColorContext(scene->GetPalList(), scene->GetDopeSheetId());
    scene->AddLevel(element, false);
    element->CreateCells(0, false, drawings);
    for (int i = 0; i < drawings; ++i) {
        const DopeSheetDrawingId id = element->CreateDrawing();
        element->SetCellDrawingId(id, i);
        element->GetDrawing(id)->SetDrawingObj(SquareDrawing(i, ink));
    }
    SmPtr<DB_SaveLog> log = CDatabaseManager::GetSaveLog();
    SmPtr<DB_ErrorLog> errors = CDatabaseManager::GetErrorLog();
    const bool stored = CDatabaseManager::StoreAnimationSet(PL_FileSpec(UT_String(folder.c_str())), project.get());
    const bool performed = stored && log->Execute();
    CAnimationSetObj::SetOpenProject(nullptr);
    return stored && performed;
}

} // namespace vz_test
