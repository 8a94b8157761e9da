// Data stores, frames, sequences, offsets, bitmap lists, level descriptors
// and level lists.

#include "DragTestSupport.h"
#include "support/TempDir.h"

#include "core/platform/PL_FileSpecs.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragLevelDescriptor.h"

#include <gtest/gtest.h>

#include <memory>

using namespace dd_test;

// The two layouts differ in one byte. Version 64 writes a four-byte content length and a
// has-offset byte, while version 53 stops after the length.
TEST(DragDataStore, EmptyBoxBytesAtVersions53And64)
{
    DD_DragDataStore box;
    EXPECT_EQ(Record(64, box), (Bytes{0, 0, 0, 0, 0}));
    EXPECT_EQ(Record(53, box), (Bytes{0, 0, 0, 0}));
    box.SetOffset(new DD_DragOffset(-1000000));
    // With an offset set, the flag becomes 1 and the object follows as its type id 75 and its
    // value, so the record is 4 + 1 + 2 + 4 = 11 bytes. At version 53 the offset is dropped
    // without an error and the bytes equal those of a box that has none.
    EXPECT_EQ(Record(64, box), Cat({Int32(0), {1}, U16(75), Int32(-1000000)}));
    EXPECT_EQ(Record(53, box), Int32(0));
}

TEST(DragDataStore, ContentRoundTripAndInnerVersion)
{
    DD_DragDataStore box;
    *box.GetStore() << 42 << UT_String("drawing");
    // The int takes 4 bytes. The string takes a 4-byte character count and two bytes for each of
    // its 7 characters, so the content is 22 bytes.
    EXPECT_EQ(box.GetStoreSize(), 4u + 4u + 14u);

    const Bytes bytes = Record(57, box);
    EXPECT_EQ(box.GetStore()->GetFileVersion(), 57); // set by the write
    // The outer record adds the 4-byte length in front and the zero has-offset byte behind, 27
    // bytes in all.
    ASSERT_EQ(bytes.size(), 4u + 22u + 1u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), Int32(22));

    DD_DragDataStore back;
    // The bytes were written at 57 and are read at 55. Both are past the version 54 threshold, so
    // the layout is the same and nothing is left over; only the version passed on to the inner
    // store differs.
    EXPECT_EQ(Read(55, bytes, [&](CPersistentStore& s) { back.Load(s); }), 0u);
    EXPECT_EQ(back.GetStore()->GetFileVersion(), 55); // the carrier's version
    back.GetStore()->Rewind();
    int value = 0;
    UT_String text;
    *back.GetStore() >> value >> text;
    // The values come back in the order they were streamed, int first and string second. The
    // content carries no tags that would let a reader pick them in another order.
    EXPECT_EQ(value, 42);
    EXPECT_EQ(text, "drawing");

    // A box read with no content fails at its first read.
    DD_DragDataStore empty;
    // Five zero bytes are a complete record: length 0 and no offset. The load itself therefore
    // succeeds, and the exception expected below comes from extracting a value out of the empty
    // store.
    Read(64, Bytes{0, 0, 0, 0, 0}, [&](CPersistentStore& s) { empty.Load(s); });
    empty.GetStore()->Rewind();
    EXPECT_THROW(*empty.GetStore() >> value, DB_Exception);
}

