// The drawing tool manager's dispatch of tool messages, the drawing of the
// current cell (loaded, created in an empty cell, removed again), the
// observers it follows and what it draws above the drawing view.

#include "views/tools/DT_DrawingToolManager.h"

#include "app/editors/VZSAppCommandInterface.h"
#include "canvas/VS_CanvasObj.h"
#include "core/base/UT_Logging.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/store/DB_Exception.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_CommonDrawingLevel.h"
#include "document/drawings/AS_DopeSheetDrawingObj.h"
#include "document/drawings/AS_DrawingLevelObj.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "document/elements/AS_CellLevelInterface.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "edittools/selection/DT_Selection.h"
#include "gui/commands/GUT_CommandRouter.h"
#include "motion/AS_PegMotionCopy.h"
#include "motion/CFunctionBase.h"
#include "gui/commands/GUT_Validators.h"
#include "render/CCanvas.h"
#include "render/CGraphicOpsRend.h"
#include "render/GR_DrawingDecorators.h"
#include "vector/drawing/GR_VectorDrawingObj.h"
#include "vector/graphics/CGraphicOps.h"
#include "vector/pages/GR_PageObj.h"
#include "views/overlay/DT_ShowStroke.h"
#include "views/tools/DT_SheetCommandFactory.h"
#include "views/tools/DT_ToolContext.h"
#include "views/tools/DT_ToolsSettings.h"
#include "views/undo/DT_UndoListener.h"

#include <QCoreApplication>

#include <memory>

DT_DrawingToolManager::PageElementCommandMaker DT_DrawingToolManager::s_makeCreatePageElementCommand;

namespace {

VZSAppCommandInterface* AppCommands()
{
    return VZSAppCommandInterface::_instance;
}

UT_String Tr(const char* text)
{
    return UT_String(QCoreApplication::translate("DT_DrawingToolManager", text));
}

// Follows every change made through the vector context's drawing access.
class DrawingChangeListener : public GR_DrawingAccess::GR_Listener {
public:
    explicit DrawingChangeListener(DT_DrawingToolManager* manager) : m_manager(manager) {}
    void Notify(const GR_VectorDrawingObj& drawing, const UT_Node& node, const Event& event) override
    {
        const Event copy = event;
        m_manager->DrawingIsAboutToBeChanged(drawing, node, copy);
    }

private:
    DT_DrawingToolManager* m_manager;
};

// Takes back a drawing a tool made in a cell, and makes it again. The sheet's
// remove command empties the drawing's cells but keeps them and the drawing
// counter as they are, which is right for removing a drawing that was there
// all along; a drawing just made also lengthened its element by the cells up
// to its own and used up a number. Undone, the element is cut back to its
// former length and the counter put back, so the scene stores as before;
// redone, the counter moves on again.
class CreatedDrawingCommand : public UT_Command {
public:
    struct Before {
        AS_DopeSheetId scene{-1};
        DopeSheetLevelId level;
        size_t cells = 0;
        int32_t nextBefore = 0;
        int32_t nextAfter = 0;
    };
    CreatedDrawingCommand(CAnimationSetObj* project, std::unique_ptr<UT_Command> inner, const Before& before,
                          bool taking)
        : m_project(project), m_inner(std::move(inner)), m_before(before), m_taking(taking)
    {
    }
    UT_Command* Execute() override
    {
        // Emptying the drawing's cell takes the element's rotation key there
        // with it and renumbers the keys of all its functions; the drawing
        // was made without touching the element's motion, so its motion is
        // kept whole across the removal.
        AS_PegMotionCopy motion;
        if (auto* peg = dynamic_cast<AS_PegLevelBase*>(drawingLevel()); m_taking && peg)
            motion = AS_PegMotionCopy(*peg);
        m_inner->SetChangedNothing(false);
        std::unique_ptr<UT_Command> inverse(m_inner->Execute());
        if (!inverse) {
            SetChangedNothing(m_inner->ChangedNothing());
            return nullptr;
        }
        if (auto* peg = dynamic_cast<AS_PegLevelBase*>(drawingLevel()); m_taking && peg)
            motion.PutBack(*peg);
        if (AS_DrawingLevelObj* level = drawingLevel()) {
            // The number goes back only while no later drawing took one after
            // it; a redo never lowers the counter below numbers in use (a
            // later step's redo brings its drawings back under them).
            if (AS_CommonDrawingLevel* common = level->GetCommon()) {
                const int32_t now = common->GetNextDrawingId();
                if (m_taking && now == m_before.nextAfter)
                    common->SetNextDrawingId(m_before.nextBefore);
                else if (!m_taking && now < m_before.nextAfter)
                    common->SetNextDrawingId(m_before.nextAfter);
            }
            if (m_taking) {
                level->TrimEmptyCells(m_before.cells);
                if (AS_DopeSheetObservable* channel = m_project->GetDopeSheetNotifProxy())
                    channel->NotifyTiming(nullptr, AS_DopeSheetUpdateData::TimingChanged,
                                          AS_GlobalCellIteratorObservable);
            }
        }
        return new CreatedDrawingCommand(m_project, std::move(inverse), m_before, !m_taking);
    }
    size_t GetSize() const override { return sizeof(*this) + m_inner->GetSize(); }
    void RestoreContext() override { m_inner->RestoreContext(); }

private:
    AS_DrawingLevelObj* drawingLevel() const
    {
        CDopeSheetObj* scene = m_project ? m_project->GetDopeSheet(m_before.scene) : nullptr;
        return scene ? dynamic_cast<AS_DrawingLevelObj*>(scene->GetLevelPtr(m_before.level)) : nullptr;
    }

