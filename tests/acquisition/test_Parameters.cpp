// Parameter sets: the index rules every producer relies on, kinds and
// conversions, byte blocks and copies, and the stream: round trips, a stream
// written by hand byte by byte, an independent reader (python's struct), and
// damaged bytes that must give an empty set.
#include "acquisition/IMA_ParametersImpl.h"

#include "support/TempDir.h"
#include "support/RunQueueClock.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Reads the elements through getInteger, so one of another kind comes out converted, and a key
// that is absent gives an empty vector.
std::vector<long long> Integers(const IMA_Parameters& p, const char* key)
{
    std::vector<long long> out;
    for (unsigned i = 0; i < p.getVectorSize(key); ++i)
        out.push_back(p.getInteger(key, i));
    return out;
}

// A null pointer and an empty text stay different in a comparison, and a null never reaches
// std::string. The result is a copy, so it outlasts the buffer getString returned.
std::string Text(const char* s) { return s ? std::string(s) : std::string("<null>"); }

// Loads bytes into a set that already holds a value. An empty set afterwards therefore proves that
// load cleared it, not merely that load added nothing.
std::unique_ptr<IMA_ParametersImpl> Loaded(const QByteArray& bytes)
{
    auto p = std::make_unique<IMA_ParametersImpl>();
    p->setInteger("stale", 1, 0); // load replaces what was there
    p->load(bytes.constData(), static_cast<unsigned long long>(bytes.size()));
    return p;
}

// A set holding every kind the setters make, vectors of each, and blocks.
void FillEveryKind(IMA_ParametersImpl& p)
{
    p.setInteger("max_depth", -24, 0);
    // A 64-bit value with all bits set does not survive a trip through double, which would round
    // it up to 2^64.
    p.setUInteger("max_width_px", 0xffffffffffffffffull, 0);
    p.setDouble("max_fps", 29.97, 0);
    p.setString("deviceName", "Caméra \xe2\x82\xac", 0);
    p.setString("resolution_scale", "", 0);
    p.setUIntegerPair("size_px", {640, 480}, 0);
    // The first append on a fresh key stores a single value, the second turns it into a vector,
    // the third extends that vector.
    for (double r : {75.0, 150.0, 300.5})
        p.setDouble("resolutions", r, IMA_APPEND);
    for (const char* s : {"Flatbed", "Feeder"})
        p.setString("sources", s, IMA_APPEND);
    // The width 1ull << 40 needs more than 32 bits: cut down to 32 it would come back as 0.
    p.setUIntegerPair("sizes_px", {320, 240}, IMA_APPEND);
    p.setUIntegerPair("sizes_px", {1ull << 40, 7}, IMA_APPEND);
    p.setInteger("mixed", 5, 0);
    p.setString("mixed", "five", IMA_APPEND);
    // setValue takes kinds the typed setters used above do not make, here a bool and a string
    // list.
    p.setValue(QString("flag"), QVariant(true), 0);
    p.setValue(QString("names"), QVariant(QStringList{"a", "b"}), 0);
    const char bytes[] = {1, 2, 3};
    // Puts two things into the set: the bytes, and a marker value under the same key. The marker
    // shows in values() and in the saved stream; the bytes do not.
    p.setBinaryData("thumbnail", bytes, 3, 0);
}

// ---- Index rules -------------------------------------------------------------

TEST(AcquisitionParameters, IndexRulesBuildAndReplaceVectors)
{
    IMA_ParametersImpl p;
    p.setInteger("resolutions", 5, 3); // any index on a fresh key: one value
    EXPECT_EQ(p.getVectorSize("resolutions"), 1u);
    EXPECT_EQ(p.getInteger("resolutions", 0), 5);
    // Reading past the end yields 0 instead of failing.
    EXPECT_EQ(p.getInteger("resolutions", 1), 0);

    // The steps run on one set, each starting from the vector the step before it left, so their
    // order matters. Index 10 on {7, 6} puts the 8 at position 2: no gap is filled up to the index
    // asked for.
    struct Step {
        long long value;
        unsigned index;
        std::vector<long long> after;
    } steps[] = {
        {6, 1, {5, 6}},         // index above 0 on one value: it becomes a vector
        {7, 0, {7, 6}},         // inside the vector: replaced
        {8, 10, {7, 6, 8}},     // past the end: appended
        {9, IMA_APPEND, {7, 6, 8, 9}},
        {4, 2, {7, 6, 4, 9}},
    };
    for (const Step& s : steps) {
        p.setInteger("resolutions", s.value, s.index);
        EXPECT_EQ(Integers(p, "resolutions"), s.after) << "after " << s.value << " at " << s.index;
    }

    // A list built with the appending index alone.
    IMA_ParametersImpl list;
    for (const char* name : {"deviceID", "deviceName", "deviceType"})
        list.setString("properties", name, IMA_APPEND);
    ASSERT_EQ(list.getVectorSize("properties"), 3u);
    EXPECT_EQ(Text(list.getString("properties", 0)), "deviceID");
    EXPECT_EQ(Text(list.getString("properties", 2)), "deviceType");
    // Past the end a text reads as null, which Text would show apart from an empty one.
    EXPECT_EQ(list.getString("properties", 3), nullptr);
    EXPECT_EQ(list.getVectorSize("missing"), 0u);
}

