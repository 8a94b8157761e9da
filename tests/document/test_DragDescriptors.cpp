// Descriptors, drag objects, file descriptors and outside files.

#include "DragTestSupport.h"

#include "core/store/CPersistentTypeTable.h"
#include "core/store/CPersistentType.h"
#include "core/settings/UT_ConfigCore.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_FileFormatSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

using namespace dd_test;

namespace {

// A descriptor that counts its deletions.
struct CountedDescriptor : DD_DragObjectDescriptor {
    // The counter is a local variable of the test and has to outlive the descriptor, because the
    // destructor writes through the pointer.
    explicit CountedDescriptor(int* deaths) : m_deaths(deaths) {}
    ~CountedDescriptor() override { ++*m_deaths; }
    int* m_deaths;
};

// Payload counterpart of the counting descriptor. Its Load and Store do nothing, so it suits
// ownership tests but not checks of a record's bytes.
struct CountedData : CPersistentObjBase {
    explicit CountedData(int* deaths) : m_deaths(deaths) {}
    ~CountedData() override { ++*m_deaths; }
    void Load(CPersistentStore&) override {}
    void Store(CPersistentStore&) const override {}
    int* m_deaths;
};

// Images: png, jpg; movies: mov; sounds: wav, aiff.
struct FakeFormats : DD_FileFormatSupport {
    bool IsImageFormatSupported(const UT_String& e) const override
    {
        // The comparison ignores case, so "JPG" counts as an image just as "jpg" does.
        return e.compare_nocase(UT_String("png")) == 0 || e.compare_nocase(UT_String("jpg")) == 0;
    }
    bool IsMovieFormatSupported(const UT_String& e) const override { return e.compare_nocase(UT_String("mov")) == 0; }
    bool IsSoundFormatSupported(const UT_String& e) const override
    {
        return e.compare_nocase(UT_String("wav")) == 0 || e.compare_nocase(UT_String("aiff")) == 0;
    }
};

// Installs the fake format answers and a known template extension for one test, and puts back what
// was there before. Both are global state, so without the restore later tests would depend on the
// order in which they run.
class WithFormats : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetInstance returns the instance it replaces, which is kept for TearDown. The installed
        // object is a member of the fixture, so it must be uninstalled before the fixture is
        // destroyed.
        m_previous = DD_FileFormatSupport::SetInstance(&m_formats);
        // Saved before the next line overwrites it; the other way round, TearDown would put back
        // "vzt".
        m_template = UT_Config<UT_ConfigCore>::_stringConfigs[UT_ConfigCore::kString8_TemplateExtension];
        UT_Config<UT_ConfigCore>::_stringConfigs[UT_ConfigCore::kString8_TemplateExtension] = UT_String("vzt");
    }
    void TearDown() override
    {
        DD_FileFormatSupport::SetInstance(m_previous);
        UT_Config<UT_ConfigCore>::_stringConfigs[UT_ConfigCore::kString8_TemplateExtension] = m_template;
    }
    FakeFormats m_formats;
    DD_FileFormatSupport* m_previous = nullptr;
    UT_String m_template;
};

} // namespace

TEST(DragDescriptors, EveryPayloadClassIsRegisteredUnderItsTableId)
{
    for (const auto& e : DB_PersistentTypeTable()) {
        // Only ids 50 to 78 are checked here; table entries outside that range are skipped.
        if (e.id < 50 || e.id > 78)
            continue;
        CPersistentTypeBase* type = CTypeInfoRepository::FindType(e.id);
        ASSERT_NE(type, nullptr) << e.className;
        std::unique_ptr<CPersistentObjBase> object(type->CreateObject());
        unsigned short byName = 0;
        // The lookup by name has to lead back to the same id, so the two ways of finding a type
        // cannot disagree.
        ASSERT_TRUE(CTypeInfoRepository::FindTypeIdByName(e.name, byName)) << e.name;
        EXPECT_EQ(byName, e.id);
        // A real class writes its record and reads it back.
        const Bytes bytes = Write(64, [&](CPersistentStore& s) { EXPECT_TRUE(s.StoreObject(object.get())); });
        // LoadDynamic creates the object from the type id in the bytes and hands it to the caller,
        // who deletes it. A result of 0 shows that the class reads exactly as many bytes as it
        // wrote.
        EXPECT_EQ(Read(64, bytes, [&](CPersistentStore& s) { delete s.LoadDynamic(); }), 0u) << e.className;
    }
}

