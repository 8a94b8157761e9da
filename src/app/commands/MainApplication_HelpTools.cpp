// The application's remaining commands: the help documents and web pages,
// context help, the zoom and hand tools acting on the drawing and the camera
// view at once, the colour picker's hand-over to the current pen style, and
// the animation-settings, preferences and about dialogs.
#include "app/shell/MainApplication.h"
#include "app/shell/VZSApplication.h"

#include "app/about/SU_AboutDlg.h"
#include "app/commands/VZS_ExternFile.h"
#include "app/document/VZSDocument.h"
#include "app/preferences/PR_AnimationSettingsUI.h"
#include "app/preferences/PR_PreferencesDlg.h"
#include "app/shell/MainMainWindow.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/geometry/CM_Rgba.h"
#include "core/geometry/UT_TimeUnits.h"
#include "core/settings/GUT_ConfigGUI.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"
#include "document/colour/CM_PaletteList.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/commands/GUT_CmdUI.h"
#include "vector/graphics/CPenStyle.h"

#include <QDir>
#include <QWhatsThis>

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

// Lets the preferences and about commands refuse to stack a second dialog on one that is already
// up. Qt gives null for both questions when nothing modal and no popup is active.
bool ModalOrPopupOpen()
{
    return QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr;
}

// Null both without a working document and when the document has no animation set, so callers need
// one test for the two cases.
CAnimationSetObj* ProjectOf(const MainApplication& app)
{
    VZSDocument* doc = app.GetWorkingDoc();
    return doc ? doc->GetAnimationSet() : nullptr;
}

// A help resource of the bundle, opened by the desktop when it is there; a
// missing one opens nothing. Its command is disabled while it is missing, so
// that no item the user can choose does nothing.
bool HelpResourceShipped(const UT_String& name)
{
    // Turned away before the lookup, so a help document left empty in the configuration counts as
    // missing.
    if (name.empty())
        return false;
    const UT_String path = RM_CoreResource::RM_GetResourcePath(name);
    return !path.empty() && PL_FileSpec(path).IsFile();
}

// Tests again although the update handlers did, because the file can disappear after the menu was
// last updated.
void OpenHelpResource(const UT_String& name)
{
    if (!HelpResourceShipped(name))
        return;
    VZS_ExternFile::OpenExternFile(RM_CoreResource::RM_GetResourcePath(name));
}

// QDir::filePath joins folder and name without looking at the disk, so a path comes back even when
// the video is absent. The command and its update handler both take the path from here and so
// agree on the file.
UT_String QuickStartVideo()
{
    const QString folder = RM_CoreResource::RM_GetResourceFolderPath().ToQString();
    return UT_String(QDir(folder).filePath(QStringLiteral("help/QuickStartVideo.mov")));
}

// Asks the configuration on each call and keeps nothing, so a changed help document name takes
// effect at the next use.
UT_String GuiString(GUT_ConfigGUI::StringConfig_t key)
{
    return UT_Config<GUT_ConfigGUI>::GetConfig(key);
}

// Null without a drawing environment or without its manager; the callers test the result before
// using it.
DT_DrawingToolManagerInterface* DrawingTools(const MainApplication& app)
{
    VZSEditorEnvironmentInterface* env = app.DrawingEnvironment();
    return env ? env->GetDrawingToolManager() : nullptr;
}

// The camera view's counterpart of DrawingTools, null under the same conditions. The zoom and hand
// commands work with either manager missing.
SP_ScenePlanningToolManagerInterface* SceneTools(const MainApplication& app)
{
    VZSEditorEnvironmentInterface* env = app.CameraEnvironment();
    return env ? env->GetScenePlanningToolManager() : nullptr;
}

// The scene tools' zoom and hand tools.
constexpr int kSceneZoomTool = 9;
// Tool ids belong to their manager: the hand is 8 here but 1 among the drawing tools, so an id
// from one manager must not be compared with the other's constants.
constexpr int kSceneGrabberTool = 8;
// The drawing tools' zoom and hand tools.
constexpr int kDrawingZoomTool = 24;
constexpr int kDrawingGrabberTool = 1;

} // namespace

// ---------------------------------------------------------------- help

void MainApplication::OnHelp()
{
    OpenHelpResource(GuiString(GUT_ConfigGUI::HelpDocument));
}

// The configuration key must stay the same as in OnUpdateHelpPDF, otherwise the command would be
// enabled for one document and open another.
void MainApplication::OnHelpPDF()
{
    OpenHelpResource(GuiString(GUT_ConfigGUI::SecondHelpDocument));
}