TEST(AcquisitionParameters, NullTextsStoreNothingNewAndClearAnEntry)
{
    IMA_ParametersImpl p;
    p.setString("source", nullptr, 0);
    EXPECT_EQ(p.getVectorSize("source"), 0u);
    EXPECT_EQ(p.parameterType("source", 0), IMA_TYPE_NONE);
    // A size of 0 is not enough here, since a key holding a null entry also has size 0. Only the
    // empty map shows that no entry was made.
    EXPECT_TRUE(p.values().isEmpty());
    // A fresh key accepts any index for its first value, but not when the text is null.
    p.setStringW("source", nullptr, 5);
    EXPECT_TRUE(p.values().isEmpty());

    // On an existing key, index 0 makes the entry null; a null never appends.
    p.setString("source", "Flatbed", 0);
    p.setString("source", nullptr, 0);
    EXPECT_EQ(p.getString("source", 0), nullptr);
    // The entry counts as no value once it is null, although its key was set before.
    EXPECT_EQ(p.getVectorSize("source"), 0u);
    p.setString("sources", "Flatbed", 0);
    p.setString("sources", "Feeder", IMA_APPEND);
    p.setString("sources", nullptr, IMA_APPEND);
    EXPECT_EQ(p.getVectorSize("sources"), 2u);

    // An empty text is a text.
    p.setString("scale", "", 0);
    EXPECT_EQ(p.getVectorSize("scale"), 1u);
    EXPECT_EQ(Text(p.getString("scale", 0)), "");
    const unsigned short empty[] = {0};
    p.setStringW("scaleW", empty, 0);
    // The pointer is dereferenced next, so a null has to end the test here.
    ASSERT_NE(p.getStringW("scaleW", 0), nullptr);
    EXPECT_EQ(p.getStringW("scaleW", 0)[0], 0);

    // Null keys are no keys.
    p.setInteger(nullptr, 3, 0);
    // If a null key were taken for some ordinary key, the 3 written above would be read back here.
    EXPECT_EQ(p.getInteger(nullptr, 0), 0);
    EXPECT_EQ(p.getVectorSize(nullptr), 0u);
    EXPECT_EQ(p.parameterType(nullptr, 0), IMA_TYPE_NONE);
}

TEST(AcquisitionParameters, StringListsFollowTheSameRules)
{
    IMA_ParametersImpl p;
    // The values are held as a QStringList, not as a list of variants, and the index rules have to
    // hold for that form too.
    p.setValue(QString("sources"), QVariant(QStringList{"Flatbed", "Feeder"}), 0);
    EXPECT_EQ(p.parameterType("sources", 1), IMA_TYPE_STRING);
    EXPECT_EQ(p.parameterType("sources", 2), IMA_TYPE_NONE);
    p.setInteger("sources", 42, 1);            // converted to its text
    p.setString("sources", "Film", IMA_APPEND);
    ASSERT_EQ(p.getVectorSize("sources"), 3u);
    EXPECT_EQ(Text(p.getString("sources", 1)), "42");
    EXPECT_EQ(Text(p.getString("sources", 2)), "Film");
    // Neither the integer nor the append may turn the string list into a general list; that is why
    // 42 had to become text.
    EXPECT_EQ(p.getValue(QString("sources")).typeId(), QMetaType::QStringList);
}

// ---- Kinds and conversions -----------------------------------------------------

