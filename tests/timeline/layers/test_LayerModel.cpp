// The layer model without a document: what each kind allows, the drag and
// stretch previews, duration drops, frame extents, the track and the symbol
// catalogs, the frames selection of the list and the row's minimal width.

#include "timeline/layers/BindingDouble.h"

#include "core/settings/PR_Preferences.h"
#include "timeline/layers/TL_FrameSymbols.h"
#include "timeline/layers/TL_LayerKinds.h"
#include "timeline/layers/TL_LayerList.h"
#include "timeline/toolkit/TL_BitmapQT.h"
#include "timeline/toolkit/TL_GraphicToolbox.h"

#include <QApplication>
#include <Qt>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>

namespace {

// Loop mode is asked for by the Control key alone, so these two values are enough to drive both
// ways of stretching.
const PL_Keyboard::Flags kPlain(0);
const PL_Keyboard::Flags kLoop(static_cast<int>(Qt::ControlModifier));

// Kinds with a start of 10 and 20 frames.
std::unique_ptr<TL_Layer> MakeKind(const std::string& kind, TestBinding& list, int duration = 20)
{
    // The layers have no document behind them: the level and similar pointers are null. The
    // duration argument reaches pegs and effects alone; for the other kinds it has no effect.
    const UT_String name("L");
    const UT_String note;
    if (kind == "element")
        return std::make_unique<TL_ElementLayer>(nullptr, nullptr, name, 1, true, false, false, true, 10, 20, 0, 0x112233,
                                                 false, 0, false, false, true, note);
    if (kind == "bitmap")
        return std::make_unique<TL_ElementLayer>(nullptr, nullptr, name, 1, true, false, false, true, 10, 20, 0, 0, false,
                                                 0, false, true, false, note);
    if (kind == "peg")
        return std::make_unique<TL_PegLayer>(nullptr, name, 1, true, false, false, true, 10, 20, 0, 0, false, 0, note,
                                             false, true, duration, list);
    if (kind == "camera")
        return std::make_unique<TL_CameraLayer>(nullptr, name, 1, true, false, false, true, 10, 20, 0, 0, false, 0, note,
                                                true, false, list);
    if (kind == "sound")
        return std::make_unique<TL_SoundLayer>(nullptr, name, 1, true, false, false, true, 10, 20, 0, 0, false, 0, note,
                                               false, nullptr, list);
    if (kind == "media")
        return std::make_unique<TL_MediaLayer>(nullptr, name, 1, true, false, false, true, 10, 20, 0, 0, false, 0, note,
                                               false, true);
    if (kind == "effect")
        return std::make_unique<TL_EffectLayer>(nullptr, name, 1, true, false, false, true, 10, 20, 0, 0, false, 0, note,
                                                false, list, duration, true, true);
    if (kind == "parameter")
        return std::make_unique<TL_EffectPrmLayer>(nullptr, name, 1, true, false, false, true, 10, 20, 0, 0, false, 0,
                                                   note, false, true, list);
    // An unknown kind gives null, which the table test checks before it uses the layer.
    return nullptr;
}

// One line of expected answers for a kind. A handle frame of -1 means that the kind has no handle
// to drag.
struct KindRow {
    const char* kind;
    const char* icon;
    bool parent, child, moveable, previousFixed, nextFixed;
    bool stretchStart, stretchEnd, childStretchStart, childStretchEnd;
    int minimumFrames, handleFrame;
    bool special, lock, implicitPeg;
};

// Google Test builds a new fixture for each test, so no state of the list carries over from one to
// the next.
class LayerKinds : public ::testing::Test {
protected:
    TestBinding list;
};

TEST_F(LayerKinds, EachKindAnswersAsItsRowOfTheTable)
{
    // Pegs and effects carry a duration of 20 here; the element and media were made locked,
    // the camera special.
    const KindRow rows[] = {
        {"element", "icons/element/anim_vector_element.png", true, true, true, false, false, false, false, false,
         false, 1, -1, false, true, true},
        {"bitmap", "icons/element/anim_image_element.png", true, true, true, false, false, false, false, false, false,
         1, -1, false, false, true},
        {"peg", "icons/element/peg_element.png", true, true, true, false, false, true, true, false, false, 2, -1, false,
         true, false},
        {"camera", "icons/element/camera_element.png", false, true, true, false, false, true, true, false, false, 2, -1,
         true, false, false},
        {"sound", "icons/element/sound_element.png", false, false, true, false, false, false, false, false, false, 1,
         -1, false, false, false},
        {"media", "icons/element/media_element.png", false, true, true, false, false, false, false, false, false, 1, -1,
         false, true, false},
        {"effect", "icons/element/effect_element.png", true, true, true, false, false, true, true, false, false, 2, 20,
         false, false, false},
        {"parameter", "icons/element/effectparam_element.png", true, true, false, true, true, false, false, false,
         false, 1, -1, true, false, false},
    };
    // The kinds whose bar can be stretched, peg, camera and effect, are those with a minimum of 2
    // frames. A parameter row can't be moved and is fixed to both of its neighbours.
    for (const KindRow& row : rows) {
        SCOPED_TRACE(row.kind);
        std::unique_ptr<TL_Layer> layer = MakeKind(row.kind, list);
        ASSERT_TRUE(layer);
        // Compares the text of the resource names, since equal names need not share one address.
        EXPECT_STREQ(TL_BitmapQT::GetResourceName(layer->GetLayerImageId()), row.icon);
        EXPECT_EQ(layer->CanBeParent(), row.parent);
        EXPECT_EQ(layer->CanBeChild(), row.child);
        EXPECT_EQ(layer->IsMoveable(), row.moveable);
        EXPECT_EQ(layer->IsPreviousLayerFixed(), row.previousFixed);
        EXPECT_EQ(layer->IsNextLayerFixed(), row.nextFixed);
        EXPECT_EQ(layer->CanStretchBarFromStart(), row.stretchStart);
        EXPECT_EQ(layer->CanStretchBarFromEnd(), row.stretchEnd);
        EXPECT_EQ(layer->CanStretchChildBarFromStart(), row.childStretchStart);
        EXPECT_EQ(layer->CanStretchChildBarFromEnd(), row.childStretchEnd);
        EXPECT_EQ(layer->GetMinimumNumberOfFrames(), row.minimumFrames);
        // The effect answers 20 because its handle sits at its duration. The peg has the same
        // duration but no handle.
        EXPECT_EQ(layer->GetHandleFrame(), row.handleFrame);
        EXPECT_EQ(layer->IsSpecial(), row.special);
        EXPECT_EQ(layer->IsLocked(), row.lock);
        EXPECT_EQ(layer->CanShowImplicitPeg(), row.implicitPeg);
        // The two cell questions are separate: each kind answers yes to the first and no to the
        // second.
        EXPECT_TRUE(layer->DoCellsSelection());
        EXPECT_FALSE(layer->SupportsCellSelection());
        EXPECT_TRUE(layer->ShouldDrawTopSelectionBar());
        // Only sound rows lose their bottom bar, and only while waveforms are drawn (the default).
        EXPECT_EQ(layer->ShouldDrawBottomSelectionBar(), std::string(row.kind) != "sound");
        // The tip starts with a text of its own, which shows that a refusal leaves the caller's
        // string as it was.
        UT_String tip("untouched");
        EXPECT_FALSE(layer->GetToolTip(12, tip));
        EXPECT_EQ(tip, UT_String("untouched")); // elements without a level have no cell names either
        // A bar drag needs a cell range on every kind.
        EXPECT_FALSE(layer->CanDragBar(TL_CellsSelection(), kPlain));
        EXPECT_TRUE(layer->CanDragBar(TL_CellsSelection(12, 3), kPlain));
    }
}

TEST_F(LayerKinds, NoteElementsShowTheNoteIconAndCollapsedPegsStretchTheirChildren)
{
    std::unique_ptr<TL_Layer> element = MakeKind("element", list);
    // The flag is set after construction, so the icon must be worked out when asked for and not
    // fixed when the layer is made.
    element->SetNoteLevel(true);
    EXPECT_STREQ(TL_BitmapQT::GetResourceName(element->GetLayerImageId()), "icons/element/vector_note_element.png");

    std::unique_ptr<TL_Layer> peg = MakeKind("peg", list);
    // A collapsed peg with children hands stretching over to the child bars: both answers for its
    // own bar turn false and both for the child bars turn true.
    peg->SetHasChildsAndCollapsed(true, true, true, true);
    EXPECT_FALSE(peg->CanStretchBarFromStart());
    EXPECT_FALSE(peg->CanStretchBarFromEnd());
    EXPECT_TRUE(peg->CanStretchChildBarFromStart());
    EXPECT_TRUE(peg->CanStretchChildBarFromEnd());

    // A peg of one frame cannot be stretched.
    std::unique_ptr<TL_Layer> shortPeg = MakeKind("peg", list, 1);
    // Just the duration is 1 here; the bar still has 20 frames. It is thus the duration that
    // decides whether the peg can be stretched.
    EXPECT_FALSE(shortPeg->CanStretchBarFromStart());
    EXPECT_FALSE(shortPeg->CanStretchBarFromEnd());
}

TEST_F(LayerKinds, TheRowFlagsFollowTheirSetters)
{
    std::unique_ptr<TL_Layer> layer = MakeKind("element", list);
    EXPECT_EQ(layer->GetLineMode(), TL_Layer::kLineNone);
    EXPECT_FALSE(layer->HasChild());
    // The arguments are: has children, collapsed, has child elements, shows them. Elements that
    // exist but are not shown give the hidden state.
    layer->SetHasChildsAndCollapsed(true, false, true, false);
    EXPECT_TRUE(layer->HasChild());
    EXPECT_FALSE(layer->IsCollapsed());
    EXPECT_EQ(layer->GetCollapseControl().GetShowChildState(), TL_CollapseExpandControl::kChildElementsHidden);
    // Without child elements the state is none, even though the last argument asks to show them.
    layer->SetHasChildsAndCollapsed(true, true, false, true);
    EXPECT_TRUE(layer->IsCollapsed());
    EXPECT_EQ(layer->GetCollapseControl().GetShowChildState(), TL_CollapseExpandControl::kNoChildElements);
    layer->SetCollapsed(false);
    EXPECT_EQ(layer->GetCollapseControl().GetState(), TL_CollapseExpandControl::kExpanded);
    // Setting the show flag on its own changes the state from none to hidden, although the call
    // before said there were no child elements.
    layer->SetShowChildElements(false);
    EXPECT_EQ(layer->GetCollapseControl().GetShowChildState(), TL_CollapseExpandControl::kChildElementsHidden);

    // The toggle shows the current row only while the preference asks for it.
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    // The preference is shared by the whole process, so its value is kept here and put back after
    // the checks.
    const bool saved = prefs->m_selectionAlwaysVisible;
    prefs->m_selectionAlwaysVisible = true;
    layer->SetCurrentMode(true);
    EXPECT_TRUE(layer->IsCurrent());
    EXPECT_TRUE(layer->GetVisibilityToggle().IsSelected());
    prefs->m_selectionAlwaysVisible = false;
    // The mode is set again because the toggle takes up the preference at this call. The row stays
    // current; it is just no longer shown as selected.
    layer->SetCurrentMode(true);
    EXPECT_FALSE(layer->GetVisibilityToggle().IsSelected());
    prefs->m_selectionAlwaysVisible = saved;

    // The collapse control is placed by depth; a deeper row moves it 20 px.
    const int x1 = layer->GetCollapseControl().GetPositionX();
    // The layer was made with depth 1, so going to 2 is one step. The control moves at once,
    // without a new layout call.
    layer->SetDepth(2);
    EXPECT_EQ(layer->GetCollapseControl().GetPositionX(), x1 + 20);
    // The visibility toggle keeps its place at 10 whatever the depth, so the check boxes of rows
    // at different depths line up.
    EXPECT_EQ(layer->GetVisibilityToggle().GetPositionX(), 10);
    EXPECT_EQ(layer->GetHeight(), 19);
    EXPECT_EQ(layer->GetRadioButtonExtent(), layer->GetVisibilityToggle().GetWidth() + 16);
}

TEST_F(LayerKinds, RowClicksReachTheToggleAndTheTriangleOnlyWhereTheyAre)
{
    std::unique_ptr<TL_Layer> layer = MakeKind("media", list);
    // The row gets its size before any position is read from its controls.
    layer->SetSize(300, 19);
    const TL_RadioButton& toggle = layer->GetVisibilityToggle();
    const TL_CollapseExpandControl& triangle = layer->GetCollapseControl();
    // Six pixels in from the corner, well inside the triangle, which is 13 pixels wide.
    const int tx = triangle.GetPositionX() + 6;
    const int ty = triangle.GetPositionY() + 6;
    // Without children there is no triangle to hit.
    EXPECT_FALSE(layer->TestCollapseControlHit(tx, ty));
    // Having children is enough for the triangle to take hits; the row is not collapsed here.
    layer->SetHasChildsAndCollapsed(true, false, false, true);
    EXPECT_TRUE(layer->TestCollapseControlHit(tx, ty));
    // The right edge is exclusive: with a width of 13 the last pixel that hits is at offset 12.
    EXPECT_FALSE(layer->TestCollapseControlHit(triangle.GetPositionX() + 13, ty));
    EXPECT_EQ(triangle.GetWidth(), 13);

    // A press on the check box flips the visibility; beside it nothing happens.
    ASSERT_TRUE(layer->IsShown());
    // The press changes the visibility itself and returns null.
    EXPECT_EQ(layer->OnLeftButtonDown(toggle.GetPositionX(), toggle.GetPositionY() + 1, kPlain), nullptr);
    EXPECT_FALSE(layer->IsShown());
    // The part that reacts ends before the full width: an offset of width - 10 already misses,
    // while width - 11, tried last, still hits.
    layer->OnLeftButtonDown(toggle.GetPositionX() + toggle.GetWidth() - 10, toggle.GetPositionY() + 1, kPlain);
    EXPECT_FALSE(layer->IsShown());
    // The lower edge is exclusive too, so a press at y plus the height changes nothing.
    layer->OnLeftButtonDown(toggle.GetPositionX(), toggle.GetPositionY() + toggle.GetHeight(), kPlain);
    EXPECT_FALSE(layer->IsShown());
    // The last pixel that still reacts flips the row back to shown, which also proves that the two
    // presses before it did nothing.
    layer->OnLeftButtonDown(toggle.GetPositionX() + toggle.GetWidth() - 11, toggle.GetPositionY(), kPlain);
    EXPECT_TRUE(layer->IsShown());
}

// ---- ghosts ----

TEST_F(LayerKinds, EveryDragKindSetsItsGhostAndEveryDropClearsIt)
{
    // A drag to run on a fresh layer and the ghost it must leave: first frame, number of frames
    // and colour.
    struct Case {
        const char* what;
        std::function<void(TL_Layer&)> drag;
        int start, count;
        unsigned long colour;
    };
    // A bar drag puts the ghost at the second argument less the first, 15 - 3 = 12. The cells give
    // just the count of 4; without them the bar's 20 frames are used. A stretch from the end by 7
    // covers 7 + 1 = 8 frames, and a handle at 24 covers frames 0 to 24 of the bar, which is 25.
    const Case cases[] = {
        {"bar with cells", [](TL_Layer& l) { l.DragBar(3, 15, TL_CellsSelection(14, 4), kPlain); }, 12, 4, 0x0094DD},
        {"bar without cells", [](TL_Layer& l) { l.DragBar(3, 15, TL_CellsSelection(), kPlain); }, 12, 20, 0x0094DD},
        // Start 10, 20 frames: last frame 29; a new first frame of 25 is delta -4.
        {"stretch from start", [](TL_Layer& l) { l.DragStretchBarFromStart(-4, kPlain, 10, 20); }, 25, 5, 0x0094DD},
        {"stretch from end", [](TL_Layer& l) { l.DragStretchBarFromEnd(7, kPlain, 10); }, 10, 8, 0x0094DD},
        {"overwrite", [](TL_Layer& l) { l.DragOverwrite(40, 6); }, 40, 6, 0x0094DD},
        {"handle", [](TL_Layer& l) { l.DragHandle(24, kPlain); }, 10, 25, 0x800000},
    };
    // Each drop is paired with each drag, 36 pairs in all, because a drop must clear whatever
    // ghost is there and not just the one of its own drag.
    const std::function<void(TL_Layer&)> drops[] = {
        [](TL_Layer& l) { l.DropBar(0, 0, TL_CellsSelection(), kPlain); },
        [](TL_Layer& l) { l.DropStretchBarFromStart(0, kPlain); },
        [](TL_Layer& l) { l.DropStretchBarFromEnd(0, kPlain); },
        [](TL_Layer& l) { l.DropHandle(0, kPlain); },
        [](TL_Layer& l) { l.ClearOverwrite(); },
        [](TL_Layer& l) { l.CancelGhostSelection(); },
    };
    for (const Case& c : cases) {
        for (size_t d = 0; d < std::size(drops); ++d) {
            SCOPED_TRACE(std::string(c.what) + " drop " + std::to_string(d));
            // A new layer per pair, so that a ghost left by one pair can't be taken for the result
            // of the next.
            std::unique_ptr<TL_Layer> layer = MakeKind("media", list);
            c.drag(*layer);
            EXPECT_EQ(layer->GetGhostStartFrame(), c.start);
            EXPECT_EQ(layer->GetGhostNumberOfFrames(), c.count);
            EXPECT_EQ(layer->GetGhostColor(), c.colour);
            drops[d](*layer);
            // The start goes back to 0 along with the count, so an old position can't return with
            // the next ghost.
            EXPECT_EQ(layer->GetGhostStartFrame(), 0);
            EXPECT_EQ(layer->GetGhostNumberOfFrames(), 0);
        }
    }
}

TEST_F(LayerKinds, PegAndEffectGhostsTurnGreenForLoopingStretches)
{
    // The duration is compared with the bar of 20 frames: equal means that nothing repeats, while
    // 8 means that the content repeats within the bar.
    struct Case {
        const char* kind;
        int duration;
        bool loop;
        bool fromEnd;
        unsigned long colour;
    };
    const Case cases[] = {
        {"peg", 20, false, true, 0x0094DD},   // duration = bar, no loop: plain stretch
        {"peg", 20, true, true, 0x008000},    // loop mode
        {"peg", 8, false, true, 0x008000},    // a shorter duration repeats
        {"peg", 20, false, false, 0x0094DD},  // from the start only loop mode is green
        {"peg", 8, false, false, 0x0094DD},
        {"peg", 20, true, false, 0x008000},
        {"effect", 20, false, true, 0x0094DD},
        {"effect", 20, true, true, 0x008000},
        {"effect", 8, false, true, 0x008000},
        {"effect", 20, true, false, 0x0094DD}, // effects never loop from the start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.duration) + (c.loop ? " loop" : "") +
                     (c.fromEnd ? " end" : " start"));
        std::unique_ptr<TL_Layer> layer = MakeKind(c.kind, list, c.duration);
        const PL_Keyboard::Flags flags = c.loop ? kLoop : kPlain;
        // The stretch from the end gives 30 + 1 = 31 frames. The one from the start gives 10 + 1 =
        // 11 frames, 19 to 29; that is longer than a duration of 8, and still the colour stays
        // plain unless loop mode is on.
        if (c.fromEnd)
            layer->DragStretchBarFromEnd(30, flags, 10);
        else
            layer->DragStretchBarFromStart(-10, flags, 10, 20);
        EXPECT_EQ(layer->GetGhostColor(), c.colour);
        // Guards the colour check: it is to hold for a ghost that is really there, not for an
        // empty one.
        EXPECT_GT(layer->GetGhostNumberOfFrames(), 0);
    }
}

