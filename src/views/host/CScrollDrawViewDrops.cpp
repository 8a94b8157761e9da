// The canvas window as a drop target: the drag preview drawn by the drawing
// tool manager, and drops turned into exposure-sheet drops (new elements or,
// in write mode 4, into the current drawing), each one undo step.
#include "views/host/CScrollDrawView.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/settings/GUT_ConfigGUI.h"
#include "core/settings/UT_Config.h"
#include "core/store/CPersistentType.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragUtil.h"
#include "document/payloads/UT_ImportOptionDlg.h"
#include "document/payloads/UT_ImportProviderAbstract.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/dialogs/GUT_MainWindow.h"
#include "gui/dialogs/GUT_ProgressWnd.h"
#include "vector/geometry/GR_Geometry.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/pages/GR_PageObj.h"
#include "views/canvas/VZSCanvasWidgets.h"
#include "views/tools/DT_DrawingToolManager.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <memory>
#include <typeinfo>

namespace {

// Kept untranslated, since DropLabel() looks it up under the "CScrollDrawView" context; changing
// the text here also changes the key translators match.
const char* const kDropLabel = "Internal drop to canvas command";

bool GuiBool(GUT_ConfigGUI::BoolConfig_t key)
{
    return UT_Config<GUT_ConfigGUI>::GetConfig(key);
}

// Translates at each call and not once at load, so the undo label follows whatever translator is
// installed when the drop happens.
UT_String DropLabel()
{
    return UT_String(QCoreApplication::translate("CScrollDrawView", kDropLabel));
}

// Only paths naming existing regular files travel on.
std::vector<UT_String> ExistingFiles(const std::vector<UT_String>& paths)
{
    // Order is kept, so files.front() in DropObject is the first path that passed. Relative paths
    // are refused because they would resolve against the process's working directory. An empty
    // result makes the callers abandon the drop.
    std::vector<UT_String> kept;
    for (const UT_String& path : paths) {
        const QFileInfo info(path.ToQString());
        if (info.isAbsolute() && info.exists() && info.isFile())
            kept.push_back(path);
    }
    return kept;
}

// A progress window over the main window while a drop imports.
std::unique_ptr<GUT_ProgressWnd> MakeProgress()
{
    // The caller's unique_ptr owns the window, so it disappears at the end of the import's scope,
    // also when the import throws.
    auto progress = std::make_unique<GUT_ProgressWnd>(GUT_MainWindow::Get(), "DropProgress", true);
    progress->setMinimumDuration(500);
    return progress;
}

// The options dialog of a file drop, when the product offers it and one is
// installed; the drop takes the default options otherwise.
std::unique_ptr<UT_ImportOptionDlg> MakeImportOptions()
{
    // Null is a normal result: callers pass options.get() straight on to the adapter maker.
    if (!GuiBool(GUT_ConfigGUI::CanvasImportOptions))
        return nullptr;
    return UT_ImportOptionDlg::Make(0, GUT_MainWindow::Get());
}

} // namespace

// ---------------------------------------------------------------- drag over