TEST(AcquisitionParameters, KindsAndConversionsTable)
{
    IMA_ParametersImpl p;
    p.setString("text", "2.5", 0);
    p.setString("word", "Flatbed", 0);
    p.setInteger("signed", 42, 0);
    p.setUInteger("unsigned", 0xffffffffffffffffull, 0);
    p.setDouble("double", 2.5, 0);
    // Neither this value nor the NaN below fits a 64-bit integer, and C++ leaves such a cast
    // undefined. The table expects both to read as 0 when asked for as integers.
    p.setDouble("huge", 1e300, 0);
    p.setDouble("nan", std::nan(""), 0);
    p.setUIntegerPair("pair", {640, 480}, 0);
    p.setValue(QString("truth"), QVariant(true), 0);
    // Has the first key of a pair but not the second, so it must not pass for a pair with a zero
    // height.
    p.setValue(QString("half"), QVariant(QVariantMap{{"pair_first", 3}}), 0);

    // One key per row, read through every getter. IMA_TYPE_NONE does not mean that nothing is
    // stored: the bool has no kind of its own, yet converts to 1 and "true". A null asText stands
    // for a null from getString. The text "2.5" reads as 2.5 when asked for as a double but as 0
    // when asked for as an integer, since it is not a whole number.
    struct Row {
        const char* key;
        int type;
        long long asInteger;
        unsigned long long asUnsigned;
        double asDouble;
        const char* asText;
    } rows[] = {
        {"text", IMA_TYPE_STRING, 0, 0, 2.5, "2.5"},
        {"word", IMA_TYPE_STRING, 0, 0, 0.0, "Flatbed"},
        {"signed", IMA_TYPE_INTEGER, 42, 42, 42.0, "42"},
        // An unsigned value with all bits set reads as -1: how a refusal reads.
        {"unsigned", IMA_TYPE_UINTEGER, -1, 0xffffffffffffffffull, 18446744073709551615.0, "18446744073709551615"},
        {"double", IMA_TYPE_DOUBLE, 3, 3, 2.5, "2.5"}, // rounded half away from zero
        {"huge", IMA_TYPE_DOUBLE, 0, 0, 1e300, "1e+300"},
        {"nan", IMA_TYPE_DOUBLE, 0, 0, std::nan(""), "nan"},
        {"pair", IMA_TYPE_NONE, 0, 0, 0.0, nullptr},
        {"truth", IMA_TYPE_NONE, 1, 1, 1.0, "true"},
        {"half", IMA_TYPE_NONE, 0, 0, 0.0, nullptr},
        {"missing", IMA_TYPE_NONE, 0, 0, 0.0, nullptr},
    };
    for (const Row& r : rows) {
        // Adds the key to the message of a failure inside the loop, which would otherwise not tell
        // the rows apart.
        SCOPED_TRACE(r.key);
        EXPECT_EQ(p.parameterType(r.key, 0), r.type);
        EXPECT_EQ(p.parameterType(r.key, 1), IMA_TYPE_NONE); // above 0 on one value
        EXPECT_EQ(p.getInteger(r.key, 0), r.asInteger);
        EXPECT_EQ(p.getUInteger(r.key, 0), r.asUnsigned);
        // A NaN is unequal even to itself, so EXPECT_EQ could not pass for that row.
        if (std::isnan(r.asDouble))
            EXPECT_TRUE(std::isnan(p.getDouble(r.key, 0)));
        else
            EXPECT_EQ(p.getDouble(r.key, 0), r.asDouble);
        // Both sides go through Text, so an expected null is compared as "<null>" and not by
        // address.
        EXPECT_EQ(Text(p.getString(r.key, 0)), Text(r.asText));
        // The one value is found at index 0 alone; it does not repeat for higher indexes.
        EXPECT_EQ(p.getInteger(r.key, 1), 0);
    }

    // A pair reads back whole; a plain integer or half a pair reads as zeros.
    EXPECT_EQ(p.getUIntegerPair("pair", 0), IMASizePair(640, 480));
    EXPECT_EQ(p.getUIntegerPair("signed", 0), IMASizePair(0, 0));
    EXPECT_EQ(p.getUIntegerPair("half", 0), IMASizePair(0, 0));
    EXPECT_EQ(p.getUIntegerPair("pair", 1), IMASizePair(0, 0));

    // Element kinds of a mixed vector.
    p.setInteger("mixed", -5, 0);
    p.setUInteger("mixed", 5, IMA_APPEND);
    p.setDouble("mixed", 0.5, IMA_APPEND);
    p.setString("mixed", "x", IMA_APPEND);
    p.setUIntegerPair("mixed", {1, 2}, IMA_APPEND);
    // Index 4 holds the pair and index 5 lies past the end, yet both report IMA_TYPE_NONE. The
    // kind alone cannot tell them apart; getUIntegerPair can.
    const int kinds[] = {IMA_TYPE_INTEGER, IMA_TYPE_UINTEGER, IMA_TYPE_DOUBLE, IMA_TYPE_STRING, IMA_TYPE_NONE,
                         IMA_TYPE_NONE};
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(p.parameterType("mixed", i), kinds[i]) << i;
    EXPECT_EQ(p.getUIntegerPair("mixed", 4), IMASizePair(1, 2));
}