// The path is written out again in OnUpdateGettingStarted; change both together.
void MainApplication::OnGettingStarted()
{
    OpenHelpResource(UT_String("English.lproj/help/Varevo5_getting_started.pdf"));
}

void MainApplication::OnMoreClipArtPage()
{
    OpenHelpResource(UT_String("MoreClipArt/more_clips.html"));
}

void MainApplication::ShowQuickStartVideo()
{
    // Not tested first: a missing video is reported by the opening.
    VZS_ExternFile::OpenExternFile(QuickStartVideo());
}

void MainApplication::OnUpdateHelp(GUT_CmdUI* cmd)
{
    if (cmd)
        cmd->SetEnabled(HelpResourceShipped(GuiString(GUT_ConfigGUI::HelpDocument)));
}

void MainApplication::OnUpdateHelpPDF(GUT_CmdUI* cmd)
{
    if (cmd)
        cmd->SetEnabled(HelpResourceShipped(GuiString(GUT_ConfigGUI::SecondHelpDocument)));
}

void MainApplication::OnUpdateGettingStarted(GUT_CmdUI* cmd)
{
    if (cmd)
        cmd->SetEnabled(HelpResourceShipped(UT_String("English.lproj/help/Varevo5_getting_started.pdf")));
}

void MainApplication::OnUpdateMoreClipArtPage(GUT_CmdUI* cmd)
{
    if (cmd)
        cmd->SetEnabled(HelpResourceShipped(UT_String("MoreClipArt/more_clips.html")));
}

// Checks the path itself instead of going through HelpResourceShipped, since the video is opened
// by that path and not by resource name.
void MainApplication::UpdateShowQuickStartVideo(GUT_CmdUI* cmd)
{
    if (cmd)
        cmd->SetEnabled(PL_FileSpec(QuickStartVideo()).IsFile());
}

// The address goes through tr, so a translation can lead to a page in its own language.
void MainApplication::OnProductHomePage()
{
    ShowURL(UT_String(tr("https://www.vorlzask.example/studio/")), false);
}

void MainApplication::OnContextHelp()
{
    // The focus comes back here when the help popup goes (eventFilter).
    SetCachedFocusOwner(focusWidget());
    // Entered last: this mode changes what the next click does, so the focus owner has to be noted
    // beforehand.
    QWhatsThis::enterWhatsThisMode();
}

// ---------------------------------------------------------------- view tools

namespace {

// The drawing tools' manager current again when it was, else the scene
// tools' manager.
void RestoreCurrentManager(DT_DrawingToolManagerInterface* drawing, SP_ScenePlanningToolManagerInterface* scene,
                           bool drawingWasCurrent)
{
    // When the drawing manager was not current and there is no scene manager, neither branch runs
    // and the managers stay as the tool commands left them.
    if (drawing && drawingWasCurrent)
        drawing->SetCurrentToolManager(true);
    else if (scene)
        scene->SetCurrentToolManager(true);
}

} // namespace

void MainApplication::OnZoomTool()
{
    DT_DrawingToolManagerInterface* drawing = DrawingTools(*this);
    SP_ScenePlanningToolManagerInterface* scene = SceneTools(*this);
    // Each manager's own command makes it current; the current one stays.
    const bool drawingWasCurrent = drawing && drawing->IsCurrentToolManager();
    if (drawing)
        drawing->OnZoomTool();
    if (scene)
        scene->OnSceneZoomTool();
    // With both managers present the scene command ran last and left the camera view current; this
    // hands the place back when the drawing view held it before.
    RestoreCurrentManager(drawing, scene, drawingWasCurrent);
}

void MainApplication::OnGrabberTool()
{
    // Tested here as well as in OnUpdateGrabberTool, so the setting also holds when the command is
    // called without an update first. The zoom tool has no such setting.
    if (!UT_Config<UT_ConfigCore>::GetConfig(UT_ConfigCore::kBool37_GrabberTool))
        return;
    DT_DrawingToolManagerInterface* drawing = DrawingTools(*this);
    SP_ScenePlanningToolManagerInterface* scene = SceneTools(*this);
    // Read before the tool commands run, because the drawing manager's own command makes it
    // current and the answer would then be lost.
    const bool drawingWasCurrent = drawing && drawing->IsCurrentToolManager();
    if (drawing)
        drawing->OnGrabberTool();
    if (scene)
        scene->OnSceneGrabberTool();
    RestoreCurrentManager(drawing, scene, drawingWasCurrent);
}