    CAnimationSetObj* m_project;
    std::unique_ptr<UT_Command> m_inner;
    Before m_before;
    bool m_taking;
};

// Takes away the art a tool gave a drawing that had none (a cleared
// drawing, a numbered cell's), and gives it back. The drawing, its name and
// cells were there before and stay: only its art comes and goes, so the
// scene stores as it did before the tool touched it.
class MadeArtCommand : public UT_Command {
public:
    MadeArtCommand(CAnimationSetObj* project, AS_DopeSheetId scene, DopeSheetLevelId level,
                   DopeSheetDrawingId drawing, std::unique_ptr<CPersistentObjBase> art)
        : m_project(project), m_scene(scene), m_level(level), m_drawing(drawing), m_art(std::move(art))
    {
    }
    UT_Command* Execute() override
    {
        CDopeSheetObj* scene = m_project ? m_project->GetDopeSheet(m_scene) : nullptr;
        auto* level = scene ? dynamic_cast<AS_DrawingLevelObj*>(scene->GetLevelPtr(m_level)) : nullptr;
        AS_DopeSheetDrawingObj* drawing = level ? level->GetDrawing(m_drawing) : nullptr;
        // Taking: the drawing must hold art; giving back: it must hold none.
        if (!drawing || (drawing->GetLoadedDrawingObj() != nullptr) == (m_art != nullptr)) {
            SetChangedNothing(true);
            return nullptr;
        }
        const AS_DrawingKey key(m_scene, level->GetCommonLevelId(), m_drawing, UT_Id(-1));
        AS_DopeSheetObservable* channel = m_project->GetDopeSheetNotifProxy();
        const auto notify = [&](AS_DopeSheetUpdateData::enNotifKind kind, AS_DopeSheetDrawingObj* which) {
            if (channel)
                channel->NotifyDrawingLevel(nullptr, kind, key, *scene, level, which);
        };
        std::unique_ptr<CPersistentObjBase> kept;
        if (m_art) {
            // A copy: the command may run again.
            drawing->SetDrawingObj(DB_CopyObject(m_art.get(), level->GetPalettes(), m_scene));
            notify(AS_DopeSheetUpdateData::DrawingAdded, nullptr);
            notify(AS_DopeSheetUpdateData::DrawingRestored, nullptr);
        } else {
            kept.reset(DB_CopyObject(drawing->GetLoadedDrawingObj(), level->GetPalettes(), m_scene));
            if (!kept)
                throw DB_Exception(UT_String("The drawing ") + drawing->GetName() + " cannot be stored.");
            notify(AS_DopeSheetUpdateData::DrawingCleared, drawing);
            drawing->DeleteDrawing();
            notify(AS_DopeSheetUpdateData::DrawingRemoved, nullptr);
        }
        return new MadeArtCommand(m_project, m_scene, m_level, m_drawing, std::move(kept));
    }
    size_t GetSize() const override { return sizeof(*this); }

private:
    CAnimationSetObj* m_project;
    AS_DopeSheetId m_scene;
    DopeSheetLevelId m_level;
    DopeSheetDrawingId m_drawing;
    std::unique_ptr<CPersistentObjBase> m_art;
};

// The drawing LoadDrawingObj made last, with what its element was before.
// One manager makes drawings at a time; the record names it.
struct CreatedDrawing {
    const DT_DrawingToolManager* manager = nullptr;
    AS_DopeSheetId scene{-1};
    DopeSheetLevelId level;
    DopeSheetDrawingId drawing;
    size_t cells = 0;
    int32_t nextId = 0;
};
CreatedDrawing s_created;

} // namespace

