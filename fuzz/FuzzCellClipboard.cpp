// The exposure sheet's cell clipboard item, as another program may have put
// it on the clipboard under "VorlZask Technologies Dope Object (Animation)":
// read through the clipboard reader, then pasted both ways (at a cell
// iterator, and into a scene's columns at a frame) into a fresh project's
// scene. Each accepted paste is one "Paste" step; the scene is stored, the
// paste undone and the scene's stored bytes must be those from before (the
// id counters may only move on); the last paste is redone, the scene walked
// and stored. A refused item leaves the scene's stored bytes and the undo
// history as they were.
//
// Input: the bytes under the format (the marker 1, then the payload stream).
// Shared by the harness that pastes with the sheet's own options and the one
// that keeps the item's options (the scene views' element paste and the
// timeline's Paste Special).
#include "FuzzCellClipboard.h"
#include "FuzzPayloads.h"
#include "FuzzProject.h"
#include "FuzzSupport.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_CommonDrawingLevel.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DropMode.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "sheetcommands/dragdrop/DD_DragUtilCmd.h"
#include "sheetcommands/clipboard/DC_ClipBoardInfo.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

QString formatName() { return DC_ClipBoardInfo::GetFormat().ToQString(); }

void putItem(const QByteArray& item)
{
    auto* mime = new QMimeData;
    mime->setData(formatName(), item);
    QGuiApplication::clipboard()->setMimeData(mime);
}

std::string clipboardItem()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    const QByteArray item = mime ? mime->data(formatName()) : QByteArray();
    return std::string(item.constData(), size_t(item.size()));
}

[[noreturn]] void fault(const char* where, const char* what)
{
    std::fprintf(stderr, "cell clipboard, %s: %s\n", where, what);
    std::abort();
}

AS_COVisIdx column(int index) { return AS_COVisIdx(AS_COVisIdx::AllGroup, index); }

// The columns a copy of the whole scene takes, frames first to last.
AS_CellIterator wholeScene(CDopeSheetObj& scene, int first, int last)
{
    AS_SPCompositionOrder* order = scene.GetSPCompositionOrder();
    AS_CellIterator it(&scene, order);
    it.SetSelection(first, column(0), last, column(order->GetSize() - 1));
    it.SetCurrentPos(first, column(0));
    return it;
}

AS_CellIterator oneColumn(CDopeSheetObj& scene, int index, int first, int last)
{
    AS_CellIterator it(&scene, scene.GetSPCompositionOrder());
    it.SetSelection(first, column(index), last, column(index));
    it.SetCurrentPos(first, column(index));
    return it;
}

// The target: a fresh project whose scene has a vector, a bitmap and a page
// element (as the sample project's scenes have), each with a small drawing
// exposed at frames 0 and 1.
CDopeSheetObj* freshScene()
{
    using Core = UT_Config<UT_ConfigCore>;
    Core::_intConfigs[UT_ConfigCore::kInt3_NewSceneBitmapLevels] = 1;
    Core::_intConfigs[UT_ConfigCore::kInt5_NewScenePageLevels] = 1;
    CDopeSheetObj* scene = vzfuzz::NewProject()->GetCurrentDopeSheet();
    vzfuzz::FillScene(*scene);
    return scene;
}

std::string sceneBytes(CAnimationSetObj& project, CDopeSheetObj& scene)
{
    return vzfuzz::Encode([&](CPersistentStore& store) {
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        store.SetColorContext(project.GetMainPaletteList(), scene.GetDopeSheetId());
        if (!store.StoreObject(&scene))
            fault("store", "the scene does not store");
    });
}

// The counters a paste advances and its undo leaves as they are: the last
// element id and each drawing element's next drawing id.
struct Counters {
    explicit Counters(CDopeSheetObj& scene) : m_scene(scene)
    {
        m_lastLevel = scene.GetLastLevelId();
        for (const auto& entry : scene.GetLevelList())
            if (auto* level = dynamic_cast<AS_DrawingLevelObj*>(entry.m_level))
                if (level->GetCommon())
                    m_drawings.emplace_back(level, level->GetCommon()->GetNextDrawingId());
    }
    // After an undo: every counter at or past where it was, then put back.
    void CheckAndRestore()
    {
        if (m_scene.GetLastLevelId() < m_lastLevel)
            fault("undo", "the last element id moved back");
        m_scene.SetLastLevelId(m_lastLevel);
        for (auto& [level, next] : m_drawings) {
            if (level->GetCommon()->GetNextDrawingId() < next)
                fault("undo", "a next drawing id moved back");
            level->GetCommon()->SetNextDrawingId(next);
        }
    }

private:
    CDopeSheetObj& m_scene;
    int32_t m_lastLevel = 0;
    std::vector<std::pair<AS_DrawingLevelObj*, int32_t>> m_drawings;
};

struct History {
    explicit History(UT_UndoRedoManager& undo)
        : undoCount(undo.GetUndoCount()), redoCount(undo.GetRedoCount()), open(undo.IsUndoMarkOpen()),
          label(undo.GetUndoLabel().utf8())
    {
    }
    bool operator==(const History&) const = default;
    size_t undoCount;
    size_t redoCount;
    bool open;
    std::string label;
};

} // namespace

