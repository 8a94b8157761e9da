#include "document/payloads/DD_DragObjectDescriptor.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"

VZ_PERSISTENT_TYPE(DD_DragObjectDescriptor, 67, "DragObjectDescriptor");
VZ_PERSISTENT_TYPE(DD_DragObjectDescriptorList, 68, "DragObjectDescriptorList");

DD_DragObjectType::DD_DragObjectType(const char* className, int classVersion)
    : m_className(className), m_classVersion(classVersion)
{
}

DD_DragObjectType::~DD_DragObjectType() = default;

std::string DD_DragObjectType::GetClassName() const { return m_className; }

int DD_DragObjectType::GetClassVersion() const { return m_classVersion; }

// ---- DD_DragObjectDescriptor ----

static const DD_DragObjectType s_objectType_DD_DragObjectDescriptor("DD_DragObjectDescriptor", 0);
const DD_DragObjectType* const DD_DragObjectDescriptor::s_pObjectType = &s_objectType_DD_DragObjectDescriptor;

DD_DragObjectDescriptor::~DD_DragObjectDescriptor() = default;

void DD_DragObjectDescriptor::Load(CPersistentStore&) {}

void DD_DragObjectDescriptor::Store(CPersistentStore&) const {}

std::string DD_DragObjectDescriptor::GetClassName() const { return s_pObjectType->GetClassName(); }

int DD_DragObjectDescriptor::GetClassVersion() const { return s_pObjectType->GetClassVersion(); }

bool DD_DragObjectDescriptor::IsCompatibleWithName(const std::string& name) const
{
    return name == s_pObjectType->GetClassName();
}

bool DD_DragObjectDescriptor::IsCompatibleWith(const DD_DragObjectType& type) const
{
    return IsCompatibleWithName(type.GetClassName());
}

bool DD_DragObjectDescriptor::IsCompatibleWith(const DD_DragObjectDescriptor& other) const
{
    return IsCompatibleWithName(other.GetClassName());
}

bool DD_DragObjectDescriptor::IsKindOf(const DD_DragObjectType& type) const
{
    return type.GetClassName() == GetClassName();
}

bool DD_DragObjectDescriptor::IsKindOf(const DD_DragObjectDescriptor& other) const
{
    return other.GetClassName() == GetClassName();
}

UT_String DD_DragObjectDescriptor::GetName() const { return UT_String("Toto"); }

// ---- DD_DragObjectDescriptorList ----

DD_DEFINE_DRAG_OBJECT_TYPE(DD_DragObjectDescriptorList, DD_DragObjectDescriptor)

DD_DragObjectDescriptorList::~DD_DragObjectDescriptorList() = default;

void DD_DragObjectDescriptorList::Store(CPersistentStore& store) const
{
    // Every entry is written as a tagged object; a null entry (only a load
    // makes one) is written as a bare descriptor so the count stays true.
    store << CountObjectDescriptor();
    static const DD_DragObjectDescriptor s_empty;
    for (DD_DragObjectDescriptor* d : m_descriptors.Items())
        store.StoreObject(d ? d : &s_empty);
}

void DD_DragObjectDescriptorList::Load(CPersistentStore& store)
{
    m_descriptors.Clear();
    const uint32_t count = store.ReadCount(2);
    for (uint32_t i = 0; i < count; ++i) {
        DD_DragObjectDescriptor* d = AcceptLoaded(store.LoadDynamicAs<DD_DragObjectDescriptor>());
        m_descriptors.Add(d, true);
    }
}

DD_DragObjectDescriptor* DD_DragObjectDescriptorList::AcceptLoaded(DD_DragObjectDescriptor* descriptor)
{
    return descriptor;
}

void DD_DragObjectDescriptorList::AddObjectDescriptor(DD_DragObjectDescriptor* descriptor, bool owned)
{
    m_descriptors.Add(descriptor, owned);
}

unsigned int DD_DragObjectDescriptorList::CountObjectDescriptor() const { return m_descriptors.Count(); }

DD_DragObjectDescriptor* DD_DragObjectDescriptorList::GetObjectDescriptor(unsigned int index) const
{
    return m_descriptors.Get(index);
}

DD_DragObjectDescriptor* DD_DragObjectDescriptorList::ChangeOwnership(unsigned int index, bool owned)
{
    return m_descriptors.ChangeOwnership(index, owned);
}
