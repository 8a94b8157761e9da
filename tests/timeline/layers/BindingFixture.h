/*
 * Builds a small project in memory, puts nine levels into its second scene and points the global
 * cell cursor at that scene. The levels are created first, then added back to front, then
 * parented, and only after that does the cursor receive the order. The cursor is global state
 * shared by the tests, so the destructor detaches it before the project goes. A test connects its
 * binding to the project and the cursor itself, and has to disconnect it while both are still
 * usable.
 */
#pragma once
// A project whose current scene holds one element of every kind, made in
// memory, with the global cell cursor on that scene and a binding connected
// to both.

#include "timeline/layers/BindingDouble.h"

#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/elements/AS_DopeSheetLevelObjFactory.h"
#include "document/elements/AS_EffectLevel.h"
#include "document/elements/AS_ParamGroupLevel.h"
#include "document/elements/FX_Effects.h"
#include "document/media/AS_MediaLinkLevelObj.h"
#include "document/colour/CM_PaletteList.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/sound/AS_SoundLevel.h"
#include "motion/AS_PegLevelObj.h"
#include "timeline/layers/TL_LayerKinds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Makes two members of the base class callable from tests; the using-declarations change access
// only, not behaviour.
class ExposeBinding : public TestBinding {
public:
    using TL_WebVorlLayerList::notifyCursor;
    using TL_WebVorlLayerList::rememberedChildren;
};

// Order of the fixture scene (internal indices):
//   0 peg "P"            depth 1
//   1   vector "A"       depth 2 (child of P): drawings 0 0 1 2 2 2 - 3 at frames 0..7
//   2   bitmap "B"       depth 2
//   3 sound "S"          depth 1
//   4 camera "C"         depth 1
//   5 media "M"          depth 1
//   6 effect "E"         depth 1
//   7   group "G"        depth 2 (child of E)
//   8 page "Pg"          depth 1
struct SceneFixture {
    // The only object this struct deletes. The scene and the levels are handed over through
    // AddDopeSheet and AddLevel, so the raw pointers below must not be used once a test has
    // deleted the level they name.
    std::unique_ptr<CAnimationSetObj> project;
    CDopeSheetObj* scene = nullptr;
    AS_PegLevelObj* peg = nullptr;
    AS_VectorGraphicLevelObj* vector = nullptr;
    AS_BitmapLevelObj* bitmap = nullptr;
    AS_SoundLevel* sound = nullptr;
    AS_DopeSheetLevelObj* camera = nullptr;
    AS_MediaLinkLevelObj* media = nullptr;
    AS_EffectLevel* effect = nullptr;
    AS_ParamGroupLevel* group = nullptr;
    AS_PageLevelObj* page = nullptr;
    // Ids in creation order, so drawings[2] is the drawing written as 2 in the table above.
    std::vector<DopeSheetDrawingId> drawings;

    SceneFixture()
    {
        project = std::make_unique<CAnimationSetObj>();
        CAnimationSetObj::SetOpenProject(project.get());
        project->InitializeEmptyAnim(UT_String("First"));
        scene = new CDopeSheetObj();
        scene->Initialize(project->GetNextDopeSheetId(), UT_String("Timed"), project->GetMainPaletteList());
        // The -1 appends: "First" stays scene 0 and this one becomes scene 1.
        project->AddDopeSheet(scene, -1);
        project->GetMainPaletteList()->AddNewScene(scene->GetDopeSheetId());
        project->SetCurrentDopeSheet(scene, CAnimationSetObj::ProjectScene);
        Build();
        // Initialized only after Build, so the cursor starts on an order that already holds all
        // nine levels. The empty selection keeps anything selected by an earlier test from showing
        // up here.
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
        AS_GlobalCellIteratorObservable.SetEmptySelection();
    }
    ~SceneFixture()
    {
        // The project member is destroyed after this body ends, so the cursor has to let go of the
        // order here, while the order still exists.
        AS_GlobalCellIteratorObservable.ResetCompOrder();
        AS_GlobalCellIteratorObservable.SetEmptySelection();
        CAnimationSetObj::SetOpenProject(nullptr);
    }

    AS_SPCompositionOrder* Order() const { return scene->GetSPCompositionOrder(); }
    // Looked up by id at each call, because adding, deleting or moving a level shifts the indices.
    int Index(const AS_DopeSheetLevelObj* level) const { return Order()->GetIdxFromLevelId(level->GetLevelId()); }
    void Parent(AS_DopeSheetLevelObj* child, AS_DopeSheetLevelObj* parent)
    {
        // A failed assertion returns from this helper only, so Build carries on with the next
        // pair.
        ASSERT_TRUE(Order()->ChangeParent(Index(child), Index(parent)));
    }

