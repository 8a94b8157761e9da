/*
 * Checks that CTypeInfoRepository ties each id of the fixed type table to one class, and that ids
 * are written, read and compared as two bytes. Doubles for classes that are not linked are
 * registered during static initialisation, before any test runs. The repository is reached through
 * static functions and shared by the whole program, so what one test registers stays there for
 * those that follow. The tests move from the table to creating and storing an object per id, and
 * then to the marking, lookup and verifying calls on their own.
 */
#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "core/store/CPersistentTypeTable.h"
#include "core/store/DB_MemFile.h"
#include "support/StoredTypeDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace {

// Stand-ins for the stored classes of the subsystems this program does not
// link (the vector and bitmap libraries among them).
const bool s_doublesRegistered = (RegisterStoredTypeDoubles(), true);

using Bytes = std::vector<unsigned char>;

TEST(TypeRegistry, TableIsTheFixedFileFormat)
{
    const auto& table = DB_PersistentTypeTable();
    // An assertion, not an expectation: the loop below indexes kStoredTypeIds by the table's size
    // and would run past its end if the two differed.
    ASSERT_EQ(table.size(), std::size(vz_test::kStoredTypeIds));
    std::set<std::string> names;
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].id, vz_test::kStoredTypeIds[i]);
        // Strictly rising ids rule out duplicates as well as disorder.
        if (i) {
            EXPECT_LT(table[i - 1].id, table[i].id);
        }
        // A type may have no name, as id 12 shows, so only names that exist have to be unique.
        if (table[i].name) {
            EXPECT_TRUE(names.insert(table[i].name).second) << table[i].name;
        }
    }
    struct Known {
        unsigned short id;
        const char* name;
        const char* className;
    };
    const Known known[] = {
        {1, "AnimationSet", "CAnimationSetObj"},
        {12, nullptr, "AS_MediaLinkLevelObj"},
        {202, "VectorDrawingObj", "GR_VectorDrawingObj"},
        {300, "SplineFunction", "CSpline"},
        {400, "TL_UISettings", "PR_UserColorSettings"},
        {401, "BM_VZTBitmap", "BM_VZTBitmap"},
        {600, "DB_MemFile", "DB_MemFile"},
    };
    for (const auto& k : known) {
        auto it = std::find_if(table.begin(), table.end(), [&](const auto& e) { return e.id == k.id; });
        ASSERT_NE(it, table.end()) << k.id;
        EXPECT_EQ(std::string(it->className), k.className);
        EXPECT_EQ(it->name == nullptr, k.name == nullptr) << k.id;
        if (k.name && it->name) {
            EXPECT_STREQ(it->name, k.name);
        }
    }
}

// Every id of the table resolves to a registered class whose objects are
// written under that id and read back as the same class.
TEST(TypeRegistry, EveryTableIdResolvesInTheLinkedProgram)
{
    ASSERT_TRUE(s_doublesRegistered);
    for (const auto& entry : DB_PersistentTypeTable()) {
        SCOPED_TRACE(entry.className);
        CPersistentTypeBase* type = CTypeInfoRepository::FindType(entry.id);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->GetTypeId(), entry.id);
        // CreateObject hands the new object to its caller, who has to delete it.
        std::unique_ptr<CPersistentObjBase> object(type->CreateObject());
        ASSERT_NE(object, nullptr);
        unsigned short id = 0;
        // typeid of the dereferenced pointer gives the object's real class, so this closes the
        // circle from id to factory to class and back to the id.
        EXPECT_TRUE(CTypeInfoRepository::FindTypeId(typeid(*object), id));
        EXPECT_EQ(id, entry.id);
        if (entry.name) {
            EXPECT_TRUE(CTypeInfoRepository::FindTypeIdByName(entry.name, id));
            EXPECT_EQ(id, entry.id);
        }

        DB_MemFile file;
        CPersistentStore out(&file, true);
        ASSERT_TRUE(object->StoreObject(out));
        ASSERT_GE(file.GetLength(), 2u);
        EXPECT_EQ(file.GetBuffer()[0] | (file.GetBuffer()[1] << 8), entry.id);
        CPersistentStore in(&file, true);
        std::unique_ptr<CPersistentObjBase> back(in.LoadDynamic());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(typeid(*back), typeid(*object));
        // Load must take exactly what Store wrote; a leftover byte would be read as the start of
        // the next record.
        EXPECT_EQ(file.Remaining(), 0u);
    }
}

TEST(TypeRegistry, MemoryFileIsTheRealClass)
{
    // False covers two cases: 600 is served by DB_MemFile itself, while 14 has no class at all.
    EXPECT_FALSE(IsStoredTypeDouble(600));
    EXPECT_TRUE(IsStoredTypeDouble(202));
    EXPECT_FALSE(IsStoredTypeDouble(14));
    std::unique_ptr<CPersistentObjBase> object(CTypeInfoRepository::FindType(600)->CreateObject());
    EXPECT_NE(dynamic_cast<DB_MemFile*>(object.get()), nullptr);
    DB_MemFile m;
    unsigned short id = 0;
    ASSERT_TRUE(CTypeInfoRepository::FindTypeId(typeid(m), id));
    EXPECT_EQ(id, 600);
}

