#pragma once
// CPersistentObjBase: the base of every stored class.
//
// A stored class writes its own record in Store and reads it back in Load,
// using the primitive encodings of CPersistentStore. To be written as a
// tagged object (a 16-bit type id, then the record) the class must also be
// registered under its fixed type id (see CPersistentType.h).
//
//   class MyThing : public CPersistentObjBase {
//   public:
//       void Store(CPersistentStore& s) const override { s << m_count << m_name; }
//       void Load(CPersistentStore& s) override { s >> m_count >> m_name; }
//   };
//
// Load must treat the bytes as untrusted: use the store's checked readers for
// counts (CPersistentStore::ReadCount) and let DB_Exception propagate.

class CPersistentStore;

class CPersistentObjBase {
public:
    virtual void Load(CPersistentStore& store) = 0;
    virtual void Store(CPersistentStore& store) const = 0;
    virtual ~CPersistentObjBase() = default;

    // This object as a tagged object (type id, record); false, writing
    // nothing, when its exact class is not registered.
    bool StoreObject(CPersistentStore& store) const;
    // Reads a tagged object into this object; throws DB_Exception when the
    // stored id is not the id of this object's exact class.
    void LoadObject(CPersistentStore& store);
    // A new object of any registered class, read from a tagged object; the
    // caller owns it. Throws DB_Exception for an unknown id.
    static CPersistentObjBase* LoadDynamic(CPersistentStore& store);
};