TEST_F(LayerKinds, DurationDropsWithAndWithoutLoopMode)
{
    // The delta is positive or zero for a stretch from the end and negative or zero for one from
    // the start. The expected value is the duration after the drop.
    struct Case {
        const char* kind;
        int duration;
        bool fromEnd;
        int delta;
        bool loop;
        int expected;
    };
    // Bars of 20 frames; |delta| + 1 is the new length.
    const Case cases[] = {
        {"peg", 20, true, 29, false, 30},   // duration followed the bar: it grows with it
        {"peg", 20, true, 29, true, 20},    // loop mode never grows the duration
        {"peg", 20, true, 4, true, 5},      // but shrinks it to the new length
        {"peg", 8, true, 29, false, 8},     // a repeating duration stays
        {"peg", 20, true, 0, false, 2},     // at least 2
        {"peg", 20, false, -29, false, 30}, // from the start: duration + length - bar
        {"peg", 20, false, -29, true, 20},
        {"peg", 20, false, -3, false, 4},
        {"peg", 20, false, 0, true, 2},
        {"effect", 20, true, 29, false, 30},
        {"effect", 20, true, 29, true, 20},
        {"effect", 8, true, 29, false, 8},
        {"effect", 20, true, 0, false, 2},
        {"effect", 20, false, -29, true, 30}, // no loop mode from the start
        {"effect", 20, false, -3, false, 4},
        {"effect", 20, false, 0, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.duration) + (c.fromEnd ? " end " : " start ") +
                     std::to_string(c.delta) + (c.loop ? " loop" : ""));
        // The bar is 20 frames long in each case. From the start, a delta of -29 gives a length of
        // 30 and so a duration of 20 + 30 - 20 = 30; a delta of -3 gives 20 + 4 - 20 = 4. A delta
        // of 0 would give 1, which is raised to the minimum of 2.
        std::unique_ptr<TL_Layer> layer = MakeKind(c.kind, list, c.duration);
        const PL_Keyboard::Flags flags = c.loop ? kLoop : kPlain;
        // Puts up a ghost first, so that the check for 0 frames below shows that the drop took it
        // away.
        layer->DragOverwrite(1, 1);
        if (c.fromEnd)
            layer->DropStretchBarFromEnd(c.delta, flags);
        else
            layer->DropStretchBarFromStart(c.delta, flags);
        EXPECT_EQ(layer->GetGhostNumberOfFrames(), 0);
        // Pegs and effects have different duration getters. The cases hold no other kind, so
        // whatever is not a peg can be cast to an effect without a test.
        if (auto* peg = dynamic_cast<TL_PegLayer*>(layer.get()))
            EXPECT_EQ(peg->GetPegDuration(), c.expected);
        else
            EXPECT_EQ(static_cast<TL_EffectLayer*>(layer.get())->GetEffectDuration(), c.expected);
    }
}