TEST(DragDescriptors, CompatibilityFollowsTheClassChainAndKindIsExact)
{
    DD_DragPageLevelDescriptor page(1, true);
    EXPECT_TRUE(page.IsCompatibleWith(*DD_DragPageLevelDescriptor::s_pObjectType));
    // IsCompatibleWith accepts the class itself and its bases, here the level descriptor and the
    // general descriptor. A sibling such as the vector level descriptor is refused, and IsKindOf
    // accepts the exact class alone.
    EXPECT_TRUE(page.IsCompatibleWith(*DD_DragLevelDescriptor::s_pObjectType));
    EXPECT_TRUE(page.IsCompatibleWith(DD_DragObjectDescriptor::s_ObjectType()));
    EXPECT_FALSE(page.IsCompatibleWith(*DD_DragFileDescriptor::s_pObjectType));
    EXPECT_FALSE(page.IsCompatibleWith(*DD_DragVectorLevelDescriptor::s_pObjectType));
    EXPECT_TRUE(page.IsKindOf(*DD_DragPageLevelDescriptor::s_pObjectType));
    EXPECT_FALSE(page.IsKindOf(*DD_DragLevelDescriptor::s_pObjectType));

    DD_DragCatalogFileDescriptor catalog;
    DD_DragFileDescriptor file;
    EXPECT_TRUE(catalog.IsCompatibleWith(*DD_DragFileDescriptor::s_pObjectType));
    // The overload that takes an object compares against that object's class. Direction matters: a
    // catalog passes as a file, but a file does not pass as a catalog.
    EXPECT_TRUE(catalog.IsCompatibleWith(file));
    EXPECT_FALSE(file.IsCompatibleWith(*DD_DragCatalogFileDescriptor::s_pObjectType));
    EXPECT_FALSE(file.IsCompatibleWith(catalog));

    DD_DragImageFileDescriptor image;
    EXPECT_TRUE(image.IsKindOf(*DD_DragImageFileDescriptor::s_pObjectType));
    EXPECT_FALSE(image.IsKindOf(*DD_DragFileDescriptor::s_pObjectType));
    EXPECT_TRUE(image.IsCompatibleWith(*DD_DragFileDescriptor::s_pObjectType));
    // The external file descriptor is not a base of the image file descriptor, in spite of the
    // similar names.
    EXPECT_FALSE(image.IsCompatibleWith(*DD_DragExternalFileDescriptor::s_pObjectType));

    DD_DragLevelDescriptorList list;
    EXPECT_TRUE(list.IsCompatibleWith(*DD_DragLevelDescriptorList::s_pObjectType));
    EXPECT_TRUE(list.IsCompatibleWith(*DD_DragObjectDescriptorList::s_pObjectType));
    EXPECT_TRUE(list.IsCompatibleWith(*DD_DragObjectDescriptor::s_pObjectType));
    // A list of level descriptors is a descriptor itself, but not a level descriptor, so a check
    // for a single level does not let a list through.
    EXPECT_FALSE(list.IsCompatibleWith(*DD_DragLevelDescriptor::s_pObjectType));

    EXPECT_EQ(DD_DragVectorLevelDescriptor::s_pObjectType->GetClassName(), "DD_DragVectorLevelDescriptor");
    EXPECT_EQ(DD_DragVectorLevelDescriptor::s_pObjectType->GetClassVersion(), 0);
    EXPECT_EQ(page.GetClassName(), "DD_DragPageLevelDescriptor");
    // GetName gives the same fixed text for unrelated classes. GetClassName is the call that tells
    // them apart.
    EXPECT_EQ(page.GetName(), "Toto");
    EXPECT_EQ(catalog.GetName(), "Toto");
}

