// Drag and drop and the clipboard against a real X server: drags run by the
// toolkit and driven through XTest, a second program (vz_dd_peer) as the
// other application, xclip reading and writing clipboard targets.

#include "ImageFormatsDouble.h"
#include "XKeys.h"
#include "gui/StepScript.h"
#include "gui/XTestDriver.h"
#include "sheetcommands/CellTestSupport.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

#include "core/settings/UT_MessageHandler.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "sheetcommands/clipboard/DC_ClipBoardInfo.h"
#include "sheetcommands/dragdrop/DD_CellItrDragAdapter.h"
#include "sheetcommands/dragdrop/DD_DragUtilCmd.h"
#include "sheetcommands/toolkit/DD_MimeWrapper.h"
#include "sheetcommands/toolkit/DD_QtDragSource.h"
#include "sheetcommands/toolkit/DD_QtDropReceiver.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

// Without a window manager nothing moves or frames the window, so the screen points computed from
// its geometry are where the pointer must go. It comes back hidden, and the caller owns it.
QWidget* MakeWindow(QPoint at)
{
    auto* w = new QWidget;
    w->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    w->resize(200, 200);
    w->move(at);
    return w;
}

// A window whose drops go through the drop dispatch into a scene's column.
class SceneReceiver : public DD_DropReceiver {
public:
    // The window is declared last and so initialised last, but before this body, which connects to
    // it. Outside files are not supported at first; a test that needs them adds that type itself.
    SceneReceiver(CAnimationSetObj* project, CDopeSheetObj* scene, AS_DopeSheetLevelObj* column)
        : m_project(project), m_scene(scene), m_column(column), window(MakeWindow(QPoint(400, 50)))
    {
        AddSupportedObject(*DD_DragLevelDescriptorList::s_pObjectType);
        AddSupportedObject(*DD_DragVectorLevelDescriptor::s_pObjectType);
        ConnectTo(DD_QtComponent(window.get()));
    }
    DD_DropMode DragEnter(const DD_DragMessage&, const DD_DragObjectDescriptor&) override
    {
        ++enters;
        return answer;
    }
    DD_DropMode DragOver(const DD_DragMessage&, const DD_DragObjectDescriptor&) override
    {
        ++overs;
        return answer;
    }
    void DragLeave() override { ++leaves; }
    bool DropObject(const DD_DropMode& mode, DD_DragObject& object) override
    {
        ++drops;
        dropMode = mode;
        // Outside files carry no cells: the paths are kept for the test to compare, the scene is
        // left alone, and the result says only whether a data object came along.
        if (auto* files = dynamic_cast<DD_DragExternalFileDescriptor*>(object.GetDragObjectDescriptor())) {
            paths = files->m_paths;
            return object.GetDragDataObject() != nullptr;
        }
        AS_SPCompositionOrder* order = m_scene->GetSPCompositionOrder();
        // The column's place is looked up from its level id at each drop, because a drop or an
        // undo may have changed the order since the last one.
        const AS_COVisIdx column = order->GetVisIdxFromLevelId(AS_COVisIdx::AllGroup, m_column->GetLevelId());
        unsigned levels = 0, frames = 0;
        UT_Command* inverse = DD_DragUtilCmd::DropObjectToDopeSheet(object, nullptr, nullptr, mode, m_project, *m_scene,
                                                                    *order, column, 0, false, false, false, true,
                                                                    levels, frames);
        // No inverse command means the drop was refused. Nothing goes on the undo stack then, and
        // the false result is what tells the source that no action took place.
        if (!inverse)
            return false;
        // One accepted drop gives one undo step, which the tests count on when they compare the
        // undo count before and after.
        m_project->GetUndoRedoManager()->AddUndo(inverse, UT_String("internal drop"));
        return true;
    }
    QPoint Centre() const { return window->mapToGlobal(window->rect().center()); }

    int enters = 0, overs = 0, leaves = 0, drops = 0;
    // The answer to every enter and over. Copy and move are offered until a test assigns another
    // mode.
    DD_DropMode answer = [] {
        DD_DropMode m;
        m.SetCopy(true);
        m.SetMove(true);
        return m;
    }();
    DD_DropMode dropMode;
    std::vector<UT_String> paths;

private:
    CAnimationSetObj* m_project;
    CDopeSheetObj* m_scene;
    AS_DopeSheetLevelObj* m_column;

public:
    std::unique_ptr<QWidget> window;
};

