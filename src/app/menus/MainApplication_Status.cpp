// The main window's status bar (what the global cursor points at, the
// pointer position, the playback frame rate), its Show/Hide command, the
// window titles, and the application's reactions to the cursor and to the
// project's notifications that keep them current.

#include "app/document/VZSDocument.h"
#include "app/shell/MainApplication.h"
#include "app/shell/MainMainWindow.h"
#include "app/shell/VZS_ComponentFactory.h"
#include "app/workspace/TUI_LayoutManagerInterface.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/elements/AS_PegLevelBase.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/commands/GUT_CmdUI.h"
#include "vector/graphics/CGraphicOps.h"

#include <QLabel>
#include <QStatusBar>

#include <cmath>

namespace {

// Permanent widgets sit at the right end of the bar and are not covered by its temporary messages.
// The bar is the label's parent and deletes it. The width is a minimum, so longer text can widen
// the field, and a hidden field takes no room.
QLabel* MakeField(QStatusBar* bar, const char* name, int width, bool visible)
{
    auto* label = new QLabel(bar);
    label->setObjectName(QString::fromLatin1(name));
    label->setMinimumWidth(width);
    bar->addPermanentWidget(label, 0);
    label->setVisible(visible);
    return label;
}

// A field is null until SetupStatusBar has run, and text sent before then is dropped, so the
// setters below can be called at any time.
void SetField(QLabel* field, const UT_String& text)
{
    if (field)
        field->setText(text.ToQString());
}

// The answer comes from a hook that another part of the program installs; as long as the hook or
// its holder is absent, nothing counts as playing. A true result also proves that editorStatus is
// set, which RefreshStatusBar relies on.
bool Playing()
{
    const VZS_ComponentFactory& f = VZS_ComponentFactory::Instance();
    return f.editorStatus && f.editorStatus->isPlaying && f.editorStatus->isPlaying();
}

} // namespace

void MainApplication::SetupStatusBar()
{
    // The long message field doubles as the sign that the fields exist, so a second call adds no
    // second set.
    if (!m_statusBar || m_longMessage)
        return;
    m_longMessage = MakeField(m_statusBar, "long message", 300, true);
    m_shortMessage1 = MakeField(m_statusBar, "short message 1", 80, true);
    m_shortMessage2 = MakeField(m_statusBar, "short message 2", 80, true);
    m_frameRateMessage = MakeField(m_statusBar, "Frame Rate", 120, false);
}

void MainApplication::SetStatusBarLongMessage(const UT_String& text) { SetField(m_longMessage, text); }
void MainApplication::SetStatusBarFirstShortMessage(const UT_String& text) { SetField(m_shortMessage1, text); }
void MainApplication::SetStatusBarSecondShortMessage(const UT_String& text) { SetField(m_shortMessage2, text); }
void MainApplication::SetStatusBarFrameRateMessage(const UT_String& text) { SetField(m_frameRateMessage, text); }

void MainApplication::ClearStatusBar()
{
    SetStatusBarLongMessage(UT_String());
    SetStatusBarFirstShortMessage(UT_String());
    SetStatusBarSecondShortMessage(UT_String());
    SetStatusBarFrameRateMessage(UT_String());
    // What the libraries above clear with it.
    const VZS_ComponentFactory& f = VZS_ComponentFactory::Instance();
    // The holder and the hook are optional separately, so both are tested before the call.
    if (f.documentSteps && f.documentSteps->clearStatusBar)
        f.documentSteps->clearStatusBar();
}

// Builds all the text anew from the cursor and the playback state, keeping nothing from the
// previous refresh, so it can be called after any change.
void MainApplication::RefreshStatusBar()
{
    const AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
    UT_String longMessage;
    // Without a level under the cursor the message stays empty, which wipes the name shown before.
    if (AS_DopeSheetLevelObj* level = cursor.GetCurrentLevelPtr()) {
        const UT_String name = level->GetLevelName();
        // Stays null for a selection without a label, and for a spline point, whose whole text
        // GetSplinePointPos writes; the formatting after the switch is then skipped.
        const char* label = nullptr;
        switch (cursor.GetSelectionType()) {
        case AS_CellIterator::kDrawingLevel:
            // QT_TR_NOOP only marks the word for the translators and yields the plain literal; the
            // tr(label) after the switch does the translation.
            label = QT_TR_NOOP("Drawing");
            break;
        case AS_CellIterator::kPegLevel:
            label = QT_TR_NOOP("Peg");
            break;
        case AS_CellIterator::kCameraLevel:
            label = QT_TR_NOOP("Camera");
            break;
        case AS_CellIterator::kSoundLevel:
            label = QT_TR_NOOP("Sound");
            break;
        case AS_CellIterator::kMediaLinkLevel:
            label = QT_TR_NOOP("Media");
            break;
        case AS_CellIterator::kSplinePoint:
            GetSplinePointPos(longMessage, name);
            break;
        default:
            break;
        }
        // A drawing level named "Arm" reads "Drawing : Arm".
        if (label)
            longMessage = UT_FormatMessage("%S : %S", UT_String(tr(label)).c_str(), name.c_str());
    }
    UT_String rate;
    const VZS_ComponentFactory& f = VZS_ComponentFactory::Instance();
    // Playing() has to come first, because it establishes that editorStatus may be dereferenced.
    // Outside playback the rate stays empty and the field is blanked.
    if (Playing() && f.editorStatus->frameRate) {
        const float measured = f.editorStatus->frameRate();
        // The number is formatted on its own and inserted as text: a measured 23.976 gives "Frame
        // Rate: 23.98".
        rate = UT_FormatMessage("%S %S", UT_String(tr("Frame Rate:")).c_str(),
                                UT_FormatMessage("%.2f", double(measured)).c_str());
    }
    // All four fields are written, empty ones too, so no text from an earlier state remains.
    SetStatusBarLongMessage(longMessage);
    SetStatusBarFirstShortMessage(UT_String());
    SetStatusBarSecondShortMessage(UT_String());
    SetStatusBarFrameRateMessage(rate);
}

