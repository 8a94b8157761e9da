#pragma once
// Payloads of timeline drags, passed between a toolkit window and the layer
// list. TL_DDDragObject carries the document's drag payload.

#include <memory>
#include <vector>

class CAnimationSetObj;
class DD_DragObject;
class DD_DragObjectDescriptor;
class DD_DragObjectType;
class DD_DropReceiver;

class TL_DragObject {
public:
    TL_DragObject() = default;
    TL_DragObject(const TL_DragObject&) = delete;
    TL_DragObject& operator=(const TL_DragObject&) = delete;
    virtual ~TL_DragObject();
};

class TL_DDDragObject : public TL_DragObject {
public:
    // A payload made by the timeline (owned) with the project its cells come from.
    TL_DDDragObject(std::unique_ptr<DD_DragObject> payload, CAnimationSetObj* project);
    // Takes the data object, descriptor and bitmaps out of a received payload;
    // the receiver is the window it reached. Read the data with
    // TryGetDragDataObject first: a damaged payload raises here.
    TL_DDDragObject(DD_DragObject& received, const DD_DropReceiver& receiver);
    // Only a descriptor (not owned), while a drag passes over a window.
    explicit TL_DDDragObject(const DD_DragObjectDescriptor& descriptor);
    ~TL_DDDragObject() override;

    // Null for a descriptor-only object.
    DD_DragObject* GetNativeDragObject() const { return m_payload.get(); }
    const DD_DragObjectDescriptor* GetDescriptor() const;
    CAnimationSetObj* GetAnimationSet() const { return m_project; }
    const DD_DropReceiver* GetReceiver() const { return m_receiver; }

private:
    std::unique_ptr<DD_DragObject> m_payload;
    const DD_DragObjectDescriptor* m_descriptor = nullptr;
    CAnimationSetObj* m_project = nullptr;
    const DD_DropReceiver* m_receiver = nullptr;
};

// The payload types a window accepts (not owned).
class TL_DragObjectTypes {
public:
    virtual ~TL_DragObjectTypes();
    void AddDragObjectType(const DD_DragObjectType& type) { m_types.push_back(&type); }
    int GetNumberOfObjectTypes() const { return static_cast<int>(m_types.size()); }
    // Null outside the list.
    const DD_DragObjectType* GetDragObjectType(int index) const;

private:
    std::vector<const DD_DragObjectType*> m_types;
};

class TL_DDDragObjectTypes : public TL_DragObjectTypes {
public:
    TL_DDDragObjectTypes() = default;
    explicit TL_DDDragObjectTypes(const TL_DragObjectTypes& other) : TL_DragObjectTypes(other) {}
};
