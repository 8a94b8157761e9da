// The other program of the drag and drop and clipboard window tests.
//
//   vz_dd_peer drag <mime type> <file>   a window that, pressed, drags the
//                                        file's bytes under the type
//   vz_dd_peer receive                   a window that takes any drop (copy)
//   vz_dd_peer paste                     pastes the clipboard's exposure-sheet
//                                        item into a scene of its own and
//                                        prints the art of each pasted cell
//
// It prints "ready <x> <y>" (the window's centre on the screen) once shown,
// and what happened after that, one line each; while it drags, "status <n>
// <accepted>" for every answer of the window under the pointer (each answers
// the position sent before it, and the next position goes only after it).
// After a drop it stays, as a file manager does, until the target says it
// has finished with the data ("finished <accepted>"): the target reads the
// data from this program while it handles the drop, and a source gone by
// then leaves it nothing to read.

#include "sheetcommands/SheetTestSupport.h"

#include "core/settings/UT_MessageHandler.h"
#include "sheetcommands/clipboard/DC_ClipBoardInfo.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCryptographicHash>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>

#include <xcb/xcb.h>

namespace {

void say(const QByteArray& line)
{
    std::fprintf(stdout, "%s\n", line.constData());
    std::fflush(stdout);
}

xcb_atom_t Atom(const char* name)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return 0;
    xcb_connection_t* c = x11->connection();
    xcb_atom_t atom = 0;
    if (xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, false, strlen(name), name), nullptr)) {
        atom = r->atom;
        free(r);
    }
    return atom;
}

// Reports every drag-and-drop status message the target sends, and its
// message that the drop is finished.
class StatusWatch : public QAbstractNativeEventFilter {
public:
    StatusWatch() : m_status(Atom("XdndStatus")), m_finished(Atom("XdndFinished")) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if (type != "xcb_generic_event_t" || (event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        auto* client = reinterpret_cast<xcb_client_message_event_t*>(event);
        if (m_status != 0 && client->type == m_status)
            say("status " + QByteArray::number(++m_count) + " " + QByteArray::number(client->data.data32[1] & 1));
        if (m_finished != 0 && client->type == m_finished) {
            say("finished " + QByteArray::number(client->data.data32[1] & 1));
            m_done = true;
        }
        return false;
    }
    bool Finished() const { return m_done; }

private:
    xcb_atom_t m_status = 0;
    xcb_atom_t m_finished = 0;
    int m_count = 0;
    bool m_done = false;
};

StatusWatch* g_watch = nullptr;

class Peer : public QWidget {
public:
    Peer(QString type, QByteArray bytes, bool receive) : m_type(std::move(type)), m_bytes(std::move(bytes))
    {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setAcceptDrops(receive);
        resize(160, 160);
        move(700, 400);
    }

protected:
    void showEvent(QShowEvent*) override
    {
        QTimer::singleShot(200, this, [this] {
            const QPoint c = mapToGlobal(rect().center());
            say("ready " + QByteArray::number(c.x()) + " " + QByteArray::number(c.y()));
        });
    }
    void mousePressEvent(QMouseEvent*) override
    {
        if (m_type.isEmpty() || m_dragging)
            return;
        m_dragging = true;
        auto* data = new QMimeData;
        data->setData(m_type, m_bytes);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
        say("drag ended " + QByteArray::number(int(action)));
        // A refused drag sent no drop: nothing will come to finish it.
        if (action == Qt::IgnoreAction) {
            QTimer::singleShot(100, qApp, &QCoreApplication::quit);
            return;
        }
        auto* wait = new QTimer(qApp);
        QObject::connect(wait, &QTimer::timeout, qApp, [] {
            if (g_watch && g_watch->Finished())
                QCoreApplication::quit();
        });
        wait->start(20);
    }
    void dragEnterEvent(QDragEnterEvent* e) override { e->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent* e) override { e->acceptProposedAction(); }
    void dropEvent(QDropEvent* e) override
    {
        e->setDropAction(Qt::CopyAction);
        e->accept();
        say("dropped " + QByteArray::number(e->mimeData()->formats().size()));
    }

private:
    QString m_type;
    QByteArray m_bytes;
    bool m_dragging = false;
};

// Pastes into a scene with one empty vector element and prints one line per
// pasted cell: the hash of its drawing's art.
int paste()
{
    UT_ConsoleMessageHandler console(stdout);
    UT_MsgHandlerSetter setter(&console);
    SheetProject sheet;
    AS_VectorGraphicLevelObj* target = sheet.AddVector("Target");
    sheet.Expose(target, DopeSheetDrawingId(), 0, 1);
    AS_CellIterator at = sheet.Select(target, 0, 0);
    unsigned frames = 0, levels = 0;
    const bool pasted = DC_ClipBoardInfo::PasteFromClipboard(sheet.project.get(), at, DD_DropMode::GetClipBoardDefault(),
                                                             false, frames, levels);
    say(QByteArray("pasted ") + (pasted ? "1" : "0") + " undo " +
        QByteArray::number(qulonglong(sheet.Undo().GetUndoCount())));
    for (unsigned f = 0; f < target->GetCells().size(); ++f) {
        const QByteArray art = SheetProject::Art(target, target->GetCellDrawingId(f));
        say("cell " + QCryptographicHash::hash(art, QCryptographicHash::Sha1).toHex());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    StatusWatch statuses;
    g_watch = &statuses;
    app.installNativeEventFilter(&statuses);
    const QStringList args = app.arguments();
    if (args.size() >= 2 && args[1] == "paste")
        return paste();
    QString type;
    QByteArray bytes;
    bool receive = false;
    if (args.size() >= 4 && args[1] == "drag") {
        type = args[2];
        QFile file(args[3]);
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        bytes = file.readAll();
    } else if (args.size() >= 2 && args[1] == "receive") {
        receive = true;
    } else {
        std::fprintf(stderr, "usage: vz_dd_peer drag <type> <file> | receive | paste\n");
        return 2;
    }
    Peer peer(type, bytes, receive);
    peer.show();
    // Never outlive the test that started it.
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    return app.exec();
}