// Starts from the clipboard's default mode, so anything in the mode besides these three flags
// keeps its default value.
DD_DropMode Actions(bool copy, bool move, bool link)
{
    DD_DropMode m = DD_DropMode::GetClipBoardDefault();
    m.SetCopy(copy);
    m.SetMove(move);
    m.SetLink(link);
    return m;
}

// The same hex SHA-1 that vz_dd_peer prints after "cell ", so hashes from both programs compare
// directly.
QByteArray Hash(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex(); }

// Sets up two scenes in one project, Anna's four drawn cells in the first and an empty column in
// "Other", with a window for each end of the drag. Drags run from the source window, or from a
// peer's, to the receiver's window. The tests compare the stored project, the art and the undo
// count around each drop.
class WindowDragDrop : public ::testing::Test, public CellScene {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest sheetcommands_window)";
        ASSERT_TRUE(pointer.IsOpen());
        ASSERT_TRUE(keys.IsOpen());
        anna = AddNumbered("Anna", 4);
        Lay(anna, 0, {"1", "2", "3", "4"});
        other = AddScene("Other");
        // A scene as the program makes it: with its default camera.
        other->AddDefaultCamera(640, 480);
        target = AddVector(other, "Target");
        // As long as the payload: a drop that lengthens a column is another matter.
        Expose(target, DopeSheetDrawingId(), 0, 4);
        // The windows must not cover each other, as the pointer hits whatever is on top. The
        // source spans x 50 to 250, the receiver 400 to 600, and a peer's window starts at 700,
        // 400.
        source.reset(MakeWindow(QPoint(50, 50)));
        receiver = std::make_unique<SceneReceiver>(project.get(), other, target);
        source->show();
        receiver->window->show();
        // A press sent before a window is on the screen would land on nothing, so both must be
        // exposed before any test moves the pointer.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(source.get()));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(receiver->window.get()));
        QTest::qWait(100);
    }
    void TearDown() override
    {
        // A test that stopped in mid-drag can leave the button or a key down in the X server,
        // where the next test would find it still held.
        pointer.Release(1);
        keys.Alt(false);
        keys.Control(false);
        // The fixture owns the peers. One still running is killed and waited for before its object
        // is deleted.
        for (QProcess* p : peers) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(3000);
            }
            delete p;
        }
    }

    // Presses at from, runs start (which may begin a modal drag), moves to
    // to with the keys held, releases there.
    void RunDrag(QPoint from, QPoint to, bool alt, bool ctrl, const std::function<void()>& start,
                 const std::function<bool()>& over, const std::function<bool()>& ended)
    {
        // The pointer's moves are queued as steps because a drag keeps control until it ends:
        // plain calls placed after the start would not run in time. The steps hold references to
        // this call's arguments, which stay valid because the call waits for the script to finish.
        StepScript script;
        script.Add("move to the source", [&] { pointer.MoveTo(from); });
        script.Add("press", [&] { pointer.Press(1); }, 80);
        // The zero timer lets this step return before the drag takes over; started directly, the
        // drag would hold up the very step that has to be followed by the moves. With an empty
        // start the press itself must begin the drag, as it does in the peer.
        if (start)
            script.Add("start the drag", [&] { QTimer::singleShot(0, start); }, 40);
        // The offset is captured by value, since the loop variable is gone by the time the step
        // runs.
        for (int d : {6, 12, 18})
            script.Add("leave the press point", [&, d] { pointer.MoveTo(from + QPoint(d, d)); }, 60);
        // The keys go down after the press and the first moves but before the pointer reaches the
        // target, so the drag is already under way when the modifiers change.
        script.Add("keys", [&] {
            if (alt)
                keys.Alt(true);
            if (ctrl)
                keys.Control(true);
        }, 60);
        // Goes a quarter of the way per step, with a small shift that makes the last stop fall one
        // pixel short. From x 149 to x 499 the stops are 239, 325, 412 and 498, so the next step
        // to 499 is still a real movement over the target.
        for (int step = 1; step <= 4; ++step)
            script.Add("approach", [&, step] { pointer.MoveTo(from + (to - from) * step / 4 + QPoint(3 - step, 0)); }, 60);
        script.Add("rest over the target", [&] { pointer.MoveTo(to); }, 80);
        // A release before the target has answered could end the drag as refused, so the button
        // waits for this condition. Where the receiver should hear nothing, the caller passes one
        // that is true at once.
        script.Add("target heard the drag", [] {}, 150, over);
        script.Add("release", [&] { pointer.Release(1); }, 60);
        script.Add("drag ended", [] {}, 60, ended);
        // The modifiers choose the action, so they stay down until the drag has ended and not just
        // until the release.
        script.Add("keys up", [&] {
            keys.Alt(false);
            keys.Control(false);
        }, 30);
        script.Start(15000);
        VZ_WAIT_TRUE_T(script.Finished(), 30000);
        EXPECT_EQ(script.Failure(), "");
        QTest::qWait(50);
    }

    // Drags Anna's cells 0..3 from the source window to the receiver.
    DD_DropMode DragCells(const DD_DropMode& mode, bool alt, bool ctrl, bool expectOver = true)
    {
        // The payload and the drag source live on this stack frame and are used from inside the
        // drag. RunDrag returns after the script, whose last condition is that DoDragAndDrop has
        // come back.
        DD_CellItrDragAdapter payload(At(anna, 0, 3), DD_DragMode());
        DD_DragSource dragSource;
        dragSource.SetNativeDragSource(new DD_QtDragSource(dragSource, source.get()));
        DD_DropMode result;
        bool ended = false;
        RunDrag(source->mapToGlobal(source->rect().center()), receiver->Centre(), alt, ctrl,
                [&] {
                    result = dragSource.DoDragAndDrop(mode, payload);
                    ended = true;
                },
                [&] { return !expectOver || receiver->overs > 0; }, [&] { return ended; });
        return result;
    }

    QProcess* StartPeer(const QStringList& args)
    {
        auto* p = new QProcess;
        // Listed before it is started, so that TearDown disposes of it even if the start fails.
        peers.push_back(p);
        p->start(VZ_DD_PEER, args);
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }
    // The centre the peer reported.
    QPoint PeerReady(QProcess* p)
    {
        // Lines before the "ready" line are dropped, and what follows it is left for the caller.
        // "ready 779 479" splits into three parts and gives the point 779, 479; if no line came,
        // the failure is recorded and the point is 0, 0.
        QByteArray line;
        const bool ready = QTest::qWaitFor([&] {
            while (p->canReadLine()) {
                line = p->readLine().trimmed();
                if (line.startsWith("ready "))
                    return true;
            }
            return false;
        }, 10000);
        EXPECT_TRUE(ready) << p->readAllStandardError().toStdString();
        const QList<QByteArray> parts = line.split(' ');
        return parts.size() == 3 ? QPoint(parts[1].toInt(), parts[2].toInt()) : QPoint();
    }
    // Drags bytes from the peer onto the receiver.
    QByteArray DragFromPeer(const QString& type, const QByteArray& bytes, bool expectOver)
    {
        // The bytes go through a file because a program argument cannot hold zero bytes. It is
        // closed before the peer starts, so the peer reads it whole.
        const QString file = QString::fromStdString(temp.path() + "/drag.bin");
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        QProcess* peer = StartPeer({"drag", type, file});
        const QPoint at = PeerReady(peer);
        QByteArray said;
        // There is no start function: the press on the peer's window begins the drag in that
        // process.
        RunDrag(at, receiver->Centre(), false, false, {}, [&] { return !expectOver || receiver->overs > 0; },
                [&] {
                    // Reading takes the output away from the process, so each piece is added to
                    // what came before; "drag ended" may arrive in two parts.
                    said += peer->readAllStandardOutput();
                    return said.contains("drag ended");
                });
        // The other program waits for the drop to be finished: it has its data to give till then.
        EXPECT_TRUE(QTest::qWaitFor([&] { return peer->state() == QProcess::NotRunning; }, 20000));
        // Picks up what the peer printed between "drag ended" and its exit, such as its "finished"
        // line.
        said += peer->readAllStandardOutput();
        return said;
    }

    std::vector<QByteArray> ArtOf(AS_DrawingLevelObj* level, int first, int count)
    {
        // Cells are compared by the content of their art, in frame order, because a drawing may
        // have another id in the column it was dropped into.
        std::vector<QByteArray> out;
        for (int f = first; f < first + count; ++f)
            out.push_back(Hash(Art(level, level->GetCellDrawingId(static_cast<unsigned>(f)))));
        return out;
    }

    XTestDriver pointer;
    XKeys keys;
    TestTempDir temp;
    AS_VectorGraphicLevelObj* anna = nullptr;
    CDopeSheetObj* other = nullptr;
    AS_VectorGraphicLevelObj* target = nullptr;
    std::unique_ptr<QWidget> source;
    std::unique_ptr<SceneReceiver> receiver;
    std::vector<QProcess*> peers;
};

