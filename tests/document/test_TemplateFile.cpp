// Template files: the reader over files written by an independent writer
// for every version, the writer checked by an independent reader, the
// template item made from levels, its bitmap section, and hostile files.

#include "LibraryTestSupport.h"

#include "core/cache/UT_Cache.h"
#include "core/cache/UT_InstanceFile.h"
#include "core/settings/PL_UserSettings.h"
#include "core/settings/PR_Preferences.h"
#include "core/store/DB_BufferFile.h"
#include "core/store/DB_File.h"
#include "core/test_ConfigSupport.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DragObjectDescriptor.h"
#include "document/payloads/DD_DragUtil.h"
#include "document/payloads/DD_FileFormatSupport.h"
#include "document/templates/TB_TemplateFile.h"
#include "support/AllocationWatch.h"
#include "support/RunQueueClock.h"

#include <QProcess>

#include <sys/stat.h>

using namespace tb_test;

namespace {

// Runs the independent script and returns what it printed. A timeout or a nonzero exit gives a
// text that starts with "python failed", so the caller's comparison fails and shows the script's
// own error.
std::string Python(const QStringList& args)
{
    QProcess python;
    python.start("python3", QStringList{QString(VZ_TEST_DATA) + "/template_file.py"} + args);
    if (!vztest::WaitForFinished(python, 60000) || python.exitCode() != 0)
        return "python failed: " + python.readAllStandardError().toStdString();
    return python.readAllStandardOutput().toStdString();
}

// An empty result means success, as the script prints nothing when it writes a file.
std::string WriteFixture(const std::string& path, const QStringList& args)
{
    return Python(QStringList{"write", QString::fromStdString(path)} + args);
}

Bytes FileBytes(const std::string& path)
{
    const std::string text = ReadFile(path);
    return Bytes(text.begin(), text.end());
}

// Goes through unsigned char so that bytes above 127 do not become negative indexes: 0xa9 gives 10
// and 9, the digits "a9".
std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// An empty level payload (both lists) with an optional bitmap list.
std::unique_ptr<DD_DragObject> EmptyLevels(DD_DragBmpList* bitmaps = nullptr)
{
    // The bitmap list may be null, which stands for a payload without one. It is passed on as a
    // raw pointer together with the two new lists.
    return std::make_unique<DD_DragObject>(new DD_DragLevelList, new DD_DragLevelDescriptorList, bitmaps, 64);
}

// One fixture and what the reader must report for it. A storeVersion of 0 means that the reader
// did not get as far as a known version.
struct ReaderCase {
    const char* name;
    QStringList fixture; // version text, store version, options
    bool valid;
    int storeVersion;
    uint32_t bodySize;    // 0: none read
    bool bitmapList;
    const char* copyright;
};

class TemplateFiles : public LibraryTest {
protected:
    // Points settings, temporary files and cache into the test's own folder. The cache path is
    // asked for after the override, since it depends on it; it ends in a slash, which is why names
    // are appended to it directly.
    void SetUp() override
    {
        LibraryTest::SetUp();
        EnsureTestCoreConfig();
        UserSettings::SetStoreFolders(tmp.file("user"), tmp.file("machine"));
        UT_TempFolder::SetOverride(UT_String((tmp.file("tmp") + "/").c_str()));
        cache = UT_Cache::Instance()->GetPrivateCacheFolder().utf8();
        ASSERT_TRUE(UT_TempFolder::MakePrivate(UT_Cache::GetGeneralCacheFolder()));
        ASSERT_TRUE(UT_TempFolder::MakePrivate(UT_String(cache.c_str())));
        // With an empty extraction folder the generated files go into TemplateBitmaps inside the
        // cache, the path that extracted() returns.
        TB_VorlZaskTemplate::SetExtractionFolder(PL_FileSpec());
    }
    // Undoes the static overrides before the base class cleans up, so that later tests do not use
    // folders of this one.
    void TearDown() override
    {
        UT_TempFolder::SetOverride(UT_String());
        UserSettings::SetStoreFolders(tmp.file("gone"), tmp.file("gone"));
        LibraryTest::TearDown();
    }
    std::string Fixture(const char* name, const QStringList& args)
    {
        const std::string path = tmp.file(name);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and this
        // function has to return the path.
        EXPECT_EQ(WriteFixture(path, args), "");
        return path;
    }
    std::string extracted() const { return cache + "TemplateBitmaps"; }

    std::string cache;
};

// These are 40 characters. With the closing NUL the signature takes 41 bytes, so the version text
// begins at byte 41 of a file.
const QString kSig = "Template - Vorlzask Technologies (c)2000";

} // namespace

