// The timeline's context menus per layer kind as lists of action ids, and
// the availability queries as one table over selections of the fixture
// scene. None of them changes the document.

#include "timeline/layers/BindingFixture.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "support/UndoRoundTrip.h"
#include "timeline/toolkit/TL_BasicWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A menu as text: action ids, "-" for separators, [title] for submenus.
std::string Render(const TL_Menu& menu)
{
    std::string out;
    for (int i = 0; i < menu.GetNumberOfItems(); ++i) {
        const TL_MenuItem* item = menu.GetItem(i);
        if (!out.empty())
            out += ' ';
        if (const auto* simple = dynamic_cast<const TL_SimpleMenuItem*>(item))
            out += simple->m_actionId.utf8();
        else if (const auto* sub = dynamic_cast<const TL_Menu*>(item))
            out += "[" + sub->GetItemName().utf8() + "]";
        else if (item == &TL_MenuSeparator::GetGlobalInstance())
            out += "-";
        else
            out += "?";
    }
    return out;
}

const TL_Menu* Submenu(const TL_Menu& menu, const std::string& title, int nth = 0)
{
    for (int i = 0; i < menu.GetNumberOfItems(); ++i) {
        const auto* sub = dynamic_cast<const TL_Menu*>(menu.GetItem(i));
        if (sub && sub->GetItemName().utf8() == title && nth-- == 0)
            return sub;
    }
    return nullptr;
}

class BindingMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        binding.ConnectToDataSet(fixture.project.get(), &AS_GlobalCellIteratorObservable, nullptr);
    }
    void TearDown() override { binding.ConnectToDataSet(nullptr, nullptr, nullptr); }
    void Rebuild()
    {
        binding.MarkForUpdate(true);
        binding.Update(true);
    }
    // Internal indices, each whole or with cells (start, count); the first current.
    void Select(const std::vector<int>& indices, TL_CellsSelection cells = TL_CellsSelection())
    {
        TL_Selection selection;
        for (int i : indices)
            selection.AddLayer(i, cells);
        selection.SetCurrentSelectedLayer(indices.empty() ? -1 : indices.front());
        binding.SetInternalSelection(selection);
        binding.NotifySelectionListeners();
    }
    std::string LayersMenu()
    {
        TL_Menu menu;
        binding.FillMenuForLayerSelection(menu);
        return Render(menu);
    }
    std::string TracksMenu()
    {
        TL_Menu menu;
        binding.FillMenuForTrackSelection(menu);
        return Render(menu);
    }

    SceneFixture fixture;
    ExposeBinding binding;
};

// ---- menus ----

