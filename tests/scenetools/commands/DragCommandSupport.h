#pragma once
// The scene of the transform-command tests with what the drag commands of
// the scale, select and drop-shadow tools need besides: two observers of the
// scene-planning notifications, a drop-shadow effect level and a test double
// for the Shift key.

#include "TransformCommandSupport.h"

#include "document/elements/AS_EffectLevel.h"
#include "document/elements/FX_Effects.h"
#include "scenetools/commands/DC_InteractiveScaleCommand.h"

#include <utility>

class DragCommandTest : public TransformSceneTest {
protected:
    void SetUp() override
    {
        TransformSceneTest::SetUp();
        listening = false;
    }
    void TearDown() override
    {
        Listen(false);
        DC_InteractiveScaleCommand::s_shiftHeld = savedShift;
        TransformSceneTest::TearDown();
    }
    // Both observers on the project's notification proxy (or off it).
    void Listen(bool on)
    {
        if (on == listening || !scene)
            return;
        AS_DopeSheetNotifProxy* proxy = Project()->GetDopeSheetNotifProxy();
        for (PegNotes* n : {&first, &second}) {
            if (on) {
                n->seen.clear();
                proxy->AddObserver(n);
            } else {
                proxy->RemoveObserver(n);
            }
        }
        listening = on;
    }
    using Heard_t = std::vector<std::pair<int, AS_DopeSheetLevelObj*>>;
    // The notes every observer heard, checked to be the same for both.
    std::vector<std::pair<int, AS_DopeSheetLevelObj*>> Heard()
    {
        std::vector<std::pair<int, AS_DopeSheetLevelObj*>> out, other;
        for (const PegNotes::Note& n : first.seen)
            out.emplace_back(n.kind, n.level);
        for (const PegNotes::Note& n : second.seen)
            other.emplace_back(n.kind, n.level);
        EXPECT_EQ(out, other) << "every observer hears the same notes";
        return out;
    }
    void Shift(bool held) { DC_InteractiveScaleCommand::s_shiftHeld = held ? &yes : &no; }

    AS_EffectLevel* DropShadow(const char* name, FX_DropShadow** effect = nullptr)
    {
        auto* shadow = new FX_DropShadow;
        AS_EffectLevel* level = AS_EffectLevel::BuildLevel(UT_String(name), scene->scene->GetNextLevelId(), shadow);
        level->SetRange(10);
        scene->scene->AddLevel(level, false);
        scene->Bind();
        if (effect)
            *effect = shadow;
        return level;
    }
    std::string UndoLabel() { return Undo()->GetUndoLabel().utf8(); }

    PegNotes first, second;

private:
    static bool yes() { return true; }
    static bool no() { return false; }
    bool listening = false;
    bool (*savedShift)() = DC_InteractiveScaleCommand::s_shiftHeld;
};
