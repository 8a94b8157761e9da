// The curve editing operations of the editor window under Xvfb: typed frames,
// values and handles, the presets, the curve type, the constant box, the Add,
// Delete, add-beside and uniform operations, and in the 1D editor the
// projections and lock in time. Results are read back from the model; every
// change goes through the undo round trip with the picture checked.
#include "CurveEditingFixture.h"

#include "gui/fields/GUT_LineEdit.h"
#include "panels/controls/CCurveSelectors.h"
#include "support/TypeInto.h"

#include <QMenu>
#include <QToolButton>

#include <cmath>
#include <numbers>

using namespace curve_editing;

namespace {

constexpr double kPi = std::numbers::pi;

// The two dialogs number their fields with enums of their own, so the field passed must belong to
// the dialog passed; plain int parameters do not catch a mix-up.
QLineEdit* Field(CValuesDlg* d, int f) { return d->GetLineEdit(f); }
QLineEdit* Field(C1DValuesDlg* d, int f) { return d->GetLineEdit(f); }

// The text is replaced first and Return then commits it, so the edit under test happens in the key
// click. Checks that belong to the edit have to follow this call.
void Type(QLineEdit* edit, const QString& text)
{
    VzRetype(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Frames stay doubles here, so a key at 6.5 cannot pass for one at 6.
std::vector<double> KeyFrames(CFunctionBase* f)
{
    std::vector<double> frames;
    for (const CFunctionPoint* p : f->GetPointList())
        frames.push_back(p->GetFrame());
    return frames;
}

} // namespace

// ---------------------------------------------------------------- typed values

TEST_F(WindowCurveEditing, TypedFramesAreOneBasedAndRaisedToZero)
{
    struct Row {
        bool late;           // the peg starting at frame 5, else the one at 0
        const char* typed;
        int absolute;        // frame selected
        int key;             // key selected, -1 for a frame
    };
    // The typed number is rounded, lowered by one and raised to the start of the function. "7.5"
    // becomes 8 and then 7, "7.4" becomes 7 and then 6. For the peg that starts at 5, "3" means
    // frame 2 and is raised to 5, its first key, while "16" means 15, which is 5 + 10 and so key
    // 1.
    const Row rows[] = {{false, "0", 0, 0},   {false, "-3", 0, 0},  {false, "7.5", 7, -1},
                        {false, "7.4", 6, -1}, {true, "12", 11, -1},  {true, "3", 5, 0},
                        {true, "16", 15, 1},  {false, "11.5", 11, -1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        Open(r.late ? peg : peg2, kSPRotationAngle);
        Type(Field(values, CValuesDlg::eFrame), QString::fromLatin1(r.typed));
        EXPECT_EQ(graph->GetAbsoluteFrameNumber(), r.absolute);
        EXPECT_EQ(graph->GetPointNumber(), r.key);
        EXPECT_EQ(graph->GetSelectionType(), unsigned(r.key >= 0 ? CViewArea::kSelectKey : CViewArea::kSelectFrame));
        // The field shows the frame that was taken and not the text typed: after "-3" it reads 1,
        // and after "3" on the later peg it reads 6.
        EXPECT_EQ(Field(values, CValuesDlg::eFrame)->text(), QString::number(r.absolute + 1));
        // The scene follows the graph's frame.
        EXPECT_EQ(AS_GlobalCellIteratorObservable.GetCurrentFrame(), r.absolute);
    }
}

TEST_F(WindowCurveEditing, TypedValuesAreConvertedClippedAndAdjusted)
{
    struct Row {
        const char* what;
        AS_DopeSheetLevelObj* level;
        enSPFunctionType kind;
        int angleUnit, coordinateUnit;
        const char* typed;
        double stored;        // the key's value afterwards
        double shown;         // the field afterwards
        const char* label;
    };
    // One radian is stored as about 57.296 degrees and still shown as 1. The other rows end at a
    // bound: 250000 at 10000, a lens angle of 200 at 150, and a velocity of -20 at 0.01, just
    // above the 0 of the first key. In those rows the shown and stored numbers agree, as no
    // conversion applies.
    const Row rows[] = {
        {"radians to degrees", peg, kSPRotationAngle, 1, 3, "1", 180.0 / kPi, 1, "Rotate Peg"},
        {"clipped, then the adapter's range", peg, kSPRotationAngle, 0, 3, "250000", 10000, 10000, "Rotate Peg"},
        {"the lens range", camera, kSPFieldOfView, 0, 3, "200", 150, 150, "Change FOV"},
        {"velocity stays above its start", peg, kSPVelocity, 0, 3, "-20", 0.01, 0.01, "Change Velocity"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The units are set before Open, so the fields are filled under them from the start.
        UnitPrefs units(r.angleUnit, r.coordinateUnit);
        if (r.kind == kSPVelocity)
            SetKeys(peg->GetPegVelocity(), {{0, 0.0}, {10, 40.0}, {20, 100.0}});
        Open(r.level, r.kind);
        graph->SetSelection(Start() + 10, 0, false);
        // The camera's curve has keys at 0 and 20 but none at 10, so the selection above finds
        // only a frame there and is replaced by one on its last key.
        if (r.kind == kSPFieldOfView)
            graph->SetSelection(Start() + 20, 0, false);
        const int key = graph->GetPointNumber();
        // This rules out both -1, where no key is selected, and key 0, whose value is the start
        // that the velocity row is measured against.
        ASSERT_GE(key, 1);
        auto result = RoundTrip([&] {
            Type(Field(values, CValuesDlg::eValue), QString::fromLatin1(r.typed));
            EXPECT_EQ(UndoLabel(), r.label);
        });
        EXPECT_TRUE(result.recorded);
        // The model is checked closely, and the field below more loosely, so that a wrong stored
        // value cannot hide behind a rounded display.
        EXPECT_NEAR(F()->GetKeyPoint(static_cast<short>(key))->GetValue(), r.stored, 1e-9);
        EXPECT_NEAR(values->GetField(CValuesDlg::eValue), r.shown, 1e-4);
    }
}

TEST_F(WindowCurveEditing, TypedPathValuesTakeTheAxisOffset)
{
    UnitPrefs units(0, 2); // world units
    peg->SetOffsetNS(3);
    struct Row {
        const char* typed;
        float stored;
        const char* shown;
    };
    // The field shows the stored value plus the offset of 3, so 9 is stored as 6. The limit
    // applies to the stored value, after the offset is taken off: 250000 is stored as 100000 and
    // shown as 100003, and -250000 as -100000, shown as -99997.
    for (const Row& r : {Row{"9", 6.0f, "9"}, Row{"250000", 100000.0f, "100003"}, Row{"-250000", -100000.0f, "-99997"}}) {
        SCOPED_TRACE(r.typed);
        // Another peg is opened in between, so that opening the path is a real change of object in
        // every row.
        Open(peg2, kSPRotationAngle);
        Open(peg, kSPMotionPath);
        ASSERT_EQ(editor->ProjectionAxis(), 0);
        graph->SetSelection(5 + 10, 0, false);
        ASSERT_EQ(graph->GetPointNumber(), 1);
        EXPECT_EQ(Field(values1D, C1DValuesDlg::eValue)->text(), QString("8")); // 5 + 3
        auto result = RoundTrip([&] {
            Type(Field(values1D, C1DValuesDlg::eValue), QString::fromLatin1(r.typed));
            EXPECT_EQ(UndoLabel(), "Change Motion");
        });
        EXPECT_TRUE(result.recorded);
        EXPECT_FLOAT_EQ(peg->GetPegMotionPath()->GetFunctionPoint(1)->GetPosition().y, r.stored);
        EXPECT_EQ(Field(values1D, C1DValuesDlg::eValue)->text(), QString::fromLatin1(r.shown));
        // Put back for the next row.
        SetPathKeys(peg->GetPegMotionPath(),
                    {{0, C3DPoint(0, 0, 0)}, {10, C3DPoint(10, 5, 2)}, {20, C3DPoint(30, 15, 4)}});
        // The keys above were set directly and not by an undo step, so the recorded steps no
        // longer fit the model and are dropped.
        project->GetUndoRedoManager()->ClearAll();
        Open(peg, kSPMotionPath);
    }
}

TEST_F(WindowCurveEditing, TypedHandleLengthsAndAngles)
{
    Open(peg, kSPRotationAngle);
    struct Row {
        const char* what;
        int key;
        CValuesDlg::enFields_t field;
        const char* typed;
        bool refused;  // the key has no such handle: nothing changes, the field blank
        double angle;  // the angle asked of the handle, radians as the editor turns it
    };
    // The field counts angles downwards as positive, so the expected handle angle is the typed one
    // with its sign turned: 30 degrees become -0.5236 radians and 45 become -0.7854. Rows that set
    // no angle, and the refused ones, leave it at 0 and never use it.
    const Row rows[] = {
        {"30 degrees on a left handle", 1, CValuesDlg::eAngle1, "30", false, -0.5235987755982988},
        {"a right length", 1, CValuesDlg::eDist2, "3", false, 0},
        {"45 degrees on a right handle", 1, CValuesDlg::eAngle2, "45", false, -0.7853981633974483},
        {"left of the first key", 0, CValuesDlg::eDist1, "5", true, 0},
        {"left angle of the first key", 0, CValuesDlg::eAngle1, "40", true, 0},
        {"right of the last key", 2, CValuesDlg::eAngle2, "10", true, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The keys lie at 0, 10 and 20 and the peg starts at 5, so key 2 is selected through frame
        // 25.
        graph->SetSelection(5 + 10 * r.key, 0, false);
        ASSERT_EQ(graph->GetPointNumber(), r.key);
        CFunctionBase* live = peg->GetPegRotationAngle();
        const bool left = r.field == CValuesDlg::eDist1 || r.field == CValuesDlg::eAngle1;
        // The first key has no left handle and the last no right one. Typing there must leave the
        // bytes and the step count alone and put the dashes back in place of the typed text.
        if (r.refused) {
            const auto bytes = Bytes(live);
            const size_t steps = UndoCount();
            Type(Field(values, r.field), QString::fromLatin1(r.typed));
            EXPECT_EQ(Bytes(peg->GetPegRotationAngle()), bytes);
            EXPECT_EQ(UndoCount(), steps);
            EXPECT_EQ(Field(values, r.field)->text(), QString("---"));
            continue;
        }
        // The same move made on a copy: the handle asked to (length, angle) from the key.
        std::unique_ptr<CFunctionBase> copy(live->Duplicate(true));
        CFunctionPoint* k = copy->GetKeyPoint(static_cast<short>(r.key));
        const short id = left ? k->GetLeftControlPointID() : k->GetRightControlPointID();
        // Typing an angle keeps the length on show, so the length is read from the field before
        // anything is typed.
        double length = values->GetField(left ? CValuesDlg::eDist1 : CValuesDlg::eDist2);
        double a = r.angle;
        // Typing a length is the opposite case: 3 replaces the length, and the angle comes from
        // the field, in degrees and with its sign turned.
        if (r.field == CValuesDlg::eDist2) {
            length = 3;
            a = -values->GetField(CValuesDlg::eAngle2) * kPi / 180.0;
        }
        // The pair is turned into a frame and a value, so a length of 2 at -45 degrees asks for
        // about 1.41 frames right and 1.41 down. The handle need not end there: for the left
        // handle the cosine of -30 degrees is positive and asks for a frame right of its key. The
        // copy gets the same request as the live function, so both settle it alike.
        copy->MoveControlPoint(id, CFunctionBase::kG0, k->GetFrame() + length * std::cos(a),
                               k->GetValue() + length * std::sin(a));
        auto result = RoundTrip([&] {
            Type(Field(values, r.field), QString::fromLatin1(r.typed));
            EXPECT_EQ(UndoLabel(), "Rotate Peg");
        });
        EXPECT_TRUE(result.recorded);
        live = peg->GetPegRotationAngle();
        // Equal bytes show that the typed edit made exactly this one move and changed nothing else
        // in the function.
        EXPECT_EQ(Bytes(live), Bytes(copy.get()));
        // The fields show the handle as it became.
        const CFunctionPoint* key = live->GetKeyPoint(static_cast<short>(r.key));
        const CUIControlPoint* h = left ? key->GetLeftControlPoint() : key->GetRightControlPoint();
        // The length is the hypotenuse over frames and values together, and the shown angle is the
        // reversed arctangent: one frame right and one degree down reads as +45.
        const double df = h->GetFrame() - key->GetFrame(), dv = h->GetValue() - key->GetValue();
        EXPECT_NEAR(values->GetField(left ? CValuesDlg::eDist1 : CValuesDlg::eDist2), std::hypot(df, dv), 1e-4);
        EXPECT_NEAR(values->GetField(left ? CValuesDlg::eAngle1 : CValuesDlg::eAngle2),
                    -std::atan2(dv, df) * 180.0 / kPi, 1e-4);
        if (r.field == CValuesDlg::eAngle2) {
            // The right handle went down to the right at 45 degrees and stayed there.
            EXPECT_NEAR(dv, -df, 1e-4);
            EXPECT_GT(df, 0.0);
            EXPECT_NEAR(values->GetField(CValuesDlg::eAngle2), 45.0, 1e-3);
        }
        if (r.field == CValuesDlg::eDist2)
            EXPECT_NEAR(std::hypot(df, dv), 3.0, 1e-4);
    }
}

TEST_F(WindowCurveEditing, HandleAnglesInRadiansAreTakenAsTyped)
{
    UnitPrefs units(1, 3);
    Open(peg, kSPRotationAngle);
    graph->SetSelection(5 + 10, 0, false);
    CFunctionBase* live = peg->GetPegRotationAngle();
    std::unique_ptr<CFunctionBase> copy(live->Duplicate(true));
    CFunctionPoint* k = copy->GetKeyPoint(1);
    // Read before typing, because the typed angle may refresh this field.
    const double length = values->GetField(CValuesDlg::eDist2);
    // Radians are reversed as typed, without a turn taken off; shown in radians.
    const double a = -0.5;
    // Length and angle are measured in the shown unit, so the key's 45 degrees become 0.7854
    // radians, the rise is added there, and the sum goes back to degrees for storing. Adding the
    // rise to the degrees directly would make the handle far too flat.
    copy->MoveControlPoint(k->GetRightControlPointID(), CFunctionBase::kG0, k->GetFrame() + length * std::cos(a),
                           (k->GetValue() * kPi / 180.0 + length * std::sin(a)) * 180.0 / kPi);
    Type(Field(values, CValuesDlg::eAngle2), "0.5");
    EXPECT_EQ(Bytes(peg->GetPegRotationAngle()), Bytes(copy.get()));
}

// ---------------------------------------------------------------- presets and curve type

TEST_F(WindowCurveEditing, EachPresetPassesItsShapeToTheSegmentOrWithShiftToTheCurve)
{
    // Unevenly placed keys with a turn in them make the shapes differ. Segment 1 runs from frame 5
    // to 12, and the frame 8 used below lies inside it.
    SetKeys(peg->GetPegRotationAngle(), {{0, 0.0}, {5, 30.0}, {12, -20.0}, {20, 90.0}});
    // Indexed by button number and giving the number that Reshape takes, which is not the same:
    // button 3 passes 0 and button 7 passes 3. Entry 0 is a filler, as the loop starts at 1.
    const short codes[8] = {-1, 1, 2, 0, 5, 6, 4, 3};
    for (bool all : {false, true}) {
        for (int b = 1; b <= 7; ++b) {
            SCOPED_TRACE(std::to_string(b) + (all ? " all" : " segment"));
            Open(peg, kSPRotationAngle);
            graph->SetSelection(5 + 8, 0, false); // within the segment from key 1 to key 2
            ASSERT_EQ(graph->GetSelectionType(), unsigned(CViewArea::kSelectFrame));
            EXPECT_TRUE(reshape->isEnabled());
            EXPECT_TRUE(reshape->ActionOf(b)->isEnabled());
            // The copy is reshaped directly, without the editor. It serves twice: as the expected
            // result, and to tell beforehand whether this preset alters the curve at all.
            std::unique_ptr<CFunctionBase> copy(peg->GetPegRotationAngle()->Duplicate(true));
            if (all)
                copy->Reshape(codes[b]);
            else
                copy->ReshapeOneSegment(1, codes[b]);
            const auto before = Bytes(peg->GetPegRotationAngle());
            const bool changes = Bytes(copy.get()) != before;
            auto run = [&] {
                // Shift is held only while the action runs. It is released when the lambda
                // returns, so it is not down during the undo and redo that follow.
                std::unique_ptr<HeldKeys> shift;
                if (all)
                    shift = std::make_unique<HeldKeys>(std::vector<std::string>{"shift"});
                reshape->ActionOf(b)->trigger();
            };
            // A preset that leaves the bytes as they were has no step to undo, so it is run
            // plainly and only its result is checked.
            if (changes) {
                EXPECT_TRUE(RoundTrip(run).recorded);
            } else {
                run();
            }
            EXPECT_EQ(Bytes(peg->GetPegRotationAngle()), Bytes(copy.get()));
            // The dialog reports the button number and not the number passed to Reshape.
            EXPECT_EQ(reshape->CurrentForm(), b);
            // The round trip leaves the edit applied, so it is undone here and each preset starts
            // from the same curve. Without a change there is no step, and an undo would take back
            // something else.
            if (changes)
                project->GetUndoRedoManager()->Undo();
        }
    }
    EXPECT_EQ(beeps, 0);
}

TEST_F(WindowCurveEditing, ConstantTakesItsValueFromTheFrameHandleOrKey)
{
    SetKeys(peg->GetPegRotationAngle(), {{0, 0.0}, {5, 30.0}, {12, -20.0}, {20, 90.0}});
    Open(peg, kSPRotationAngle);
    // Each row names what to select, where the constant value then comes from, and the index of
    // the segment that takes it.
    struct Row {
        const char* what;
        std::function<void()> select;
        std::function<double(CFunctionBase*)> value;
        short segment;
    };
    // Frame 8 lies in segment 1, and key 2 stands for segment 2, which starts at it. The last key
    // starts no segment, so it gives its own value, 90, to segment 2 before it. The right handle
    // of key 1 gives its height, not the key's 30, to segment 1.
    const Row rows[] = {
        {"a frame", [&] { graph->SetSelection(5 + 8, 0, false); }, [](CFunctionBase* f) { return f->ValueAt(8); }, 1},
        {"a key", [&] { graph->SetSelection(5 + 12, 0, false); },
         [](CFunctionBase* f) { return f->GetKeyPoint(2)->GetValue(); }, 2},
        {"the last key", [&] { graph->SetSelection(5 + 20, 0, false); },
         [](CFunctionBase* f) { return f->GetKeyPoint(3)->GetValue(); }, 2},
        {"a handle",
         [&] {
             // The key is selected first so that its handle is there to be clicked. A failing
             // ASSERT here leaves only the lambda, so the row would still go on.
             graph->SetSelection(5 + 5, 0, false);
             Click(HandlePoint(F()->GetKeyPoint(1)->GetRightControlPointID()));
             ASSERT_EQ(graph->GetSelectionType(), unsigned(CViewArea::kSelectHandle));
         },
         [](CFunctionBase* f) { return f->GetKeyPoint(1)->GetRightControlPoint()->GetValue(); }, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        r.select();
        CFunctionBase* live = peg->GetPegRotationAngle();
        std::unique_ptr<CFunctionBase> copy(live->Duplicate(true));
        // The value is taken from the live function before the edit, since the edit flattens the
        // very curve it is read from.
        copy->ReshapeConstantOneSegment(r.segment, r.value(live));
        EXPECT_TRUE(RoundTrip([&] { reshape->ActionOf(CReshapeDlg::eConstant)->trigger(); }).recorded);
        EXPECT_EQ(Bytes(peg->GetPegRotationAngle()), Bytes(copy.get()));
        // Undone so that the next row reads its value from the original curve.
        project->GetUndoRedoManager()->Undo();
    }
    // With Shift the whole curve takes the value.
    graph->SetSelection(5 + 8, 0, false);
    std::unique_ptr<CFunctionBase> copy(peg->GetPegRotationAngle()->Duplicate(true));
    // The value at frame 8 is read while the live curve is still unchanged, and the trigger below
    // must read the same one.
    copy->ReshapeConstant(peg->GetPegRotationAngle()->ValueAt(8));
    {
        HeldKeys shift({"shift"});
        reshape->ActionOf(CReshapeDlg::eConstant)->trigger();
    }
    EXPECT_EQ(Bytes(peg->GetPegRotationAngle()), Bytes(copy.get()));
    // Every selection used here offered a value, so the refusal sound must not have been heard at
    // all.
    EXPECT_EQ(beeps, 0);
}

TEST_F(WindowCurveEditing, NoSegmentOrNoValueBeepsAndChangesNothing)
{
    Open(peg, kSPRotationAngle);
    const auto bytes = Bytes(peg->GetPegRotationAngle());
    const size_t steps = UndoCount();
    // A frame after the last key lies in no segment: the button is disabled.
    graph->SetSelection(5 + 24, 0, false);
    EXPECT_FALSE(reshape->isEnabled());
    // The slot is called directly, because a disabled button would not pass a click on. The editor
    // must refuse by itself and not rely on the button state.
    editor->OnReshapeClicked(3, false);
    EXPECT_EQ(beeps, 1);
    editor->OnReshapeClicked(CReshapeDlg::eConstant, false);
    EXPECT_EQ(beeps, 2);
    // Nothing selected: no value for Constant.
    graph->ClearSelection();
    // This call passes true where the two before passed false. It is still refused, because with
    // no selection there is nothing to read the constant from.
    editor->OnReshapeClicked(CReshapeDlg::eConstant, true);
    EXPECT_EQ(beeps, 3);
    EXPECT_EQ(Bytes(peg->GetPegRotationAngle()), bytes);
    // Three refused calls must not leave even an empty step.
    EXPECT_EQ(UndoCount(), steps);
    // Velocity has no constant shape: Constant disabled, the others enabled.
    SetKeys(peg->GetPegVelocity(), {{0, 0.0}, {10, 40.0}, {20, 100.0}});
    Open(peg, kSPVelocity);
    graph->SetSelection(5 + 4, 0, false);
    EXPECT_FALSE(reshape->ActionOf(CReshapeDlg::eConstant)->isEnabled());
    // Linear is checked beside Constant to show that the frame does lie in a segment, so Constant
    // is off because of the function and not because of the selection.
    EXPECT_TRUE(reshape->ActionOf(CReshapeDlg::eLinear)->isEnabled());
}

TEST_F(WindowCurveEditing, CurveTypeThroughTheMenu)
{
    Open(peg, kSPScaleEW);
    auto* types = window->findChild<CCurveTypeDlg*>();
    ASSERT_NE(types, nullptr);
    // The entry is searched by its type, so the test does not depend on the order of the list.
    // Staying at -1 means the type is not offered, which ends the test before the loop below could
    // run without end.
    int velocity = -1;
    for (int i = 0; i < types->count(); ++i)
        if (types->GetCurveType(i) == kSPCurveVelocityBased)
            velocity = i;
    ASSERT_GE(velocity, 0);
    auto result = RoundTrip([&] {
        types->setFocus();
        // The arrow keys move one entry at a time towards the target, so the change passes through
        // the control as a user's would and is not set from code.
        while (types->currentIndex() != velocity)
            QTest::keyClick(types, types->currentIndex() < velocity ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_EQ(UndoLabel(), "Scale Peg");
    });
    EXPECT_TRUE(result.recorded);
    // The shown function is fetched after the change, and the curve type is asked of the adapter
    // around it.
    auto* adapter = dynamic_cast<CFunctionAdapterBase*>(F());
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->GetCurveType(), kSPCurveVelocityBased);
}

// ---------------------------------------------------------------- constant box

TEST_F(WindowCurveEditing, ConstantBoxMakesTheKeysSegmentConstant)
{
    // The flag on the last key is set beforehand so that the check further down means something:
    // the box must stay unchecked even though this flag is on.
    peg->GetPegRotationAngle()->GetKeyPoint(2)->SetConstantKeyFrame(true);
    Open(peg, kSPRotationAngle);
    graph->SetSelection(5 + 10, 0, false);
    ASSERT_TRUE(constantBox->isEnabled());
    EXPECT_FALSE(constantBox->isChecked());
    auto result = RoundTrip([&] { QTest::mouseClick(constantBox, Qt::LeftButton); });
    EXPECT_TRUE(result.recorded);
    EXPECT_TRUE(peg->GetPegRotationAngle()->GetKeyPoint(1)->IsConstantKeyFrame());
    // Function frame 15 is halfway between the keys of 45 and 90. Reading exactly 45 there shows
    // that the segment holds its first key's value and no longer climbs.
    EXPECT_NEAR(peg->GetPegRotationAngleValueAt(5 + 15), 45.0, 1e-9);
    // The last key has no right side: the box stays unchecked whatever its flag.
    graph->SetSelection(5 + 20, 0, false);
    ASSERT_EQ(graph->GetPointNumber(), 2);
    EXPECT_FALSE(constantBox->isChecked());
    // The dashes confirm that the last key has no right handle, the same lack that keeps the box
    // unchecked.
    EXPECT_EQ(Field(values, CValuesDlg::eDist2)->text(), QString("---"));
    // A frame: disabled and unchecked.
    graph->SetSelection(5 + 3, 0, false);
    // The box applies to a key, and no key lies at frame 3.
    EXPECT_FALSE(constantBox->isEnabled());
    EXPECT_FALSE(constantBox->isChecked());
}

// ---------------------------------------------------------------- keys

TEST_F(WindowCurveEditing, AddAndDeleteButtonsOnPegsAndCameras)
{
    QToolButton* add = tools->Button(SUI_FECommon::kAdd);
    QToolButton* del = tools->Button(SUI_FECommon::kDelete);
    Open(peg, kSPSkewingAngle);
    graph->SetSelection(5 + 7, 0, false);
    EXPECT_TRUE(add->isEnabled());
    EXPECT_FALSE(del->isEnabled());
    // Read before the click; afterwards the value at 7 would be the new key's own and the
    // comparison would prove nothing.
    const double at7 = peg->GetPegSkewingAngle()->ValueAt(7);
    EXPECT_TRUE(RoundTrip([&] {
                    QTest::mouseClick(add, Qt::LeftButton);
                    EXPECT_EQ(UndoLabel(), "Add Keyframe");
                }).recorded);
    EXPECT_EQ(KeyFrames(peg->GetPegSkewingAngle()), (std::vector<double>{0, 7, 20}));
    EXPECT_NEAR(peg->GetPegSkewingAngle()->GetKeyPoint(1)->GetValue(), at7, 1e-4);
    // The new key becomes the selection, which turns the buttons round: a frame that has a key
    // takes no second one, and Delete now has something to act on.
    EXPECT_EQ(graph->GetPointNumber(), 1);
    EXPECT_FALSE(add->isEnabled());
    EXPECT_TRUE(del->isEnabled());
    EXPECT_TRUE(RoundTrip([&] {
                    QTest::mouseClick(del, Qt::LeftButton);
                    EXPECT_EQ(UndoLabel(), "Remove Keyframe");
                }).recorded);
    EXPECT_EQ(KeyFrames(peg->GetPegSkewingAngle()), (std::vector<double>{0, 20}));

    Open(camera, kSPFieldOfView);
    // The camera's own start is used here in place of the peg's 5.
    graph->SetSelection(Start() + 6, 0, false);
    const double fov6 = camera->GetFOVFunction()->ValueAt(6);
    EXPECT_TRUE(RoundTrip([&] {
                    QTest::mouseClick(tools->Button(SUI_FECommon::kAdd), Qt::LeftButton);
                    // A camera names both adding and deleting after the function that changes,
                    // where a peg has a label for each.
                    EXPECT_EQ(UndoLabel(), "Change FOV");
                }).recorded);
    EXPECT_EQ(KeyFrames(camera->GetFOVFunction()), (std::vector<double>{0, 6, 20}));
    EXPECT_NEAR(camera->GetFOVFunction()->GetKeyPoint(1)->GetValue(), fov6, 1e-4);
    // Delete acts on the selected key, so the rest makes sense only if the added key is the one
    // selected.
    ASSERT_EQ(graph->GetPointNumber(), 1);
    EXPECT_TRUE(RoundTrip([&] {
                    QTest::mouseClick(tools->Button(SUI_FECommon::kDelete), Qt::LeftButton);
                    EXPECT_EQ(UndoLabel(), "Change FOV");
                }).recorded);
    EXPECT_EQ(KeyFrames(camera->GetFOVFunction()), (std::vector<double>{0, 20}));
}

// Keys at 0, 10, 20 and 30 (0, 45, 90 and 10 degrees). Left and right keys
// hold the neighbour's value up to the frame beside the new key; a uniform
// key gives its value to the neighbour on its side. The new key itself
// keeps the value the curve had there (read before the edit).
TEST_F(WindowCurveEditing, KeysAddedBesideAndMadeUniform)
{
    const KeyList keys = {{0, 0.0}, {10, 45.0}, {20, 90.0}, {30, 10.0}};
    SetKeys(peg->GetPegRotationAngle(), keys);
    const double v15 = peg->GetPegRotationAngle()->ValueAt(15);
    // The value must lie strictly between its neighbours. If it equalled 45 or 90, a new key
    // wrongly given the held value would go unnoticed.
    ASSERT_GT(v15, 45.0);
    ASSERT_LT(v15, 90.0);
    struct Row {
        const char* what;
        int frame;
        const char* slot;
        KeyList expected;
        std::pair<double, double> flat; // a frame inside a held stretch, and its value
    };
    // For "left" at 15, a key at 14 repeats the 45 of frame 10, so frame 12 reads 45. For "right",
    // the key at 16 already has the 90 of frame 20, so frame 18 reads 90. "Uniform left" at 20
    // raises the key at 10 from 45 to 90, and "uniform right" raises the key at 30 from 10 to 90.
    const Row rows[] = {
        {"left", 15, "OnAddLeftKeyframe", {{0, 0}, {10, 45}, {14, 45}, {15, v15}, {20, 90}, {30, 10}}, {12, 45}},
        {"right", 15, "OnAddRightKeyframe", {{0, 0}, {10, 45}, {15, v15}, {16, 90}, {20, 90}, {30, 10}}, {18, 90}},
        {"both", 15, "OnAddBothKeyframe",
         {{0, 0}, {10, 45}, {14, 45}, {15, v15}, {16, 90}, {20, 90}, {30, 10}}, {12, 45}},
        {"uniform left", 20, "OnUniformLeftKeyframe", {{0, 0}, {10, 90}, {20, 90}, {30, 10}}, {15, 90}},
        {"uniform right", 20, "OnUniformRightKeyframe", {{0, 0}, {10, 45}, {20, 90}, {30, 90}}, {25, 90}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SetKeys(peg->GetPegRotationAngle(), keys);
        Open(peg, kSPRotationAngle);
        graph->SetSelection(5 + r.frame, 0, false);
        EXPECT_TRUE(RoundTrip([&] {
                        // The command router invokes these by name.
                        EXPECT_TRUE(QMetaObject::invokeMethod(editor, r.slot));
                        EXPECT_EQ(UndoLabel(), "Rotate Peg");
                    }).recorded);
        CFunctionBase* rotation = peg->GetPegRotationAngle();
        // The count must match before the loop, which indexes the point list by the expected keys.
        ASSERT_EQ(rotation->GetPointCount(), static_cast<int>(r.expected.size()));
        for (size_t i = 0; i < r.expected.size(); ++i) {
            const CFunctionPoint* key = rotation->GetPointList()[i];
            EXPECT_EQ(key->GetFrame(), r.expected[i].first) << "key " << i;
            EXPECT_NEAR(key->GetValue(), r.expected[i].second, 1e-9) << "key " << i;
        }
        // Two keys of equal value do not prove a level stretch, as the curve between them could
        // still bulge. A frame between them is therefore read as well.
        EXPECT_NEAR(rotation->ValueAt(r.flat.first), r.flat.second, 1e-6) << "held at frame " << r.flat.first;
        project->GetUndoRedoManager()->Undo();
    }
}

TEST_F(WindowCurveEditing, VelocityAddIsRefusedAtAndAfterItsDuration)
{
    SetKeys(peg->GetPegVelocity(), {{0, 0.0}, {12, 100.0}});
    Open(peg, kSPVelocity);
    // The limit is asked of the shown function and not fixed, so the rows below stay on both sides
    // of it if it changes.
    const int duration = F()->GetDuration();
    ASSERT_GT(duration, 2);
    QToolButton* add = tools->Button(SUI_FECommon::kAdd);
    struct Row {
        int relative;
        bool enabled;
    };
    // The pair around the limit matters most: the frame before the duration still takes a key, the
    // duration itself no longer does.
    for (const Row& r : {Row{3, true}, Row{duration - 1, true}, Row{duration, false}, Row{duration + 4, false}}) {
        SCOPED_TRACE(r.relative);
        graph->SetSelection(5 + r.relative, 0, false);
        // On a key the Add button is off for another reason, so such a row would say nothing about
        // the duration.
        if (graph->GetSelectionType() != unsigned(CViewArea::kSelectFrame))
            continue; // a key there
        EXPECT_EQ(add->isEnabled(), r.enabled);
    }
    // The same frames of the rotation accept a key.
    Open(peg, kSPRotationAngle);
    // This is the frame of the last row, 4 past the velocity's duration, so the refusal belongs to
    // the velocity function and not to the frame.
    graph->SetSelection(5 + duration + 4, 0, false);
    EXPECT_TRUE(add->isEnabled());
}

// ---------------------------------------------------------------- the 1D editor

namespace {

// A straight path along x with points not locked in time. The path times
// such a point itself by the peg's velocity: made even from 0 to 100 over
// frames 0 to 10, each point lies on the frame of its x.
struct PathCase {
    // The points must be listed in rising x, because MakePath uses the position in this list as
    // the index of the point in the path.
    std::vector<std::pair<double, bool>> points; // x (the frame), locked
};

void MakePath(AS_PegLevelObj* peg, const PathCase& c)
{
    // The velocity is set before the path is built, as the frames of the unlocked points follow
    // from it. Ten frames for the whole length make a point at x = 4.5 fall on frame 4.5.
    SetKeys(peg->GetPegVelocity(), {{0, 0.0}, {10, 100.0}});
    peg->GetPegVelocity()->Reshape(0);
    C3DFunction* path = peg->GetPegMotionPath();
    path->clearAllPoints();
    for (auto [x, locked] : c.points) {
        short n = 0;
        path->AddPoint(false, C3DPoint(static_cast<float>(x), static_cast<float>(x / 2), 0), x, n, true, false, 0);
    }
    // The points are unlocked in a second pass, once all are in and their indexes are final. In
    // the first pass a later point could not yet count towards the length of the path.
    for (size_t i = 0; i < c.points.size(); ++i)
        if (!c.points[i].second)
            path->GetFunctionPoint(static_cast<short>(i))->SetLockInTime(false);
    // The path is marked as changed and worked out again at once, because the tests read the
    // frames of unlocked points directly after this.
    path->MakeDirty();
    path->DiscretizeCurve(true);
}

} // namespace

TEST_F(WindowCurveEditing, UnlockedPathKeysCanBeNeitherDuplicatedNorRetimed)
{
    MakePath(peg, {{{0, true}, {4.5, false}, {10, true}}});
    // The rest has a meaning only if the path really placed the unlocked point between two frames.
    ASSERT_NEAR(peg->GetPegMotionPath()->GetFunctionPoint(1)->GetFrame(), 4.5, 1e-6);
    Open(peg, kSPMotionPath);
    const auto bytes = Bytes(peg->GetPegMotionPath());
    const size_t steps = UndoCount();
    const QPoint key = KeyPoint(1);
    for (auto [name, mods] : {std::pair{"alt", Qt::AltModifier}, std::pair{"ctrl", Qt::ControlModifier}}) {
        SCOPED_TRACE(name);
        HeldKeys held({name});
        Press(key, mods);
        // The press alone decides: neither mode starts on an unlocked key, so the moves that
        // follow, as far as frame 8, have nothing to drag.
        EXPECT_FALSE(graph->InDuplicateMode());
        EXPECT_FALSE(graph->InTimingMode());
        MoveTo(key + QPoint(1, 0), mods);
        MoveTo(QPoint(FrameX(5 + 8), key.y()), mods);
        Release(QPoint(FrameX(5 + 8), key.y()), mods);
        EXPECT_EQ(Bytes(peg->GetPegMotionPath()), bytes);
        EXPECT_EQ(UndoCount(), steps);
    }
    // Locked, the same key is copied.
    MakePath(peg, {{{0, true}, {4, true}, {10, true}}});
    // The path was rebuilt outside the editor, so it is opened again before positions are read
    // from the graph.
    Open(peg, kSPMotionPath);
    const QPoint locked = KeyPoint(1);
    HeldKeys alt({"alt"});
    auto result = RoundTrip([&] {
        Drag(locked, {locked + QPoint(1, 0), QPoint(FrameX(5 + 7), locked.y())}, Qt::AltModifier);
    });
    EXPECT_TRUE(result.recorded);
    // The copy at frame 7 comes after the source at 4, so it has index 2 and the source keeps
    // index 1; the old end point moves up to 3.
    EXPECT_EQ(peg->GetPegMotionPath()->GetKeyPointNumber(7), 2);
    EXPECT_EQ(peg->GetPegMotionPath()->GetKeyPointNumber(4), 1);
}

TEST_F(WindowCurveEditing, ProjectionsShowTheAxisItsLabelsAndTheOffset)
{
    UnitPrefs units(0, 2);
    // Three different offsets, so that a projection using the wrong one shows a wrong number: 12
    // on x, 6 on z and 8 on y.
    peg->SetOffsetEW(2);
    peg->SetOffsetNS(3);
    peg->SetOffsetFB(4);
    Open(peg, kSPMotionPath);
    struct Row {
        int button;
        C3DFunctionAdapter::eAxis axis;
        const char* negative;
        const char* positive;
        double value; // the key at frame 10 on that axis, with the offset
    };
    // The editor starts on projection 0, so that row comes last and each click is a real change.
    const Row rows[] = {{1, C3DFunctionAdapter::kX, " W", " E", 10 + 2},
                        {2, C3DFunctionAdapter::kZ, " B", " F", 2 + 4},
                        {0, C3DFunctionAdapter::kY, " S", " N", 5 + 3}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.button);
        graph->SetSelection(5 + 10, 0, false);
        QTest::mouseClick(projection->Button(r.button), Qt::LeftButton);
        EXPECT_EQ(editor->ProjectionAxis(), r.button);
        // The function is fetched after the click, so that the axis is read from the adapter now
        // on show.
        auto* adapter = dynamic_cast<C3DFunctionAdapter*>(F());
        ASSERT_NE(adapter, nullptr);
        EXPECT_EQ(adapter->GetAxis(), r.axis);
        UT_String negative, positive;
        EXPECT_TRUE(graph->GetNegPosLabel(negative, positive));
        EXPECT_EQ(S(negative), r.negative);
        EXPECT_EQ(S(positive), r.positive);
        // The ruler must carry the offset alone. On x the key shows 12 and the function holds 10,
        // which leaves 2.
        EXPECT_NEAR(graph->GetRuler()->GetPegOffset(CRuler::kVertical), r.value - F()->ValueAt(10), 1e-6);
        // The same key stays selected through the change of axis, and so the value field below can
        // show it without a new selection.
        EXPECT_EQ(graph->GetPointNumber(), 1);
        EXPECT_DOUBLE_EQ(values1D->GetField(C1DValuesDlg::eValue), r.value);
        CheckDrawnCurve();
    }
    // The pivot path has no front-back projection and no offset.
    Open(peg, kSPPivotPoint);
    EXPECT_FALSE(projection->Button(2)->isEnabled());
    QTest::mouseClick(projection->Button(1), Qt::LeftButton);
    graph->SetSelection(5 + 20, 0, false);
    EXPECT_DOUBLE_EQ(values1D->GetField(C1DValuesDlg::eValue), 2.0);
}

TEST_F(WindowCurveEditing, LockInTimeTriesTheNearerWholeFrameFirst)
{
    struct Row {
        const char* what;
        PathCase path;
        int key;        // the unlocked key
        double frame;   // where the path put it
        double locked;  // where it is locked, or -1 for a beep and no change
    };
    // The nearer whole frame comes first, with a half going up: 4.5 tries 5 and then 4, 4.49 tries
    // 4 and then 5. A frame counts as taken if any key is on it, even the one being locked, so a
    // key at exactly 7 finds 7 taken and goes to 8. With 4 and 5 both taken the lock is refused.
    const Row rows[] = {
        {"4.5 tries 5", {{{0, true}, {4.5, false}, {10, true}}}, 1, 4.5, 5},
        {"4.5 with 5 taken takes 4", {{{0, true}, {4.5, false}, {5, true}, {10, true}}}, 1, 4.5, 4},
        {"4.49 tries 4", {{{0, true}, {4.49, false}, {10, true}}}, 1, 4.49, 4},
        {"4.49 with 4 taken takes 5", {{{0, true}, {4, true}, {4.49, false}, {10, true}}}, 2, 4.49, 5},
        {"7 counts itself and takes 8", {{{0, true}, {6, true}, {7, false}, {10, true}}}, 2, 7, 8},
        {"both taken", {{{0, true}, {4, true}, {4.5, false}, {5, true}, {10, true}}}, 2, 4.5, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        MakePath(peg, r.path);
        ASSERT_NEAR(peg->GetPegMotionPath()->GetFunctionPoint(static_cast<short>(r.key))->GetFrame(), r.frame, 1e-6);
        // The row where the key meets itself needs exactly 7. A tiny deviation would pass the
        // check above but test a different case.
        if (r.frame == 7)
            ASSERT_EQ(peg->GetPegMotionPath()->GetFunctionPoint(static_cast<short>(r.key))->GetFrame(), 7.0);
        Open(peg, kSPMotionPath);
        // Selected by a click, since a key at 4.5 lies on no whole frame that could be given to
        // SetSelection.
        Click(KeyPoint(r.key));
        ASSERT_EQ(graph->GetPointNumber(), r.key);
        QToolButton* lock = tools->Button(SUI_FECommon::kLockInTime);
        EXPECT_TRUE(lock->isVisible());
        EXPECT_TRUE(lock->isEnabled());
        EXPECT_FALSE(lock->isChecked());
        EXPECT_FALSE(constantBox->isEnabled()); // unlocked: no constant segment
        // The counter runs on through all the rows, so each one compares with its value at this
        // point.
        const int beepsBefore = beeps;
        if (r.locked < 0) {
            const auto bytes = Bytes(peg->GetPegMotionPath());
            const size_t steps = UndoCount();
            QTest::mouseClick(lock, Qt::LeftButton);
            // Exactly one beep for the refusal, however many frames were tried, and the key stays
            // unlocked where it was.
            EXPECT_EQ(beeps, beepsBefore + 1);
            EXPECT_EQ(Bytes(peg->GetPegMotionPath()), bytes);
            EXPECT_EQ(UndoCount(), steps);
            continue;
        }
        auto result = RoundTrip([&] {
            QTest::mouseClick(lock, Qt::LeftButton);
            EXPECT_EQ(UndoLabel(), "Change Motion");
        });
        EXPECT_TRUE(result.recorded);
        EXPECT_EQ(beeps, beepsBefore);
        // The point is fetched after the round trip and not kept from before it, as the edit and
        // its undo lie in between.
        C3DFunctionPoint* p = peg->GetPegMotionPath()->GetFunctionPoint(static_cast<short>(r.key));
        EXPECT_TRUE(p->GetLockedInTime());
        EXPECT_DOUBLE_EQ(p->GetFrame(), r.locked);
    }
}

TEST_F(WindowCurveEditing, LockedKeysUnlockExceptTheFirstAndLast)
{
    Open(peg, kSPMotionPath);
    QToolButton* lock = tools->Button(SUI_FECommon::kLockInTime);
    // Indexes 0 and 2 are the two ends of the three keys at 0, 10 and 20.
    for (int key : {0, 2}) {
        SCOPED_TRACE(key);
        graph->SetSelection(5 + 10 * key, 0, false);
        ASSERT_EQ(graph->GetPointNumber(), key);
        EXPECT_FALSE(lock->isEnabled());
        EXPECT_TRUE(lock->isChecked());
        const auto bytes = Bytes(peg->GetPegMotionPath());
        // The disabled button would swallow a click, so the slot is called directly to show that
        // the editor itself also refuses to unlock an end.
        editor->OnToolBtnClicked(SUI_FECommon::kLockInTime);
        EXPECT_EQ(Bytes(peg->GetPegMotionPath()), bytes);
    }
    graph->SetSelection(5 + 10, 0, false);
    EXPECT_TRUE(lock->isEnabled());
    EXPECT_TRUE(lock->isChecked());
    // A locked key allows a constant segment, so the box is on here, before the unlock.
    EXPECT_TRUE(constantBox->isEnabled());
    auto result = RoundTrip([&] { QTest::mouseClick(lock, Qt::LeftButton); });
    EXPECT_TRUE(result.recorded);
    // Only the middle key can lose its lock, and it is read back from the model and not from the
    // button.
    EXPECT_FALSE(peg->GetPegMotionPath()->GetFunctionPoint(1)->GetLockedInTime());
    // The pivot path has no lock button.
    Open(peg, kSPPivotPoint);
    EXPECT_FALSE(lock->isVisible());
}
