// Real drags from another program (vz_dd_peer) onto the bound timeline,
// through the X server (XTest): files as a URI list land below the row they
// were dropped on, imported after the drop as one "Insert Files" step that
// an edit made meanwhile does not join; remote and missing entries are never
// fetched nor imported; elements from another program's payload land at the
// row's own index; a damaged payload is refused with a message, its drop
// event left ignored with no action (a good one's accepted as a copy).

#include "timeline/document/BoundTimelineFixture.h"
#include "timeline/drops/DropTestSupport.h"

#include "gui/StepScript.h"
#include "gui/XTestDriver.h"
#include "support/TempDir.h"
#include "support/UndoRoundTrip.h"
#include "support/WaitFor.h"

#include "core/settings/UT_MessageHandler.h"
#include "document/payloads/DD_DragObject.h"
#include "sheetcommands/toolkit/DD_MimeWrapper.h"
#include "timeline/layers/TL_Layer.h"
#include "timeline/panel/TL_LayersView.h"
#include "timeline/toolkit/TL_DragObject.h"

#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMetaObject>
#include <QMimeData>
#include <QProcess>
#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRowHeight = 19;

// Runs a queued action when a drop reaches the watched widget, after the
// drop itself has been handled.
class AfterDrop : public QObject {
public:
    explicit AfterDrop(std::function<void()> action) : m_action(std::move(action)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Drop && m_action)
            QMetaObject::invokeMethod(this, m_action, Qt::QueuedConnection);
        return false;
    }

private:
    std::function<void()> m_action;
};