TEST_F(LayerKinds, AHandlePastTheBarLengthensItAndEmptiesItsSymbols)
{
    for (const char* kind : {"peg", "effect"}) {
        SCOPED_TRACE(kind);
        std::unique_ptr<TL_Layer> layer = MakeKind(kind, list, 20);
        // The drop changes the track in place, so this pointer is used for the checks after it as
        // well.
        TL_Track* track = layer->GetTrack();
        // A symbol and a box are put in beforehand; otherwise the checks that the track is empty
        // would hold without the drop doing anything.
        track->SetFrameSymbol(3, TL_EffectLayer::GetKeyFrameSymbol());
        track->AddBackgroundBox(10, 5);

        layer->DragHandle(34, kPlain);
        // The handle counts from the start of the bar: the ghost begins at 10 and has 34 + 1 = 35
        // frames, so its last frame is 44.
        EXPECT_EQ(layer->GetMaximumFrame(true), 44);
        layer->DropHandle(34, kPlain);
        // The bar grows to the handle frame plus one, 35, and the exposure and the duration grow
        // with it.
        EXPECT_EQ(track->GetNumberOfFrames(), 35);
        EXPECT_EQ(track->GetExposureNumberOfFrames(), 35);
        for (int i = 0; i < 35; ++i)
            EXPECT_EQ(track->GetFrameSymbol(i), nullptr);
        EXPECT_TRUE(track->GetBackgroundBoxes().empty());
        const int duration = dynamic_cast<TL_PegLayer*>(layer.get())
                                 ? static_cast<TL_PegLayer*>(layer.get())->GetPegDuration()
                                 : static_cast<TL_EffectLayer*>(layer.get())->GetEffectDuration();
        EXPECT_EQ(duration, 35);

        // A handle inside the bar shortens the duration only.
        layer->DropHandle(9, kPlain);
        // The bar keeps the 35 frames of the first drop, although the duration goes down to 9 + 1
        // = 10.
        EXPECT_EQ(track->GetNumberOfFrames(), 35);
        // The effect's handle moves with its new duration of 10. A peg has no handle and answers
        // -1 as before.
        EXPECT_EQ(layer->GetHandleFrame(), std::string(kind) == "effect" ? 10 : -1);
    }
}

