/*
 * Checks the header at the start of stored document files, by comparing exact bytes and by loading
 * files built by hand. The helpers turn names and byte lists into files and back, and OneNode
 * gives the small order used as a body. The tests store through DB_FileIO, look at the raw bytes,
 * load them again and compare the nodes, then present headers that must be refused or accepted.
 * The source of the current scene is shared by the whole process, so the test that sets it also
 * clears it.
 */
#include "DocumentTestSupport.h"

#include "core/store/DB_File.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/storage/DB_FileIO.h"
#include "document/storage/TB_VersionSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

PL_FileSpec Spec(const std::string& path) { return PL_FileSpec(UT_String(path.c_str())); }

void WriteBytes(const std::string& path, const Bytes& bytes)
{
    WriteText(path, std::string(bytes.begin(), bytes.end()));
}

Bytes ReadBytes(const std::string& path)
{
    const std::string text = ReadText(path);
    return Bytes(text.begin(), text.end());
}

// A header as the bytes of a file: signature, version text, type, then tail.
Bytes Header(const std::string& signature, const std::string& version, int type, const Bytes& tail)
{
    Bytes b(signature.begin(), signature.end());
    b.push_back(0);
    b.insert(b.end(), version.begin(), version.end());
    b.push_back(0);
    // The type goes out as four bytes, lowest first: type 4 becomes 4, 0, 0, 0.
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(type >> (8 * i)));
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

// The trailing blank belongs to the signature. With it the text has 24 characters, or 25 bytes
// with the closing zero.
const std::string kSig = "VorlZaskTechnologiesInc ";

// An order with one node: the body of the files below.
AS_SPCompositionOrder OneNode(int id)
{
    AS_SPCompositionOrder order;
    order.AddLevel(DopeSheetLevelId(id), true);
    return order;
}

TEST(FileHeader, SupportedVersions)
{
    for (int v = -1; v <= 70; ++v) {
        // Versions 32 to 50 and 63 are gaps inside the range, so a plain lower and upper bound
        // would not pass.
        const bool expected = v == 30 || v == 31 || (v >= 51 && v <= 62) || v == 64;
        EXPECT_EQ(IsVersionSupported(v), expected) << v;
    }
    EXPECT_FALSE(IsVersionSupported(10064));
}

TEST(FileHeader, WrittenHeaderIs33Bytes)
{
    DB_MemFile f;
    CPersistentStore s(&f, true);
    DB_FileIO::WriteHeader(s, DB_FileIO::kPageFile);
    // Signature and zero, "64" and zero, type, flag: 25 + 3 + 4 + 1 = 33 bytes.
    EXPECT_EQ(BytesOf(f), Header(kSig, "64", 4, {1}));
    EXPECT_EQ(f.GetLength(), 33u);
}

TEST(FileHeader, MainFileRoundTrip)
{
    TestTempDir dir;
    auto order = OneNode(7);
    DB_FileIO::StoreFile(Spec(dir.file("Walk.vzp")), &order, DB_FileIO::kProjectFile, nullptr);
    const Bytes bytes = ReadBytes(dir.file("Walk.vzp"));
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 33), Header(kSig, "64", 0, {1}));
    // The body carries no type id: the node count follows at once.
    EXPECT_EQ(bytes[33], 1);
    AS_SPCompositionOrder back;
    DB_FileIO::LoadFile(Spec(dir.file("Walk.vzp")), &back, DB_FileIO::kProjectFile, nullptr);
    EXPECT_EQ(back.GetNodes(), order.GetNodes());
}

