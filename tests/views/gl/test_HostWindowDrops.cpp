// The canvas window as a drop target, with payloads made from the drag
// classes and a recording maker of the drop glue and adapters: the drop mode
// it answers, the preview, refused drops, file drops with the options
// dialog, deferred outside files and cells dropped as new elements.
#include "views/gl/HostWindowSupport.h"
#include "views/ToolTestSupport.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/UT_ImportOptionDlg.h"
#include "document/payloads/UT_ImportProviderAbstract.h"
#include "document/project/AS_CompositionOrder.h"
#include "render/CCanvas.h"
#include "vector/graphics/CGraphicOps.h"
#include "sheetcommands/dragdrop/DD_CanvasDropGlue.h"
#include "sheetcommands/dragdrop/DD_CellItrDragAdapter.h"
#include "support/TempDir.h"
#include "vector/pages/GR_PageElementStyle.h"
#include "vector/pages/GR_PageObj.h"
#include "views/tools/DT_DrawingToolManager.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Changes nothing; undoing it gives the same command back.
class NothingCommand : public UT_Command {
public:
    // Returns a fresh object as the inverse, so an undo and a later redo both have a command to
    // run although nothing changes.
    UT_Command* Execute() override { return new NothingCommand; }
};

// Puts itself in place of the shared command factory for as long as it lives. File drops go to a
// recording adapter that touches no document, while the glue connection, the cell adapter and the
// type check are passed on to DD_CanvasDropGlue. Cell drops therefore really change the project,
// and file drops only leave an entry in drops.
class RecordingDropFactory : public DT_SheetCommandFactory {
public:
    struct Drop {
        std::string kind;
        DD_DropMode mode;
        bool newElements;
        AS_COVisIdx column;
        int frame;
        // Kept for its address only. The tests compare it with the dialog last made and never call
        // through it, so it may dangle once the drop is over.
        UT_ImportOptionDlg* options;
        // Sampled while the adapter runs, because the undo mark is closed again by the time a test
        // can look at it.
        bool markOpen;
    };
    class Adapter : public DT_DropAdapter {
    public:
        Adapter(RecordingDropFactory& factory, std::string kind, UT_ImportOptionDlg* options)
            : m_factory(factory), m_kind(std::move(kind)), m_options(options)
        {
        }
        // The entry is written before the result is chosen, so a drop that yields no command still
        // shows up in drops.
        UT_Command* DropToDopsheetObject(CAnimationSetObj* project, CDopeSheetObj&, AS_SPCompositionOrder&,
                                         const DD_DropMode& mode, bool newElements, const AS_COVisIdx& column,
                                         int frame) override
        {
            m_factory.drops.push_back({m_kind, mode, newElements, column, frame, m_options,
                                       project->GetUndoRedoManager()->IsUndoMarkOpen()});
            // A null result plays the item that drops nothing; giveCommand switches to it. The
            // caller takes over the new command.
            return m_factory.giveCommand ? new NothingCommand : nullptr;
        }

    private:
        RecordingDropFactory& m_factory;
        std::string m_kind;
        UT_ImportOptionDlg* m_options;
    };

    // Remembers whichever factory was installed and the destructor puts it back, so factories of
    // this kind must be destroyed in the reverse order of their creation.
    RecordingDropFactory() : m_previous(_instance) { _instance = this; }
    ~RecordingDropFactory() override { _instance = m_previous; }
    std::unique_ptr<UT_Command> MakeRemoveDrawingCommand(CAnimationSetObj*, bool, const AS_CellIterator&,
                                                         const AS_DopeSheetId&) override
    {
        return nullptr;
    }
    std::unique_ptr<UT_Command> MakeRestoreTimingCommand(CAnimationSetObj*, bool, bool, int, std::vector<int>&, int,
                                                         const AS_CellIterator&, const AS_DopeSheetId&) override
    {
        return nullptr;
    }
    std::unique_ptr<UT_Command> MakeCreateCellsCommand(CAnimationSetObj*, bool, unsigned, bool,
                                                       const AS_CellIterator&, const DD_DropMode&,
                                                       const AS_DopeSheetId&) override
    {
        return nullptr;
    }
    std::unique_ptr<DT_DropConnection> ConnectDropTarget(DT_DropTarget& target, QWidget* widget,
                                                         const std::vector<const DD_DragObjectType*>& types) override
    {
        // Counted before forwarding, so a test can tell that the window connected once and not
        // again on later calls.
        ++connections;
        return DD_CanvasDropGlue::Connect(target, widget, types);
    }
    std::unique_ptr<DT_DropAdapter> MakeCellItrDragAdapter(DD_DragLevelList* levels,
                                                           DD_DragLevelDescriptorList* descriptors,
                                                           DD_DragBmpList* bitmaps) override
    {
        // A count of zero after a refused drop shows that the refusal came before any adapter was
        // asked for.
        ++cellAdapters;
        return DD_CanvasDropGlue::CellItrAdapter(levels, descriptors, bitmaps);
    }
    std::unique_ptr<DT_DropAdapter> MakeFileDragAdapter(DD_DragFile*, DD_DragFileDescriptor*, DD_DragBmpList*,
                                                        UT_ImportOptionDlg* options, UT_Progress* progress) override
    {
        // Only whether a progress object came along is kept, not the pointer itself.
        progressGiven = progress != nullptr;
        return std::make_unique<Adapter>(*this, "library", options);
    }
    std::unique_ptr<DT_DropAdapter> MakeFileDragAdapter(DD_DragObjectDataList*,
                                                        DD_DragExternalFileDescriptor* descriptor,
                                                        UT_ImportOptionDlg* options, UT_Progress*) override
    {
        // The paths are copied, so the test can still read them when the descriptor that carried
        // them is gone.
        externalPaths = descriptor->m_paths;
        return std::make_unique<Adapter>(*this, "external", options);
    }
    bool ContainsObjectWithTypeID(uint16_t typeId, const DD_DragLevelList* levels,
                                  const DD_DragLevelDescriptorList* descriptors) override
    {
        return DD_CanvasDropGlue::ContainsObjectWithTypeID(typeId, levels, descriptors);
    }

