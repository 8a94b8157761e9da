// The effect commands: every command through the table of the family, then
// colour-transform keys, channel changes at a frame, re-timing and the
// drop shadow's alpha.
#include "SceneCommandTestSupport.h"

#include "scenetools/DC_EffectCommands.h"

namespace {

using U = DC_UpdateColorTransformCommand;
using G = DC_GeneralEffectCommand;
using D = FX_UpdateDropShadowCommand;

// The frame counts from the start of the element, not of the scene: adding at 7 gives a key at 7
// in the transform, although the element starts at scene frame 2. The channel command further down
// takes scene frames instead. The settings object is passed because its observers are told of the
// change.
std::unique_ptr<DC_AddColorTransformPointCommand> AddKey(SceneCommandTest& t, int frame)
{
    return std::make_unique<DC_AddColorTransformPointCommand>(t.project.get(), t.settings.get(),
                                                              t.colour->GetLevelId(), frame, t.sceneId());
}

// Mirrors AddKey with the same frame counting. Each of the two commands is the reverse of the
// other.
std::unique_ptr<DC_DeleteColorTransformPointCommand> RemoveKey(SceneCommandTest& t, int frame)
{
    return std::make_unique<DC_DeleteColorTransformPointCommand>(t.project.get(), t.settings.get(),
                                                                 t.colour->GetLevelId(), frame, t.sceneId());
}

// The record has a field for each property of the shadow, and the kind says which of them is
// meant, so a test fills in just what it wants to change.
std::unique_ptr<D> Shadow(SceneCommandTest& t, D::enDSDataType kind, const D::DropShadowData& d)
{
    return std::make_unique<D>(t.project.get(), t.shadowLevel->GetLevelId(), kind, d, t.sceneId());
}

// Maps one index from 0 to 7 onto the eight functions of the transform: the remainder by 4 picks
// the colour channel, and 4 or more picks the additive set. Index 5, for example, is channel 1 of
// the additive set. The command's own channel enum is cast from the same index, so the two orders
// must agree.
CFunctionBase* Channel(SceneCommandTest& t, int i)
{
    return t.colourTransform()->GetFunction(static_cast<FX_ColorTransform::Channel>(i % 4), i >= 4);
}

// Rows take the level as a function, since the fixture's objects don't exist yet while the table
// is being written.
AS_DopeSheetLevelObj* ColourOf(SceneCommandTest& t) { return t.colour; }

// The level in the note stays null, because a row names its level separately, through ColourOf.
SceneNotes::Note EffectNote(int kind) { return {AS_DopeSheetUpdateData::EffectCategory, kind, nullptr}; }

// The caller's labels: the panels give them.
std::string Label(UT_Command& c)
{
    // The classes are tried in turn, and each text must match the label written in the rows for
    // that class.
    if (dynamic_cast<DC_AddColorTransformPointCommand*>(&c))
        return "Add CT KeyFrame";
    if (dynamic_cast<DC_DeleteColorTransformPointCommand*>(&c))
        return "Remove CT KeyFrame";
    if (dynamic_cast<U*>(&c))
        return "Change Colour Transform";
    if (dynamic_cast<G*>(&c))
        return "Change Duration";
    // Whatever is left counts as a drop shadow command. A row with a further command class needs
    // its own test above this line.
    return "Change Drop Shadow";
}

// Builds the row for one shadow property. The fill callback edits a default record and check looks
// at the shadow afterwards. The expectations on the reverse are the same for each row, because it
// records the state before the change, whichever property was changed.
CommandRow ShadowRow(const std::string& name, D::enDSDataType kind, std::function<void(D::DropShadowData&)> fill,
                     std::function<void(FX_DropShadow&)> check)
{
    D::DropShadowData d;
    // The record needs nothing from the fixture, so it is filled once while the table is built and
    // then captured by value.
    fill(d);
    return {name,
            [kind, d](SceneCommandTest& t) -> std::unique_ptr<UT_Command> { return Shadow(t, kind, d); },
            "Change Drop Shadow",
            [check](SceneCommandTest& t) { check(*t.shadow()); },
            [kind](SceneCommandTest&, UT_Command& c) {
                auto* r = dynamic_cast<D*>(&c);
                ASSERT_NE(r, nullptr);
                // A shadow change is undone by a command of the same kind, with no separate
                // restore kind.
                EXPECT_EQ(r->GetKind(), kind);
                // The placement, colour and flag the shadow had; alpha as a
                // whole step for the record, exact for the undo.
                EXPECT_EQ(r->GetData().xAxisX, 1.0);
                EXPECT_EQ(r->GetData().yAxisY, 1.0);
                // The shadow's opacity is 0.3, and 0.3 * 255 = 76.5 is recorded as the whole step
                // 77.
                EXPECT_EQ(r->GetData().alpha, 77);
                // Going back through the step would give 77 / 255, about 0.302, and not 0.3. The
                // reverse therefore carries the exact value next to the step.
                EXPECT_EQ(r->GetExactAlpha(), 0.3f);
            },
            {AS_DopeSheetUpdateData::ScenePlanningCategory, AS_DopeSheetUpdateData::NoKind, nullptr},
            nullptr};
}

} // namespace