TEST_F(BindingMenus, TrackMenusPerLayerKind)
{
    const std::string drawingHead = "dopesheetAddNamedCells insertBlankFrame - [Exposure] extendExposure - createCycle "
                                    "advancedCreateCycle duplicateDrawingSP";
    const std::string drawingTail = "- insertKeyframe removeKeyframe clearPegsSP - pegSetConstantInterval "
                                    "pegSetNonConstantInterval - editCut editCopy editPaste editDelete";
    struct Case {
        int index;
        std::string items;
    };
    // Order: P A B S C M E G Pg.
    const Case cases[] = {
        {0, "changeStartFrame changeLoops extendPegDuration - insertKeyframe removeKeyframe clearPegsSP - "
            "pegSetConstantInterval pegSetNonConstantInterval"},
        {1, drawingHead + " - importImageFromPlugin [Import and &Vectorize] " + drawingTail},
        {2, drawingHead + " - importImageFromPlugin [I&mport Images] dopesheet_importMovie "
                          "dopesheet_vectorizeBitmapLevel " + drawingTail},
        {3, "dopesheet_ImportSound - changeStartFrame - editCut editCopy editPaste editDelete - editSound "
            "modifyLipsync"},
        {4, "changeStartFrame -"},
        {5, drawingHead + " " + drawingTail},
        {6, "changeStartFrame changeDuration changeLoops - insertKeyframe removeKeyframe -"},
        {7, ""},
        {8, drawingHead + " - importImageFromPlugin [Import and &Vectorize] " + drawingTail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Select({c.index});
        EXPECT_EQ(TracksMenu(), c.items);
    }
    // The first selected layer decides.
    Select({3, 0});
    EXPECT_EQ(TracksMenu(), cases[3].items);
    Select({});
    EXPECT_EQ(TracksMenu(), "");
    // The sound menu's edit items are items of their own, the others' the same ones each time.
    TL_Menu sound, element, again;
    Select({3});
    binding.FillMenuForTrackSelection(sound);
    Select({1});
    binding.FillMenuForTrackSelection(element);
    binding.FillMenuForTrackSelection(again);
    EXPECT_EQ(element.GetItem(element.GetNumberOfItems() - 4), again.GetItem(again.GetNumberOfItems() - 4));
    EXPECT_NE(sound.GetItem(4), element.GetItem(element.GetNumberOfItems() - 4));
}

TEST_F(BindingMenus, StaticAndDynamicEffectsDifferInTheirTrackMenu)
{
    // The colour transform changes over frames; a clip effect does not.
    ASSERT_TRUE(fixture.effect->IsEffectDynamic());
    AS_EffectLevel* clip =
        AS_EffectLevel::BuildLevel(UT_String("Clip"), fixture.scene->GetNextLevelId(), new FX_ClipEffect());
    fixture.scene->AddLevel(clip, false);
    Rebuild();
    ASSERT_FALSE(clip->IsEffectDynamic());
    Select({fixture.Index(clip)});
    EXPECT_EQ(TracksMenu(), "");
    Select({fixture.Index(fixture.effect)});
    EXPECT_EQ(TracksMenu(), "changeStartFrame changeDuration changeLoops - insertKeyframe removeKeyframe -");
}

TEST_F(BindingMenus, LayerMenusWithAndWithoutASelection)
{
    EXPECT_EQ(LayersMenu(), "[New] - [Displa&y]");
    TL_Menu empty;
    binding.FillMenuForLayerSelection(empty);
    EXPECT_EQ(Render(*Submenu(empty, "New")),
              "timelineAddVectorElement timelineAddImageElement timelineAddSoundElement timelineAddMediaElement addNoteVectorElement - "
              "addCameraElement addPegElement - addColorFxElement addClipFxElement addDropShadowFxElement - "
              "dopesheetAddElement");
    EXPECT_EQ(Render(*Submenu(empty, "Displa&y")), "showalleffectsparameters hidealleffectsparameters");

    const std::string common = "[Annotation Elements] - [Arrange] - [Displa&y] - [Lock] - cloneColumn "
                               "duplicateElementSP dopesheetDeleteElement dopesheetRenameElement - clearPegsSP - "
                               "insertElementAnnotation";
    Select({1});
    EXPECT_EQ(LayersMenu(), common);
    Select({3, 1});
    EXPECT_EQ(LayersMenu(), common + " - editSound modifyLipsync");
    Select({1, 3});
    EXPECT_EQ(LayersMenu(), common);

    TL_Menu full;
    binding.FillMenuForLayerSelection(full);
    EXPECT_EQ(Render(*Submenu(full, "Arrange")),
              "elementBringToFront elementBringForward elementSendBackward elementSendToBack - collapseexpand "
              "selectchildren - arrangeAttachtonextobject arrangeDetachfromparent");
    EXPECT_EQ(Render(*Submenu(full, "Displa&y")),
              "showHideSP showAllSP hideAllOthersSP - showeffectparameters showalleffectsparameters "
              "hidealleffectsparameters - changeElementColor changeElementBkcolor defaultElementColor");
    EXPECT_EQ(Render(*Submenu(full, "Lock")), "lockLock lockUnlock lockLockAll lockUnlockAll lockLockAllOthers");
    EXPECT_EQ(Render(*Submenu(full, "Annotation Elements")),
              "setAsNoteLevel unsetAsNoteLevel - showAllNoteLevels hideAllNoteLevels");
    // The menu is filled, not cleared.
    binding.FillMenuForLayerSelection(full);
    EXPECT_EQ(full.GetNumberOfItems(), 2 * 16);
}

TEST_F(BindingMenus, SubmenusOfTheTrackSide)
{
    Select({2});
    TL_Menu menu;
    binding.FillMenuForTrackSelection(menu);
    EXPECT_EQ(Render(*Submenu(menu, "Exposure")),
              "addExposure removeExposure dopesheetSetExposure1 dopesheetSetExposure2 dopesheetSetExposure3 "
              "dopesheetSetExposureCustom");
    EXPECT_EQ(Render(*Submenu(menu, "I&mport Images")),
              "dopesheetImportImages dopesheetImportImagesWithKeying - dopesheetCaptureDevice - MenuAcquireTWAIN "
              "SelectSourceTWAIN");
    Select({1});
    TL_Menu vector;
    binding.FillMenuForTrackSelection(vector);
    EXPECT_EQ(Render(*Submenu(vector, "Import and &Vectorize")),
              "importFromFile - dopesheetCaptureDevice - MenuAcquireAndVectorizeTWAIN SelectSourceTWAIN");
}

TEST_F(BindingMenus, TheWaveformItemIsTickedFromTheStartAndFollowsTheToggle)
{
    TL_Menu menu;
    binding.FillTracksViewMenu(menu);
    EXPECT_EQ(Render(menu), "showsoundwaveforms");
    const auto* item = dynamic_cast<const TL_SimpleMenuItem*>(menu.GetItem(0));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->m_checked);
    EXPECT_TRUE(binding.MustDrawSoundWaveforms());
    binding.ShowSoundWaveform();
    EXPECT_FALSE(item->m_checked);
    EXPECT_FALSE(binding.MustDrawSoundWaveforms());
    EXPECT_TRUE(binding.GetInternalLayer(3)->ShouldDrawBottomSelectionBar());
    struct NoWindow : TL_BasicWindow {
        void OnExternalDrop(unsigned long) override {}
    } window;
    EXPECT_FALSE(binding.ExecuteMenuCommand(0, window));
}