TEST_F(LayerKinds, MaximumFrameWithAndWithoutGhost)
{
    std::unique_ptr<TL_Layer> layer = MakeKind("element", list);
    // The last frame is inclusive: a start of 10 and 20 frames end at 10 + 20 - 1 = 29.
    EXPECT_EQ(layer->GetMaximumFrame(false), 29);
    EXPECT_EQ(layer->GetMaximumFrame(true), 29); // no ghost
    layer->DragOverwrite(5, 10);                 // inside the bar
    // The ghost covers 5 to 14 and ends before the bar does, so the bar's last frame wins.
    EXPECT_EQ(layer->GetMaximumFrame(true), 29);
    layer->DragOverwrite(25, 10); // past it
    // The ghost covers 25 to 34. It counts when asked for; without it, the answer stays with the
    // bar at 29.
    EXPECT_EQ(layer->GetMaximumFrame(true), 34);
    EXPECT_EQ(layer->GetMaximumFrame(false), 29);
    layer->DragOverwrite(25, 0); // a ghost of 0 frames is none
    EXPECT_EQ(layer->GetMaximumFrame(true), 29);
}

// ---- track and catalogs ----

TEST(LayerTrack, FramesSymbolsAndColours)
{
    // A new track's exposure starts out equal to its bar, here 4 and 3 frames.
    TL_Track track(4, 3, 0x010203, false, 0);
    EXPECT_EQ(track.GetExposureStartFrame(), 4);
    EXPECT_EQ(track.GetExposureNumberOfFrames(), 3);
    track.SetFrameSymbol(2, TL_EffectLayer::GetKeyFrameSymbol());
    track.SetExposureSymbol(0, TL_ElementLayer::GetExposureSymbol(TL_ExposureSymbol::kFirst));
    track.AddBackgroundBox(4, 3);
    // The second argument tells whether the exposure moves along: with false the bar goes to 7 and
    // the exposure stays at 4, with true both go to 8.
    track.SetStartFrame(7, false);
    EXPECT_EQ(track.GetStartFrame(), 7);
    EXPECT_EQ(track.GetExposureStartFrame(), 4);
    track.SetStartFrame(8, true);
    EXPECT_EQ(track.GetExposureStartFrame(), 8);
    // Frame symbols are indexed from the bar's start, so moving the bar leaves each on its index.
    EXPECT_EQ(track.GetFrameSymbol(2), TL_EffectLayer::GetKeyFrameSymbol());

    // A new length throws away the frame symbols, exposure symbols and boxes, so they have to be
    // set again afterwards. With false the exposure keeps its own count of 3.
    track.SetNumberOfFrames(5, false);
    EXPECT_EQ(track.GetNumberOfFrames(), 5);
    EXPECT_EQ(track.GetExposureNumberOfFrames(), 3);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(track.GetFrameSymbol(i), nullptr);
        EXPECT_EQ(track.GetExposureSymbol(i), nullptr);
    }
    EXPECT_TRUE(track.GetBackgroundBoxes().empty());

    // The default colour belongs to the class and not to one track, so it is kept here and put
    // back at the end for other tests.
    const unsigned long saved = TL_Track::GetDefaultBackgroundColor();
    TL_Track::SetDefaultBackgroundColor(0x445566);
    // The track was made without a colour of its own, so the colour passed to the constructor is
    // not used and a later change of the default shows at once.
    EXPECT_FALSE(track.HasBackgroundColor());
    EXPECT_EQ(track.GetBackgroundColor(), 0x445566u);
    // A track's own colour goes before the default until it is reset.
    track.SetBackgroundColor(0x778899);
    EXPECT_EQ(track.GetBackgroundColor(), 0x778899u);
    track.ResetBackgroundColor();
    EXPECT_EQ(track.GetBackgroundColor(), 0x445566u);
    TL_Track::SetDefaultBackgroundColor(saved);
}