    std::vector<Drop> drops;
    std::vector<UT_String> externalPaths;
    // Set to false by a test to make the recording adapters return no command. The forwarded cell
    // adapter ignores it.
    bool giveCommand = true;
    bool progressGiven = false;
    int connections = 0;
    int cellAdapters = 0;

private:
    DT_SheetCommandFactory* m_previous;
};

// An options dialog the drops are handed; never run here.
class OptionsDouble : public UT_ImportOptionDlg {
public:
    void SetEnabled(int) override {}
    bool ExecOverriden() override { return true; }
    float GetAlphaScale() const override { return 100.0f; }
    bool GetIllustratorLayerPreserve() const override { return false; }
    bool GetPsdLayerPreserve() const override { return false; }
    bool GetIfImageScaled() const override { return false; }
};

// Counts how often it is drawn.
class CountingObj : public CCanvasObj {
public:
    explicit CountingObj(int& count) : m_count(count) {}
    void Draw(CGraphicOps&) override { ++m_count; }

private:
    // Refers to a counter owned by the test, so the object must be destroyed before that counter
    // goes out of scope.
    int& m_count;
};

// The view draws what the drawing tool manager draws (the drag preview).
class ManagerView : public ScrollView {
public:
    ManagerView(CAnimationSetObj* document, DT_DrawingToolManager* manager)
        : ScrollView(document, manager, "DropView"), manager(manager)
    {
    }
    void Draw(CGraphicOps& ops) override
    {
        // The view's own content is drawn first, so the preview lands on top of it.
        ScrollView::Draw(ops);
        manager->Draw(ops);
    }
    DT_DrawingToolManager* manager;
};