TEST(AcquisitionParameters, TextsInBothEncodingsAndTheirBuffers)
{
    IMA_ParametersImpl p;
    const char* utf8 = "Kam\xc3\xa9ra \xf0\x9f\x93\xb7"; // a character outside the 16-bit plane
    p.setString("deviceName", utf8, 0);
    const unsigned short* w = p.getStringW("deviceName", 0);
    ASSERT_NE(w, nullptr);
    // No length is passed, so fromUtf16 reads up to a zero unit: the text from getStringW has to
    // end with one.
    const QString wide = QString::fromUtf16(reinterpret_cast<const char16_t*>(w));
    EXPECT_EQ(wide, QString::fromUtf8(utf8));
    EXPECT_EQ(wide.size(), 9); // seven units and a surrogate pair

    // The pointer handed in came from this same set, so setting a text must cope with input that
    // lies in the set's own memory.
    p.setStringW("copy", w, 0);
    EXPECT_EQ(Text(p.getString("copy", 0)), utf8);
    EXPECT_EQ(p.getStringW("missing", 0), nullptr);
    p.setInteger("n", 42, 0);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(p.getStringW("n", 0))), "42");

    // The text stays until the next getString on the same set.
    const char* first = p.getString("deviceName", 0);
    EXPECT_EQ(Text(first), utf8);
    IMA_ParametersImpl other;
    other.setString("x", "other", 0);
    (void)other.getString("x", 0);
    // With one buffer shared between sets, first would now read "other".
    EXPECT_EQ(Text(first), utf8);
}

// ---- Byte blocks and copies ----------------------------------------------------

TEST(AcquisitionParameters, BlocksAreFoundByExactKeyAndIndex)
{
    IMA_ParametersImpl p;
    const unsigned char bytes[] = {9, 8, 7, 6};
    // The append index plays two parts: for the marker it follows the vector rules and makes a
    // single value, for the block it is part of the exact name under which the bytes are found.
    p.setBinaryData("thumbnail", bytes, sizeof bytes, IMA_APPEND);
    // The marker went in as a single value, so it is read at 0 ...
    EXPECT_EQ(p.getVectorSize("thumbnail"), 1u);
    EXPECT_EQ(p.getValue("thumbnail", 0).typeId(), QMetaType::QByteArray);
    // ... but the block is found only at the index it was stored with.
    unsigned long long size = 99;
    EXPECT_EQ(p.getBinaryData("thumbnail", &size, 0), nullptr);
    // The size started at 99, so the 0 proves that a miss writes the size and does not leave the
    // caller's old number.
    EXPECT_EQ(size, 0u);
    const void* found = p.getBinaryData("thumbnail", &size, IMA_APPEND);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(size, sizeof bytes);
    EXPECT_EQ(std::memcmp(found, bytes, sizeof bytes), 0);
    EXPECT_NE(found, static_cast<const void*>(bytes)); // a copy
    // The size pointer is optional.
    EXPECT_NE(p.getBinaryData("thumbnail", nullptr, IMA_APPEND), nullptr);

    // A block made to be filled; an empty block still has an address.
    auto* filled = static_cast<unsigned char*>(p.createBinaryData("frame", 16, 0));
    // The caller writes straight into the set's own memory through this pointer; no second call is
    // needed to hand the bytes over, as the read of the last byte, index 15, shows.
    ASSERT_NE(filled, nullptr);
    std::memset(filled, 0x5a, 16);
    EXPECT_EQ(static_cast<const unsigned char*>(p.getBinaryData("frame", &size, 0))[15], 0x5a);
    // Null is kept for failures and misses. A size of 0 fits both an empty block and a missing
    // one, so the pointer is what tells them apart.
    EXPECT_NE(p.createBinaryData("empty", 0, 0), nullptr);
    EXPECT_NE(p.getBinaryData("empty", &size, 0), nullptr);
    EXPECT_EQ(size, 0u);

    // What cannot be stored leaves no trace: no block, no marker.
    EXPECT_EQ(p.createBinaryData("toolarge", IMA_ParametersImpl::kMaxBlockSize + 1, 0), nullptr);
    // Bytes that are null while the size says 8: there is nothing to copy.
    p.setBinaryData("nobytes", nullptr, 8, 0);
    EXPECT_EQ(p.getVectorSize("toolarge"), 0u);
    EXPECT_EQ(p.getVectorSize("nobytes"), 0u);
    EXPECT_EQ(p.getBinaryData("nobytes", &size, 0), nullptr);
}

