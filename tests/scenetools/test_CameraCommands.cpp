// The camera commands: every kind through the table of the family, then the
// field-of-view limits, the notifications, durations of a constant field of
// view, refused renames and the current camera of a scene.
#include "SceneCommandTestSupport.h"

#include "document/colour/CM_PaletteList.h"
#include "scenetools/DC_UpdateCameraCommand.h"

namespace {

using C = DC_UpdateCameraCommand;
using Data = C::stCAMERA_DATA_t;

// The command comes back built but not yet run, so a caller can hand it to the history, run it
// directly with Execute(), or let a table row do either. It names the camera by level id and scene
// id, not by pointer.
std::unique_ptr<C> Camera(SceneCommandTest& t, C::enCameraDataType kind, const Data& d)
{
    return std::make_unique<C>(t.project.get(), t.camera->GetLevelId(), kind, d, t.sceneId());
}

// The keys go onto a duplicate, so the camera's own curve stays as it was until a command carrying
// the copy runs. That matters for the field-of-view row, whose reverse is compared with the old
// keys. The raw pointer is meant for Data::function.
CFunctionBase* FovCopy(SceneCommandTest& t, const KeyList& keys)
{
    CFunctionBase* f = t.camera->GetFOVFunction()->Duplicate(true);
    SetKeys(f, keys);
    return f;
}

// Puts together one table row for a camera command. The kind is used twice: to build the command,
// and to work out which kind its reverse must report. The reverse callback sees only the data of
// the reverse, after its type and kind have been checked. Kinds that announce something other than
// CameraChanged pass their own notification as the last argument.
CommandRow Row(const std::string& name, C::enCameraDataType kind, std::function<Data(SceneCommandTest&)> make,
               const std::string& label, std::function<void(SceneCommandTest&)> check,
               std::function<void(const Data&)> reverse, int notification = AS_DopeSheetUpdateData::CameraChanged)
{
    return {name,
            [kind, make](SceneCommandTest& t) -> std::unique_ptr<UT_Command> { return Camera(t, kind, make(t)); },
            label,
            std::move(check),
            [kind, reverse](SceneCommandTest&, UT_Command& c) {
                // The cast gives null when the reverse is another command class. ASSERT_NE then
                // leaves this lambda before r is dereferenced, which works because the lambda
                // returns void.
                auto* r = dynamic_cast<C*>(&c);
                ASSERT_NE(r, nullptr);
                // The expected kind comes from ReverseKind and is not assumed to equal the kind
                // that ran: a duration change, for one, is undone by a separate restore kind that
                // carries the old curve.
                EXPECT_EQ(r->GetKind(), C::ReverseKind(kind));
                // An empty std::function tests as false, while calling one would throw
                // std::bad_function_call.
                if (reverse)
                    reverse(r->GetData());
            },
            {AS_DopeSheetUpdateData::ScenePlanningCategory, notification, nullptr},
            [](SceneCommandTest& t) -> AS_DopeSheetLevelObj* { return t.camera; }};
}

// The restore kinds run as the undo of their pair: the pair runs first,
// outside the history, and the row's command is the reverse it returned.
CommandRow RestoreRow(const std::string& name, C::enCameraDataType pair, std::function<Data(SceneCommandTest&)> make,
                      std::function<void(SceneCommandTest&)> check, std::function<void(const Data&)> reverse)
{
    // Row gets the restore kind, so the kind check asks for the reverse of the restore. The make
    // passed here only fills the slot, as the next statement replaces it: a restore needs the
    // state saved by its pair and can't be built from plain data.
    CommandRow row = Row(name, C::ReverseKind(pair), make, "Change Duration", std::move(check), std::move(reverse));
    // Execute() hands over ownership of the reverse, which the unique_ptr takes. The pair command
    // itself is a temporary that dies at the end of the statement, so the reverse has to stand on
    // its own. By the time the row's command runs, the camera already has the changed duration.
    row.make = [pair, make](SceneCommandTest& t) -> std::unique_ptr<UT_Command> {
        return std::unique_ptr<UT_Command>(Camera(t, pair, make(t))->Execute());
    };
    return row;
}

} // namespace

