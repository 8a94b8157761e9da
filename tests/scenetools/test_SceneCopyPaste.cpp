// Copy, cut and paste of whole elements from the scene views, through a
// double of the exposure-sheet clipboard that records what it is handed.
#include "SceneToolsScene.h"

#include "core/settings/UT_MessageHandler.h"
#include "gui/commands/GUT_CmdUI.h"
#include "motion/SPO_Settings.h"
#include "scenetools/clipboard/SP_CopyPaste.h"
#include "scenetools/clipboard/SP_ElementClipboardIntr.h"
#include "scenetools/clipboard/TL_PasteSpecialDlgIntr.h"
#include "scenetools/manager/SP_ScenePlanningToolManager.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Names = std::set<std::string>;

class ClipboardDouble : public SP_ElementClipboardIntr {
public:
    // Install hands back the double's predecessor, which the destructor puts back, so the
    // process-wide clipboard points at this object just as long as it lives.
    ClipboardDouble() : m_previous(Install(this)) {}
    ~ClipboardDouble() override { Install(m_previous); }

    bool IsItemAvailable() override { return available; }
    void Copy(CAnimationSetObj*, CDopeSheetObj*, AS_SPCompositionOrder* order, const AS_COVisIdxCol& layers,
              int frame) override
    {
        calls.push_back("copy");
        copied = NamesOf(order, layers);
        // Names is a set and hides repeats; a layer handed over twice shows up in the count alone.
        copiedCount = layers.size();
        copyFrame = frame;
    }
    void Cut(CAnimationSetObj*, const AS_CellIterator& selection, const DD_DropMode& mode,
             const UT_String& label) override
    {
        calls.push_back("cut");
        AS_COVisIdxCol layers;
        for (int level : selection.GetAbsoluteSelection().GetLevels())
            layers.emplace_back(selection.GetSelectionGroup(), level);
        cut = NamesOf(selection.GetCompositionOrder(), layers);
        cutFrames = {selection.GetTopFrame(), selection.GetBottomFrame()};
        cutMode = mode;
        cutLabel = label.utf8();
    }
    bool Paste(CAnimationSetObj*, AS_CellIterator& at, const DD_DropMode& mode) override
    {
        calls.push_back("paste");
        modes.push_back(mode);
        // A paste selects what it wrote; the caller puts the user's back.
        at.SetEmptySelection();
        return accepts;
    }

    // An index that resolves to no level is skipped, so it is missing from the names yet still
    // counted in copiedCount.
    static Names NamesOf(const AS_SPCompositionOrder* order, const AS_COVisIdxCol& layers)
    {
        Names out;
        for (const AS_COVisIdx& v : layers)
            if (AS_DopeSheetLevelObj* level = order->GetLevelVisiblePtr(v))
                out.insert(level->GetLevelName().utf8());
        return out;
    }

    bool available = true;
    bool accepts = true;
    std::vector<std::string> calls;
    Names copied, cut;
    size_t copiedCount = 0;
    int copyFrame = -1;
    std::pair<int, int> cutFrames{-1, -1};
    DD_DropMode cutMode;
    std::string cutLabel;
    std::vector<DD_DropMode> modes;

private:
    SP_ElementClipboardIntr* m_previous;
};

class DialogDouble : public TL_PasteSpecialDlgIntr {
public:
    void SetDropMode(const DD_DropMode& mode) override { shown = mode; }
    // Returns `accept` at once instead of waiting for a user: 1 confirms, 0 cancels. `runs` lets a
    // test show that no dialog was opened.
    int Exec() override
    {
        ++runs;
        return accept;
    }
    int Result() const override { return accept; }
    void Show() override {}
    void Hide() override {}
    bool IsVisible() const override { return false; }
    DD_DropMode GetDropMode() const override { return chosen; }
    // `shown` is what the code under test passed in, `chosen` what the user would have picked;
    // kept apart, so that GetDropMode does not echo the preset.
    DD_DropMode shown, chosen;
    int accept = 1;
    int runs = 0;
};

class Warnings : public UT_MessageHandler {
public:
    int HandleMessage(MessageType type, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
                      const UT_String&) override
    {
        if (type == kWarning)
            seen.push_back(text.utf8());
        return 1;
    }
    std::vector<std::string> seen;
};

