/*
 * Pins the bytes that CPersistentStore writes and checks what it makes of good, old and damaged
 * input. Most tests work in one direction: encode captures what a callback writes, while Reader
 * puts literal bytes before a store, so a fault in the writer cannot hide behind a matching one in
 * the reader. Leaf, Holder and Failing carry type ids and stand for plain, sharing and throwing
 * records; Unregistered and Derived have none. Where one memory file serves both directions, the
 * tests rely on writes leaving its read position alone, so that a second store starts reading at
 * byte 0.
 */
#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "core/store/DB_BufferFile.h"
#include "core/strings/DB_MacRoman.h"
#include "core/store/DB_MemFile.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Builds a string from raw UTF-16 units, so that an expected value does not depend on the UTF-8
// conversion used elsewhere in these tests.
UT_String units(std::initializer_list<unsigned short> u) { return UT_String(u.begin(), u.size()); }

// Returns a copy, because encode's file is gone by the time its caller compares the bytes.
Bytes bytesOf(const DB_MemFile& f) { return Bytes(f.GetBuffer(), f.GetBuffer() + f.GetLength()); }

// Runs write on a fresh store over a memory file and returns the bytes.
Bytes encode(const std::function<void(CPersistentStore&)>& write, int version = 64)
{
    DB_MemFile f;
    CPersistentStore s(&f, true);
    // Must come before write, so that the callback already runs under the requested version.
    s.SetFileVersion(version);
    write(s);
    return bytesOf(f);
}

// A memory file holding the given bytes, read through a store of version.
struct Reader {
    explicit Reader(const Bytes& bytes, int version = 64) : store(&file, true)
    {
        // data() of an empty vector may be null, so Write is left out then. The prefix loop in the
        // last test starts with this case.
        if (!bytes.empty())
            file.Write(bytes.data(), bytes.size());
        store.SetFileVersion(version);
    }
    // Declared before store on purpose: members are built in this order and destroyed in reverse,
    // so the pointer the store was given stays valid for the store's whole life.
    DB_MemFile file;
    CPersistentStore store;
};

// Gives a fixed text when nothing is thrown, so the caller's EXPECT_EQ fails with a readable
// difference. Exceptions of other types pass through and fail the test.
std::string messageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const DB_Exception& e) {
        return e.GetMessage().utf8();
    }
    return "<no exception>";
}

// ---- test classes ----

class Leaf : public CPersistentObjBase {
public:
    int value = 0;
    void Store(CPersistentStore& s) const override { s << value; }
    void Load(CPersistentStore& s) override { s >> value; }
};

// Holds shared leaves: its record stores them as shared objects.
class Holder : public CPersistentObjBase {
public:
    // Only Load sets owns, so a holder that a test fills with stack leaves deletes nothing. The
    // loop runs over ownedLeaves because leaves can hold the same pointer several times, which
    // would free it twice.
    ~Holder() override
    {
        if (owns) {
            for (Leaf* l : ownedLeaves)
                delete l;
        }
    }
    std::vector<Leaf*> leaves;
    std::vector<Leaf*> ownedLeaves;
    bool owns = false;
    void Store(CPersistentStore& s) const override
    {
        s << static_cast<uint32_t>(leaves.size());
        for (Leaf* l : leaves)
            s.StoreRegisteredObj(l);
    }
    // Leaves met for the first time belong to this holder; a stray object of
    // another class is deleted and its table entry cleared.
    void Load(CPersistentStore& s) override
    {
        // A count too large for the bytes left throws here, before the loop. Each reference starts
        // with a two-byte marker, so 2 is a lower bound for the size of one element.
        const uint32_t n = s.ReadCount(2);
        // Set before the loop: if a later reference throws, destroying the half-read holder still
        // frees the leaves loaded so far.
        owns = true;
        for (uint32_t i = 0; i < n; ++i) {
            // The count includes the null entry at index 0. A leaf read for the first time raises
            // it by one, while a back reference or a null leaves it alone, and that difference
            // tells a new object from a known one.
            const unsigned int before = s.GetRegisterList().LoadCount();
            CPersistentObjBase* o = s.LoadRegisteredObj();
            const bool fresh = s.GetRegisterList().LoadCount() != before;
            Leaf* l = dynamic_cast<Leaf*>(o);
            if (fresh && !l) {
                delete o;
                s.ReplaceRegisteredObject(before, nullptr);
            } else if (fresh) {
                ownedLeaves.push_back(l);
            }
            // Nulls and strays take a slot as nullptr and repeated leaves repeat their pointer, so
            // leaves keeps the stored count and order.
            leaves.push_back(l);
        }
    }
};

