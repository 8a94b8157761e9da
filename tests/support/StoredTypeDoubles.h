#pragma once
// Test doubles for stored classes whose subsystem is not linked into a test
// program: each registers under the real type id and name of the class it
// stands for, only when no real class holds that id yet (real classes are
// registered first, when their library loads, and always win).
//
// Call RegisterStoredTypeDoubles() once (for example from a static
// initialiser in a test file). StoredTypeDouble<Id> writes a small record:
// its id as int32, then a text. IsStoredTypeDouble(id) tells a subsystem's
// tests whether its real class holds the id.

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "core/store/CPersistentTypeTable.h"

#include <utility>

template <unsigned short Id>
class StoredTypeDouble : public CPersistentObjBase {
public:
    UT_String text;
    void Store(CPersistentStore& s) const override { s << static_cast<int>(Id) << text; }
    void Load(CPersistentStore& s) override
    {
        int id = 0;
        s >> id;
        if (id != Id)
            s.ThrowDamaged();
        s >> text;
    }
};

namespace vz_test {

// Every id of the stored-type table.
inline constexpr unsigned short kStoredTypeIds[] = {
    1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  15,  16,  17,  18,
    19,  20,  21,  22,  23,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,
    62,  63,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,
    100, 101, 103, 104, 105, 106, 120, 121, 122, 123, 124, 125, 126, 200, 201, 202, 203,
    205, 206, 207, 208, 209, 210, 300, 301, 302, 303, 304, 400, 401, 500, 501, 502, 600};

// Common base of the double factories, so a test can tell a double from the
// real class registered under an id.
class DoubleFactoryBase : public CPersistentTypeBase {};

template <unsigned short Id>
class DoubleFactory : public DoubleFactoryBase {
public:
    CPersistentObjBase* CreateObject() override { return new StoredTypeDouble<Id>(); }
    unsigned short GetTypeId() const override { return Id; }
};

inline const char* tableName(unsigned short id)
{
    for (const auto& e : DB_PersistentTypeTable())
        if (e.id == id)
            return e.name;
    return nullptr;
}

template <unsigned short Id>
void registerDouble()
{
    if (CTypeInfoRepository::FindType(Id))
        return;
    static DoubleFactory<Id> factory;
    CTypeInfoRepository::RegisterClassInfo(tableName(Id), Id, typeid(StoredTypeDouble<Id>), &factory);
}

template <size_t... I>
void registerAll(std::index_sequence<I...>)
{
    (registerDouble<kStoredTypeIds[I]>(), ...);
}

} // namespace vz_test

inline void RegisterStoredTypeDoubles()
{
    vz_test::registerAll(std::make_index_sequence<std::size(vz_test::kStoredTypeIds)>());
}

// True when the class registered under id is a test double (false for a real
// class, and for an id nobody registered).
inline bool IsStoredTypeDouble(unsigned short id)
{
    return dynamic_cast<vz_test::DoubleFactoryBase*>(CTypeInfoRepository::FindType(id)) != nullptr;
}
