// Kinds of the identity table's load-side entries and holders kept with the store.
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"

#include <gtest/gtest.h>

#include <memory>

// A null pointer is entered as kNothing whatever kind is passed, yet it still takes an index, so
// later numbers do not shift. An index outside the table gives -1, which differs from an empty
// entry.
TEST(StoreRegisteredKinds, EntriesKeepTheirKind)
{
    DB_RegisterObjList t;
    int a = 0, b = 0;
    EXPECT_EQ(t.GetRegisteredKind(0), DB_RegisterObjList::kNothing);
    EXPECT_EQ(t.RegisterLoad(&a), 1u);
    EXPECT_EQ(t.RegisterLoad(&b, DB_RegisterObjList::kFirstRecordKind), 2u);
    EXPECT_EQ(t.RegisterLoad(nullptr, DB_RegisterObjList::kFirstRecordKind), 3u);
    EXPECT_EQ(t.GetRegisteredKind(1), DB_RegisterObjList::kObject);
    EXPECT_EQ(t.GetRegisteredKind(2), DB_RegisterObjList::kFirstRecordKind);
    EXPECT_EQ(t.GetRegisteredKind(3), DB_RegisterObjList::kNothing);
    EXPECT_EQ(t.GetRegisteredKind(4), -1);
    EXPECT_TRUE(t.ReplaceRegisteredObject(2, nullptr));
    EXPECT_EQ(t.GetRegisteredKind(2), DB_RegisterObjList::kNothing);
    t.Clear();
    EXPECT_EQ(t.GetRegisteredKind(1), -1);
}

TEST(StoreRegisteredKinds, ReferenceToAnotherKindRaises)
{
    DB_MemFile f;
    CPersistentStore out(&f, true);
    // Writes two references by hand, each a zero marker and an index: 1 for the entry registered
    // below, 7 for none.
    out << static_cast<short>(0) << static_cast<uint32_t>(1);
    out << static_cast<short>(0) << static_cast<uint32_t>(7);
    CPersistentStore in(&f, true);
    int raw = 0;
    in.RegisterLoad(&raw, DB_RegisterObjList::kFirstRecordKind);
    // The int must not come back as a CPersistentObjBase pointer. The reference is consumed before
    // the throw, so the next load reads the second one.
    EXPECT_THROW(in.LoadRegisteredObj(), DB_Exception);
    // Past the end stays a null reference.
    EXPECT_EQ(in.LoadRegisteredObj(), nullptr);
}

TEST(StoreRegisteredKinds, HoldersLiveAsLongAsTheStore)
{
    auto counter = std::make_shared<int>(0);
    std::weak_ptr<int> watch = counter;
    {
        DB_MemFile f;
        CPersistentStore s(&f, true);
        // The move leaves the store with the only strong reference, so watch expires when the
        // store is destroyed.
        s.KeepAlive(std::move(counter));
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_TRUE(watch.expired());
}