// ---------------------------------------------------------------- messages

void DT_DrawingToolManager::runKeyPressValidator()
{
    if (GUT_KeyPressValidator* validator = GUT_KeyPressValidator::GetInstance())
        validator->OnValidate();
}

void DT_DrawingToolManager::setCursorFromTool(const UT_Point& point)
{
    m_cursorManager.SetCursor(m_currentTool->GetToolCursor(point));
}

bool DT_DrawingToolManager::HandleToolMessage(DrawingViewToolMessage kind, PL_Keyboard::Flags flags,
                                              const UT_Point* points, float* pressures, int count,
                                              const PL_Window&)
{
    qCDebug(lcInput) << "tools: message" << int(kind) << "at" << (count > 0 ? points[0].x : 0)
                     << (count > 0 ? points[0].y : 0) << "points" << count << "playback" << m_playback << "tool"
                     << (m_currentTool != nullptr) << "view" << (m_view != nullptr) << "locked" << IsLocked();
    if (m_playback)
        return false;
    if (DT_ToolContext* context = GetCurrentToolContext())
        if (CGraphicOps* ops = context->GetGrOps())
            ops->SetDrawMode(1);
    OverrideTool();
    if (kind == kLeftButtonDown || kind == kMove)
        m_toolInUse = true;
    bool result = false;
    if (m_currentTool && m_view && count > 0 && (m_currentTool->LockedDrawingAware() || !IsLocked())) {
        CDrawTool* tool = m_currentTool;
        try {
            DT_ToolContext* context = GetCurrentToolContext();
            CGraphicOps* ops = context ? context->GetGrOps() : nullptr;
            CCanvas* canvas = m_view->GetCanvas();
            GR_GraphicOpsCanvas binding;
            if (ops && canvas)
                binding.Attach(*ops, canvas->GetCanvas());
            RestoreSelection();
            DT_OverlayWindow* overlay = m_view->GetOverlayWindow();
            if (overlay)
                m_cursorManager.EraseCursor(*overlay);
            UT_Point last = points[0];
            const bool pageTool = tool->IsSupportingFeature(CDrawTool::kPageElements);
            if (kind == kLeftButtonDown && pageTool && currentPage())
                PickCurrentPageElement(points[0], true, true);
            bool skip = false;
            const AS_DopeSheetLevelObj* level = AS_GlobalCellIteratorObservable.GetCurrentLevelPtr();
            if (level && level->GetLevelType() == AS_DopeSheetLevelType::kPage &&
                !dynamic_cast<GR_VectorDrawingObj*>(GetDrawingObj()) && pageTool)
                skip = true;
            ResetOverridedToolIfNeeded();
            tool = m_currentTool;
            if (!skip && tool) {
                switch (kind) {
                case kLeftButtonDown:
                    runKeyPressValidator();
                    tool->OnLButtonDown(flags, points[0], pressures ? pressures[0] : 1.0f);
                    setCursorFromTool(last);
                    break;
                case kLeftButtonUp:
                    tool->OnLButtonUp(flags, points[0]);
                    setCursorFromTool(last);
                    break;
                case kMove:
                    tool->OnMouseMove(flags, points, pressures, static_cast<unsigned>(count));
                    setCursorFromTool(last);
                    last = points[count - 1];
                    break;
                case kLeftDoubleClick:
                    tool->OnLButtonDblClk(flags, points[0]);
                    break;
                case kRightButtonUp:
                    tool->OnRButtonUp(flags, points[0]);
                    break;
                }
            }
            if (overlay)
                m_cursorManager.DrawCursor(*overlay, last);
            m_lastPoint = last;
            result = true;
        } catch (const std::exception& error) {
            // A failing tool must not leave a half-made gesture behind.
            m_toolInUse = false;
            if (m_currentTool)
                m_currentTool->ResetTool();
            UT_ErrorMessage(UT_String(error.what()));
            result = false;
        }
    }
    if (kind == kLeftButtonUp || kind == kLeftDoubleClick) {
        m_toolInUse = false;
        m_oneShotDropper = false;
        OverrideTool();
        runKeyPressValidator();
    }
    return result;
}

