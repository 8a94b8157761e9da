#pragma once
// Drag payload descriptors: the half of a drag or clipboard payload that says
// what travels (cells of elements, a library entry, outside files) and which
// receivers may take it. Receivers declare the object types they accept and
// ask the descriptor:
//   IsKindOf(T)          the descriptor's class is exactly T's class;
//   IsCompatibleWith(T)  T's class is the descriptor's class or one above it
//                        (names compared as exact 8-bit texts).
// Every descriptor class owns one static object type, s_pObjectType, named
// exactly as the class, version 0.
//
// Records: DD_DragObjectDescriptor is empty; DD_DragObjectDescriptorList is
// a uint32 count, then each descriptor as a tagged object (an object of
// another class reads as a null entry).

#include "core/store/CPersistentObjBase.h"
#include "core/strings/UT_String.h"
#include "document/payloads/DD_OwnedList.h"

#include <string>

class DD_DragObjectType {
public:
    DD_DragObjectType(const char* className, int classVersion);
    virtual ~DD_DragObjectType();

    virtual std::string GetClassName() const;
    virtual int GetClassVersion() const;

private:
    std::string m_className;
    int m_classVersion;
};

// Declares the class's object type and its place in the compatibility chain.
#define DD_DECLARE_DRAG_OBJECT_TYPE()                                        \
public:                                                                      \
    static const DD_DragObjectType* const s_pObjectType;                     \
    std::string GetClassName() const override;                              \
    int GetClassVersion() const override;                                    \
                                                                             \
protected:                                                                   \
    bool IsCompatibleWithName(const std::string& name) const override;       \
                                                                             \
public:

// Defines them: Class's object type and, for compatibility, Class's name or
// what Base answers.
#define DD_DEFINE_DRAG_OBJECT_TYPE(Class, Base)                                       \
    static const DD_DragObjectType s_objectType_##Class(#Class, 0);                   \
    const DD_DragObjectType* const Class::s_pObjectType = &s_objectType_##Class;      \
    std::string Class::GetClassName() const { return s_pObjectType->GetClassName(); } \
    int Class::GetClassVersion() const { return s_pObjectType->GetClassVersion(); }   \
    bool Class::IsCompatibleWithName(const std::string& name) const                   \
    {                                                                                 \
        return name == s_pObjectType->GetClassName() || Base::IsCompatibleWithName(name); \
    }

class DD_DragObjectDescriptor : public CPersistentObjBase {
public:
    static const DD_DragObjectType* const s_pObjectType;
    static const DD_DragObjectType& s_ObjectType() { return *s_pObjectType; }

    DD_DragObjectDescriptor() = default;
    ~DD_DragObjectDescriptor() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    virtual std::string GetClassName() const;
    virtual int GetClassVersion() const;
    virtual bool IsCompatibleWith(const DD_DragObjectType& type) const;
    virtual bool IsCompatibleWith(const DD_DragObjectDescriptor& other) const;
    virtual bool IsKindOf(const DD_DragObjectType& type) const;
    virtual bool IsKindOf(const DD_DragObjectDescriptor& other) const;
    // "Toto" for every descriptor class.
    virtual UT_String GetName() const;

protected:
    // True when name is this class's name or the name of a class above it.
    virtual bool IsCompatibleWithName(const std::string& name) const;
};

class DD_DragObjectDescriptorList : public DD_DragObjectDescriptor {
    DD_DECLARE_DRAG_OBJECT_TYPE()
public:
    DD_DragObjectDescriptorList() = default;
    DD_DragObjectDescriptorList(const DD_DragObjectDescriptorList&) = delete;
    DD_DragObjectDescriptorList& operator=(const DD_DragObjectDescriptorList&) = delete;
    DD_DragObjectDescriptorList(DD_DragObjectDescriptorList&&) noexcept = default;
    DD_DragObjectDescriptorList& operator=(DD_DragObjectDescriptorList&&) noexcept = default;
    ~DD_DragObjectDescriptorList() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    virtual void AddObjectDescriptor(DD_DragObjectDescriptor* descriptor, bool owned);
    virtual unsigned int CountObjectDescriptor() const;
    // Null past the end.
    virtual DD_DragObjectDescriptor* GetObjectDescriptor(unsigned int index) const;
    // Sets the ownership flag and returns the descriptor.
    virtual DD_DragObjectDescriptor* ChangeOwnership(unsigned int index, bool owned);

protected:
    // The descriptor a loaded entry becomes (null to drop it); the base keeps
    // every descriptor.
    virtual DD_DragObjectDescriptor* AcceptLoaded(DD_DragObjectDescriptor* descriptor);

private:
    DD_OwnedList<DD_DragObjectDescriptor> m_descriptors;
};