TEST(AcquisitionParameters, ClonesKeepValuesAndShareOrDropBlocks)
{
    IMA_ParametersImpl p;
    FillEveryKind(p);
    // Has to match the thumbnail bytes FillEveryKind stores, because the clone's block is compared
    // with it further down.
    const unsigned char first[] = {1, 2, 3};

    // The argument asks for the blocks to be dropped: false keeps them, true leaves them out.
    // clone hands over a raw pointer that the caller must delete.
    std::unique_ptr<IMA_Parameters> withBlocks(p.clone(false));
    std::unique_ptr<IMA_Parameters> withoutBlocks(p.clone(true));
    // clone returns the interface, while values() is called on the implementation, hence the cast.
    const auto& with = static_cast<IMA_ParametersImpl&>(*withBlocks);
    const auto& without = static_cast<IMA_ParametersImpl&>(*withoutBlocks);
    EXPECT_EQ(with.values(), p.values());
    EXPECT_EQ(without.values(), p.values()); // markers remain
    unsigned long long size = 0;
    EXPECT_EQ(without.getBinaryData("thumbnail", &size, 0), nullptr);
    ASSERT_NE(with.getBinaryData("thumbnail", &size, 0), nullptr);
    // Shared, not copied.
    EXPECT_EQ(with.getBinaryData("thumbnail", nullptr, 0), p.getBinaryData("thumbnail", nullptr, 0));

    // Replacing the block in the original leaves the clone's bytes as they were.
    const unsigned char second[] = {4, 5, 6, 7};
    // Has to install a new block instead of writing into the old one: the clone shares that memory
    // and would see 4, 5, 6 in place of 1, 2, 3.
    p.setBinaryData("thumbnail", second, sizeof second, 0);
    const void* cloneBytes = with.getBinaryData("thumbnail", &size, 0);
    ASSERT_EQ(size, sizeof first);
    EXPECT_EQ(std::memcmp(cloneBytes, first, sizeof first), 0);
    // This call also sets size, which the next line checks, so the two must stay in this order.
    EXPECT_EQ(std::memcmp(p.getBinaryData("thumbnail", &size, 0), second, sizeof second), 0);
    EXPECT_EQ(size, sizeof second);

    // The copies are independent: changing one leaves the other.
    withBlocks->setInteger("max_depth", 8, 0);
    EXPECT_EQ(p.getInteger("max_depth", 0), -24);
    // The original's blocks outlive it in the clone.
    {
        auto temp = std::make_unique<IMA_ParametersImpl>();
        temp->setBinaryData("b", first, 3, 0);
        std::unique_ptr<IMA_Parameters> kept(temp->clone(false));
        // The original goes before the clone's block is read, so the bytes must be held jointly
        // and not owned by the set that first stored them.
        temp.reset();
        EXPECT_EQ(std::memcmp(kept->getBinaryData("b", &size, 0), first, 3), 0);
    }
}

TEST(AcquisitionParameters, NoPlatformObjectsHere)
{
    IMA_ParametersImpl p;
    p.setString("deviceName", "x", 0);
    // A text is stored under the key, so the null comes from the platform getter itself and not
    // from a missing entry.
    EXPECT_EQ(p.getNSString("deviceName", 0), nullptr);
    EXPECT_EQ(p.getNSObject("deviceName"), nullptr);
}

// ---- The stream ----------------------------------------------------------------

QByteArray Saved(const IMA_Parameters& p)
{
    // Copies the bytes as soon as save returns them, so the result does not depend on how long the
    // set keeps its buffer. That also makes it usable on a temporary set.
    unsigned long long size = 0;
    const void* bytes = p.save(size);
    return QByteArray(static_cast<const char*>(bytes), qsizetype(size));
}