TEST(DragDataStore, BytesConstructorAndCloneStoreBuffer)
{
    // Allocated with new[] and not deleted in this test, because the box becomes its owner on
    // construction.
    auto* raw = new unsigned char[10];
    for (int i = 0; i < 10; ++i)
        raw[i] = static_cast<unsigned char>(i + 1);
    DD_DragDataStore box(raw, 10); // takes the buffer
    EXPECT_EQ(box.GetStoreSize(), 10u);
    // Puts an entry in the store's load register so that the count checked after the clone can
    // show that the register was reset.
    box.GetStore()->RegisterLoad(&box);
    // The clone is a separate array that belongs to the caller, hence the array form of
    // unique_ptr.
    std::unique_ptr<unsigned char[]> copy(box.CloneStoreBuffer());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(copy[i], i + 1);
    EXPECT_EQ(box.GetStore()->GetRegisterList().LoadCount(), 1u); // only null at index 0
    // After the clone the read position stands at the end of the content, so code that wants to
    // extract values from this store next has to rewind it first.
    EXPECT_EQ(box.GetStore()->GetStream()->Remaining(), 0u);
    // An empty box gives null and not a zero-length array, so a caller has to test the pointer
    // before using it.
    EXPECT_EQ(DD_DragDataStore().CloneStoreBuffer(), nullptr);
}

TEST(DragDataStore, LengthBeyondTheBytesPresentIsRefused)
{
    DD_DragDataStore box;
    // The length claims 1000 bytes while only 10 follow. The load has to throw here and not hand
    // back a box with partial content.
    EXPECT_THROW(Read(64, Cat({Int32(1000), Bytes(10, 7)}), [&](CPersistentStore& s) { box.Load(s); }),
                 DB_Exception);
    // A negative length is refused as well, and is not taken as a very large unsigned size.
    EXPECT_THROW(Read(64, Int32(-2), [&](CPersistentStore& s) { box.Load(s); }), DB_Exception);
}

TEST(DragFrame, RecordWithAndWithoutDataAndIdsStayInMemory)
{
    DD_DragFrame bare(nullptr, true, UT_String("A"), UT_Id::FromInt64(5), UT_Id::FromInt64(6),
                      UT_Id::FromInt64(7), UT_String("n"));
    // True was passed as the ownership flag, but without a data object there is nothing to own, so
    // the frame reports false.
    EXPECT_FALSE(bare.OwnsData());
    // The leading 1 marks absent data. After it come just the label and the last string; the ids
    // 5, 6 and 7 leave no trace in the record.
    EXPECT_EQ(Record(64, bare), Cat({{1}, Str("A"), Str("n")}));

    DD_DragFrame withData(new DD_DragOffset(3), true, UT_String("B"), UT_Id::FromInt64(5), UT_Id::FromInt64(6),
                          UT_Id::FromInt64(7), UT_String(""));
    const Bytes bytes = Record(64, withData);
    // A leading 0 means that an object follows, as type id 75 and its four-byte value 3. The
    // strings come after it.
    EXPECT_EQ(bytes, Cat({{0}, U16(75), Int32(3), Str("B"), Str("")}));

    DD_DragFrame back;
    // Remembered so that the checks below can tell a newly made drawing id from the one the
    // default constructor gave.
    const UT_Id before = back.GetDrawingId();
    Read(64, bytes, [&](CPersistentStore& s) { back.Load(s); });
    EXPECT_EQ(back.GetLabel(), "B");
    EXPECT_TRUE(back.OwnsData());
    ASSERT_NE(dynamic_cast<DD_DragOffset*>(back.GetDataFrame()), nullptr);
    EXPECT_EQ(back.GetTemplateId(), UT_Id(0));
    EXPECT_EQ(back.GetTemplateVersionId(), UT_Id(0));
    // The load assigns a new drawing id. It is neither the writer's 5 nor the id the frame had
    // before, so code must not use it to match a loaded frame to its source.
    EXPECT_NE(back.GetDrawingId(), UT_Id::FromInt64(5));
    EXPECT_NE(back.GetDrawingId(), before);

    DD_DragFrame fresh;
    EXPECT_EQ(fresh.GetTemplateId(), UT_Id(0));
    EXPECT_EQ(fresh.GetDataFrame(), nullptr);
}

