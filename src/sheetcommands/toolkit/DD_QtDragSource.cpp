/*
 * Wraps the written payload in a QMimeData, runs a QDrag that blocks until the drag ends, and
 * turns the action code left in m_actionTaken into the returned mode. That static is the way back
 * from the receiver: DD_QtDropReceiver::onDrop sets it while exec() is still running, and the
 * value exec() returns is not used.
 */
#include "sheetcommands/toolkit/DD_QtDragSource.h"

#include "document/payloads/DD_DragObject.h"
#include "sheetcommands/toolkit/DD_MimeWrapper.h"

#include <QDrag>
#include <QMimeData>
#include <QWidget>

int DD_QtDragSource::m_actionTaken = 0;

DD_QtDragSource::DD_QtDragSource(DD_DragSource& owner, QWidget* widget) : DD_NativeDragSource(owner), m_widget(widget)
{
}

DD_DropMode DD_QtDragSource::DoDragAndDrop(const DD_DropMode& mode, const DD_DragObject& object)
{
    DD_DropMode result;
    const VS_Vector first = GetPreviewFirst();
    const VS_Vector second = GetPreviewSecond();
    const float preview[6] = {first.x, first.y, first.z, second.x, second.y, second.z};
    // Done before the widget test, so a payload that cannot be stored raises even when the widget
    // is gone.
    const QByteArray bytes = DD_MimeWrapper::Write(object, mode, preview, GetGUID());
    if (!m_widget)
        return result;

    auto* drag = new QDrag(m_widget);
    auto* data = new QMimeData;
    data->setData(DD_MimeWrapper::MimeType(), bytes);
    drag->setMimeData(data);
    const QPixmap pixmap = GetPixmap();
    if (!pixmap.isNull())
        drag->setPixmap(pixmap);

    // Cleared before exec(), or a drag that no receiver here answers would report the previous
    // drag's action.
    m_actionTaken = 0;
    Qt::DropActions offered;
    if (mode.IsCopy())
        offered |= Qt::CopyAction;
    if (mode.IsMove())
        offered |= Qt::MoveAction;
    if (mode.IsLink())
        offered |= Qt::LinkAction;
    drag->exec(offered);
    drag->deleteLater();

    switch (m_actionTaken) {
    case 2:
        result.SetMove(true);
        break;
    case 4:
        result.SetLink(true);
        break;
    case 1:
        result.SetCopy(true);
        break;
    default:
        break;
    }
    return result;
}