// Each row gives the data to apply, the state expected afterwards and the data the reverse must
// carry. The expected old values (position 0, name "Cam", 640 by 480, field of view 30, duration
// 10) are those of the fixture's camera, so a change to the fixture has to be followed here.
TEST_F(SceneCommandTest, CameraKindsRoundTripThroughUndoAndRedo)
{
    // Data holds the address of the name, so the string must outlive the lambda that fills the
    // record. Being static, it does, and a lambda without captures can still use it.
    static const UT_String newName("Wide");
    // Key frames count from 0, so 9 is the last frame of the ten-frame camera.
    const KeyList keys{{0, 40.0}, {9, 45.0}};
    std::vector<CommandRow> rows = {
        Row("move", C::eCameraOffset,
            [](SceneCommandTest&) { Data d; d.offsetEW = 1; d.offsetNS = 2; d.offsetFB = 3; return d; }, "Move Camera",
            [](SceneCommandTest& t) {
                // The offsets are absolute positions, not steps: asking for 1, 2, 3 leaves the
                // camera at exactly 1, 2, 3.
                EXPECT_EQ(t.camera->GetPositionEW(), 1);
                EXPECT_EQ(t.camera->GetPositionNS(), 2);
                EXPECT_EQ(t.camera->GetPositionFB(), 3);
            },
            [](const Data& r) { EXPECT_EQ(r.offsetEW, 0); EXPECT_EQ(r.offsetFB, AS_CameraLevelObj::DefaultDistance()); }),
        Row("rename", C::eCameraRename, [](SceneCommandTest&) { Data d; d.name = &newName; return d; }, "Rename Camera",
            [](SceneCommandTest& t) { EXPECT_EQ(t.camera->GetLevelName(), "Wide"); },
            [](const Data& r) { ASSERT_NE(r.name, nullptr); EXPECT_EQ(*r.name, "Cam"); }),
        Row("height", C::eCameraHeight, [](SceneCommandTest&) { Data d; d.value = 500; return d; }, "Resize Camera",
            [](SceneCommandTest& t) { EXPECT_EQ(t.camera->GetHeight(), 500); },
            [](const Data& r) { EXPECT_EQ(r.value, 480); }),
        Row("width", C::eCameraWidth, [](SceneCommandTest&) { Data d; d.value = 700; return d; }, "Resize Camera",
            [](SceneCommandTest& t) { EXPECT_EQ(t.camera->GetWidth(), 700); },
            [](const Data& r) { EXPECT_EQ(r.value, 640); }),
        Row("field of view", C::eCameraFOV,
            [keys](SceneCommandTest& t) {
                Data d;
                d.value = 200;
                d.constantFOV = true;
                // The curve is sent along even though the constant flag is set, to show that both
                // are stored side by side.
                d.function = FovCopy(t, keys);
                return d;
            },
            "Change FOV",
            [keys](SceneCommandTest& t) {
                // 200 was asked for and 150 is stored, because the command clips the value. The
                // curve below is kept whole although the constant flag is now on.
                EXPECT_EQ(t.camera->GetFOV(), 150);
                EXPECT_TRUE(t.camera->IsConstantFOV());
                EXPECT_EQ(Keys(t.camera->GetFOVFunction()), keys);
            },
            [](const Data& r) {
                // 30 is the static value the camera had. It is saved apart from the curve, which
                // runs from 30 to 60, so an undo needs the value, the flag and the function
                // together.
                EXPECT_EQ(r.value, 30);
                EXPECT_FALSE(r.constantFOV);
                ASSERT_NE(r.function, nullptr);
                EXPECT_EQ(Keys(r.function), (KeyList{{0, 30.0}, {9, 60.0}}));
            },
            AS_DopeSheetUpdateData::CameraFOVChanged),
        Row("start frame", C::eCameraStartFrame, [](SceneCommandTest&) { Data d; d.duration = 4; return d; }, "",
            [](SceneCommandTest& t) { EXPECT_EQ(t.camera->GetStartFrame(), 4); },
            [](const Data& r) { EXPECT_EQ(r.duration, 0); }),
        Row("duration", C::eCameraDuration, [](SceneCommandTest&) { Data d; d.duration = 20; return d; },
            "Change Duration",
            [](SceneCommandTest& t) {
                EXPECT_EQ(t.camera->GetDuration(), 20);
                // Growing from 10 to 20 frames keeps both old keys and adds one at the new last
                // frame, 20 - 1 = 19, with the value of the old last key, 60. The curve is
                // extended flat and not stretched, otherwise the key at 9 would have moved.
                EXPECT_EQ(Keys(t.camera->GetFOVFunction()), (KeyList{{0, 30.0}, {9, 60.0}, {19, 60.0}}));
            },
            [](const Data& r) {
                EXPECT_EQ(r.duration, 10);
                // The reverse must bring the old curve with it. The duration alone would not tell
                // the undo that the key at 19 was added and the one at 9 was there before.
                ASSERT_NE(r.function, nullptr);
                EXPECT_EQ(Keys(r.function), (KeyList{{0, 30.0}, {9, 60.0}}));
            }),
        RestoreRow("duration restore", C::eCameraDuration,
                   [](SceneCommandTest&) { Data d; d.duration = 20; return d; },
                   [](SceneCommandTest& t) {
                       // The restore puts back duration and curve together, so the key that the
                       // longer duration added at 19 is gone again. Its own reverse carries just
                       // the duration 20 and no function, since a redo can extend the restored
                       // curve anew.
                       EXPECT_EQ(t.camera->GetDuration(), 10);
                       EXPECT_EQ(Keys(t.camera->GetFOVFunction()), (KeyList{{0, 30.0}, {9, 60.0}}));
                   },
                   [](const Data& r) { EXPECT_EQ(r.duration, 20); EXPECT_EQ(r.function, nullptr); }),
        Row("start and duration", C::eCameraStartAndDuration,
            [](SceneCommandTest&) { Data d; d.startFrame = 3; d.duration = 20; return d; }, "Change Duration",
            [](SceneCommandTest& t) {
                // Both values are applied by one command, so a single undo step takes back the
                // start and the duration together.
                EXPECT_EQ(t.camera->GetStartFrame(), 3);
                EXPECT_EQ(t.camera->GetDuration(), 20);
            },
            [](const Data& r) { EXPECT_EQ(r.startFrame, 0); EXPECT_EQ(r.duration, 10); EXPECT_NE(r.function, nullptr); }),
        RestoreRow("start and duration restore", C::eCameraStartAndDuration,
                   [](SceneCommandTest&) { Data d; d.startFrame = 2; d.duration = 8; return d; },
                   [](SceneCommandTest& t) {
                       // Here the pair shortens the camera, from 10 frames to 8. Frames 0 to 7
                       // have no place for the key at 9, so getting it back with its value 60
                       // shows that the restore uses the saved curve and doesn't rebuild it from
                       // the shortened one.
                       EXPECT_EQ(t.camera->GetStartFrame(), 0);
                       EXPECT_EQ(t.camera->GetDuration(), 10);
                       EXPECT_EQ(Keys(t.camera->GetFOVFunction()), (KeyList{{0, 30.0}, {9, 60.0}}));
                   },
                   [](const Data& r) { EXPECT_EQ(r.startFrame, 2); EXPECT_EQ(r.duration, 8); }),
    };
    // A new camera kind must get a row of its own, or this count fails. The check has to come
    // before the next push_back, because the current-camera row belongs to another command class
    // and is not one of the kinds.
    ASSERT_EQ(rows.size(), size_t(C::kKindCount));
    rows.push_back({"current camera",
                    [](SceneCommandTest& t) -> std::unique_ptr<UT_Command> {
                        // The command takes the camera being left first and the one being chosen
                        // second. The scene's current camera is read when the row runs, as it
                        // exists only once the fixture is set up.
                        return std::make_unique<DC_SetCurrentCameraCommand>(
                            t.project.get(), t.sceneId(), t.scene->GetCurrentCamera()->GetLevelId(),
                            t.camera->GetLevelId());
                    },
                    "Camera Change",
                    [](SceneCommandTest& t) { EXPECT_EQ(t.scene->GetCurrentCamera(), t.camera); },
                    [](SceneCommandTest& t, UT_Command& c) {
                        auto* r = dynamic_cast<DC_SetCurrentCameraCommand*>(&c);
                        ASSERT_NE(r, nullptr);
                        // The reverse has the two ids swapped: t.camera, which the command chose,
                        // is now the previous camera, and the new one is some other camera.
                        EXPECT_NE(r->GetNewCamera(), t.camera->GetLevelId());
                        EXPECT_EQ(r->GetPreviousCamera(), t.camera->GetLevelId());
                        EXPECT_EQ(r->GetSize(), 32u);
                    },
                    {AS_DopeSheetUpdateData::ScenePlanningCategory, AS_DopeSheetUpdateData::CurrentCameraChanged,
                     nullptr},
                    [](SceneCommandTest& t) -> AS_DopeSheetLevelObj* { return t.camera; }});
    // Two command classes share this table, so the label is fetched according to the class. The
    // pointer cast falls through on null, whereas the reference cast throws std::bad_cast if a row
    // ever brings a third class.
    RunCommandTable(*this, rows, [](UT_Command& c) {
        if (auto* k = dynamic_cast<C*>(&c))
            return k->GetLabel().utf8();
        return dynamic_cast<DC_SetCurrentCameraCommand&>(c).GetLabel().utf8();
    });
}