class SceneCopyPaste : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application's clipboard outlives a test; clearing it keeps what one test left from
        // reaching the next.
        QGuiApplication::clipboard()->clear();
        const CM_Rgba red(255, 0, 0, 255);
        // Peg "P" with "A", "B" and "C" directly under it and sub-peg "S"
        // (holding "D") between B and C; peg "Q" with "E"; peg "R" alone.
        peg = scene.Peg("P", 0, 0, C3DPoint(0, 0, 0));
        a = scene.Drawing("A", 0, 0, 0, red);
        b = scene.Drawing("B", 0, 0, 0, red);
        // The place of S matters: code that stopped at the first sub-peg would miss C, and code
        // that took the whole subtree would bring S and D.
        sub = scene.Peg("S", 0, 0, C3DPoint(0, 0, 0));
        d = scene.Drawing("D", 0, 0, 0, red);
        c = scene.Drawing("C", 0, 0, 0, red);
        q = scene.Peg("Q", 0, 0, C3DPoint(0, 0, 0));
        e = scene.Drawing("E", 0, 0, 0, red);
        r = scene.Peg("R", 0, 0, C3DPoint(0, 0, 0));
        scene.Parent(a, peg);
        scene.Parent(b, peg);
        scene.Parent(sub, peg);
        scene.Parent(d, sub);
        scene.Parent(c, peg);
        scene.Parent(e, q);
        scene.Bind();
        settings = std::make_unique<SPO_SettingsMgr>(scene.project.get());
        copyPaste = std::make_unique<SP_CopyPaste>(scene.project.get());
    }
    void TearDown() override
    {
        // Both were built on the project and go first, while `clipboard` and `warnings` still
        // exist. Left to the members' destruction they would go after these two, which are
        // declared later.
        copyPaste.reset();
        settings.reset();
    }
    AS_COVisIdx Vis(AS_DopeSheetLevelObj* level)
    {
        return scene.Order()->GetVisIdxFromLevelId(AS_COVisIdx::AllGroup, level->GetLevelId());
    }
    Names Layers()
    {
        AS_COVisIdxCol layers;
        EXPECT_TRUE(copyPaste->GetLayers(layers));
        // The order has to be checked here, as the returned set of names loses it. Equal
        // neighbours pass this check, so repeats are left to copiedCount.
        EXPECT_TRUE(std::is_sorted(layers.begin(), layers.end(), [](const AS_COVisIdx& x, const AS_COVisIdx& y) {
            return x.GetIndex() < y.GetIndex();
        }));
        return ClipboardDouble::NamesOf(scene.Order(), layers);
    }

    SceneToolsProject scene;
    std::unique_ptr<SPO_SettingsMgr> settings;
    std::unique_ptr<SP_CopyPaste> copyPaste;
    ClipboardDouble clipboard;
    Warnings warnings;
    UT_MsgHandlerSetter warningSetter{&warnings};
    AS_PegLevelObj *peg = nullptr, *sub = nullptr, *q = nullptr, *r = nullptr;
    AS_VectorGraphicLevelObj *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *e = nullptr;
};

} // namespace

TEST_F(SceneCopyPaste, APegBringsItsDirectDrawingsNotItsSubPeg)
{
    scene.Select(peg);
    EXPECT_EQ(Layers(), (Names{"P", "A", "B", "C"}));
    copyPaste->Copy();
    // One call, though Layers() ran before: working out the layers does not touch the clipboard.
    EXPECT_EQ(clipboard.calls, (std::vector<std::string>{"copy"}));
    EXPECT_EQ(clipboard.copied, (Names{"P", "A", "B", "C"}));
    EXPECT_EQ(clipboard.copiedCount, 4u);
    // The sub-peg on its own brings its one drawing.
    scene.Select(sub);
    EXPECT_EQ(Layers(), (Names{"S", "D"}));
    // A drawing alone is itself.
    scene.Select(a);
    EXPECT_EQ(Layers(), (Names{"A"}));
}

TEST_F(SceneCopyPaste, SelectedPegsAndTheCurrentOneAreCopiedOnceEach)
{
    // P is both selected and current, and the pegs are listed out of order. Expected are 4 layers
    // for P, 2 for Q and 1 for R, so 7; taking P twice would make the count 8 or more.
    AS_GlobalCellIteratorObservable.SetSelection(std::vector<AS_COVisIdx>{Vis(q), Vis(r), Vis(peg)});
    AS_GlobalCellIteratorObservable.SetCurrentPos(3, Vis(peg));
    copyPaste->Copy();
    EXPECT_EQ(clipboard.copied, (Names{"P", "A", "B", "C", "Q", "E", "R"}));
    EXPECT_EQ(clipboard.copiedCount, 7u);
    EXPECT_EQ(clipboard.copyFrame, 3);
}