TEST_F(WindowDragDrop, CellsDraggedBetweenWindowsArriveAndTheSourceReadsTheAction)
{
    struct Case {
        const char* name;
        bool alt, ctrl;
        DD_DropMode source;
        bool receiverLinks;
        // 1 is copy, 2 is move and 4 is link, the values of Qt::DropAction.
        int action; // what the keys and modes choose
    };
    // Alt asks for a copy and Alt with Control for a link. If either side lacks that action the
    // drop falls back to a move. With no key a move comes first, and a copy is taken when the
    // source offers no move.
    const Case cases[] = {
        {"Alt: copy", true, false, Actions(true, true, true), true, 1},
        {"no key: move", false, false, Actions(true, true, true), true, 2},
        {"Alt+Ctrl: link", true, true, Actions(true, true, true), true, 4},
        {"Alt+Ctrl, receiver without link: move", true, true, Actions(true, true, true), false, 2},
        {"Alt, source without copy: move", true, false, Actions(false, true, true), true, 2},
        {"no key, source copy only: copy", false, false, Actions(true, false, false), true, 1},
        {"no key, copy or link: copy", false, false, Actions(true, false, true), true, 1},
    };
    // Read once, ahead of the loop: a completed case ends with its drop undone, so the same art is
    // expected each time.
    const std::vector<QByteArray> annaArt = ArtOf(anna, 0, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        receiver->answer = Actions(true, true, c.receiverLinks);
        // The receiver serves all the cases, so its counters start again for each; otherwise the
        // check for exactly one drop would fail from the second case on.
        receiver->drops = receiver->overs = 0;
        // Taken before the drop, together with both id counters, to be compared with the state
        // after the undo.
        const QByteArray before = Stored();
        const int32_t nextDrawing = target->GetCommon()->GetNextDrawingId();
        const auto lastLevel = other->GetLastLevelId();
        const size_t undoBefore = Undo().GetUndoCount();
        const DD_DropMode result = DragCells(c.source, c.alt, c.ctrl);
        ASSERT_EQ(receiver->drops, 1);
        EXPECT_EQ(receiver->dropMode.IsCopy(), c.action == 1);
        EXPECT_EQ(receiver->dropMode.IsMove(), c.action == 2);
        EXPECT_EQ(receiver->dropMode.IsLink(), c.action == 4);
        // The drop still reaches the receiver once, but with no inverse command there is no undo
        // step, so the checks further down do not apply.
        if (c.action == 4) {
            // Cells never drop as links: the receiver refuses, the source sees no action.
            EXPECT_FALSE(result.IsDrop());
            EXPECT_EQ(Stored(), before);
            continue;
        }
        // This is the source's side of the same drag: it must read back the action that the
        // receiver was given.
        EXPECT_EQ(result.IsCopy(), c.action == 1);
        EXPECT_EQ(result.IsMove(), c.action == 2);
        EXPECT_FALSE(result.IsLink());
        EXPECT_EQ(ArtOf(target, 0, 4), annaArt);
        ASSERT_EQ(Undo().GetUndoCount(), undoBefore + 1);
        ASSERT_TRUE(Undo().Undo());
        // Id counters only advance; the harness compares with them put back.
        EXPECT_GE(other->GetLastLevelId(), lastLevel);
        target->GetCommon()->SetNextDrawingId(nextDrawing);
        other->SetLastLevelId(lastLevel);
        const QByteArray undone = Stored();
        EXPECT_EQ(undone, before);
        // Shows 80 bytes around the first difference, beginning 40 before it: one at 100 shows
        // bytes 60 to 139, one at 10 starts from 0. If one state is merely longer, this loop finds
        // nothing and only the comparison above reports it.
        for (qsizetype i = 0; i < std::min(undone.size(), before.size()); ++i)
            if (undone[i] != before[i]) {
                ADD_FAILURE() << "first difference at " << i << " of " << before.size() << ": "
                              << before.mid(std::max<qsizetype>(0, i - 40), 80).toHex().toStdString() << " vs "
                              << undone.mid(std::max<qsizetype>(0, i - 40), 80).toHex().toStdString();
                break;
            }
    }
}

