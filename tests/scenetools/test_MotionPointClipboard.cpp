// Copy, cut and paste of one motion point: the 48-byte record, the values
// a copy takes from the peg, plain paste and paste special with their undo
// steps, and the refusal of damaged items from other programs.
#include "MotionPointTestSupport.h"

#include "gui/commands/GUT_CmdUI.h"
#include "motion/CCatmullCurve.h"
#include "scenetools/DC_MotionPathCommands.h"
#include "scenetools/clipboard/SP_SplinePointClipboard.h"
#include "scenetools/clipboard/SP_SplinePointPaste.h"
#include "views/canvas/CPasteSpecialDlgIntr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using M = SP_ScenePlanningToolManager;

// The paste-special dialog: chooses the values the test names.
class PasteSpecialDouble : public CPasteSpecialDlgIntr {
public:
    // The base class gets a null parent, and nothing here shows a window. A result of 1 stands for
    // an accepted dialog and 0 for a cancelled one, as the cancel test uses it.
    explicit PasteSpecialDouble(SP_SplinePointPasteSpec choice, int result = 1)
        : CPasteSpecialDlgIntr(nullptr), choice(choice), result(result)
    {
    }
    // Takes the place of the user: it fills the caller's spec through m_spec and returns at once
    // with the result set by the test.
    int Exec() override
    {
        ++runs;
        // The choice is written whatever the result is. A cancelled run therefore still leaves a
        // filled spec behind, and the caller has to go by the return value, not by the flags.
        if (m_spec)
            *m_spec = choice;
        return result;
    }
    SP_SplinePointPasteSpec choice;
    int result;
    int runs = 0;
};

// Each value has an exact binary float form, so the stored bytes are fixed and can be compared
// without rounding. Zero, negative and fractional values are all among them. Changing a value here
// means changing kKnownItem and the literals the tests expect, such as 1.0f for x or 90.0 for the
// rotation.
SP_SplinePointClipboardInfo KnownInfo()
{
    SP_SplinePointClipboardInfo info;
    info.m_x = 1.0f;
    info.m_y = 2.0f;
    info.m_z = -1.5f;
    info.m_tension = 0.5f;
    info.m_continuity = 0.0f;
    info.m_bias = -0.5f;
    info.m_pivotX = 10.0f;
    info.m_pivotY = 0.0f;
    info.m_pivotZ = 3.0f;
    info.m_rotation = 90.0f;
    info.m_scaleEW = 2.0f;
    info.m_scaleNS = 0.5f;
    return info;
}

// KnownInfo as stored: the marker, then twelve little-endian floats.
const unsigned char kKnownItem[49] = {
    0x01,                   //
    0x00, 0x00, 0x80, 0x3F, // 1
    0x00, 0x00, 0x00, 0x40, // 2
    0x00, 0x00, 0xC0, 0xBF, // -1.5
    0x00, 0x00, 0x00, 0x3F, // 0.5
    0x00, 0x00, 0x00, 0x00, // 0
    0x00, 0x00, 0x00, 0xBF, // -0.5
    0x00, 0x00, 0x20, 0x41, // 10
    0x00, 0x00, 0x00, 0x00, // 0
    0x00, 0x00, 0x40, 0x40, // 3
    0x00, 0x00, 0xB4, 0x42, // 90
    0x00, 0x00, 0x00, 0x40, // 2
    0x00, 0x00, 0x00, 0x3F, // 0.5
};

// The size is passed explicitly because the item contains zero bytes: the second byte is already
// 0x00, so a string-style construction would stop after the marker. 1 marker byte and 12 * 4 float
// bytes give 49.
QByteArray KnownItem() { return QByteArray(reinterpret_cast<const char*>(kKnownItem), sizeof kKnownItem); }

// Compares the encoded records, so all twelve fields count without being listed here.
bool SameInfo(const SP_SplinePointClipboardInfo& a, const SP_SplinePointClipboardInfo& b)
{
    return SP_SplinePointClipboard::Encode(a) == SP_SplinePointClipboard::Encode(b);
}