TEST(DragDescriptors, CompareCodes)
{
    // The codes are not unique: "SND", "BMP" and "MML" are each shared by a level descriptor and a
    // file descriptor, so a code alone does not identify the class.
    const std::pair<std::unique_ptr<DD_DragObjectDescriptor>, const char*> cases[] = {
        {std::make_unique<DD_DragLevelDescriptor>(), "LEV"},
        {std::make_unique<DD_DragVectorLevelDescriptor>(), "VEC"},
        {std::make_unique<DD_DragBitmapLevelDescriptor>(), "BMP"},
        {std::make_unique<DD_DragSoundLevelDescriptor>(), "SND"},
        {std::make_unique<DD_DragPegLevelDescriptor>(), "PEG"},
        {std::make_unique<DD_DragCameraLevelDescriptor>(), "CAM"},
        {std::make_unique<DD_DragMediaLinkLevelDescriptor>(), "MML"},
        {std::make_unique<DD_DragEffectLevelDescriptor>(), "EFF"},
        {std::make_unique<DD_DragParamGroupLevelDescriptor>(), "PRM"},
        {std::make_unique<DD_DragPageLevelDescriptor>(), "PAG"},
        {std::make_unique<DD_DragFileDescriptor>(), "MML"},
        {std::make_unique<DD_DragTemplateFileDescriptor>(), "VZT"},
        {std::make_unique<DD_DragSoundFileDescriptor>(), "SND"},
        {std::make_unique<DD_DragImageFileDescriptor>(), "BMP"},
        {std::make_unique<DD_DragMovieFileDescriptor>(), "MOV"},
        {std::make_unique<DD_DragCatalogFileDescriptor>(), "CAT"},
        {std::make_unique<DD_DragExternalFileDescriptor>(), "EFL"},
    };
    // Each descriptor is tried as a level, a file and an external file descriptor in turn, and the
    // code is asked for through the type that fits. If none fits, the string stays empty and the
    // comparison fails.
    for (const auto& [d, code] : cases) {
        std::string got;
        if (auto* l = dynamic_cast<DD_DragLevelDescriptor*>(d.get()))
            got = l->GetDragCompareInfo();
        else if (auto* f = dynamic_cast<DD_DragFileDescriptor*>(d.get()))
            got = f->GetDragCompareInfo();
        else if (auto* x = dynamic_cast<DD_DragExternalFileDescriptor*>(d.get()))
            got = x->GetDragCompareInfo();
        EXPECT_EQ(got, code) << d->GetClassName();
    }

    DD_DragLevelDescriptorList list;
    EXPECT_EQ(list.GetDragCompareInfo(), "");
    list.AddObjectDescriptor(new DD_DragVectorLevelDescriptor(1, true, false), true);
    list.AddObjectDescriptor(new DD_DragPegLevelDescriptor(1, true), true);
    list.AddObjectDescriptor(new DD_DragSoundLevelDescriptor(2, false), true);
    // The codes are joined in list order without a separator, three letters for each of the three
    // entries.
    EXPECT_EQ(list.GetDragCompareInfo(), "VECPEGSND");
}

TEST(DragDescriptors, DescriptorListDeletesOnlyOwnedEntries)
{
    int deaths = 0;
    {
        DD_DragObjectDescriptorList list;
        list.AddObjectDescriptor(new CountedDescriptor(&deaths), false);
        list.AddObjectDescriptor(new CountedDescriptor(&deaths), true);
        // Declared after the list, so the unique_ptrs are destroyed before it. The list then still
        // holds both pointers and must leave them alone, or the count would go past 2.
        std::unique_ptr<DD_DragObjectDescriptor> kept(list.GetObjectDescriptor(0));
        // ChangeOwnership returns the entry but leaves it in the list; only the duty to delete it
        // moves to the caller.
        EXPECT_EQ(list.ChangeOwnership(1, false), list.GetObjectDescriptor(1));
        std::unique_ptr<DD_DragObjectDescriptor> keptToo(list.GetObjectDescriptor(1));
    }
    EXPECT_EQ(deaths, 2); // each deleted once, by the unique_ptrs
    deaths = 0;
    {
        DD_DragObjectDescriptorList list;
        list.AddObjectDescriptor(new CountedDescriptor(&deaths), false);
        list.AddObjectDescriptor(new CountedDescriptor(&deaths), true);
        // The opposite direction: entry 0 was added as not owned and is now handed to the list,
        // which deletes both entries at the end of the block.
        list.ChangeOwnership(0, true);
    }
    EXPECT_EQ(deaths, 2);
    deaths = 0;
    {
        auto* loose = new CountedDescriptor(&deaths);
        {
            DD_DragObjectDescriptorList list;
            list.AddObjectDescriptor(loose, false);
            list.AddObjectDescriptor(new CountedDescriptor(&deaths), true);
        }
        // Only the owned entry died with the list. The loose one is still valid and is deleted by
        // hand on the next line.
        EXPECT_EQ(deaths, 1);
        delete loose;
    }
}