TEST(AcquisitionParameterStream, SaveAndLoadGiveTheSameValuesWithoutBlocks)
{
    IMA_ParametersImpl p;
    FillEveryKind(p);
    // Kinds of number the typed setters do not make, a character, an invalid variant and a null
    // byte array, all inside one list, so the stream has to carry a kind for each element.
    p.setValue(QString("kinds"), QVariant(QVariantList{QVariant(int(-3)), QVariant(uint(3)), QVariant::fromValue(short(-2)),
                                                        QVariant::fromValue(ushort(2)), QVariant::fromValue(float(0.5f)),
                                                        QVariant::fromValue(QChar(u'é')), QVariant::fromValue(long(-9)),
                                                        QVariant::fromValue(static_cast<unsigned long>(9)),
                                                        QVariant::fromValue(uchar(200)), QVariant::fromValue(char(-7)),
                                                        QVariant(), QVariant(QByteArray())}),
               0);
    const QByteArray bytes = Saved(p);
    // The length at the front counts the whole stream.
    ASSERT_GE(bytes.size(), 8);
    long long length = 0;
    // Big-endian: the first byte ends up highest, as each round moves the earlier ones up by eight
    // bits.
    for (int i = 0; i < 8; ++i)
        length = (length << 8) | static_cast<unsigned char>(bytes[i]);
    EXPECT_EQ(length, bytes.size());

    auto loaded = Loaded(bytes);
    EXPECT_EQ(loaded->values(), p.values());
    // QVariant compares numbers across types, so equal values could still hide an integer that
    // came back in another width. The type ids are compared for that reason; elements inside lists
    // are covered by the byte comparison further down.
    for (const QString& key : p.values().keys())
        EXPECT_EQ(loaded->values().value(key).typeId(), p.values().value(key).typeId()) << key.toStdString();
    EXPECT_EQ(loaded->getBinaryData("thumbnail", nullptr, 0), nullptr);
    EXPECT_EQ(loaded->getVectorSize("thumbnail"), 1u); // the marker travels
    EXPECT_EQ(loaded->getUIntegerPair("sizes_px", 1), IMASizePair(1ull << 40, 7));
    EXPECT_EQ(loaded->getDouble("resolutions", 2), 300.5);
    EXPECT_EQ(loaded->getUInteger("max_width_px", 0), 0xffffffffffffffffull);
    EXPECT_EQ(Text(loaded->getString("deviceName", 0)), "Caméra \xe2\x82\xac");
    // Saved again: the same bytes.
    EXPECT_EQ(Saved(*loaded), bytes);

    // Block entries of the loading set stay; an empty set saves to a map of none.
    IMA_ParametersImpl withBlock;
    // load replaces the values but does not touch blocks, so this one is still found by its key
    // and index.
    withBlock.setBinaryData("kept", "ab", 2, 0);
    withBlock.load(bytes.constData(), static_cast<unsigned long long>(bytes.size()));
    EXPECT_NE(withBlock.getBinaryData("kept", nullptr, 0), nullptr);
    // 17 bytes, hex 11: eight for the length itself, four for the map's type number 8, one for the
    // null flag, four for a count of 0.
    EXPECT_EQ(Saved(IMA_ParametersImpl()).toHex().toStdString(), "0000000000000011000000080000000000");
}

// Big-endian pieces of a hand-written stream.
struct Bytes {
    // The body alone. stream() puts the length in front, so the calls that build it need not know
    // the final size.
    QByteArray b;
    Bytes& u8(unsigned v) { b.append(char(v)); return *this; }
    Bytes& u32(unsigned long v) { for (int s = 24; s >= 0; s -= 8) b.append(char((v >> s) & 0xff)); return *this; }
    Bytes& u64(unsigned long long v) { for (int s = 56; s >= 0; s -= 8) b.append(char((v >> s) & 0xff)); return *this; }
    // The number in front counts bytes, not characters, and each 16-bit unit follows with its high
    // byte first. "k" becomes 00 00 00 02 00 6b.
    Bytes& str(const QString& s) { u32(s.size() * 2); for (QChar c : s) { u8(c.unicode() >> 8); u8(c.unicode() & 0xff); } return *this; }
    // The head of a value: its type number in four bytes and a null flag of 0. The value itself
    // has to be added right after it.
    Bytes& variant(unsigned type) { return u32(type).u8(0); }
    // The length in front.
    QByteArray stream() const { Bytes s; s.u64(8 + b.size()); return s.b + b; }
};

TEST(AcquisitionParameterStream, AStreamWrittenByHandLoads)
{
    Bytes m;
    m.variant(8).u32(4);                                  // a map of four
    m.str("deviceID").variant(10).str("cam-1");           // string
    m.str("max_fps").variant(6).u64(0x403e000000000000);  // double 30.0
    m.str("max_depth").variant(4).u64(0xffffffffffffffe8ull); // int64 -24
    m.str("sizes_px").variant(9).u32(2);                  // list of two pairs
    // A pair travels as a map of two unsigned 64-bit values under the keys pair_first and
    // pair_second, the same shape the set uses for it in memory.
    for (auto [w, h] : {std::pair{640ull, 480ull}, std::pair{1920ull, 1080ull}})
        m.variant(8).u32(2).str("pair_first").variant(5).u64(w).str("pair_second").variant(5).u64(h);
    auto p = Loaded(m.stream());
    // Exactly four also means that the value Loaded stored beforehand is gone.
    EXPECT_EQ(p->values().size(), 4);
    EXPECT_EQ(Text(p->getString("deviceID", 0)), "cam-1");
    EXPECT_EQ(p->getDouble("max_fps", 0), 30.0);
    EXPECT_EQ(p->getInteger("max_depth", 0), -24);
    EXPECT_EQ(p->parameterType("max_depth", 0), IMA_TYPE_INTEGER);
    EXPECT_EQ(p->getVectorSize("sizes_px"), 2u);
    EXPECT_EQ(p->getUIntegerPair("sizes_px", 1), IMASizePair(1920, 1080));

    // Bytes after the stated length belong to someone else.
    QByteArray longer = m.stream() + QByteArray("trailing");
    // Eight extra bytes follow, but the length in front still ends the stream before them, so they
    // must change nothing.
    EXPECT_EQ(Loaded(longer)->values(), p->values());
}