// A listening socket on 127.0.0.1 that tells whether anyone connected.
class Listener {
public:
    Listener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(at);
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&at), sizeof(at)) != 0 || ::listen(m_fd, 4) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&at), &size) != 0)
            return;
        m_port = ntohs(at.sin_port);
    }
    ~Listener()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int Port() const { return m_port; }
    bool SomeoneConnected()
    {
        const int client = ::accept(m_fd, nullptr, nullptr);
        if (client < 0)
            return false;
        ::close(client);
        return true;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

class WindowTimelineDrops : public BoundTimelineTest {
protected:
    void SetUp() override
    {
        BoundTimelineTest::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest timeline_window)";
        ASSERT_TRUE(pointer.IsOpen());
        // New elements bring the cameras to the project's frame size: let them have it already.
        scene->project->SettingsChanged(scene->project->GetFrameRate(), 640, 480);
        Connect();
        list().Update(true);
        for (const char* name : {"sky.png", "hills.png"})
            ASSERT_TRUE(WritePng(dir.file(name)));
    }
    void TearDown() override
    {
        pointer.Release(1);
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();
            peer.waitForFinished(3000);
        }
        BoundTimelineTest::TearDown();
    }

    TL_WebVorlLayerList& list() { return timeline->GetWebVorlLayerList(); }
    QWidget* layersWidget() { return widget(timeline->GetLayersView()); }
    CAnimationSetObj& project() { return *scene->project; }
    AS_SPCompositionOrder* Order() { return scene->Order(); }
    UT_UndoRedoManager& Undo() { return *project().GetUndoRedoManager(); }
    // Global point of the lower edge of a row, where a drop goes below it.
    QPoint BelowRow(int row)
    {
        return layersWidget()->mapToGlobal(
            QPoint(std::min(150, layersWidget()->width() / 2), TL_LayersView::kHeaderHeight + kRowHeight * row + 17));
    }
    // The project's stored bytes as reading them back gives them (elements
    // settled as read, removed ones purged), the level-id counter left out:
    // it only ever moves on.
    UndoRoundTrip::Bytes Stored()
    {
        for (int i = 0; i < Order()->GetSize(); ++i)
            SettleAsReloaded(Order()->GetLevelPtr(static_cast<unsigned>(i)));
        for (CDopeSheetObj* each : project().GetDopeSheetOrder())
            each->PurgeDeletedLevels();
        CDopeSheetObj* s = scene->scene;
        const int32_t last = s->GetLastLevelId();
        s->SetLastLevelId(0);
        const UndoRoundTrip::Bytes bytes = UndoRoundTrip(project()).Store();
        s->SetLastLevelId(last);
        return bytes;
    }
    int IndexOfName(const std::string& name)
    {
        for (int i = 0; i < Order()->GetSize(); ++i)
            if (Order()->GetLevelPtr(static_cast<unsigned>(i))->GetLevelName().utf8() == name)
                return i;
        return -1;
    }

    // Starts the other program dragging bytes under a type from its window,
    // drags from there to the point and drops; what the program said.
    QByteArray DragFromPeer(const QString& type, const QByteArray& bytes, QPoint to)
    {
        const std::string file = dir.file("drag.bin");
        QFile out(QString::fromStdString(file));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        peer.start(VZ_DD_PEER, {"drag", type, QString::fromStdString(file)});
        EXPECT_TRUE(peer.waitForStarted(5000));
        QByteArray line;
        const bool ready = QTest::qWaitFor([&] {
            while (peer.canReadLine()) {
                line = peer.readLine().trimmed();
                if (line.startsWith("ready "))
                    return true;
            }
            return false;
        }, 10000);
        EXPECT_TRUE(ready);
        if (!ready)
            return QByteArray();
        const QList<QByteArray> parts = line.split(' ');
        const QPoint from(parts[1].toInt(), parts[2].toInt());
        QByteArray said;
        StepScript script;
        script.Add("to the source", [&] { pointer.MoveTo(from); });
        script.Add("press", [&] { pointer.Press(1); }, 100);
        for (int d : {6, 12, 18})
            script.Add("leave the press point", [&, d] { pointer.MoveTo(from + QPoint(-d, -d)); }, 60);
        for (int step = 1; step <= 5; ++step)
            script.Add("approach", [&, step] { pointer.MoveTo(from + (to - from) * step / 5 + QPoint(5 - step, 0)); },
                       70);
        script.Add("rest", [&] { pointer.MoveTo(to); }, 150);
        script.Add("rest more", [&] { pointer.MoveTo(to + QPoint(1, 0)); }, 150);
        script.Add("release", [&] { pointer.Release(1); }, 80);
        script.Add("ended", [] {}, 60, [&] {
            said += peer.readAllStandardOutput();
            return said.contains("drag ended");
        });
        script.Start(20000);
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.Finished(); }, 40000)) << "the drag did not end";
        EXPECT_EQ(script.Failure(), "");
        // The other program waits for the drop to be finished: it has its data to give till then.
        EXPECT_TRUE(QTest::qWaitFor([&] { return peer.state() == QProcess::NotRunning; }, 20000));
        said += peer.readAllStandardOutput();
        return said;
    }

    // The payload of the scene's vector element A as the timeline drags it.
    QByteArray ElementPayload()
    {
        TL_Selection selection;
        selection.AddLayer(list().GetVisibleIndex(scene->Index(scene->vector)));
        list().SetSelection(selection);
        std::unique_ptr<TL_DragObject> drag(list().CreateSelectionDragObject(false, false));
        auto* dd = dynamic_cast<TL_DDDragObject*>(drag.get());
        EXPECT_TRUE(dd && dd->GetNativeDragObject());
        DD_DropMode mode;
        mode.SetCopy(true);
        const float preview[6] = {};
        const QByteArray bytes = DD_MimeWrapper::Write(*dd->GetNativeDragObject(), mode, preview, UT_Id(7));
        list().SetSelection(TL_Selection());
        return bytes;
    }

    CacheFolder cache;
    TestTempDir dir;
    RecordingImporter importer;
    ImporterFormats formats;
    XTestDriver pointer;
    QProcess peer;
};

} // namespace