TEST_F(TemplateFiles, ReaderOverFixturesOfEveryVersion)
{
    // The raw fixtures fail at different points: no terminator at all, a last digit of 1 where 0
    // belongs, a small first letter, and files that stop inside the signature or inside the
    // version text. None of them may throw.
    const QString noNul = QString::fromStdString(Hex(std::string(42, 'T')));
    const QString oneLetter = QString::fromStdString(Hex("Template - Vorlzask Technologies (c)2001") + "00") + "76352e3000";
    const QString lowerCase = QString::fromStdString(Hex("template - Vorlzask Technologies (c)2000") + "00") + "76352e3000";
    const QString inSignature = QString::fromStdString(Hex("Template - Vorlzask Tech"));
    const QString inVersion = QString::fromStdString(Hex(kSig.toStdString()) + "00") + "76342e";
    const ReaderCase cases[] = {
        {"42 bytes without NUL", {"x", "64", "--raw", noNul}, false, 0, 0, false, ""},
        {"one letter", {"x", "64", "--raw", oneLetter}, false, 0, 0, false, ""},
        {"case", {"x", "64", "--raw", lowerCase}, false, 0, 0, false, ""},
        {"ends in signature", {"x", "64", "--raw", inSignature}, false, 0, 0, false, ""},
        {"ends in version", {"x", "64", "--raw", inVersion}, false, 0, 0, false, ""},
        {"unknown version", {"v9.9", "64"}, false, 0, 0, false, ""},
        {"Preview 1.1", {"Preview 1.1", "40", "--copyright", "Zed"}, false, 40, 0, false, "Zed"},
        {"1.0", {"1.0", "30", "--copyright", "\u00a9 Zed"}, true, 30, 0, false, "\u00a9 Zed"},
        {"1.2", {"1.2", "31", "--copyright", "\u00a9 Zed"}, true, 31, 0, false, "\u00a9 Zed"},
        {"2.0", {"2.0", "51"}, true, 51, 0, false, ""},
        {"v4.0", {"v4.0", "57", "--copyright", "C"}, true, 57, 0, false, "C"},
        {"v4.5", {"v4.5", "58", "--bitmaps", "/c/a.tga=/p/a.tga"}, true, 58, 24, true, ""},
        {"v4.5.1", {"v4.5.1", "61"}, true, 61, 24, false, ""},
        {"v5.0", {"v5.0", "64", "--copyright", "Zed \u00e9"}, true, 64, 24, false, "Zed \u00e9"},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Fixture("case.vzt", c.fixture);
        const Bytes bytes = FileBytes(path);
        // Each fixture is read twice, since asking for the header alone must give the same header
        // fields but leave the body in the store.
        for (auto section : {TB_VorlZaskTemplateReader::kHeader, TB_VorlZaskTemplateReader::kHeaderAndBody}) {
            unsigned long left = 0;
            std::unique_ptr<TB_VorlZaskTemplateReader> reader;
            // Read returns how many bytes the reader left behind. The reader is kept outside the
            // lambda so that it can be questioned after the store has gone.
            ASSERT_NO_THROW(left = Read(64, false, bytes, [&](CPersistentStore& s) {
                                reader = std::make_unique<TB_VorlZaskTemplateReader>(s, section);
                            }));
            EXPECT_EQ(reader->IsValid(), c.valid);
            EXPECT_EQ(reader->GetStoreVersion(), c.storeVersion);
            EXPECT_EQ(reader->GetBodySize(), c.bodySize);
            EXPECT_EQ(reader->GetBmpList(false) != nullptr, c.bitmapList);
            EXPECT_EQ(reader->GetCopyright().utf8(), c.copyright);
            const bool body = c.valid && section == TB_VorlZaskTemplateReader::kHeaderAndBody;
            EXPECT_EQ(reader->GetLevelDescriptorList(false) != nullptr, body);
            EXPECT_EQ(reader->GetLevelList(false) != nullptr, body);
            if (body) {
                EXPECT_EQ(left, 0u) << "the store stands after the body";
            } else if (c.valid) {
                // After a header-only read the whole body must remain. Where the header states no
                // size, two empty lists take 24 bytes above store version 50 and 16 below: version
                // 2.0 (store 51) leaves 24, version 1.0 (store 30) leaves 16.
                EXPECT_EQ(left, c.bodySize ? c.bodySize : (c.storeVersion > 50 ? 24u : 16u));
            }
        }
    }
}