// ---------------------------------------------------------------- the current drawing

void DT_DrawingToolManager::SetCurrentDrawing(AS_DopeSheetDrawingObj* drawing, const AS_DrawingKey& key)
{
    if (drawing != m_currentDrawing && m_selection)
        ClearSelection(false);
    m_currentDrawing = drawing;
    m_currentKey = key;
    updatePageMode();
}

void DT_DrawingToolManager::updatePageMode()
{
    // On a page without a current element the tools select page elements.
    if (DT_ToolContext* context = GetToolContext(1))
        context->SetPageMode(currentPage() && !AS_GlobalCellIteratorObservable.GetCurrentPageElement());
}

GR_PageObj* DT_DrawingToolManager::currentPage() const
{
    return m_currentDrawing ? dynamic_cast<GR_PageObj*>(m_currentDrawing->GetDrawingObj()) : nullptr;
}

CPersistentObjBase* DT_DrawingToolManager::GetDrawingObj() const
{
    if (!m_currentDrawing)
        return nullptr;
    if (CPersistentObjBase* element = AS_GlobalCellIteratorObservable.GetCurrentPageElement()) {
        if (auto* pageElement = dynamic_cast<GR_PageElementObj*>(element))
            return pageElement->GetContent();
        return element;
    }
    return m_currentDrawing->GetDrawingObj();
}

AS_DrawingKey DT_DrawingToolManager::GetCurrentDrawingId() const
{
    const AS_CellIterator& it = AS_GlobalCellIteratorObservable;
    if (!m_currentDrawing || !it.GetDopeSheet() || !it.GetCurrentLevelPtr())
        return AS_DrawingKey();
    UT_Id element(-1);
    if (auto* pageElement = dynamic_cast<GR_PageElementObj*>(it.GetCurrentPageElement()))
        element = pageElement->GetID();
    return AS_DrawingKey(it.GetDopeSheet()->GetDopeSheetId(), it.GetCommonLevelId(),
                         m_currentDrawing->GetDrawingId(), element);
}

void DT_DrawingToolManager::stretchLastExposure(AS_CellIterator& it)
{
    VZSAppCommandInterface* app = AppCommands();
    DT_SheetCommandFactory* factory = DT_SheetCommandFactory::_instance;
    AS_NamedCellLevelInterface* named = it.GetNamedCellLevel();
    AS_DopeSheetLevelObj* level = it.GetCurrentLevelPtr();
    if (!factory || !named || !level || !m_project || (app && (app->XSheetInFocus() || app->DrawingViewInFocus())))
        return;
    const int current = it.GetCurrentFrame();
    const int last = static_cast<int>(level->LastFrame());
    if (last < 0 || last >= current - 1)
        return;
    std::vector<int> timings;
    named->GetRangeTiming(last, last, timings);
    if (timings.empty())
        return;
    const int length = current - last + timings[0] - 1;
    AS_CellIterator range(it);
    const AS_COVisIdx column = it.GetCurrentPos().m_visIdx;
    range.SetSelection(last, column, current - 1, column);
    range.SetCurrentPos(last, column);
    const AS_DopeSheetId scene = it.GetDopeSheet() ? it.GetDopeSheet()->GetDopeSheetId() : AS_DopeSheetId(-1);
    std::unique_ptr<UT_Command> command =
        factory->MakeRestoreTimingCommand(m_project, true, true, length, timings, true, range, scene);
    AS_DopeSheetObservable* channel = m_project->GetDopeSheetNotifProxy();
    if (channel)
        channel->RemoveObserver(this);
    if (command)
        m_project->GetUndoRedoManager()->ExecuteCommand(command.get(), Tr("Change Exposure"));
    if (channel)
        channel->AddObserver(this);
}

