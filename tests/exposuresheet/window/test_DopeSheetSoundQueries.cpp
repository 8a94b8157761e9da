// The controller's sound and clone queries over the grid tests' scene: the
// sound element "Voice" holds a tone on frames 0-23 in lip-sync mode.

#include "../grid/GridSceneFixture.h"

#include "document/sound/AS_DopeSheetSoundCell.h"
#include "exposuresheet/window/CDopeSheetView.h"
#include "exposuresheet/window/DS_DopeSheetViewImpl.h"

#include <gtest/gtest.h>

namespace {

// Each test moves the program-wide cursor with At and then asks the window's controller, which
// takes no cell argument, so the cursor is the only input of a query. SetUp binds that cursor to
// the scene's composition order before it makes the window. The expected values are either fixed
// from the fixture's tone or read from the element itself.
class SoundQueries : public ::testing::Test, public GridScene {
protected:
    void SetUp() override
    {
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());
        window = std::make_unique<CDopeSheetView>();
    }
    // The cursor on one cell of an element (by its composition-order place).
    void At(AS_DopeSheetLevelObj* level, int frame)
    {
        // The place is found in two steps: level id to order index, then order index to visible
        // index within AllGroup.
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        const AS_COVisIdx index(AS_COVisIdx::AllGroup, order->GetVisIdxFromIdx(
                                                           AS_COVisIdx::AllGroup, order->GetIdxFromLevelId(level->GetLevelId())));
        AS_GlobalCellIteratorObservable.SetSelection(frame, index, frame, index);
        AS_GlobalCellIteratorObservable.SetCurrentPos(frame, index);
    }
    DS_DopeSheetViewImpl* Impl() const { return window->GetController(); }
    std::unique_ptr<CDopeSheetView> window;
};

} // namespace

TEST_F(SoundQueries, SoundNameLipSyncAndCloneFollowTheCurrentCell)
{
    struct Row {
        const char* name;
        AS_DopeSheetLevelObj* level;
        int frame;
        bool sound, contains, lipActive;
    };
    // The tone ends at frame 23, so frame 30 is still in a sound column but holds no sound: only
    // the first flag stays true.
    const Row rows[] = {
        {"inside the tone", voice, 5, true, true, true},
        {"after the tone", voice, 30, true, false, false},
        {"a drawing element", vector, 5, false, false, false},
    };
    for (const Row& r : rows) {
        At(r.level, r.frame);
        EXPECT_EQ(Impl()->IsSoundColumn(), r.sound) << r.name;
        EXPECT_EQ(Impl()->CellContainsSound(), r.contains) << r.name;
        EXPECT_EQ(Impl()->GetSelectedSoundName().empty(), !r.contains) << r.name;
        EXPECT_EQ(Impl()->IsLipSyncActive(), r.lipActive) << r.name;
    }
    At(voice, 5);
    UT_String name;
    ASSERT_TRUE(voice->GetCellName(5, name));
    EXPECT_EQ(Impl()->GetSelectedSoundName(), name);
    // Valid only once computed and validated.
    voice->GetSoundCellAt(0)->SetLipSyncValidFlag(false);
    // The controller must agree with the element both after the flag is cleared and after
    // validation, whatever the answer is.
    EXPECT_EQ(Impl()->IsLipSyncValid(), voice->IsLipSyncValid(5));
    voice->GetSoundCellAt(0)->ValidateLipSync();
    EXPECT_EQ(Impl()->IsLipSyncValid(), voice->IsLipSyncValid(5));

    At(vector, 0);
    EXPECT_EQ(Impl()->IsClonable(), vector->IsClonable());
    EXPECT_FALSE(Impl()->CanExtendMedia());
    At(bitmap, 0);
    EXPECT_TRUE(Impl()->IsBitmapColumn());
    EXPECT_TRUE(Impl()->IsCellLevelColumn());
    // Unlike the bitmap element, the page element is checked only as a cell-level column.
    At(page, 0);
    EXPECT_TRUE(Impl()->IsCellLevelColumn());
}