TEST_F(TemplateFiles, DamageAfterTheVersionThrowsAndTheItemCatchesIt)
{
    // A v5.0 header whose copyright claims a million units.
    const std::string hex = Hex(kSig.toStdString() + std::string(1, '\0') + "v5.0" + std::string(1, '\0')) + "40420f00";
    // The count is stored lowest byte first: 40 42 0f 00 is 0x000f4240, or 1,000,000, and the file
    // ends right behind it.
    const std::string path = Fixture("damaged.vzt", {"x", "64", "--raw", QString::fromStdString(hex)});
    EXPECT_THROW(Read(64, false, FileBytes(path),
                      [](CPersistentStore& s) { TB_VorlZaskTemplateReader r(s, TB_VorlZaskTemplateReader::kHeader); }),
                 DB_Exception);
    // The same file through the item: the exception stays inside, and the damage shows as stored
    // version 0 and a null drag object.
    TB_VorlZaskTemplate node(nullptr, U("damaged.vzt"), PL_FileSpec(UT_String(path.c_str())), false);
    EXPECT_EQ(node.GetStoredVersion(), 0);
    std::unique_ptr<DD_DragObject> drag(node.ConvertToDragObject());
    EXPECT_EQ(drag, nullptr);
}

TEST_F(TemplateFiles, ABodyClaimedPastTheEndOfTheFileIsNeverAllocated)
{
    const std::string path = Fixture("claims.vzt", {"v5.0", "64", "--copyright", "Claims"});
    std::string bytes = ReadFile(path);
    // The body size is the word before the bitmap-list flag, where the header ends.
    unsigned long headerEnd = 0;
    {
        // The inner scope closes the file before the loop rewrites it. Reading the header once
        // with the true size gives the position where the body starts, and checks that the size
        // equals all the bytes that follow.
        DB_File in;
        ASSERT_TRUE(in.OpenForInput(PL_FileSpec(UT_String(path.c_str()))));
        CPersistentStore store(&in, false);
        TB_VorlZaskTemplateReader reader(store, TB_VorlZaskTemplateReader::kHeader);
        ASSERT_TRUE(reader.IsValid());
        ASSERT_EQ(reader.GetBodySize(), bytes.size() - in.Pos());
        headerEnd = in.Pos();
    }
    // The claims are almost 4 GiB, 256 MiB and the size of the whole file. The last is small but
    // still too much, because the header has already used part of those bytes.
    for (const uint32_t claimed : {0xffffff00u, 0x10000000u, uint32_t(bytes.size())}) {
        // Writes the word lowest byte first. The header ends with the one-byte flag, so the four
        // size bytes start 5 before its end: 0x10000000 is stored as 00 00 00 10.
        for (int b = 0; b < 4; ++b)
            bytes[headerEnd - 5 + b] = char(claimed >> (8 * b));
        WriteFile(path, bytes);
        // A new item for each claim, so that nothing read for the previous one can be reused.
        TB_VorlZaskTemplate node(nullptr, U("claims.vzt"), PL_FileSpec(UT_String(path.c_str())), false);
        std::unique_ptr<DD_DragObject> drag;
        // Covers both the header read by GetCopyright and the conversion that needs the body. The
        // limit is 1 MiB, far below the two large claims.
        const size_t largest = alloc_watch::LargestAllocationDuring([&] {
            node.GetCopyright();
            drag.reset(node.ConvertToDragObject());
        });
        // Without a working watch the measured size would say nothing, so the test stops here
        // instead of passing.
        ASSERT_TRUE(alloc_watch::Available());
        EXPECT_LT(largest, size_t(1) << 20) << "a block sized by the header's " << claimed;
        // The file is cut short of what its header says: nothing to drop.
        EXPECT_EQ(drag, nullptr) << claimed;
    }
}