// Builds a shown window around a view and a drawing tool manager, then lets each test play the
// toolkit: DragEnter, perhaps DragOver, then DragLeave or DropObject with a hand-made message and
// payload. Results are read from the recording factory, the undo manager, the global cell iterator
// and the manager's drag preview.
class HostWindowDrops : public testing::Test {
protected:
    void SetUp() override
    {
        UseBackend(false);
        manager = new DT_DrawingToolManager(project.project.get());
        manager->SetCurrentToolManager(true);
        view = new ManagerView(project.project.get(), manager);
        environment = std::make_unique<VZSEditorEnvironment>(
            UT_String("Drawing View"),
            VZS_ToolManagerPtr(static_cast<VZS_ToolManager*>(static_cast<DT_ToolManagerInterface*>(manager))),
            new VL_DrawingView, view);
        view->SetEnvironment(environment.get());
        window = std::make_unique<CScrollDrawView>(nullptr, "DropWindow");
        window->resize(400, 300);
        window->SetEditorEnvironment(environment.get());
        window->show();
        // The tests count draws and convert coordinates with the view's graphics operations, so
        // they start only after the view has been drawn once.
        VZ_WAIT_TRUE(view->draws > 0);
        // Each request for a dialog is noted with its kinds and parent. The caller owns the
        // dialog; the fixture keeps only the bare address for comparison. The function captures
        // this, so it must be uninstalled before the fixture dies.
        UT_ImportOptionDlg::Install([this](int kinds, QWidget* parent) -> std::unique_ptr<UT_ImportOptionDlg> {
            madeOptions.emplace_back(kinds, parent);
            auto dialog = std::make_unique<OptionsDouble>();
            lastOptions = dialog.get();
            return dialog;
        });
    }
    void TearDown() override
    {
        // Comes first because the installed function writes into members of this fixture.
        UT_ImportOptionDlg::Install(nullptr);
        // The window was given a bare pointer to the environment, so it has to go before the
        // environment does.
        window.reset();
        environment.reset();
    }
    UT_UndoRedoManager& Undo() { return *project.project->GetUndoRedoManager(); }
    // The visible index of the element at position 0 of the composition order. Drops that make new
    // elements are expected to target this column whatever column is current.
    AS_COVisIdx FirstColumn() const
    {
        return AS_COVisIdx(AS_COVisIdx::AllGroup,
                           project.scene->GetSPCompositionOrder()->GetVisIdxFromIdx(AS_COVisIdx::AllGroup, 0));
    }
    // Looked up by level id on every call, because a new element can shift the columns and make an
    // index taken earlier point elsewhere.
    AS_COVisIdx ColumnOf(AS_DopeSheetLevelObj* level) const
    {
        return project.scene->GetSPCompositionOrder()->GetVisIdxFromLevelId(AS_COVisIdx::AllGroup,
                                                                             level->GetLevelId());
    }
    // A payload of the cells of the given elements at frame 0.
    std::unique_ptr<DD_CellItrDragAdapter> Cells(std::vector<AS_DopeSheetLevelObj*> levels)
    {
        // The payload's selection is set on a local iterator, so a test can select other columns
        // on the global one as the drop target.
        AS_CellIterator it(AS_GlobalCellIteratorObservable);
        AS_COVisIdxCol columns;
        for (AS_DopeSheetLevelObj* level : levels)
            columns.push_back(ColumnOf(level));
        // First and last frame are both 0, so each column gives exactly one cell.
        it.SetSelection(columns, 0, 0);
        return std::make_unique<DD_CellItrDragAdapter>(it, DD_DragMode());
    }
    static std::unique_ptr<DD_DragObject> LibraryItem()
    {
        // Id and name are arbitrary, since the recording factory ignores the file and its
        // descriptor and notes only the kind of drop.
        return std::make_unique<DD_DragObject>(new DD_DragFile(UT_Id(77), UT_String("Tree")),
                                               new DD_DragImageFileDescriptor, nullptr, 64);
    }
    static std::unique_ptr<DD_DragObject> OutsideFiles(const std::vector<UT_String>& paths)
    {
        // As the toolkit glue hands them over (its image filter aside).
        auto* descriptor = new DD_DragExternalFileDescriptor;
        // The paths go in unfiltered, so missing, relative or folder entries reach the window and
        // its own sorting out is what gets tested.
        descriptor->m_paths = paths;
        return std::make_unique<DD_DragObject>(new DD_DragObjectDataList, descriptor, nullptr, 0);
    }
    // Coordinates are in the window's space, not in that of the drawing widget inside it. Tests
    // that aim at a point of the view map it first.
    DD_DragMessage Message(int x, int y, bool link = false) const
    {
        DD_DragMessage m;
        m.m_x = x;
        m.m_y = y;
        m.m_linkKey = link;
        // The four values are left, top, right and bottom of the preview. Its centre is ((10 + 30)
        // / 2, (20 + 60) / 2) = (20, 40), which the preview test subtracts from the pointer
        // position.
        m.m_preview[0] = 10;
        m.m_preview[1] = 20;
        m.m_preview[2] = 30;
        m.m_preview[3] = 60;
        return m;
    }
    // What the undo history looks like: its size and the label on top.
    std::pair<size_t, QString> History() { return {Undo().GetUndoCount(), Undo().GetUndoLabel().ToQString()}; }

    GuiConfigOverride config;
    GatewayDouble gateway;
    ToolProject project;
    // As a member it is installed before SetUp runs, so the window made there already finds it
    // when it connects as a drop target. It is declared after the project and therefore
    // uninstalled before the project is destroyed.
    RecordingDropFactory factory;
    DT_DrawingToolManager* manager = nullptr;
    ManagerView* view = nullptr;
    std::unique_ptr<VZSEditorEnvironment> environment;
    std::unique_ptr<CScrollDrawView> window;
    std::vector<std::pair<int, QWidget*>> madeOptions;
    UT_ImportOptionDlg* lastOptions = nullptr;
};

TEST_F(HostWindowDrops, TheWindowDeclaresItsPayloadsAndAttachesTheGlue)
{
    EXPECT_EQ(factory.connections, 1);
    const std::vector<const DD_DragObjectType*>& types = window->AcceptedTypes();
    // The order is checked as well as the number: the first, the last and two entries in between
    // are pinned to their positions.
    ASSERT_EQ(types.size(), 13u);
    EXPECT_EQ(types.front(), DD_DragVectorLevelDescriptor::s_pObjectType);
    EXPECT_EQ(types[7], DD_DragLevelDescriptorList::s_pObjectType);
    EXPECT_EQ(types[11], DD_DragMovieFileDescriptor::s_pObjectType);
    EXPECT_EQ(types.back(), DD_DragExternalFileDescriptor::s_pObjectType);
    EXPECT_TRUE(window->acceptDrops());
}

