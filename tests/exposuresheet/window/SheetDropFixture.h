#pragma once
// The exposure-sheet window over a project for the drag, drop and clipboard
// tests. The current scene holds "A" (drawing "1" on frames 0-2, "2" on
// 3-7, and "spare", on no frame), "B" (drawing "x" on 0-1), the bitmap
// element "Img" and the sound element "Voice"; the scene "Source" holds one
// element of each kind a payload carries: the vector "V", the bitmap "Bm",
// the sound "S" (the tone from frame 0 to 11) and the media link "M". An
// importer inserts real cells, the import option dialog accepts, the import
// provider makes a movie into an element, and the library holds an image,
// a sound, a movie and a template.

#include "exposuresheet/insert/InsertTestImporter.h"
#include "sheetcommands/SheetSoundSupport.h"
#include "support/UndoRoundTrip.h"
#include "support/WaitFor.h"

#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_ConfigCore.h"
#include "core/settings/UT_ConfigStrings.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/store/CPersistentStore.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_CommonDrawingLevel.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/media/AS_MediaLinkLevelObj.h"
#include "document/media/AS_MediaObj.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_FileFormatSupport.h"
#include "document/payloads/UT_ImportOptionDlg.h"
#include "document/payloads/UT_ImportProviderAbstract.h"
#include "document/templates/TB_TemplateKinds.h"
#include "exposuresheet/grid/DS_DopeSheetGrid.h"
#include "exposuresheet/window/CDopeSheetView.h"
#include "exposuresheet/window/DS_DopeSheetViewImpl.h"
#include "sheetcommands/DC_LevelCommands.h"
#include "sheetcommands/dragdrop/DD_CellItrDragAdapter.h"
#include "sheetcommands/toolkit/DD_MimeWrapper.h"

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sheetdrop {

// A library entry whose bytes are a file of the test's.
class FileEntry : public TB_TemplateNode {
public:
    // The file is read once, here, so it must already exist; later changes on disk are not seen.
    // One that cannot be opened leaves the entry with no bytes and a size of 0.
    FileEntry(const char* name, std::string path, const char* extension)
        : TB_TemplateNode(UT_Id(), UT_String(name)), m_path(std::move(path)), m_extension(extension)
    {
        QFile f(QString::fromStdString(m_path));
        if (f.open(QIODevice::ReadOnly))
            m_bytes = f.readAll().toStdString();
    }
    // Returns a fresh new[] buffer on each call and keeps no pointer to it, so releasing it is up
    // to the caller. The length of the data is GetSize(); the extra byte at the end is not written
    // and carries no meaning.
    unsigned char* CloneFileBuffer() const override
    {
        auto* copy = new unsigned char[m_bytes.size() + 1];
        std::memcpy(copy, m_bytes.data(), m_bytes.size());
        return copy;
    }
    unsigned long GetSize() const override { return m_bytes.size(); }
    UT_String GetFileExtension() const override { return UT_String(m_extension); }
    PL_FileSpec GetOrigFile() const override { return PL_FileSpec(UT_String(m_path.c_str())); }
    UT_Id GetVersionId() const override { return UT_Id(42); }

private:
    std::string m_path;
    // Held as a bare pointer, not copied, so pass a string literal or something else that outlives
    // the entry.
    const char* m_extension;
    std::string m_bytes;
};

// A movie entry whose content is a single zero byte. MovieProvider never opens the movie: it
// ignores the file spec and works from the name alone, so the path does not have to lead to a
// playable file for it.
class MovieEntry : public TB_MovieFileNode {
public:
    MovieEntry(const char* name, std::string path) : TB_MovieFileNode(UT_Id(), UT_String(name)), m_path(std::move(path))
    {
    }
    unsigned char* CloneFileBuffer() const override { return new unsigned char[1]{0}; }
    unsigned long GetSize() const override { return 1; }
    UT_String GetFileExtension() const override { return UT_String("mov"); }
    PL_FileSpec GetOrigFile() const override { return PL_FileSpec(UT_String(m_path.c_str())); }

private:
    std::string m_path;
};

// A template whose cells are those of an element of another scene.
class SceneTemplate : public TB_VorlZaskTemplate {
public:
    // Scene and element are borrowed, and are read only when the template's levels are asked for,
    // so both must still exist then.
    SceneTemplate(CDopeSheetObj* scene, AS_DopeSheetLevelObj* level)
        : TB_VorlZaskTemplate(UT_Id(), UT_String("Walk")), m_scene(scene), m_level(level)
    {
    }
    // Builds the payload anew on each call by running the drag adapter over the element's column,
    // so it reflects the cells as they are at that moment. The three results pass to the caller
    // through the unique_ptrs.
    void GetDragLevelList(std::unique_ptr<DD_DragLevelList>& levels,
                          std::unique_ptr<DD_DragLevelDescriptorList>& descriptors,
                          std::unique_ptr<DD_DragBmpList>& bitmaps, int& version) const override
    {
        AS_SPCompositionOrder* order = m_scene->GetSPCompositionOrder();
        // The adapter wants visible indexes, not level ids. The lookup relies on the scene's
        // visible levels being up to date, which SetUp sees to after adding the elements.
        const AS_COVisIdxCol columns{order->GetVisIdxFromLevelId(AS_COVisIdx::AllGroup, m_level->GetLevelId())};
        DD_CellItrDragAdapter adapter(*m_scene, *order, columns, 0, 3, DD_DragMode());
        version = adapter.GetDataVersion();
        // The Release calls hand over the objects, so they outlive the local adapter.
        levels.reset(dynamic_cast<DD_DragLevelList*>(adapter.ReleaseDragDataObject()));
        descriptors.reset(dynamic_cast<DD_DragLevelDescriptorList*>(adapter.ReleaseDragObjectDescriptor()));
        bitmaps.reset(adapter.ReleaseDragBmpList());
    }

private:
    CDopeSheetObj* m_scene;
    AS_DopeSheetLevelObj* m_level;
};

// A movie becomes one vector element named after it, undone by removing it.
class MovieProvider : public UT_ImportProviderAbstract {
public:
    // Takes over the global instance while alive and puts the former one back when destroyed.
    // Nested providers must therefore be destroyed in the reverse order of their creation.
    MovieProvider() : m_previous(_instance) { _instance = this; }
    ~MovieProvider() override { _instance = m_previous; }
    std::shared_ptr<AS_BitmapVectorizer> GetBitmapVectorizer(const AS_CellIterator&, CAnimationSetObj*,
                                                             eVectorizationType, bool) override
    {
        return nullptr;
    }
    bool IsMovieFormatSupported(const UT_String&) override { return true; }
    bool ImportFromBuffer(const UT_String&, CDopeSheetObj&, UT_Progress*, char*, unsigned int) override { return false; }
    UT_Command* ExecuteFlashImportCommand(const unsigned char*, unsigned long, const UT_String&, CDopeSheetObj&,
                                          CAnimationSetObj*, UT_Progress*) override
    {
        return nullptr;
    }
    // The import is already done when this returns: the element is added and exposed directly, and
    // the command handed back describes only its removal. For the name "Clip" the scene gains an
    // element "Clip" with drawing "1" on frames 0 to 2.
    UT_Command* ExecuteMovieClipImportCmd(const PL_FileSpec&, const UT_String& name, int, float, CDopeSheetObj& scene,
                                          CAnimationSetObj* project, UT_Progress*) override
    {
        ++clips;
        AS_VectorGraphicLevelObj* level = SheetProject::AddVector(&scene, name.utf8().c_str());
        SheetProject::Expose(level, level->CreateDrawing(UT_String("1")), 0, 3);
        // Without this the new element would be in the scene but not yet accounted for in the
        // visible columns that tests look up.
        scene.GetSPCompositionOrder()->UpdateVisibleLevels();
        return new DC_RemoveLevelCommand(project, true, scene.GetDopeSheetId(), {level->GetLevelId()});
    }
    // Counts the clip imports, so a test can tell that a drop came this way and how often.
    int clips = 0;

private:
    UT_ImportProviderAbstract* m_previous;
};

// Images png, movies mov, sounds wav: what the payload descriptors are told
// until the subsystems that know install their answer.
class Formats : public DD_FileFormatSupport {
public:
    // SetInstance returns the instance it replaces; the destructor hands that one back.
    Formats() { m_previous = SetInstance(this); }
    ~Formats() override { SetInstance(m_previous); }
    // The whole extension is compared without regard to case: "PNG" matches, while ".png" with its
    // dot does not.
    bool IsImageFormatSupported(const UT_String& e) const override { return e.compare_nocase(UT_String("png")) == 0; }
    bool IsMovieFormatSupported(const UT_String& e) const override { return e.compare_nocase(UT_String("mov")) == 0; }
    bool IsSoundFormatSupported(const UT_String& e) const override { return e.compare_nocase(UT_String("wav")) == 0; }

private:
    DD_FileFormatSupport* m_previous = nullptr;
};

// Answers yes without opening a dialog, so no modal loop can hold up a drop under test.
class AcceptingOptions : public UT_ImportOptionDlg {
public:
    void SetEnabled(int) override {}
    bool ExecOverriden() override { return true; }
    float GetAlphaScale() const override { return 100.0f; }
    bool GetIllustratorLayerPreserve() const override { return false; }
    bool GetPsdLayerPreserve() const override { return false; }
    bool GetIfImageScaled() const override { return false; }
};

} // namespace sheetdrop