// A library item of 180 bytes whose header (with a bitmap list) claims a body
// of 4 GiB: showing its properties asks for no large block and tells the
// user the file is damaged, once; the same item with its true size reads.
TEST_F(TemplateFiles, AnItemClaimingABodyPastItsEndIsReportedDamaged)
{
    const std::string path = Fixture("claims.vzt", {"v5.0", "64", "--copyright", "Claims", "--artist", "Ann",
                                                    "--bitmaps", "sky.png=/p/sky.png", "--section", "a:#13"});
    std::string bytes = ReadFile(path);
    // Pins the layout of the fixture, because the size word is patched at a fixed offset below.
    ASSERT_EQ(bytes.size(), 180u);
    unsigned long headerEnd = 0;
    uint32_t body = 0;
    {
        DB_File in;
        ASSERT_TRUE(in.OpenForInput(PL_FileSpec(UT_String(path.c_str()))));
        CPersistentStore store(&in, false);
        TB_VorlZaskTemplateReader reader(store, TB_VorlZaskTemplateReader::kHeader);
        ASSERT_TRUE(reader.IsValid());
        ASSERT_TRUE(reader.GetBmpList(false));
        // The position behind the bitmap list. That list follows the flag, so here the size word
        // cannot be found by counting back from the end of the header.
        headerEnd = in.Pos();
        body = reader.GetBodySize();
    }
    // The body size is the word before the bitmap-list flag.
    const size_t at = 0x48;
    ASSERT_EQ(uint8_t(bytes[at + 4]), 1u);
    // The third claim is the closest one: a single byte more than remains behind the header. The
    // last writes the true size back, which shows that the item was refused for the claim and not
    // for the fixture.
    const struct {
        uint32_t claimed;
        bool damaged;
    } cases[] = {{0xffffff00u, true}, {0xffffffffu, true}, {uint32_t(bytes.size() - headerEnd + 1), true},
                 {body, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.claimed);
        for (int b = 0; b < 4; ++b)
            bytes[at + size_t(b)] = char(c.claimed >> (8 * b));
        // An item of a library, its bytes read when its properties are shown.
        std::unique_ptr<TB_CatalogRootNode> root = NewRoot();
        auto* node = AddSavedItem<TB_VorlZaskTemplate>(*root, "item.vzt", bytes);
        const std::string item = LibPath("item.vzt");
        // Cleared after the item is set up, so that the count below covers nothing but the
        // messages caused by asking for properties.
        messages.records.clear();
        UT_String copyright, artist;
        // Three properties are asked in a row, while one message is expected in total, so the
        // failed read has to be remembered and not repeated.
        const size_t largest = alloc_watch::LargestAllocationDuring([&] {
            copyright = node->GetCopyright();
            artist = node->GetArtistName();
            (void)node->GetSize();
        });
        ASSERT_TRUE(alloc_watch::Available());
        EXPECT_LT(largest, size_t(1) << 20) << "a block sized by the header";
        EXPECT_EQ(copyright.utf8(), c.damaged ? "" : "Claims");
        EXPECT_EQ(artist.utf8(), c.damaged ? "" : "Ann");
        if (c.damaged) {
            ASSERT_EQ(messages.records.size(), 1u) << "one message, however often the properties are asked";
            EXPECT_EQ(messages.records[0].type, UT_MessageHandler::kWarning);
            EXPECT_EQ(messages.records[0].text.utf8(),
                      "The template " + item + " is damaged: its header claims more than the file holds.");
        } else {
            EXPECT_TRUE(messages.records.empty());
        }
    }
}

TEST(TemplateVersions, SupportedStoreVersions)
{
    // The supported versions are not one range: 30, 31, 51, 62 and 64 are accepted, while 50 and
    // 63 between them are refused. The free function and the static method must agree on each.
    const std::pair<int, bool> cases[] = {{63, false}, {40, false}, {29, false}, {50, false}, {65, false},
                                          {30, true},  {31, true},  {51, true},  {62, true},  {64, true}};
    for (const auto& [version, supported] : cases) {
        EXPECT_EQ(IsVersionSupported(version), supported) << version;
        EXPECT_EQ(TB_Version::IsVersionSupported(version), supported) << version;
    }
    EXPECT_EQ(TB_Version::StoreVersionOf(TB_Version::kVersionCurrent()), 64);
    // Version 40 has a name and a number but is refused in the table above, in line with the
    // reader, which recognises that preview and reports it as not valid.
    EXPECT_EQ(TB_Version::StoreVersionOf(TB_Version::kVersionPreview1_1()), 40);
}

TEST_F(TemplateFiles, WrittenTemplatesReadByPython)
{
    DD_DragLevelDescriptorList descriptors;
    DD_DragLevelList levels;
    DD_DragBmpList bitmaps;
    bitmaps.AddBmpPath(U("/cache/a.tga"), U("/project/Bitmap/a.tga"));
    // The first round writes no bitmap list and the second one path, which must turn the flag from
    // 0 to 1. The casts give both elements of the braces one type, as the loop cannot deduce it
    // from a bare nullptr.
    for (const DD_DragBmpList* list : {static_cast<const DD_DragBmpList*>(nullptr), static_cast<const DD_DragBmpList*>(&bitmaps)}) {
        const Bytes bytes = Write(64, true, [&](CPersistentStore& s) {
            // The unnamed writer does all its work in the constructor and is gone at the end of
            // the statement.
            TB_VorlZaskTemplateWriter(s, TB_Version::kSignature(), U("(c) Us"), U("Ann"), "v5.0", &descriptors,
                                      &levels, list);
        });
        const std::string path = tmp.file("written.vzt");
        WriteFile(path, std::string(bytes.begin(), bytes.end()));
        const std::string fields = Python({"read", QString::fromStdString(path)});
        // "section no" and "end exact" state that the writer stops at the end of the body: the
        // bitmap section is not its work but is added when an item is saved.
        EXPECT_EQ(fields, "signature Template - Vorlzask Technologies (c)2000\nversion v5.0\ncopyright (c) Us\n"
                          "artist Ann\nflag " +
                              std::string(list ? "1" : "0") +
                              "\nfirst body type 56\nbody size 24\nsection no\nend exact\n");
    }
}