CPersistentObjBase* DT_DrawingToolManager::LoadDrawingObj(bool* existed)
{
    bool was = true;
    bool made = false;
    AS_DopeSheetDrawingObj* drawing = m_currentDrawing;
    if (!drawing) {
        AS_CellIterator it(AS_GlobalCellIteratorObservable);
        stretchLastExposure(it);
        it = AS_CellIterator(AS_GlobalCellIteratorObservable);
        // What the new drawing is about to change, so taking it back
        // restores exactly that.
        CreatedDrawing created;
        if (AS_DrawingLevelObj* level = it.GetCurrentDrawingLevelPtr()) {
            created.scene = it.GetDopeSheet() ? it.GetDopeSheet()->GetDopeSheetId() : AS_DopeSheetId(-1);
            created.level = level->GetLevelId();
            created.cells = level->GetCellCount();
            created.nextId = level->GetCommon() ? level->GetCommon()->GetNextDrawingId() : 0;
        }
        drawing = it.CreateDrawing(this);
        was = false;
        made = true;
        s_created = CreatedDrawing();
        if (!drawing) {
            if (existed)
                *existed = false;
            return nullptr;
        }
        created.drawing = drawing->GetDrawingId();
        created.manager = this;
        s_created = created;
        AS_GlobalCellIteratorObservable.SetSelectionToCurrentPos();
        if (AS_DopeSheetObservable* channel = m_project ? m_project->GetDopeSheetNotifProxy() : nullptr)
            channel->NotifyTiming(this, AS_DopeSheetUpdateData::enNotifKind(25), AS_GlobalCellIteratorObservable);
    }
    if (drawing != m_currentDrawing)
        SetCurrentDrawing(drawing, AS_DrawingKey());
    CPersistentObjBase* object = GetDrawingObj();
    if (!object) {
        drawing->CreateDrawing();
        object = GetDrawingObj();
        // A drawing without art (cleared, or made by a numbered cell) gets
        // its art here: that is what the tool's step takes back, as it
        // takes back a drawing made in an empty cell.
        const AS_CellIterator& it = AS_GlobalCellIteratorObservable;
        auto* level = dynamic_cast<AS_DrawingLevelObj*>(it.GetCurrentLevelPtr());
        if (was && object && object == drawing->GetLoadedDrawingObj() && !it.GetCurrentPageElement() && level &&
            level->GetDrawing(drawing->GetDrawingId()) == drawing && it.GetDopeSheet() && m_project) {
            m_project->GetUndoRedoManager()->AddUndo(
                std::make_unique<MadeArtCommand>(m_project, it.GetDopeSheet()->GetDopeSheetId(), level->GetLevelId(),
                                                 drawing->GetDrawingId(), nullptr),
                Tr("Create Drawing"));
            was = false;
        }
    }
    if (made)
        UnloadDrawingObj(true);
    if (existed)
        *existed = was;
    return object;
}

void DT_DrawingToolManager::UnloadDrawingObj(bool undoable) const
{
    DT_SheetCommandFactory* factory = DT_SheetCommandFactory::_instance;
    if (!m_currentDrawing || !m_currentDrawing->GetLoadedDrawingObj() || !factory || !m_project)
        return;
    const AS_CellIterator& it = AS_GlobalCellIteratorObservable;
    const AS_DopeSheetId scene = it.GetDopeSheet() ? it.GetDopeSheet()->GetDopeSheetId() : AS_DopeSheetId(-1);
    std::unique_ptr<UT_Command> command = factory->MakeRemoveDrawingCommand(m_project, true, it, scene);
    if (!command)
        return;
    // The drawing this manager made last, still the current one: its
    // removal also gives back the cells and the number it took.
    const CreatedDrawing& created = s_created;
    if (created.manager == this && created.drawing == m_currentDrawing->GetDrawingId()) {
        auto* level = dynamic_cast<AS_DrawingLevelObj*>(it.GetCurrentLevelPtr());
        AS_CommonDrawingLevel* common = level ? level->GetCommon() : nullptr;
        if (level && common && level->GetLevelId() == created.level &&
            common->GetDrawing(created.drawing) == m_currentDrawing) {
            CreatedDrawingCommand::Before before;
            before.scene = created.scene;
            before.level = created.level;
            before.cells = created.cells;
            before.nextBefore = created.nextId;
            before.nextAfter = common->GetNextDrawingId();
            command = std::make_unique<CreatedDrawingCommand>(m_project, std::move(command), before, true);
        }
    }
    if (!undoable)
        s_created = CreatedDrawing();
    if (undoable) {
        m_project->GetUndoRedoManager()->AddUndo(std::move(command), Tr("Create Drawing"));
    } else {
        std::unique_ptr<UT_Command> inverse(command->Execute());
    }
}

bool DT_DrawingToolManager::IsLocked() const
{
    return m_currentDrawing && m_currentDrawing->IsDrawingLocked();
}

// ---------------------------------------------------------------- observers

