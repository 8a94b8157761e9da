// The payload stream (clipboard body, cell snapshots) against frozen bytes
// for data versions 0, 30, 57 and 58, and a small reader of its own that
// shares no code with the object store: it reads the little-endian fields
// off the bytes in the order the stream lays them out.
#include "SheetTestSupport.h"

#include "core/store/CPersistentStore.h"
#include "core/store/DB_Exception.h"
#include "core/store/DB_MemFile.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DropMode.h"
#include "sheetcommands/dragdrop/DD_DragUtilCmd.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Turns the spaced hex text of the fixtures into bytes, two digits to a byte. "4d00" gives 4 * 16
// + 13 = 77 and then 0, which the reader takes as the little-endian tag 77. A lone digit left at
// the end is dropped without an error, so a typing slip in a constant shows up only as a byte
// mismatch.
Bytes Hex(const std::string& text)
{
    Bytes out;
    // -1 means that no first digit is waiting; 0 can't serve, as it is a valid digit.
    int high = -1;
    for (char c : text) {
        int v = -1;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        // Everything except 0-9 and lower-case a-f counts as a separator, upper-case hex digits
        // included. The waiting digit is kept, so a pair may even be split by a space.
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    return out;
}

// ---- the frozen bytes ----
// Drop mode: copy; write 2, read 1, drawing option 0, template source 1,
// template id 0x0102030405060708, version id 9; the six peg functions on,
// create keyframe off, auto-extend on, drawing timing on, key-frame mode
// and update colours off.
const char* const kMode = "01 00 00  02000000 01000000 00000000 01000000"
                          "  0807060504030201 0900000000000000  01 01 01 01 01 01  00 01 01 00 00";
// Bitmap flag set, then the tagged list (77): one entry "b.png" -> "c",
// empty template path.
const char* const kBitmaps = "01  4d00 01000000  05000000 6200 2e00 7000 6e00 6700  01000000 6300  00000000";
// Tagged level descriptor list (56) holding one tagged vector descriptor
// (53): depth 1, the range (5, 3), [visible false from 57], [note element
// true from 63]; then its runs: (0, 1).
const char* const kDescriptorHead = "3800 01000000  3500 01000000 02000000 05000000 03000000";
// The leading 2 counts single integers, not pairs: the one run (0, 1) takes two of them.
const char* const kRuns = "02000000 00000000 01000000";
// Tagged level list (66): one level, not null, tagged (62): no properties,
// one sequence, not null, tagged (52): two empty cells, [no offset from
// 54]; then [the name "A" above 44] and [the scene id 3 above 50].
const char* const kLevelsHead = "4200 01000000 00 3e00 01 01000000 00 3400 02000000 01 01";
// Name and scene id can share one constant because the fixture versions 64, 57 and 58 lie above
// both limits and 30 lies below both. A fixture for a version from 45 to 50 would need the name
// without the scene id.
const char* const kLevelsTail = "01000000 4100  03000000";

// The space put after each part keeps the constants readable when joined; Hex skips it, so it adds
// no byte.
std::string Join(std::initializer_list<std::string> parts)
{
    std::string all;
    for (const std::string& p : parts)
        all += p + " ";
    return all;
}

struct Fixture {
    // The number as it stands in the stream: 0 stays 0 here, although the rest of that stream is
    // laid out as version 64.
    int dataVersion;
    Bytes bytes;
};

// Written by a store of version 64; a data version other than 0 becomes the
// store's version after field 2.
std::vector<Fixture> Fixtures()
{
    // The strings between the constants are the version field and the fields that depend on it.
    // After the descriptor head, "00 01" is visible and note element (version 64) and "00" is
    // visible alone (57 and 58); version 30 has neither. The "00" after the levels head is the
    // sequence's offset flag. 1e, 39 and 3a are 30, 57 and 58 in hex. The order of the entries
    // matters, since other tests pick fixtures by index.
    return {
        {0, Hex(Join({kMode, "00000000", kBitmaps, kDescriptorHead, "00 01", kRuns, kLevelsHead, "00",
                      kLevelsTail}))},
        {30, Hex(Join({kMode, "1e000000", kDescriptorHead, kRuns, kLevelsHead}))},
        {57, Hex(Join({kMode, "39000000", kDescriptorHead, "00", kRuns, kLevelsHead, "00", kLevelsTail}))},
        {58, Hex(Join({kMode, "3a000000", kBitmaps, kDescriptorHead, "00", kRuns, kLevelsHead, "00",
                       kLevelsTail}))},
    };
}

// ---- the independent reader ----

class Reader {
public:
    // Keeps a reference and copies nothing, so the byte vector has to outlive the reader; a
    // temporary must not be passed.
    explicit Reader(const Bytes& bytes) : m_bytes(bytes) {}
    bool ok() const { return m_ok; }
    size_t pos() const { return m_pos; }

    // Reads n bytes, lowest first, for n up to 8: 05 00 00 00 gives 5. A read past the end returns
    // 0, which looks like a real zero, so callers have to ask ok() before they trust a value.
    uint64_t le(int n)
    {
        // The whole field must fit before a byte is touched. On failure the position jumps to the
        // end, so each later read of at least one byte fails too instead of picking up from the
        // middle of a field.
        if (m_pos + static_cast<size_t>(n) > m_bytes.size()) {
            m_ok = false;
            m_pos = m_bytes.size();
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= static_cast<uint64_t>(m_bytes[m_pos + static_cast<size_t>(i)]) << (8 * i);
        m_pos += static_cast<size_t>(n);
        return v;
    }
    bool b() { return le(1) != 0; }
    uint16_t u16() { return static_cast<uint16_t>(le(2)); }
    // Going through uint32_t first drops the upper half of the 64-bit value, so FF FF FF FF comes
    // out as -1 and not as 4294967295.
    int32_t i32() { return static_cast<int32_t>(static_cast<uint32_t>(le(4))); }
    uint64_t u64() { return le(8); }
    // int32 count of UTF-16 units; the fixtures hold ASCII only.
    std::string str()
    {
        // A count of zero or below gives an empty string. A count larger than the stream holds is
        // stopped by m_ok at the first failed unit, so a damaged length can't make the loop run
        // on.
        const int32_t n = i32();
        std::string s;
        for (int32_t i = 0; i < n && m_ok; ++i)
            s += static_cast<char>(u16());
        return s;
    }
    void fail() { m_ok = false; }

private:
    const Bytes& m_bytes;
    size_t m_pos = 0;
    // Goes from true to false once and is not set back, so one check after a group of reads covers
    // the whole group.
    bool m_ok = true;
};

// What one stream decodes to. The optional members tell "not in the stream" apart from "stored as
// false", which is the very difference between the data versions.
struct Decoded {
    bool copy = false, move = false, link = false;
    int32_t write = 0, read = 0, drawing = 0, templateSource = 0;
    uint64_t templateId = 0, templateVersion = 0;
    // In stream order: the six peg functions, create keyframe, auto-extend, drawing timing,
    // key-frame mode, update colours.
    std::array<bool, 11> options{};
    int32_t dataVersion = 0;
    // The version that decides the layout, as opposed to dataVersion, which is the raw field and
    // may be 0.
    int version = 0;
    std::optional<bool> bitmapFlag;
    std::map<std::string, std::string> bitmaps;
    std::string templatePath;
    struct Descriptor {
        int32_t depth = 0;
        // The numbers as a flat list: the range (5, 3) is held as two elements.
        std::vector<int32_t> ranges;
        std::optional<bool> visible, note;
    };
    std::vector<Descriptor> descriptors;
    std::vector<int32_t> runs;
    struct Level {
        bool noProperties = false;
        std::vector<std::vector<bool>> sequences; // per cell: empty
        // Runs parallel to sequences, one element for each, empty when the version has no offset
        // flag.
        std::vector<std::optional<bool>> offsets;
    };
    std::vector<Level> levels;
    std::string name;
    int32_t sceneId = 0;
};

// storeVersion: the reading store's version, which a data version of 0 keeps.
bool Decode(const Bytes& bytes, int storeVersion, Decoded& d)
{
    // The fields are read strictly in stream order, as nothing in the stream gives their
    // positions; one field too many or too few shifts all that follow. The tags serve as
    // checkpoints that catch such a shift early.
    Reader r(bytes);
    d.copy = r.b();
    d.move = r.b();
    d.link = r.b();
    d.write = r.i32();
    d.read = r.i32();
    d.drawing = r.i32();
    d.templateSource = r.i32();
    d.templateId = r.u64();
    d.templateVersion = r.u64();
    for (bool& option : d.options)
        option = r.b();
    d.dataVersion = r.i32();
    // Each version test below uses this value and not the raw field. With a store version of 64, a
    // field of 0 selects the fullest layout, while a field of 30 selects the shortest one among
    // the fixtures.
    d.version = d.dataVersion != 0 ? d.dataVersion : storeVersion;
    // The comparison is unsigned, so a negative version would count as a very large one here.
    if (static_cast<unsigned>(d.version) > 57u) {
        d.bitmapFlag = r.b();
        // When the flag is false, neither the list nor the template path follows, and the next
        // field is already tag 56.
        if (*d.bitmapFlag) {
            if (r.u16() != 77)
                return false;
            const int32_t count = r.i32();
            for (int32_t i = 0; i < count && r.ok(); ++i) {
                // Key and value are read in two statements to fix their order. In a single
                // assignment C++17 evaluates the right side first, which would swap "b.png" and
                // "c".
                const std::string key = r.str();
                d.bitmaps[key] = r.str();
            }
            d.templatePath = r.str();
        }
    }
    // A tag read past the end yields 0, which matches no tag, so a stream cut at this point is
    // turned down here as well.
    if (r.u16() != 56)
        return false;
    const int32_t descriptors = r.i32();
    // Asking r.ok() in the condition ends the loop when the bytes run out, whatever the count
    // claims.
    for (int32_t i = 0; i < descriptors && r.ok(); ++i) {
        if (r.u16() != 53)
            return false;
        Decoded::Descriptor one;
        one.depth = r.i32();
        const int32_t numbers = r.i32();
        for (int32_t n = 0; n < numbers && r.ok(); ++n)
            one.ranges.push_back(r.i32());
        // Two separate limits: version 57 has visible only, 64 has visible and note element, 30
        // has neither and goes straight on to the next descriptor or the runs.
        if (d.version >= 57)
            one.visible = r.b();
        if (d.version >= 63)
            one.note = r.b();
        d.descriptors.push_back(one);
    }
    const int32_t runs = r.i32();
    for (int32_t i = 0; i < runs && r.ok(); ++i)
        d.runs.push_back(r.i32());
    if (r.u16() != 66)
        return false;
    const int32_t levels = r.i32();
    for (int32_t i = 0; i < levels && r.ok(); ++i) {
        // The null flag comes first and a null level has no tag; the short circuit leaves the tag
        // unread in that case.
        if (r.b() || r.u16() != 62)
            return false;
        Decoded::Level level;
        level.noProperties = r.b();
        // The layout of level properties isn't known to this reader, so it gives up rather than
        // guess how many bytes to pass over.
        if (!level.noProperties)
            return false;
        const int32_t sequences = r.i32();
        for (int32_t s = 0; s < sequences && r.ok(); ++s) {
            if (r.b() || r.u16() != 52)
                return false;
            std::vector<bool> cells;
            const int32_t count = r.i32();
            for (int32_t c = 0; c < count && r.ok(); ++c) {
                if (!r.b())
                    return false; // the fixtures hold empty cells only
                cells.push_back(true);
            }
            level.sequences.push_back(cells);
            // One element is added whether or not the flag exists, which keeps offsets in step
            // with sequences.
            level.offsets.push_back(d.version >= 54 ? std::optional<bool>(r.b()) : std::nullopt);
        }
        d.levels.push_back(level);
    }
    // The limit is exclusive: version 44 itself has no name, 45 has one. The name stands before
    // the scene id.
    if (d.version > 44)
        d.name = r.str();
    if (d.version > 50)
        d.sceneId = r.i32();
    // Both halves are needed. A failed read also leaves the position at the end, so the position
    // alone would accept a short stream, and ok() alone would accept bytes left over.
    return r.ok() && r.pos() == bytes.size();
}

// ---- the payload the fixtures hold ----

DD_DropMode FixtureMode()
{
    // Fields not set below, such as read mode 1 and the six peg functions, keep what the
    // constructor gives them. They have to agree with kMode, or the byte comparison fails.
    DD_DropMode mode(DD_DropMode::kOverwrite);
    mode.SetCopy(true);
    mode.SetDrawingMode(0);
    // Each of the eight bytes of the id differs, so a wrong byte order can't go unnoticed: the
    // stream must hold 08 07 06 05 04 03 02 01.
    mode.SetTemplateSource(UT_Id::FromInt64(0x0102030405060708LL), UT_Id(9));
    mode.SetAutoExtendExposure(true);
    return mode;
}

// Builds in memory what the constants spell out, with the same content for every data version. The
// writing test can therefore put each difference between the streams down to the version alone.
std::unique_ptr<DD_DragObject> FixturePayload(int dataVersion)
{
    auto* descriptors = new DD_DragLevelDescriptorList;
    // Depth 1, visible false, note element true. Each flag is the opposite of what reading gives
    // when the field is absent, so a lost field is noticed.
    auto* descriptor = new DD_DragVectorLevelDescriptor(1, false, true);
    descriptor->AddSequence(5, 3);
    descriptors->AddObjectDescriptor(descriptor, true);
    descriptors->AddSequence(0, 1);
    auto* levels = new DD_DragLevelList(UT_String("A"), 3);
    auto* level = new DD_DragLevel;
    auto* cells = new DD_DragSequence;
    // A null frame is an empty cell, stored as the single byte 01; two of them give the "01 01"
    // that ends kLevelsHead.
    cells->AddFrame(nullptr, false);
    cells->AddFrame(nullptr, false);
    // The 5 passed here has no field in kLevelsHead; the range in the stream comes from the
    // descriptor's own AddSequence(5, 3).
    level->AddSequence(5, cells, true);
    levels->AddLevel(level, true);
    // The bitmap list is present for versions 30 and 57 too, although their bytes lack it, so
    // leaving it out has to be the writer's decision.
    auto* bitmaps = new DD_DragBmpList;
    bitmaps->AddBmpPath(UT_String("b.png"), UT_String("c"));
    return std::make_unique<DD_DragObject>(levels, descriptors, bitmaps, dataVersion);
}

// Stores a payload and returns the bytes. The default store version of 64 is above every limit in
// the stream, so fields are dropped only because of the payload's own data version.
Bytes Written(const DD_DragObject& payload, const DD_DropMode& mode, int storeVersion = 64)
{
    DB_MemFile file;
    CPersistentStore store(&file, true);
    store.SetFileVersion(storeVersion);
    EXPECT_TRUE(DD_DragUtilCmd::StoreDragObjectToStore(store, payload, mode));
    // The payload's version takes over the store's while the rest is written; this checks that the
    // change doesn't outlast the call.
    EXPECT_EQ(store.GetFileVersion(), storeVersion) << "the store's version is given back";
    // The bytes are copied out because the file and its buffer end with this function.
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

// The counterpart of Written: loads the bytes into a memory file and reads the payload through the
// real store. The caller's mode is passed in and may be changed; the result is owned by the
// returned pointer.
std::unique_ptr<DD_DragObject> ReadBack(const Bytes& bytes, DD_DropMode& mode, bool keepOptions,
                                        int storeVersion = 64)
{
    DB_MemFile file;
    file.Write(bytes.data(), bytes.size());
    file.Reset();
    CPersistentStore store(&file, true);
    store.SetFileVersion(storeVersion);
    std::unique_ptr<DD_DragObject> object(DD_DragUtilCmd::GetDragObjectFromStore(store, mode, keepOptions));
    // Reached only when reading succeeds. If the read throws, as in the test with cut streams, the
    // exception passes this check by.
    EXPECT_EQ(store.GetFileVersion(), storeVersion) << "the store's version is given back";
    return object;
}

// Any change to the order, width or version limits of the written fields fails here, also when
// reader and writer were changed together and still understand each other.
TEST(PayloadStreamFixtures, TheStoreWritesTheFrozenBytes)
{
    for (const Fixture& f : Fixtures()) {
        const auto payload = FixturePayload(f.dataVersion);
        EXPECT_EQ(Written(*payload, FixtureMode()), f.bytes) << "data version " << f.dataVersion;
    }
}

TEST(PayloadStreamFixtures, TheIndependentReaderDecodesEveryFixture)
{
    struct Row {
        int dataVersion, version;
        // These say whether a field is present, not what it holds: visible is true for version 57,
        // and the value then expected is false.
        bool bitmapFlag, visible, note, offset;
    };
    // Matched to Fixtures() by index, so a new fixture needs a row at the same place.
    const Row rows[] = {
        {0, 64, true, true, true, true},
        {30, 30, false, false, false, false},
        {57, 57, false, true, false, true},
        {58, 58, true, true, false, true},
    };
    const std::vector<Fixture> fixtures = Fixtures();
    for (size_t i = 0; i < fixtures.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.dataVersion);
        Decoded d;
        // A hard stop, because after a failed decode the checks below would only report
        // half-filled fields.
        ASSERT_TRUE(Decode(fixtures[i].bytes, 64, d));
        EXPECT_TRUE(d.copy && !d.move && !d.link);
        EXPECT_EQ(d.write, 2);
        EXPECT_EQ(d.read, 1);
        EXPECT_EQ(d.drawing, 0);
        EXPECT_EQ(d.templateSource, 1);
        EXPECT_EQ(d.templateId, 0x0102030405060708ULL);
        EXPECT_EQ(d.templateVersion, 9u);
        EXPECT_EQ(d.options,
                  (std::array<bool, 11>{true, true, true, true, true, true, false, true, true, false, false}));
        EXPECT_EQ(d.dataVersion, row.dataVersion);
        EXPECT_EQ(d.version, row.version);
        EXPECT_EQ(d.bitmapFlag.has_value(), row.bitmapFlag);
        if (row.bitmapFlag) {
            EXPECT_EQ(d.bitmaps, (std::map<std::string, std::string>{{"b.png", "c"}}));
            EXPECT_EQ(d.templatePath, "");
        }
        ASSERT_EQ(d.descriptors.size(), 1u);
        EXPECT_EQ(d.descriptors[0].depth, 1);
        EXPECT_EQ(d.descriptors[0].ranges, (std::vector<int32_t>{5, 3}));
        EXPECT_EQ(d.descriptors[0].visible, row.visible ? std::optional<bool>(false) : std::nullopt);
        EXPECT_EQ(d.descriptors[0].note, row.note ? std::optional<bool>(true) : std::nullopt);
        EXPECT_EQ(d.runs, (std::vector<int32_t>{0, 1}));
        ASSERT_EQ(d.levels.size(), 1u);
        EXPECT_EQ(d.levels[0].sequences, (std::vector<std::vector<bool>>{{true, true}}));
        EXPECT_EQ(d.levels[0].offsets[0], row.offset ? std::optional<bool>(false) : std::nullopt);
        // Name and scene id are held above versions 44 and 50 only.
        EXPECT_EQ(d.name, row.version > 44 ? "A" : "");
        // The 0 for version 30 is the default of Decoded, not a value read; the real reader gives
        // -1 for the same stream.
        EXPECT_EQ(d.sceneId, row.version > 50 ? 3 : 0);
    }
}

TEST(PayloadStreamFixtures, ReadingGivesThePayloadBackUnderItsVersion)
{
    for (const Fixture& f : Fixtures()) {
        SCOPED_TRACE(f.dataVersion);
        DD_DropMode mode;
        const auto object = ReadBack(f.bytes, mode, false);
        ASSERT_TRUE(object);
        // A data version of 0 is read as the reading store's.
        EXPECT_EQ(object->GetDataVersion(), f.dataVersion == 0 ? 64 : f.dataVersion);
        // The bitmap list travels from version 58 on.
        const bool bitmaps = f.dataVersion == 0 || f.dataVersion >= 58;
        // A hard stop, as the next check dereferences the list.
        ASSERT_EQ(object->GetDragBmpList() != nullptr, bitmaps);
        if (bitmaps)
            EXPECT_EQ(object->GetDragBmpList()->GetBitmapPathList().at(UT_String("b.png")), UT_String("c"));
        auto* descriptors = dynamic_cast<DD_DragLevelDescriptorList*>(object->GetDragObjectDescriptor());
        ASSERT_TRUE(descriptors);
        ASSERT_TRUE(descriptors->GetLevelDescriptor(0));
        // Version 30 has no visible field and the descriptor comes back visible; the other
        // fixtures store false.
        EXPECT_EQ(descriptors->GetLevelDescriptor(0)->IsVisible(), f.dataVersion == 30);
        // Only the stream with data version 0, read as 64, reaches the limit of 63 and so gets the
        // stored true; the others come back false.
        EXPECT_EQ(descriptors->GetLevelDescriptor(0)->m_noteElement, f.dataVersion == 0);
        auto* levels = dynamic_cast<DD_DragLevelList*>(object->GetDragDataObject());
        ASSERT_TRUE(levels);
        EXPECT_EQ(levels->CountLevel(), 1u);
        // Name and scene id are read above versions 44 and 50 only.
        EXPECT_EQ(levels->GetName(), UT_String(f.dataVersion == 30 ? "" : "A"));
        EXPECT_EQ(levels->GetSceneId(), f.dataVersion == 30 ? -1 : 3);
        // Stored again, the same bytes (version 0 comes back as 64).
        if (f.dataVersion != 0)
            EXPECT_EQ(Written(*object, FixtureMode()), f.bytes);
    }
}

// Tries each length from 0 up to one byte short of the whole stream. Every cut has to end in
// DB_Exception, never in a partly filled payload, and even a missing last byte counts.
TEST(PayloadStreamFixtures, ACutStreamRaisesTheStoreError)
{
    for (const Fixture& f : Fixtures()) {
        for (size_t cut = 0; cut < f.bytes.size(); ++cut) {
            const Bytes part(f.bytes.begin(), f.bytes.begin() + static_cast<long>(cut));
            // A new mode for each cut, since a read that fails late may already have changed the
            // one it was given.
            DD_DropMode mode;
            EXPECT_THROW(ReadBack(part, mode, false), DB_Exception) << f.dataVersion << " cut at " << cut;
        }
    }
}

TEST(PayloadStreamFixtures, KeepOptionsKeepsTheCallersModeButADrawingOptionOf2)
{
    // Index 3 is the fixture for version 58, whose stored mode has auto-extend and the peg
    // functions on.
    const Bytes bytes = Fixtures()[3].bytes; // stored drawing option 0
    struct Row {
        bool keep;
        int32_t callerDrawing;
        int32_t expectedDrawing;
        bool expectedAutoExtend;
    };
    const Row rows[] = {
        {true, 1, 1, false},  // kept whole
        {true, 2, 0, false},  // 2 takes the stored value
        {false, 1, 0, true},  // options and drawing option replaced
        {false, 2, 0, true},
    };
    for (const Row& row : rows) {
        DD_DropMode mode(DD_DropMode::kInsert);
        // The caller's values are chosen to differ from the stored ones: move against copy, insert
        // and remove against the stored write 2 and read 1, velocity off against on. Whatever is
        // taken from the stream therefore shows.
        mode.SetMove(true);
        mode.SetReadMode(DD_DropMode::kRemove);
        mode.SetDrawingMode(row.callerDrawing);
        mode.SetVelocity(false);
        const auto object = ReadBack(bytes, mode, row.keep);
        ASSERT_TRUE(object);
        EXPECT_EQ(mode.GetDrawingMode(), row.expectedDrawing) << row.keep << " " << row.callerDrawing;
        EXPECT_EQ(mode.IsAutoExtendExposure(), row.expectedAutoExtend);
        // The caller has velocity off and the stream has it on, so it is on exactly when the
        // options were replaced.
        EXPECT_EQ(mode.IsVelocity(), !row.keep);
        // Action, write and read modes and the template source stay the caller's.
        EXPECT_TRUE(mode.IsMove() && !mode.IsCopy());
        EXPECT_EQ(mode.GetWriteMode(), DD_DropMode::kInsert);
        EXPECT_EQ(mode.GetReadMode(), DD_DropMode::kRemove);
        // The stream names a template, yet the caller's mode must stay without one, even when the
        // options are replaced.
        EXPECT_EQ(mode.GetTemplateSourceKind(), DD_DropMode::kNoTemplate);
    }
}

TEST(PayloadStreamFixtures, ACellSnapshotAlwaysCarriesDrawingOption2)
{
    SheetProject p;
    AS_VectorGraphicLevelObj* level = p.AddVector("V");
    SheetProject::Expose(level, SheetProject::AddDrawing(level, 1, 3.0), 0, 3);
    // The stored value must be 2 whichever one is passed, so 0 and 1 are the cases that show the
    // replacement.
    for (int32_t drawing : {0, 1, 2}) {
        DD_DropMode mode = DD_DropMode::GetClipBoardDefault();
        mode.SetDrawingMode(drawing);
        const AS_CellIterator cells = p.Select(level, 0, 2);
        std::unique_ptr<DB_MemFile> file(DD_DragUtilCmd::StoreSelection(cells, DD_DragMode(true), mode));
        ASSERT_TRUE(file);
        const Bytes bytes(file->GetBuffer(), file->GetBuffer() + file->GetLength());
        // The bare Reader is used because Decode accepts empty cells only and these cells hold
        // drawings. The drawing option lies at byte 11, after three flags and two 4-byte modes.
        Reader r(bytes);
        r.le(3);            // copy, move, link
        r.i32();            // write mode
        r.i32();            // read mode
        EXPECT_EQ(r.i32(), 2) << "passed " << drawing;
    }
}

} // namespace
