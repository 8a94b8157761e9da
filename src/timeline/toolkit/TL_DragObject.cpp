#include "timeline/toolkit/TL_DragObject.h"

#include "document/payloads/DD_DragObject.h"

TL_DragObject::~TL_DragObject() = default;

TL_DDDragObject::TL_DDDragObject(std::unique_ptr<DD_DragObject> payload, CAnimationSetObj* project)
    : m_payload(std::move(payload)), m_project(project)
{
}

TL_DDDragObject::TL_DDDragObject(DD_DragObject& received, const DD_DropReceiver& receiver)
    : m_receiver(&receiver)
{
    // The data object first: it may come from the native data on this call.
    CPersistentObjBase* data = received.GetDragDataObject();
    const int version = received.GetDataVersion();
    CPersistentObjBase* owned = received.ReleaseDragDataObject();
    (void)data;
    m_payload = std::make_unique<DD_DragObject>(owned, received.ReleaseDragObjectDescriptor(),
                                                received.ReleaseDragBmpList(), version);
}

TL_DDDragObject::TL_DDDragObject(const DD_DragObjectDescriptor& descriptor) : m_descriptor(&descriptor) {}

TL_DDDragObject::~TL_DDDragObject() = default;

const DD_DragObjectDescriptor* TL_DDDragObject::GetDescriptor() const
{
    if (m_payload)
        return m_payload->GetDragObjectDescriptor();
    return m_descriptor;
}

TL_DragObjectTypes::~TL_DragObjectTypes() = default;

const DD_DragObjectType* TL_DragObjectTypes::GetDragObjectType(int index) const
{
    if (index < 0 || index >= GetNumberOfObjectTypes())
        return nullptr;
    return m_types[static_cast<size_t>(index)];
}
