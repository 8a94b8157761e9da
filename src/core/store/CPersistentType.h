#pragma once
// The registry of stored classes. Each class written as a tagged object is
// registered once, under a fixed 16-bit type id and a name, by one static
// CPersistentType<Class> object in the class's own source file:
//
//   // MyThing.cpp
//   #include "core/store/CPersistentType.h"
//   VZ_PERSISTENT_TYPE(MyThing, 121, "CM_Color");
//
// The id is what the files hold in front of each record: it is part of every
// file format and may never be reused for another class (the full table is
// in CPersistentTypeTable.h). The registry is built on first use, so
// registrations work whatever the order of static initialisation. The first
// registration of an id, a class or a name wins; later ones are ignored.
// Lookups go by the exact dynamic class: a subclass that is not registered
// itself is not stored even when its base is.

#include "core/store/CPersistentObjBase.h"

#include <typeinfo>
#include <vector>

class CPersistentStore;

// The factory of one registered class.
class CPersistentTypeBase {
public:
    // A new default-constructed object of the class, owned by the caller.
    virtual CPersistentObjBase* CreateObject() = 0;
    virtual unsigned short GetTypeId() const = 0;

protected:
    ~CPersistentTypeBase() = default;
};

class CTypeInfoRepository {
public:
    static void RegisterClassInfo(const char* name, unsigned short id, const std::type_info& type,
                                  CPersistentTypeBase* factory);

    // Reads a uint16 id and returns its factory; for an unknown id reads and
    // discards 10 more bytes and returns null.
    static CPersistentTypeBase* GetPersistentType(CPersistentStore& store);
    // Writes the id of the object's exact class and returns true; false,
    // writing nothing, when the class is not registered. A null object
    // throws std::bad_typeid.
    static bool MarkInstance(CPersistentStore& store, const CPersistentObjBase* object);
    // Reads a uint16 id; true when the object's exact class is registered
    // under it. A null object throws std::bad_typeid after the id was read.
    static bool VerifyInstance(CPersistentStore& store, CPersistentObjBase* object);

    // Look-ups without a stream.
    static CPersistentTypeBase* FindType(unsigned short id);
    static bool FindTypeId(const std::type_info& type, unsigned short& id);
    static bool FindTypeIdByName(const char* name, unsigned short& id);
    // Every registered id in ascending order.
    static std::vector<unsigned short> RegisteredIds();
};

template <class T>
class CPersistentType : public CPersistentTypeBase {
public:
    // Defined once per class by VZ_PERSISTENT_TYPE.
    static const unsigned short s_id;

    // name may be null (the class then has no registered name).
    explicit CPersistentType(const char* name)
    {
        CTypeInfoRepository::RegisterClassInfo(name, s_id, typeid(T), this);
    }
    CPersistentType(const CPersistentType&) = delete;
    CPersistentType& operator=(const CPersistentType&) = delete;

    CPersistentObjBase* CreateObject() override { return new T(); }
    unsigned short GetTypeId() const override { return s_id; }
};

#define VZ_PERSISTENT_TYPE_CONCAT2(a, b) a##b
#define VZ_PERSISTENT_TYPE_CONCAT(a, b) VZ_PERSISTENT_TYPE_CONCAT2(a, b)

// Registers Class under id and name (a string literal or nullptr). Use once,
// at namespace scope, in one source file.
#define VZ_PERSISTENT_TYPE(Class, id, name)                                                          \
    template <>                                                                                      \
    const unsigned short CPersistentType<Class>::s_id = (id);                                        \
    static CPersistentType<Class> VZ_PERSISTENT_TYPE_CONCAT(s_persistentType_, __COUNTER__)(name)