void DT_DrawingToolManager::refreshCurrentDrawing()
{
    AS_CellIterator it(AS_GlobalCellIteratorObservable);
    AS_DopeSheetDrawingObj* drawing = it.GetDrawing();
    if (drawing != m_currentDrawing)
        SetCurrentDrawing(drawing, AS_DrawingKey());
    InitSelection();
    ChangeToolContext();
}

void DT_DrawingToolManager::OnUpdateCellIterator(const AS_CellIteratorObserverData& data)
{
    if (data.m_state == AS_CellIteratorObserverData::PageElementPicked) {
        DropShowStroke();
        updatePageMode();
        return;
    }
    if (m_toolInUse && data.m_state != AS_CellIteratorObserverData::SelectionChanged)
        return;
    DropShowStroke();
    AS_DopeSheetDrawingObj* drawing = AS_GlobalCellIteratorObservable.GetDrawing();
    if (drawing != m_currentDrawing)
        SetCurrentDrawing(drawing, AS_DrawingKey());
    ChangeToolContext();
}

void DT_DrawingToolManager::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data)
{
    const int kind = data.m_kind;
    if (kind == 6)
        return;
    refreshCurrentDrawing();
    ResetCurrentTool();
    switch (kind) {
    case 21:
        refreshCurrentDrawing();
        if (m_currentId == kSelect && m_currentTool) {
            RestoreSelection();
            m_currentTool->GetPenStyle();
        }
        break;
    case 23:
    case 15:
    case 16:
        InitSelection();
        ChangeToolContext();
        break;
    case 2:
    case 9:
    case 28:
    case 25:
    case 5:
        refreshCurrentDrawing();
        break;
    case 1:
    case 17:
        if (m_currentDrawing)
            SetCurrentDrawing(nullptr, AS_DrawingKey());
        InitSelection();
        ChangeToolContext();
        break;
    default:
        break;
    }
    DropShowStroke();
    InvalidateView();
}

void DT_DrawingToolManager::OnUpdatePenstyleEditor(const OB_PenStyleUpdateData& data)
{
    const CPenStyle* inForce = GR_GlobalPenStyleObservable().m_penInForce;
    const CPenStyle pen = inForce ? *inForce : CPenStyle();
    DT_ToolContext* context = m_currentTool ? m_currentTool->GetCurrentToolContext() : nullptr;
    if (context) {
        context->SetPenStyle(pen);
        m_currentTool->SetToolContext();
    }
    RestoreSelection();
    CDrawTool* text = GetTool(GetToolType(), kText);
    const bool textCurrent = text && m_currentTool == text;
    // Page elements in the selection take the element pen (flags 3 and 4).
    const bool pageElements = context && context->IsPageMode();
    if (m_currentTool && m_currentTool->SelectionExist() &&
        (data.flags[0] || (data.flags[1] && textCurrent) || (pageElements && (data.flags[2] || data.flags[3])))) {
        m_currentTool->SetPenStyle(pen, data);
        if (auto* drawing = dynamic_cast<GR_DrawingObj*>(GetDrawingObj()))
            drawing->UpdateModificationFlags();
        InvalidateView();
    } else {
        qCDebug(lcTools, "New style not applied");
    }
    if (textCurrent && data.flags[1])
        text->SetPenStyle(pen, data);
}

void DT_DrawingToolManager::OnUpdateElementStyleEditor(const OB_ElementStyleUpdateData& data)
{
    DT_ToolContext* context = m_currentTool ? m_currentTool->GetCurrentToolContext() : nullptr;
    if (!context || !m_currentTool->SelectionExist() || !context->IsPageMode())
        return;
    m_currentTool->SetElementStyle(
        GR_GlobalElementStyleObservable.GetCurrentStyle(GR_GlobalElementStyleObservable.GetCurrentType()), data);
    if (auto* drawing = dynamic_cast<GR_DrawingObj*>(GetDrawingObj()))
        drawing->UpdateModificationFlags();
    InvalidateView();
}

void DT_DrawingToolManager::OnPaletteStyleChange()
{
    VS_CanvasObjManager::Instance().MarkAllCanvasObjColorsDirty();
}

void DT_DrawingToolManager::OnColorChange(const UT_Id&)
{
    VS_CanvasObjManager::Instance().MarkAllCanvasObjColorsDirty();
}

void DT_DrawingToolManager::attachChangeListener()
{
    m_changeListener = std::make_unique<DrawingChangeListener>(this);
    if (auto* context = dynamic_cast<DT_VectorToolContext*>(GetToolContext(1)))
        context->DrawingAccess().AddListener(m_changeListener.get());
}

