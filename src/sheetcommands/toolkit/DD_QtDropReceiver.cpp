/*
 * Carries one drag through the widget's enter, move, leave and drop events, keeping its state
 * between them. Enter parses the payload once and fills source mode, descriptor, preview, id and
 * version; each accepted move asks the receiver again and overwrites m_receiverMode, which the
 * drop uses without asking anew. m_inDrag gates move, leave and drop: enter sets it, and a refusal
 * at enter, a leave, a drop or an exception clears it. The drop hands descriptor and bitmaps over
 * to a DD_DragObject, so a further drop needs a new enter.
 */
#include "sheetcommands/toolkit/DD_QtDropReceiver.h"

#include "core/platform/PL_Keyboard.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/store/CPersistentObjBase.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragObjectDescriptor.h"
#include "sheetcommands/toolkit/DD_MimeWrapper.h"
#include "sheetcommands/toolkit/DD_QtDragSource.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

// Codes other than 1, 2 and 4 give false, so 0 (no action) is never allowed.
bool allows(const DD_DropMode& mode, int action)
{
    switch (action) {
    case 1:
        return mode.IsCopy();
    case 2:
        return mode.IsMove();
    case 4:
        return mode.IsLink();
    default:
        return false;
    }
}

// Code 2 goes through the default, and so would 0: callers must rule out "no action" first, as
// onDragMove and onDrop do.
Qt::DropAction toQt(int action)
{
    switch (action) {
    case 1:
        return Qt::CopyAction;
    case 4:
        return Qt::LinkAction;
    default:
        return Qt::MoveAction;
    }
}

int32_t toMessageValue(float value)
{
    // NaN and infinities become 0 here, because converting them to an integer is undefined.
    if (!std::isfinite(value))
        return 0;
    // Clamped as double: a float cannot hold 2147483647 and would round the upper limit to
    // 2147483648, which no longer fits the cast. So 3e9 gives 2147483647, and 2.7 is cut to 2.
    const double clamped = std::clamp(static_cast<double>(value), double(std::numeric_limits<int32_t>::min()),
                                      double(std::numeric_limits<int32_t>::max()));
    return static_cast<int32_t>(clamped);
}

} // namespace

DD_QtDropReceiver::DD_QtDropReceiver(DD_DropReceiver& receiver) : DD_NativeDropReceiver(receiver) {}

DD_QtDropReceiver::~DD_QtDropReceiver() { disconnectWidget(); }

// m_widget is a QPointer and turns null when the widget dies first, so the filter is removed only
// from a living widget. The destructor calls this too, since the widget may outlive the receiver.
void DD_QtDropReceiver::disconnectWidget()
{
    if (m_connected && m_widget)
        m_widget->removeEventFilter(this);
    m_connected = false;
}

void DD_QtDropReceiver::ConnectTo(const DD_Component& component)
{
    // The old widget is released first, so one receiver filters one widget at a time. A component
    // that is not a DD_QtComponent, or has no widget, leaves the receiver unconnected.
    disconnectWidget();
    const auto* qt = dynamic_cast<const DD_QtComponent*>(&component);
    m_widget = qt ? qt->GetWidget() : nullptr;
    if (m_widget) {
        m_widget->installEventFilter(this);
        m_widget->setAcceptDrops(true);
        m_connected = true;
    }
}

int DD_QtDropReceiver::GetActionFromKeyboard()
{
    const PL_Keyboard::Flags flags(true);
    if (flags.IsDragLinkKeyPressed())
        return 4;
    if (flags.IsDragCopyKeyPressed())
        return 1;
    return 2;
}

int DD_QtDropReceiver::ChooseAction(int keyAction, const DD_DropMode& source, const DD_DropMode& receiver)
{
    // Example: no key held gives 2; if the source allows only copy and the receiver copy and link,
    // 2 fails here, the loop passes over 2 and returns 1.
    if (allows(source, keyAction) && allows(receiver, keyAction))
        return keyAction;
    for (int action : {2, 1, 4})
        if (allows(source, action) && allows(receiver, action))
            return action;
    return 0;
}