    void Build()
    {
        const AS_DopeSheetLevelObjFactory& factory = AS_DopeSheetLevelObjFactory::_instance;
        // The 12 is the peg's length in frames, seen by the tests as a bar over 0..11.
        peg = AS_PegLevelObj::BuildPeg(UT_String("P"), scene->GetNextLevelId(), 12);
        Add(peg);
        vector = AS_VectorGraphicLevelObj::BuildLevel(UT_String("A"), scene->GetNextLevelId());
        Add(vector);
        // Eight cells from frame 0. Frame 6 is given no drawing below and is the hole in the
        // exposure.
        vector->CreateCells(0, false, 8);
        for (int i = 0; i < 4; ++i)
            drawings.push_back(vector->CreateDrawing());
        // The arguments are drawing, first frame and count: 0 covers frames 0..1, 1 covers 2, 2
        // covers 3..5 and 3 covers 7.
        vector->SetCellDrawingId(drawings[0], 0, 2);
        vector->SetCellDrawingId(drawings[1], 2, 1);
        vector->SetCellDrawingId(drawings[2], 3, 3);
        vector->SetCellDrawingId(drawings[3], 7, 1);
        bitmap = AS_BitmapLevelObj::BuildLevel(UT_String("B"), scene->GetNextLevelId());
        Add(bitmap);
        sound = AS_SoundLevel::BuildLevel(UT_String("S"), scene->GetNextLevelId());
        Add(sound);
        camera = factory.CreateLevel(AS_DopeSheetLevelType::kCamera, UT_String("C"), scene->GetNextLevelId(), 30, 640,
                                     480);
        Add(camera);
        media = AS_MediaLinkLevelObj::BuildLevel(UT_String("M"), scene->GetNextLevelId());
        Add(media);
        // The frame extent test relies on this effect covering 20 frames without further setup.
        effect = AS_EffectLevel::BuildLevel(UT_String("E"), scene->GetNextLevelId(), new FX_ColorTransform());
        Add(effect);
        group = AS_ParamGroupLevel::BuildLevel(UT_String("G"), scene->GetNextLevelId());
        Add(group);
        page = AS_PageLevelObj::BuildLevel(UT_String("Pg"), scene->GetNextLevelId());
        Add(page);
        // A new element goes to the front of the order: add them last first.
        for (auto it = added.rbegin(); it != added.rend(); ++it)
            scene->AddLevel(*it, false);
        // Parenting looks up both indices, so it has to wait until every level is in the order.
        // Children already follow their parents at this point, so the sequence stays as listed.
        Parent(vector, peg);
        Parent(bitmap, peg);
        Parent(group, effect);
    }
    // Only queues the level; it reaches the scene in the reversed loop of Build.
    void Add(AS_DopeSheetLevelObj* level) { added.push_back(level); }
    std::vector<AS_DopeSheetLevelObj*> added;

    // The level kinds of the order, in order.
    std::vector<int> Kinds() const
    {
        std::vector<int> kinds;
        for (int i = 0; i < Order()->GetSize(); ++i)
            kinds.push_back(Order()->GetLevelPtr(static_cast<unsigned>(i))->GetLevelType());
        return kinds;
    }
};

// A kind name of a layer, for tables.
inline std::string KindOf(const TL_Layer* layer)
{
    // A null layer gets a name too, so a missing layer shows up as a readable mismatch in a table.
    if (!layer)
        return "none";
    // The bitmap flag splits one layer class into two names. Vector and page levels both come out
    // as "element".
    if (auto* e = dynamic_cast<const TL_ElementLayer*>(layer))
        return e->IsBitmapLayer() ? "bitmap" : "element";
    if (dynamic_cast<const TL_PegLayer*>(layer))
        return "peg";
    if (dynamic_cast<const TL_CameraLayer*>(layer))
        return "camera";
    if (dynamic_cast<const TL_SoundLayer*>(layer))
        return "sound";
    if (dynamic_cast<const TL_MediaLayer*>(layer))
        return "media";
    if (dynamic_cast<const TL_EffectLayer*>(layer))
        return "effect";
    if (dynamic_cast<const TL_EffectPrmLayer*>(layer))
        return "parameter";
    return "other";
}