// Two image files dropped below row 3 (the sound S): the drop returns before
// they are imported; a peg added right after the drop stays its own step;
// the files come in on the next pass of the event loop right after S, as
// one "Insert Files" step that undo takes back alone and redo brings back.
TEST_F(WindowTimelineDrops, TwoFilesDroppedBelowRowThreeAreOneStepAfterItsElement)
{
    ASSERT_EQ(list().GetVisibleLayerList()[3], scene->Index(scene->sound));
    UndoRoundTrip::Bytes afterEdit;
    bool ranBeforeImport = false;
    bool importedAtDrop = true;
    AfterDrop edit([&] {
        importedAtDrop = !importer.calls.empty();
        ranBeforeImport = list().GetPendingExtFileDrop().pending;
        AS_GlobalCellIteratorObservable.SetCurrentPos(0, AS_COVisIdx(AS_COVisIdx::AllGroup, 0));
        AS_GlobalCellIteratorObservable.SetSelectionToCurrentPos();
        list().AddPegElement();
        afterEdit = Stored();
    });
    layersWidget()->installEventFilter(&edit);
    QByteArray uris;
    for (const char* name : {"sky.png", "hills.png"})
        uris += QUrl::fromLocalFile(QString::fromStdString(dir.file(name))).toEncoded() + "\r\n";
    const size_t steps = Undo().GetUndoCount();
    const QByteArray said = DragFromPeer("text/uri-list", uris, BelowRow(3));
    QTest::qWaitFor([&] { return !afterEdit.empty() && importer.calls.size() == 2; }, 10000);
    ASSERT_TRUE(!afterEdit.empty() && importer.calls.size() == 2)
        << said.toStdString() << " edit ran " << !afterEdit.empty() << " imports " << importer.calls.size()
        << " pending " << list().GetPendingExtFileDrop().pending << " levels " << Order()->GetSize();
    VZ_WAIT_TRUE(!list().GetPendingExtFileDrop().pending);
    layersWidget()->removeEventFilter(&edit);
    EXPECT_TRUE(said.contains("drag ended 1")) << said.toStdString();
    EXPECT_FALSE(importedAtDrop) << "the files were imported while the drop ran";
    EXPECT_TRUE(ranBeforeImport) << "the edit did not come between the drop and the import";
    ASSERT_EQ(Undo().GetUndoCount(), steps + 2);
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Insert Files");
    EXPECT_FALSE(Undo().IsUndoMarkOpen());
    const int sound = scene->Index(scene->sound);
    std::vector<int> made{IndexOfName("sky.png"), IndexOfName("hills.png")};
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<int>{sound + 1, sound + 2}));

    const UndoRoundTrip::Bytes done = Stored();
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Add new Elements");
    EXPECT_TRUE(Stored() == afterEdit) << "undo took back more or less than the drop";
    ASSERT_TRUE(Undo().Redo());
    EXPECT_TRUE(Stored() == done);
}

