/*
 * Forwards a drag to the native source that DD_DragSource owns. The native base class stores the
 * pixmap, preview vectors and identifier, and leaves running the drag to a subclass. It holds its
 * owner by reference, so the owner must outlive it.
 */
#include "document/payloads/DD_DragSource.h"

#include "document/payloads/DD_DragObject.h"

DD_DragSource::DD_DragSource() = default;

DD_DragSource::~DD_DragSource() = default;

DD_DropMode DD_DragSource::DoDragAndDrop(const DD_DropMode& mode, const DD_DragObject& object)
{
    if (!m_native) {
        // Starting from a copy of mode keeps its other settings; just the three action flags are
        // cleared.
        DD_DropMode cancelled(mode);
        cancelled.SetCopy(false);
        cancelled.SetMove(false);
        cancelled.SetLink(false);
        return cancelled;
    }
    return m_native->DoDragAndDrop(mode, object);
}

bool DD_DragSource::GiveCursorFeedback(const DD_DropMode&) { return false; }

void DD_DragSource::SetNativeDragSource(DD_NativeDragSource* source) { m_native.reset(source); }

DD_NativeDragSource::DD_NativeDragSource(DD_DragSource& owner) : m_owner(owner) {}

DD_NativeDragSource::~DD_NativeDragSource() = default;

void DD_NativeDragSource::SetPixmap(QPixmap pixmap) { m_pixmap = std::move(pixmap); }

QPixmap DD_NativeDragSource::GetPixmap() { return m_pixmap; }

void DD_NativeDragSource::SetPreviewSize(VS_Vector first, VS_Vector second)
{
    m_previewFirst = first;
    m_previewSecond = second;
}

void DD_NativeDragSource::SetGUID(UT_Id id) { m_guid = id; }