TEST(FileHeader, TaggedAndDynamicFiles)
{
    TestTempDir dir;
    auto order = OneNode(3);
    DB_FileIO::StoreTaggedFile(Spec(dir.file("a.vzd")), &order, DB_FileIO::kVectorDrawingFile, 2, nullptr, 62);
    const Bytes bytes = ReadBytes(dir.file("a.vzd"));
    // Two more bytes, 4 and 0, stand between the 33 header bytes and the order's own data, hence
    // the 35. The version text is the 62 passed to StoreTaggedFile.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 35), Header(kSig, "62", 1, {1, 4, 0}));
    AS_SPCompositionOrder back;
    DB_FileIO::LoadTaggedFile(Spec(dir.file("a.vzd")), &back, DB_FileIO::kVectorDrawingFile, nullptr);
    EXPECT_EQ(back.GetNodes(), order.GetNodes());
    // A stored object of another class than the target is refused.
    AS_DSCompositionOrder other;
    EXPECT_THROW(DB_FileIO::LoadTaggedFile(Spec(dir.file("a.vzd")), &other, DB_FileIO::kVectorDrawingFile, nullptr),
                 DB_Exception);

    DB_FileIO::StoreDynamicFile(Spec(dir.file("lib.cat")), &order, DB_FileIO::kCatalogFile);
    // No target is passed, so the class has to come from the file. The caller owns the object
    // returned.
    std::unique_ptr<CPersistentObjBase> loaded(DB_FileIO::LoadDynamicFile(Spec(dir.file("lib.cat")), DB_FileIO::kCatalogFile));
    auto* dynamicOrder = dynamic_cast<AS_SPCompositionOrder*>(loaded.get());
    ASSERT_NE(dynamicOrder, nullptr);
    EXPECT_EQ(dynamicOrder->GetNodes(), order.GetNodes());
}

