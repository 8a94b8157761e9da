#pragma once
// The document binding with its edits, over the scene of every element kind
// (BindingFixture.h), with helpers to select layers the way the panel does
// and to run an edit through the undo round trip.

#include "timeline/layers/BindingFixture.h"

#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "support/UndoRoundTrip.h"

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

struct EditFixture : SceneFixture {
    EditBinding binding;

    EditFixture() { binding.ConnectToDataSet(project.get(), &AS_GlobalCellIteratorObservable, nullptr); }
    ~EditFixture() { binding.ConnectToDataSet(nullptr, nullptr, nullptr); }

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
        UndoRoundTrip::Result result = trip.Run([&] {
            edit();
            EXPECT_EQ(UndoLabel(), label);
        });
        Rebuild();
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