TEST_F(HostWindowDrops, TheDropModeFollowsTheDescriptorKindTheKeysAndTheProductSwitches)
{
    std::unique_ptr<DD_CellItrDragAdapter> cells = Cells({project.vector});
    std::unique_ptr<DD_DragObject> library = LibraryItem();
    std::unique_ptr<DD_DragObject> outside = OutsideFiles({UT_String("/tmp/x.png")});
    struct Kind {
        const char* name;
        const DD_DragObjectDescriptor* descriptor;
        bool files;
    };
    // The last field says whether the payload stands for files, which decides if copy and link can
    // apply at all.
    const Kind kinds[] = {{"cells", cells->GetDragObjectDescriptor(), false},
                          {"library", library->GetDragObjectDescriptor(), true},
                          {"outside", outside->GetDragObjectDescriptor(), true}};
    for (const Kind& kind : kinds)
        for (bool preset : {false, true})
            for (bool copy : {true, false})
                for (bool link : {false, true}) {
                    SCOPED_TRACE(testing::Message() << kind.name << " preset " << preset << " copy " << copy
                                                    << " link " << link);
                    // Must be in place before DragEnter, which works out the mode from these
                    // switches. It lives for one round only, so the next combination starts from
                    // the usual configuration.
                    GuiConfigOverride switches(
                        {{GUT_ConfigGUI::CanvasDropPresetModes, preset}, {GUT_ConfigGUI::CanvasDropCopy, copy}});
                    const DD_DropMode mode = window->DragEnter(Message(50, 50, link), *kind.descriptor);
                    // The preset switch alone decides the write and read modes: 4 and 3 with it, 1
                    // and 1 without, for cells and files alike.
                    EXPECT_EQ(mode.GetWriteMode(), preset ? 4 : 1);
                    EXPECT_EQ(mode.GetReadMode(), preset ? 3 : 1);
                    EXPECT_FALSE(mode.IsMove());
                    // The link key wins over the copy switch. A library item with both set is
                    // linked and not copied; with the switch alone it is copied. Cells are
                    // neither, whatever the keys and switches say.
                    EXPECT_EQ(mode.IsLink(), kind.files && link);
                    EXPECT_EQ(mode.IsCopy(), kind.files && !link && copy);
                    // Moving the pointer with the same keys must give the very mode that entering
                    // gave.
                    const DD_DropMode over = window->DragOver(Message(60, 50, link), *kind.descriptor);
                    EXPECT_EQ(over, mode);
                    // Ends the drag, so no state of this round carries over into the next
                    // DragEnter.
                    window->DragLeave();
                }
}

TEST_F(HostWindowDrops, CellsSpanTheSelectedColumns)
{
    std::unique_ptr<DD_CellItrDragAdapter> cells = Cells({project.vector, project.bitmap});
    const int a = ColumnOf(project.vector).GetIndex();
    const int b = ColumnOf(project.sound).GetIndex();
    // The order of the two elements' columns is not assumed, so the smaller index is passed as the
    // start of the range.
    AS_GlobalCellIteratorObservable.SetSelection(0, AS_COVisIdx(AS_COVisIdx::AllGroup, std::min(a, b)), 0,
                                                 AS_COVisIdx(AS_COVisIdx::AllGroup, std::max(a, b)));
    window->DragEnter(Message(5, 5), *cells->GetDragObjectDescriptor());
    // Both ends count: a selection from column 1 to column 3 spans 3 columns. The expected width
    // comes from the global selection, not from the columns in the payload.
    EXPECT_EQ(window->DragColumns(), std::abs(a - b) + 1);
    // Guards the test itself. Were both elements in one column, the span would be 1 and could not
    // be told from the file case below.
    EXPECT_GT(window->DragColumns(), 1);
    std::unique_ptr<DD_DragObject> library = LibraryItem();
    window->DragEnter(Message(5, 5), *library->GetDragObjectDescriptor());
    // The same selection is still in force, yet a file payload takes one column. The new DragEnter
    // replaces the width left by the cells.
    EXPECT_EQ(window->DragColumns(), 1);
    window->DragLeave();
}