TEST(DragSequence, EmptyCellsAndOffsetRecord)
{
    DD_DragSequence seq;
    seq.AddFrame(new DD_DragFrame(nullptr, false, UT_String("1"), UT_Id(), UT_Id(0), UT_Id(0), UT_String("")), true);
    seq.AddFrame(nullptr, true);
    seq.AddFrame(new DD_DragFrame(nullptr, false, UT_String("2"), UT_Id(), UT_Id(0), UT_Id(0), UT_String("")), true);
    seq.SetOffset(new DD_DragOffset(-4));
    // Cell 1 was added as null, and changing its ownership is allowed: it returns null.
    EXPECT_EQ(seq.ChangeFrameOwnership(1, true), nullptr);

    const Bytes frame1 = Cat({{1}, Str("1"), Str("")});
    const Bytes frame2 = Cat({{1}, Str("2"), Str("")});
    // After the count of 3, a cell is either a 0 byte, type id 51 and the frame body, or a lone 1
    // byte for an empty cell. The closing part is the has-offset byte 1, type id 75 and -4.
    const Bytes expected =
        Cat({Int32(3), {0}, U16(51), frame1, {1}, {0}, U16(51), frame2, {1}, U16(75), Int32(-4)});
    EXPECT_EQ(Record(64, seq), expected);
    // Before version 54 there is no offset part.
    EXPECT_EQ(Record(53, seq), Cat({Int32(3), {0}, U16(51), frame1, {1}, {0}, U16(51), frame2}));

    DD_DragSequence back;
    EXPECT_EQ(Read(64, expected, [&](CPersistentStore& s) { back.Load(s); }), 0u);
    // The empty cell still counts, so the frame labelled "2" stays at index 2 and is not moved up
    // to 1.
    ASSERT_EQ(back.CountFrames(), 3u);
    EXPECT_EQ(back.GetFrame(1), nullptr);
    auto* f = dynamic_cast<DD_DragFrame*>(back.GetFrame(2));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetLabel(), "2");
    auto* offset = dynamic_cast<DD_DragOffset*>(back.GetOffset());
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(offset->GetStartOffset(), -4);

    // A receiver that keeps a frame takes it out first.
    std::unique_ptr<CPersistentObjBase> kept(back.ChangeFrameOwnership(0, false));
    // Ownership was cleared with false in the same call that returned the frame, so the unique_ptr
    // deletes it and the sequence does not.
    EXPECT_NE(kept, nullptr);
}

TEST(DragSequence, DataListRoundTrip)
{
    DD_DragObjectDataList list;
    list.AddData(new DD_DragOffset(9), true);
    list.AddData(nullptr, true);
    const Bytes bytes = Record(64, list);
    // Entries use the same null byte, type id and body as the cells of a sequence, but the record
    // ends after the last entry, with no has-offset byte.
    EXPECT_EQ(bytes, Cat({Int32(2), {0}, U16(75), Int32(9), {1}}));
    DD_DragObjectDataList back;
    Read(64, bytes, [&](CPersistentStore& s) { back.Load(s); });
    ASSERT_EQ(back.CountData(), 2u);
    EXPECT_EQ(dynamic_cast<DD_DragOffset*>(back.GetData(0))->GetStartOffset(), 9);
    EXPECT_EQ(back.GetData(1), nullptr);
    // An index past the end gives null, just as the empty entry at index 1 does. CountData is what
    // tells the two apart.
    EXPECT_EQ(back.GetData(5), nullptr);
}