class MotionPointClipboard : public MotionPointTest {
protected:
    // The base fixture must run first, since the scene used below comes from it. A failed ASSERT
    // in here keeps the test body from running.
    void SetUp() override
    {
        MotionPointTest::SetUp();
        // A second peg without offsets, three points on frames 0, 5, 10.
        target = AS_PegLevelObj::BuildPeg(UT_String("Target"), scene->GetNextLevelId(), 11);
        ASSERT_TRUE(scene->AddLevel(target, false));
        SetPathKeys(target->GetPegMotionPath(),
                    {{0, C3DPoint(0, 0, 0)}, {5, C3DPoint(5, 5, 5)}, {10, C3DPoint(9, 9, 9)}});
        // Rotation and scales get keys on frames 0 and 10 only. Point 1 on frame 5 therefore lies
        // between keys, where the curves read 0 and 1 until a paste writes something there.
        SetKeys(target->GetPegRotationAngle(), {{0, 0.0}, {10, 0.0}});
        SetKeys(target->GetPegScaleEW(), {{0, 1.0}, {10, 1.0}});
        SetKeys(target->GetPegScaleNS(), {{0, 1.0}, {10, 1.0}});
    }
    C3DPoint TargetPoint(int n) { return target->GetPegMotionPath()->GetFunctionPoint(short(n))->GetPosition(); }
    // Gives null when the point is not a CCatmullPoint. The point is looked up on every call, so
    // no test holds on to a pointer across a paste, an undo or a redo.
    CCatmullPoint* TargetKB(int n)
    {
        return dynamic_cast<CCatmullPoint*>(target->GetPegMotionPath()->GetFunctionPoint(short(n)));
    }

    // Set anew by SetUp for each test; the fixture itself does not delete it.
    AS_PegLevelObj* target = nullptr;
};

} // namespace

TEST(SplinePointRecord, IsTwelveLittleEndianFloatsAfterTheMarker)
{
    ASSERT_TRUE(SP_SplinePointClipboard::Put(KnownInfo()));
    EXPECT_EQ(SplinePointItem(), KnownItem());
    // Encode yields the floats without the marker, hence the comparison from the second byte of
    // the known item.
    const auto record = SP_SplinePointClipboard::Encode(KnownInfo());
    EXPECT_TRUE(std::equal(record.begin(), record.end(), kKnownItem + 1));

    SP_SplinePointClipboardInfo read;
    UT_String error;
    EXPECT_EQ(SP_SplinePointClipboard::Get(read, error), SP_SplinePointClipboard::kRead);
    EXPECT_TRUE(SameInfo(read, KnownInfo()));
    // An empty clipboard has a result of its own, kNoItem, which callers can tell apart from a
    // successful read.
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(SP_SplinePointClipboard::Get(read, error), SP_SplinePointClipboard::kNoItem);
}

