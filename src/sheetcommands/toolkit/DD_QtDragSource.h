#pragma once
// The toolkit half of a drag source: writes the payload with its drop mode,
// preview geometry and id as the program's drag data (DD_MimeWrapper), runs
// the toolkit drag modally with the actions the mode allows, and returns a
// mode telling what a receiving window of this program did. A drop into
// another program, a refused drop and a cancelled drag give no action.
//
// Start a drag: a DD_DragSource, SetNativeDragSource(new DD_QtDragSource(
// source, widget)), optionally the pixmap, preview and id, then
// DD_DragSource::DoDragAndDrop with the actions allowed.

#include "document/payloads/DD_DragSource.h"

#include <QPointer>

class QWidget;

class DD_QtDragSource : public DD_NativeDragSource {
public:
    DD_QtDragSource(DD_DragSource& owner, QWidget* widget);

    // Raises DB_Exception when the payload cannot be written (nothing is
    // dragged then).
    DD_DropMode DoDragAndDrop(const DD_DropMode& mode, const DD_DragObject& object) override;

    QWidget* GetWidget() const { return m_widget; }

    // The toolkit action (1 copy, 2 move, 4 link; 0 none) that a receiver of
    // this program took on the last drop. The drag is modal: a drop into one
    // of our windows runs inside the source's drag call.
    static int m_actionTaken;

private:
    QPointer<QWidget> m_widget;
};