// The project, the first scene, the tone, the spy and the helpers that add and expose elements
// come from the SoundSheet base.
class SheetDropTest : public ::testing::Test, public SoundSheet {
protected:
    void SetUp() override
    {
        // Deliver() moves the pointer and waits for it to arrive, which needs a platform with a
        // real cursor. A failure here ends SetUp, and the test body is not run.
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb (ctest exposuresheet_window)";
        // The product's menu texts ("&Copy Cell", "&Paste Cell").
        if (!UT_Config<UT_ConfigStrings>::GetInstance())
            UT_Config<UT_ConfigStrings>::Register(new UT_ConfigStrings);
        // The map is static and shared by every test in the process. It is copied whole, so
        // assigning it back in TearDown also drops keys that were added in between.
        savedInts = UT_CoreConfig::_intConfigs;
        UT_CoreConfig::_intConfigs[UT_ConfigCore::kInt13_DopeSheetColumnWidth] = 100;
        UT_CoreConfig::_intConfigs[UT_ConfigCore::kInt14_DopeSheetColumnResetWidth] = 60;
        // Stored before the window is built, so that values left by an earlier test do not decide
        // what it shows.
        PR_Preferences::StoreUserPref(UT_String(CDopeSheetView::kShowElementListKey), UT_String(), 0);
        PR_Preferences::StoreUserPref(UT_String(CDopeSheetView::kShowLightTableKey), UT_String(), 0);

        a = AddVector("A");
        one = a->CreateDrawing(UT_String("1"));
        two = a->CreateDrawing(UT_String("2"));
        spare = a->CreateDrawing(UT_String("spare"));
        // The last two arguments are the first frame and the number of frames: 0 and 3 cover
        // frames 0 to 2, then 3 and 5 cover 3 to 7.
        Expose(a, one, 0, 3);
        Expose(a, two, 3, 5);
        b = AddVector("B");
        x = b->CreateDrawing(UT_String("x"));
        Expose(b, x, 0, 2);
        // The id must come from the scene the element is added to. This element gets no drawing,
        // so its column starts out empty.
        img = AS_BitmapLevelObj::BuildLevel(UT_String("Img"), scene->GetNextLevelId());
        scene->AddLevel(img, false);

        source = AddScene("Source");
        v = AddVector(source, "V");
        Expose(v, v->CreateDrawing(UT_String("p")), 0, 2);
        Expose(v, v->CreateDrawing(UT_String("q")), 2, 2);
        bm = AS_BitmapLevelObj::BuildLevel(UT_String("Bm"), source->GetNextLevelId());
        source->AddLevel(bm, false);
        Expose(bm, bm->CreateDrawing(UT_String("b1")), 0, 3);
        s = AS_SoundLevel::BuildLevel(UT_String("S"), source->GetNextLevelId());
        source->AddLevel(s, false);
        SE_SoundBufferDesc desc;
        // The stop frame is exclusive: 0 and 12 give the twelve frames 0 to 11.
        desc.m_startFrame = 0;
        desc.m_stopFrame = 12;
        desc.m_inTime = 0;
        desc.m_outTime = 0.5f;
        EXPECT_GT(s->Import(tone, desc), 0);
        m = AS_MediaLinkLevelObj::BuildLevel(UT_String("M"), source->GetNextLevelId());
        source->AddLevel(m, false);
        // Both scenes have gained elements by now, so their visible indexes are rebuilt before
        // anything looks up a column.
        source->GetSPCompositionOrder()->UpdateVisibleLevels();
        scene->GetSPCompositionOrder()->UpdateVisibleLevels();
        // The drops go to the first scene, so it is made current whatever adding the second one
        // did.
        project->SetCurrentDopeSheet(scene->GetDopeSheetId());
        // Drops of files and elements set the scene's cameras to the
        // project's size, outside the undo: it is that size already.
        for (CDopeSheetObj* each : project->GetDopeSheetOrder())
            each->UpdateCameraSettings(static_cast<unsigned>(project->GetCameraWidth()),
                                       static_cast<unsigned>(project->GetCameraHeight()));
        // This observable is global and now refers to this test's scene; TearDown clears it before
        // that scene goes away.
        AS_GlobalCellIteratorObservable.Initialize(scene, scene->GetSPCompositionOrder());

        // The factory captures the fixture, so TearDown has to uninstall it. It counts requests
        // and builds a new dialog for each one.
        UT_ImportOptionDlg::Install([this](int, QWidget*) -> std::unique_ptr<UT_ImportOptionDlg> {
            ++optionDialogs;
            return std::make_unique<sheetdrop::AcceptingOptions>();
        });
        media = dynamic_cast<AS_MediaManager*>(project->GetMediaManager());
        ASSERT_NE(media, nullptr);

        window = std::make_unique<CDopeSheetView>();
        window->resize(1000, 600);
        window->show();
        // Points are mapped to the screen later, so the window must really be on it first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::processEvents();
        // Drops what building the scenes and the window recorded, so a test sees only its own
        // entries.
        spy.Clear();
    }
    void TearDown() override
    {
        // The window goes first, while the scene, the settings and the library it works on are
        // still in place.
        window.reset();
        // The entries leave the library while "owned" still keeps them alive; they are deleted
        // only with the fixture, after the library has let go of them.
        for (TB_Node* node : nodes)
            media->RemoveTemplateNode(node->GetId());
        UT_ImportOptionDlg::Install({});
        AS_GlobalCellIteratorObservable.Initialize(nullptr, nullptr);
        UT_CoreConfig::_intConfigs = savedInts;
    }

