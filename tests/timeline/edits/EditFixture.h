#pragma once
// The document binding with its edits, over the scene of every element kind
// (BindingFixture.h), with helpers to select layers the way the panel does
// and to run an edit through the undo round trip.

#include "timeline/layers/BindingFixture.h"

#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "support/ReloadedLoops.h"
#include "support/UndoRoundTrip.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

// Concrete in what other pieces of the binding add (menus, colours,
// visibility, navigation): those are not what these tests are about.
class EditBinding : public TL_WebVorlLayerList {
public:
    void CenterOnSelectedLevel() override {}
    bool CanDragSelectionBars(PL_Keyboard::Flags) const override { return true; }
    bool CanStretchSelectionFromStart() const override { return true; }
    bool CanStretchSelectionFromEnd() const override { return true; }
    bool IsSelectionCanBeDeleted() const override { return true; }
    void CollapseLayer(int) override {}
    void ExpandLayer(int) override {}
    void ShowChildElements(int, bool) override {}
    void ShowAll(bool) override {}
    void UpdateLayerShowState(int) override {}
    void FillMenuForLayerSelection(TL_Menu&) override {}
    void FillMenuForTrackSelection(TL_Menu&) override {}
    void FillTracksViewMenu(TL_Menu&) override {}
    void SetSoloMode(bool on) override { setSoloFlag(on); }
};

// Over any binding class: EditBinding, or the whole binding with its menus and visibility.
template <class Binding>
struct EditFixtureOf : SceneFixture {
    Binding binding;

    EditFixtureOf() { binding.ConnectToDataSet(project.get(), &AS_GlobalCellIteratorObservable, nullptr); }
    ~EditFixtureOf() { binding.ConnectToDataSet(nullptr, nullptr, nullptr); }

    UT_UndoRedoManager& Undo() const { return *project->GetUndoRedoManager(); }
    std::string UndoLabel() const { return Undo().GetUndoLabel().utf8(); }

    // The scene changed behind the binding's back: rebuild now.
    void Rebuild()
    {
        binding.MarkForUpdate(true);
        binding.Update(true);
    }

    // Selects internal layers (the first one current) with cells (whole
    // layers by default), the cursor at frame, as a click in the panel does.
    void Select(const std::vector<int>& layers, int frame, TL_CellsSelection cells = TL_CellsSelection())
    {
        Rebuild();
        AS_GlobalCellIteratorObservable.SetCurrentPos(
            frame, AS_COVisIdx(AS_COVisIdx::AllGroup, layers.empty() ? 0 : layers.front()));
        TL_Selection selection;
        for (int layer : layers)
            selection.AddLayer(layer, cells);
        selection.SetCurrentSelectedLayer(layers.empty() ? -1 : layers.front());
        binding.SetInternalSelection(selection);
        binding.NotifySelectionListeners();
    }

    // One undo step under label, round trip by the stored bytes.
    UndoRoundTrip::Result Step(const std::function<void()>& edit, const std::string& label,
                               std::vector<UndoIdCounter> counters = {})
    {
        UndoRoundTrip trip(*project, std::move(counters));
        std::vector<DopeSheetLevelId> before;
        for (int i = 0; i < Order()->GetSize(); ++i) {
            before.push_back(Order()->GetLevelId(i));
            // Elements an undo brings back are read from a snapshot: start from how reading gives them.
            SettleAsReloaded(Order()->GetLevelPtr(static_cast<unsigned>(i)));
        }
        UndoRoundTripHooks hooks;
        // A save purges the elements deleted since the last one: so does the comparison.
        hooks.afterUndo = [this] {
            for (CDopeSheetObj* each : project->GetDopeSheetOrder())
                each->PurgeDeletedLevels();
        };
        UndoRoundTrip::Result result = trip.Run(
            [&] {
                edit();
                EXPECT_EQ(UndoLabel(), label);
                // New elements as reading them back gives them (the redo reads them from a snapshot).
                for (int i = 0; i < Order()->GetSize(); ++i) {
                    if (std::find(before.begin(), before.end(), Order()->GetLevelId(i)) == before.end())
                        SettleAsReloaded(Order()->GetLevelPtr(static_cast<unsigned>(i)));
                }
            },
            hooks);
        Rebuild();
        // With VZ_DEBUG_DIFF set, a failed undo prints the bytes around the first difference.
        if (std::getenv("VZ_DEBUG_DIFF") && result.undone != result.before) {
            size_t i = 0;
            while (i < result.undone.size() && i < result.before.size() && result.undone[i] == result.before[i])
                ++i;
            std::fprintf(stderr, "diff at %zu of %zu/%zu:\n", i, result.before.size(), result.undone.size());
            for (size_t k = i > 48 ? i - 48 : 0; k < i + 48 && k < result.before.size(); ++k)
                std::fprintf(stderr, "%02x%c", result.before[k], k == i ? '|' : ' ');
            std::fprintf(stderr, "\n");
            for (size_t k = i > 48 ? i - 48 : 0; k < i + 48 && k < result.undone.size(); ++k)
                std::fprintf(stderr, "%02x%c", result.undone[k], k == i ? '|' : ' ');
            std::fprintf(stderr, "\n");
        }
        return result;
    }

    // The edit records nothing and changes no stored byte.
    void NoStep(const std::function<void()>& edit)
    {
        UndoRoundTrip trip(*project);
        const auto before = trip.Store();
        const size_t steps = Undo().GetUndoCount();
        edit();
        EXPECT_EQ(Undo().GetUndoCount(), steps);
        EXPECT_FALSE(Undo().IsUndoMarkOpen());
        EXPECT_TRUE(trip.Store() == before);
        Rebuild();
    }

    // Adds a level to the scene (at the front of the order) and rebuilds.
    void AddLevel(AS_DopeSheetLevelObj* level)
    {
        scene->AddLevel(level, false);
        Rebuild();
    }

    // The scene's level-id counter may advance across undo.
    std::vector<UndoIdCounter> LevelIdCounter()
    {
        CDopeSheetObj* s = scene;
        return {{"last level id", [s] { return static_cast<long long>(s->GetLastLevelId()); },
                 [s](long long v) { s->SetLastLevelId(static_cast<int32_t>(v)); }}};
    }
};

using EditFixture = EditFixtureOf<EditBinding>;
