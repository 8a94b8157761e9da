#include "document/payloads/DD_DragLevelDescriptor.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"

VZ_PERSISTENT_TYPE(DD_DragLevelDescriptor, 61, "DragLevelDescriptor");
VZ_PERSISTENT_TYPE(DD_DragVectorLevelDescriptor, 53, "DragVectorLevelDescriptor");
VZ_PERSISTENT_TYPE(DD_DragBitmapLevelDescriptor, 54, "DragBitmapLevelDescriptor");
VZ_PERSISTENT_TYPE(DD_DragSoundLevelDescriptor, 55, "DragSoundLevelDescriptor");
VZ_PERSISTENT_TYPE(DD_DragPegLevelDescriptor, 63, "DragPegLevelDescriptor");
VZ_PERSISTENT_TYPE(DD_DragCameraLevelDescriptor, 64, "DragCameraLevelDescriptor");
VZ_PERSISTENT_TYPE(DD_DragMediaLinkLevelDescriptor, 65, "DragMediaLinkLevelDescriptor");
VZ_PERSISTENT_TYPE(DD_DragEffectLevelDescriptor, 72, "DragEffectLevelDescriptor");
VZ_PERSISTENT_TYPE(DD_DragParamGroupLevelDescriptor, 73, "DragParamGroupLevelDescriptor");
VZ_PERSISTENT_TYPE(DD_DragPageLevelDescriptor, 78, "DragPageLevelDescriptor");
VZ_PERSISTENT_TYPE(DD_DragLevelDescriptorList, 56, "DragLevelDescriptorList");

// ---- DD_DragLevelDescriptor ----

DD_DEFINE_DRAG_OBJECT_TYPE(DD_DragLevelDescriptor, DD_DragObjectDescriptor)

DD_DragLevelDescriptor::DD_DragLevelDescriptor(int depth, bool visible, bool note)
    : m_noteElement(note), m_depth(depth), m_visible(visible)
{
}

DD_DragLevelDescriptor::~DD_DragLevelDescriptor() = default;

void DD_DragLevelDescriptor::Store(CPersistentStore& store) const
{
    store << m_depth << m_sequences;
    if (store.GetFileVersion() >= 57)
        store << m_visible;
    if (store.GetFileVersion() >= 63)
        store << m_noteElement;
}

void DD_DragLevelDescriptor::Load(CPersistentStore& store)
{
    m_sequences.clear();
    store >> m_depth >> m_sequences;
    m_visible = true;
    if (store.GetFileVersion() >= 57)
        store >> m_visible;
    m_noteElement = false;
    if (store.GetFileVersion() >= 63)
        store >> m_noteElement;
}

std::string DD_DragLevelDescriptor::GetDragCompareInfo() const { return "LEV"; }

void DD_DragLevelDescriptor::AddSequence(long a, long b)
{
    m_sequences.push_back(static_cast<int32_t>(a));
    m_sequences.push_back(static_cast<int32_t>(b));
}

unsigned int DD_DragLevelDescriptor::CountSequences() const
{
    return static_cast<unsigned int>(m_sequences.size() / 2);
}

bool DD_DragLevelDescriptor::GetSequence(unsigned int index, long& start, long& length) const
{
    start = 0;
    length = 0;
    if (index >= CountSequences())
        return false;
    // Sums of stored int32 values fit a 64-bit long whatever a payload holds.
    long sum = 0;
    for (size_t i = 0; i <= 2 * static_cast<size_t>(index); ++i)
        sum += m_sequences[i];
    start = sum;
    length = m_sequences[2 * static_cast<size_t>(index) + 1];
    return true;
}

// ---- the nine kinds ----

#define DD_DEFINE_LEVEL_DESCRIPTOR_KIND(Class, code)                                               \
    DD_DEFINE_DRAG_OBJECT_TYPE(Class, DD_DragLevelDescriptor)                                      \
    Class::Class(int depth, bool visible) : DD_DragLevelDescriptor(depth, visible, false) {}       \
    Class::~Class() = default;                                                                     \
    std::string Class::GetDragCompareInfo() const { return code; }