namespace {
// Media scenes load (empty) and give an empty level payload back.
struct MediaDoubles : DD_DropTemplateNodeInterface, DD_CreateMediaDragObjInterface {
    // Remembers both installed interfaces and restores them in the destructor, so the doubles
    // apply just to the test that declares them.
    MediaDoubles()
    {
        previousDrop = DD_DropTemplateNodeInterface::_instance;
        previousDrag = DD_CreateMediaDragObjInterface::_instance;
        DD_DropTemplateNodeInterface::_instance = this;
        DD_CreateMediaDragObjInterface::_instance = this;
    }
    ~MediaDoubles() override
    {
        DD_DropTemplateNodeInterface::_instance = previousDrop;
        DD_CreateMediaDragObjInterface::_instance = previousDrag;
    }
    // Reports success without changing the scene, which leaves it empty.
    bool DropTemplateToDopeSheet(const TB_TemplateNode&, CDopeSheetObj&, AS_SPCompositionOrder&, CAnimationSetObj*,
                                 DD_DragFileDescriptor*, const DD_DropMode&, int, int, int, bool) override
    {
        return true;
    }
    // The payload is released from its unique pointer, so the receiver of the raw pointer has to
    // delete it.
    DD_DragObject* GetDragObject(AS_MediaObj*) override { return EmptyLevels().release(); }
    DD_DropTemplateNodeInterface* previousDrop;
    DD_CreateMediaDragObjInterface* previousDrag;
};
} // namespace