// The tag keeps kinds apart that JSON would merge: a signed and an unsigned 3 would otherwise
// compare equal.
QJsonValue Tagged(const char* kind, const QJsonValue& v) { return QJsonObject{{"t", kind}, {"v", v}}; }

// The python reader's JSON form of a value.
QJsonValue AsJson(const QVariant& v)
{
    // Integers are written as text because a JSON number is commonly held as a double, exact only
    // up to 2^53; max_width_px would lose digits. Lists and maps call this function again for each
    // element.
    switch (v.typeId()) {
    case QMetaType::LongLong: return Tagged("i64", QString::number(v.toLongLong()));
    case QMetaType::ULongLong: return Tagged("u64", QString::number(v.toULongLong()));
    case QMetaType::Int: return Tagged("i32", QString::number(v.toInt()));
    case QMetaType::UInt: return Tagged("u32", QString::number(v.toUInt()));
    case QMetaType::Bool: return Tagged("bool", v.toBool());
    case QMetaType::Double: return Tagged("f64", v.toDouble());
    // A null text becomes JSON null, so it stays different from an empty one.
    case QMetaType::QString: return Tagged("str", v.toString().isNull() ? QJsonValue() : QJsonValue(v.toString()));
    case QMetaType::QByteArray:
        return Tagged("bytes", v.toByteArray().isNull() ? QJsonValue() : QJsonValue(QString(v.toByteArray().toHex())));
    case QMetaType::QStringList: return Tagged("strlist", QJsonArray::fromStringList(v.toStringList()));
    case QMetaType::QVariantList: {
        QJsonArray a;
        for (const QVariant& e : v.toList())
            a.append(AsJson(e));
        return Tagged("list", a);
    }
    case QMetaType::QVariantMap: {
        QJsonObject o;
        // Kept in a variable because begin() and end() must come from the same map; two calls of
        // toMap() would give two temporaries.
        const QVariantMap m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            o.insert(it.key(), AsJson(it.value()));
        return Tagged("map", o);
    }
    // Takes in the invalid variant along with whatever kind has no case above.
    default: return Tagged("none", QJsonValue());
    }
}

