// The application's onion skin and automatic light table (the state the
// renderers read through the render gateway), their commands with menu
// twins, the drawing counts, and three toggles of stored preferences:
// outline on selection, outline on onion skin, snap to the last key frame.
#include "app/shell/MainApplication.h"

#include "app/document/VZSDocument.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_MessageHandler.h"
#include "gui/commands/GUT_CmdUI.h"

namespace {

// The caption names what a click would do, not the present state: TurnText(true, "Onion Skin")
// uses the "Turn Off" format. The name is translated here at call time, so callers pass a literal
// marked with QT_TR_NOOP, which makes it known to the translation tools but leaves it untranslated
// until this call.
UT_String TurnText(bool on, const char* name)
{
    const UT_String format(on ? MainApplication::tr("Turn Off %S") : MainApplication::tr("Turn On %S"));
    return UT_FormatMessage(format.c_str(), UT_String(MainApplication::tr(name)).c_str());
}

} // namespace

namespace {

// The onion views: the drawing and the camera view, each only while a
// window shows it.
void RepaintOnionViews(const MainApplication& app)
{
    // An environment may be null, have no host window or have no canvas yet. Such a view is
    // skipped without affecting the other one, so callers need to check for a document and nothing
    // more.
    for (VZSEditorEnvironmentInterface* env : {app.DrawingEnvironment(), app.CameraEnvironment()})
        if (env && env->GetHost())
            if (CCanvasViewInterface* view = env->GetCanvasView())
                view->InvalidateCanvas();
}

// The counts do not change under a drawing gesture.
bool CurrentDrawingToolInUse(const MainApplication& app)
{
    // The cast gives null both when there is no current manager and when the current one is not a
    // drawing manager. Either case counts as no drawing gesture.
    auto* drawing = dynamic_cast<DT_DrawingToolManagerInterface*>(app.GetCurrentToolManager());
    return drawing != nullptr && drawing->ToolInUse();
}

} // namespace

// Overwrites the live switch and both counts with the stored ones. A flip made by OnTurnOnOffOnion
// survives this, because that command writes the switch back to the same preference; a count set
// through SetCount does not.
void MainApplication::UpdateOnionSkinSettings()
{
    PR_PrefsRend* prefs = PR_PrefsRend::GetInstance();
    m_onionSkinOn = prefs->m_onionSkinEnabled != 0;
    m_onionPrevious = prefs->OnionSkinPrev();
    m_onionNext = prefs->OnionSkinNext();
    if (GetWorkingDoc() && m_onionSkinOn && !CurrentDrawingToolInUse(*this))
        RepaintOnionViews(*this);
    // What the libraries above do with it.
    VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    // The component and its callback are both optional. The call is made after the members hold
    // their new values, and it does not depend on a document or on the repaint above.
    if (factory.onionSkin && factory.onionSkin->update)
        factory.onionSkin->update();
}

void MainApplication::OnTurnOnOffOnion()
{
    // The switch and its preference change even without a document; just the repaint needs one.
    m_onionSkinOn = !m_onionSkinOn;
    if (GetWorkingDoc())
        RepaintOnionViews(*this);
    // Stored at exit, so the next run starts the same way.
    PR_PrefsRend::GetInstance()->m_onionSkinEnabled = m_onionSkinOn ? 1 : 0;
}

void MainApplication::OnUpdateTurnOnOffOnion(GUT_CmdUI* cmd)
{
    if (!cmd)
        return;
    // Without a document the caption falls back to the "Turn On" wording, whatever m_onionSkinOn
    // holds.
    if (!GetWorkingDoc()) {
        cmd->SetEnabled(false);
        cmd->SetText(TurnText(false, QT_TR_NOOP("Onion Skin")));
        return;
    }
    cmd->SetEnabled(true);
    cmd->SetCheck(m_onionSkinOn, false);
    cmd->SetText(TurnText(m_onionSkinOn, QT_TR_NOOP("Onion Skin")));
}

void MainApplication::OnTurnOnOffOnionMenu()
{
    OnTurnOnOffOnion();
}