namespace vzfuzz {

std::vector<std::string> CellClipboardSeeds()
{
    std::vector<std::string> seeds;
    CAnimationSetObj* project = vzfuzz::PayloadProject();
    DD_DropMode insert(DD_DropMode::kInsert);
    insert.SetCopy(true);
    DD_DropMode merge(DD_DropMode::kMerge);
    merge.SetCopy(true);
    merge.SetDrawingMode(0);
    DD_DropMode keep = DD_DropMode::GetClipBoardDefault();
    keep.SetWriteMode(DD_DropMode::kKeepExposure);
    keep.SetMotion(false);
    for (CDopeSheetObj* scene : project->GetDopeSheetOrder()) {
        // Copy in the sheet: the whole scene, the first column alone, the
        // last column's later frames.
        const int columns = scene->GetSPCompositionOrder()->GetSize();
        for (const auto& [it, mode] : {std::pair{wholeScene(*scene, 0, 2), DD_DropMode::GetClipBoardDefault()},
                                       std::pair{oneColumn(*scene, 0, 0, 2), keep},
                                       std::pair{oneColumn(*scene, columns - 1, 1, 2), insert}}) {
            QGuiApplication::clipboard()->clear();
            DC_CopyCommand copy(project, false, it, mode, scene->GetDopeSheetId());
            delete copy.Execute();
            if (copy.IsCopied())
                seeds.push_back(clipboardItem());
        }
        // The payload writer: the whole scene's cells under other modes, and
        // every element's cells as a drag captures them.
        std::unique_ptr<DB_MemFile> snapshot(DD_DragUtilCmd::StoreSelection(
            wholeScene(*scene, 0, 2), DD_DragMode(false), DD_DropMode::GetClipBoardDefault()));
        DD_DropMode read = DD_DropMode::GetClipBoardDefault();
        UT_String error;
        std::unique_ptr<DD_DragObject> cells(
            snapshot ? DC_ClipBoardInfo::ReadPayload(*snapshot, read, false, error) : nullptr);
        for (const DD_DropMode& mode : {insert, merge}) {
            QGuiApplication::clipboard()->clear();
            if (cells && DC_ClipBoardInfo::SetDragObjectToClipboard(*cells, mode))
                seeds.push_back(clipboardItem());
        }
        QGuiApplication::clipboard()->clear();
        if (DC_ClipBoardInfo::SetDragObjectToClipboard(*vzfuzz::CaptureCells(*scene, true), keep))
            seeds.push_back(clipboardItem());
    }
    QGuiApplication::clipboard()->clear();
    if (!seeds.empty())
        seeds.push_back(seeds.front().substr(0, seeds.front().size() * 2 / 3));
    return seeds;
}

void PasteCellClipboard(const uint8_t* data, size_t size, bool keepOptions)
{
    putItem(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    CDopeSheetObj* scene = freshScene();
    CAnimationSetObj* project = vzfuzz::Project();
    UT_UndoRedoManager& undo = *project->GetUndoRedoManager();
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    const std::string before = sceneBytes(*project, *scene);
    const History history(undo);
    const DD_DropMode mode = DD_DropMode::GetClipBoardDefault();

    DD_DropMode readMode = mode;
    const std::unique_ptr<DD_DragObject> object(DC_ClipBoardInfo::GetDragObjectFromClipboard(readMode, keepOptions));
    const bool accepted = object != nullptr;
    if (!accepted && (sceneBytes(*project, *scene) != before || History(undo) != history))
        fault("read", "a refused read touched the scene");

    // The counters as they were before any paste, checked after each undo.
    Counters counters(*scene);
    bool pastedAny = false;
    // Each paste: refused, it leaves the scene and the history alone;
    // accepted, it is one "Paste" step whose undo gives the bytes back.
    const auto pasteStep = [&](const std::function<bool()>& paste, const char* what) {
        const History was(undo);
        const bool pasted = paste();
        if (!pasted) {
            if (sceneBytes(*project, *scene) != before)
                fault(what, "a refused paste changed the scene");
            if (History(undo) != was)
                fault(what, "a refused paste changed the undo history");
            return;
        }
        if (!accepted)
            fault(what, "a paste took an item the reader refused");
        if (undo.GetUndoCount() != was.undoCount + 1 || undo.GetRedoCount() != 0 || undo.IsUndoMarkOpen() ||
            undo.GetUndoLabel().utf8() != "Paste")
            fault(what, "an accepted paste is not one \"Paste\" step");
        pastedAny = true;
        sceneBytes(*project, *scene);
        if (!undo.Undo())
            fault(what, "the paste does not undo");
        counters.CheckAndRestore();
        if (sceneBytes(*project, *scene) != before)
            fault(what, "the undone paste did not give the scene's bytes back");
    };

    unsigned frames = 0, levels = 0;
    AS_CellIterator at = oneColumn(*scene, 0, 1, 1);
    pasteStep([&] { return DC_ClipBoardInfo::PasteFromClipboard(project, at, mode, keepOptions, frames, levels); },
              "iterator paste");

    AS_COVisIdxCol columns;
    for (int i = 0; i < order->GetSize(); ++i)
        columns.push_back(column(i));
    pasteStep([&] { return DC_ClipBoardInfo::PasteFromClipboard(project, scene, order, columns, 1, mode, keepOptions); },
              "columns paste");

    if (pastedAny) {
        // The last paste done again, the scene walked and stored.
        if (!undo.Redo())
            fault("redo", "the undone paste does not redo");
        vzfuzz::UseScene(*scene);
        sceneBytes(*project, *scene);
    }
}

} // namespace vzfuzz