TEST(SplinePointRecord, ShortOrNonFiniteItemsAreRefusedWithAMessage)
{
    // Decode expects the record without its marker, so the first byte is dropped and 48 remain.
    const QByteArray good = KnownItem().mid(1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The offset is in bytes, four per field: 12 is the fourth float, the tension, and 44 the
    // twelfth, the vertical scale. The change is made on a copy, so the good record stays intact
    // for the later rows. memcpy writes the float in the byte order of the host, which matches the
    // record on a little-endian machine.
    auto withFloat = [&](int offset, float value) {
        QByteArray bytes = good;
        std::memcpy(bytes.data() + offset, &value, 4);
        return bytes;
    };
    struct Row {
        const char* name;
        QByteArray bytes;
        bool accepted;
    } rows[] = {
        {"empty", QByteArray(), false},
        {"20 bytes", good.left(20), false},
        {"47 bytes", good.left(47), false},
        {"NaN tension", withFloat(12, nan), false},
        {"infinite vertical scale", withFloat(44, inf), false},
        {"-infinite x", withFloat(0, -inf), false},
        {"48 bytes", good, true},
        {"trailing bytes are ignored", good + QByteArray(12, '\x7f'), true},
    };
    for (const Row& row : rows) {
        SP_SplinePointClipboardInfo info;
        // A value that differs from the record's x of 1, so a decoder that writes fields before it
        // has checked them all is noticed below.
        info.m_x = 42;
        UT_String error;
        const bool ok = SP_SplinePointClipboard::Decode(reinterpret_cast<const unsigned char*>(row.bytes.constData()),
                                                        size_t(row.bytes.size()), info, error);
        EXPECT_EQ(ok, row.accepted) << row.name;
        if (ok) {
            EXPECT_TRUE(SameInfo(info, KnownInfo())) << row.name;
        } else {
            EXPECT_EQ(info.m_x, 42) << row.name << ": a refused read changed the record";
            EXPECT_FALSE(error.empty()) << row.name;
        }
    }
}

TEST_F(MotionPointClipboard, CopyTakesThePegsValuesAtThePointsFrame)
{
    // Three different offsets, so that a mixed-up axis or a missing offset changes the result.
    peg->SetOffsetEW(1);
    peg->SetOffsetNS(2);
    peg->SetOffsetFB(3);
    SelectPoint(peg, 1); // frame 5 of the peg, scene frame 10
    GUT_CmdUI copyItem;
    manager->updateCopy(&copyItem);
    EXPECT_TRUE(copyItem.IsEnabled());
    EXPECT_EQ(copyItem.GetText().utf8(), "&Copy Point");
    manager->copy();
    const QByteArray item = SplinePointItem();
    ASSERT_EQ(item.size(), 49);
    EXPECT_EQ(item[0], '\x01');
    SP_SplinePointClipboardInfo info;
    UT_String error;
    // Skips the marker and passes on the 48 bytes behind it.
    ASSERT_TRUE(SP_SplinePointClipboard::Decode(reinterpret_cast<const unsigned char*>(item.constData()) + 1, 48, info,
                                                error));
    // Path points count frames from the start of the peg, while the value getters take scene
    // frames: point frame 5 with a start frame of 5 gives 10.
    const double frame = 5 + peg->GetStartFrame();
    const VS_Vector at = peg->GetPegMotionPathValueAt(frame);
    // The copy holds the path value with the peg's offset already added, so it can be pasted to a
    // peg with other offsets.
    EXPECT_FLOAT_EQ(info.m_x, at.x + 1);
    EXPECT_FLOAT_EQ(info.m_y, at.y + 2);
    EXPECT_FLOAT_EQ(info.m_z, at.z + 3);
    EXPECT_FLOAT_EQ(info.m_rotation, float(peg->GetPegRotationAngleValueAt(frame)));
    EXPECT_FLOAT_EQ(info.m_scaleEW, float(peg->GetPegScaleEWValueAt(frame)));
    EXPECT_FLOAT_EQ(info.m_scaleNS, float(peg->GetPegScaleNSValueAt(frame)));
    const VS_Vector pivot = peg->GetPegPivotPointValueAt(frame, false);
    EXPECT_FLOAT_EQ(info.m_pivotX, pivot.x);
    EXPECT_FLOAT_EQ(info.m_pivotY, pivot.y);
    // Tension, continuity and bias of the Kochanek-Bartels point.
    auto* kb = dynamic_cast<CCatmullPoint*>(peg->GetPegMotionPath()->GetFunctionPoint(1));
    // Ends the test here if the cast failed, before the pointer is used.
    ASSERT_NE(kb, nullptr);
    EXPECT_FLOAT_EQ(info.m_tension, kb->GetTension());
    EXPECT_FLOAT_EQ(info.m_bias, kb->GetBias());
}

TEST_F(MotionPointClipboard, PasteLandsAtTheSourcePositionPlusItsOffsetAsOneStep)
{
    peg->SetOffsetEW(1);
    peg->SetOffsetNS(2);
    peg->SetOffsetFB(3);
    SelectPoint(peg, 1);
    manager->copy();
    const VS_Vector source = peg->GetPegMotionPathValueAt(5 + peg->GetStartFrame());

    SelectPoint(target, 1);
    GUT_CmdUI pasteItem;
    manager->updatePaste(&pasteItem);
    EXPECT_TRUE(pasteItem.IsEnabled());
    EXPECT_EQ(pasteItem.GetText().utf8(), "&Paste Point");

    // The checks after this call read the pasted position, so they rely on Run leaving the edit
    // applied.
    const auto trip = UndoRoundTrip(*project).Run([&] { manager->paste(); });
    EXPECT_TRUE(trip.recorded);
    EXPECT_EQ(manager->GetAnimationSet()->GetUndoRedoManager()->GetUndoLabel().utf8(), "&Paste Point");
    const C3DPoint landed = TargetPoint(1);
    EXPECT_FLOAT_EQ(landed.x, source.x + 1);
    EXPECT_FLOAT_EQ(landed.y, source.y + 2);
    EXPECT_FLOAT_EQ(landed.z, source.z + 3);
    // A target with offsets of its own takes the position relative to them.
    target->SetOffsetEW(10);
    // The clipboard still holds source.x + 1. The paste subtracts the target's offset of 10, so
    // path value and offset together come back to the same position.
    manager->paste();
    EXPECT_FLOAT_EQ(TargetPoint(1).x, source.x + 1 - 10);
}

TEST_F(MotionPointClipboard, PasteSpecialWithOnlyBiasChangesOnlyTheBias)
{
    SP_SplinePointClipboardInfo info = KnownInfo();
    ASSERT_TRUE(SP_SplinePointClipboard::Put(info));
    SelectPoint(target, 1);
    const C3DPoint position = TargetPoint(1);
    // Taken before the paste, as the reference for the values that must stay.
    const float tension = TargetKB(1)->GetTension(), continuity = TargetKB(1)->GetContinuity();
    const KeyList rotation = Keys(target->GetPegRotationAngle()), scaleEW = Keys(target->GetPegScaleEW());

    // Relies on a default spec having every flag off; only the bias is then switched on.
    SP_SplinePointPasteSpec bias;
    bias.m_bias = true;
    PasteSpecialDouble dialog(bias);
    const auto trip = UndoRoundTrip(*project).Run([&] { manager->OnEditPasteSpecial(&dialog); });
    EXPECT_TRUE(trip.recorded);
    EXPECT_EQ(dialog.runs, 1);
    EXPECT_EQ(project->GetUndoRedoManager()->GetUndoLabel().utf8(), "Paste Special...");
    EXPECT_FLOAT_EQ(TargetKB(1)->GetBias(), -0.5f);
    EXPECT_FLOAT_EQ(TargetKB(1)->GetTension(), tension);
    EXPECT_FLOAT_EQ(TargetKB(1)->GetContinuity(), continuity);
    EXPECT_EQ(TargetPoint(1).x, position.x);
    EXPECT_EQ(TargetPoint(1).y, position.y);
    EXPECT_EQ(TargetPoint(1).z, position.z);
    // Compares the whole key lists, so even an extra key that repeats the present value would be
    // found.
    EXPECT_EQ(Keys(target->GetPegRotationAngle()), rotation);
    EXPECT_EQ(Keys(target->GetPegScaleEW()), scaleEW);
}

TEST_F(MotionPointClipboard, PasteSpecialOfEverythingIsOneStep)
{
    ASSERT_TRUE(SP_SplinePointClipboard::Put(KnownInfo()));
    SelectPoint(target, 1);
    SP_SplinePointPasteSpec all{true, true, true, true, true, true, true, true, true, true};
    PasteSpecialDouble dialog(all);
    const size_t before = project->GetUndoRedoManager()->GetUndoCount();
    const auto trip = UndoRoundTrip(*project).Run([&] { manager->OnEditPasteSpecial(&dialog); });
    EXPECT_TRUE(trip.recorded);
    // Ten values are written, yet the undo list grows by one entry only.
    EXPECT_EQ(project->GetUndoRedoManager()->GetUndoCount(), before + 1);
    EXPECT_FLOAT_EQ(TargetPoint(1).x, 1.0f);
    EXPECT_FLOAT_EQ(TargetPoint(1).z, -1.5f);
    EXPECT_FLOAT_EQ(TargetKB(1)->GetTension(), 0.5f);
    const double frame = 5 + target->GetStartFrame();
    // Before the paste this frame read 0 for the rotation and 1 for both scales, so these results
    // can only come from the pasted record.
    EXPECT_DOUBLE_EQ(target->GetPegRotationAngleValueAt(frame), 90.0);
    EXPECT_DOUBLE_EQ(target->GetPegScaleEWValueAt(frame), 2.0);
    EXPECT_DOUBLE_EQ(target->GetPegScaleNSValueAt(frame), 0.5);
    EXPECT_FLOAT_EQ(target->GetPegPivotPointValueAt(frame, false).x, 10.0f);
}

TEST_F(MotionPointClipboard, ScaleChoicesMakeOneCommandOfTheirKind)
{
    C3DFunctionPoint* point = target->GetPegMotionPath()->GetFunctionPoint(1);
    struct Row {
        bool ew, ns;
        int kind;
        double valueEW, valueNS;
    } rows[] = {{true, true, 2, 2.0, 0.5}, {false, true, 4, 0.0, 0.5}, {true, false, 3, 2.0, 0.0}};
    // Both flags give one command of kind 2 with both values. A single flag gives kind 3 for EW or
    // 4 for NS, and the value not chosen stays 0 in the command: {false, true} carries 0.0 and
    // 0.5, although 2.0 was passed in.
    for (const Row& row : rows) {
        SP_SplinePointPasteSpec spec;
        spec.m_scaleEW = row.ew;
        spec.m_scaleNS = row.ns;
        UT_ComplexCommand complex;
        // Called directly with a collection of its own, so the command can be inspected instead of
        // its effect on the peg.
        EXPECT_TRUE(manager->PastePointScale(&complex, 2.0f, 0.5f, spec, target, point));
        ASSERT_EQ(complex.GetCount(), 1u) << row.kind;
        auto* command = dynamic_cast<DC_UpdateSplineCommand*>(complex.GetCommand(0));
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(int(command->GetKind()), row.kind);
        EXPECT_EQ(command->GetData().valueEW, row.valueEW) << row.kind;
        EXPECT_EQ(command->GetData().valueNS, row.valueNS) << row.kind;
        // The command holds the scene frame, not the frame within the peg.
        EXPECT_EQ(command->GetData().frame, 5 + target->GetStartFrame());
    }
    SP_SplinePointPasteSpec none;
    UT_ComplexCommand complex;
    // With no scale chosen the return value is false and the collection stays empty, so a caller
    // can tell that there is nothing to record.
    EXPECT_FALSE(manager->PastePointScale(&complex, 2.0f, 0.5f, none, target, point));
    EXPECT_TRUE(complex.IsEmpty());
}

TEST_F(MotionPointClipboard, ACancelledDialogChangesNothing)
{
    ASSERT_TRUE(SP_SplinePointClipboard::Put(KnownInfo()));
    SelectPoint(target, 1);
    SP_SplinePointPasteSpec all{true, true, true, true, true, true, true, true, true, true};
    // All flags are set and the result is 0, so any change to the project would mean that the
    // result was ignored.
    PasteSpecialDouble dialog(all, 0);
    const auto before = UndoRoundTrip(*project).Store();
    const size_t undo = project->GetUndoRedoManager()->GetUndoCount();
    manager->OnEditPasteSpecial(&dialog);
    EXPECT_EQ(dialog.runs, 1);
    EXPECT_EQ(UndoRoundTrip(*project).Store(), before);
    EXPECT_EQ(project->GetUndoRedoManager()->GetUndoCount(), undo);
}

TEST_F(MotionPointClipboard, ADamagedItemIsRefusedAndTheHistoryKept)
{
    // One step done and undone: both lists hold an entry.
    SelectPoint(target, 1);
    ASSERT_TRUE(SP_SplinePointClipboard::Put(KnownInfo()));
    manager->paste();
    ASSERT_TRUE(project->GetUndoRedoManager()->Undo());
    const size_t undo = project->GetUndoRedoManager()->GetUndoCount();
    const size_t redo = project->GetUndoRedoManager()->GetRedoCount();
    // The redo entry matters: recording a new step normally drops the redo list, so a refused
    // paste that still touched the history would show here even without changing the scene.
    ASSERT_EQ(redo, 1u);
    const auto before = UndoRoundTrip(*project).Store();

    QByteArray nonFinite = KnownItem();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Overwrites x, the first float behind the marker, and keeps the full length of 49, so only
    // the value check can refuse this item.
    std::memcpy(nonFinite.data() + 1, &nan, 4);
    // 21 bytes are the marker and five floats; 1 byte is the marker alone.
    for (const QByteArray& item : {KnownItem().left(21), KnownItem().left(1), nonFinite}) {
        // Emptied for each item, so that the count of one below belongs to this paste only.
        messages.messages.clear();
        SetSplinePointItem(item);
        manager->paste();
        ASSERT_EQ(messages.messages.size(), 1u) << item.size();
        EXPECT_EQ(messages.messages[0].type, UT_MessageHandler::kError);
        EXPECT_EQ(UndoRoundTrip(*project).Store(), before);
        EXPECT_EQ(project->GetUndoRedoManager()->GetUndoCount(), undo);
        EXPECT_EQ(project->GetUndoRedoManager()->GetRedoCount(), redo);
    }
}

TEST_F(MotionPointClipboard, TheSelectedToolPastes)
{
    ASSERT_TRUE(SP_SplinePointClipboard::Put(KnownInfo()));
    // Leaving the tool drops the point to its level; coming back keeps it so.
    SelectPoint(target, 1);
    manager->SelectTool(M::kGrabber);
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetSelectedSplinePointIndex(), -1);
    manager->SelectTool(M::kMotionPoints);
    // Coming back must give the same tool object the fixture holds, but the point has to be
    // selected again.
    ASSERT_EQ(manager->GetSelectedTool(), tool);
    SelectPoint(target, 1);
    GUT_CmdUI item;
    manager->updatePaste(&item);
    EXPECT_TRUE(item.IsEnabled());
    EXPECT_TRUE(manager->PerformPastePoint(nullptr));
    EXPECT_FLOAT_EQ(TargetPoint(1).x, 1.0f);
    // Without a selected point nothing is offered or pasted.
    SelectPoint(target, -1);
    // The same item is reused after it was enabled, so the update has to reset both its state and
    // its text.
    manager->updatePaste(&item);
    EXPECT_FALSE(item.IsEnabled());
    EXPECT_EQ(item.GetText().utf8(), "&Paste");
    EXPECT_FALSE(manager->PerformPastePoint(nullptr));
}

