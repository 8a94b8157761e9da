/*
 * Opening a capture puts a listener on the drawing access, the first event it hears creates the
 * command, and closing the capture deletes the listener, whose destructor seals the command and
 * hands it to the undo manager. The tool selection snapshot travels the same way, from start to
 * the listener and then to the command. One capture is open at a time: starting another ends the
 * one before.
 */
#include "views/undo/DT_UndoListener.h"

#include "core/base/UT_Logging.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/store/DB_MemFile.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "views/tools/DT_ToolContext.h"
#include "views/undo/DT_VectorDrawingCommand.h"


namespace {

AS_DopeSheetId CurrentSceneId()
{
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    CDopeSheetObj* scene = project ? project->GetCurrentDopeSheet() : nullptr;
    return scene ? scene->GetDopeSheetId() : AS_DopeSheetId(-1);
}

} // namespace

DT_UndoListener::DT_UndoListener(const UT_String& label, DT_DrawingToolManager* manager, UT_UndoRedoManager* undo,
                                 DB_MemFile* snapshot)
    : m_label(label), m_snapshot(snapshot), m_manager(manager), m_undo(undo)
{
}

DT_UndoListener::~DT_UndoListener()
{
    // EndCapture goes first because it can drop records, which decides whether the command is
    // empty.
    if (m_command) {
        m_command->EndCapture();
        if (m_command->IsEmpty() || !m_undo)
            delete m_command;
        else
            m_undo->AddUndo(m_command, m_label);
    }
    // Still set only when no event came, as the command takes the snapshot over.
    delete m_snapshot;
}

void DT_UndoListener::Notify(const GR_VectorDrawingObj& drawing, const UT_Node& node, const Event& event)
{
    if (!m_command) {
        m_command = new DT_VectorDrawingCommand(m_snapshot, CurrentSceneId(), true);
        m_command->SetFollowLayers(true);
        m_snapshot = nullptr;
    }
    m_command->AddEvent(drawing, node, event);
}

DT_DrawingUndoRedo::~DT_DrawingUndoRedo()
{
    if (m_listener) {
        if (m_access)
            m_access->RemoveListener(m_listener);
        delete m_listener;
    }
}

void DT_DrawingUndoRedo::start(const UT_String& label, DB_MemFile* snapshot)
{
    if (m_listener)
        EndUndo();
    DT_ToolContext* context = m_manager->GetCurrentToolContext();
    // Without a tool context the undo manager is null, and the listener then deletes its command
    // instead of filing it.
    UT_UndoRedoManager* undo = context ? context->GetUndoManager() : nullptr;
    m_listener = new DT_UndoListener(label, m_manager, undo, snapshot);
    if (m_access)
        m_access->AddListener(m_listener);
}

void DT_DrawingUndoRedo::BeginUndo(const UT_String& label)
{
    qCDebug(lcTools, "DT_DrawingToolManager::UndoRedo::BeginUndo %s", label.utf8().c_str());
    start(label, DT_VectorDrawingCommand::StoreCurrentToolSelection(*m_manager));
}

void DT_DrawingUndoRedo::BeginUndo(const UT_String& label, DB_MemFile* snapshot)
{
    start(label, snapshot);
}

void DT_DrawingUndoRedo::BeginUndo(const UT_String& label, GR_DrawingAccess& access)
{
    m_access = &access;
    BeginUndo(label);
}

void DT_DrawingUndoRedo::EndUndo()
{
    qCDebug(lcTools, "DT_DrawingToolManager::UndoRedo::EndUndo");
    if (!m_listener)
        return;
    if (m_access)
        m_access->RemoveListener(m_listener);
    DT_UndoListener* listener = m_listener;
    // Cleared before the delete, so IsCapturing is already false while the destructor files the
    // command.
    m_listener = nullptr;
    delete listener;
}

DT_DrawingUndoRedo& SafeUndoRedo(DT_ToolContext& context)
{
    // A context of another type makes this cast throw std::bad_cast.
    auto& vector = dynamic_cast<DT_VectorToolContext&>(context);
    return vector.GetManager()->GetUndoRedo(vector.GetCurrentDrawingAccess());
}