void DT_DrawingToolManager::detachChangeListener()
{
    if (!m_changeListener)
        return;
    if (auto* context = dynamic_cast<DT_VectorToolContext*>(GetToolContext(1)))
        context->DrawingAccess().RemoveListener(m_changeListener.get());
    m_changeListener.reset();
}

void DT_DrawingToolManager::DrawingIsAboutToBeChanged(const GR_VectorDrawingObj& drawing, const UT_Node& node,
                                                      const GR_DrawingAccess::GR_Listener::Event&)
{
    ResetOverridedToolIfNeeded();
    if (const auto* layerNode = dynamic_cast<const GR_LayerNode*>(&node)) {
        DT_ToolContext* context = GetCurrentToolContext();
        if (context && context->GetCanvas() && layerNode->GetLayer())
            VS_CanvasObjManager::Instance().RemoveCanvasObj(
                VS_CanvasObjIdFriend::CreateCanvasObjId(layerNode->GetLayer()->GetCanvasObjId()));
    }
    (void)drawing;
    ClearSelection(true);
    DropShowStroke();
    if (VZSAppCommandInterface* app = AppCommands())
        app->RefreshAllEditors(m_view);
}

// ---------------------------------------------------------------- undo capture

DT_DrawingUndoRedo& DT_DrawingToolManager::GetUndoRedo(GR_DrawingAccess& access)
{
    m_undoRedo->SetAccess(&access);
    return *m_undoRedo;
}

void DT_DrawingToolManager::StoreSelection(CPersistentStore& store)
{
    RestoreSelection();
    // The selection writes itself for the vector context (by position and path).
    if (DT_ToolContext* context = GetToolContext(1))
        m_selection->Store(*context, store);
    CDrawTool* tool = GetTool(GetToolType(), m_currentId);
    store << (tool != nullptr);
    if (tool) {
        store << static_cast<int32_t>(m_currentId);
        tool->StoreSelection(store);
    }
}

bool DT_DrawingToolManager::RestoreSelection(CPersistentStore& store)
{
    DT_ToolContext* context = GetToolContext(1);
    if (context)
        m_selection->Restore(*context, store);
    bool hasTool = false;
    store >> hasTool;
    bool result = true;
    if (hasTool) {
        int32_t id = 0;
        store >> id;
        CDrawTool* tool = GetTool(GetToolType(), id);
        if (id == m_currentId && tool)
            tool->RestoreSelection(store);
        else
            result = false;
    }
    if (context)
        m_selection->Backup(*context);
    return result;
}

// ---------------------------------------------------------------- drawing

void DT_DrawingToolManager::DropShowStroke()
{
    m_showStroke.reset();
}

bool DT_DrawingToolManager::DrawCurrentDrawing(CGraphicOps& ops)
{
    return m_currentTool ? m_currentTool->DrawCurrentDrawing(ops) : false;
}

void DT_DrawingToolManager::DrawDrawingOverlay(CGraphicOps& ops)
{
    if (!CurrentDrawingDrawnInWashMode())
        return;
    if (!m_showStroke) {
        m_showStroke = std::make_unique<DT_ShowStroke>();
        m_showStroke->Build(ops);
    }
    m_showStroke->Draw(ops, true, false);
}

void DT_DrawingToolManager::Draw(CGraphicOps& ops)
{
    if (VZSAppCommandInterface* app = AppCommands())
        if (app->InPlayback())
            return;
    if (auto* element = dynamic_cast<GR_PageElementObj*>(AS_GlobalCellIteratorObservable.GetCurrentPageElement()))
        if (GR_PageElementDrawingDecorator* decorator = GR_DrawingObjDecoratorFactory::GetDecorator(element))
            decorator->DrawOutline(ops, VS_RGBA(64, 128, 255, 255));
    if (m_currentTool) {
        RestoreSelection();
        m_currentTool->Draw(ops);
    }
    m_cursorManager.FlushNextErase();
    if (m_preview.shown) {
        GR_PageElementObj* element = nullptr;
        if (m_preview.onPageElements) {
            VS_Vector device;
            ops.WorldToDevice(VS_Vector(m_preview.point[0], m_preview.point[1], m_preview.point[2]), device);
            element = PickCurrentPageElement(UT_Point(int(device.x), int(device.y)), false, false);
        }
        if (!m_preview.onPageElements || element) {
            const VS_Matrix saved = ops.GetModelMatrix();
            VS_Matrix moved = saved;
            moved.Translate(m_preview.offset[0], m_preview.offset[1], 0.0f);
            ops.SetModelMatrix(moved);
            if (m_preview.selection)
                m_preview.selection->Draw(ops);
            ops.SetModelMatrix(saved);
        }
        if (element)
            if (GR_PageElementDrawingDecorator* decorator = GR_DrawingObjDecoratorFactory::GetDecorator(element)) {
                decorator->DrawOutline(ops, VS_RGBA(128, 255, 0, 255), 3.0f);
                decorator->DrawOutline(ops, VS_RGBA(128, 255, 0, 255), 1.0f);
            }
    }
}