TEST(LayerSymbolCatalogs, PegEntriesAreIndexedByTheirFourChannels)
{
    using F = TL_PegSymbol::FrameType;
    // Four channels with three states each give 3 * 3 * 3 * 3 = 81 entries.
    EXPECT_EQ(TL_PegLayer::GetSymbolCatalog().size(), 81u);
    for (int c = 0; c < 3; ++c)
        for (int s = 0; s < 3; ++s)
            for (int r = 0; r < 3; ++r)
                for (int p = 0; p < 3; ++p) {
                    // The path counts by 1, rotation by 3, scale by 9 and child pegs by 27. For
                    // example path 2, rotation 1, scale 0 and child pegs 2 give 2 + 3 + 0 + 54 =
                    // 59. The addresses are compared because the lookup hands out the catalog's
                    // own entry, not a new symbol.
                    TL_PegSymbol* symbol = TL_PegLayer::GetKeyFrameSymbol(F(p), F(r), F(s), F(c));
                    EXPECT_EQ(symbol, &TL_PegLayer::GetSymbolCatalog()[static_cast<size_t>(p + 3 * r + 9 * s + 27 * c)]);
                    EXPECT_EQ(symbol->GetPathType(), p);
                    EXPECT_EQ(symbol->GetRotationType(), r);
                    EXPECT_EQ(symbol->GetScaleType(), s);
                    EXPECT_EQ(symbol->GetChildPegType(), c);
                }
    // The exposure types run from 0 to 4, and each must find the symbol that carries its own
    // number.
    for (int t = 0; t <= 4; ++t)
        EXPECT_EQ(TL_ElementLayer::GetExposureSymbol(TL_ExposureSymbol::SymbolType(t))->GetType(), t);
    EXPECT_EQ(TL_ElementLayer::GetDrawingSymbol()->GetType(), TL_DrawingSymbol::kDrawingStart);
    EXPECT_EQ(TL_ElementLayer::GetRepetitionDrawingSymbol()->GetType(), TL_DrawingSymbol::kRepetition);
    // A copy keeps its fields.
    TL_PegSymbol copy(*TL_PegLayer::GetKeyFrameSymbol(F(2), F(1), F(0), F(2)));
    EXPECT_EQ(copy.GetPathType(), 2);
    EXPECT_EQ(copy.GetChildPegType(), 2);
}

