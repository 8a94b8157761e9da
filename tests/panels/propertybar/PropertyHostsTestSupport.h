/*
 * Builds an in-memory document for the property host tests and steers the process-wide cell cursor
 * over it. The constructor fills the scene, keeps a raw pointer to each level for tests to select
 * by, and only then attaches the cursor. The selection helpers first change the cursor, which by
 * itself tells the hosts nothing, and then call Tell, which sends the notification. The cursor and
 * the open project are global state, so two of these objects alive at once would overwrite each
 * other's setup.
 */
#pragma once
// A project in memory whose current scene holds one element of every kind
// (two vector drawings, a bitmap, a peg, a camera, a sound, a media link,
// a drop-shadow, a colour-transform and a clip effect, a parameter group),
// with the global cursor on it, and the selections the hosts classify: one
// level, a path point of a level (control point or frame point), several
// levels at once.

#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/elements/AS_DopeSheetLevelObjFactory.h"
#include "document/elements/AS_EffectLevel.h"
#include "document/elements/AS_ParamGroupLevel.h"
#include "document/elements/FX_Effects.h"
#include "document/media/AS_MediaLinkLevelObj.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/sound/AS_SoundLevel.h"
#include "gui/panels/PanelTestSupport.h"
#include "motion/AS_PegLevelObj.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <vector>

struct EveryKindScene {
    TestDocument doc;
    AS_VectorGraphicLevelObj* vector = nullptr;
    AS_VectorGraphicLevelObj* vector2 = nullptr;
    AS_BitmapLevelObj* bitmap = nullptr;
    AS_PegLevelObj* peg = nullptr;
    AS_DopeSheetLevelObj* camera = nullptr;
    AS_SoundLevel* sound = nullptr;
    AS_MediaLinkLevelObj* media = nullptr;
    AS_EffectLevel* shadow = nullptr;
    AS_EffectLevel* colour = nullptr;
    AS_EffectLevel* clip = nullptr;
    AS_ParamGroupLevel* group = nullptr;

    // An id is asked for just before its level is built, after the previous level went in, so ids
    // stay distinct even if the scene derives the next one from its contents.
    EveryKindScene()
    {
        CAnimationSetObj::SetOpenProject(doc.project.get());
        CDopeSheetObj* scene = doc.scene;
        vector = AS_VectorGraphicLevelObj::BuildLevel(UT_String("Tree"), scene->GetNextLevelId());
        Add(vector);
        vector2 = AS_VectorGraphicLevelObj::BuildLevel(UT_String("Rock"), scene->GetNextLevelId());
        Add(vector2);
        bitmap = AS_BitmapLevelObj::BuildLevel(UT_String("Photo"), scene->GetNextLevelId());
        Add(bitmap);
        peg = AS_PegLevelObj::BuildPeg(UT_String("Peg"), scene->GetNextLevelId(), 12);
        Add(peg);
        camera = AS_DopeSheetLevelObjFactory::_instance.CreateLevel(AS_DopeSheetLevelType::kCamera, UT_String("Cam"),
                                                                     scene->GetNextLevelId(), 30, 640, 480);
        Add(camera);
        sound = AS_SoundLevel::BuildLevel(UT_String("Voice"), scene->GetNextLevelId());
        Add(sound);
        media = AS_MediaLinkLevelObj::BuildLevel(UT_String("Clip"), scene->GetNextLevelId());
        Add(media);
        auto* dropShadow = new FX_DropShadow();
        // Set explicitly because a test reads this opacity back through the drop-shadow panel.
        dropShadow->m_opacity = 1.0f;
        shadow = AS_EffectLevel::BuildLevel(UT_String("Shadow"), scene->GetNextLevelId(), dropShadow);
        Add(shadow);
        colour = AS_EffectLevel::BuildLevel(UT_String("Tint"), scene->GetNextLevelId(), new FX_ColorTransform());
        Add(colour);
        clip = AS_EffectLevel::BuildLevel(UT_String("Mask"), scene->GetNextLevelId(), new FX_ClipEffect());
        Add(clip);
        group = AS_ParamGroupLevel::BuildLevel(UT_String("Group"), scene->GetNextLevelId());
        Add(group);
        // Comes after the last Add, so the composition order handed to the cursor already covers
        // all levels. The empty selection drops whatever an earlier test left in the global
        // cursor.
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
        AS_GlobalCellIteratorObservable.SetEmptySelection();
    }
    // Members are destroyed after this body, so the cursor lets go of the composition order and
    // the open project is cleared while doc still exists.
    ~EveryKindScene()
    {
        AS_GlobalCellIteratorObservable.ResetCompOrder();
        AS_GlobalCellIteratorObservable.SetEmptySelection();
        CAnimationSetObj::SetOpenProject(nullptr);
    }
    void Add(AS_DopeSheetLevelObj* level) { EXPECT_TRUE(doc.scene->AddLevel(level, false)); }

    // The cursor's new selection, told to every observer as the timeline does.
    static void Tell()
    {
        AS_CellIteratorObserverData data(AS_CellIteratorObserverData::SelectionChanged);
        AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, data);
        // Runs events the observers posted, so a test can check pages and tabs straight after a
        // selection.
        QApplication::processEvents();
    }
    void Select(AS_DopeSheetLevelObj* level)
    {
        AS_GlobalCellIteratorObservable.SetSelection(level);
        Tell();
    }
    void SelectPoint(AS_DopeSheetLevelObj* level, bool framePoint = false)
    {
        if (framePoint)
            AS_GlobalCellIteratorObservable.SelectFramePoint(level, 0);
        else
            AS_GlobalCellIteratorObservable.SelectSplinePoint(level, 0);
        Tell();
    }
    // Needs at least one level, since front() of an empty vector is undefined. Observers are told
    // once, after the last level is added, so they never classify a half-built selection.
    void SelectSeveral(const std::vector<AS_DopeSheetLevelObj*>& levels)
    {
        AS_GlobalCellIteratorObservable.SetSelection(levels.front());
        // Read after SetSelection, because the group comes from the first level's selection; the
        // other levels are then looked up by id within that group.
        const AS_COVisIdx::eVisGroup group = AS_GlobalCellIteratorObservable.GetSelectionGroup();
        for (size_t i = 1; i < levels.size(); ++i)
            AS_GlobalCellIteratorObservable.AddToSelection(
                doc.scene->GetSPCompositionOrder()->GetVisIdxFromLevelId(group, levels[i]->GetLevelId()));
        Tell();
    }
    static void SelectNothing()
    {
        AS_GlobalCellIteratorObservable.SetEmptySelection();
        Tell();
    }
};