// ---------------------------------------------------------------- page elements

GR_PageElementObj* DT_DrawingToolManager::PickCurrentPageElement(const UT_Point& point, bool wide, bool select)
{
    GR_PageObj* page = currentPage();
    DT_ToolContext* context = GetToolContext(1);
    CGraphicOps* ops = context ? context->GetGrOps() : nullptr;
    if (!page || !ops)
        return nullptr;
    const double tolerance = wide ? 30.0 : 1.0;
    GR_Point2d model;
    ops->DeviceToModel(point, model);
    GR_PageElementObj* hit = nullptr;
    for (const UT_Id& id : page->GetZOrder()) {
        GR_PageElementObj* element = page->GetPageElementByID(id);
        if (!element)
            continue;
        GR_Box2d box = element->GetWorldBBox();
        box.Enlarge(tolerance);
        if (box.IsContaining(model) && element->IsIntersecting(model, tolerance)) {
            hit = element;
            break;
        }
    }
    if (select) {
        page->SetCurrentPageElement(hit);
        AS_GlobalCellIteratorObservable.UpdateAllObserver(
            nullptr, AS_CellIteratorObserverData(AS_CellIteratorObserverData::PageElementPicked));
    }
    return hit;
}

std::vector<GR_StrokeData> DT_DrawingToolManager::GetAutoCloseRegionStrokes(const UT_Point& point)
{
    std::vector<GR_StrokeData> strokes;
    GR_PageElementObj* element = PickCurrentPageElement(point, true, true);
    if (!element)
        return strokes;
    const GR_PageElementStyle* style = element->GetStyle();
    if (!style)
        return strokes;
    for (const GR_BezierPath2d& contour : style->GetFrameCountour()) {
        GR_StrokeData data;
        data.GetPath() = contour * element->GetTransformation();
        strokes.push_back(data);
    }
    return strokes;
}

void DT_DrawingToolManager::createPageElement(int, const UT_String& label)
{
    AS_DopeSheetLevelObj* level = AS_GlobalCellIteratorObservable.GetCurrentLevelPtr();
    if (!level || level->GetLevelType() != AS_DopeSheetLevelType::kPage || !m_project || !s_makeCreatePageElementCommand)
        return;
    AS_DopeSheetDrawingObj* drawing = AS_GlobalCellIteratorObservable.GetDrawing();
    auto* page = drawing ? dynamic_cast<GR_PageObj*>(drawing->GetDrawingObj()) : nullptr;
    if (!page)
        return;
    const AS_CellIterator& it = AS_GlobalCellIteratorObservable;
    const AS_DopeSheetId scene = it.GetDopeSheet() ? it.GetDopeSheet()->GetDopeSheetId() : AS_DopeSheetId(-1);
    std::unique_ptr<UT_Command> command(
        s_makeCreatePageElementCommand(scene, GR_GlobalElementStyleObservable.GetCurrentStyle(GR_GlobalElementStyleObservable.GetCurrentType()), page, nullptr, this));
    if (command)
        m_project->GetUndoRedoManager()->ExecuteCommand(command.get(), label);
}

void DT_DrawingToolManager::OnCreatePanel()
{
    createPageElement(0, Tr("Add panel"));
}

void DT_DrawingToolManager::OnCreateBubble()
{
    createPageElement(1, Tr("Add Bubble"));
}

void DT_DrawingToolManager::OnUpdateCreatePanel(GUT_CmdUI* cmd)
{
    const AS_DopeSheetLevelObj* level = AS_GlobalCellIteratorObservable.GetCurrentLevelPtr();
    cmd->SetEnabled(level && level->GetLevelType() == AS_DopeSheetLevelType::kPage);
}

void DT_DrawingToolManager::OnUpdateCreateBubble(GUT_CmdUI* cmd)
{
    OnUpdateCreatePanel(cmd);
}
