/*
 * Owns a project, makes it the open one for the object's lifetime, and offers factories that build
 * a level, add it to the scene and return a raw pointer. The global cell iterator is bound in the
 * constructor and again whenever Bind is called, so a test adds its levels, binds, then selects.
 * Parent and Select look levels up by id in the scene's composition order, so the levels must have
 * been added before. Painted squares take their colours from one palette through a cache.
 */
#pragma once
// A project whose current scene the scene-tool tests fill: elements with one
// painted square each, pegs with motion paths, cameras, effects, parameter
// groups and sounds, placed under parents; the global cell cursor is bound
// to the scene. Levels take the scene's own next ids.

#include "render/RenderHelpers.h"

#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/elements/AS_EffectLevel.h"
#include "document/elements/AS_ParamGroupLevel.h"
#include "document/elements/FX_Effects.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/sound/AS_SoundLevel.h"
#include "motion/AS_CameraLevelObj.h"
#include "motion/AS_PegLevelObj.h"
#include "motion/C3DFunction.h"
#include "vector/edit/GR_DrawingAccess.h"

#include <map>
#include <memory>
#include <vector>

class SceneToolsProject {
public:
    SceneToolsProject()
    {
        project = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(project.get());
        project->InitializeEmptyAnim(UT_String("Scene"));
        scene = project->GetCurrentDopeSheet();
        palette = scene->GetPalList()->CreateNewPalette(UT_String("P"), UT_String("s"));
        Bind();
    }
    ~SceneToolsProject()
    {
        // The destructor body runs before the members are destroyed, so the iterator and the
        // open-project pointer are released while the scene still exists.
        AS_GlobalCellIteratorObservable.resetSelection();
        AS_GlobalCellIteratorObservable.ResetCompOrder();
        CAnimationSetObj::SetOpenProject(nullptr);
    }
    SceneToolsProject(const SceneToolsProject&) = delete;
    SceneToolsProject& operator=(const SceneToolsProject&) = delete;

    // The cell cursor on this scene at frame 0 (call again after adding levels).
    void Bind()
    {
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
        AS_GlobalCellIteratorObservable.SetCurrentFrame(0);
    }
    AS_SPCompositionOrder* Order() { return scene->GetSPCompositionOrder(); }
    // A position in the whole composition order, not the visible index that Select uses.
    int Index(const AS_DopeSheetLevelObj* level) { return Order()->GetIdxFromLevelId(level->GetLevelId()); }

    CM_Color* Colour(const CM_Rgba& value)
    {
        // Keyed by the packed value, so asking twice for one colour returns the same CM_Color and
        // adds no second palette entry.
        auto it = colours.find(value.Packed());
        if (it != colours.end())
            return it->second;
        return colours[value.Packed()] = rt::AddColour(palette, value);
    }

    // A vector element holding a painted square of side 2·half on frames
    // 0..frames-1, offset by (x, y, z).
    AS_VectorGraphicLevelObj* Drawing(const char* name, double x, double y, double z, const CM_Rgba& colour,
                                      double half = 40, int frames = 10)
    {
        auto* level = AS_VectorGraphicLevelObj::BuildLevel(UT_String(name), scene->GetNextLevelId());
        const DopeSheetDrawingId id = level->CreateDrawing();
        auto* drawing = new GR_VectorDrawingObj;
        // The object is attached while still empty and painted below through the same pointer.
        level->GetDrawing(id)->SetDrawingObj(drawing);
        // One drawing serves all the frames: with the default of 10 it fills cells 0 to 9.
        level->SetCellDrawingId(id, 0, static_cast<unsigned>(frames));
        Square(*drawing, half, Colour(colour));
        level->SetOffsetEW(x);
        level->SetOffsetNS(y);
        level->SetOffsetFB(z);
        scene->AddLevel(level, false);
        return level;
    }
    // A peg on frames 0..frames-1 at (x, y) whose motion path has a key
    // at the middle frame at key.
    AS_PegLevelObj* Peg(const char* name, double x, double y, const C3DPoint& key, int frames = 10)
    {
        AS_PegLevelObj* peg = AS_PegLevelObj::BuildPeg(UT_String(name), scene->GetNextLevelId(), frames);
        peg->SetOffsetEW(x);
        peg->SetOffsetNS(y);
        scene->AddLevel(peg, false);
        // If the peg has no motion path it is returned with its offsets alone, and key is ignored.
        if (C3DFunction* path = peg->GetPegMotionPath()) {
            short n = 0;
            // frames / 2 is an integer division: 10 frames put the key at 5, and 7 frames put it
            // at 3.
            path->AddPoint(false, key, double(frames / 2), n, false, false, 0);
            // Runs after AddPoint so that the discretized curve takes in the new key.
            path->DiscretizeCurve(true);
        }
        return peg;
    }
    AS_CameraLevelObj* Camera(const char* name)
    {
        AS_CameraLevelObj* camera =
            AS_CameraLevelObj::BuildCamera(UT_String(name), scene->GetNextLevelId(), 10, 640, 480);
        scene->AddLevel(camera, false);
        return camera;
    }
    AS_EffectLevel* Effect(const char* name)
    {
        // The effect is a colour transform whatever the name. Its range of 10 equals the default
        // length of Drawing and Peg.
        AS_EffectLevel* level = AS_EffectLevel::BuildLevel(UT_String(name), scene->GetNextLevelId(), new FX_ColorTransform);
        level->SetRange(10);
        scene->AddLevel(level, false);
        return level;
    }
    AS_ParamGroupLevel* Param(const char* name)
    {
        AS_ParamGroupLevel* level = AS_ParamGroupLevel::BuildLevel(UT_String(name), scene->GetNextLevelId());
        scene->AddLevel(level, false);
        return level;
    }
    AS_SoundLevel* Sound(const char* name)
    {
        AS_SoundLevel* level = AS_SoundLevel::BuildLevel(UT_String(name), scene->GetNextLevelId());
        scene->AddLevel(level, false);
        return level;
    }
    void Parent(AS_DopeSheetLevelObj* child, AS_DopeSheetLevelObj* parent)
    {
        // Both indices are looked up afresh on each call, so a caller need not hold one across a
        // change of the order.
        Order()->ChangeParent(Index(child), Index(parent));
    }
    // The level alone selected and current (the observers hear nothing).
    void Select(AS_DopeSheetLevelObj* level)
    {
        // Must come before the lookup below, which reads the selection group from the iterator.
        AS_GlobalCellIteratorObservable.SetSelection(level);
        // The current frame is read and passed back unchanged, so only the current level moves.
        const int frame = AS_GlobalCellIteratorObservable.GetCurrentFrame();
        const AS_COVisIdx index = Order()->GetVisIdxFromLevelId(AS_GlobalCellIteratorObservable.GetSelectionGroup(),
                                                                level->GetLevelId());
        AS_GlobalCellIteratorObservable.SetCurrentPos(frame, index);
    }

    // Declared first and so destroyed last, after the cached colour pointers and ops. The scene
    // and palette pointers lead into it and are not owned.
    std::unique_ptr<CAnimationSetObj> project;
    CDopeSheetObj* scene = nullptr;

private:
    void Square(GR_VectorDrawingObj& drawing, double half, CM_Color* colour)
    {
        // All squares are painted with the same ops, kept as a member for the life of the project.
        rt::AddPaintedSquare(drawing, half, colour, ops);
    }

    CM_Palette* palette = nullptr;
    CGraphicOps ops;
    std::map<uint32_t, CM_Color*> colours;
};