// A receiver of outside files alone, counting every call it gets.
class OnlyFiles : public DD_DropReceiver {
public:
    OnlyFiles() { AddSupportedObject(*DD_DragExternalFileDescriptor::s_pObjectType); }
    DD_DropMode DragEnter(const DD_DragMessage& m, const DD_DragObjectDescriptor& d) override
    {
        ++calls;
        // The base class gives the answer, so counting the call does not change how the drag goes.
        return DD_DropReceiver::DragEnter(m, d);
    }
    DD_DropMode DragOver(const DD_DragMessage& m, const DD_DragObjectDescriptor& d) override
    {
        ++calls;
        return DD_DropReceiver::DragOver(m, d);
    }
    void DragLeave() override { ++calls; }
    bool DropObject(const DD_DropMode&, DD_DragObject&) override
    {
        ++calls;
        return true;
    }
    int calls = 0;
};

TEST_F(WindowDragDrop, AReceiverThatRendersNothingNeverHearsOfARealDrag)
{
    // The scene receiver's window now belongs to a receiver of files alone.
    OnlyFiles onlyFiles;
    // The scene receiver lets go of the window first, so that the window does not answer to two
    // receivers.
    receiver->ConnectTo(DD_QtComponent(nullptr));
    onlyFiles.ConnectTo(DD_QtComponent(receiver->window.get()));
    const QByteArray before = Stored();
    // Waiting for an over would never end here, so the last argument turns that condition off.
    const DD_DropMode result = DragCells(Actions(true, true, false), false, false, false);
    EXPECT_FALSE(result.IsDrop());
    EXPECT_EQ(onlyFiles.calls, 0);
    // The payload holds cells and this receiver supports files alone, so no supported object was
    // rendered from it.
    EXPECT_EQ(static_cast<DD_QtDropReceiver*>(onlyFiles.GetNativeReceiver())->GetRenderResult(), 0);
    EXPECT_EQ(receiver->drops + receiver->enters, 0);
    EXPECT_EQ(Stored(), before);
}