void MainApplication::OnUpdateTurnOnOffOnionMenu(GUT_CmdUI* cmd)
{
    // The shared validator has to run first: it sets the check mark from the state, which the next
    // step clears. The menu twin thus shows the state through its wording alone.
    OnUpdateTurnOnOffOnion(cmd);
    if (cmd)
        cmd->SetCheck(false);
}

void MainApplication::OnAutoLightTable()
{
    m_autoLightTable = !m_autoLightTable;
    // Only the drawing view shows the light table.
    VZSEditorEnvironmentInterface* env = DrawingEnvironment();
    if (GetWorkingDoc() && env && env->GetHost())
        if (CCanvasViewInterface* view = env->GetCanvasView())
            view->InvalidateCanvas();
}

void MainApplication::OnUpdateAutoLightTable(GUT_CmdUI* cmd)
{
    if (!cmd)
        return;
    // Unlike the onion skin's validator, this one leaves the caption as it stands when no document
    // is open.
    if (!GetWorkingDoc()) {
        cmd->SetEnabled(false);
        return;
    }
    cmd->SetEnabled(true);
    cmd->SetCheck(m_autoLightTable, false);
    cmd->SetText(TurnText(m_autoLightTable, QT_TR_NOOP("&Auto LightTable")));
}

void MainApplication::OnAutoLightTableMenu()
{
    OnAutoLightTable();
}

void MainApplication::OnUpdateAutoLightTableMenu(GUT_CmdUI* cmd)
{
    // Same order as in OnUpdateTurnOnOffOnionMenu: the check mark set here is cleared afterwards.
    OnUpdateAutoLightTable(cmd);
    if (cmd)
        cmd->SetCheck(false);
}

// ---------------------------------------------------------------- drawing counts

namespace {

// Sets one count (a cycle passes value -1: the next count modulo 4). The
// counts last until the onion skin is next reloaded from the preferences.
void SetCount(MainApplication& app, int& member, int value)
{
    // The count comes in by reference, so this one guard serves the previous and the next drawings
    // alike. Without a document or during a gesture the count stays as it was and nothing is
    // repainted.
    if (!app.GetWorkingDoc() || CurrentDrawingToolInUse(app))
        return;
    // A cycle runs 0, 1, 2, 3 and back: from 3 it gives (3 + 1) % 4 = 0. Other values are stored
    // unchecked, so callers must stay within 0 to 3.
    member = value < 0 ? (member + 1) % 4 : value;
    RepaintOnionViews(app);
}

// The four entries of a group behave like radio buttons, each comparing the count with its own
// value: with a count of 2, just the "Two" entry is checked. The mark remains while the onion skin
// is off, when the entry is merely disabled.
void UpdateCount(const MainApplication& app, GUT_CmdUI* cmd, bool onionOn, int member, int value)
{
    if (!cmd)
        return;
    cmd->SetEnabled(app.GetWorkingDoc() != nullptr && onionOn);
    cmd->SetCheck(member == value);
}

} // namespace

void MainApplication::OnPreviousDrawingNone() { SetCount(*this, m_onionPrevious, 0); }
void MainApplication::OnPreviousDrawingOne() { SetCount(*this, m_onionPrevious, 1); }
void MainApplication::OnPreviousDrawingTwo() { SetCount(*this, m_onionPrevious, 2); }
void MainApplication::OnPreviousDrawingThree() { SetCount(*this, m_onionPrevious, 3); }
void MainApplication::OnNextDrawingNone() { SetCount(*this, m_onionNext, 0); }
void MainApplication::OnNextDrawingOne() { SetCount(*this, m_onionNext, 1); }
void MainApplication::OnNextDrawingTwo() { SetCount(*this, m_onionNext, 2); }
void MainApplication::OnNextDrawingThree() { SetCount(*this, m_onionNext, 3); }
void MainApplication::OnPreviousDrawingCycle() { SetCount(*this, m_onionPrevious, -1); }
void MainApplication::OnNextDrawingCycle() { SetCount(*this, m_onionNext, -1); }