TEST_F(SceneCommandTest, TheFieldOfViewIsClippedAndUndoGivesBackTheStaticValue)
{
    // One value lies above the range and one below it: 200 is stored as 150, and 5 as 10.
    for (auto [asked, stored] : {std::pair{200.0, 150.0}, std::pair{5.0, 10.0}}) {
        SCOPED_TRACE(asked);
        // Each pair starts on a fresh fixture, so the undo check can expect the initial 30 and a
        // varying field of view both times. The lambdas below read the camera member when they run
        // and not a pointer taken before the fixture was rebuilt.
        TearDown();
        SetUp();
        Data d;
        d.value = asked;
        d.constantFOV = true;
        UndoRoundTrip(*project).RunCommand(Camera(*this, C::eCameraFOV, d), C::GetLabel(C::eCameraFOV),
                                           {[&] { EXPECT_EQ(camera->GetFOV(), stored); },
                                            [&] {
                                                EXPECT_EQ(camera->GetFOV(), 30.0);
                                                EXPECT_FALSE(camera->IsConstantFOV());
                                            }, {}});
    }
}

TEST_F(SceneCommandTest, ACameraChangeNotifiesOnceAndAnUnchangedOneNotAtAll)
{
    // The count in notes applies twice, to the command and to its reverse.
    struct Case {
        const char* name;
        C::enCameraDataType kind;
        Data data;
        size_t notes;
    };
    Data move;
    move.offsetEW = 5;
    // Since the offsets are absolute, the present distance has to be filled in. Otherwise the
    // camera would move in depth too, and the still record below would be a real move.
    move.offsetFB = camera->GetPositionFB();
    Data still;
    still.offsetFB = camera->GetPositionFB();
    Data longer;
    longer.duration = 24;
    Data same;
    same.duration = 10;
    // The cases share one fixture and depend on each being undone before the next. The last
    // expects no notification for a duration of 10, which holds only if the change to 24 before it
    // was taken back.
    for (const Case& c : {Case{"move", C::eCameraOffset, move, 1}, Case{"move to where it is", C::eCameraOffset, still, 0},
                          Case{"duration", C::eCameraDuration, longer, 1},
                          Case{"the duration it has", C::eCameraDuration, same, 0}}) {
        SCOPED_TRACE(c.name);
        // Only what this command sends may be counted, so the notes of earlier steps are dropped
        // first.
        sceneNotes.seen.clear();
        std::unique_ptr<UT_Command> reverse(Camera(*this, c.kind, c.data)->Execute());
        // A command that finds the camera already in the wanted state still returns a reverse. It
        // is not treated as a refusal; it just sends no notification.
        ASSERT_NE(reverse, nullptr);
        ASSERT_EQ(sceneNotes.seen.size(), c.notes);
        if (c.notes) {
            EXPECT_EQ(sceneNotes.seen[0], (SceneNotes::Note{AS_DopeSheetUpdateData::ScenePlanningCategory,
                                                            AS_DopeSheetUpdateData::CameraChanged, camera}));
        }
        // Undoing notifies as well, so views and panels follow an undo.
        sceneNotes.seen.clear();
        // The unnamed unique_ptr takes the command that Execute() returns and deletes it at the
        // end of the statement.
        std::unique_ptr<UT_Command>(reverse->Execute());
        EXPECT_EQ(sceneNotes.seen.size(), c.notes);
    }
}