TEST_F(SceneCopyPaste, CutHandsOverTheSameCollectionAtTheCurrentFrame)
{
    scene.Select(peg);
    AS_GlobalCellIteratorObservable.SetCurrentFrame(4);
    // The user has just P selected while the cut covers four layers; the last check compares with
    // this copy to show that the widening did not reach the user's selection.
    const AS_LevelsSelection before = AS_GlobalCellIteratorObservable.GetAbsoluteSelection();
    copyPaste->Cut();
    EXPECT_EQ(clipboard.calls, (std::vector<std::string>{"cut"}));
    EXPECT_EQ(clipboard.cut, (Names{"P", "A", "B", "C"}));
    EXPECT_EQ(clipboard.cutFrames, std::make_pair(4, 4));
    EXPECT_EQ(clipboard.cutMode, DD_DropMode::GetClipBoardDefault());
    EXPECT_EQ(clipboard.cutLabel, "Cu&t");
    // The user's selection is not the cut's.
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetAbsoluteSelection(), before);
}

TEST_F(SceneCopyPaste, NothingIsCopiedWithoutACurrentElement)
{
    AS_GlobalCellIteratorObservable.SetEmptySelection();
    // Index -1 points at no level. The current position is set apart from the selection, so
    // emptying the selection is followed by this.
    AS_GlobalCellIteratorObservable.SetCurrentPos(0, AS_COVisIdx(AS_COVisIdx::AllGroup, -1));
    EXPECT_FALSE(copyPaste->CanCopy());
    // One entry is put in beforehand: when GetLayers returns false it must leave the caller's
    // collection as it was, so the size stays 1.
    AS_COVisIdxCol layers{AS_COVisIdx(1, 7)};
    EXPECT_FALSE(copyPaste->GetLayers(layers));
    EXPECT_EQ(layers.size(), 1u);
    copyPaste->Copy();
    copyPaste->Cut();
    EXPECT_TRUE(clipboard.calls.empty());
}

TEST_F(SceneCopyPaste, PasteSpecialRemembersAgainReusesAndPlainPasteIgnores)
{
    scene.Select(a);
    const AS_LevelsSelection before = AS_GlobalCellIteratorObservable.GetAbsoluteSelection();
    DialogDouble dialog;
    // Three choices, of which one gets through: the checks after the paste expect scaling off, but
    // overwrite instead of insert and drawing mode 0 instead of 5.
    dialog.chosen.SetScaling(false);
    dialog.chosen.SetWriteMode(DD_DropMode::kInsert);
    dialog.chosen.SetDrawingMode(5);

    // Again before any choice: nothing, and not offered.
    EXPECT_FALSE(copyPaste->HasRememberedMode());
    // With the first argument true, a null dialog means Again: reuse the remembered mode, and
    // refuse when there is none.
    EXPECT_FALSE(copyPaste->Paste(true, nullptr, true));
    EXPECT_TRUE(clipboard.calls.empty());

    ASSERT_TRUE(copyPaste->Paste(true, &dialog, true));
    EXPECT_EQ(dialog.runs, 1);
    // The dialog was shown the scene views' default.
    DD_DropMode initial = DD_DropMode::GetSPDefault();
    initial.SetVelocity(false);
    initial.SetAutoExtendExposure(true);
    EXPECT_EQ(dialog.shown, initial);
    ASSERT_EQ(clipboard.modes.size(), 1u);
    EXPECT_FALSE(clipboard.modes[0].IsScaling());
    EXPECT_EQ(clipboard.modes[0].GetWriteMode(), DD_DropMode::kOverwrite);
    EXPECT_EQ(clipboard.modes[0].GetDrawingMode(), 0);
    // The double empties the selection it is given, so this holds only if Paste keeps or restores
    // the user's own.
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetAbsoluteSelection(), before);

    // Again: the same mode, no dialog.
    ASSERT_TRUE(copyPaste->Paste(true, nullptr, true));
    EXPECT_EQ(dialog.runs, 1);
    ASSERT_EQ(clipboard.modes.size(), 2u);
    // Again must give what the clipboard got the first time, overwrite and drawing mode 0, not the
    // raw choice of the dialog.
    EXPECT_EQ(clipboard.modes[1], clipboard.modes[0]);

    // Plain paste: the default mode.
    ASSERT_TRUE(copyPaste->Paste(false, nullptr, true));
    ASSERT_EQ(clipboard.modes.size(), 3u);
    // Scaling is on again although the remembered mode has it off: plain paste takes no part of
    // it.
    EXPECT_TRUE(clipboard.modes[2].IsScaling());
    EXPECT_EQ(clipboard.modes[2].GetWriteMode(), DD_DropMode::kOverwrite);

    // A cancelled dialog pastes nothing and keeps the remembered mode.
    dialog.accept = 0;
    // Turned on so that a cancelled choice, if it were kept, would show in the remembered mode as
    // scaling.
    dialog.chosen.SetScaling(true);
    EXPECT_FALSE(copyPaste->Paste(true, &dialog, true));
    EXPECT_EQ(clipboard.modes.size(), 3u);
    EXPECT_FALSE(copyPaste->GetRememberedMode().IsScaling());
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetAbsoluteSelection(), before);
}