// ---- the list's own operations ----

// Rows that may refuse cell selections; the selection handed to SetSelection is kept.
class FramesList : public TestBinding {
public:
    // The list owns its rows, and a row's index is its place in this vector.
    std::vector<std::unique_ptr<TL_Layer>> rows;
    // The setter just records what it is given and the getter returns it, so a test can also write
    // a selection here directly.
    TL_Selection received;
    bool setCalled = false;

    int GetNumberOfLayers() const override { return static_cast<int>(rows.size()); }
    TL_Layer* GetLayer(int row) override
    {
        // An index outside the rows gives null and is never used to read the vector.
        return row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row)].get() : nullptr;
    }
    void SetSelection(const TL_Selection& selection) override
    {
        received = selection;
        setCalled = true;
    }
    TL_Selection GetSelection() const override { return received; }
};

// A media row that refuses cell selection and is like any other in the rest; it marks the place
// where a frames selection has to stop.
class NoCellsLayer : public TL_MediaLayer {
public:
    NoCellsLayer() : TL_MediaLayer(nullptr, UT_String("N"), 1, true, false, false, true, 0, 5, 0, 0, false, 0, UT_String(), false, false) {}
    bool DoCellsSelection() const override { return false; }
};

TEST(LayerListFrames, SetFramesSelectionStopsAtTheFirstRowWithoutCellSelection)
{
    // There is one entry in takesCells per row. The selection goes from row a, frame fa to row b,
    // frame fb, and both ends belong to it.
    struct Case {
        std::vector<bool> takesCells;
        int a, fa, b, fb;
        std::vector<int> rows;
        int start, count;
    };
    // The frames may come in either order: 7 and 3 give the smaller one, 3, as the start and 7 - 3
    // + 1 = 5 cells. The rows are listed in the order they are walked, from a to b.
    const Case cases[] = {
        {{true, true, true, true}, 0, 7, 2, 3, {0, 1, 2}, 3, 5},
        {{true, true, true, true}, 3, 2, 1, 2, {3, 2, 1}, 2, 1}, // upward: stepping down from A
        {{true, true, false, true}, 0, 0, 3, 4, {0, 1}, 0, 5},   // stops at row 2
        {{false, true, true}, 0, 1, 2, 1, {}, 0, 0},             // the first row refuses: nothing
    };
    for (const Case& c : cases) {
        FramesList list;
        for (bool cells : c.takesCells) {
            if (cells)
                list.rows.push_back(std::make_unique<TL_MediaLayer>(nullptr, UT_String("M"), 1, true, false, false,
                                                                     true, 0, 5, 0, 0, false, 0, UT_String(), false,
                                                                     false));
            else
                list.rows.push_back(std::make_unique<NoCellsLayer>());
        }
        list.SetFramesSelection(c.a, c.fa, c.b, c.fb);
        // The selection is handed over even if the first row refuses, so an empty result replaces
        // the old selection instead of leaving it.
        ASSERT_TRUE(list.setCalled);
        std::vector<int> rows;
        // The selection yields its rows in the order they were added and ends with -1. If no row
        // was taken the loop does not run, and the start and count of that case are not looked at.
        for (int r = list.received.GetFirstLayer(); r != -1; r = list.received.GetNextLayer()) {
            rows.push_back(r);
            EXPECT_EQ(list.received.GetCells().GetStartCell(), c.start);
            EXPECT_EQ(list.received.GetCells().GetNumberOfCells(), c.count);
        }
        EXPECT_EQ(rows, c.rows);
    }
}