// Sources of the bitmap section, in the order they are tried, and a source
// outside the allowed folders; then unpacking, which keeps cached files.
TEST_F(TemplateFiles, ATemplateFromLevelsSavedIntoALibraryAndUnpacked)
{
    // The template's own name is left empty on purpose, so that the artist has to come from the
    // top-level UserName entry.
    PR_Preferences::StoreUserPref(U("Template"), U("name"), U(""));
    PR_Preferences::StoreUserPref(U("UserName"), U(""), U("Ann"));
    PR_Preferences::StoreUserPref(U("Template"), U("copyright"), U("(c) Us"));
    const std::string root = tmp.file("Project");
    const std::string bitmapFolder = root + "/Scene/Bitmap/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(bitmapFolder)));
    project->SetRootDirectory(PL_FileSpec(UT_String(root.c_str())));
    WriteFile(cache + "a.tga", "AAA");           // temporary file present
    WriteFile(cache + "b.tga", "BB");            // found in the cache by name
    WriteFile(bitmapFolder + "c.tga", "CCCC");   // taken from the project file
    WriteFile(tmp.file("secret.txt"), "SECRET"); // outside every allowed folder
    WriteFile(root + "/notes.txt", "NOTES");     // inside the project, not a "Bitmap" folder
    // The key is the temporary path and the value the project path of one bitmap. Name and bytes
    // are what the saved section must hold; both are empty where no source may be used.
    struct Source {
        std::string key, value, name, bytes;
    };
    // The first is read from its key. The second has a key in a missing folder but is found in the
    // cache by its file name. The third exists only at its project path, the fourth nowhere. The
    // last three do lead to files that exist, but those must not be packed, so they become empty
    // entries.
    const std::vector<Source> sources = {
        {cache + "a.tga", bitmapFolder + "a.tga", "a.tga", "AAA"},
        {"/elsewhere/gone/b.tga", bitmapFolder + "b.tga", "b.tga", "BB"},
        {cache + "c_tmp.tga", bitmapFolder + "c.tga", "c.tga", "CCCC"},
        {cache + "d.tga", bitmapFolder + "d.tga", "", ""},
        {tmp.file("secret.txt"), "/etc/hostname", "", ""},
        {root + "/notes.txt", root + "/notes.txt", "", ""},
        {cache + "link.tga", "/nowhere/link.tga", "", ""}, // a link in the cache to the secret
    };
    // The link itself lies in the cache, an allowed folder, while its target does not, so judging
    // by the path alone would pack the secret.
    ASSERT_EQ(::symlink(tmp.file("secret.txt").c_str(), (cache + "link.tga").c_str()), 0);
    auto* list = new DD_DragBmpList;
    for (const Source& s : sources)
        list->AddBmpPath(U(s.key.c_str()), U(s.value.c_str()));
    std::unique_ptr<DD_DragObject> payload = EmptyLevels(list);
    auto libRoot = NewRoot();
    auto* templ = new TB_VorlZaskTemplate(libRoot.get(), U("Walk.vzt"), *payload, true);
    libRoot->AddChild(templ);
    EXPECT_EQ(templ->GetVersion(), "v5.0");
    EXPECT_EQ(templ->GetStoredVersion(), 64);
    EXPECT_EQ(templ->GetArtistName().utf8(), "Ann") << "the older top-level name stands in";
    EXPECT_EQ(templ->GetCopyright().utf8(), "(c) Us");
    ASSERT_TRUE(Save(*libRoot));

    std::string expected = "signature Template - Vorlzask Technologies (c)2000\nversion v5.0\ncopyright (c) Us\n"
                           "artist Ann\nflag 1\nfirst body type 56\nbody size 24\nsection yes\n";
    // The section follows the order of the keys and not the order in which the paths were added,
    // so the expected entries are sorted the same way. The first source gives "entry a.tga 3", and
    // one without content gives an empty name and 0.
    std::map<std::string, const Source*> ordered;
    for (const Source& s : sources)
        ordered[s.key] = &s;
    // UT_String orders by UTF-16 units: the same as bytes for these paths.
    for (const auto& [key, s] : ordered)
        expected += "entry " + s->name + " " + std::to_string(s->bytes.size()) + "\n";
    expected += "end exact\n";
    EXPECT_EQ(Python({"read", QString::fromStdString(LibPath("Walk.vzt"))}), expected);
    // Searches the whole file, so the content may not turn up outside the section either.
    EXPECT_EQ(ReadFile(LibPath("Walk.vzt")).find("SECRET"), std::string::npos);
    EXPECT_EQ(ReadFile(LibPath("Walk.vzt")).find("NOTES"), std::string::npos);

    // Unpacking keeps what the cache holds and adds what it misses.
    WriteFile(cache + "a.tga", "OLD");
    // With b.tga removed and c.tga never cached, both must be written, while the changed a.tga has
    // to keep its "OLD".
    QFile::remove(QString::fromStdString(cache + "b.tga"));
    DD_DragBmpList out;
    TB_VorlZaskTemplate::ExtractBitmapsFromTemplate(PL_FileSpec(UT_String(LibPath("Walk.vzt").c_str())), out);
    EXPECT_EQ(ReadFile(cache + "a.tga"), "OLD");
    EXPECT_EQ(ReadFile(cache + "b.tga"), "BB");
    EXPECT_EQ(ReadFile(cache + "c.tga"), "CCCC");
    const auto labels = out.GetBitmapPathList();
    // Seven entries were saved, four of them empty, which leaves three labels.
    ASSERT_EQ(labels.size(), 3u) << "empty entries are skipped";
    // A name already in the cache is labelled with the cached file. For c.tga, which was missing,
    // the label leads to a generated name in the extraction folder, and that file holds the same
    // bytes.
    EXPECT_EQ(labels.at(U("a.tga")).utf8(), cache + "a.tga");
    EXPECT_EQ(ReadFile(labels.at(U("c.tga")).utf8()), "CCCC");
    EXPECT_EQ(labels.at(U("c.tga")).utf8().rfind(extracted() + "/tbm_", 0), 0u);

    // The levels come back with the bitmap list naming the template file.
    templ->SaveWasSuccessfull();
    std::unique_ptr<DD_DragLevelList> levels;
    std::unique_ptr<DD_DragLevelDescriptorList> descriptors;
    std::unique_ptr<DD_DragBmpList> bitmaps;
    int version = 0;
    templ->GetDragLevelList(levels, descriptors, bitmaps, version);
    ASSERT_NE(levels, nullptr);
    ASSERT_NE(descriptors, nullptr);
    ASSERT_NE(bitmaps, nullptr);
    EXPECT_EQ(version, 64);
    EXPECT_EQ(bitmaps->GetTemplatePath().utf8(), LibPath("Walk.vzt"));
    // All seven paths return here, including those whose content was not packed: the list is
    // stored in the header, apart from the section that holds the bytes.
    EXPECT_EQ(bitmaps->GetBitmapPathList().size(), sources.size());
    std::unique_ptr<DD_DragObject> drag(templ->ConvertToDragObject());
    ASSERT_NE(drag, nullptr);
    const DD_DragParts parts = DD_DragUtil::GetDragParts(*drag);
    EXPECT_NE(parts.levels, nullptr);
    EXPECT_NE(parts.levelDescriptors, nullptr);
    // The drag object carries the file next to the levels and their descriptors.
    EXPECT_NE(parts.file, nullptr);
}