DD_DropMode CScrollDrawView::DragEnter(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor)
{
    // The mode is built from scratch on every call, and DragOver comes through here too, so
    // nothing carries over from an earlier position or key state. With the preset off, the write
    // and read modes keep the defaults of DD_DropMode.
    DD_DropMode mode;
    if (GuiBool(GUT_ConfigGUI::CanvasDropPresetModes)) {
        mode.SetWriteMode(DD_DropMode::kMerge);
        mode.SetReadMode(DD_DropMode::kMergeRead);
    }
    const DD_DragLevelDescriptorList* levels = nullptr;
    const DD_DragExternalFileDescriptor* external = nullptr;
    const DD_DragFileDescriptor* file = nullptr;
    const DD_DragObjectDescriptorList* list = nullptr;
    DD_DragUtil::GetDragDescriptorInfo(descriptor, levels, external, file, list);

    DT_DrawingToolManager* tools = drawingToolManager();
    // Outside files have no drawing to show, so what an earlier drag left in the preview is
    // cleared. DropObject accounts for this: a merge without a preview object is refused unless
    // the payload is external files.
    if (external && mode.GetWriteMode() == DD_DropMode::kMerge && tools) {
        tools->GetDragPreview().selection.reset();
        tools->GetDragPreview().object = nullptr;
        tools->GetDragPreview().onPageElements = true;
    }
    // Only file payloads can be linked. The link key makes link and copy exclusive: held gives
    // link, released gives copy. Other payloads start with neither.
    if (file || external) {
        mode.SetLink(message.m_linkKey);
        mode.SetCopy(!message.m_linkKey);
    } else {
        mode.SetCopy(false);
        mode.SetLink(false);
    }
    mode.SetMove(false);
    // Runs after the choice above so that the setting has the last word: with copying disabled, a
    // file dragged without the link key ends up with link, copy and move all off.
    if (!GuiBool(GUT_ConfigGUI::CanvasDropCopy))
        mode.SetCopy(false);

    // The stored message is what dropPosition() and DropObject read later, so it must hold canvas
    // coordinates before DrawPreview is called.
    m_dragMessage = message;
    // The glue reports positions in this window; the view works in the
    // canvas widget's pixels.
    if (QWidget* canvas = GetWidget()) {
        // mapFrom needs the canvas to be a descendant of this window. With the canvas at (20, 30)
        // in the window, a message at (120, 80) is stored as (100, 50).
        const QPoint at = canvas->mapFrom(this, QPoint(message.m_x, message.m_y));
        m_dragMessage.m_x = at.x();
        m_dragMessage.m_y = at.y();
    }
    // The width comes from the global cell selection and not from the descriptor. Both ends count,
    // so a selection from column 2 to column 4 gives 4 - 2 + 1 = 3. DropObject walks this many
    // columns when it merges.
    if (levels) {
        const AS_CellIterator& it = AS_GlobalCellIteratorObservable;
        m_columns = it.GetRightIdx().GetIndex() - it.GetLeftIdx().GetIndex() + 1;
    } else {
        m_columns = 1;
    }
    DrawPreview(true);
    return mode;
}

DD_DropMode CScrollDrawView::DragOver(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor)
{
    // Each move recomputes the whole mode, so pressing or releasing the link key in mid-drag takes
    // effect at the next move.
    return DragEnter(message, descriptor);
}

void CScrollDrawView::DragLeave()
{
    // The page element flag is reset only when no preview object is set, which is the state
    // DragEnter makes for outside files; with an object present the flag is left as it was.
    // DropObject and DropExtFile also call this to take the preview down when they finish.
    if (DT_DrawingToolManager* tools = drawingToolManager())
        if (!tools->GetDragPreview().object)
            tools->GetDragPreview().onPageElements = false;
    DrawPreview(false);
}

// On false both output arguments are left untouched, so DrawPreview keeps the last offset it had.
bool CScrollDrawView::dropPosition(GR_Vector2d& offset, GR_Point2d& world) const
{
    CCanvasView* view = canvasView();
    CGraphicOps* ops = view ? view->GetGrOps() : nullptr;
    if (!ops)
        return false;
    // The world origin is projected first only to learn its device depth. Unprojecting the pointer
    // at that same depth puts the result on the plane through the origin, which matters when the
    // view is not seen straight on.
    VS_Vector origin;
    ops->WorldToDevice(VS_Vector(0.0f, 0.0f, 0.0f), origin);
    VS_Vector at;
    ops->DeviceToWorld(VS_Vector(float(m_dragMessage.m_x), float(m_dragMessage.m_y), origin.z), at);
    // The preview box is two opposite corners. For {10, 20, 30, 60} the centre is (20, 40), and a
    // pointer at world (100, 100) gives the offset (80, 60). The corners become float before they
    // are added, so large values cannot overflow the integer type.
    const int32_t* p = m_dragMessage.m_preview;
    const float cx = (float(p[0]) + float(p[2])) / 2.0f;
    const float cy = (float(p[1]) + float(p[3])) / 2.0f;
    world = GR_Point2d(at.x, at.y);
    offset = GR_Vector2d(at.x - cx, at.y - cy);
    return true;
}

void CScrollDrawView::DrawPreview(bool show)
{
    // Without a tool manager there is nowhere to keep the preview, and no repaint is asked for
    // either.
    DT_DrawingToolManager* tools = drawingToolManager();
    if (!tools)
        return;
    DT_DrawingToolManager::DragPreview& preview = tools->GetDragPreview();
    if (show) {
        GR_Vector2d offset;
        GR_Point2d world;
        if (dropPosition(offset, world)) {
            preview.offset[0] = float(offset.x);
            preview.offset[1] = float(offset.y);
            preview.offset[2] = 0.0f;
            preview.point[0] = float(world.x);
            preview.point[1] = float(world.y);
            preview.point[2] = 0.0f;
        }
    }
    // Set even when the position could not be computed; the preview then stays at its previous
    // offset.
    preview.shown = show;
    if (m_canvas)
        m_canvas->Repaint();
}