TEST(LayerListFrames, IndexForLayerAndCancellingTheGhostsOfTheSelection)
{
    FramesList list;
    for (int i = 0; i < 3; ++i)
        list.rows.push_back(std::make_unique<TL_MediaLayer>(nullptr, UT_String("M"), 1, true, false, false, true, 0, 5,
                                                            0, 0, false, 0, UT_String(), false, false));
    // The three rows were made with the same arguments, so the index can come from the identity of
    // the layer alone and not from what it contains.
    EXPECT_EQ(list.GetIndexForLayer(*list.rows[2]), 2);
    TL_MediaLayer stranger(nullptr, UT_String("S"), 1, true, false, false, true, 0, 5, 0, 0, false, 0, UT_String(),
                           false, false);
    // A layer that is not in the list gives -1, which no row can have.
    EXPECT_EQ(list.GetIndexForLayer(stranger), -1);

    // Each row gets a ghost, but the selection below names rows 0 and 2. Row 1 must keep its 9
    // frames.
    for (auto& row : list.rows)
        row->DragOverwrite(1, 9);
    TL_Selection selection;
    selection.AddLayer(0);
    selection.AddLayer(2);
    list.received = selection;
    list.CancelGhostSelection();
    EXPECT_EQ(list.rows[0]->GetGhostNumberOfFrames(), 0);
    EXPECT_EQ(list.rows[1]->GetGhostNumberOfFrames(), 9);
    EXPECT_EQ(list.rows[2]->GetGhostNumberOfFrames(), 0);

    // The selection notifier tells its own listeners, not the list's.
    struct Count : TL_Listener {
        int n = 0;
        // Just notifications with code 0 are counted.
        void OnNotified(TL_Notifier*, int code) override { n += code == 0; }
    } selectionListener, listListener;
    list.AddSelectionListener(selectionListener);
    list.AddListener(listListener);
    // The qualified name calls the version of TL_LayerList itself, whatever a derived class may
    // override.
    list.TL_LayerList::NotifySelectionListeners();
    EXPECT_EQ(selectionListener.n, 1);
    EXPECT_EQ(listListener.n, 0);
}