// Writes the text only when a spline point is selected; otherwise the caller's string is left as
// it was.
void MainApplication::GetSplinePointPos(UT_String& text, const UT_String& elementName) const
{
    const AS_CellIterator& cursor = AS_GlobalCellIteratorObservable;
    VS_Vector point;
    double frameValue = 0;
    if (!cursor.GetSelectedSplinePoint(point, frameValue))
        return;
    AS_PegLevelBase* peg = cursor.GetCurrentPegLevelBasePtr();
    const int start = peg ? peg->GetStartFrame() : 0;
    // The point's frame counts from the peg's start, and the 1 makes the shown number start at
    // one. With start 10, a point at 4 gives 15 and is shown as "15"; a point at 4.5 gives 15.5
    // and is shown as "15.50". Narrowing to float also drops tiny double errors, so a point a hair
    // off a whole frame still reads as whole.
    const float frame = static_cast<float>(double(start) + frameValue + 1.0);
    const UT_String frameText = std::floor(frame) == frame ? UT_FormatMessage("%d", static_cast<int>(frame))
                                                           : UT_FormatMessage("%.2f", double(frame));
    // The pattern itself is translated, and the arguments are matched by position: a translation
    // must keep the three %S in the order peg, name, frame. Example: "Peg : Arm (Frame 15)".
    text = UT_FormatMessage(UT_String(tr("%S : %S (Frame %S)")).c_str(), UT_String(tr("Peg")).c_str(),
                            elementName.c_str(), frameText.c_str());
}

void MainApplication::OnShowStatusBar()
{
    if (m_statusBar)
        ShowHide(m_statusBar);
}

void MainApplication::OnUpdateShowStatusBar(GUT_CmdUI* cmd)
{
    if (!cmd)
        return;
    // The name is inserted into the "Show" or "Hide" pattern with its "&", so the command keeps
    // its keyboard mnemonic in both wordings.
    const UT_String base(tr("Status &Bar"));
    cmd->SetCheck(false, false);
    if (m_statusBar) {
        cmd->SetEnabled(true);
        // The wording carries the state instead of a check mark. isVisible() is also false while
        // the window holding the bar is hidden, and the command then reads "Show".
        const QString format = m_statusBar->isVisible() ? tr("Hide %S") : tr("Show %S");
        cmd->SetText(UT_FormatMessage(UT_String(format).c_str(), base.c_str()));
    } else {
        // With no bar to act on, the command still gets a readable text but is disabled.
        cmd->SetText(UT_FormatMessage(UT_String(tr("Show %S")).c_str(), base.c_str()));
        cmd->SetEnabled(false);
    }
}

UT_String MainApplication::GetTitle() const
{
    // The configuration has to be registered before this is called; main does so before it creates
    // the application object.
    return UT_Config<UT_ConfigCore>::GetInstance()->BuildProductNameTextForDisplay();
}

void MainApplication::SetupMainWindowTitle()
{
    // Stays empty without a document or without an animation set in it.
    UT_String project;
    // A project changed since it was last saved shows "*" after its name.
    QString changed;
    if (const VZSDocument* document = VZSWorkingDocument::Get(); document && document->GetAnimationSet()) {
        project = document->GetAnimationSet()->Get_AnimationSet_Name();
        if (document->IsDocumentDirty())
            changed = QStringLiteral("*");
    }
    // A title that already matches is not set again, so calling this after every notice costs
    // little.
    auto setTitle = [](QWidget* w, const QString& title) {
        if (w->windowTitle() != title)
            w->setWindowTitle(title);
    };
    // Having no layout manager counts as docking, so the main window gets its title in that case
    // too.
    if (!m_layoutManager || m_layoutManager->IsDockingMode()) {
        if (m_mainWindow) {
            QString title = GetTitle().ToQString();
            // A changed project "Walk" adds " - Walk*" to the product name; without a project name
            // the product name stands alone.
            if (!project.empty())
                title += QStringLiteral(" - ") + project.ToQString() + changed;
            setTitle(static_cast<QWidget*>(m_mainWindow), title);
        }
        return;
    }
    // Floating: the main window keeps its title; the canvas windows name
    // the project.
    const VZS_ComponentFactory& f = VZS_ComponentFactory::Instance();
    if (!f.editorStatus)
        return;
    // The hook may be missing, and the window it returns may not exist, so each is tested.
    if (f.editorStatus->drawingWindow)
        if (QWidget* w = f.editorStatus->drawingWindow())
            setTitle(w, tr("Drawing View") + QStringLiteral(" - ") + project.ToQString() + changed);
    if (f.editorStatus->cameraWindow)
        if (QWidget* w = f.editorStatus->cameraWindow())
            setTitle(w, tr("Camera View") + QStringLiteral(" - ") + project.ToQString() + changed);
}