TEST(DragDescriptors, ContainersWithOwnershipAreMoveOnly)
{
    // Checked at compile time. A copy would carry the same pointers and ownership flags, and both
    // containers would then delete the same objects.
    static_assert(!std::is_copy_constructible_v<DD_DragObjectDescriptorList>);
    static_assert(!std::is_copy_assignable_v<DD_DragObjectDescriptorList>);
    static_assert(!std::is_copy_constructible_v<DD_DragSequence>);
    static_assert(!std::is_copy_constructible_v<DD_DragObjectDataList>);
    static_assert(!std::is_copy_constructible_v<DD_DragFrame>);
    static_assert(!std::is_copy_constructible_v<DD_DragDataStore>);
    static_assert(!std::is_copy_constructible_v<DD_DragObject>);
    static_assert(std::is_nothrow_move_constructible_v<DD_DragSequence>);

    // Declared before the containers below, so it is still alive when their destructors count the
    // last deletions.
    int deaths = 0;
    DD_DragObjectDescriptorList a;
    a.AddObjectDescriptor(new CountedDescriptor(&deaths), true);
    {
        DD_DragObjectDescriptorList b(std::move(a));
        // The source of a move is left empty, so its own destructor has nothing to delete and the
        // descriptor dies once, with the target.
        EXPECT_EQ(a.CountObjectDescriptor(), 0u);
        EXPECT_EQ(b.CountObjectDescriptor(), 1u);
    }
    EXPECT_EQ(deaths, 1);

    DD_DragSequence s;
    s.AddFrame(new CountedData(&deaths), true);
    DD_DragSequence t;
    t.AddFrame(new CountedData(&deaths), true);
    // The count goes from 1 to 2 because the assignment deletes the frame that t owned before. The
    // frame taken over from s is still alive and is now owned by t alone.
    t = std::move(s); // t's old frame dies, s's moves over
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(s.CountFrames(), 0u);
    EXPECT_EQ(t.CountFrames(), 1u);
}

TEST(DragDescriptors, DescriptorListRecordAndForeignEntries)
{
    DD_DragObjectDescriptorList list;
    list.AddObjectDescriptor(new DD_DragImageFileDescriptor, true);
    list.AddObjectDescriptor(new DD_DragPegLevelDescriptor(2, true), true);
    const Bytes bytes = Record(64, list);
    // Descriptors are written without the null byte that frames and levels have. Id 59 has no
    // body; id 63 is followed by depth 2, a count of 0, visible 1 and note 0.
    EXPECT_EQ(bytes, Cat({Int32(2), U16(59), U16(63), Int32(2), Int32(0), {1, 0}}));

    DD_DragObjectDescriptorList back;
    EXPECT_EQ(Read(64, bytes, [&](CPersistentStore& s) { back.Load(s); }), 0u);
    ASSERT_EQ(back.CountObjectDescriptor(), 2u);
    EXPECT_EQ(back.GetObjectDescriptor(0)->GetClassName(), "DD_DragImageFileDescriptor");

    // An object of another class where a descriptor is expected: a null entry.
    const Bytes foreign = Cat({Int32(2), U16(75), Int32(7), U16(69)});
    DD_DragObjectDescriptorList withForeign;
    // The value 7 belongs to the offset and has to be consumed with it. Otherwise the reader would
    // take those bytes for the next type id and miss 69.
    Read(64, foreign, [&](CPersistentStore& s) { withForeign.Load(s); });
    ASSERT_EQ(withForeign.CountObjectDescriptor(), 2u);
    EXPECT_EQ(withForeign.GetObjectDescriptor(0), nullptr);
    EXPECT_NE(withForeign.GetObjectDescriptor(1), nullptr);

    // A level descriptor list keeps level descriptors only.
    DD_DragLevelDescriptorList levels;
    // An image file descriptor, id 59, then a vector level, id 53, with depth 1 and no ranges. The
    // final zero is the length of the run vector, which the plain descriptor list does not have.
    const Bytes mixed = Cat({Int32(2), U16(59), U16(53), Int32(1), Int32(0), {1, 0}, Int32(0)});
    EXPECT_EQ(Read(64, mixed, [&](CPersistentStore& s) { levels.Load(s); }), 0u);
    ASSERT_EQ(levels.CountObjectDescriptor(), 2u);
    EXPECT_EQ(levels.GetObjectDescriptor(0), nullptr);
    EXPECT_EQ(levels.GetDragCompareInfo(), "VEC");
    long c0, f0, c1, f1;
    // The null entry still takes a column: two entries give a last column of 1. With no ranges at
    // all, both the first and the end frame are 0.
    levels.GetDragRectangle(c0, f0, c1, f1); // a null first entry has no range
    EXPECT_EQ(c1, 1);
    EXPECT_EQ(f0, 0);
    EXPECT_EQ(f1, 0);
}