DD_DEFINE_LEVEL_DESCRIPTOR_KIND(DD_DragBitmapLevelDescriptor, "BMP")
DD_DEFINE_LEVEL_DESCRIPTOR_KIND(DD_DragSoundLevelDescriptor, "SND")
DD_DEFINE_LEVEL_DESCRIPTOR_KIND(DD_DragPegLevelDescriptor, "PEG")
DD_DEFINE_LEVEL_DESCRIPTOR_KIND(DD_DragCameraLevelDescriptor, "CAM")
DD_DEFINE_LEVEL_DESCRIPTOR_KIND(DD_DragMediaLinkLevelDescriptor, "MML")
DD_DEFINE_LEVEL_DESCRIPTOR_KIND(DD_DragEffectLevelDescriptor, "EFF")
DD_DEFINE_LEVEL_DESCRIPTOR_KIND(DD_DragParamGroupLevelDescriptor, "PRM")
DD_DEFINE_LEVEL_DESCRIPTOR_KIND(DD_DragPageLevelDescriptor, "PAG")

DD_DEFINE_DRAG_OBJECT_TYPE(DD_DragVectorLevelDescriptor, DD_DragLevelDescriptor)

DD_DragVectorLevelDescriptor::DD_DragVectorLevelDescriptor(int depth, bool visible, bool note)
    : DD_DragLevelDescriptor(depth, visible, note)
{
}

DD_DragVectorLevelDescriptor::~DD_DragVectorLevelDescriptor() = default;

std::string DD_DragVectorLevelDescriptor::GetDragCompareInfo() const { return "VEC"; }

// ---- DD_DragLevelDescriptorList ----

DD_DEFINE_DRAG_OBJECT_TYPE(DD_DragLevelDescriptorList, DD_DragObjectDescriptorList)

DD_DragLevelDescriptorList::~DD_DragLevelDescriptorList() = default;

void DD_DragLevelDescriptorList::Store(CPersistentStore& store) const
{
    DD_DragObjectDescriptorList::Store(store);
    store << m_runs;
}

void DD_DragLevelDescriptorList::Load(CPersistentStore& store)
{
    DD_DragObjectDescriptorList::Load(store);
    m_runs.clear();
    store >> m_runs;
}

DD_DragObjectDescriptor* DD_DragLevelDescriptorList::AcceptLoaded(DD_DragObjectDescriptor* descriptor)
{
    // A payload from elsewhere may hold any descriptor here; readers cast
    // entries to level descriptors, so anything else becomes null.
    if (descriptor && !dynamic_cast<DD_DragLevelDescriptor*>(descriptor)) {
        delete descriptor;
        return nullptr;
    }
    return descriptor;
}

std::string DD_DragLevelDescriptorList::GetDragCompareInfo() const
{
    std::string codes;
    for (unsigned int i = 0; i < CountObjectDescriptor(); ++i)
        if (DD_DragLevelDescriptor* d = GetLevelDescriptor(i))
            codes += d->GetDragCompareInfo();
    return codes;
}

DD_DragLevelDescriptor* DD_DragLevelDescriptorList::GetLevelDescriptor(unsigned int index) const
{
    return dynamic_cast<DD_DragLevelDescriptor*>(GetObjectDescriptor(index));
}

void DD_DragLevelDescriptorList::AddSequence(long a, long b)
{
    m_runs.push_back(static_cast<int32_t>(a));
    m_runs.push_back(static_cast<int32_t>(b));
}

void DD_DragLevelDescriptorList::GetDragRectangle(long& firstColumn, long& firstFrame, long& lastColumn,
                                                  long& endFrame) const
{
    firstColumn = 0;
    firstFrame = 0;
    endFrame = 0;
    const unsigned int count = CountObjectDescriptor();
    lastColumn = static_cast<long>(count) - 1;
    if (count == 0)
        return;
    const DD_DragLevelDescriptor* first = GetLevelDescriptor(0);
    if (!first || first->CountSequences() == 0)
        return;
    long start = 0, length = 0;
    first->GetSequence(0, start, length);
    firstFrame = start;
    first->GetSequence(first->CountSequences() - 1, start, length);
    endFrame = start + length;
    for (unsigned int i = 1; i < count; ++i) {
        const DD_DragLevelDescriptor* d = GetLevelDescriptor(i);
        if (!d || d->CountSequences() == 0)
            continue;
        d->GetSequence(0, start, length);
        if (start < firstFrame)
            firstFrame = start;
        d->GetSequence(d->CountSequences() - 1, start, length);
        if (start + length > endFrame)
            endFrame = start + length;
    }
}