// The rows cover keys, the eight channels, re-timing with its restore, and each shadow property.
// The expected old values (start 2, length 20, flat channels) are those of the fixture's colour
// level.
TEST_F(SceneCommandTest, EffectCommandsRoundTripThroughUndoAndRedo)
{
    std::vector<CommandRow> rows = {
        {"add a colour-transform key", [](SceneCommandTest& t) -> std::unique_ptr<UT_Command> { return AddKey(t, 7); },
         "Add CT KeyFrame",
         [](SceneCommandTest& t) {
             // A key frame of the transform stands for a key point in each of its eight functions,
             // so all of them are checked and not only the frame.
             EXPECT_TRUE(t.colourTransform()->IsKeyFrame(7));
             for (int i = 0; i < 8; ++i)
                 EXPECT_TRUE(Channel(t, i)->IsKeyPoint(7)) << i;
         },
         [](SceneCommandTest&, UT_Command& c) {
             // Adding is undone by deleting at the same frame. No channel values need saving,
             // since there was no key before.
             auto* r = dynamic_cast<DC_DeleteColorTransformPointCommand*>(&c);
             ASSERT_NE(r, nullptr);
             EXPECT_EQ(r->GetFrame(), 7);
         },
         EffectNote(AS_DopeSheetUpdateData::ColorTransformKeyRemoved), ColourOf},
        {"remove a colour-transform key",
         [](SceneCommandTest& t) -> std::unique_ptr<UT_Command> {
             // A key whose values are off the line between its neighbours:
             // the undo must give them back, not interpolate.
             t.colourTransform()->AddKeyFrame(7);
             double v = 0.25, f = 7;
             // Channel 0 is 1.0 at both neighbours, frames 0 and 19, so interpolating at 7 would
             // give 1.0. The value 0.25 can come back only if it was saved.
             Channel(t, 0)->MovePoint(Channel(t, 0)->GetKeyPointNumber(7), v, f);
             return RemoveKey(t, 7);
         },
         "Remove CT KeyFrame", [](SceneCommandTest& t) { EXPECT_FALSE(t.colourTransform()->IsKeyFrame(7)); },
         [](SceneCommandTest&, UT_Command& c) {
             auto* r = dynamic_cast<DC_AddColorTransformPointCommand*>(&c);
             ASSERT_NE(r, nullptr);
             EXPECT_EQ(r->GetFrame(), 7);
             // This is what sets the reverse apart from a plain add: it holds the channels saved
             // before the removal.
             EXPECT_TRUE(r->HoldsChannels());
         },
         EffectNote(AS_DopeSheetUpdateData::ColorTransformKeyRemoved), ColourOf},
    };
    // The same row is made for each channel index. The index is captured by value, because the
    // lambdas run long after the loop variable is gone.
    for (int channel = 0; channel < 8; ++channel)
        rows.push_back({"channel " + std::to_string(channel),
                        [channel](SceneCommandTest& t) -> std::unique_ptr<UT_Command> {
                            CFunctionBase* f = Channel(t, channel)->Duplicate(true);
                            SetKeys(f, {{0, 0.5}, {19, 0.75}});
                            // With -1 as the frame the command replaces the whole curve, and the
                            // value 0 beside it plays no part in the result. A real frame would
                            // move a single key, as a later test shows.
                            U::FunctionWithInfo info(-1, 0, *f);
                            // The duplicate can go at once, so the record must not refer to it any
                            // more. The record is itself local to this lambda, and the command
                            // returned from here must keep its own copy of the function.
                            delete f;
                            return std::make_unique<U>(t.project.get(), t.colour->GetLevelId(),
                                                       static_cast<U::enCTDataType>(channel), info, t.sceneId());
                        },
                        "Change Colour Transform",
                        [channel](SceneCommandTest& t) {
                            EXPECT_EQ(Keys(Channel(t, channel)), (KeyList{{0, 0.5}, {19, 0.75}}));
                        },
                        [channel](SceneCommandTest&, UT_Command& c) {
                            auto* r = dynamic_cast<U*>(&c);
                            ASSERT_NE(r, nullptr);
                            EXPECT_EQ(r->GetChannel(), channel);
                            EXPECT_EQ(r->GetFrame(), -1);
                            // The fixture's transform changes nothing: multiplicative channels, 0
                            // to 3, start at 1.0 and additive ones, 4 to 7, at 0.0. The reverse
                            // must hold that flat curve over frames 0 to 19.
                            const double v = channel < 4 ? 1.0 : 0.0;
                            EXPECT_EQ(Keys(r->GetFunction()), (KeyList{{0, v}, {19, v}}));
                        },
                        EffectNote(AS_DopeSheetUpdateData::ColorTransformChanged), ColourOf});
    rows.push_back({"re-time",
                    [](SceneCommandTest& t) -> std::unique_ptr<UT_Command> {
                        G::stCTData_t d;
                        // A fractional start is cut to the whole frame below it, so 6.7 becomes 6
                        // and not 7. Length and range get different numbers, 30 and 40, so that
                        // swapping them would be noticed.
                        d.startFrame = 6.7;
                        d.functionDuration = 30;
                        d.range = 40;
                        return std::make_unique<G>(t.project.get(), t.colour->GetLevelId(), G::eGeneralEffectRetime,
                                                   d, t.sceneId());
                    },
                    "Change Duration",
                    [](SceneCommandTest& t) {
                        EXPECT_EQ(t.colour->GetStartFrame(), 6);
                        EXPECT_EQ(t.colour->GetFunctionDuration(), 30);
                        EXPECT_EQ(t.colour->Range(), 40);
                        // Re-timing reaches the functions themselves and not just the numbers on
                        // the level.
                        EXPECT_EQ(Channel(t, 0)->GetDuration(), 30);
                    },
                    [](SceneCommandTest&, UT_Command& c) {
                        auto* r = dynamic_cast<G*>(&c);
                        ASSERT_NE(r, nullptr);
                        // The undo of a re-time is a separate restore kind. It carries the old
                        // start, length and range, along with the saved functions, of which the
                        // additive alpha is checked here.
                        EXPECT_EQ(r->GetKind(), G::eGeneralEffectRestore);
                        EXPECT_EQ(r->GetData().startFrame, 2);
                        EXPECT_EQ(r->GetData().functionDuration, 20);
                        EXPECT_EQ(r->GetData().range, 20);
                        EXPECT_NE(r->GetData().alphaAdditive, nullptr);
                    },
                    EffectNote(AS_DopeSheetUpdateData::EffectChanged), ColourOf});
    // The restore runs as the undo of a re-time: the re-time runs first,
    // outside the history, and the row's command is its reverse.
    rows.push_back({"re-time restore",
                    [](SceneCommandTest& t) -> std::unique_ptr<UT_Command> {
                        // The middle key lies below the line between its neighbours, 0.25 against
                        // 0.5, so a restore that only stretched or interpolated the shortened
                        // curve would be found out.
                        for (int i = 0; i < 8; ++i)
                            SetKeys(Channel(t, i), {{0, 0.5}, {9, 0.25}, {19, 0.5}});
                        G::stCTData_t d;
                        d.startFrame = 1;
                        d.functionDuration = 10;
                        d.range = 10;
                        // The re-time command is a temporary that dies with this statement, so the
                        // returned reverse can't lean on it. The level is already at start 1 and
                        // length 10 when the row's command runs.
                        return std::unique_ptr<UT_Command>(
                            G(t.project.get(), t.colour->GetLevelId(), G::eGeneralEffectRetime, d, t.sceneId())
                                .Execute());
                    },
                    "Change Duration",
                    [](SceneCommandTest& t) {
                        EXPECT_EQ(t.colour->GetStartFrame(), 2);
                        EXPECT_EQ(t.colour->GetFunctionDuration(), 20);
                        // The keys must return to their exact frames. Squeezing 20 frames into 10
                        // and stretching them again need not bring the middle key back to 9, which
                        // is why whole functions are saved.
                        for (int i = 0; i < 8; ++i)
                            EXPECT_EQ(Keys(Channel(t, i)), (KeyList{{0, 0.5}, {9, 0.25}, {19, 0.5}})) << i;
                    },
                    [](SceneCommandTest&, UT_Command& c) {
                        auto* r = dynamic_cast<G*>(&c);
                        ASSERT_NE(r, nullptr);
                        // The restore is reversed by a plain re-time with the shorter numbers and
                        // no functions, as a redo can work them out again from the restored
                        // curves.
                        EXPECT_EQ(r->GetKind(), G::eGeneralEffectRetime);
                        EXPECT_EQ(r->GetData().startFrame, 1);
                        EXPECT_EQ(r->GetData().functionDuration, 10);
                        EXPECT_EQ(r->GetData().redMultiplicative, nullptr);
                    },
                    EffectNote(AS_DopeSheetUpdateData::EffectChanged), ColourOf});
    // The placement rows use a different number each, from 2 to 7, so a value written to the wrong
    // axis or component is seen at once.
    rows.push_back(ShadowRow("x axis x", D::eDSXAxisX, [](auto& d) { d.xAxisX = 2; },
                             [](FX_DropShadow& s) { EXPECT_EQ(s.m_xAxis[0], 2); }));
    rows.push_back(ShadowRow("x axis y", D::eDSXAxisY, [](auto& d) { d.xAxisY = 3; },
                             [](FX_DropShadow& s) { EXPECT_EQ(s.m_xAxis[1], 3); }));
    rows.push_back(ShadowRow("y axis x", D::eDSYAxisX, [](auto& d) { d.yAxisX = 4; },
                             [](FX_DropShadow& s) { EXPECT_EQ(s.m_yAxis[0], 4); }));
    rows.push_back(ShadowRow("y axis y", D::eDSYAxisY, [](auto& d) { d.yAxisY = 5; },
                             [](FX_DropShadow& s) { EXPECT_EQ(s.m_yAxis[1], 5); }));
    rows.push_back(ShadowRow("origin x", D::eDSOriginX, [](auto& d) { d.originX = 6; },
                             [](FX_DropShadow& s) { EXPECT_EQ(s.m_origin[0], 6); }));
    rows.push_back(ShadowRow("origin y", D::eDSOriginY, [](auto& d) { d.originY = 7; },
                             [](FX_DropShadow& s) { EXPECT_EQ(s.m_origin[1], 7); }));
    rows.push_back(ShadowRow("all",
                             D::eDSAll,
                             [](auto& d) {
                                 d.xAxisX = 0.5;
                                 d.yAxisY = 0.5;
                                 d.originX = -10;
                                 // Alpha is given in steps from 0 to 255, so 255 becomes an
                                 // opacity of exactly 1.0.
                                 d.alpha = 255;
                                 d.color = 0x0000ff;
                                 d.hideElements = true;
                             },
                             [](FX_DropShadow& s) {
                                 EXPECT_EQ(s.m_xAxis[0], 0.5);
                                 // This component was not filled in, so it comes from the record's
                                 // default. With the kind for all properties, defaults are applied
                                 // too, and a caller has to fill in whatever should be kept.
                                 EXPECT_EQ(s.m_xAxis[1], 0.0);
                                 EXPECT_EQ(s.m_origin[0], -10);
                                 EXPECT_EQ(s.m_opacity, 1.0f);
                                 EXPECT_EQ(s.m_color, 0xffu);
                                 EXPECT_TRUE(s.m_hideElements);
                             }));
    // 128 / 255 is about 0.502. The expected value is divided as double and then narrowed to
    // float, and the equality is exact, so the command has to arrive at the same float.
    rows.push_back(ShadowRow("alpha", D::eDSAlpha, [](auto& d) { d.alpha = 128; },
                             [](FX_DropShadow& s) { EXPECT_EQ(s.m_opacity, static_cast<float>(128 / 255.0)); }));
    rows.push_back(ShadowRow("colour", D::eDSColor, [](auto& d) { d.color = 0x102030; },
                             [](FX_DropShadow& s) { EXPECT_EQ(s.m_color, 0x102030u); }));
    rows.push_back(ShadowRow("hide elements", D::eDSHideElements, [](auto& d) { d.hideElements = true; },
                             [](FX_DropShadow& s) { EXPECT_TRUE(s.m_hideElements); }));
    RunCommandTable(*this, rows, Label);
}