TEST(DragDescriptors, DamagedCountsRaiseInsteadOfAllocating)
{
    const Bytes huge = Int32(-1); // 4 294 967 295 descriptors in 0 bytes
    DD_DragObjectDescriptorList list;
    EXPECT_THROW(Read(64, huge, [&](CPersistentStore& s) { list.Load(s); }), DB_Exception);
    DD_DragLevelDescriptor level;
    // Depth 1, then a claim of 1000000 numbers with no bytes behind it. The count has to be
    // checked against what is left in the store before memory is reserved for it.
    EXPECT_THROW(Read(64, Cat({Int32(1), Int32(1000000)}), [&](CPersistentStore& s) { level.Load(s); }),
                 DB_Exception);
    // Unknown type ids and short records.
    EXPECT_THROW(Read(64, Cat({Int32(1), U16(9999), Bytes(10, 0)}), [&](CPersistentStore& s) { list.Load(s); }),
                 DB_Exception);
    // Type id 61 is valid, but the record ends after its depth, so the failure comes from inside
    // the entry and has to reach the caller of the list's load.
    EXPECT_THROW(Read(64, Cat({Int32(1), U16(61), Int32(3)}), [&](CPersistentStore& s) { list.Load(s); }),
                 DB_Exception);
}

TEST(DragObject, OwnershipReleaseAndNativeConversion)
{
    int deaths = 0;
    {
        DD_DragObject empty;
        // A default object reports data version 64 and holds nothing, and both getting and
        // releasing its data give null.
        EXPECT_EQ(empty.GetDataVersion(), 64);
        EXPECT_EQ(empty.GetDragDataObject(), nullptr);
        EXPECT_EQ(empty.ReleaseDragDataObject(), nullptr);
    }
    {
        // The object takes over all three pointers. The last argument is the version reported for
        // the data.
        DD_DragObject object(new CountedData(&deaths), new CountedDescriptor(&deaths), new DD_DragBmpList, 53);
        EXPECT_EQ(object.GetDataVersion(), 53);
        DD_DragBmpList* bitmaps = object.ReleaseDragBmpList();
        EXPECT_NE(bitmaps, nullptr);
        // Releasing clears the object's own pointer, so a second call gives null and the bitmap
        // list cannot be deleted twice.
        EXPECT_EQ(object.ReleaseDragBmpList(), nullptr);
        delete bitmaps;
        std::unique_ptr<CPersistentObjBase> data(object.ReleaseDragDataObject());
        EXPECT_EQ(object.GetDragDataObject(), nullptr);
        // Releasing moves ownership and destroys nothing. The data then dies with the unique_ptr
        // and the descriptor with the object, which makes 2 after the block.
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 2); // the released data (unique_ptr) and the descriptor

    // Stands for data that arrives in a foreign form and is converted on demand. It counts the
    // conversions, and shares one deletion counter with the payload it creates.
    struct Native : DD_NativeDragObject {
        int* calls;
        int* deaths;
        Native(int* c, int* d) : calls(c), deaths(d) {}
        ~Native() override { ++*deaths; }
        CPersistentObjBase* ConvertNativeData() override
        {
            ++*calls;
            return new CountedData(deaths);
        }
    };
    int calls = 0;
    deaths = 0;
    {
        DD_DragObject object(new Native(&calls, &deaths), new DD_DragObjectDescriptor, nullptr);
        CPersistentObjBase* first = object.GetDragDataObject();
        // The converted object is kept, so the second call returns the same pointer and the
        // conversion ran once. The drag object owns the result as well as the native object it
        // came from.
        EXPECT_EQ(object.GetDragDataObject(), first);
        EXPECT_EQ(calls, 1);
    }
    EXPECT_EQ(deaths, 2); // data and native object
}

