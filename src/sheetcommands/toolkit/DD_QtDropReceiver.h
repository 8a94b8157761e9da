#pragma once
// The toolkit half of a drop receiver: an event filter on the receiver's
// widget. On drag enter it reads the payload's header (never its data) or,
// for files from other programs, their local paths; asks the receiver
// whether it can take the payload (CanRenderWith, 0 ends it there) and how
// (DragEnter, DragOver); chooses copy, move or link from the keys against
// what both the source and the receiver allow; and on drop hands the
// receiver a drag object whose data is read from the drag data only when
// asked (DD_QtDragObject).
//
// Keys: Alt gives copy, Alt+Ctrl link, none move; an action one side does
// not allow falls back to move, then copy, then link.
//
// Damaged or foreign drag data is refused at enter (the event ignored: the
// no-drop cursor); data that fails to read on drop is reported with a
// message and nothing is taken. The drop event is accepted, with the action
// taken, only when the receiver took the drop; a refused or failed drop ends
// ignored with no action, so the source never counts it as a copy or move.
// No exception leaves the event filter.

#include "core/base/UT_Id.h"
#include "core/strings/UT_String.h"
#include "document/payloads/DD_DragObject.h"
#include "sheetcommands/toolkit/DD_DropReceiver.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class DD_DragBmpList;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QWidget;

class DD_QtDropReceiver : public DD_NativeDropReceiver, public QObject {
public:
    explicit DD_QtDropReceiver(DD_DropReceiver& receiver);
    ~DD_QtDropReceiver() override;

    void ConnectTo(const DD_Component& component) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // 4 link key, else 1 copy key, else 2 (the modifiers held now).
    static int GetActionFromKeyboard();
    // The action to take: the key's when both modes allow it, else the first
    // of move, copy, link that both allow; 0 when none.
    static int ChooseAction(int keyAction, const DD_DropMode& source, const DD_DropMode& receiver);
    // The local file paths of a "text/uri-list": file URLs with an empty or
    // "localhost" host only, each through the toolkit's local-file form; other
    // schemes, comment lines and paths holding NUL are left out.
    static std::vector<UT_String> LocalPathsFromUris(const QMimeData& data);

    bool IsConnected() const { return m_connected; }
    bool IsInDrag() const { return m_inDrag; }
    int GetRenderResult() const { return m_render; }
    const DD_DropMode& GetSourceMode() const { return m_sourceMode; }
    const DD_DropMode& GetReceiverMode() const { return m_receiverMode; }
    // The reason the last payload was refused at enter (empty when it was read).
    const UT_String& GetLastRefusal() const { return m_refusal; }

private:
    void onDragEnter(QDragMoveEvent& event);
    void onDragMove(QDragMoveEvent& event);
    void onDrop(QDropEvent& event);
    DD_DragMessage buildMessage(const QDropEvent& event) const;
    bool offersKnownFormat(const QMimeData* data) const;
    void disconnectWidget();

    std::unique_ptr<DD_DragObjectDescriptor> m_descriptor;
    std::unique_ptr<DD_DragBmpList> m_bitmaps;
    bool m_connected = false;
    int32_t m_dataVersion = 0;
    int32_t m_render = 0;
    DD_DropMode m_receiverMode;
    DD_DropMode m_sourceMode;
    QPointer<QWidget> m_widget;
    bool m_receiverFlag = false;
    bool m_inDrag = false;
    float m_preview[6] = {0, 0, 0, 0, 0, 0};
    UT_Id m_id = UT_Id(0);
    UT_String m_refusal;
};

// The data half of a dropped payload, read from the drop event's MIME data
// when the receiver first asks. Damage gives null, never an exception; the
// reason stays for the message.
class DD_QtDragObject : public DD_NativeDragObject {
public:
    DD_QtDragObject(const QMimeData* data, int dataVersion) : m_data(data), m_dataVersion(dataVersion) {}
    CPersistentObjBase* ConvertNativeData() override;

    bool Failed() const { return m_failed; }
    const UT_String& GetError() const { return m_error; }

private:
    const QMimeData* m_data;
    int32_t m_dataVersion;
    bool m_failed = false;
    UT_String m_error;
};