// Only local files are taken from a URI list: a web address is never
// fetched, a file on another host never read, a missing file named in the
// message, and the readable file still imported.
TEST_F(WindowTimelineDrops, OnlyLocalFilesAreTakenAndAMissingOneIsNamed)
{
    UT_RecordingMessageHandler messages;
    UT_MsgHandlerSetter setter(&messages);
    Listener server;
    ASSERT_NE(server.Port(), 0);
    const std::string missing = dir.file("gone.png");
    QByteArray uris = "http://127.0.0.1:" + QByteArray::number(server.Port()) + "/far.png\r\n";
    uris += "file://elsewhere.invalid" + QByteArray::fromStdString(dir.file("hills.png")) + "\r\n";
    uris += QUrl::fromLocalFile(QString::fromStdString(missing)).toEncoded() + "\r\n";
    uris += QUrl::fromLocalFile(QString::fromStdString(dir.file("sky.png"))).toEncoded();
    const UndoRoundTrip::Bytes before = Stored();
    const size_t steps = Undo().GetUndoCount();
    DragFromPeer("text/uri-list", uris, BelowRow(3));
    VZ_WAIT_TRUE(!list().GetPendingExtFileDrop().pending && !importer.calls.empty());
    QTest::qWait(100);
    EXPECT_EQ(importer.calls, (std::vector<std::string>{"image sky.png"}));
    EXPECT_NE(IndexOfName("sky.png"), -1);
    EXPECT_EQ(IndexOfName("hills.png"), -1);
    EXPECT_FALSE(server.SomeoneConnected()) << "a remote entry was fetched";
    ASSERT_EQ(messages.records.size(), 1u);
    const std::string text = messages.records[0].text.utf8();
    EXPECT_NE(text.find("Following errors occurred during insertion:"), std::string::npos) << text;
    EXPECT_NE(text.find(missing), std::string::npos) << text;
    EXPECT_EQ(text.find("far.png"), std::string::npos) << text;
    ASSERT_EQ(Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Insert Files");
    ASSERT_TRUE(Undo().Undo());
    EXPECT_TRUE(Stored() == before);
}

// Another program's payload of an element, dropped below row 3, becomes a
// new element at row 3's own index, one step.
TEST_F(WindowTimelineDrops, AnElementFromAnotherProgramGoesToTheRowsOwnIndex)
{
    const QByteArray payload = ElementPayload();
    const DopeSheetLevelId sound = scene->sound->GetLevelId();
    const int size = Order()->GetSize();
    const UndoRoundTrip::Bytes before = Stored();
    const QByteArray said = DragFromPeer(DD_MimeWrapper::MimeType(), payload, BelowRow(3));
    VZ_WAIT_TRUE(Order()->GetSize() == size + 1);
    EXPECT_TRUE(said.contains("drag ended 1")) << said.toStdString();
    EXPECT_EQ(Order()->GetIdxFromLevelId(sound), 4);
    EXPECT_NE(dynamic_cast<AS_VectorGraphicLevelObj*>(Order()->GetLevelPtr(3u)), nullptr);
    EXPECT_EQ(Undo().GetUndoLabel().utf8(), "Insert Files");
    const UndoRoundTrip::Bytes done = Stored();
    ASSERT_TRUE(Undo().Undo());
    EXPECT_TRUE(Stored() == before);
    ASSERT_TRUE(Undo().Redo());
    EXPECT_TRUE(Stored() == done);
}

// A damaged payload from another program is refused with a message; the
// scene and the history stay as they were.
TEST_F(WindowTimelineDrops, ADamagedPayloadIsRefusedWithAMessage)
{
    UT_RecordingMessageHandler messages;
    UT_MsgHandlerSetter setter(&messages);
    const QByteArray good = ElementPayload();
    // The header whole (read while the drag passes), the data cut short (read at the drop).
    QByteArray damaged;
    for (int cut = 1; cut < good.size() && damaged.isEmpty(); ++cut) {
        DD_MimeHeader header;
        if (DD_MimeWrapper::ReadHeader(good.left(good.size() - cut), header, nullptr))
            damaged = good.left(good.size() - cut);
    }
    ASSERT_FALSE(damaged.isEmpty());
    const UndoRoundTrip::Bytes before = Stored();
    const size_t steps = Undo().GetUndoCount();
    const QByteArray said = DragFromPeer(DD_MimeWrapper::MimeType(), damaged, BelowRow(3));
    QTest::qWait(200);
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_NE(messages.records[0].text.utf8().find("nothing was changed"), std::string::npos);
    EXPECT_TRUE(Stored() == before);
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    EXPECT_FALSE(Undo().IsUndoMarkOpen());
}

// The drop event itself, as the toolkit hands it to the layers view: a
// damaged payload (header whole, data cut short) ends ignored with no
// action and changes nothing; the good payload ends accepted as a copy and
// its element comes in.
TEST_F(WindowTimelineDrops, OnlyADropThatWasMadeReportsItsAction)
{
    UT_RecordingMessageHandler messages;
    UT_MsgHandlerSetter setter(&messages);
    const QByteArray good = ElementPayload();
    QByteArray damaged;
    for (int cut = 1; cut < good.size() && damaged.isEmpty(); ++cut) {
        DD_MimeHeader header;
        if (DD_MimeWrapper::ReadHeader(good.left(good.size() - cut), header, nullptr))
            damaged = good.left(good.size() - cut);
    }
    ASSERT_FALSE(damaged.isEmpty());
    const QPointF at = layersWidget()->mapFromGlobal(BelowRow(3));
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    struct Ended {
        bool accepted;
        Qt::DropAction action;
    };
    const auto drop = [&](const QByteArray& bytes) {
        QMimeData data;
        data.setData(DD_MimeWrapper::MimeType(), bytes);
        QDragEnterEvent enter(at.toPoint(), offered, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(layersWidget(), &enter);
        EXPECT_TRUE(enter.isAccepted()) << "the header was refused while the drag passed";
        QDragMoveEvent move(at.toPoint(), offered, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(layersWidget(), &move);
        QDropEvent event(at, offered, &data, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(layersWidget(), &event);
        return Ended{event.isAccepted(), event.dropAction()};
    };
    const int size = Order()->GetSize();
    const UndoRoundTrip::Bytes before = Stored();
    const size_t steps = Undo().GetUndoCount();

    const Ended refused = drop(damaged);
    EXPECT_FALSE(refused.accepted);
    EXPECT_EQ(refused.action, Qt::IgnoreAction);
    QTest::qWait(100);
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_NE(messages.records[0].text.utf8().find("nothing was changed"), std::string::npos);
    EXPECT_TRUE(Stored() == before);
    EXPECT_EQ(Undo().GetUndoCount(), steps);

    const Ended made = drop(good);
    EXPECT_TRUE(made.accepted);
    EXPECT_EQ(made.action, Qt::CopyAction);
    VZ_WAIT_TRUE(Order()->GetSize() == size + 1);
    EXPECT_EQ(messages.records.size(), 1u);
}

// A drop that comes with no move after the drag entered (a quick flick from
// a file manager) goes where the pointer entered, as it does after a move:
// the entering point is read in the rows' own place, below the header.
TEST_F(WindowTimelineDrops, ADropRightAfterEnteringGoesWhereThePointerIs)
{
    const Qt::DropActions offered = Qt::CopyAction;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir.file("sky.png")))});
    // Where the pending import is aimed, with or without a move before the drop.
    const auto dropAt = [&](int row, bool move) {
        const QPoint at = layersWidget()->mapFromGlobal(BelowRow(row));
        QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(layersWidget(), &enter);
        if (move) {
            QDragMoveEvent over(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(layersWidget(), &over);
        }
        QDropEvent drop(QPointF(at), offered, &data, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(layersWidget(), &drop);
        const TL_WebVorlLayerList::ExtFileDrop pending = list().GetPendingExtFileDrop();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !list().GetPendingExtFileDrop().pending; }, 20000));
        return std::make_tuple(pending.pending, pending.target, pending.below);
    };
    // Below rows 2 and 3 the fixture's scene takes files.
    for (int row : {2, 3}) {
        const auto moved = dropAt(row, true);
        EXPECT_TRUE(std::get<0>(moved)) << "row " << row;
        EXPECT_EQ(dropAt(row, false), moved) << "row " << row;
    }
}

// Files offered by a program that gives nothing at the drop (it ended, or
// did not answer in time): the drop is refused with a message, nothing is
// imported.
TEST_F(WindowTimelineDrops, ADropWhoseDataNeverComesIsRefusedWithAMessage)
{
    UT_RecordingMessageHandler messages;
    UT_MsgHandlerSetter setter(&messages);
    const QPoint at = layersWidget()->mapFromGlobal(BelowRow(3));
    QMimeData offered;
    offered.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir.file("sky.png")))});
    QDragEnterEvent enter(at, Qt::CopyAction, &offered, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(layersWidget(), &enter);
    QDragMoveEvent over(at, Qt::CopyAction, &offered, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(layersWidget(), &over);
    ASSERT_TRUE(over.isAccepted());
    QMimeData gone;
    gone.setData(DD_MimeWrapper::UriListType(), QByteArray());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &gone, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(layersWidget(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_FALSE(list().GetPendingExtFileDrop().pending);
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_NE(messages.records[0].text.utf8().find("could not be read"), std::string::npos)
        << messages.records[0].text.utf8();
    QTest::qWait(50);
    EXPECT_TRUE(importer.calls.empty());
}
