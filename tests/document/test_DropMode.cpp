/*
 * Checks a drop mode record through its stored bytes, its factory defaults and its two
 * conversions, ReflectWrite and Reverse. Records travel through an in-memory file, so writing and
 * reading can be compared without a disk. The conversions fill a second object and are checked row
 * by row against a table. One test changes the shared boolean settings and has to put them back
 * before it ends.
 */
#include "DocumentTestSupport.h"

#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"
#include "document/payloads/DD_DropMode.h"

#include <gtest/gtest.h>

namespace {

TEST(DropMode, DefaultRecordIs46Bytes)
{
    DB_MemFile f;
    CPersistentStore out(&f, true);
    out << DD_DropMode();
    // The record opens with the four-byte values 1, 1 and 2, high byte first. The remaining 34
    // bytes hold zeros and single-byte ones, so a field added, dropped or moved shows up here.
    const Bytes expected = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                            0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 1, 0, 0};
    EXPECT_EQ(BytesOf(f), expected);
}

TEST(DropMode, RoundTripKeepsRunTimeFlagsOutOfTheRecord)
{
    DD_DropMode m(DD_DropMode::kMerge);
    m.SetMove(true);
    m.SetReadMode(3);
    m.SetDrawingMode(1);
    m.SetTemplateSource(UT_Id::FromInt64(0x1122334455667788LL), UT_Id(77));
    m.SetVelocity(false);
    m.SetPivotPath(false);
    m.SetCreateKeyframe(true);
    m.SetUpdateColors(true);
    m.SetPegToVec(true);
    m.SetVecToPeg(true);
    DB_MemFile f;
    CPersistentStore out(&f, true);
    out << m;
    EXPECT_EQ(f.GetLength(), 46u);
    CPersistentStore in(&f, true);
    DD_DropMode back;
    in >> back;
    EXPECT_FALSE(back.IsPegToVec());
    EXPECT_FALSE(back.IsVecToPeg());
    // The copy came back with both flags false, so they are cleared on the source before the two
    // are compared as a whole.
    m.SetPegToVec(false);
    m.SetVecToPeg(false);
    EXPECT_EQ(back, m);
    // Reading leaves the run-time flags as they were.
    DD_DropMode flagged;
    flagged.SetPegToVec(true);
    f.Reset();
    CPersistentStore again(&f, true);
    again >> flagged;
    EXPECT_TRUE(flagged.IsPegToVec());
}

TEST(DropMode, Defaults)
{
    const DD_DropMode clip = DD_DropMode::GetClipBoardDefault();
    EXPECT_TRUE(clip.IsCopy());
    EXPECT_TRUE(clip.IsDrop());
    EXPECT_EQ(clip.GetWriteMode(), 2);
    EXPECT_EQ(clip.GetReadMode(), 1);
    EXPECT_FALSE(DD_DropMode().IsDrop());

    auto& bools = UT_Config<UT_ConfigCore>::_boolConfigs;
    // A full copy of the static settings. The EXPECT_ macros do not leave the test on failure, so
    // the restore after the loop is still reached; an ASSERT_ in between could skip it.
    const auto saved = bools;
    for (bool flag : {true, false}) {
        bools[UT_ConfigCore::kBool3_SPPasteDropModeFlags] = flag;
        const DD_DropMode sp = DD_DropMode::GetSPDefault();
        EXPECT_EQ(sp.GetWriteMode(), 2);
        EXPECT_EQ(sp.IsAutoExtendExposure(), flag);
        EXPECT_EQ(sp.IsKeyFrameMode(), flag);
        EXPECT_FALSE(sp.IsCopy());
    }
    bools = saved;
}

TEST(DropMode, ReflectWriteAndReverseTables)
{
    struct Case {
        int write, read;
        bool autoExtend, keyFrame;
        int reflectWrite, reflectRead; // ReflectWrite
        int reverseWrite, reverseRead; // Reverse
    };
    // Write mode 1 reflects to 3, or to 2 when both flags are set, and its read mode drops to 0.
    // Write mode 3 reflects to 1 and keeps its read mode.
    const Case cases[] = {
        {1, 1, false, false, 3, 0, 2, 0}, {1, 1, true, true, 2, 0, 2, 0}, {1, 1, true, false, 3, 0, 2, 0},
        {1, 1, false, true, 3, 0, 2, 0},  {2, 1, false, false, 2, 1, 2, 1}, {3, 2, false, false, 1, 2, 3, 2},
        {4, 3, false, false, 4, 3, 4, 3}, {0, 2, false, false, 0, 2, 3, 0}, {5, 0, false, false, 5, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.write << "/" << c.read << c.autoExtend << c.keyFrame);
        DD_DropMode m;
        m.SetWriteMode(c.write);
        m.SetReadMode(c.read);
        m.SetAutoExtendExposure(c.autoExtend);
        m.SetKeyFrameMode(c.keyFrame);
        m.SetCopy(true);
        DD_DropMode out;
        EXPECT_EQ(m.ReflectWrite(out), c.reflectWrite);
        EXPECT_EQ(out.GetWriteMode(), c.reflectWrite);
        EXPECT_EQ(out.GetReadMode(), c.reflectRead);
        EXPECT_TRUE(out.IsCopy());
        DD_DropMode rev;
        m.Reverse(rev);
        EXPECT_EQ(rev.GetWriteMode(), c.reverseWrite);
        EXPECT_EQ(rev.GetReadMode(), c.reverseRead);
        EXPECT_EQ(rev.IsAutoExtendExposure(), c.autoExtend);
    }
    DD_DropMode def, rev;
    def.Reverse(rev);
    EXPECT_EQ(rev.GetWriteMode(), 2);
    EXPECT_EQ(rev.GetReadMode(), 0);
    // The clipboard default is write 2, read 1, a pair that Reverse leaves alone, as in the
    // table's 2/1 row.
    DD_DropMode::GetClipBoardDefault().Reverse(rev);
    EXPECT_EQ(rev.GetWriteMode(), 2);
    EXPECT_EQ(rev.GetReadMode(), 1);
}

TEST(DropMode, PegFunctionQueriesAndTemplateSource)
{
    DD_DropMode m;
    m.SetVelocity(false);
    m.SetPivotPath(false);
    // Velocity and pivot path are off, yet this holds: neither is needed for "all", while skew is.
    EXPECT_TRUE(m.IsAllPegFunctions());
    m.SetSkew(false);
    EXPECT_FALSE(m.IsAllPegFunctions());
    DD_DropMode only;
    for (auto set : {&DD_DropMode::SetVelocity, &DD_DropMode::SetMotion, &DD_DropMode::SetScaling,
                     &DD_DropMode::SetRotation, &DD_DropMode::SetSkew})
        (only.*set)(false);
    // Pivot path is the one function left on, and it is enough for "any".
    EXPECT_TRUE(only.IsAnyPegFunction());
    only.SetPivotPath(false);
    EXPECT_FALSE(only.IsAnyPegFunction());

    DD_DropMode t;
    t.SetTemplateSourceKind(2);
    // Setting the two ids also sets the kind, so the 2 given before becomes 1.
    t.SetTemplateSource(UT_Id(5), UT_Id(6));
    EXPECT_EQ(t.GetTemplateSourceKind(), 1);
    EXPECT_EQ(t.GetTemplateId(), UT_Id(5));
    EXPECT_EQ(t.GetTemplateVersionId(), UT_Id(6));
}

} // namespace