namespace {

// Either manager's answer: enabled when one is, checked when one is.
void UpdateTwinTool(GUT_CmdUI* cmd, DT_DrawingToolManagerInterface* drawing,
                    SP_ScenePlanningToolManagerInterface* scene, bool zoom)
{
    // A record for each manager keeps the second answer from overwriting the first, which would
    // happen if both wrote to cmd.
    GUT_CmdUI drawingRecord;
    GUT_CmdUI sceneRecord;
    if (drawing) {
        // Preset to enabled, so a handler that leaves the state alone counts as agreeing.
        drawingRecord.SetEnabled(true);
        if (zoom)
            drawing->OnUpdateZoomTool(&drawingRecord);
        else
            drawing->OnUpdateGrabberTool(&drawingRecord);
    }
    if (scene) {
        sceneRecord.SetEnabled(true);
        if (zoom)
            scene->OnUpdateSceneZoomTool(&sceneRecord);
        else
            scene->OnUpdateSceneGrabberTool(&sceneRecord);
    }
    // The two states are joined independently: a drawing record that is enabled but unchecked and
    // a scene record that is disabled but checked give a command both enabled and checked.
    cmd->SetEnabled(drawingRecord.IsEnabled() || sceneRecord.IsEnabled());
    cmd->SetCheck(drawingRecord.IsChecked() || sceneRecord.IsChecked());
}

} // namespace

void MainApplication::OnUpdateZoomTool(GUT_CmdUI* cmd)
{
    if (cmd)
        UpdateTwinTool(cmd, DrawingTools(*this), SceneTools(*this), true);
}

void MainApplication::OnUpdateGrabberTool(GUT_CmdUI* cmd)
{
    if (!cmd)
        return;
    if (!UT_Config<UT_ConfigCore>::GetConfig(UT_ConfigCore::kBool37_GrabberTool)) {
        // Neither manager is asked when the setting is off, and the check mark is left untouched.
        cmd->SetEnabled(false);
        return;
    }
    UpdateTwinTool(cmd, DrawingTools(*this), SceneTools(*this), false);
}

void MainApplication::OnCycleZoom()
{
    // The drawing manager decides the next tool, so without it nothing cycles, even if the camera
    // view has its tools.
    DT_DrawingToolManagerInterface* drawing = DrawingTools(*this);
    if (!drawing)
        return;
    // Must be read before the drawing manager is made current below; afterwards it would be true
    // even when the user came from the camera view.
    const bool drawingWasCurrent = drawing->IsCurrentToolManager();
    SP_ScenePlanningToolManagerInterface* scene = SceneTools(*this);
    // From the camera view's zoom or hand, the drawing view's manager cycles
    // first and the camera view follows it.
    if (scene && (scene->GetCurrentToolID() == kSceneZoomTool || scene->GetCurrentToolID() == kSceneGrabberTool))
        drawing->SetCurrentToolManager(true);
    drawing->OnCycleZoom();
    if (!scene)
        return;
    // The camera view copies the tool the cycle arrived at: 24 selects its zoom, 1 its hand, and
    // another id leaves its tool alone.
    if (drawing->GetDrawingToolID() == kDrawingZoomTool)
        scene->OnSceneZoomTool();
    else if (drawing->GetDrawingToolID() == kDrawingGrabberTool)
        scene->OnSceneGrabberTool();
    // Starting from the camera view's hand (8), drawingWasCurrent is false. The drawing manager is
    // made current and cycles, say to 24; the scene takes its zoom tool, and this call makes the
    // camera view current again.
    RestoreCurrentManager(drawing, scene, drawingWasCurrent);
}

// ---------------------------------------------------------------- colour

void MainApplication::ChangeCurrentColor(const CM_Rgba& colour)
{
    CAnimationSetObj* project = ProjectOf(*this);
    CDopeSheetObj* scene = project ? project->GetCurrentDopeSheet() : nullptr;
    CM_PaletteList* palettes = project ? project->GetCurrentPaletteList() : nullptr;
    if (!scene || !palettes)
        return;
    // Looks the colour up in the scene's palettes and may add it, which changes the project. The
    // first id returned is the one the pen takes.
    const std::vector<CM_ColorId_t> ids = palettes->GetOrAddColor(scene->GetDopeSheetId(), colour);
    GR_PenStyleObservable& pens = GR_GlobalPenStyleObservable();
    // A pen that already has this id is left alone, so observers hear nothing when the colour does
    // not change.
    if (ids.empty() || !pens.m_penInForce || pens.m_penInForce->GetColorID() == ids.front())
        return;
    // Set before the notice goes out, so an observer that reads the pen finds the new colour.
    pens.m_penInForce->SetColorID(ids.front());
    OB_PenStyleUpdateData data;
    data.kind = OB_PenStyleUpdateData::PenColourChanged;
    // These settings travel with the notice to its observers; GiveDrawingColourIfNone sends the
    // same notice with all four flags false.
    data.flags[0] = UT_Config<UT_ConfigCore>::GetConfig(UT_ConfigCore::kBool31_ColorChangeApplyFlag1);
    data.flags[1] = UT_Config<UT_ConfigCore>::GetConfig(UT_ConfigCore::kBool32_ColorChangeApplyFlag2);
    data.flags[2] = UT_Config<GUT_ConfigGUI>::GetConfig(GUT_ConfigGUI::ColorChangeApplyFlag3);
    data.flags[3] = UT_Config<GUT_ConfigGUI>::GetConfig(GUT_ConfigGUI::ColorChangeApplyFlag4);
    data.value1 = 0;
    data.value2 = 1;
    pens.UpdateAllObserver(nullptr, data);
}