std::vector<UT_String> DD_QtDropReceiver::LocalPathsFromUris(const QMimeData& data)
{
    std::vector<UT_String> paths;
    for (const QUrl& url : data.urls()) {
        if (!url.isValid() || url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
            continue;
        // A file URL naming another host does not point to a file on this machine, so it is
        // skipped.
        const QString host = url.host();
        if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
            continue;
        QUrl local = url;
        local.setHost(QString());
        const QString path = local.toLocalFile();
        // A NUL can arrive percent-encoded in the URL; code that takes the path as a C string
        // would stop there and open a different file.
        if (path.isEmpty() || path.contains(QChar(0)))
            continue;
        paths.emplace_back(path);
    }
    return paths;
}

bool DD_QtDropReceiver::offersKnownFormat(const QMimeData* data) const
{
    return data && (data->hasFormat(DD_MimeWrapper::MimeType()) || data->hasFormat(DD_MimeWrapper::UriListType()));
}

// Reads m_sourceMode, m_preview and m_id, so onDragEnter must fill these before it builds its
// first message. Keys are sampled at the call, and the position is in the widget's coordinates,
// rounded to whole pixels.
DD_DragMessage DD_QtDropReceiver::buildMessage(const QDropEvent& event) const
{
    const PL_Keyboard::Flags flags(true);
    DD_DragMessage message;
    message.m_copyKey = flags.IsDragCopyKeyPressed();
    message.m_linkKey = flags.IsDragLinkKeyPressed();
    message.m_shiftKey = flags.IsShiftPressed();
    const QPoint at = event.position().toPoint();
    message.m_x = at.x();
    message.m_y = at.y();
    message.m_receiver = m_receiverFlag;
    message.m_merge = m_sourceMode.GetWriteMode() == DD_DropMode::kMerge;
    for (int i = 0; i < 6; ++i)
        message.m_preview[i] = toMessageValue(m_preview[i]);
    message.m_sourceId = m_id;
    return message;
}

bool DD_QtDropReceiver::eventFilter(QObject* watched, QEvent* event)
{
    // Only events of the connected widget are handled. Returning true below stops an event here,
    // so the widget's own drag handlers do not see it; false lets it pass on.
    if (!event || watched != m_widget.data())
        return false;
    try {
        switch (event->type()) {
        case QEvent::DragEnter:
            onDragEnter(*static_cast<QDragEnterEvent*>(event));
            return true;
        case QEvent::DragMove:
            onDragMove(*static_cast<QDragMoveEvent*>(event));
            return true;
        case QEvent::Drop:
            onDrop(*static_cast<QDropEvent*>(event));
            return true;
        case QEvent::DragLeave:
            // After a refusal or a drop the flag is already false, so the receiver gets DragLeave
            // only for a drag it was told had entered.
            if (!m_inDrag)
                return false;
            m_inDrag = false;
            if (m_render != 0)
                GetReceiver().DragLeave();
            return true;
        default:
            return false;
        }
    } catch (const std::exception& e) {
        // A receiver that throws must not take the event loop down: the drag
        // ends here as refused.
        m_inDrag = false;
        event->ignore();
        UT_ErrorMessage(UT_String("The drop could not be completed; nothing was changed.\n") + UT_String(e.what()));
        return true;
    } catch (...) {
        m_inDrag = false;
        event->ignore();
        UT_ErrorMessage(UT_String("The drop could not be completed; nothing was changed."));
        return true;
    }
}

void DD_QtDropReceiver::onDragEnter(QDragMoveEvent& event)
{
    const QMimeData* data = event.mimeData();
    // Ignored from the start, so each early return below is a refusal without further work.
    event.ignore();
    if (!offersKnownFormat(data))
        return;
    m_inDrag = true;
    m_refusal.clear();
    // The program's own format wins over a URI list when the drag offers both; the list is looked
    // at only if the own data is empty.
    const QByteArray own = data->data(DD_MimeWrapper::MimeType());
    if (!own.isEmpty()) {
        DD_MimeHeader header;
        UT_String error;
        if (!DD_MimeWrapper::ReadHeader(own, header, &error)) {
            m_inDrag = false;
            // Whatever an earlier drag left is dropped, so the getters and later events do not see
            // an old payload behind the refusal.
            m_render = 0;
            m_descriptor.reset();
            m_bitmaps.reset();
            m_refusal = error.empty() ? UT_String("damaged drag data") : error;
            return;
        }
        m_sourceMode = header.m_mode;
        m_dataVersion = header.m_dataVersion;
        m_bitmaps = std::move(header.m_bitmaps);
        std::copy(std::begin(header.m_preview), std::end(header.m_preview), std::begin(m_preview));
        m_id = header.m_id;
        m_descriptor = std::move(header.m_descriptor);
    } else {
        if (data->data(DD_MimeWrapper::UriListType()).isEmpty()) {
            m_inDrag = false;
            return;
        }
        m_bitmaps.reset();
        m_sourceMode = DD_DropMode();
        // Outside files are offered for copy only, so ChooseAction cannot return move or link for
        // them, whichever keys are held.
        m_sourceMode.SetCopy(true);
        auto files = std::make_unique<DD_DragExternalFileDescriptor>(LocalPathsFromUris(*data), false);
        if (!GetReceiver().TakesOutsideTemplates())
            files->m_templates.clear();
        // With nothing usable in the list all three actions are switched off. ChooseAction then
        // gives 0, so moves are ignored and a drop takes nothing.
        if (files->m_paths.empty() && files->m_templates.empty()) {
            m_sourceMode.SetCopy(false);
            m_sourceMode.SetMove(false);
            m_sourceMode.SetLink(false);
        }
        m_descriptor = std::move(files);
        // Version, preview and id are reset because a file list carries none; otherwise those of
        // the previous payload would go into the messages.
        m_dataVersion = 0;
        std::fill(std::begin(m_preview), std::end(m_preview), 0.0f);
        m_id = UT_Id(0);
    }
    // Asked before DragEnter: a receiver answering 0 gets no DragEnter, and with m_inDrag cleared
    // no move, leave or drop either.
    m_render = GetReceiver().CanRenderWith(*m_descriptor);
    if (m_render == 0) {
        m_inDrag = false;
        return;
    }
    m_receiverMode = GetReceiver().DragEnter(buildMessage(event), *m_descriptor);
    // acceptProposedAction() sets the drop action itself, so the key's action has to be set after
    // it. What both sides allow is checked from the first move on.
    event.acceptProposedAction();
    event.setDropAction(toQt(GetActionFromKeyboard()));
    event.accept();
}

void DD_QtDropReceiver::onDragMove(QDragMoveEvent& event)
{
    if (!m_inDrag || !offersKnownFormat(event.mimeData()) || m_render == 0 || !m_descriptor) {
        event.ignore();
        return;
    }
    // Asked on every move, because the answer may depend on the position and keys in the message.
    // The last answer is the one the drop works with.
    m_receiverMode = GetReceiver().DragOver(buildMessage(event), *m_descriptor);
    const int action = ChooseAction(GetActionFromKeyboard(), m_sourceMode, m_receiverMode);
    if (action == 0) {
        event.ignore();
        return;
    }
    event.accept();
    event.setDropAction(toQt(action));
}

void DD_QtDropReceiver::onDrop(QDropEvent& event)
{
    // The source learns the action only of a drop that was made: until the
    // receiver has taken it, the event stays ignored with no action.
    event.setDropAction(Qt::IgnoreAction);
    event.ignore();
    DD_QtDragSource::m_actionTaken = 0;
    if (!m_inDrag || !offersKnownFormat(event.mimeData()) || !m_descriptor)
        return;
    m_inDrag = false;
    // The object reads the event's MIME data through a plain pointer, so it is usable only while
    // this drop event is being handled.
    auto* native = new DD_QtDragObject(event.mimeData(), m_dataVersion);
    DD_DragObject object(native, m_descriptor.release(), m_bitmaps.release());
    if (m_render == 0)
        return;
    // The keys are read again, so a key pressed or released since the last move still counts. With
    // no common action the receiver gets DragLeave, to end the drag it was told had entered.
    const int action = ChooseAction(GetActionFromKeyboard(), m_sourceMode, m_receiverMode);
    if (action == 0) {
        GetReceiver().DragLeave();
        return;
    }
    // The mode is narrowed to what will happen: exactly one action flag stays set, the drawing
    // mode is the source's, and each following option survives only if both sides have it.
    // Velocity on at the receiver but off at the source ends up off.
    m_receiverMode.SetCopy(action == 1);
    m_receiverMode.SetMove(action == 2);
    m_receiverMode.SetLink(action == 4);
    m_receiverMode.SetDrawingMode(m_sourceMode.GetDrawingMode());
    m_receiverMode.SetVelocity(m_receiverMode.IsVelocity() && m_sourceMode.IsVelocity());
    m_receiverMode.SetMotion(m_receiverMode.IsMotion() && m_sourceMode.IsMotion());
    m_receiverMode.SetScaling(m_receiverMode.IsScaling() && m_sourceMode.IsScaling());
    m_receiverMode.SetRotation(m_receiverMode.IsRotation() && m_sourceMode.IsRotation());
    m_receiverMode.SetSkew(m_receiverMode.IsSkew() && m_sourceMode.IsSkew());
    m_receiverMode.SetPivotPath(m_receiverMode.IsPivotPath() && m_sourceMode.IsPivotPath());
    const bool taken = GetReceiver().DropObject(m_receiverMode, object);
    // native belongs to object, which lives to the end of this function, so its failure state can
    // still be read after DropObject.
    if (native->Failed()) {
        // The receiver asked for data that could not be read: nothing was
        // taken, whatever it answered.
        UT_ErrorMessage(UT_String("The dropped data could not be read; nothing was changed.\n") + native->GetError());
        return;
    }
    // Only here does the source learn of an action; a move reported without being taken could make
    // it delete its original.
    if (taken) {
        event.setDropAction(toQt(action));
        event.accept();
        DD_QtDragSource::m_actionTaken = action;
    }
}

// ---- DD_QtDragObject ----

CPersistentObjBase* DD_QtDragObject::ConvertNativeData()
{
    // No data at all gives null without marking a failure, so onDrop shows no message for it.
    if (!m_data)
        return nullptr;
    try {
        const QByteArray own = m_data->data(DD_MimeWrapper::MimeType());
        if (!own.isEmpty()) {
            // The version is the one read from the header at enter; the fields before the data
            // object are read under it again.
            CPersistentObjBase* object = DD_MimeWrapper::ReadDataObject(own, m_dataVersion, &m_error);
            m_failed = object == nullptr;
            return object;
        }
        // The paths already travel in the descriptor, so a new list object is enough. It is not
        // null, which tells the receiver that the conversion worked.
        if (!m_data->data(DD_MimeWrapper::UriListType()).isEmpty())
            return new DD_DragObjectDataList;
        // The drag offered its data, but at the drop none came: the program
        // it comes from may have ended, or not answered in time.
        m_failed = true;
        m_error = UT_String("The program the data came from gave none.");
    } catch (const std::bad_alloc&) {
        // Marked as failed, so onDrop reports it and takes nothing, even if the receiver answers
        // true.
        m_failed = true;
        m_error = UT_String("Not enough memory to read the drag data");
    }
    return nullptr;
}
