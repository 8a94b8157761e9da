/*
 * Builds a whole project in memory and makes it the one open project for as long as the object
 * lives. The constructor applies the settings, fills a scene through the builder, adds it to the
 * project, makes it current and only then registers the project. Range gives the iterator that
 * walks it. The destructor body runs before any member is destroyed, so the open project is
 * cleared while project still exists.
 */
#pragma once
// A project with one scene for the export benchmarks: element A, a square
// growing over `drawings` drawings held `hold` frames each, and element B, a
// square turning over every frame through its peg, framed by one camera.

#include "document/drawings/AS_SceneExportIterator.h"
#include "document/project/CAnimationSetObj.h"

#include "render/SceneTestSupport.h"

#include <memory>

struct BenchExportScene {
    CM_PaletteList palettes;
    CAnimationSetObj project;
    std::unique_ptr<st::SceneBuilder> builder;
    CGraphicOps ops;

    BenchExportScene(int fps, int width, int height, int frames, int drawings, int hold, double growth)
    {
        project.SettingsChanged(fps, width, height);
        auto* scene = new CDopeSheetObj;
        scene->Initialize(project.GetNextDopeSheetId(), UT_String("S"), &palettes);
        builder = std::make_unique<st::SceneBuilder>(scene->GetDopeSheetId(), scene, &palettes);
        AS_VectorGraphicLevelObj* level = builder->Drawing("A", 0, 0, 0, 0, CM_Rgba(200, 40, 40, 255), 60, 1);
        CM_Color* colour = builder->Colour(CM_Rgba(40, 160, 60, 255));
        // Drawing i starts at cell hold * i: with hold 2, drawing 3 takes cells 6 and 7. These
        // cells span drawings * hold frames whatever the frames argument says, since that goes to
        // element B alone.
        for (int i = 0; i < drawings; ++i) {
            const DopeSheetDrawingId id = level->CreateDrawing();
            auto* drawing = new GR_VectorDrawingObj;
            level->GetDrawing(id)->SetDrawingObj(drawing);
            rt::AddPaintedSquare(*drawing, 200.0 + growth * i, colour, ops);
            level->SetCellDrawingId(id, unsigned(hold * i), unsigned(hold));
        }
        builder->Drawing("B", 900, 300, 0, 0, CM_Rgba(40, 40, 200, 255), 300, frames);
        builder->Scene().SetCurrentCamera(builder->Camera("camera"));
        project.AddDopeSheet(scene, 1000);
        project.SetCurrentDopeSheet(scene, CAnimationSetObj::ProjectScene);
        CAnimationSetObj::SetOpenProject(&project);
    }
    ~BenchExportScene() { CAnimationSetObj::SetOpenProject(nullptr); }
    BenchExportScene(const BenchExportScene&) = delete;
    BenchExportScene& operator=(const BenchExportScene&) = delete;

    // The iterator is given the address of project, so use it only while this object lives.
    AS_SceneExportIterator Range()
    {
        AS_SceneExportIterator it;
        it.InitIterator(&project, AS_SceneExportIterator::kNoData);
        return it;
    }
};