TEST(DragBmpList, KeyOrderReplacementAndLabels)
{
    DD_DragBmpList list;
    list.AddBmpPath(UT_String("b"), UT_String("x"));
    list.AddBmpPath(UT_String("a"), UT_String("y"));
    list.SetTemplatePath(UT_String("t"));
    const Bytes bytes = Record(64, list);
    // The paths were added as "b" then "a" but are written in key order, which makes the bytes
    // independent of the order of insertion. The template path closes the record.
    EXPECT_EQ(bytes, Cat({Int32(2), Str("a"), Str("y"), Str("b"), Str("x"), Str("t")}));

    // Loading clears first; a repeated key keeps the later value.
    DD_DragBmpList back;
    back.AddBmpPath(UT_String("old"), UT_String("gone"));
    // The count says 2, yet both entries use the key "k". The second overwrites the first, so the
    // loaded map holds one entry with the value "2".
    const Bytes repeated = Cat({Int32(2), Str("k"), Str("1"), Str("k"), Str("2"), Str("")});
    Read(64, repeated, [&](CPersistentStore& s) { back.Load(s); });
    const auto map = back.GetBitmapPathList();
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.at(UT_String("k")), "2");
    EXPECT_TRUE(back.GetTemplatePath().empty());

    // A negative count is refused outright. In the next case the count of 3 is plausible, but the
    // bytes end after a single string, and that has to raise too.
    EXPECT_THROW(Read(64, Int32(-5), [&](CPersistentStore& s) { back.Load(s); }), DB_Exception);
    EXPECT_THROW(Read(64, Cat({Int32(3), Str("k")}), [&](CPersistentStore& s) { back.Load(s); }), DB_Exception);

    // A label only ever names a file inside the receiver's folder.
    TestTempDir dir;
    const PL_FileSpec folder(UT_String(dir.path()));
    // Each label is paired with the file name expected inside the folder, or with null where the
    // label has to be refused. Only the last path component is kept, with both slash and backslash
    // as separators, so "../../etc/passwd" ends up as "passwd" in the folder.
    const std::pair<const char*, const char*> labels[] = {
        {"/cache/x/img.tga", "img.tga"},
        {"../../etc/passwd", "passwd"},
        {"C:\\temp\\y.tga", "y.tga"},
        {"/cache/..", nullptr},
        {"/cache/dir/", nullptr},
        {"", nullptr},
    };
    for (const auto& [label, place] : labels) {
        // Declared anew for each label, so a target resolved in an earlier round cannot make a
        // refused one look valid.
        PL_FileSpec target;
        const bool ok = DD_DragBmpList::ResolveLabelIn(UT_String(label), folder, target);
        EXPECT_EQ(ok, place != nullptr) << label;
        if (place)
            EXPECT_EQ(target.GetFilePath().utf8(), dir.file(place)) << label;
        else
            EXPECT_FALSE(target.IsValid()) << label;
    }
}

TEST(LevelDescriptor, VersionThresholdsOfTheRecord)
{
    DD_DragVectorLevelDescriptor d(2, false, true);
    d.AddSequence(5, 3);
    // The second number counts the stored longs and not the pairs: one range of gap 5 and length 3
    // gives a count of 2.
    const Bytes head = Cat({Int32(2), Int32(2), Int32(5), Int32(3)});
    EXPECT_EQ(Record(56, d), head);
    EXPECT_EQ(Record(62, d), Cat({head, {0}}));
    EXPECT_EQ(Record(64, d), Cat({head, {0}, {1}}));

    // Expected visibility and note flag after reading at each version. A byte the version lacks
    // falls back to its default: at 56 the hidden descriptor comes back visible, at 62 it is
    // hidden but the note flag is lost, and at 64 both survive.
    const std::tuple<int, bool, bool> cases[] = {{56, true, false}, {62, false, false}, {64, false, true}};
    for (const auto& [version, visible, note] : cases) {
        DD_DragVectorLevelDescriptor back;
        EXPECT_EQ(Read(version, Record(version, d), [&](CPersistentStore& s) { back.Load(s); }), 0u);
        EXPECT_EQ(back.GetDepth(), 2);
        EXPECT_EQ(back.IsVisible(), visible) << version;
        EXPECT_EQ(back.m_noteElement, note) << version;
        EXPECT_EQ(back.CountSequences(), 1u);
    }
}