TEST_F(SceneCopyPaste, ARefusedPasteWarnsAndKeepsTheSelection)
{
    scene.Select(b);
    const AS_LevelsSelection before = AS_GlobalCellIteratorObservable.GetAbsoluteSelection();
    clipboard.accepts = false;
    // The double clears its iterator before it refuses, so the selection has to survive the
    // failing path as well.
    EXPECT_FALSE(copyPaste->Paste(false, nullptr, true));
    EXPECT_EQ(warnings.seen, (std::vector<std::string>{"Paste not allowed here."}));
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetAbsoluteSelection(), before);
}

TEST_F(SceneCopyPaste, TheManagersEditCommandsReachTheElementClipboard)
{
    // The manager is built without the fixture's SP_CopyPaste, yet its commands reach `clipboard`,
    // which is installed globally. No mode is remembered at first.
    SP_ScenePlanningToolManager manager(scene.project.get(), settings.get());
    scene.Select(peg);
    GUT_CmdUI copyItem, cutItem, pasteItem, specialItem, againItem;
    manager.updateCopy(&copyItem);
    manager.updateCut(&cutItem);
    manager.updatePaste(&pasteItem);
    manager.OnUpdateEditPasteSpecial(&specialItem);
    manager.OnUpdateEditPasteSpecialAgain(&againItem);
    EXPECT_TRUE(copyItem.IsEnabled());
    EXPECT_TRUE(cutItem.IsEnabled());
    EXPECT_TRUE(pasteItem.IsEnabled());
    EXPECT_TRUE(specialItem.IsEnabled());
    // Nothing remembered yet: Again is not offered and does nothing.
    EXPECT_FALSE(againItem.IsEnabled());
    manager.OnEditPasteSpecialAgain();
    EXPECT_TRUE(clipboard.calls.empty());

    manager.copy();
    manager.cut();
    manager.paste();
    DialogDouble dialog;
    dialog.chosen.SetMotion(false);
    manager.OnEditPasteSpecial(&dialog);
    manager.OnUpdateEditPasteSpecialAgain(&againItem);
    EXPECT_TRUE(againItem.IsEnabled());
    manager.OnEditPasteSpecialAgain();
    // Three pastes: plain, through the dialog, and Again. Their modes are checked in that order,
    // the motion the dialog turned off staying off for Again and not touching the plain one.
    EXPECT_EQ(clipboard.calls, (std::vector<std::string>{"copy", "cut", "paste", "paste", "paste"}));
    ASSERT_EQ(clipboard.modes.size(), 3u);
    EXPECT_TRUE(clipboard.modes[0].IsMotion());
    EXPECT_FALSE(clipboard.modes[1].IsMotion());
    EXPECT_FALSE(clipboard.modes[2].IsMotion());

    // An empty clipboard offers no paste.
    clipboard.available = false;
    manager.updatePaste(&pasteItem);
    // The same item was enabled above, so updatePaste must switch it off and not just leave it.
    EXPECT_FALSE(pasteItem.IsEnabled());
    EXPECT_EQ(pasteItem.GetText().utf8(), "&Paste");
}