void MainApplication::OnUpdatePreviousDrawingNone(GUT_CmdUI* cmd)
{
    UpdateCount(*this, cmd, m_onionSkinOn, m_onionPrevious, 0);
}
void MainApplication::OnUpdatePreviousDrawingOne(GUT_CmdUI* cmd)
{
    UpdateCount(*this, cmd, m_onionSkinOn, m_onionPrevious, 1);
}
void MainApplication::OnUpdatePreviousDrawingTwo(GUT_CmdUI* cmd)
{
    UpdateCount(*this, cmd, m_onionSkinOn, m_onionPrevious, 2);
}
void MainApplication::OnUpdatePreviousDrawingThree(GUT_CmdUI* cmd)
{
    UpdateCount(*this, cmd, m_onionSkinOn, m_onionPrevious, 3);
}
void MainApplication::OnUpdateNextDrawingNone(GUT_CmdUI* cmd)
{
    UpdateCount(*this, cmd, m_onionSkinOn, m_onionNext, 0);
}
void MainApplication::OnUpdateNextDrawingOne(GUT_CmdUI* cmd)
{
    UpdateCount(*this, cmd, m_onionSkinOn, m_onionNext, 1);
}
void MainApplication::OnUpdateNextDrawingTwo(GUT_CmdUI* cmd)
{
    UpdateCount(*this, cmd, m_onionSkinOn, m_onionNext, 2);
}
void MainApplication::OnUpdateNextDrawingThree(GUT_CmdUI* cmd)
{
    UpdateCount(*this, cmd, m_onionSkinOn, m_onionNext, 3);
}

void MainApplication::OnUpdatePreviousDrawingCycle(GUT_CmdUI* cmd)
{
    if (!cmd)
        return;
    // A cycle has no value of its own to compare with, so it carries no check mark. The gesture
    // test matches the one in SetCount.
    cmd->SetEnabled(GetWorkingDoc() && m_onionSkinOn && !CurrentDrawingToolInUse(*this));
    cmd->SetCheck(false);
}

void MainApplication::OnUpdateNextDrawingCycle(GUT_CmdUI* cmd)
{
    // Nothing in that validator depends on which count is cycled, so it serves both.
    OnUpdatePreviousDrawingCycle(cmd);
}

// ---------------------------------------------------------------- stored toggles

void MainApplication::OnShowOutlineOnSelection()
{
    // These toggles live in the shared preferences object and have no copy in the application.
    // Their validators read the same fields back, so the menu follows a change made elsewhere too.
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    prefs->m_outlineOnSelection = !prefs->m_outlineOnSelection;
}

void MainApplication::OnUpdateShowOutlineOnSelection(GUT_CmdUI* cmd)
{
    if (!cmd)
        return;
    cmd->SetEnabled(GetWorkingDoc() != nullptr);
    cmd->SetCheck(PR_Preferences::GetInstance()->m_outlineOnSelection);
}

void MainApplication::OnShowOutlineOnOnionSkin()
{
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    prefs->m_outlineOnOnionSkin = !prefs->m_outlineOnOnionSkin;
    // The preference flips with or without a document; the repaint makes the onion views pick up
    // the new drawing style.
    if (GetWorkingDoc())
        RepaintOnionViews(*this);
}

void MainApplication::OnUpdateShowOutlineOnOnionSkin(GUT_CmdUI* cmd)
{
    if (!cmd)
        return;
    cmd->SetEnabled(GetWorkingDoc() != nullptr);
    cmd->SetCheck(PR_Preferences::GetInstance()->m_outlineOnOnionSkin);
}

void MainApplication::OnSnapLastKeyFrame()
{
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    prefs->m_shouldSnapLastFrame = !prefs->m_shouldSnapLastFrame;
}

void MainApplication::OnUpdateSnapLastKeyFrame(GUT_CmdUI* cmd)
{
    if (!cmd)
        return;
    cmd->SetEnabled(GetWorkingDoc() != nullptr);
    cmd->SetCheck(PR_Preferences::GetInstance()->m_shouldSnapLastFrame);
}