// A pen of "NoColor" draws its lines in that colour's red but leaves every
// region it closes unpainted: brush strokes, paint and text would not show.
// The colour every palette list resolves stands in until a colour panel
// makes its own choice; no palette colour is added, so the project stays
// unchanged.
void MainApplication::GiveDrawingColourIfNone()
{
    GR_PenStyleObservable& pens = GR_GlobalPenStyleObservable();
    // A pen with a colour of its own passes through unchanged, so the call can be repeated without
    // overriding a choice.
    if (!pens.m_penInForce || pens.m_penInForce->GetColorID() != kCM_NoColorId)
        return;
    pens.m_penInForce->SetColorID(kCM_DefaultColorId);
    OB_PenStyleUpdateData data;
    data.kind = OB_PenStyleUpdateData::PenColourChanged;
    // Nothing selected takes the colour.
    std::fill(std::begin(data.flags), std::end(data.flags), false);
    data.value1 = 0;
    data.value2 = 1;
    pens.UpdateAllObserver(nullptr, data);
}

// ---------------------------------------------------------------- settings dialogs

void MainApplication::OnShowAnimProperties()
{
    VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    CAnimationSetObj* project = ProjectOf(*this);
    int rate = 0, width = 0, height = 0;
    // The values come from the open project or, without one, from the factory's hook, which fills
    // the three by reference. If the hook is absent or returns false, no dialog opens.
    if (project) {
        rate = project->GetFrameRate();
        width = project->GetCameraWidth();
        height = project->GetCameraHeight();
    } else if (!factory.projectSettings || !factory.projectSettings->animationProperties ||
               !factory.projectSettings->animationProperties(rate, width, height)) {
        return;
    }
    PR_AnimationSettingsUI dialog(PR_Preferences::GetInstance(), static_cast<QWidget*>(MainWindow()));
    dialog.SetFrameRate(rate);
    dialog.SetCameraHeight(height);
    dialog.SetCameraWidth(width);
    if (dialog.Exec() != 1)
        return;
    const int newRate = dialog.GetFrameRate(), newWidth = dialog.GetCameraWidth(),
              newHeight = dialog.GetCameraHeight();
    // Accepted as it was: no undo step.
    if (newRate == rate && newWidth == width && newHeight == height)
        return;
    const QString label = tr("Change Animation Properties");
    if (!project) {
        // Without a project the change goes out through the hook, together with the undo label.
        if (factory.projectSettings->changeAnimationProperties)
            factory.projectSettings->changeAnimationProperties(newRate, newWidth, newHeight, label);
        return;
    }
    // With a project the change is made as a command run by its undo manager. If the manager, the
    // factory entry or the command itself is missing, the accepted values are not applied.
    UT_UndoRedoManager* undo = project->GetUndoRedoManager();
    if (!undo || !factory.animationPropertiesCommand || !factory.animationPropertiesCommand->create)
        return;
    std::unique_ptr<UT_Command> command(factory.animationPropertiesCommand->create(project, newRate, newWidth, newHeight));
    if (command)
        undo->ExecuteCommand(command.get(), UT_String(label));
}

void MainApplication::OnUpdateShowAnimProperties(GUT_CmdUI* cmd)
{
    if (!cmd)
        return;
    const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    // Filled by the hook and then dropped; its return value is what counts. The condition matches
    // the one under which OnShowAnimProperties opens its dialog.
    int rate = 0, width = 0, height = 0;
    cmd->SetEnabled(ProjectOf(*this) != nullptr ||
                    (factory.projectSettings && factory.projectSettings->animationProperties &&
                     factory.projectSettings->animationProperties(rate, width, height)));
}