TEST_F(WindowDragDrop, FilesFromAnotherProgramArriveAsExactlyTheirLocalPaths)
{
    ImageFormatsDouble formats;
    receiver->AddSupportedObject(*DD_DragExternalFileDescriptor::s_pObjectType);
    // Names with characters that a URL must encode: "with space.png" travels as
    // "with%20space.png", and "#" and "%" as "%23" and "%25". The receiver has to turn them back
    // into the exact file names.
    const std::vector<std::string> names = {"with space.png", "hash#and%percent.png", "\xC3\xA9t\xC3\xA9 \xE2\x9C\x93.png"};
    // A comment line and a remote address come first. Neither is a local file, so neither may show
    // up among the received paths.
    QByteArray list = "# files for the test\r\nhttp://example.invalid/remote.png\r\n";
    std::vector<std::string> expected;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string path = temp.path() + "/" + names[i];
        // Creates an empty file, so that each path in the list exists.
        QFile(QString::fromStdString(path)).open(QIODevice::WriteOnly);
        expected.push_back(path);
        list += QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded();
        if (i + 1 < names.size())
            list += "\r\n"; // no CRLF after the last line
    }
    const QByteArray said = DragFromPeer("text/uri-list", list, true);
    ASSERT_EQ(receiver->drops, 1) << said.toStdString();
    std::vector<std::string> got;
    for (const UT_String& p : receiver->paths)
        got.push_back(p.utf8());
    EXPECT_EQ(got, expected);
    // The peer offers copy, move and link, and the receiver answers copy and move, yet outside
    // files must arrive as a copy.
    EXPECT_TRUE(receiver->dropMode.IsCopy());
    EXPECT_FALSE(receiver->dropMode.IsMove());
    EXPECT_FALSE(receiver->dropMode.IsLink());
}

