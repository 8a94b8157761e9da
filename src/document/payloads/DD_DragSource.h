#pragma once
// The source side of a drag: DD_DragSource starts a drag through the
// platform's native drag source, which the widget glue implements (it writes
// the payload, the preview geometry and the source identifier into the
// toolkit's drag data and runs the drag).

#include "core/base/UT_Id.h"
#include "core/geometry/VS_Matrix.h"
#include "document/payloads/DD_DropMode.h"

#include <QPixmap>

#include <memory>

class DD_DragObject;
class DD_NativeDragSource;

class DD_DragSource {
public:
    DD_DragSource();
    DD_DragSource(const DD_DragSource&) = delete;
    DD_DragSource& operator=(const DD_DragSource&) = delete;
    virtual ~DD_DragSource();

    // The native source's drop mode: copy, move or link set to the action the
    // user took, all clear when the drag was cancelled (or when no native
    // source is set).
    virtual DD_DropMode DoDragAndDrop(const DD_DropMode& mode, const DD_DragObject& object);
    // Nothing here; false.
    virtual bool GiveCursorFeedback(const DD_DropMode& mode);

    // Takes ownership; a previous native source is deleted.
    void SetNativeDragSource(DD_NativeDragSource* source);
    DD_NativeDragSource* GetNativeDragSource() const { return m_native.get(); }

private:
    std::unique_ptr<DD_NativeDragSource> m_native;
};

class DD_NativeDragSource {
public:
    explicit DD_NativeDragSource(DD_DragSource& owner);
    DD_NativeDragSource(const DD_NativeDragSource&) = delete;
    DD_NativeDragSource& operator=(const DD_NativeDragSource&) = delete;
    virtual ~DD_NativeDragSource();

    virtual DD_DropMode DoDragAndDrop(const DD_DropMode& mode, const DD_DragObject& object) = 0;
    virtual void SetPixmap(QPixmap pixmap);
    virtual QPixmap GetPixmap();
    virtual void SetPreviewSize(VS_Vector first, VS_Vector second);
    virtual void SetGUID(UT_Id id);

    DD_DragSource& GetOwner() const { return m_owner; }
    const VS_Vector& GetPreviewFirst() const { return m_previewFirst; }
    const VS_Vector& GetPreviewSecond() const { return m_previewSecond; }
    const UT_Id& GetGUID() const { return m_guid; }

private:
    DD_DragSource& m_owner;
    QPixmap m_pixmap;
    VS_Vector m_previewFirst;
    VS_Vector m_previewSecond;
    UT_Id m_guid;
};