// ---------------------------------------------------------------- drop

bool CScrollDrawView::DropObject(const DD_DropMode& mode, DD_DragObject& payload)
{
    // A local copy, so the frame and column used below stay those of the moment of the drop, even
    // if picking or importing moves the global iterator.
    AS_CellIterator it(AS_GlobalCellIteratorObservable);
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    CDopeSheetObj* scene = project ? project->GetCurrentDopeSheet() : nullptr;
    AS_SPCompositionOrder* order = scene ? scene->GetSPCompositionOrder() : nullptr;
    // Merge is the write mode 4 case. It decides the target column here, which branch runs below
    // and whether the selection moves afterwards.
    const bool merge = mode.GetWriteMode() == DD_DropMode::kMerge;
    const int frame = it.GetCurrentFrame();
    AS_COVisIdx column = it.GetCurrentPos().m_visIdx;
    if (!merge && order)
        column = AS_COVisIdx(AS_COVisIdx::AllGroup, order->GetVisIdxFromIdx(AS_COVisIdx::AllGroup, 0));

    const DD_DragParts parts = DD_DragUtil::GetDragParts(payload);
    DT_DrawingToolManager* tools = drawingToolManager();
    DT_SheetCommandFactory* factory = DT_SheetCommandFactory::_instance;

    // A merge takes its drawing from the preview object, so without one there is nothing to put
    // in. Outside files are let through because they are vectorised from disk.
    if (merge && (!tools || !tools->GetDragPreview().object) && !parts.externalFiles) {
        DragLeave();
        return false;
    }
    UT_UndoRedoManager* undo = project ? project->GetUndoRedoManager() : nullptr;
    if (!project || !scene || !order || !undo) {
        DragLeave();
        return false;
    }
    // A mark that is already open belongs to the caller: the drop then joins that step and must
    // neither close nor cancel it. A mark opened here has to be closed, cancelled or handed over
    // to DropExtFile on each way out.
    const bool ownsMark = !undo->IsUndoMarkOpen();
    if (ownsMark)
        undo->OpenUndoMark();

    // done marks a change that was made without a command of its own, as the vectoriser does.
    // LoadDrawingObj receives the address of addToHistory and can turn it off.
    bool done = false;
    bool addToHistory = true;
    std::unique_ptr<UT_Command> command;
    try {
        if (merge && parts.externalFiles) {
            // An image vectorised into the page element under the pointer.
            const std::vector<UT_String> files = ExistingFiles(parts.externalFiles->m_paths);
            // m_dragMessage is already in canvas pixels, which is what the pick below is given.
            const UT_Point at(m_dragMessage.m_x, m_dragMessage.m_y);
            UT_ImportProviderAbstract* provider = UT_ImportProviderAbstract::_instance;
            // The order of the tests matters: the pick changes the current page element, so it
            // runs only once there is a usable file and a tool manager.
            if (files.empty() || !tools || !tools->PickCurrentPageElement(at, true, true) || !provider) {
                if (ownsMark)
                    undo->CancelUndoMark();
                DragLeave();
                return false;
            }
            std::unique_ptr<GUT_ProgressWnd> progress = MakeProgress();
            // Only the first surviving path is vectorised; further files in the same drop are
            // ignored here.
            const std::vector<PL_FileSpec> specs{PL_FileSpec(files.front())};
            // The iterator is copied afresh instead of reusing the one from the top, which was
            // taken before the pick.
            done = provider->VectorizeBmp(AS_CellIterator(AS_GlobalCellIteratorObservable), project, specs,
                                          progress.get());
        } else if (merge) {
            // Into the current drawing: the levels under the dropped columns
            // take the preview's drawing and the drop offset.
            if (tools)
                tools->LoadDrawingObj(&addToHistory);
            GR_Vector2d offset;
            GR_Point2d world;
            dropPosition(offset, world);
            // With the current column at 2 and m_columns at 3, the levels at 2, 3 and 4 are
            // visited. Columns that hold no drawing level are skipped, and the others all receive
            // the same object and offset.
            for (int i = 0; i < m_columns; ++i) {
                const AS_COVisIdx at(column.GetGroup(), column.GetIndex() + i);
                auto* level = dynamic_cast<AS_DrawingLevelObj*>(order->GetLevelVisiblePtr(at));
                if (!level || !tools)
                    continue;
                level->SetDropOffset(AS_DropOffset{offset.x, offset.y});
                // The preview keeps its object as an untyped pointer, and a cast from void applies
                // no base class adjustment. Whoever sets it must therefore store the address of
                // the CPersistentObjBase part.
                level->SetDroppedVectorDrObj(static_cast<CPersistentObjBase*>(
                    const_cast<void*>(tools->GetDragPreview().object)));
            }
            unsigned short pageType = 0;
            // A payload that contains a whole page is not aimed at one element, so the pick is
            // skipped for it. Otherwise the element under the pointer is picked before the drop
            // command is built.
            const bool holdsPage = factory && CTypeInfoRepository::FindTypeId(typeid(GR_PageObj), pageType) &&
                                   factory->ContainsObjectWithTypeID(pageType, parts.levels, parts.levelDescriptors);
            if (tools && !holdsPage)
                tools->PickCurrentPageElement(UT_Point(m_dragMessage.m_x, m_dragMessage.m_y), true, true);
        }

        // These branches build the command for new elements and for merges alike; the !merge
        // argument tells the adapter which of the two it is.
        if (parts.fileDescriptor && parts.file && factory) {
            std::unique_ptr<GUT_ProgressWnd> progress = MakeProgress();
            // Progress and options are declared before the adapter, which is given raw pointers to
            // them, so that they are destroyed after it.
            std::unique_ptr<UT_ImportOptionDlg> options = MakeImportOptions();
            std::unique_ptr<DT_DropAdapter> adapter = factory->MakeFileDragAdapter(
                parts.file, parts.fileDescriptor, parts.bitmaps, options.get(), progress.get());
            if (adapter)
                command.reset(adapter->DropToDopsheetObject(project, *scene, *order, mode, !merge, column, frame));
        } else if (parts.externalFiles && !merge) {
            // Imported a moment later from the event loop; the mark stays
            // open until then.
            const std::vector<UT_String> files = ExistingFiles(parts.externalFiles->m_paths);
            if (files.empty()) {
                if (ownsMark)
                    undo->CancelUndoMark();
                DragLeave();
                return false;
            }
            clearPending();
            // Everything the import needs is saved now, so that it works with the mode, column and
            // frame of the drop and not with those current when the timer fires.
            m_pendingFiles = files;
            m_pendingProject = project;
            m_pendingMode = mode;
            m_pendingColumn = column;
            m_pendingFrame = frame;
            m_pendingOrder = order;
            m_pendingOwnsMark = ownsMark;
            // This window is the timer's context object, so Qt drops the call if the window is
            // destroyed first.
            QTimer::singleShot(1, this, &CScrollDrawView::DropExtFile);
            // True here means accepted, not imported. The preview is left as it is, because
            // DropExtFile calls DragLeave when it ends.
            return true;
        } else if (parts.levels && parts.levelDescriptors && !mode.IsLink() && factory) {
            std::unique_ptr<DT_DropAdapter> adapter =
                factory->MakeCellItrDragAdapter(parts.levels, parts.levelDescriptors, parts.bitmaps);
            // A copy, because the caller's mode is const and only the cell drop needs the changed
            // drawing mode.
            DD_DropMode levelMode = mode;
            levelMode.SetDrawingMode(2);
            if (adapter)
                command.reset(
                    adapter->DropToDopsheetObject(project, *scene, *order, levelMode, !merge, column, frame));
        }
    } catch (const std::exception& e) {
        // Damaged payloads and failed imports: nothing dropped, history kept.
        if (ownsMark && undo->IsUndoMarkOpen())
            undo->CancelUndoMark();
        DragLeave();
        UT_ErrorMessage(UT_String(e.what()));
        return false;
    }

    bool result = false;
    if (command) {
        // The command must be added before the mark closes, so that it falls inside this drop's
        // step. If addToHistory was turned off, the command is destroyed unrecorded when the
        // method returns.
        if (addToHistory)
            undo->AddUndo(std::move(command), DropLabel());
        if (ownsMark)
            undo->CloseUndoMark(DropLabel());
        result = true;
        // New elements went in at this column, so the selection moves there and the observers are
        // told. A merge leaves the selection where it was.
        if (!merge) {
            AS_GlobalCellIteratorObservable.SetSelection(column);
            AS_CellIteratorObserverData data(AS_CellIteratorObserverData::SelectionChanged);
            data.m_value = -1;
            AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, data);
        }
    } else if (done) {
        // The vectoriser recorded its change on the undo manager: the mark
        // becomes the drop's one step.
        if (ownsMark)
            undo->CloseUndoMark(DropLabel());
        result = true;
    } else {
        // Nothing was produced, so the mark is cancelled and no empty step remains in the history.
        if (ownsMark)
            undo->CancelUndoMark();
    }
    DragLeave();
    return result;
}

