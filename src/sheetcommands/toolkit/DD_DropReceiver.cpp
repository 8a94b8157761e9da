/*
 * Gives drop targets their default answers and decides whether a dragged payload suits them. A
 * receiver gathers accepted types in a list, and the native half it owns links it to a widget. The
 * decision walks the payload's descriptor, lists included, counts how its leaves match the
 * accepted types and reduces the counts to one code.
 */
#include "sheetcommands/toolkit/DD_DropReceiver.h"

#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DragObjectDescriptor.h"
#include "sheetcommands/toolkit/DD_QtDropReceiver.h"

namespace {

DD_DropMode copyOrMove()
{
    DD_DropMode mode;
    mode.SetCopy(true);
    mode.SetMove(true);
    return mode;
}

} // namespace

DD_Component::~DD_Component() = default;

DD_NativeDropReceiver::~DD_NativeDropReceiver() = default;

// The native half gets a reference to a receiver still under construction, so its constructor must
// not call the virtual methods expecting a derived class.
DD_DropReceiver::DD_DropReceiver() : m_native(std::make_unique<DD_QtDropReceiver>(*this)) {}

DD_DropReceiver::~DD_DropReceiver() = default;

DD_DropMode DD_DropReceiver::DragEnter(const DD_DragMessage&, const DD_DragObjectDescriptor&) { return copyOrMove(); }

DD_DropMode DD_DropReceiver::DragOver(const DD_DragMessage&, const DD_DragObjectDescriptor&) { return copyOrMove(); }

void DD_DropReceiver::DragLeave() {}

bool DD_DropReceiver::DropObject(const DD_DropMode&, DD_DragObject&) { return false; }

void DD_DropReceiver::AddSupportedObject(const DD_DragObjectType& type) { m_supported.push_back(&type); }

void DD_DropReceiver::ConnectTo(const DD_Component& component) { m_native->ConnectTo(component); }

void DD_DropReceiver::CountRenderObject(const DD_DragObjectDescriptor& descriptor, int& compatible, int& exact,
                                        int& total) const
{
    // General descriptors and lists are not counted themselves; only leaves are.
    if (!descriptor.IsKindOf(DD_DragObjectDescriptor::s_ObjectType()) &&
        !descriptor.IsKindOf(*DD_DragObjectDescriptorList::s_pObjectType)) {
        const DD_DragObjectType* hit = nullptr;
        for (const DD_DragObjectType* type : m_supported)
            if (descriptor.IsKindOf(*type)) {
                hit = type;
                break;
            }
        if (hit) {
            ++exact;
            ++total;
        } else {
            // Runs only after no exact type was found, so an exact match late in the list beats an
            // earlier compatible one.
            for (const DD_DragObjectType* type : m_supported)
                if (descriptor.IsCompatibleWith(*type)) {
                    hit = type;
                    break;
                }
            if (hit)
                ++compatible;
            ++total;
        }
    }
    if (descriptor.IsCompatibleWith(*DD_DragObjectDescriptorList::s_pObjectType)) {
        const auto* list = dynamic_cast<const DD_DragObjectDescriptorList*>(&descriptor);
        if (!list)
            return;
        for (unsigned i = 0; i < list->CountObjectDescriptor(); ++i)
            if (const DD_DragObjectDescriptor* entry = list->GetObjectDescriptor(i))
                CountRenderObject(*entry, compatible, exact, total);
    }
}

int DD_DropReceiver::CanRenderWith(const DD_DragObjectDescriptor& descriptor) const
{
    int compatible = 0, exact = 0, total = 0;
    CountRenderObject(descriptor, compatible, exact, total);
    if (exact == 0 && compatible == 0)
        return 0;
    // Two exact leaves and one compatible give exact 2, total 3 and so 2. A leaf that matches
    // nothing also raises total: one exact beside it gives 2 as well.
    return exact == total ? 1 : 2;
}