// ---- availability ----

// The queries, in this order, as one character each (1 true, 0 false).
std::string Answers(const ExposeBinding& b)
{
    bool held = false;
    bool first = true;
    bool second = false;
    const bool extend = b.IsExtendExposurePossible(held);
    const bool extendAgain = b.IsExtendPossible(first, second);
    const bool values[] = {b.CanCloneSelection(),
                           b.CanDuplicateSelection(),
                           b.CanDragSelectionBars(PL_Keyboard::Flags(false)),
                           b.CanRenameSelection(),
                           b.CanStretchSelectionFromStart(),
                           b.CanStretchSelectionFromEnd(),
                           b.IsCreateCyclePossible(),
                           b.IsChangeBackgroundPossible(),
                           b.IsCollapseExpandPossible(),
                           b.IsOneCellSelected(),
                           b.IsEditExposurePossible(),
                           b.IsRemoveBlankFramePossible(),
                           extend,
                           held,
                           extendAgain && !first && second == held,
                           b.IsEditSelectionPossible(),
                           b.IsShowEffectParametersPossible(),
                           b.IsDetachFromParentPossible(),
                           b.IsChangeNumberOfLoopsPossible(),
                           b.IsChangeDurationPossible(),
                           b.IsChangeBarStartFramePossible(),
                           b.IsInsertCellsPossible(),
                           b.IsSelectChildrenPossible(),
                           b.HasAtLeastOneDrawingSelected()};
    std::string out;
    for (bool v : values)
        out += v ? '1' : '0';
    return out;
}