TEST_F(SceneCommandTest, DurationsOfAConstantFieldOfView)
{
    camera->SetConstantFOV(true);
    // With a constant field of view the camera's range is 0 while its duration stays 10, so a
    // duration command can't take the old length from the range.
    ASSERT_EQ(camera->Range(), 0);
    // Comparing the whole stored project catches a side effect anywhere in it, not just on the
    // camera.
    const auto before = UndoRoundTrip(*project).Store();
    Data none;
    none.duration = 0;
    sceneNotes.seen.clear();
    std::unique_ptr<UT_Command>(Camera(*this, C::eCameraDuration, none)->Execute());
    EXPECT_TRUE(UndoRoundTrip(*project).Store() == before) << "a duration of 0 changes nothing";
    EXPECT_TRUE(sceneNotes.seen.empty());

    Data longer;
    longer.duration = 24;
    // From a range of 0 the duration still grows to 24, and the undo finds its way back to 10.
    UndoRoundTrip(*project).RunCommand(Camera(*this, C::eCameraDuration, longer), C::GetLabel(C::eCameraDuration),
                                       {[&] { EXPECT_EQ(camera->GetDuration(), 24); },
                                        [&] { EXPECT_EQ(camera->GetDuration(), 10); }, {}});
}

TEST_F(SceneCommandTest, RefusedCameraRenamesChangeNothingAndKeepTheHistory)
{
    // One command is run and left in place, and a second is run and undone. The history then holds
    // something on both its undo and its redo side, so a refused command that disturbed either
    // would show.
    auto move = Camera(*this, C::eCameraOffset, Data());
    ASSERT_TRUE(manager()->ExecuteCommand(move.get(), UT_String("Move Camera")));
    auto wide = Camera(*this, C::eCameraWidth, [] { Data d; d.value = 100; return d; }());
    ASSERT_TRUE(manager()->ExecuteCommand(wide.get(), UT_String("Resize Camera")));
    ASSERT_TRUE(manager()->Undo());
    const auto before = UndoRoundTrip(*project).Store();
    // The camera's own name is "Cam", so "cam" differs from it by case alone and is refused all
    // the same.
    for (const char* name : {"tree", "PEG", "cam", "a/b", "x|y", ""}) {
        SCOPED_TRACE(name);
        // The command's data points at this string, which is therefore declared before the command
        // and outlives it within the pass.
        const UT_String wanted(name);
        Data d;
        d.name = &wanted;
        C rename(project.get(), camera->GetLevelId(), C::eCameraRename, d, sceneId());
        ExpectRefused(rename, rename.GetLabel());
    }
    EXPECT_TRUE(UndoRoundTrip(*project).Store() == before);
    // A level id naming no camera changes nothing either.
    C missing(project.get(), peg->GetLevelId(), C::eCameraWidth, Data(), sceneId());
    // The peg's id is valid in this scene but belongs to a level that is not a camera. The command
    // is refused and reports that it changed nothing.
    EXPECT_FALSE(manager()->ExecuteCommand(&missing, missing.GetLabel()));
    EXPECT_TRUE(missing.ChangedNothing());
    // The undone width change can still be redone. A command accepted into the history would have
    // dropped it.
    EXPECT_EQ(manager()->GetRedoCount(), 1u);
}