TEST_F(HostWindowDrops, ThePreviewIsStoredDrawnAndTakenAway)
{
    int draws = 0;
    // The preview object is drawn through the manager, which ManagerView calls at the end of its
    // own drawing, so the counter tells whether the preview reached the view.
    manager->GetDragPreview().selection = std::make_unique<CountingObj>(draws);
    std::unique_ptr<DD_DragObject> library = LibraryItem();
    // Picks a point of the drawing widget and expresses it in window coordinates. The window has
    // to map it back, which the two checks on LastDragMessage confirm.
    const QPoint at = window->GetWidget()->mapTo(window.get(), QPoint(80, 70));
    window->DragEnter(Message(at.x(), at.y()), *library->GetDragObjectDescriptor());
    // A reference into the manager, so the checks after DragOver and DragLeave see the updated
    // values without fetching the preview again.
    const DT_DrawingToolManager::DragPreview& preview = manager->GetDragPreview();
    EXPECT_TRUE(preview.shown);
    // Checked straight after DragEnter with no wait, so entering has to draw at once and not
    // merely ask for a later repaint.
    EXPECT_GT(draws, 0);
    EXPECT_EQ(window->LastDragMessage().m_x, 80);
    EXPECT_EQ(window->LastDragMessage().m_y, 70);

    // The pointer's world position; the offset puts the preview's centre
    // (20, 40) there.
    CGraphicOps& ops = *view->GetGrOps();
    VS_Vector origin, world;
    // A device point needs a depth to become one world point. The depth of the world origin is
    // taken, which puts the result at the same depth as the origin.
    ops.WorldToDevice(VS_Vector(0.0f, 0.0f, 0.0f), origin);
    ops.DeviceToWorld(VS_Vector(80.0f, 70.0f, origin.z), world);
    EXPECT_FLOAT_EQ(preview.point[0], world.x);
    EXPECT_FLOAT_EQ(preview.point[1], world.y);
    // The offset is the pointer's world position minus the preview's centre. With the pointer at
    // world x 50 it would be 50 - 20 = 30, moving the centre from 20 to 50.
    EXPECT_FLOAT_EQ(preview.offset[0], world.x - 20.0f);
    EXPECT_FLOAT_EQ(preview.offset[1], world.y - 40.0f);
    // Another position moves both.
    window->DragOver(Message(at.x() + 10, at.y()), *library->GetDragObjectDescriptor());
    EXPECT_GT(preview.point[0], world.x);

    const int before = draws;
    window->DragLeave();
    EXPECT_FALSE(preview.shown);
    // The preview must be hidden before anything is redrawn on leaving; otherwise the counter
    // would rise once more.
    EXPECT_EQ(draws, before);
    // The counting object refers to the local draws, while the manager outlives this function, so
    // the object is removed here.
    manager->GetDragPreview().selection.reset();
}

TEST_F(HostWindowDrops, MergingCellsWithoutAPreviewObjectIsRefused)
{
    std::unique_ptr<DD_CellItrDragAdapter> cells = Cells({project.vector});
    window->DragEnter(Message(20, 20), *cells->GetDragObjectDescriptor());
    const auto history = History();
    DD_DropMode mode(DD_DropMode::kMerge);
    // Copy is set as in the drops that succeed, leaving the merge without a preview object as the
    // reason for the refusal.
    mode.SetCopy(true);
    EXPECT_FALSE(window->DropObject(mode, *cells));
    EXPECT_EQ(History(), history);
    // A mark left open would gather later, unrelated commands into this drop's undo step.
    EXPECT_FALSE(Undo().IsUndoMarkOpen());
    EXPECT_FALSE(manager->GetDragPreview().shown);
    EXPECT_EQ(factory.cellAdapters, 0);
}

TEST_F(HostWindowDrops, ALibraryItemDropsAsNewElementsWithTheOptionsDialog)
{
    std::unique_ptr<DD_DragObject> library = LibraryItem();
    for (bool offered : {true, false}) {
        SCOPED_TRACE(offered);
        GuiConfigOverride options({{GUT_ConfigGUI::CanvasImportOptions, offered}});
        factory.drops.clear();
        madeOptions.clear();
        // The frame of the drop is taken from this position but the column is not: frame 3 is
        // expected below together with the first column.
        AS_GlobalCellIteratorObservable.SetCurrentPos(3, ColumnOf(project.page));
        window->DragEnter(Message(20, 20), *library->GetDragObjectDescriptor());
        // Taken after DragEnter, so the difference counts what the drop itself adds.
        const size_t before = Undo().GetUndoCount();
        DD_DropMode mode;
        mode.SetCopy(true);
        EXPECT_TRUE(window->DropObject(mode, *library));
        ASSERT_EQ(factory.drops.size(), 1u);
        const RecordingDropFactory::Drop& drop = factory.drops[0];
        EXPECT_EQ(drop.kind, "library");
        EXPECT_TRUE(drop.newElements);
        EXPECT_EQ(drop.column, FirstColumn());
        EXPECT_EQ(drop.frame, 3);
        EXPECT_TRUE(drop.markOpen);
        EXPECT_TRUE(factory.progressGiven);
        EXPECT_EQ(madeOptions.size(), offered ? 1u : 0u);
        // Without the switch no dialog is made and the adapter gets null. With it, the adapter
        // must get the very dialog that the installed function made.
        EXPECT_EQ(drop.options, offered ? lastOptions : nullptr);
        EXPECT_EQ(Undo().GetUndoCount(), before + 1);
        EXPECT_EQ(Undo().GetUndoLabel().ToQString(), "Internal drop to canvas command");
        EXPECT_FALSE(Undo().IsUndoMarkOpen());
        EXPECT_EQ(AS_GlobalCellIteratorObservable.GetLeftIdx(), FirstColumn());
        EXPECT_FALSE(manager->GetDragPreview().shown);
    }
    // An item that drops nothing leaves the history as it was.
    factory.giveCommand = false;
    const auto history = History();
    window->DragEnter(Message(20, 20), *library->GetDragObjectDescriptor());
    EXPECT_FALSE(window->DropObject(DD_DropMode(), *library));
    // Size and top label are compared together, so an empty step left by the drop's mark would be
    // noticed.
    EXPECT_EQ(History(), history);
    EXPECT_FALSE(Undo().IsUndoMarkOpen());
    EXPECT_FALSE(manager->GetDragPreview().shown);
}