TEST_F(TemplateFiles, HostileBitmapSectionsWriteOnlyIntoTheExtractionFolder)
{
    // Each entry is a name and its bytes. The names try to climb up, to be absolute, to lie in a
    // subfolder, to be the folder itself, and last to be a plain file name.
    const std::string file = Fixture(
        "hostile.vzt", {"v5.0", "64", "--section", "../../x.tga:XX,/tmp/y.tga:YY,a/b:AB,.:DOT,ok.tga:OK"});
    TB_VorlZaskTemplate::ExtractBitmapsFromTemplate(PL_FileSpec(UT_String(file.c_str())));
    // These are the places where the names would lead if they were joined to the cache folder or
    // used as they stand.
    EXPECT_FALSE(Exists(tmp.file("x.tga")));
    EXPECT_FALSE(Exists(cache + "../x.tga"));
    EXPECT_FALSE(Exists("/tmp/y.tga"));
    EXPECT_FALSE(Exists(cache + "a/b"));
    EXPECT_FALSE(Exists(cache + "b"));
    EXPECT_EQ(ReadFile(cache + "ok.tga"), "OK") << "a plain name reaches the drawings";
    const auto written = Listing(extracted());
    // All five contents are still written, each under a generated name; a bad label costs the
    // entry its name and not its bytes.
    ASSERT_EQ(written.size(), 5u);
    for (const auto& [name, bytes] : written)
        EXPECT_EQ(name.rfind("tbm_", 0), 0u) << name;

    // A link planted where a name would go is neither followed nor replaced.
    const std::string target = tmp.file("victim");
    WriteFile(target, "KEEP");
    ASSERT_EQ(::symlink(target.c_str(), (cache + "evil.tga").c_str()), 0);
    const std::string linked = Fixture("linked.vzt", {"v5.0", "64", "--section", "evil.tga:EVIL"});
    messages.records.clear();
    TB_VorlZaskTemplate::ExtractBitmapsFromTemplate(PL_FileSpec(UT_String(linked.c_str())));
    // Had the link been followed, the target would now read "EVIL".
    EXPECT_EQ(ReadFile(target), "KEEP");

    // A length past the end of the file: nothing is written, one warning.
    const std::string past = Fixture("past.vzt", {"v5.0", "64", "--section", "big.tga:@1000000"});
    // The earlier extractions of this test left files behind, so the count is compared with the
    // one before and not with zero.
    const size_t before = Listing(extracted()).size();
    messages.records.clear();
    TB_VorlZaskTemplate::ExtractBitmapsFromTemplate(PL_FileSpec(UT_String(past.c_str())));
    EXPECT_EQ(Listing(extracted()).size(), before);
    EXPECT_FALSE(Exists(cache + "big.tga"));
    // The claimed length ends the unpacking with a single message that names the template file.
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_EQ(messages.records[0].text.utf8(), "Unable to save template " + past + ".");
}