TEST_F(SceneCommandTest, AColourTransformKeyAddedUndoneAndRedone)
{
    // Counts the updates the settings object sends, which are separate from the scene
    // notifications checked in the table.
    class Settings : public SPO_SettingsObserverInterface {
    public:
        int calls = 0;
        void OnUpdateSPSettings(const SPO_SettingsUpdateData&) override { ++calls; }
    } watcher;
    settings->AddObserver(&watcher);
    auto add = AddKey(*this, 12);
    ASSERT_TRUE(manager()->ExecuteCommand(add.get(), UT_String("Add CT KeyFrame")));
    EXPECT_TRUE(colourTransform()->IsKeyFrame(12));
    // One command gives one settings update.
    EXPECT_EQ(watcher.calls, 1);
    ASSERT_TRUE(manager()->Undo());
    EXPECT_FALSE(colourTransform()->IsKeyFrame(12));
    ASSERT_TRUE(manager()->Redo());
    EXPECT_TRUE(colourTransform()->IsKeyFrame(12));
    // Running, undoing and redoing have each sent one update, 1 + 1 + 1 = 3, so whoever listens to
    // the settings also follows the history.
    EXPECT_EQ(watcher.calls, 3);
    // The watcher lives on the stack and has to be removed before the test returns.
    settings->RemoveObserver(&watcher);
}