// Marking writes the id and nothing of the object, low byte first: 400 is 0x0190 and becomes 90
// 01, 600 is 0x0258 and becomes 58 02.
TEST(TypeRegistry, MarkInstanceGoldenBytes)
{
    struct Case {
        std::function<CPersistentObjBase*()> make;
        Bytes bytes;
    };
    const Case cases[] = {
        {[] { return new StoredTypeDouble<1>(); }, {0x01, 0x00}},
        {[] { return new StoredTypeDouble<400>(); }, {0x90, 0x01}},
        {[] { return new DB_MemFile(); }, {0x58, 0x02}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CPersistentObjBase> object(c.make());
        DB_MemFile f;
        CPersistentStore s(&f, true);
        EXPECT_TRUE(CTypeInfoRepository::MarkInstance(s, object.get()));
        EXPECT_EQ(Bytes(f.GetBuffer(), f.GetBuffer() + f.GetLength()), c.bytes);
    }
    DB_MemFile f;
    CPersistentStore s(&f, true);
    EXPECT_THROW(CTypeInfoRepository::MarkInstance(s, nullptr), std::bad_typeid);
}

TEST(TypeRegistry, UnknownIdsSkipTenBytesAndYieldNull)
{
    for (unsigned short id : {0, 14, 102, 204, 65535}) {
        DB_MemFile f;
        CPersistentStore s(&f, true);
        s << id;
        // Eleven bytes follow the id, one more than is skipped, so the expected position 2 + 10 =
        // 12 differs from the end of the file.
        for (int i = 0; i < 11; ++i)
            s << static_cast<char>(i);
        EXPECT_EQ(CTypeInfoRepository::GetPersistentType(s), nullptr) << id;
        EXPECT_EQ(f.GetPos(), 12u) << id;
    }
    // Fewer than ten bytes left: the skip itself fails as damage.
    DB_MemFile f;
    CPersistentStore s(&f, true);
    s << static_cast<unsigned short>(14) << 'x';
    EXPECT_THROW(CTypeInfoRepository::GetPersistentType(s), DB_Exception);
}

TEST(TypeRegistry, VerifyInstance)
{
    StoredTypeDouble<2> scene;
    DB_MemFile f;
    CPersistentStore s(&f, true);
    // One id for each call below. The first does not match the object and is consumed all the
    // same, which puts the second call at offset 2.
    s << static_cast<unsigned short>(1) << static_cast<unsigned short>(2) << static_cast<unsigned short>(2);
    EXPECT_FALSE(CTypeInfoRepository::VerifyInstance(s, &scene));
    EXPECT_EQ(f.GetPos(), 2u);
    EXPECT_TRUE(CTypeInfoRepository::VerifyInstance(s, &scene));
    EXPECT_THROW(CTypeInfoRepository::VerifyInstance(s, nullptr), std::bad_typeid);
    // The third id was read before the null pointer raised the exception, so the position is 6 and
    // not 4.
    EXPECT_EQ(f.GetPos(), 6u);
}

struct LateClass : CPersistentObjBase {
    void Store(CPersistentStore&) const override {}
    void Load(CPersistentStore&) override {}
};

// Claims the id that DB_MemFile already holds, to provoke the conflict in the next test.
struct LateFactory : CPersistentTypeBase {
    CPersistentObjBase* CreateObject() override { return new LateClass(); }
    unsigned short GetTypeId() const override { return 600; }
};

TEST(TypeRegistry, FirstRegistrationOfEachKeyWins)
{
    // Static, because the repository is given its address and lives on after this test.
    static LateFactory late;
    CPersistentTypeBase* before = CTypeInfoRepository::FindType(600);
    // Same id and name, another class: id and name keep the first class.
    CTypeInfoRepository::RegisterClassInfo("DB_MemFile", 600, typeid(LateClass), &late);
    EXPECT_EQ(CTypeInfoRepository::FindType(600), before);
    // Same class under another id: the class keeps its id.
    CTypeInfoRepository::RegisterClassInfo("LateMemFile", 60600, typeid(DB_MemFile), &late);
    unsigned short id = 0;
    ASSERT_TRUE(CTypeInfoRepository::FindTypeId(typeid(DB_MemFile), id));
    EXPECT_EQ(id, 600);
    ASSERT_TRUE(CTypeInfoRepository::FindTypeIdByName("DB_MemFile", id));
    EXPECT_EQ(id, 600);
    const auto ids = CTypeInfoRepository::RegisteredIds();
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
}

} // namespace