void MainApplication::RefreshTitleChangedState()
{
    // The title is rebuilt whole from the document's present state, so the same call both adds the
    // "*" and takes it away after saving.
    SetupMainWindowTitle();
}

void MainApplication::OnUpdateCellIterator(const AS_CellIteratorObserverData& data)
{
    if (!VZSWorkingDocument::Get())
        return;
    const VZS_ComponentFactory& f = VZS_ComponentFactory::Instance();
    auto timelineTitle = [&f] {
        if (f.editorStatus && f.editorStatus->updateTimelineTitle)
            f.editorStatus->updateTimelineTitle();
    };
    // While playing, every notice refreshes the bar, ticks included, which keeps the measured
    // frame rate current.
    if (Playing())
        RefreshStatusBar();
    // The title names the cursor's frame after every notice that may have
    // moved it (a picked element, a tick outside playback too); during
    // playback it names the played range and ticks leave it alone.
    switch (data.m_state) {
    case AS_CellIteratorObserverData::SelectionChanged:
        RefreshStatusBar();
        timelineTitle();
        break;
    case AS_CellIteratorObserverData::PlaybackTick:
        if (!Playing())
            timelineTitle();
        break;
    default:
        timelineTitle();
        break;
    }
}

void MainApplication::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data)
{
    VZSDocument* document = VZSWorkingDocument::Get();
    // The notice sent while a scene is still changing is ignored; CurrentSceneChanged brings the
    // refresh.
    if (data.m_kind == AS_DopeSheetUpdateData::CurrentSceneChanging || !document)
        return;
    const VZS_ComponentFactory& f = VZS_ComponentFactory::Instance();
    switch (data.m_kind) {
    case AS_DopeSheetUpdateData::SceneRemoved:
    case 3:
    case AS_DopeSheetUpdateData::CurrentSceneChanged:
    case AS_DopeSheetUpdateData::SceneRenamed:
        if (f.editorStatus && f.editorStatus->updateTimelineTitle)
            f.editorStatus->updateTimelineTitle();
        // The sheet's title is updated only if its window exists, and the existence hook is itself
        // tested before it is called.
        if (f.editorStatus && f.editorStatus->exposureSheetExists && f.editorStatus->exposureSheetExists() &&
            f.editorStatus->updateExposureSheetTitle)
            f.editorStatus->updateExposureSheetTitle();
        RefreshStatusBar();
        // Only a real change of scene hands the drawing view new palettes. They come from the
        // scene now current, along with its id; a missing render context, project or scene leaves
        // the palettes as they are.
        if (data.m_kind == AS_DopeSheetUpdateData::CurrentSceneChanged && f.editorStatus &&
            f.editorStatus->drawingRenderContext) {
            CAnimationSetObj* project = document->GetAnimationSet();
            CGraphicOps* ops = f.editorStatus->drawingRenderContext();
            if (ops && project)
                if (CDopeSheetObj* scene = project->GetCurrentDopeSheet())
                    ops->AttachPalettes(scene->GetPalList(), scene->GetDopeSheetId());
        }
        SetupMainWindowTitle();
        return;
    // The cursor keeps its position: an element added, removed (an undone
    // drop), renamed or moved puts another name there, or none.
    case AS_DopeSheetUpdateData::LevelRemovedRefresh:
    case AS_DopeSheetUpdateData::LevelRenamed:
    case AS_DopeSheetUpdateData::LevelsAdded:
    case AS_DopeSheetUpdateData::LevelsCreated:
    case AS_DopeSheetUpdateData::LevelsRemoved:
    case AS_DopeSheetUpdateData::CompositionOrderChanged:
    case AS_DopeSheetUpdateData::ElementMoved:
        RefreshStatusBar();
        return;
    default:
        break;
    }
    // Kinds not handled in the switch arrive here. A changed peg can alter the frame shown for a
    // selected spline point, as that number includes the peg's start frame.
    if (data.m_category == AS_DopeSheetUpdateData::ScenePlanningCategory &&
        data.m_kind == AS_DopeSheetUpdateData::PegChanged)
        RefreshStatusBar();
}