TEST_F(SceneCommandTest, RemovingAMissingKeyOrAddingAPresentOneChangesNothing)
{
    // Key 12 is added and stays, while key 14 is added and undone. This gives the later refusals a
    // present key to run into and leaves a command waiting for redo, which they must not disturb.
    auto add = AddKey(*this, 12);
    ASSERT_TRUE(manager()->ExecuteCommand(add.get(), UT_String("Add CT KeyFrame")));
    auto other = AddKey(*this, 14);
    ASSERT_TRUE(manager()->ExecuteCommand(other.get(), UT_String("Add CT KeyFrame")));
    ASSERT_TRUE(manager()->Undo());
    const auto before = UndoRoundTrip(*project).Store();
    std::vector<std::unique_ptr<UT_Command>> refused;
    // There is no key at 5 to remove, and the next command adds at 12, where a key already stands.
    refused.push_back(RemoveKey(*this, 5));
    refused.push_back(AddKey(*this, 12));
    // Levels that hold no such effect, and a level id that names nothing.
    refused.push_back(std::make_unique<DC_DeleteColorTransformPointCommand>(project.get(), settings.get(),
                                                                            shadowLevel->GetLevelId(), 0, sceneId()));
    // A shadow command is aimed at the colour level, which has a colour transform and no drop
    // shadow.
    refused.push_back(std::make_unique<D>(project.get(), colour->GetLevelId(), D::eDSAlpha, D::DropShadowData(),
                                          sceneId()));
    refused.push_back(std::make_unique<G>(project.get(), DopeSheetLevelId(999), G::eGeneralEffectRetime,
                                          G::stCTData_t(), sceneId()));
    // The level is right this time, but the kind asks for nothing, so it is refused like the
    // others.
    refused.push_back(std::make_unique<G>(project.get(), colour->GetLevelId(), G::eGeneralEffectNone,
                                          G::stCTData_t(), sceneId()));
    for (auto& command : refused)
        ExpectRefused(*command, UT_String("Refused"));
    // One comparison after the whole list is enough, since a change made by any of them would
    // still be in the stored project.
    EXPECT_TRUE(UndoRoundTrip(*project).Store() == before);
}