TEST_F(HostWindowDrops, OutsideFilesAreImportedAMomentLaterWithTheMarkOpenUntilThen)
{
    TestTempDir dir;
    const QString image = QString::fromStdString(dir.file("picture.png"));
    {
        QFile f(image);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // A folder with an image suffix, so looking at the name alone is not enough to reject it.
    QDir().mkpath(QString::fromStdString(dir.file("folder.png")));
    // One path of each kind: missing, a regular file, a folder and a relative path. Only the
    // second may reach the adapter.
    const std::vector<UT_String> paths{UT_String(dir.file("missing.png").c_str()), UT_String(image),
                                       UT_String(dir.file("folder.png").c_str()), UT_String("relative.png")};
    std::unique_ptr<DD_DragObject> outside = OutsideFiles(paths);
    window->DragEnter(Message(20, 20), *outside->GetDragObjectDescriptor());
    const size_t before = Undo().GetUndoCount();
    DD_DropMode mode;
    mode.SetCopy(true);
    // True here means that the drop was accepted, not that the import is done.
    EXPECT_TRUE(window->DropObject(mode, *outside));
    // Nothing imported yet; the drop's mark waits.
    EXPECT_TRUE(factory.drops.empty());
    EXPECT_TRUE(Undo().IsUndoMarkOpen());
    EXPECT_TRUE(window->HasPendingDrop());
    // The import needs the event loop to run. The checks below follow without another wait, so the
    // import must close the mark and clear the pending drop in the same turn in which it calls the
    // adapter.
    VZ_WAIT_TRUE(!factory.drops.empty());
    EXPECT_EQ(factory.drops[0].kind, "external");
    EXPECT_TRUE(factory.drops[0].markOpen);
    EXPECT_TRUE(factory.drops[0].newElements);
    EXPECT_EQ(factory.drops[0].column, FirstColumn());
    // Only the existing regular file travels on.
    ASSERT_EQ(factory.externalPaths.size(), 1u);
    EXPECT_EQ(factory.externalPaths[0].ToQString(), image);
    EXPECT_FALSE(Undo().IsUndoMarkOpen());
    EXPECT_EQ(Undo().GetUndoCount(), before + 1);
    EXPECT_EQ(Undo().GetUndoLabel().ToQString(), "Internal drop to canvas command");
    // Differs from the library drop, which leaves the first column selected.
    EXPECT_TRUE(AS_GlobalCellIteratorObservable.IsEmptySelection());
    EXPECT_FALSE(window->HasPendingDrop());
    EXPECT_FALSE(manager->GetDragPreview().shown);

    // No file left: refused at once.
    factory.drops.clear();
    std::unique_ptr<DD_DragObject> none = OutsideFiles({paths[0], paths[2], paths[3]});
    const auto history = History();
    window->DragEnter(Message(20, 20), *none->GetDragObjectDescriptor());
    EXPECT_FALSE(window->DropObject(mode, *none));
    EXPECT_FALSE(Undo().IsUndoMarkOpen());
    // Gives a wrongly scheduled import time to run. Without the pause the next check would pass
    // even if one were pending.
    QTest::qWait(20);
    EXPECT_TRUE(factory.drops.empty());
    EXPECT_EQ(History(), history);
    EXPECT_FALSE(manager->GetDragPreview().shown);
}

TEST_F(HostWindowDrops, DroppedCellsBecomeNewElementsAndTheTargetColumnIsSelected)
{
    std::unique_ptr<DD_CellItrDragAdapter> cells = Cells({project.vector});
    const int levels = project.scene->GetSPCompositionOrder()->GetSize();
    // The global selection is put on a column other than the payload's, so source and target of
    // the drop are not the same.
    AS_GlobalCellIteratorObservable.SetSelection(ColumnOf(project.sound));
    window->DragEnter(Message(20, 20), *cells->GetDragObjectDescriptor());
    DD_DropMode mode;
    mode.SetCopy(true);
    const size_t before = Undo().GetUndoCount();
    EXPECT_TRUE(window->DropObject(mode, *cells));
    // This adapter is the forwarded one, so unlike in the file tests the composition order really
    // grows, by one element for the one column dropped.
    EXPECT_EQ(factory.cellAdapters, 1);
    EXPECT_EQ(project.scene->GetSPCompositionOrder()->GetSize(), levels + 1);
    EXPECT_EQ(Undo().GetUndoCount(), before + 1);
    EXPECT_EQ(Undo().GetUndoLabel().ToQString(), "Internal drop to canvas command");
    EXPECT_EQ(AS_GlobalCellIteratorObservable.GetLeftIdx(), FirstColumn());
    EXPECT_FALSE(manager->GetDragPreview().shown);
    // The payload kept its parts.
    EXPECT_NE(cells->GetLevelList(), nullptr);
    // One undo must take the new element away again, which shows that the element and its cells
    // form a single step.
    Undo().Undo();
    EXPECT_EQ(project.scene->GetSPCompositionOrder()->GetSize(), levels);

    // Linked cells are not dropped.
    const auto history = History();
    // The same payload can be offered a second time because the first drop left its level list in
    // place.
    mode.SetLink(true);
    EXPECT_FALSE(window->DropObject(mode, *cells));
    EXPECT_EQ(History(), history);
    EXPECT_EQ(project.scene->GetSPCompositionOrder()->GetSize(), levels);
}

// Replaces the shared import provider while it lives. Only VectorizeBmp does something; the other
// calls answer that nothing was imported or is supported.
class VectorizerDouble : public UT_ImportProviderAbstract {
public:
    // Same exchange as in the drop factory: the previous provider is remembered and put back on
    // destruction.
    VectorizerDouble() : m_previous(_instance) { _instance = this; }
    ~VectorizerDouble() override { _instance = m_previous; }
    std::shared_ptr<AS_BitmapVectorizer> GetBitmapVectorizer(const AS_CellIterator&, CAnimationSetObj*,
                                                             eVectorizationType, bool) override
    {
        return nullptr;
    }
    bool IsMovieFormatSupported(const UT_String&) override { return false; }
    bool ImportFromBuffer(const UT_String&, CDopeSheetObj&, UT_Progress*, char*, unsigned int) override
    {
        return false;
    }
    UT_Command* ExecuteFlashImportCommand(const unsigned char*, unsigned long, const UT_String&, CDopeSheetObj&,
                                          CAnimationSetObj*, UT_Progress*) override
    {
        return nullptr;
    }
    UT_Command* ExecuteMovieClipImportCmd(const PL_FileSpec&, const UT_String&, int, float, CDopeSheetObj&,
                                          CAnimationSetObj*, UT_Progress*) override
    {
        return nullptr;
    }
    bool VectorizeBmp(const AS_CellIterator&, CAnimationSetObj* project, const std::vector<PL_FileSpec>& files,
                      UT_Progress*) override
    {
        ++calls;
        count = files.size();
        // The change goes on the undo manager, inside the drop's mark.
        project->GetUndoRedoManager()->AddUndo(new NothingCommand, UT_String("Vectorize"));
        // The command already lies on the undo manager and is not handed back, so this result is
        // what tells the caller that something was done.
        return true;
    }
    int calls = 0;
    size_t count = 0;

private:
    UT_ImportProviderAbstract* m_previous;
};

TEST_F(HostWindowDrops, AnImageMergedOutsideEveryPageElementDropsNothing)
{
    VectorizerDouble vectorizer;
    TestTempDir dir;
    const QString image = QString::fromStdString(dir.file("picture.png"));
    {
        QFile f(image);
        // An empty file is enough: it only has to exist to pass the window's filter, as its
        // content is never decoded here.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    project.Choose(project.page);
    std::unique_ptr<DD_DragObject> outside = OutsideFiles({UT_String(image)});
    // Set before DragEnter, since the mode worked out there decides whether the drag aims at page
    // elements.
    GuiConfigOverride preset({{GUT_ConfigGUI::CanvasDropPresetModes, true}});
    window->DragEnter(Message(20, 20), *outside->GetDragObjectDescriptor());
    // True as soon as the page column is entered in this mode, though this test puts no element on
    // the page. The drop itself finds that there is no target.
    EXPECT_TRUE(manager->GetDragPreview().onPageElements);
    const auto history = History();
    DD_DropMode mode(DD_DropMode::kMerge);
    mode.SetCopy(true);
    EXPECT_FALSE(window->DropObject(mode, *outside));
    // The refusal comes before the vectoriser is called, so there is nothing to roll back.
    EXPECT_EQ(vectorizer.calls, 0);
    EXPECT_EQ(History(), history);
    EXPECT_FALSE(Undo().IsUndoMarkOpen());
    EXPECT_FALSE(manager->GetDragPreview().shown);
    EXPECT_FALSE(manager->GetDragPreview().onPageElements);
    EXPECT_TRUE(factory.drops.empty());
}

// A page with one framed element (0..100 model units) in the page element's
// cell at frame 0, current.
GR_PageObj* MakePage(ToolProject& project)
{
    // The steps depend on each other: the page column is chosen, then frame 0 in it, then the cell
    // is made there and lastly the drawing inside the cell.
    project.Choose(project.page);
    AS_GlobalCellIteratorObservable.SetCurrentPos(0, AS_GlobalCellIteratorObservable.GetLeftIdx());
    AS_CellIterator it(AS_GlobalCellIteratorObservable);
    AS_DopeSheetDrawingObj* cell = it.CreateDrawing(nullptr);
    cell->CreateDrawing();
    // Gives null if the chosen column does not hold page drawings. The caller asserts on that
    // before going on.
    auto* page = dynamic_cast<GR_PageObj*>(cell->GetDrawingObj());
    if (!page)
        return nullptr;
    // The element is tied to its style by this id through the shared repository, where the style
    // is registered before the element is made.
    const UT_Id styleId = UT_Id::FromInt64(4100);
    auto* style = new GR_PageElementStyle(GR_PageElementStyle::Type(0));
    GR_BezierPath2d frame;
    // Five points for four corners: the first is repeated at the end to close the square.
    for (auto [x, y] : {std::pair{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}})
        frame.Append(GR_Point2d(x, y), true);
    style->SetFrameCountour({frame});
    GR_PageElementStyleRepository::Instance().AddStyleWithID(style, styleId);
    GR_PageElementObj* element = page->CreatePageElement(nullptr);
    element->SetStyleID(styleId, false);
    page->AddPageElement(element, true);
    // The cell was filled through a local iterator, so the observers of the global one are told by
    // hand that they have to look at the selection again.
    AS_GlobalCellIteratorObservable.UpdateAllObserver(
        nullptr, AS_CellIteratorObserverData(AS_CellIteratorObserverData::SelectionChanged));
    return page;
}

TEST_F(HostWindowDrops, AnImageVectorisedIntoAPageElementIsOneUndoStep)
{
    VectorizerDouble vectorizer;
    TestTempDir dir;
    const QString image = QString::fromStdString(dir.file("picture.png"));
    {
        QFile f(image);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    GR_PageObj* page = MakePage(project);
    ASSERT_NE(page, nullptr);
    GR_Point2d device;
    // (50, 50) is the middle of the 0 to 100 frame. Cutting the device position down to whole
    // pixels on the next step therefore still hits the element.
    view->GetGrOps()->ModelToDevice(GR_Point2d(50, 50), device);
    const QPoint at = window->GetWidget()->mapTo(window.get(), QPoint(int(device.x), int(device.y)));
    std::unique_ptr<DD_DragObject> outside = OutsideFiles({UT_String(image)});
    GuiConfigOverride preset({{GUT_ConfigGUI::CanvasDropPresetModes, true}});
    window->DragEnter(Message(at.x(), at.y()), *outside->GetDragObjectDescriptor());
    const size_t before = Undo().GetUndoCount();
    DD_DropMode mode(DD_DropMode::kMerge);
    mode.SetCopy(true);
    EXPECT_TRUE(window->DropObject(mode, *outside));
    // Checked without a wait: merging into a page element runs inside DropObject and is not put
    // off like the import of outside files as new elements.
    EXPECT_EQ(vectorizer.calls, 1);
    EXPECT_EQ(vectorizer.count, 1u);
    // The page has a single element, so the first entry of the map is the one that was hit, and
    // the drop must make it current.
    EXPECT_EQ(page->GetCurrentPageElement(), page->GetElements().begin()->second);
    // Kept as one step under the drop's label, not thrown away.
    EXPECT_FALSE(Undo().IsUndoMarkOpen());
    // The vectoriser added its own command labelled Vectorize inside the mark. Closing the mark
    // folds it into one step, so the count rises by one and the drop's label is on top.
    EXPECT_EQ(Undo().GetUndoCount(), before + 1);
    EXPECT_EQ(Undo().GetUndoLabel().ToQString(), "Internal drop to canvas command");
    EXPECT_FALSE(manager->GetDragPreview().shown);
    // The image went to the vectoriser alone; no drop adapter placed it as a new element as well.
    EXPECT_TRUE(factory.drops.empty());
}

} // namespace