// Forgets the waiting drop without touching the undo mark. The mode is not reset, because an empty
// file list already means that nothing is pending and DropExtFile checks that first.
void CScrollDrawView::clearPending()
{
    m_pendingFiles.clear();
    m_pendingProject = nullptr;
    m_pendingOrder = nullptr;
    m_pendingOwnsMark = false;
    m_pendingColumn = AS_COVisIdx(AS_COVisIdx::AllGroup, -1);
    m_pendingFrame = 0;
}

void CScrollDrawView::DropExtFile()
{
    // The slot is public and may be called with nothing waiting.
    if (m_pendingFiles.empty())
        return;
    CAnimationSetObj* project = m_pendingProject;
    CDopeSheetObj* scene = project ? project->GetCurrentDopeSheet() : nullptr;
    UT_UndoRedoManager* undo = project ? project->GetUndoRedoManager() : nullptr;
    AS_SPCompositionOrder* order = m_pendingOrder;
    const bool ownsMark = m_pendingOwnsMark;
    // The values move to locals and the members are cleared before the import starts, so a second
    // call during or after it finds an empty list and returns.
    const std::vector<UT_String> files = m_pendingFiles;
    const DD_DropMode mode = m_pendingMode;
    const AS_COVisIdx column = m_pendingColumn;
    const int frame = m_pendingFrame;
    clearPending();
    // The project closed or switched meanwhile: nothing to drop into.
    if (!scene || !undo || !order || project != CAnimationSetObj::s_pAS) {
        // The mark may have been closed in the meantime, so it is cancelled only if this drop
        // opened it and it is still open.
        if (undo && ownsMark && undo->IsUndoMarkOpen())
            undo->CancelUndoMark();
        DragLeave();
        return;
    }
    std::unique_ptr<UT_Command> command;
    DT_SheetCommandFactory* factory = DT_SheetCommandFactory::_instance;
    try {
        std::unique_ptr<GUT_ProgressWnd> progress = MakeProgress();
        std::unique_ptr<UT_ImportOptionDlg> options = MakeImportOptions();
        // Stays empty: outside files bring no internal payload, and the adapter gets their paths
        // through the descriptor. Both live on the stack and outlast the adapter declared after
        // them.
        DD_DragObjectDataList data;
        // The paths were screened when the drop came in.
        DD_DragExternalFileDescriptor descriptor;
        descriptor.m_paths = files;
        std::unique_ptr<DT_DropAdapter> adapter =
            factory ? factory->MakeFileDragAdapter(&data, &descriptor, options.get(), progress.get()) : nullptr;
        if (adapter)
            command.reset(adapter->DropToDopsheetObject(project, *scene, *order, mode, true, column, frame));
    } catch (const std::exception& e) {
        // The failed import may already have ended the mark, hence the test before cancelling.
        if (ownsMark && undo->IsUndoMarkOpen())
            undo->CancelUndoMark();
        DragLeave();
        UT_ErrorMessage(UT_String(e.what()));
        return;
    }
    if (command) {
        // The same order as in DropObject, command first and then the mark, so that the deferred
        // import is also one undo step.
        undo->AddUndo(std::move(command), DropLabel());
        if (ownsMark)
            undo->CloseUndoMark(DropLabel());
        AS_GlobalCellIteratorObservable.SetSelection(column);
        AS_GlobalCellIteratorObservable.SetEmptySelection();
        AS_CellIteratorObserverData data(AS_CellIteratorObserverData::SelectionChanged);
        data.m_value = -1;
        AS_GlobalCellIteratorObservable.UpdateAllObserver(nullptr, data);
    } else if (ownsMark && undo->IsUndoMarkOpen()) {
        // Reached when there is no factory, no adapter or no command; the mark carried over from
        // the drop ends here without a step.
        undo->CancelUndoMark();
    }
    DragLeave();
}