// A start before the scene is pulled up to frame 0 and the command still counts as carried out: -3
// becomes 0. The undo returns to the real old start, 2, because the reverse saves what the level
// had.
TEST_F(SceneCommandTest, ReTimingToANegativeStartStartsAtZero)
{
    G::stCTData_t d;
    d.startFrame = -3;
    d.functionDuration = 20;
    d.range = 20;
    G retime(project.get(), colour->GetLevelId(), G::eGeneralEffectRetime, d, sceneId());
    ASSERT_TRUE(manager()->ExecuteCommand(&retime, UT_String("Change Duration")));
    EXPECT_EQ(colour->GetStartFrame(), 0);
    ASSERT_TRUE(manager()->Undo());
    EXPECT_EQ(colour->GetStartFrame(), 2);
}

TEST_F(SceneCommandTest, AChannelChangeWithAFrameMovesOnlyThatKey)
{
    // This key is counted from the element's start, and adding it to a flat curve gives it the
    // value 1.0.
    colourTransform()->AddKeyFrame(10);
    CFunctionBase* red = Channel(*this, 0);
    ASSERT_EQ(Keys(red), (KeyList{{0, 1.0}, {10, 1.0}, {19, 1.0}}));
    // The frame is a scene frame: the element starts at 2.
    U::FunctionWithInfo info(12, 0.5, *red);
    // This command is never run. It serves the last check of the test, that the function it holds
    // is a different object from the one in the record. The round trip below builds a second
    // command from the same record.
    U change(project.get(), colour->GetLevelId(), U::eCTRedMultiplicative, info, sceneId());
    UndoRoundTrip(*project).RunCommand(
        std::unique_ptr<UT_Command>(new U(project.get(), colour->GetLevelId(), U::eCTRedMultiplicative, info, sceneId())),
        UT_String("Change Colour Transform"),
        {[&] {
             // Scene frame 12 less the element's start of 2 is key 10, which gets the 0.5. The
             // keys at 0 and 19 stay, and so does the next channel, although the added key frame
             // gave it a key at 10 as well.
             EXPECT_EQ(Keys(Channel(*this, 0)), (KeyList{{0, 1.0}, {10, 0.5}, {19, 1.0}}));
             EXPECT_EQ(Keys(Channel(*this, 1)), (KeyList{{0, 1.0}, {10, 1.0}, {19, 1.0}}));
         },
         [&] { EXPECT_EQ(Keys(Channel(*this, 0)), (KeyList{{0, 1.0}, {10, 1.0}, {19, 1.0}})); }, {}});
    // The command keeps its own copy: the record may go.
    EXPECT_NE(change.GetFunction(), info.function);
}