TEST(LevelDescriptor, GapAndLengthPairs)
{
    DD_DragLevelDescriptor d;
    EXPECT_EQ(d.GetDepth(), 0);
    // The first number is the gap since the end of the previous range, not an absolute start. Gap
    // 5 and length 3 cover 5 to 7, so the next range begins at 8 + 2 = 10.
    d.AddSequence(5, 3);
    d.AddSequence(2, 4);
    ASSERT_EQ(d.CountSequences(), 2u);
    long start = 0, length = 0;
    d.GetSequence(0, start, length);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(length, 3);
    d.GetSequence(1, start, length);
    EXPECT_EQ(start, 10);
    EXPECT_EQ(length, 4);
    EXPECT_FALSE(d.GetSequence(2, start, length));

    // One stored number is no range.
    DD_DragLevelDescriptor one;
    // Depth 1, a count of 1, the lone number 7, then the visible and note bytes. Half a pair
    // yields zero ranges, and asking for range 0 returns false.
    Read(64, Cat({Int32(1), Int32(1), Int32(7), {1, 0}}), [&](CPersistentStore& s) { one.Load(s); });
    EXPECT_EQ(one.CountSequences(), 0u);
    EXPECT_FALSE(one.GetSequence(0, start, length));
}

TEST(LevelDescriptor, DragRectangle)
{
    DD_DragLevelDescriptorList list;
    // Preset to 9 so that values left untouched by the call would show up in the checks.
    long firstColumn = 9, firstFrame = 9, lastColumn = 9, endFrame = 9;
    list.GetDragRectangle(firstColumn, firstFrame, lastColumn, endFrame);
    // A last column of -1 lies below column 0, which is how an empty list expresses that it spans
    // no columns.
    EXPECT_EQ(lastColumn, -1);
    EXPECT_EQ(firstFrame, 0);

    auto* a = new DD_DragVectorLevelDescriptor(1, true, false);
    a->AddSequence(5, 3);
    auto* none = new DD_DragPegLevelDescriptor(1, true);
    auto* b = new DD_DragBitmapLevelDescriptor(1, true);
    b->AddSequence(2, 10);
    list.AddObjectDescriptor(a, true);
    list.AddObjectDescriptor(none, true);
    list.AddObjectDescriptor(b, true);
    list.AddSequence(0, 3);
    // The first descriptor covers 5 to 7 and the third 2 to 11, so the rectangle starts at frame 2
    // and ends at 12, one past the last frame. The peg descriptor has no ranges and does not pull
    // the start down to 0.
    list.GetDragRectangle(firstColumn, firstFrame, lastColumn, endFrame);
    EXPECT_EQ(firstColumn, 0);
    EXPECT_EQ(firstFrame, 2);
    EXPECT_EQ(lastColumn, 2);
    EXPECT_EQ(endFrame, 12);

    // Round trip with the run vector.
    DD_DragLevelDescriptorList back;
    EXPECT_EQ(Read(64, Record(64, list), [&](CPersistentStore& s) { back.Load(s); }), 0u);
    EXPECT_EQ(back.GetRuns(), (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(back.GetDragCompareInfo(), "VECPEGBMP");
}

TEST(LevelList, NameAndSceneIdByVersion)
{
    DD_DragLevelList list(UT_String("Hair"), 3);
    auto* level = new DD_DragLevel;
    level->SetProperties(new DD_DragDataStore, true);
    level->AddSequence(0, new DD_DragSequence, true);
    // A null sequence still takes a place in the level and is written as a single 1 byte. The
    // numbers 0 and 4 passed here do not appear in the record.
    level->AddSequence(4, nullptr, true);
    list.AddLevel(level, true);
    list.AddLevel(nullptr, true);

    // Data stores and sequences carry their has-offset byte from version 54.
    auto bodyAt = [](int version) {
        const Bytes flag = version >= 54 ? Bytes{0} : Bytes{};
        // A level is its properties followed by its sequences. The properties are a store with id
        // 50 and length 0; then come the count of 2, a sequence with id 52 and no frames, and the
        // null marker.
        const Bytes level = Cat({{0}, U16(50), Int32(0), flag, Int32(2), {0}, U16(52), Int32(0), flag, {1}});
        return Cat({Int32(2), {0}, U16(62), level, {1}});
    };
    const Bytes body = bodyAt(64);
    const Bytes tail = Cat({Str("Hair"), Int32(3)});
    EXPECT_EQ(Record(64, list), Cat({body, tail}));

    // The name is held above version 44, the scene id above 50: written and
    // read alike, so every version's record reads back to its end.
    const std::tuple<int, const char*, int> cases[] = {{44, "", -1}, {50, "Hair", -1}, {51, "Hair", 3}};
    // Version, then the name and scene id expected after loading. The default -1 stands in for a
    // scene id the version does not hold, so at 50 the name arrives but the 3 does not.
    for (const auto& [version, name, scene] : cases) {
        DD_DragLevelList back;
        const Bytes bytes = version > 50 ? Cat({bodyAt(version), tail})
                                         : (version > 44 ? Cat({bodyAt(version), Str("Hair")}) : bodyAt(version));
        EXPECT_EQ(Record(version, list), bytes) << version;
        EXPECT_EQ(Read(version, bytes, [&](CPersistentStore& s) { back.Load(s); }), 0u) << version;
        EXPECT_EQ(back.GetName().utf8(), name);
        EXPECT_EQ(back.GetSceneId(), scene);
        ASSERT_EQ(back.CountLevel(), 2u);
        EXPECT_EQ(back.GetLevel(1), nullptr);
    }

    DD_DragLevelList back;
    Read(64, Cat({body, tail}), [&](CPersistentStore& s) { back.Load(s); });
    DD_DragLevel* read = back.GetLevel(0);
    ASSERT_NE(read, nullptr);
    EXPECT_NE(dynamic_cast<DD_DragDataStore*>(read->GetProperties()), nullptr);
    ASSERT_EQ(read->CountSequences(), 2u);
    EXPECT_NE(dynamic_cast<DD_DragSequence*>(read->GetSequence(0)), nullptr);
    EXPECT_EQ(read->GetSequence(1), nullptr);

    // Another class where a level is expected reads as a null entry.
    DD_DragLevelList foreign;
    // The single entry is an offset, type id 75 with the value 1. Its body is still consumed,
    // which keeps the reader in place for the empty name and the scene id 0 behind it.
    Read(64, Cat({Int32(1), {0}, U16(75), Int32(1), Str(""), Int32(0)}),
         [&](CPersistentStore& s) { foreign.Load(s); });
    ASSERT_EQ(foreign.CountLevel(), 1u);
    EXPECT_EQ(foreign.GetLevel(0), nullptr);
}

TEST(LevelList, PropertiesIdentityByVersion)
{
    // Version 41: element id, name, common id.
    DopeSheetLevelId id;
    UT_String name;
    AS_CommonLevelId common;
    EXPECT_EQ(Read(41, Cat({Int32(4), Str("Arm"), Int32(9)}),
                   [&](CPersistentStore& s) { DD_DragLevel::ReadLevelIdentity(s, id, name, common); }),
              0u);
    // The same three variables receive the version 40 read further down, so that read has to
    // overwrite 4, "Arm" and 9.
    EXPECT_EQ(id, DopeSheetLevelId(4));
    EXPECT_EQ(name, "Arm");
    EXPECT_EQ(common, AS_CommonLevelId(9));
    // Version 40: a second string, the common id is the element id. Old
    // strings are 8-bit: a byte count, then the bytes.
    const Bytes old = Cat({Int32(5), Int32(3), {'L', 'e', 'g'}, Int32(1), {'x'}});
    EXPECT_EQ(Read(40, old, [&](CPersistentStore& s) { DD_DragLevel::ReadLevelIdentity(s, id, name, common); }), 0u);
    // The second string, "x", is read past and dropped. The version 40 record has no separate
    // common id, so the element id 5 serves for both.
    EXPECT_EQ(name, "Leg");
    EXPECT_EQ(common, AS_CommonLevelId(5));
}