TEST(AcquisitionParameterStream, AnIndependentReaderDecodesWhatSaveWrites)
{
    IMA_ParametersImpl p;
    FillEveryKind(p);
    // The smallest positive double; its exact value has to survive both the stream and the
    // reader's JSON text.
    p.setDouble("tiny", 5e-324, 0);
    p.setDouble("negative", -0.1, 0);
    p.setValue(QString("sizes"), QVariant(QVariantList{QVariant(int(-3)), QVariant(uint(7))}), 0);
    const QByteArray bytes = Saved(p);
    TestTempDir dir;
    const QString path = QString::fromStdString(dir.file("stream.bin"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closing writes out what QFile still buffers; python must not start on a file that is only
    // partly written.
    f.close();

    QProcess python;
    python.start("python3", {QString(VZ_TEST_DATA) + "/param_stream_reader.py", path});
    ASSERT_TRUE(vztest::WaitForFinished(python, 60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    QJsonParseError error;
    const QJsonDocument read = QJsonDocument::fromJson(python.readAllStandardOutput(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    // AsJson wraps the whole map as {"t": "map", "v": ...}, while the reader prints the bare
    // object, so only the "v" part is compared.
    const QJsonObject expected = AsJson(QVariant(p.values())).toObject().value("v").toObject();
    // The loop below visits expected keys only, so a key the reader found in addition shows up
    // here.
    EXPECT_EQ(read.object().keys(), expected.keys());
    for (const QString& key : expected.keys())
        EXPECT_EQ(read.object().value(key), expected.value(key)) << key.toStdString();
}

TEST(AcquisitionParameterStream, DamagedStreamsGiveAnEmptySet)
{
    IMA_ParametersImpl good;
    FillEveryKind(good);
    const QByteArray bytes = Saved(good);

    // Every truncation, with the length kept and with it made to match.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        QByteArray cut = bytes.left(n);
        EXPECT_TRUE(Loaded(cut)->values().isEmpty()) << "cut at " << n;
        // Below eight bytes there is no complete length to rewrite.
        if (n >= 8) {
            // With the true length the first check passes, so the parser itself has to notice that
            // the map stops early. At n = 8 there is a correct length and no map at all.
            for (int i = 0; i < 8; ++i)
                cut[i] = char((static_cast<unsigned long long>(n) >> (56 - 8 * i)) & 0xff);
            EXPECT_TRUE(Loaded(cut)->values().isEmpty()) << "cut at " << n << " with its length";
        }
    }

    // Works on its own copy and leaves the caller's bytes alone. The array must have at least
    // eight bytes, since the first eight are overwritten.
    auto withLength = [](QByteArray b, unsigned long long length) {
        for (int i = 0; i < 8; ++i)
            b[i] = char((length >> (56 - 8 * i)) & 0xff);
        return b;
    };
    // 100000 lists, each inside the one before. A reader that recursed without a limit could run
    // out of stack.
    Bytes deep;
    deep.variant(8).u32(1).str("k");
    for (int i = 0; i < 100000; ++i)
        deep.variant(9).u32(1);
    // Closes the innermost list with a proper integer, so depth is the only thing wrong with this
    // stream.
    deep.variant(2).u32(0);
    // Announces about four thousand million elements and supplies none, so the count must not
    // decide how much memory is reserved before it is checked.
    Bytes hugeList;
    hugeList.variant(8).u32(1).str("k").variant(9).u32(0xfffffff0u);
    // An even length, so the check for odd lengths does not catch it; only the comparison with the
    // bytes left can.
    Bytes hugeString;
    hugeString.variant(8).u32(1).str("k").variant(10).u32(0x7ffffff0u);
    // All three announced bytes are present, but they do not make whole 16-bit units.
    Bytes oddString;
    oddString.variant(8).u32(1).str("k").variant(10).u32(3).u8(0).u8(65).u8(0);
    Bytes foreignType; // an image, a type a set never holds
    foreignType.variant(8).u32(1).str("k").variant(70).u32(0);
    // A well-formed integer, refused only because a set must start with a map.
    Bytes notAMap;
    notAMap.variant(4).u64(5);
    Bytes badFlag;
    badFlag.variant(8).u32(1).str("k").u32(2).u8(7).u32(1);
    Bytes hugeMap;
    hugeMap.variant(8).u32(0xffffffffu);

    // Each case breaks one rule of the stream, and its name appears in the failure message. The
    // negative length is -256 when read as signed.
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"length larger than the bytes", withLength(bytes, static_cast<unsigned long long>(bytes.size()) + 1)},
        {"length far beyond", withLength(bytes, 0x7fffffffffffffffull)},
        {"negative length", withLength(bytes, 0xffffffffffffff00ull)},
        {"length below its own 8 bytes", withLength(bytes, 4)},
        {"length short of the map", withLength(bytes, static_cast<unsigned long long>(bytes.size()) - 1)},
        {"nesting past the limit", deep.stream()},
        {"list count beyond the bytes", hugeList.stream()},
        {"string beyond the bytes", hugeString.stream()},
        {"odd string length", oddString.stream()},
        {"foreign type", foreignType.stream()},
        {"not a map", notAMap.stream()},
        {"null flag not 0 or 1", badFlag.stream()},
        {"map count beyond the bytes", hugeMap.stream()},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Loaded(c.bytes)->values().isEmpty()) << c.what;

    // Null bytes.
    IMA_ParametersImpl p;
    p.setInteger("x", 1, 0);
    // The size claims 100 bytes behind a null pointer: nothing may be read, and the old value has
    // to go all the same.
    p.load(nullptr, 100);
    EXPECT_TRUE(p.values().isEmpty());

    // Random bytes and random damage to a good stream never crash.
    std::mt19937 random(174);
    for (int round = 0; round < 2000; ++round) {
        // Odd rounds damage a good stream; even rounds start from 0 to 199 zero bytes.
        QByteArray b = round % 2 ? bytes : QByteArray(qsizetype(random() % 200), '\0');
        const int flips = 1 + int(random() % 4);
        // The check for an empty array also prevents a modulo by zero in the line below.
        for (int i = 0; i < flips && !b.isEmpty(); ++i)
            b[qsizetype(random() % unsigned(b.size()))] = char(random());
        // Without a matching length, even rounds would mostly end at the length check and never
        // reach the parser.
        if (round % 2 == 0 && b.size() >= 8)
            b = withLength(b, static_cast<unsigned long long>(b.size()));
        auto loaded = Loaded(b);
        // Some damaged streams still load, so nothing is expected of the values. The getters are
        // simply run over whatever came out, odd kinds and half pairs included.
        for (const QString& key : loaded->values().keys()) {
            const QByteArray k = key.toUtf8();
            // The extra index reads one past the end, and gives a key whose size is 0 at least one
            // read.
            for (unsigned i = 0; i < loaded->getVectorSize(k.constData()) + 1; ++i) {
                (void)loaded->getString(k.constData(), i);
                (void)loaded->getInteger(k.constData(), i);
                (void)loaded->getUIntegerPair(k.constData(), i);
            }
        }
    }
}

} // namespace