TEST_F(MotionPointClipboard, CutOffersOnlyInnerPointsAndKeepsTheEnds)
{
    // Path points at 0, 5, 10, 15.
    struct Row {
        int point;
        bool offered;
    } rows[] = {{0, false}, {1, true}, {2, true}, {3, false}};
    for (const Row& row : rows) {
        SelectPoint(peg, row.point);
        GUT_CmdUI item;
        manager->updateCut(&item);
        EXPECT_EQ(item.GetText().utf8() == "Cu&t Point", row.offered) << row.point;
    }
    // Cutting the last point copies it and leaves the path whole.
    SelectPoint(peg, 3);
    // An end point is copied but not removed, so the undo count must not move.
    const size_t undo = project->GetUndoRedoManager()->GetUndoCount();
    manager->cut();
    EXPECT_EQ(SplinePointItem().size(), 49);
    EXPECT_EQ(peg->GetPegMotionPath()->GetPointList().size(), 4u);
    EXPECT_EQ(project->GetUndoRedoManager()->GetUndoCount(), undo);
    // An inner point goes, as one step "Cu&t Point".
    QGuiApplication::clipboard()->clear();
    // The clipboard was emptied just before, so the 49 bytes found afterwards come from this cut
    // and not from the one of the end point.
    SelectPoint(peg, 1);
    const auto trip = UndoRoundTrip(*project).Run([&] { manager->cut(); });
    EXPECT_TRUE(trip.recorded);
    EXPECT_EQ(project->GetUndoRedoManager()->GetUndoLabel().utf8(), "Cu&t Point");
    EXPECT_EQ(SplinePointItem().size(), 49);
    // Only frame 5 disappears; the later points keep their frames and do not close the gap.
    EXPECT_EQ(PathFrames(peg->GetPegMotionPath()), (std::vector<int>{0, 10, 15}));
}