    DS_DopeSheetViewImpl* Impl() const { return window->GetController(); }
    DS_DopeSheetGrid* Grid() const { return Impl()->GetGrid(); }
    AS_SPCompositionOrder* Order() const { return scene->GetSPCompositionOrder(); }
    int Columns() const { return Order()->GetVisibleSize(AS_COVisIdx::ColumnGroup); }
    int Column(const AS_DopeSheetLevelObj* level) const
    {
        // Two steps: the level id gives the position in the composition order, and that position
        // gives the visible column.
        return Order()->GetVisIdxFromIdx(AS_COVisIdx::ColumnGroup, Order()->GetIdxFromLevelId(level->GetLevelId()));
    }
    AS_DopeSheetLevelObj* AtColumn(int column) const
    {
        // The reverse of Column(). An invalid id becomes nullptr instead of being looked up in the
        // scene.
        const DopeSheetLevelId id = Order()->GetVisibleLevelId(AS_COVisIdx(AS_COVisIdx::ColumnGroup, column));
        return id.IsValid() ? scene->GetLevelPtr(id) : nullptr;
    }
    // The name of the drawing a cell shows ("" for none).
    static std::string Shown(AS_DrawingLevelObj* level, int frame)
    {
        // Frames outside the stored cells read as empty, so the result "" does not tell an empty
        // cell from one beyond the end.
        if (frame < 0 || static_cast<size_t>(frame) >= level->GetCells().size())
            return "";
        AS_DopeSheetDrawingObj* drawing = level->GetDrawing(level->GetCellDrawingId(static_cast<unsigned>(frame)));
        return drawing ? drawing->GetNameSuffix().utf8() : "";
    }