// Choosing a camera in a scene that is not the current one must change that scene, send nothing to
// the observers and leave the project's current scene alone.
TEST_F(SceneCommandTest, TheCurrentCameraOfAnotherSceneChangesSilently)
{
    auto* second = new CDopeSheetObj();
    second->Initialize(project->GetNextDopeSheetId(), UT_String("Second"), project->GetMainPaletteList());
    project->AddDopeSheet(second, -1);
    project->GetMainPaletteList()->AddNewScene(second->GetDopeSheetId());
    auto* far = AS_CameraLevelObj::BuildCamera(UT_String("Far"), second->GetNextLevelId(), 10, 640, 480);
    ASSERT_TRUE(second->AddLevel(far, false));
    auto* near = AS_CameraLevelObj::BuildCamera(UT_String("Near"), second->GetNextLevelId(), 10, 640, 480);
    ASSERT_TRUE(second->AddLevel(near, false));
    // Far is made current explicitly, so the previous camera named in the command below agrees
    // with the state of the scene.
    second->SetCurrentCamera(far);
    AS_DopeSheetLevelObj* previous = far;
    AS_DopeSheetLevelObj* other = near;

    // Building the second scene may have sent notes of its own, and they must not count against
    // the command.
    sceneNotes.seen.clear();
    DC_SetCurrentCameraCommand choose(project.get(), second->GetDopeSheetId(),
                                      previous->GetLevelId(), other->GetLevelId());
    std::unique_ptr<UT_Command> reverse(choose.Execute());
    ASSERT_NE(reverse, nullptr);
    EXPECT_EQ(second->GetCurrentCamera(), other);
    EXPECT_TRUE(sceneNotes.seen.empty());
    EXPECT_EQ(project->GetCurrentDopeSheet(), scene);
    // A camera the scene does not hold changes nothing.
    DC_SetCurrentCameraCommand foreign(project.get(), second->GetDopeSheetId(), other->GetLevelId(),
                                       DopeSheetLevelId(999));
    // A camera id that the scene can't resolve gives no reverse at all, unlike a command that
    // merely finds nothing to do.
    EXPECT_EQ(foreign.Execute(), nullptr);
    EXPECT_TRUE(foreign.ChangedNothing());
    EXPECT_EQ(second->GetCurrentCamera(), other);
}