// Its Load always fails: a half-read object must not leak.
class Failing : public CPersistentObjBase {
public:
    std::vector<int> data;
    void Store(CPersistentStore& s) const override { s << 1; }
    void Load(CPersistentStore& s) override
    {
        // Gives the object a heap block of its own, so a missed destructor call shows up as a leak
        // as well.
        data.resize(100);
        s.ThrowDamaged();
    }
};

// Has no VZ_PERSISTENT_TYPE line, hence no id under which it could be stored.
class Unregistered : public CPersistentObjBase {
public:
    void Store(CPersistentStore& s) const override { s << 5; }
    void Load(CPersistentStore&) override {}
};

// A registered base with an unregistered subclass.
class Derived : public Leaf {};

} // namespace

// The id precedes a tagged record, low byte first: 60001 is 0xEA61 and appears in the expected
// bytes as 61 EA, 60002 as 62 EA.
VZ_PERSISTENT_TYPE(Leaf, 60001, "test.Leaf");
VZ_PERSISTENT_TYPE(Holder, 60002, "test.Holder");
VZ_PERSISTENT_TYPE(Failing, 60003, nullptr);

namespace {

// Each case writes to an empty file, so the listed bytes are the complete output. Numbers go low
// byte first, and strings, vectors and maps start with a 32-bit count. A string counts UTF-16
// units, not bytes or characters: "Ab" gives 2 and four bytes, and the character above the BMP
// also gives 2, for its surrogate pair D83D DE00. WriteStringNull and StoreBuffer put no count in
// front, so a reader must know where their data ends.
TEST(StoreEncoding, PrimitiveGoldenBytes)
{
    struct Case {
        const char* name;
        std::function<void(CPersistentStore&)> write;
        Bytes bytes;
    };
    const Case cases[] = {
        {"true", [](auto& s) { s << true; }, {0x01}},
        {"false", [](auto& s) { s << false; }, {0x00}},
        {"char", [](auto& s) { s << 'A'; }, {0x41}},
        {"uchar", [](auto& s) { s << static_cast<unsigned char>(0xFE); }, {0xFE}},
        {"short", [](auto& s) { s << static_cast<short>(-2); }, {0xFE, 0xFF}},
        {"ushort", [](auto& s) { s << static_cast<unsigned short>(400); }, {0x90, 0x01}},
        {"int", [](auto& s) { s << 0x01020304; }, {0x04, 0x03, 0x02, 0x01}},
        {"uint", [](auto& s) { s << 0xFFFFFFFEu; }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"int32", [](auto& s) { s << int32_t(-3); }, {0xFD, 0xFF, 0xFF, 0xFF}},
        {"uint32", [](auto& s) { s << uint32_t(7); }, {0x07, 0, 0, 0}},
        {"long long", [](auto& s) { s << 0x0102030405060708LL; }, {8, 7, 6, 5, 4, 3, 2, 1}},
        {"float", [](auto& s) { s << 1.0f; }, {0x00, 0x00, 0x80, 0x3F}},
        {"double", [](auto& s) { s << -2.0; }, {0, 0, 0, 0, 0, 0, 0x00, 0xC0}},
        {"string Ab", [](auto& s) { s << UT_String("Ab"); }, {0x02, 0, 0, 0, 0x41, 0x00, 0x62, 0x00}},
        {"empty string", [](auto& s) { s << UT_String(); }, {0, 0, 0, 0}},
        {"string above BMP", [](auto& s) { s << UT_String("\xF0\x9F\x98\x80"); }, {2, 0, 0, 0, 0x3D, 0xD8, 0x00, 0xDE}},
        {"UT_Id low word first", [](auto& s) { s << UT_Id::FromInt64(0x1122334455667788LL); },
         {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}},
        {"vector<int>", [](auto& s) { s << std::vector<int>{1, -1}; }, {2, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"vector<char>", [](auto& s) { s << std::vector<char>{'x'}; }, {1, 0, 0, 0, 'x'}},
        {"map in key order", [](auto& s) { s << std::map<int, char>{{2, 'b'}, {1, 'a'}}; },
         {2, 0, 0, 0, 1, 0, 0, 0, 'a', 2, 0, 0, 0, 'b'}},
        {"string null", [](auto& s) { s.WriteStringNull("hi"); }, {'h', 'i', 0}},
        {"buffer", [](auto& s) { const unsigned char b[] = {9, 8}; s.StoreBuffer(b, 2); }, {9, 8}},
        {"tagged object", [](auto& s) { Leaf l; l.value = 3; s.StoreObject(&l); }, {0x61, 0xEA, 3, 0, 0, 0}},
        {"memory file id 600", [](auto& s) { DB_MemFile m; m.Write("z", 1); s.StoreObject(&m); },
         {0x58, 0x02, 1, 0, 0, 0, 'z'}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encode(c.write), c.bytes) << c.name;
}

TEST(StoreEncoding, PrimitivesRoundTrip)
{
    DB_MemFile f;
    CPersistentStore out(&f, true);
    // Several values sit where a wrong width or sign would show: 65000 does not fit a signed
    // short, 4000000000 does not fit an int, and 1ULL << 63 is the top bit alone. The smallest
    // denormal would be lost on a detour through float.
    out << true << 'c' << static_cast<signed char>(-5) << static_cast<unsigned char>(250)
        << static_cast<short>(-300) << static_cast<unsigned short>(65000) << -70000 << 4000000000u << -(1LL << 60) << (1ULL << 63) << 3.5f << std::numeric_limits<double>::denorm_min()
        << UT_String("h\xC3\xA9llo") << UT_Id::FromInt64(-2) << std::vector<UT_String>{"a", "", "bc"}
        << std::vector<bool>{true, false, true} << std::map<UT_String, int>{{"k", 1}, {"j", 2}};

    CPersistentStore in(&f, true);
    bool b;
    char c;
    signed char sc;
    unsigned char uc;
    short sh;
    unsigned short us;
    int i;
    unsigned int ui;
    long long ll;
    unsigned long long ull;
    float fl;
    double d;
    UT_String str;
    UT_Id id;
    // Starts longer than the stored vector, so the test fails if loading appends or leaves old
    // elements at the end.
    std::vector<UT_String> strings{"will", "be", "overwritten", "and", "cut"};
    std::vector<bool> bools;
    std::map<UT_String, int> map;
    in >> b >> c >> sc >> uc >> sh >> us >> i >> ui >> ll >> ull >> fl >> d >> str >> id >> strings >> bools >>
        map;
    EXPECT_TRUE(b);
    EXPECT_EQ(c, 'c');
    EXPECT_EQ(sc, -5);
    EXPECT_EQ(uc, 250);
    EXPECT_EQ(sh, -300);
    EXPECT_EQ(us, 65000);
    EXPECT_EQ(i, -70000);
    EXPECT_EQ(ui, 4000000000u);
    EXPECT_EQ(ll, -(1LL << 60));
    EXPECT_EQ(ull, 1ULL << 63);
    EXPECT_EQ(fl, 3.5f);
    EXPECT_EQ(d, std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(str, UT_String("h\xC3\xA9llo"));
    EXPECT_EQ(id, UT_Id(-2));
    EXPECT_EQ(strings, (std::vector<UT_String>{"a", "", "bc"}));
    EXPECT_EQ(bools, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(map, (std::map<UT_String, int>{{"k", 1}, {"j", 2}}));
    // Nothing may be left over: each read has to take exactly the bytes its write produced, or the
    // values after it would shift.
    EXPECT_EQ(f.Remaining(), 0u);
}

TEST(StoreEncoding, AnyNonZeroByteReadsTrue)
{
    Reader r({0x07, 0x00});
    // Both start as the opposite of the expected result, so a read that left them untouched would
    // be noticed.
    bool a = false, b = true;
    r.store >> a >> b;
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);
}

TEST(StoreEncoding, MapRepeatedKeyKeepsTheLastValue)
{
    // The count says 2 and both entries have key 5. Both are consumed, yet the map ends with one
    // element, so its size may be smaller than the stored count.
    Reader r({2, 0, 0, 0, 5, 0, 0, 0, 'a', 5, 0, 0, 0, 'b'});
    std::map<int, char> m;
    r.store >> m;
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[5], 'b');
}

// Up to version 40 the count is in bytes, from 41 in UTF-16 units. C3 A9 shows the border between
// 30 and 31: Mac Roman gives two characters, UTF-8 gives one. Under version 40 the bytes 8E DB A5
// are not valid UTF-8, since 8E cannot start a sequence, and they come out as Mac Roman.
TEST(StoreEncoding, OldVersionStringsAreEightBit)
{
    struct Case {
        int version;
        Bytes bytes;
        UT_String expected;
    };
    const Case cases[] = {
        {40, {2, 0, 0, 0, 'A', 'b'}, UT_String("Ab")},
        {31, {2, 0, 0, 0, 0xC3, 0xA9}, UT_String("\xC3\xA9")},                  // UTF-8 é
        {30, {2, 0, 0, 0, 0xC3, 0xA9}, units({0x221A, 0x00A9})},          // Mac Roman √©
        {40, {3, 0, 0, 0, 0x8E, 0xDB, 0xA5}, units({0x00E9, 0x20AC, 0x2022})},
        {41, {2, 0, 0, 0, 'A', 0, 'b', 0}, UT_String("Ab")},
        {20, {0, 0, 0, 0}, UT_String()},
    };
    for (const auto& c : cases) {
        Reader r(c.bytes, c.version);
        // The old text must disappear even when the stored string is empty, as in the version 20
        // case.
        UT_String s("previous");
        r.store >> s;
        EXPECT_EQ(s, c.expected) << "version " << c.version;
        EXPECT_EQ(r.file.Remaining(), 0u) << "version " << c.version;
    }
}

// Sends every byte value except F0 and C6 through iconv on its own and compares the single UTF-16
// unit it gives with DB_MacRomanToUnicode.
TEST(StoreEncoding, MacRomanTableAgreesWithTheSystemConverter)
{
    // Naming the byte order keeps iconv from putting a byte-order mark in front, which would break
    // the two-byte length check below.
    iconv_t cd = iconv_open("UTF-16LE", "MACINTOSH");
    if (cd == reinterpret_cast<iconv_t>(-1))
        GTEST_SKIP() << "no MACINTOSH converter";
    int compared = 0;
    for (int byte = 0; byte < 256; ++byte) {
        if (byte == 0xF0)
            continue; // the logo: each converter picks its own private-use unit
        if (byte == 0xC6) {
            // The system converter keeps the older Greek capital delta; we
            // follow the current mapping, the increment sign.
            EXPECT_EQ(DB_MacRomanToUnicode(0xC6), 0x2206);
            continue;
        }
        char in = static_cast<char>(byte);
        unsigned char out[4] = {};
        // iconv moves the pointers and lowers the counts it is given, so all four are set up again
        // for each byte.
        char* inp = &in;
        size_t inLeft = 1;
        char* outp = reinterpret_cast<char*>(out);
        size_t outLeft = sizeof out;
        if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1))
            continue;
        // The table returns one unit per byte, so a result of any other length has nothing to be
        // compared with.
        if (sizeof out - outLeft != 2)
            continue;
        // Joins the two bytes low first, which works whatever the byte order of the machine.
        const unsigned short unit = static_cast<unsigned short>(out[0] | (out[1] << 8));
        EXPECT_EQ(DB_MacRomanToUnicode(static_cast<unsigned char>(byte)), unit) << "byte " << byte;
        ++compared;
    }
    iconv_close(cd);
    // Keeps the test from passing when iconv rejects most bytes. With F0 and C6 handled apart, at
    // most 254 can be compared, so no more than four others may drop out.
    EXPECT_GE(compared, 250);
}

TEST(StoreEncoding, StringNullReaders)
{
    {
        Reader r({'a', 'b', 0, 'c'});
        // The returned array was allocated with new[] and belongs to the caller.
        char* s = r.store.ReadStringNull();
        EXPECT_STREQ(s, "ab");
        delete[] s;
        // The delete[] matters only if the call returns after all; the failed expectation then
        // does not leak as well.
        EXPECT_THROW(delete[] r.store.ReadStringNull(), DB_Exception); // "c" without a NUL
    }
    {
        Reader r({'a', 'b', 'c', 0});
        char buf[3];
        // The three text bytes fill the buffer before the NUL is met, so the result is false and
        // exactly three bytes are consumed. The next call goes on from there, finds the NUL at
        // once and returns true with an empty string.
        EXPECT_FALSE(r.store.ReadStringNull(buf, 3));
        EXPECT_EQ(r.file.GetPos(), 3u);
        EXPECT_TRUE(r.store.ReadStringNull(buf, 3));
        EXPECT_EQ(buf[0], 0);
    }
}

// A stored count has to be checked against the bytes left before memory is reserved for it, or a
// few damaged bytes could ask for gigabytes. For the vector of two ints, 8 bytes are needed and 7
// are left; for the three doubles, 24 are needed and 12 are left.
TEST(StoreEncoding, DamagedCountsThrowBeforeAllocating)
{
    struct Case {
        const char* name;
        Bytes bytes;
        int version;
        std::function<void(CPersistentStore&)> read;
    };
    // The string vector's count is 0x40000000. At four bytes for the smallest string that makes 2
    // to the power 32, which would wrap to 0 in 32-bit arithmetic and look harmless. ReadCount(0)
    // has no element size to measure by, so a fixed cap has to reject its 33,554,432.
    const Case cases[] = {
        {"negative string count", {0xFF, 0xFF, 0xFF, 0xFF}, 64, [](auto& s) { UT_String t; s >> t; }},
        {"huge string count", {0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}, 64, [](auto& s) { UT_String t; s >> t; }},
        {"odd string bytes", {2, 0, 0, 0, 'a', 0, 'b'}, 64, [](auto& s) { UT_String t; s >> t; }},
        {"old string count", {9, 0, 0, 0, 'a'}, 30, [](auto& s) { UT_String t; s >> t; }},
        {"vector<int> count", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}, 64, [](auto& s) { std::vector<int> v; s >> v; }},
        {"vector<int> short by one", {2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0}, 64, [](auto& s) { std::vector<int> v; s >> v; }},
        {"vector<string> count", {0, 0, 0, 0x40, 0, 0, 0, 0}, 64, [](auto& s) { std::vector<UT_String> v; s >> v; }},
        {"vector<double> count", {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 64,
         [](auto& s) { std::vector<double> v; s >> v; }},
        {"map count", {0xFF, 0xFF, 0, 0, 1, 0, 0, 0, 2}, 64, [](auto& s) { std::map<int, char> m; s >> m; }},
        {"dynamic vector count", {5, 0, 0, 0, 0x61, 0xEA}, 64,
         [](auto& s) { std::vector<Leaf*> v; DB_LoadDynamicVector(s, v); }},
        {"ReadCount", {0x10, 0, 0, 0}, 64, [](auto& s) { s.ReadCount(1); }},
        {"unchecked count cap", {0, 0, 0, 2}, 64, [](auto& s) { s.ReadCount(0); }},
        {"truncated int", {1, 2}, 64, [](auto& s) { int i; s >> i; }},
    };
    for (const auto& c : cases) {
        Reader r(c.bytes, c.version);
        EXPECT_THROW(c.read(r.store), DB_Exception) << c.name;
    }
    // The text names the stream.
    Reader r({0xFF, 0xFF, 0xFF, 0xFF});
    UT_String t;
    EXPECT_EQ(messageOf([&] { r.store >> t; }), "Damaged data found while reading <memory file>");
}

// An object gets its index only after its record is complete, so the leaf inside the holder
// becomes 1 and the holder 2. Loading has to number in the same order, or each later reference
// would reach another object. Marker 1 announces a type id and a record, marker 0 a 32-bit index.
TEST(StoreEncoding, SharedObjectsAreWrittenOnceAndNumberedPostOrder)
{
    Leaf leaf;
    leaf.value = 7;
    Holder holder;
    // Covers the three forms of a reference: a full record, a repeat by index, and null.
    holder.leaves = {&leaf, &leaf, nullptr};

    DB_MemFile f;
    CPersistentStore out(&f, true);
    out.StoreRegisteredObj(&holder);
    out.StoreRegisteredObj(&holder);
    out.StoreRegisteredObj(&leaf);
    const Bytes expected = {
        0x01, 0x00, 0x62, 0xEA,     // marker 1, Holder id
        3, 0, 0, 0,                 // three references
        0x01, 0x00, 0x61, 0xEA, 7, 0, 0, 0, // leaf first time: index 1
        0x00, 0x00, 1, 0, 0, 0,     // leaf again
        0x00, 0x00, 0, 0, 0, 0,     // null is index 0
        0x00, 0x00, 2, 0, 0, 0,     // holder again: index 2 (after its leaf)
        0x00, 0x00, 1, 0, 0, 0,     // leaf
    };
    EXPECT_EQ(bytesOf(f), expected);

    CPersistentStore in(&f, true);
    // The three loads mirror the three stores above; only the first creates objects, the others
    // look them up.
    CPersistentObjBase* first = in.LoadRegisteredObj();
    CPersistentObjBase* second = in.LoadRegisteredObj();
    CPersistentObjBase* third = in.LoadRegisteredObj();
    auto* h = dynamic_cast<Holder*>(first);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(second, first);
    ASSERT_EQ(h->leaves.size(), 3u);
    EXPECT_EQ(h->leaves[0], h->leaves[1]);
    EXPECT_EQ(h->leaves[2], nullptr);
    EXPECT_EQ(h->leaves[0]->value, 7);
    EXPECT_EQ(third, h->leaves[0]);
    EXPECT_EQ(h->ownedLeaves.size(), 1u);
    // Also frees the leaf that third points to. The table in the store still holds both old
    // pointers, so nothing may be looked up in it before Rewind.
    delete h;

    // Rewind reads the payload again from scratch, with a fresh table.
    in.Rewind();
    auto* again = dynamic_cast<Holder*>(in.LoadRegisteredObj());
    ASSERT_NE(again, nullptr);
    delete again;
}

TEST(StoreEncoding, ReferencePastTheTableIsNull)
{
    // Two references of six bytes: marker 0 with index 9, though nothing has been loaded, then
    // marker 0 with index 0. Neither throws.
    Reader r({0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(r.store.LoadRegisteredObj(), nullptr);
    EXPECT_EQ(r.store.LoadRegisteredObj(), nullptr);
}

// The table numbers stored and loaded objects separately. Storing the same pointer again returns
// its first index, whereas each load registration adds an entry, so &a gets 1 and then 2. Looking
// up &a on the load side finds the first of these.
TEST(StoreEncoding, IdentityTableOperations)
{
    DB_RegisterObjList t;
    int a, b;
    // Starts at 99 to show that the lookup of null really writes index 0.
    unsigned int index = 99;
    EXPECT_TRUE(t.GetRegisteredIdStore(nullptr, index));
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(t.RegisterStore(&a), 1u);
    EXPECT_EQ(t.RegisterStore(&b), 2u);
    EXPECT_EQ(t.RegisterStore(&a), 1u);
    EXPECT_TRUE(t.IsRegistered(&b));
    EXPECT_EQ(t.RegisterLoad(&a), 1u);
    EXPECT_EQ(t.RegisterLoad(&a), 2u);
    EXPECT_TRUE(t.GetRegisteredIdLoad(&a, index));
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(t.GetRegisteredObj(3), nullptr);
    EXPECT_FALSE(t.ReplaceRegisteredObject(3, &b));
    EXPECT_TRUE(t.ReplaceRegisteredObject(2, &b));
    EXPECT_EQ(t.GetRegisteredObj(2), &b);
    // Clear keeps the null entry, so the load count falls to 1, not 0, and null still counts as
    // registered.
    t.Clear();
    EXPECT_FALSE(t.IsRegistered(&a));
    EXPECT_TRUE(t.IsRegistered(nullptr));
    EXPECT_EQ(t.LoadCount(), 1u);
    EXPECT_EQ(t.GetRegisteredObj(0), nullptr);
}

TEST(StoreEncoding, UnregisteredClassWritesNothing)
{
    Unregistered u;
    Derived d;
    DB_MemFile f;
    CPersistentStore s(&f, true);
    EXPECT_FALSE(s.StoreObject(&u));
    EXPECT_FALSE(d.StoreObject(s)); // the exact class counts, not the base
    EXPECT_EQ(f.GetLength(), 0u);
    // The class is found through typeid on the object, and typeid of a dereferenced null pointer
    // throws std::bad_typeid. Code that catches only DB_Exception will not catch this.
    EXPECT_THROW(s.StoreObject(nullptr), std::bad_typeid);

    // As a shared object it would leave a marker with no record: refused.
    EXPECT_THROW(s.StoreRegisteredObj(&u), DB_Exception);
    // The refusal has to come before the marker is written, so that the file stays usable after
    // the exception.
    EXPECT_EQ(f.GetLength(), 0u);
}

TEST(StoreEncoding, UnknownIdSkipsTenBytesAndThrows)
{
    // Id 14 belongs to no class. Twelve bytes follow it and ten are skipped, so the position ends
    // at 2 + 10 = 12 with two bytes unread.
    Bytes bytes = {14, 0};
    for (int i = 0; i < 12; ++i)
        bytes.push_back(static_cast<unsigned char>(i));
    Reader r(bytes);
    EXPECT_EQ(messageOf([&] { delete r.store.LoadDynamic(); }),
              "Unexpected data found while reading <memory file>");
    EXPECT_EQ(r.file.GetPos(), 12u);
}

TEST(StoreEncoding, LoadObjectOfTheWrongClassThrowsWithoutLoading)
{
    const Bytes bytes = encode([](auto& s) {
        Leaf l;
        l.value = 4;
        s.StoreObject(&l);
    });
    Reader r(bytes);
    Holder h;
    EXPECT_EQ(messageOf([&] { h.LoadObject(r.store); }), "Unexpected data found while reading <memory file>");
    EXPECT_TRUE(h.leaves.empty());
    // Only the id was consumed: the class is compared before Load runs, which leaves both the
    // holder and the record's data untouched.
    EXPECT_EQ(r.file.GetPos(), 2u);

    Reader ok(bytes);
    Leaf l;
    l.LoadObject(ok.store);
    EXPECT_EQ(l.value, 4);
}

TEST(StoreEncoding, FailingLoadDynamicDeletesTheNewObject)
{
    // The stored record itself is sound, so the exception can come only from Failing::Load, after
    // the object has been created.
    const Bytes bytes = encode([](auto& s) {
        Failing f;
        s.StoreObject(&f);
    });
    Reader r(bytes);
    EXPECT_THROW(delete r.store.LoadDynamic(), DB_Exception); // LeakSanitizer checks the rest
}

TEST(StoreEncoding, DynamicVectorDeletesStrayObjects)
{
    Leaf a;
    a.value = 1;
    DB_MemFile m;
    m.Write("q", 1);
    // Both pointers refer to stack objects, so storing must not take ownership of them.
    std::vector<CPersistentObjBase*> mixed = {&a, &m};
    const Bytes bytes = encode([&](auto& s) { DB_StoreDynamicVector(s, mixed); });

    Reader r(bytes);
    std::vector<Leaf*> leaves;
    // The record of the other class still has to be read in full, or the stream would be out of
    // step for whatever follows. Its slot stays as nullptr, which keeps the size at 2.
    DB_LoadDynamicVector(r.store, leaves);
    ASSERT_EQ(leaves.size(), 2u);
    ASSERT_NE(leaves[0], nullptr);
    EXPECT_EQ(leaves[0]->value, 1);
    EXPECT_EQ(leaves[1], nullptr); // the memory file was read and deleted
    delete leaves[0];

    Reader single(encode([&](auto& s) { s.StoreObject(&m); }));
    EXPECT_EQ(single.store.LoadDynamicAs<Leaf>(), nullptr);
}

// A store built from another takes over the stream, version, stream flag, sibling flag and colour
// context. The rewrite flag, bitmap paths, warnings and identity table start empty, so objects
// shared through the sub-store are numbered afresh.
TEST(StoreEncoding, SubStoreSharesStreamButNotTheTable)
{
    DB_MemFile f;
    CPersistentStore parent(&f, true);
    parent.SetFileVersion(50);
    parent.SetSiblingDocument(true);
    parent.SetRewriteAll(true);
    int palettes = 0;
    // The address of a local int merely serves as a recognisable pointer; the test compares it and
    // never reads through it.
    parent.SetColorContext(reinterpret_cast<CM_PaletteList*>(&palettes), 12);
    parent.AddBitmapPathToList("cache", "proj");
    parent.AddLoadWarning("w");
    Leaf leaf;
    parent.StoreRegisteredObj(&leaf);

    CPersistentStore sub(parent);
    EXPECT_EQ(sub.GetStream(), &f);
    EXPECT_EQ(sub.GetFileVersion(), 50);
    EXPECT_TRUE(sub.IsStream1File());
    EXPECT_TRUE(sub.IsSiblingDocument());
    EXPECT_FALSE(sub.IsRewriteAll());
    EXPECT_EQ(sub.GetPalettes(), reinterpret_cast<CM_PaletteList*>(&palettes));
    EXPECT_EQ(sub.GetDopeSheetId(), 12);
    EXPECT_TRUE(sub.GetBitmapPathList().empty());
    EXPECT_TRUE(sub.GetLoadWarnings().empty());
    EXPECT_FALSE(sub.IsRegistered(&leaf));

    // Without a stream the sub-store falls back to the defaults: version 64 rather than the
    // parent's 40, and no stream flag. Building it is allowed, and only the write throws.
    CPersistentStore noStream(nullptr, true);
    noStream.SetFileVersion(40);
    CPersistentStore subOfNone(noStream);
    EXPECT_EQ(subOfNone.GetFileVersion(), 64);
    EXPECT_FALSE(subOfNone.IsStream1File());
    EXPECT_EQ(subOfNone.GetStreamName(), UT_String());
    EXPECT_THROW(subOfNone << 1, DB_Exception);
}

TEST(StoreEncoding, ContextDefaultsAndBitmapPaths)
{
    DB_MemFile f;
    CPersistentStore s(&f);
    EXPECT_EQ(s.GetFileVersion(), 64);
    EXPECT_FALSE(s.IsStream1File());
    EXPECT_EQ(s.GetPalettes(), nullptr);
    EXPECT_EQ(s.GetDopeSheetId(), -1);
    EXPECT_FALSE(s.IsSystem());
    s.SetSystem(true);
    EXPECT_TRUE(s.IsSystem());
    int p1 = 0;
    // Returns the palettes that were set before, so a caller can put them back later; the first
    // call therefore gives nullptr.
    EXPECT_EQ(s.SetColorContext(reinterpret_cast<CM_PaletteList*>(&p1), 3), nullptr);
    EXPECT_EQ(s.SetColorContext(nullptr, -1), reinterpret_cast<CM_PaletteList*>(&p1));

    s.AddBitmapPathToList("a", "1");
    s.AddBitmapPathToList("a", "2"); // replaces
    s.AddBitmapPathToList(std::map<UT_String, UT_String>{{"a", "3"}, {"b", "4"}}); // keeps a
    EXPECT_EQ(s.GetBitmapPathList(), (std::map<UT_String, UT_String>{{"a", "2"}, {"b", "4"}}));
    EXPECT_EQ(s.GetStreamName(), "<memory file>");
}

TEST(StoreEncoding, ReadsThroughABufferFile)
{
    const Bytes bytes = encode([](auto& s) { s << UT_String("template") << 42; });
    unsigned char* copy = new unsigned char[bytes.size()];
    std::memcpy(copy, bytes.data(), bytes.size());
    // The file works directly on this heap array, and the test does not free it after handing it
    // over with true.
    DB_BufferFile f(copy, static_cast<unsigned int>(bytes.size()), true);
    CPersistentStore s(&f);
    UT_String text;
    int n = 0;
    s >> text >> n;
    EXPECT_EQ(text, "template");
    EXPECT_EQ(n, 42);
    // All bytes are used up, so a further read throws instead of leaving the old value in n
    // unnoticed.
    EXPECT_THROW(s >> n, DB_Exception);
}

// Every prefix of a valid payload, and every single-byte change of it, must
// either load or throw DB_Exception: never crash, never leak.
TEST(StoreEncoding, TruncatedAndCorruptedPayloadsNeverCrash)
{
    Leaf leaf;
    leaf.value = 9;
    Holder holder;
    // The repeated leaf puts both a full record and an index reference into the payload, so the
    // changed bytes hit markers, ids, counts and indices.
    holder.leaves = {&leaf, &leaf};
    const Bytes good = encode([&](auto& s) {
        s.StoreRegisteredObj(&holder);
        s << UT_String("name") << std::vector<int>{1, 2, 3} << std::map<int, UT_String>{{1, "x"}};
    });
    // Only DB_Exception is caught. Any other type, such as std::bad_alloc from an unchecked count,
    // escapes and fails the test.
    auto attempt = [](const Bytes& bytes) {
        Reader r(bytes);
        try {
            // Deleted at once, because the reads below may throw and would otherwise leak the
            // object.
            delete r.store.LoadRegisteredObj();
            UT_String s;
            std::vector<int> v;
            std::map<int, UT_String> m;
            r.store >> s >> v >> m;
        } catch (const DB_Exception&) {
        }
    };
    // Runs from the empty file to one byte short of the full payload.
    for (size_t n = 0; n < good.size(); ++n)
        attempt(Bytes(good.begin(), good.begin() + n));
    for (size_t i = 0; i < good.size(); ++i) {
        // These values turn counts into zero, small, very large or negative ones, depending on the
        // byte they hit. Where the byte already has the value, the payload is simply loaded
        // unchanged.
        for (unsigned char value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            Bytes bad = good;
            bad[i] = value;
            attempt(bad);
        }
    }
}

} // namespace