TEST_F(SceneCommandTest, AShadowAlphaIsAWholeStepAndItsReverseRecordsTheStep)
{
    D::DropShadowData d;
    d.alpha = 128;
    // Run directly, outside the history. The unnamed unique_ptr deletes the reverse, which is not
    // needed here.
    std::unique_ptr<UT_Command>(Shadow(*this, D::eDSAlpha, d)->Execute());
    EXPECT_EQ(shadow()->m_opacity, static_cast<float>(128 / 255.0));
    D::DropShadowData lower;
    lower.alpha = 10;
    std::unique_ptr<UT_Command> reverse(Shadow(*this, D::eDSAlpha, lower)->Execute());
    auto& r = dynamic_cast<D&>(*reverse);
    // An opacity that was set from a step leads back to the same step: 128 / 255 * 255 is 128
    // again, with no drift from rounding.
    EXPECT_EQ(r.GetData().alpha, 128);
    std::unique_ptr<UT_Command>(reverse->Execute());
    EXPECT_EQ(shadow()->m_opacity, static_cast<float>(128 / 255.0));

    // An alpha between the steps comes back as it was.
    shadow()->m_opacity = 0.123456f;
    UndoRoundTrip(*project).RunCommand(Shadow(*this, D::eDSAlpha, d), UT_String("Change Drop Shadow"),
                                       {{}, [&] { EXPECT_EQ(shadow()->m_opacity, 0.123456f); }, {}});
}