TEST_F(SceneCommandTest, UndoingACameraChangeMakesThePreviousCameraCurrentAndRepointsTheViews)
{
    // The views repoint on the current-camera notification.
    class Views : public AS_DopeSheetObserverInterface {
    public:
        AS_DopeSheetLevelObj* camera = nullptr;
        void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& d) override
        {
            // Both category and kind are compared, so other updates during the test don't
            // overwrite the recorded camera.
            if (d.m_category == AS_DopeSheetUpdateData::ScenePlanningCategory &&
                d.m_kind == AS_DopeSheetUpdateData::CurrentCameraChanged)
                camera = d.m_level;
        }
    } views;
    project->GetDopeSheetNotifProxy()->AddObserver(&views);
    // The current camera is noted before the command runs, as it is what the undo must bring back.
    AS_DopeSheetLevelObj* previous = scene->GetCurrentCamera();
    ASSERT_NE(previous, nullptr);
    DC_SetCurrentCameraCommand choose(project.get(), sceneId(), previous->GetLevelId(), camera->GetLevelId());
    ASSERT_TRUE(manager()->ExecuteCommand(&choose, choose.GetLabel()));
    EXPECT_EQ(views.camera, camera);
    ASSERT_TRUE(manager()->Undo());
    EXPECT_EQ(scene->GetCurrentCamera(), previous);
    // The notification sent by the undo has to carry the camera that becomes current again, not
    // the one being left, because the observer takes its camera from m_level alone.
    EXPECT_EQ(views.camera, previous);
    ASSERT_TRUE(manager()->Redo());
    EXPECT_EQ(scene->GetCurrentCamera(), camera);
    EXPECT_EQ(views.camera, camera);
    // The observer is a local object, so it must be taken off the proxy before it goes out of
    // scope.
    project->GetDopeSheetNotifProxy()->RemoveObserver(&views);
}