TEST_F(TemplateFiles, OldAndForeignFiles)
{
    MediaDoubles media;
    // Version 57: the whole file is the data, there is no section.
    const std::string old = Fixture("Old.vzt", {"v4.0", "57", "--copyright", "Old", "--section", "z.tga:ZZ"});
    // The fixture was asked to add a section, but below version 58 there is none to split off, so
    // the item's data must equal the file byte for byte.
    const std::string oldBytes = ReadFile(old);
    {
        TB_VorlZaskTemplate fromFile(nullptr, U("Old.vzt"), PL_FileSpec(UT_String(old.c_str())), false);
        EXPECT_EQ(fromFile.GetStoredVersion(), 57);
        EXPECT_EQ(BytesOf(fromFile), oldBytes);
        TB_VorlZaskTemplate::ExtractBitmapsFromTemplate(PL_FileSpec(UT_String(old.c_str())));
        EXPECT_FALSE(Exists(extracted())) << "nothing is unpacked below version 58";
    }
    // A library holding it converts it to version 64 on its first save.
    auto libRoot = NewRoot();
    auto* item = AddSavedItem<TB_VorlZaskTemplate>(*libRoot, "Old.vzt", oldBytes);
    ASSERT_TRUE(Save(*libRoot));
    const std::string converted = ReadFile(LibPath("Old.vzt"));
    // Byte 41 is the first behind the signature and its NUL. Five bytes are compared so that the
    // NUL closing "v5.0" is checked too.
    EXPECT_EQ(converted.substr(41, 5), std::string("v5.0", 5)) << Python({"read", QString::fromStdString(LibPath("Old.vzt"))});
    EXPECT_EQ(item->GetStoredVersion(), 64);
    EXPECT_EQ(item->GetCopyright().utf8(), "Old");

    // A file that is not a template: an item of stored version 0, no levels.
    const std::string junk = tmp.file("junk.vzt");
    WriteFile(junk, "not a template at all");
    TB_VorlZaskTemplate foreign(nullptr, U("junk.vzt"), PL_FileSpec(UT_String(junk.c_str())), false);
    EXPECT_EQ(foreign.GetStoredVersion(), 0);
    std::unique_ptr<DD_DragLevelList> levels;
    std::unique_ptr<DD_DragLevelDescriptorList> descriptors;
    std::unique_ptr<DD_DragBmpList> bitmaps;
    // Starts at -1 so that the 0 expected below proves the call wrote a value.
    int version = -1;
    foreign.GetDragLevelList(levels, descriptors, bitmaps, version);
    EXPECT_EQ(levels, nullptr);
    EXPECT_EQ(descriptors, nullptr);
    EXPECT_EQ(version, 0);
    std::unique_ptr<DD_DragObject> drag(foreign.ConvertToDragObject());
    EXPECT_EQ(drag, nullptr);
}

namespace {
// Decides which extensions count as image, movie or sound, and puts the previous support back when
// it goes. The comparisons ignore case, so "PNG" and "png" are the same.
struct Formats : DD_FileFormatSupport {
    Formats() : previous(SetInstance(this)) {}
    ~Formats() override { SetInstance(previous); }
    bool IsImageFormatSupported(const UT_String& e) const override { return e.compare_nocase(U("png")) == 0; }
    bool IsMovieFormatSupported(const UT_String& e) const override { return e.compare_nocase(U("mov")) == 0; }
    bool IsSoundFormatSupported(const UT_String& e) const override
    {
        return e.compare_nocase(U("wav")) == 0 || e.compare_nocase(U("aiff")) == 0;
    }
    DD_FileFormatSupport* previous;
};
} // namespace

TEST(TemplateUtilities, LevelKindsAndFileFormats)
{
    EnsureTestCoreConfig();
    Formats support;
    DD_DragVectorLevelDescriptor vector;
    DD_DragBitmapLevelDescriptor bitmap;
    DD_DragMediaLinkLevelDescriptor media;
    DD_DragSoundLevelDescriptor sound;
    DD_DragCameraLevelDescriptor camera;
    DD_DragPegLevelDescriptor peg;
    DD_DragEffectLevelDescriptor effect;
    DD_DragParamGroupLevelDescriptor group;
    DD_DragPageLevelDescriptor page;
    // The first eight descriptors each have a code and a text of their own. The page descriptor
    // and a null pointer both give 0 and an empty text, so neither may be taken for a known kind.
    const std::tuple<const DD_DragLevelDescriptor*, int, const char*> kinds[] = {
        {&vector, 0xE816, "Drawing"}, {&bitmap, 0xE817, "Image"}, {&media, 0xE821, "Media link level"},
        {&sound, 0xE81C, "Sound"},    {&camera, 0xE81D, "Camera"}, {&peg, 0xE81E, "Peg"},
        {&effect, 0xE830, "Effect"},  {&group, 0xE831, "Parameter"}, {&page, 0, ""}, {nullptr, 0, ""},
    };
    for (const auto& [descriptor, code, name] : kinds) {
        EXPECT_EQ(TB_Utilities::GetLevelType(descriptor), code) << name;
        EXPECT_EQ(TB_Utilities::GetLevelTypeAsString(descriptor).utf8(), name);
    }
    // The argument can be a bare extension or a whole path, in either case of letters. The results
    // are 1 for templates, 2 for images, 3 for movies, 4 for sounds and 0 for the rest, including
    // an empty text. "swf" gives 3 although the double above accepts just "mov" as a movie, so it
    // is recognised without that support.
    const std::pair<const char*, int> formats[] = {{"vzt", 1}, {"VZT", 1},  {"/a/b.VzT", 1}, {"png", 2},
                                                   {"wav", 4}, {"aiff", 4}, {"swf", 3}, {"mov", 3},      {"txt", 0}, {"", 0}};
    for (const auto& [path, format] : formats)
        EXPECT_EQ(TB_Utilities::GetFileFormat(U(path)), format) << path;
}