TEST(FileHeader, Refusals)
{
    struct Case {
        const char* what;
        Bytes bytes;
        const char* message; // empty: accepted
        DB_FileIO::FileType asked = DB_FileIO::kProjectFile;
    };
    // One node, in four-byte numbers with the lowest byte first: the count 1, then the level id 9
    // that the loop below looks for.
    const Bytes body = {1, 0, 0, 0, 9, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0};
    auto withBody = [&](Bytes b) {
        b.insert(b.end(), body.begin(), body.end());
        return b;
    };
    // An empty version text is refused as a version, a wrong type or signature as an invalid file.
    // "064" is read as a number and passes as 64. Version 31 has no flag byte, so its body follows
    // the type directly; taking a flag there would shift the count to the bytes 0, 0, 0, 9.
    const Case cases[] = {
        {"version 63", withBody(Header(kSig, "63", 0, {1})), "t.vzp is not a supported version"},
        {"version 0", withBody(Header(kSig, "", 0, {1})), "t.vzp is not a supported version"},
        {"a drawing asked for as a page", withBody(Header(kSig, "64", 1, {1})),
         "t.vzp is not a valid Vorl Zask Studio file.", DB_FileIO::kPageFile},
        {"signature without its blank", withBody(Header("VorlZaskTechnologiesInc", "64", 0, {1})),
         "t.vzp is not a valid Vorl Zask Studio file."},
        {"signature longer than 25 bytes", withBody(Header(kSig + "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX", "64", 0, {1})),
         "t.vzp is not a valid Vorl Zask Studio file."},
        {"empty file", {}, "Error Reading - Truncated file"},
        {"text 064", withBody(Header(kSig, "064", 0, {1})), ""},
        {"version 31 without the flag byte", withBody(Header(kSig, "31", 0, {})), ""},
        {"flag byte 0", withBody(Header(kSig, "64", 0, {0})), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestTempDir dir;
        WriteBytes(dir.file("t.vzp"), c.bytes);
        AS_SPCompositionOrder target;
        // The target starts with a node of its own, so a load that clears it, or a refusal that
        // leaves a partial change, shows up in the node list.
        target.AddLevel(DopeSheetLevelId(42), false);
        const auto untouched = target.GetNodes();
        try {
            DB_FileIO::LoadFile(Spec(dir.file("t.vzp")), &target, c.asked, nullptr);
            // Reached only when the load went through, so a case that expects a message fails
            // here.
            EXPECT_STREQ(c.message, "");
            ASSERT_EQ(target.GetSize(), 2); // the file's node appended to the one there
            EXPECT_EQ(target.GetLevelId(1), DopeSheetLevelId(9));
        } catch (const DB_Exception& e) {
            EXPECT_EQ(e.GetMessage(), c.message);
            EXPECT_EQ(target.GetNodes(), untouched);
        }
    }
}

TEST(FileHeader, SystemFlagAndVersion)
{
    struct Case {
        std::string version;
        Bytes flag;
        int expectedVersion;
        bool system;
    };
    // Among these flags only 1 marks a system file; 0 and 7 do not. Versions 30 and 31 store no
    // flag and count as system.
    const Case cases[] = {{"64", {1}, 64, true}, {"64", {0}, 64, false}, {"064", {1}, 64, true},
                          {"31", {}, 31, true},  {"30", {}, 30, true},   {"62", {7}, 62, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        Bytes bytes = Header(kSig, c.version, 3, c.flag);
        bytes.push_back(0xAB); // the first byte of the body
        DB_MemFile f;
        f.Write(bytes.data(), bytes.size());
        f.Reset();
        CPersistentStore s(&f, true);
        DB_FileIO::ParseHeader(s, DB_FileIO::kCatalogFile);
        EXPECT_EQ(s.GetFileVersion(), c.expectedVersion);
        EXPECT_EQ(s.IsSystem(), c.system);
        unsigned char next = 0;
        s >> next;
        // Finding the marker next proves that ParseHeader consumed exactly the header, with or
        // without a flag byte.
        EXPECT_EQ(next, 0xAB);
    }
}

TEST(FileHeader, FilesThatCannotBeOpened)
{
    TestTempDir dir;
    auto order = OneNode(1);
    const PL_FileSpec missing = Spec(dir.file("none/x.vzd"));
    // Both returns must be std::string, because the return type is deduced. The fixed text makes a
    // call that does not throw fail its comparison.
    auto message = [](auto&& call) {
        try {
            call();
        } catch (const DB_Exception& e) {
            return e.GetMessage().utf8();
        }
        return std::string("no exception");
    };
    EXPECT_EQ(message([&] { DB_FileIO::LoadFile(Spec(dir.file("gone.vzp")), &order, DB_FileIO::kProjectFile, nullptr); }),
              "gone.vzp is read-only");
    EXPECT_EQ(message([&] { DB_FileIO::LoadTaggedFile(missing, &order, DB_FileIO::kVectorDrawingFile, nullptr); }),
              "x.vzd is not a valid Vorl Zask Studio file.");
    EXPECT_EQ(message([&] { delete DB_FileIO::LoadDynamicFile(missing, DB_FileIO::kCatalogFile); }),
              "x.vzd is not a valid Vorl Zask Studio file.");
    // A file that cannot be made is named with its folder and the reason.
    for (const std::string& text :
         {message([&] { DB_FileIO::StoreFile(missing, &order, DB_FileIO::kProjectFile, nullptr); }),
          message([&] { DB_FileIO::StoreTaggedFile(missing, &order, DB_FileIO::kPageFile, 1, nullptr, 0); })}) {
        // With position 0, rfind matches only at the start, so the message must begin with this
        // text.
        EXPECT_EQ(text.rfind("x.vzd could not be written in the folder " + dir.file("none"), 0), 0u) << text;
        EXPECT_NE(text.find(": No such file or directory."), std::string::npos) << text;
    }
}

TEST(FileHeader, CurrentSceneGoesIntoTheColourContext)
{
    // Store is const, so the id seen while saving travels through the file; Load keeps it next to
    // the id that the loading store reports.
    struct SceneProbe : CPersistentObjBase {
        void Store(CPersistentStore& s) const override { s << static_cast<int>(s.GetDopeSheetId()); }
        void Load(CPersistentStore& s) override
        {
            int written = 0;
            s >> written;
            seenWritten = written;
            seenOnLoad = s.GetDopeSheetId();
        }
        int seenWritten = 0;
        int seenOnLoad = 0;
    };
    TestTempDir dir;
    DB_FileIO::SetCurrentSceneSource([] { return AS_DopeSheetId(12); });
    SceneProbe probe;
    DB_FileIO::StoreFile(Spec(dir.file("p.vzp")), &probe, DB_FileIO::kProjectFile, nullptr);
    DB_FileIO::LoadFile(Spec(dir.file("p.vzp")), &probe, DB_FileIO::kProjectFile, nullptr);
    DB_FileIO::SetCurrentSceneSource(nullptr);
    EXPECT_EQ(probe.seenWritten, 12);
    // The source still returned 12 during the load, yet the reading store reports -1: loading does
    // not take the current scene.
    EXPECT_EQ(probe.seenOnLoad, -1);
    EXPECT_EQ(DB_FileIO::CurrentSceneId(), -1);
}

} // namespace