TEST_F(BindingMenus, AvailabilityQueriesAsOneTable)
{
    // Columns:           clone dup drag rename stretchS stretchE cycle bg collapse oneCell editExp removeBlank
    //                    extend held extendPair editSel fxParams detach loops duration start insert
    //                    children drawing
    struct Row {
        const char* what;
        std::vector<int> layers;
        TL_CellsSelection cells;
        const char* answers;
    };
    // Order: P A B S C M E G Pg; A holds drawings 0 0 1 2 2 2 - 3 over frames 0 .. 7.
    const Row rows[] = {
        {"nothing selected", {}, {}, "000011000100000000000000"},
        {"the peg", {0}, {}, "111111011100101000111010"},
        {"a held drawing", {1}, TL_CellsSelection(4, 1), "111100111110111001001101"},
        {"an empty cell", {1}, TL_CellsSelection(6, 1), "111100111101101001001101"},
        {"two cells", {1}, TL_CellsSelection(3, 2), "111100111010101001001101"},
        {"the bitmap", {2}, {}, "111100111101101001000001"},
        {"the sound", {3}, {}, "111100011100101100000000"},
        {"the camera", {4}, {}, "011111011100101000000000"},
        {"the effect", {6}, {}, "101111011100101010111010"},
        {"the parameter group", {7}, {}, "001000011100101000000000"},
        {"two elements", {1, 2}, {}, "001000001100111001000001"},
        {"the peg and the sound", {0, 3}, {}, "001000001100101000000000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Select(row.layers, row.cells);
        EXPECT_EQ(Answers(binding), row.answers);
    }
}

TEST_F(BindingMenus, AttachingToTheNextObjectFollowsTheMoveRules)
{
    // Order: P A B S C M E G Pg. The next layer of the same depth must take the layer as its child.
    const std::pair<std::vector<int>, bool> rows[] = {
        {{1}, true},     // A into the bitmap B
        {{2}, false},    // B: no following sibling under P
        {{3}, false},    // a sound is nobody's child
        {{4}, false},    // the camera into the media element: no parent
        {{5}, true},     // the media element into the effect
        {{6}, true},     // the effect into the page
        {{7}, false},    // a parameter group does not move
        {{8}, false},    // the last layer
        {{1, 5}, false}, // two layers
        {{}, false},
    };
    for (const auto& [layers, expected] : rows) {
        SCOPED_TRACE(layers.empty() ? -1 : layers.front());
        Select(layers);
        EXPECT_EQ(binding.IsAttachToNextObjectPossible(), expected);
    }
}

TEST_F(BindingMenus, TheCurrentCameraCannotBeDeletedAlsoAsAChild)
{
    fixture.scene->SetCurrentCamera(fixture.camera);
    Select({4});
    EXPECT_FALSE(binding.IsSelectionCanBeDeleted());
    Select({3});
    EXPECT_TRUE(binding.IsSelectionCanBeDeleted());
    Select({});
    EXPECT_FALSE(binding.IsSelectionCanBeDeleted()); // nothing gathered
    // The camera under the peg: deleting the peg would take it along.
    fixture.Parent(fixture.camera, fixture.peg);
    Rebuild();
    Select({fixture.Index(fixture.peg)});
    EXPECT_FALSE(binding.IsSelectionCanBeDeleted());
    Select({fixture.Index(fixture.vector)});
    EXPECT_TRUE(binding.IsSelectionCanBeDeleted());
    // An effect parameter group without its effect is not a complete selection.
    fixture.scene->SetCurrentCamera(nullptr);
    Select({fixture.Index(fixture.group)});
    EXPECT_FALSE(binding.IsSelectionCanBeDeleted());
    Select({fixture.Index(fixture.effect), fixture.Index(fixture.group)});
    EXPECT_TRUE(binding.IsSelectionCanBeDeleted());
}

TEST_F(BindingMenus, CellQueriesFollowTheSelectedRectangleAndTheClipboard)
{
    // Copy needs a peg, element, sound or media layer in the rectangle.
    Select({6});
    EXPECT_FALSE(binding.IsCopyCellsPossible());
    Select({1}, TL_CellsSelection(0, 3));
    EXPECT_TRUE(binding.IsCopyCellsPossible());
    EXPECT_TRUE(binding.IsCellsSelectionEditable());
    EXPECT_TRUE(binding.IsCutCellsPossible());
    EXPECT_TRUE(binding.IsDeleteCellsPossible());
    // Whole layers: deleting is possible through the cursor's whole-layer flag.
    Select({1});
    EXPECT_TRUE(binding.IsDeleteCellsPossible());
    Select({});
    EXPECT_FALSE(binding.IsCopyCellsPossible());
    EXPECT_FALSE(binding.IsDeleteCellsPossible());
    EXPECT_FALSE(binding.IsCellsSelectionEditable());
    EXPECT_FALSE(binding.IsPasteCellsPossible());
    // The default keyframe needs the transform tool of a tool manager.
    EXPECT_FALSE(binding.CanAddDefaultKeyframe());
    EXPECT_TRUE(binding.IsAddExposurePossible());
    EXPECT_TRUE(binding.IsRemoveExposurePossible());
    EXPECT_TRUE(binding.IsInsertBlankFramePossible());
}

TEST_F(BindingMenus, NoQueryChangesTheDocument)
{
    Select({1}, TL_CellsSelection(4, 1));
    UndoRoundTrip trip(*fixture.project);
    const UndoRoundTrip::Bytes before = trip.Store();
    const size_t steps = fixture.project->GetUndoRedoManager()->GetUndoCount();
    Answers(binding);
    binding.IsSelectionCanBeDeleted();
    binding.IsPasteCellsPossible();
    TL_Menu a, b, c;
    binding.FillMenuForLayerSelection(a);
    binding.FillMenuForTrackSelection(b);
    binding.FillTracksViewMenu(c);
    EXPECT_EQ(trip.Store(), before);
    EXPECT_EQ(fixture.project->GetUndoRedoManager()->GetUndoCount(), steps);
}

} // namespace