void MainApplication::OnShowPreferences()
{
    if (!UT_Config<UT_ConfigCore>::GetConfig(UT_ConfigCore::kBool33_PreferencesCommand) || ModalOrPopupOpen())
        return;
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    auto dialog = std::make_unique<PR_PreferencesDlg>(prefs, &m_accelerators, static_cast<QWidget*>(MainWindow()));
    // The floating property tabs stay out of the way while the dialog runs.
    QWidget* tabs = m_propertyTabs ? m_propertyTabs->widget() : nullptr;
    // Remembered so that tabs that were already hidden are not brought up when the dialog closes.
    const bool hideTabs = tabs && tabs->isVisible();
    if (hideTabs)
        tabs->hide();
    // Taken before the dialog runs, since the dialog works on this same preferences object and the
    // old folder could not be read from it afterwards.
    const QString previousFolder = prefs->m_globalTemplatePath.GetFilePath().ToQString();
    if (dialog->Exec() == 1) {
        // Any stored unit other than feet and frames is treated as plain frames.
        UT_TimeUnits::GetInstance()->SetNumberingSystem(prefs->m_timeMeasurementUnit == UT_TimeUnits::eFeetAndFrames
                                                            ? UT_TimeUnits::eFeetAndFrames
                                                            : UT_TimeUnits::eFrames);
        VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
        CAnimationSetObj* project = ProjectOf(*this);
        // A document can be open without a project here, in which case the factory's hook reports
        // it.
        const bool documentOpen = project || (factory.workingDocument && factory.workingDocument->isOpen &&
                                              factory.workingDocument->isOpen());
        // The hook takes precedence and the project's own proxy is used when there is no hook, so
        // a single route announces the change.
        if (documentOpen) {
            if (factory.projectSettings && factory.projectSettings->notifyPreferences)
                factory.projectSettings->notifyPreferences();
            else if (project && project->GetDopeSheetNotifProxy())
                project->GetDopeSheetNotifProxy()->NotifyPreferences(nullptr);
        }
        // Runs after every accepted dialog, with or without an open document, and receives the
        // former template folder.
        OnPreferencesChanged(previousFolder);
    }
    // The dialog runs its own event loop, in which the tabs may be replaced or go away. The member
    // is therefore read again and compared with the old pointer before that pointer is used.
    if (hideTabs && m_propertyTabs && m_propertyTabs->widget() == tabs)
        tabs->show();
    dialog.reset();
}

void MainApplication::OnAppAbout()
{
    if (ModalOrPopupOpen())
        return;
    SU_AboutDlg dialog(nullptr, "SU_AboutDlg", true);
    // CustomizeWindowHint switches off the default title bar buttons, leaving the title and system
    // menu asked for here. Set before exec because changing the flags of a visible window hides
    // it.
    dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::CustomizeWindowHint);
    dialog.exec();
}

// ---------------------------------------------------------------- product hooks

void VZSApplication::OnEditVelocity()
{
    SUI_FunctionEditorWndInterface* window = FunctionEditorWindow();
    QWidget* widget = window ? window->widget() : nullptr;
    if (!widget)
        return;
    // The velocity curve of the function editor.
    constexpr int kVelocityCurve = 5;
    // Hidden during the switch, so the previous curve is not on screen meanwhile. Without an
    // editor the window is still shown, with its curve unchanged.
    widget->hide();
    if (CFunctionEditor2Interface* editor = window->editor())
        editor->OnCurveChanged(kVelocityCurve);
    widget->show();
    // Showing a minimised window does not restore it. The top-level window is asked, since the
    // widget may sit inside another one.
    if (widget->window()->isMinimized())
        widget->window()->showNormal();
}

// Needs a document and a current element at the global cursor, the same cursor the navigation
// commands move.
void VZSApplication::OnUpdateEditVelocity(GUT_CmdUI* cmd)
{
    if (cmd)
        cmd->SetEnabled(GetWorkingDoc() != nullptr &&
                        AS_GlobalCellIteratorObservable.GetCurrentPegLevelBasePtr() != nullptr);
}

// Gives null when the factory has no exporters entry or no dialog creator, so callers must be
// ready for no dialog.
EX_ExportDialogInterface* VZSApplication::CreateExportDialog(const std::vector<EX_ExporterBase*>& exporters,
                                                             CAnimationSetObj* project, QWidget* parent)
{
    const VZS_ComponentFactory& factory = VZS_ComponentFactory::Instance();
    if (!factory.exporters || !factory.exporters->createExportDialog)
        return nullptr;
    return factory.exporters->createExportDialog(exporters, project, parent);
}