TEST(DragObject, DamagedPayloadBytesGiveNullWithTheReason)
{
    DD_DragSequence sequence;
    sequence.AddFrame(new DD_DragFrame, true);
    // StoreObject puts the type id in front of the body. DD_LoadPayloadObject needs it to know
    // which class to create.
    Bytes bytes = Write(64, [&](CPersistentStore& s) { s.StoreObject(&sequence); });
    UT_String error;
    std::unique_ptr<CPersistentObjBase> good(DD_LoadPayloadObject(bytes.data(), bytes.size(), 64, &error));
    EXPECT_NE(dynamic_cast<DD_DragSequence*>(good.get()), nullptr);
    // Tries every shorter prefix, from no bytes at all to one byte missing. Each has to give null
    // with a message, since no shorter piece of this record is a complete object.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        // Cleared in each round; a message left over from the previous cut would otherwise satisfy
        // the check below.
        error.clear();
        EXPECT_EQ(DD_LoadPayloadObject(bytes.data(), cut, 64, &error), nullptr) << cut;
        EXPECT_FALSE(error.empty());
    }
    // Native drag data that turns out damaged: the drop start sees null.
    struct Damaged : DD_NativeDragObject {
        Bytes bytes;
        CPersistentObjBase* ConvertNativeData() override
        {
            // File and store live only during the call, so the object returned has to be fully
            // loaded by then and may not refer back to them.
            DB_MemFile file;
            file.Write(bytes.data(), bytes.size());
            CPersistentStore store(&file, true);
            return store.LoadDynamic();
        }
    };
    auto* native = new Damaged;
    // Cutting the last 3 bytes leaves a valid start, so the conversion fails partway through and
    // not at the type id.
    native->bytes = Bytes(bytes.begin(), bytes.end() - 3);
    DD_DragObject dropped(native, new DD_DragObjectDescriptor, nullptr);
    error.clear();
    // The Try form turns the exception into null and a message. The plain getter called afterwards
    // still throws, so a failed attempt is not remembered as an empty result.
    EXPECT_EQ(dropped.TryGetDragDataObject(&error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_THROW(dropped.GetDragDataObject(), DB_Exception);

    // A frame count far beyond the bytes present.
    Bytes lying = Cat({U16(52), Int32(0x7fffffff)});
    EXPECT_EQ(DD_LoadPayloadObject(lying.data(), lying.size(), 64, &error), nullptr);
}

TEST(DragObject, MessageAndModeDefaults)
{
    DD_DragMessage m;
    EXPECT_FALSE(m.m_copyKey || m.m_linkKey || m.m_shiftKey || m.m_merge);
    EXPECT_EQ(m.m_x, -1);
    EXPECT_EQ(m.m_y, -1);
    EXPECT_TRUE(m.m_receiver);
    DD_DragMessage n;
    // Each message gets its own source id when it is constructed, while assignment copies the id.
    // A copy therefore counts as coming from the same source.
    EXPECT_NE(m.m_sourceId, n.m_sourceId);
    n = m;
    EXPECT_EQ(n.m_sourceId, m.m_sourceId);

    DD_DragMode mode(true);
    EXPECT_TRUE(mode.IsForUndo());
    // SetAllDrawings returns the mode, so it can be chained with a query.
    EXPECT_TRUE(mode.SetAllDrawings(true).IsAllDrawings());
    EXPECT_FALSE(DD_DragMode().IsForUndo());
}

TEST_F(WithFormats, CreateFileDescriptorByExtension)
{
    // "swf" is not among the movie formats of the fake, which knows only "mov", yet it has to give
    // a movie descriptor. An unknown or empty extension gives null.
    const std::pair<const char*, const char*> cases[] = {
        {"vzt", "DD_DragTemplateFileDescriptor"}, {"VZT", "DD_DragTemplateFileDescriptor"},
        {"png", "DD_DragImageFileDescriptor"},    {"JPG", "DD_DragImageFileDescriptor"},
        {"swf", "DD_DragMovieFileDescriptor"},    {"SWF", "DD_DragMovieFileDescriptor"},
        {"mov", "DD_DragMovieFileDescriptor"},    {"wav", "DD_DragSoundFileDescriptor"},
        {"txt", nullptr},                         {"", nullptr},
    };
    for (const auto& [ext, cls] : cases) {
        std::unique_ptr<DD_DragFileDescriptor> d(DD_DragFileDescriptor::CreateFileDescriptor(UT_String(ext)));
        if (!cls) {
            EXPECT_EQ(d, nullptr) << ext;
            continue;
        }
        ASSERT_NE(d, nullptr) << ext;
        EXPECT_EQ(d->GetClassName(), cls) << ext;
    }
    // No format answerer installed: swf is still a movie, png nothing.
    DD_FileFormatSupport::SetInstance(nullptr);
    // Runs with the instance set to null. TearDown still restores the earlier one, because that
    // pointer was saved in SetUp.
    std::unique_ptr<DD_DragFileDescriptor> swf(DD_DragFileDescriptor::CreateFileDescriptor(UT_String("SWF")));
    ASSERT_NE(swf, nullptr);
    EXPECT_TRUE(swf->IsKindOf(*DD_DragMovieFileDescriptor::s_pObjectType));
    EXPECT_EQ(DD_DragFileDescriptor::CreateFileDescriptor(UT_String("png")), nullptr);
}

TEST_F(WithFormats, UriListCleaningAndImageFilter)
{
    const std::pair<const char*, const char*> cases[] = {
        {"file:///home/me/a%20b.png\r", "/home/me/a b.png"},
        {"file:///home/me/c.png\r\n", "/home/me/c.png"},
        {"file:///home/me/last.png", "/home/me/last.png"}, // no line end: nothing cut
        {"/plain/path.jpg\r", "/plain/path.jpg"},
    };
    for (const auto& [in, out] : cases) {
        UT_String line(in);
        DD_CleanExtFilePath()(line);
        EXPECT_EQ(line.utf8(), out) << in;
    }

    std::unique_ptr<DD_DragExternalFileDescriptor> d(DD_DragExternalFileDescriptor::FromUriList(
        "file:///tmp/one.png\r\nfile:///tmp/notes.txt\r\n\r\nfile:///tmp/two.JPG\r\nfile:///tmp/intro.SWF\r\n"
        "file:///tmp/three.png"));
    // Of the five paths in the list, notes.txt is filtered out, and the blank line adds no entry.
    // The rest keep their order, and the last one needs no line end to be found.
    ASSERT_EQ(d->m_paths.size(), 4u);
    EXPECT_EQ(d->m_paths[0].utf8(), "/tmp/one.png");
    EXPECT_EQ(d->m_paths[1].utf8(), "/tmp/two.JPG");
    EXPECT_EQ(d->m_paths[2].utf8(), "/tmp/intro.SWF") << "a movie the drop imports";
    EXPECT_EQ(d->m_paths[3].utf8(), "/tmp/three.png");

    // The constructor filters as well: neither the text file nor the path without an extension is
    // kept.
    DD_DragExternalFileDescriptor none({UT_String("/a/b.txt"), UT_String("/a/c")}, false);
    EXPECT_TRUE(none.m_paths.empty());

    // The paths are not stored.
    const Bytes bytes = Write(64, [&](CPersistentStore& s) { s.StoreObject(d.get()); });
    // The record is just the two-byte type id. A descriptor read back is of the right class but
    // has no paths, so they have to be taken from the original object.
    EXPECT_EQ(bytes, U16(76));
    std::unique_ptr<CPersistentObjBase> back(DD_LoadPayloadObject(bytes.data(), bytes.size(), 64));
    auto* read = dynamic_cast<DD_DragExternalFileDescriptor*>(back.get());
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->m_paths.empty());
}

TEST(DragFile, RoundTripKeepsIdentifierAndName)
{
    DD_DragFile file(UT_Id::FromInt64(0x0123456789abcdefLL), UT_String("Tree \xc3\xa9t\xc3\xa9"));
    const Bytes bytes = Record(64, file);
    // Eight bytes of identifier, a four-byte character count and two bytes per character. The name
    // has 8 characters, although its UTF-8 form takes 10 bytes, so the record is 28 bytes long.
    EXPECT_EQ(bytes.size(), 8u + 4u + 2u * 8u);
    DD_DragFile back;
    Read(64, bytes, [&](CPersistentStore& s) { back.Load(s); });
    EXPECT_EQ(back.GetGuid(), file.GetGuid());
    EXPECT_EQ(back.GetName(), file.GetName());
    // Two default files differ, since each gets an identifier of its own when it is constructed.
    EXPECT_NE(DD_DragFile().GetGuid(), DD_DragFile().GetGuid());
}