    // Viewport points of the grid.
    QPoint Inside(int frame, int column) const
    {
        // The grid reports cells in contents coordinates, while events need viewport ones. With
        // the contents scrolled by 200, a cell centre at x = 450 becomes 250. The cell should be
        // scrolled into view, or the point falls outside the viewport.
        return Grid()->frameCellGeometry(frame, column).center() - Grid()->contentsOffset();
    }
    QPoint RightOfLast(int frame) const
    {
        // 40 pixels past the last column and 5 below the top of the frame's row: on no column, yet
        // still on that frame. With contents 400 wide and no scrolling, x is 440.
        return QPoint(Grid()->contentsWidth() + 40, Grid()->rowPos(frame) + 5) - Grid()->contentsOffset();
    }

    // A payload as the toolkit carries it.
    static QMimeData* Mime(const DD_DragObject& object)
    {
        // Copy, move and link are all allowed, matching the actions Deliver() offers, so the
        // payload itself rules out none of them.
        DD_DropMode mode;
        mode.SetCopy(true);
        mode.SetMove(true);
        mode.SetLink(true);
        const float preview[6] = {0, 0, 0, 0, 0, 0};
        // Has no parent and is not taken over by Deliver(), so the caller owns it. The same holds
        // for Files().
        auto* data = new QMimeData;
        data->setData(DD_MimeWrapper::MimeType(), DD_MimeWrapper::Write(object, mode, preview, UT_Id(7)));
        return data;
    }
    static QMimeData* Files(const std::vector<std::string>& paths)
    {
        QList<QUrl> urls;
        // The paths become file URLs, the form in which a file manager hands over dragged files;
        // their order is kept.
        for (const std::string& p : paths)
            urls << QUrl::fromLocalFile(QString::fromStdString(p));
        auto* data = new QMimeData;
        data->setUrls(urls);
        return data;
    }
    // Enter, move and drop on the grid's cell area at a viewport point, as
    // the toolkit delivers them; true when the drop was taken.
    bool Deliver(const QMimeData& data, QPoint at)
    {
        // Events go to the viewport, not to the grid itself, because the cell area is what
        // receives them and "at" is in its coordinates.
        QWidget* area = Grid()->viewport();
        // The pointer is where the drop is: the grid's auto-scroll reads it.
        const QPoint global = area->mapToGlobal(at);
        QCursor::setPos(global);
        // The window system moves the pointer asynchronously, so its new position is awaited.
        // After 2000 ms the delivery goes ahead regardless.
        QTest::qWaitFor([&] { return QCursor::pos() == global; }, 2000);
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        // Drag events start out ignored, so isAccepted() is true only if a handler took the event.
        // sendEvent returns after handling, which is why the answer can be read at once.
        QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &enter);
        // A target that refuses the enter gets no further drag events, so no leave is sent here.
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &move);
        if (!move.isAccepted()) {
            // The enter was accepted, so the grid may hold drag state; the leave lets it end the
            // drag as it would when the pointer moves away.
            QDragLeaveEvent leave;
            QApplication::sendEvent(area, &leave);
            return false;
        }
        QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &drop);
        return drop.isAccepted();
    }

    // Adds a library entry (kept until the end of the test).
    template <class Node>
    Node& Library(std::unique_ptr<Node> node)
    {
        // Taken before the unique_ptr is moved from. The node stays at the same address, so the
        // reference is good for the rest of the test.
        Node& kept = *node;
        media->InsertTemplateNode(node.get());
        nodes.push_back(node.get());
        owned.push_back(std::move(node));
        return kept;
    }

    // The round trip of a doing recorded as one step: the id counters that
    // only advance are put back for the compare, elements the doing made are
    // settled as a reload settles them, deleted elements purged after undo.
    UndoRoundTrip::Result Trip(const std::function<void()>& doIt)
    {
        // Each counter is a name with a getter and a setter, through which the harness can read
        // and reset it.
        std::vector<UndoIdCounter> counters{
            {"level ids", [this] { return static_cast<long long>(scene->GetLastLevelId()); },
             [this](long long n) { scene->SetLastLevelId(static_cast<int32_t>(n)); }}};
        // The casts give the list one common element type. Only these three elements have their
        // drawing ids tracked; a doing that adds drawings to another existing element needs a
        // counter added here.
        for (AS_DrawingLevelObj* level :
             {static_cast<AS_DrawingLevelObj*>(a), static_cast<AS_DrawingLevelObj*>(b),
              static_cast<AS_DrawingLevelObj*>(img)})
            counters.push_back({level->GetLevelName().utf8() + " drawing ids",
                                [level] { return static_cast<long long>(level->GetCommon()->GetNextDrawingId()); },
                                [level](long long n) {
                                    level->GetCommon()->SetNextDrawingId(static_cast<int32_t>(n));
                                }});
        UndoRoundTrip trip(*project, counters);
        // Ids are remembered rather than positions, since a drop may insert an element between the
        // others and shift them.
        std::vector<DopeSheetLevelId> before;
        for (int i = 0; i < Order()->GetSize(); ++i)
            before.push_back(Order()->GetLevelId(i));
        return trip.Run(
            [&] {
                doIt();
                // The whole order is scanned because a new element can land anywhere. If "V" is
                // dropped between "A" and "B", only the id of "V" is missing from the earlier
                // list, so only it is settled. This runs inside the doing, before Run has control
                // again.
                for (int i = 0; i < Order()->GetSize(); ++i)
                    if (std::find(before.begin(), before.end(), Order()->GetLevelId(i)) == before.end())
                        SettleAsReloaded(Order()->GetLevelPtr(static_cast<unsigned>(i)));
            },
            Purging(*project, {}));
    }

    std::unique_ptr<CDopeSheetView> window;
    UT_CoreConfig::IntMap savedInts;
    // The element and scene pointers are borrowed from the project and are not freed here.
    AS_VectorGraphicLevelObj* a = nullptr;
    AS_VectorGraphicLevelObj* b = nullptr;
    AS_BitmapLevelObj* img = nullptr;
    DopeSheetDrawingId one, two, spare, x;
    CDopeSheetObj* source = nullptr;
    AS_VectorGraphicLevelObj* v = nullptr;
    AS_BitmapLevelObj* bm = nullptr;
    AS_SoundLevel* s = nullptr;
    AS_MediaLinkLevelObj* m = nullptr;
    AS_MediaManager* media = nullptr;
    InsertTestImporter importer;
    // The provider and the formats install themselves when the fixture is constructed, before
    // SetUp, and step back when it is destroyed, after TearDown has closed the window.
    sheetdrop::MovieProvider provider;
    sheetdrop::Formats formats;
    // The number of times an import option dialog was asked for since SetUp.
    int optionDialogs = 0;
    // The same entries as "owned", in the same order: this list serves to take them out of the
    // library, the other to delete them.
    std::vector<TB_Node*> nodes;
    std::vector<std::unique_ptr<TB_Node>> owned;
};