TEST(LayerRowWidth, GrowsTwentyPixelsPerDepthAndKeepsRoomForTheAnnotationIcon)
{
    TestBinding list;
    TL_MediaLayer shallow(nullptr, UT_String("Clip"), 1, true, false, false, true, 0, 5, 0, 0, false, 0, UT_String(),
                          false, false);
    TL_MediaLayer deep(nullptr, UT_String("Clip"), 3, true, false, false, true, 0, 5, 0, 0, false, 0,
                       UT_String("note"), false, false);
    // Depth 3 against depth 1 makes 2 * 20 = 40 pixels. The deeper row has a note and the other
    // has none, so the icon's room is kept in both cases; otherwise the difference would not be
    // exactly 40.
    EXPECT_EQ(deep.GetMinimalWidth() - shallow.GetMinimalWidth(), 40);

    int textWidth = 0;
    int textHeight = 0;
    // The text is measured at run time, since its width depends on the fonts of the machine.
    TL_GraphicToolbox::ComputeTextDimensions(15, UT_String("Clip"), textWidth, textHeight, 0);
    // The width is the sum of the row's parts from left to right: 20 pixels for depth 1, a fixed
    // 11, the toggle, 13 for the collapse control, the layer image, the name and the annotation
    // image.
    EXPECT_EQ(shallow.GetMinimalWidth(), 20 + 11 + shallow.GetVisibilityToggle().GetWidth() + 13 +
                                             shallow.GetLayerImage()->GetWidth() + textWidth +
                                             shallow.GetAnnotationImage()->GetWidth());
    // Italics for special rows measure wider.
    shallow.SetSpecialFlag(true);
    int italic = 0;
    TL_GraphicToolbox::ComputeTextDimensions(15, UT_String("Clip"), italic, textHeight, TL_GraphicToolbox::kItalic);
    // The deeper row is not special, so its width less 40 is what the shallow row measured before.
    // What remains on the left is the growth through italics, which must come from the name alone.
    EXPECT_EQ(shallow.GetMinimalWidth() - deep.GetMinimalWidth() + 40, italic - textWidth);
}

} // namespace