TEST_F(WindowDragDrop, DamagedPayloadsFromAnotherProgramAreRefusedWithoutAChange)
{
    UT_RecordingMessageHandler messages;
    UT_MsgHandlerSetter setter(&messages);
    DD_CellItrDragAdapter payload(At(anna, 0, 3), DD_DragMode());
    const float preview[6] = {};
    // A whole payload for Anna's four cells, from which the two truncated cases are cut.
    const QByteArray good = DD_MimeWrapper::Write(payload, Actions(true, true, false), preview, UT_Id(3));
    // The header read whole, then a data object of a class that is no payload.
    QByteArray foreign;
    {
        DB_MemFile file;
        {
            // The store's scope ends before the buffer is read, so the store is done with the file
            // when its bytes are taken.
            CPersistentStore store(&file, true);
            store << Actions(true, true, false) << int32_t(64) << false;
            for (int i = 0; i < 6; ++i)
                store << 0.0;
            store << UT_Id(1);
            // The list names a vector level, a type the receiver supports, so the drag is let in.
            // Only at the drop does the data object turn out to be of the wrong class.
            DD_DragLevelDescriptorList descriptors;
            descriptors.AddObjectDescriptor(new DD_DragVectorLevelDescriptor, true);
            DB_MemFile notPayload;
            store.StoreObject(&descriptors);
            store.StoreObject(&notPayload);
        }
        foreign = QByteArray(reinterpret_cast<const char*>(file.GetBuffer()), static_cast<qsizetype>(file.Size()));
    }
    // The fixed seed gives the same 300 bytes on every run.
    std::mt19937 random(11);
    QByteArray noise(300, Qt::Uninitialized);
    for (char& b : noise)
        b = static_cast<char>(random());
    const QByteArray before = Stored();
    struct Case {
        const char* name;
        QByteArray bytes;
        // True where the header cannot be read, so that the receiver hears nothing at all. Damage
        // behind a readable header shows only when the drop reads the data.
        bool refusedAtEnter;
    };
    const Case cases[] = {{"truncated in the header", good.left(60), true},
                          {"truncated in the data", good.left(good.size() - 9), false},
                          {"random", noise, true},
                          {"wrong class", foreign, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        receiver->drops = receiver->overs = receiver->enters = 0;
        messages.records.clear();
        // An over is waited for only when the header is good; with a bad one it would never come.
        DragFromPeer(DD_MimeWrapper::MimeType(), c.bytes, !c.refusedAtEnter);
        EXPECT_EQ(Stored(), before);
        EXPECT_EQ(Undo().GetUndoCount(), 0u);
        if (c.refusedAtEnter) {
            EXPECT_EQ(receiver->enters + receiver->drops, 0);
            EXPECT_TRUE(messages.records.empty());
        } else {
            EXPECT_EQ(receiver->drops, 1);
            // A refusal at the drop tells the user exactly once, while one at the enter stays
            // silent.
            ASSERT_EQ(messages.records.size(), 1u);
            EXPECT_NE(messages.records[0].text.utf8().find("nothing was changed"), std::string::npos);
        }
    }
}

TEST_F(WindowDragDrop, ADropIntoAnotherProgramGivesNoAction)
{
    QProcess* peer = StartPeer({"receive"});
    const QPoint at = PeerReady(peer);
    DD_CellItrDragAdapter payload(At(anna, 0, 3), DD_DragMode());
    DD_DragSource dragSource;
    dragSource.SetNativeDragSource(new DD_QtDragSource(dragSource, source.get()));
    // Starts with all three actions set, so that an empty result can only come from DoDragAndDrop.
    DD_DropMode result = Actions(true, true, true);
    bool ended = false;
    QByteArray said;
    RunDrag(source->mapToGlobal(source->rect().center()), at, false, false,
            [&] {
                result = dragSource.DoDragAndDrop(Actions(true, true, false), payload);
                ended = true;
            },
            [] { return true; }, [&] { return ended; });
    // The peer's line comes from another process and may arrive after the drag has ended here. The
    // peer accepts the drop as a copy, and even so the source must report no action.
    VZ_WAIT_TRUE((said += peer->readAllStandardOutput()).contains("dropped"));
    EXPECT_FALSE(result.IsDrop());
    EXPECT_EQ(DD_QtDragSource::m_actionTaken, 0);
}

// ---- the clipboard between programs ----

QByteArray RunPumping(QProcess& process, int ms = 10000)
{
    // The wait keeps this program's event loop running. This process owns the clipboard and has to
    // answer the child's request for the data; a blocking wait would leave both waiting for each
    // other until the time ran out.
    QByteArray out;
    const bool done = QTest::qWaitFor([&] {
        out += process.readAllStandardOutput();
        return process.state() == QProcess::NotRunning;
    }, ms);
    // Output can still arrive between the last read and the exit.
    out += process.readAllStandardOutput();
    EXPECT_TRUE(done);
    return out;
}

TEST_F(WindowDragDrop, TheClipboardItemTravelsBetweenProgramsAndDamageIsRefused)
{
    DC_CopyCommand copy(project.get(), true, At(anna, 0, 3), DD_DropMode::GetClipBoardDefault(),
                        scene->GetDopeSheetId());
    // Copying changes nothing in the project, so the command is not kept for undo.
    EXPECT_FALSE(Undo().ExecuteCommand(&copy, UT_String("Copy")));
    EXPECT_EQ(Undo().GetUndoCount(), 0u);
    std::unique_ptr<DB_MemFile> payload(
        DD_DragUtilCmd::StoreSelection(At(anna, 0, 3), DD_DragMode(false), DD_DropMode::GetClipBoardDefault()));
    // The item on the clipboard is one byte of value 1 followed by the stored selection.
    const QByteArray expected = QByteArray(1, '\1') + QByteArray(reinterpret_cast<const char*>(payload->GetBuffer()),
                                                                 static_cast<qsizetype>(payload->Size()));
    // xclip reads the target.
    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-o", "-t", DC_ClipBoardInfo::GetFormat().ToQString()});
    ASSERT_TRUE(xclip.waitForStarted(5000));
    EXPECT_EQ(RunPumping(xclip), expected);

    // The second program pastes the same cells.
    QProcess* peer = StartPeer({"paste"});
    // The peer reports a successful paste and one undo step in its own scene, then a line for each
    // cell of its column. That column began with a single empty cell, so four matching hashes also
    // show that it grew.
    const QByteArray said = RunPumping(*peer);
    EXPECT_TRUE(said.contains("pasted 1 undo 1")) << said.toStdString();
    std::vector<QByteArray> cells;
    for (const QByteArray& line : said.split('\n'))
        if (line.startsWith("cell "))
            cells.push_back(line.mid(5));
    EXPECT_EQ(cells, ArtOf(anna, 0, 4));

    // A damaged item put there by xclip: a message and no change.
    const QByteArray damaged = expected.left(expected.size() / 2);
    QProcess put;
    put.start("xclip", {"-selection", "clipboard", "-i", "-t", DC_ClipBoardInfo::GetFormat().ToQString()});
    ASSERT_TRUE(put.waitForStarted(5000));
    put.write(damaged);
    // The end of input tells xclip that it has the whole item; until then it would go on reading.
    put.closeWriteChannel();
    RunPumping(put);
    // The change of owner reaches this program as an X event, so the paste has to wait until the
    // clipboard shows the damaged bytes.
    VZ_WAIT_TRUE(QGuiApplication::clipboard()->mimeData()->data(DC_ClipBoardInfo::GetFormat().ToQString()) == damaged);
    // Installed just before the paste, so that the one message counted below is the paste's own.
    UT_RecordingMessageHandler messages;
    UT_MsgHandlerSetter setter(&messages);
    const QByteArray before = Stored();
    unsigned frames = 0, levels = 0;
    AS_CellIterator at = Select(other, target, 0, 0);
    EXPECT_FALSE(DC_ClipBoardInfo::PasteFromClipboard(project.get(), at, DD_DropMode::GetClipBoardDefault(), false,
                                                      frames, levels));
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_NE(messages.records[0].text.utf8().find("nothing was pasted"), std::string::npos);
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(Undo().GetUndoCount(), 0u);
    // Taking the clipboard back ends the xclip that served it.
    QGuiApplication::clipboard()->setText("done");
    // Gives the event loop time to pass the change of owner on to the X server.
    QTest::qWait(100);
}

} // namespace
