/*
 * Keeps the current flags of two linked managers opposite and provides the do-nothing defaults
 * that concrete managers override. Changes of the flag go through SetCurrentToolManager, which
 * sets this side and then lets keepOneCurrent adjust the twin. Linking alone changes no flag: two
 * new managers both start as current until one of them is set.
 */
#include "views/tools/DT_ToolManager.h"

#include "app/editors/VZSAppCommandInterface.h"
#include "gui/commands/GUT_CmdUI.h"

DT_ToolManager::DT_ToolManager(const char* name)
{
    setObjectName(QString::fromUtf8(name));
    keepOneCurrent();
}

DT_ToolManager::~DT_ToolManager()
{
    // Only a twin that links back is promoted. Its pointer is reset by hand because QPointer
    // clears itself only in the QObject destructor, after this body; with the link gone, the
    // twin's walk ends at once.
    if (m_twin && m_twin->m_twin == this) {
        m_twin->m_twin = nullptr;
        m_twin->m_current = true;
        m_twin->keepOneCurrent();
    }
}

void DT_ToolManager::SetTwinToolManager(VZS_ToolManager* twin)
{
    // A null argument or a failed cast gives null, which also removes an existing link.
    m_twin = dynamic_cast<DT_ToolManager*>(twin);
}

void DT_ToolManager::SetCurrentToolManager(bool current)
{
    m_current = current;
    keepOneCurrent();
}

void DT_ToolManager::keepOneCurrent()
{
    // With a linked pair the walk stops after one inversion; a twin linked
    // to a third manager carries the walk on. It never comes back to this
    // manager, so one-sided rings of links end too.
    DT_ToolManager* manager = this;
    // Example with A and B linked both ways and both true: A.SetCurrentToolManager(true) finds B
    // equal and turns it false, then stops because B's twin is A. If the flags already differ,
    // nothing changes.
    while (manager->m_twin && manager->m_twin.data() != this &&
           manager->m_twin->m_current == manager->m_current) {
        manager->m_twin->m_current = !manager->m_twin->m_current;
        manager = manager->m_twin;
    }
}

CCanvasViewInterface* DT_ToolManager::GetCanvasViewWithFocus()
{
    VZSAppCommandInterface* app = VZSAppCommandInterface::_instance;
    return app ? app->CanvasWndWithFocus() : nullptr;
}

void DT_ToolManager::HandlerProximity(ProximityMessage, PointerTypeMessage) {}
void DT_ToolManager::OnCursorMove(const UT_Point&, PL_Window&) {}
void DT_ToolManager::OnCursorLeave(PL_Window&) {}

// Each action comes with an update slot that greys out its command. A manager that overrides only
// the action leaves the command disabled, so override the two together.
void DT_ToolManager::cut() {}
void DT_ToolManager::updateCut(GUT_CmdUI* cmd) { cmd->SetEnabled(false); }
void DT_ToolManager::copy() {}
void DT_ToolManager::updateCopy(GUT_CmdUI* cmd) { cmd->SetEnabled(false); }
void DT_ToolManager::paste() {}
void DT_ToolManager::updatePaste(GUT_CmdUI* cmd) { cmd->SetEnabled(false); }
void DT_ToolManager::OnEditPasteSpecial(UT_Dialog*) {}
void DT_ToolManager::OnUpdateEditPasteSpecial(GUT_CmdUI* cmd) { cmd->SetEnabled(false); }
void DT_ToolManager::OnClear() {}
void DT_ToolManager::OnUpdateClear(GUT_CmdUI* cmd) { cmd->SetEnabled(false); }
void DT_ToolManager::selectAll() {}
void DT_ToolManager::updateSelectAll(GUT_CmdUI* cmd) { cmd->SetEnabled(false); }
void DT_ToolManager::deselect() {}
void DT_ToolManager::updateDeselect(GUT_CmdUI* cmd) { cmd->SetEnabled(false); }
