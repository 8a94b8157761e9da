/*
 * Builds the exposure-sheet toolbar from shared actions, looked up by id, and two actions of its
 * own that are wired to slots of the window. The constructor walks ActionIds() in order, so that
 * list fixes the layout of the shared part. The window pointer is kept and may be null: the two
 * own buttons then exist but trigger nothing, and UpdateShowToolBar disables its record.
 */
#include "exposuresheet/window/DS_ButtonBar.h"

#include "app/shell/MainApplication.h"
#include "gui/commands/GUT_Action.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/shortcuts/UI_Accelerators.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMainWindow>
#include <QPalette>

namespace {

// The result can be null when neither source has a table; the constructor checks for that.
UI_Accelerators* actionTable()
{
    if (MainApplication* app = MainApplication::Instance())
        return app->GetAccelerators();
    return UI_Accelerators::GetInstance();
}

unsigned int buttonColour()
{
    const QPalette palette = QApplication::palette();
    // The mask drops the alpha byte that QRgb keeps in its top eight bits: 0xFFF0F0F0 becomes
    // 0xF0F0F0.
    return static_cast<unsigned int>(palette.color(palette.currentColorGroup(), QPalette::Button).rgb() & 0xFFFFFFu);
}

} // namespace

DS_ButtonBar::DS_ButtonBar(QMainWindow* window)
    : GUT_ToolBar(QCoreApplication::translate("DS_ButtonBar", "Toolbar"), window, nullptr, false, "xsheet_toolbar"),
      m_window(window)
{
    UI_Accelerators* table = actionTable();
    for (const QString& id : ActionIds()) {
        if (id.isEmpty()) {
            addSeparator();
            continue;
        }
        // A missing table is treated like an unknown id: the entry is left out and the separators
        // still go in.
        if (GUT_Action* action = table ? table->GetAction(id) : nullptr)
            action->addTo(this, false);
    }

    const unsigned int colour = buttonColour();
    m_sceneList = new QAction(QCoreApplication::translate("DS_ButtonBar", "Scene List"), this);
    m_sceneList->setObjectName(QStringLiteral("dopeSheetShowSceneList"));
    m_sceneList->setIcon(RM_GuiResource::RM_LoadFadeWhiteIconSet(UT_String("icons/DopeSheetLib/scene_list.png"), colour));
    addAction(m_sceneList);
    // The connection is made by name at run time, so renaming the window's slot still compiles but
    // leaves the button dead.
    if (window)
        connect(m_sceneList, SIGNAL(triggered()), window, SLOT(OnShowSceneList()));

    m_contextMenu = new QAction(QCoreApplication::translate("DS_ButtonBar", "Show Contextual Menu"), this);
    m_contextMenu->setObjectName(QStringLiteral("dopeSheetShowContextMenu"));
    m_contextMenu->setIcon(RM_GuiResource::RM_LoadFadeWhiteIconSet(UT_String("icons/DopeSheetLib/menu_button.png"), colour));
    addAction(m_contextMenu);
    if (window)
        connect(m_contextMenu, SIGNAL(triggered()), window, SLOT(OnShowContextMenu()));
}

QStringList DS_ButtonBar::ActionIds()
{
    return {QStringLiteral("addVectorElement"), QStringLiteral("addImageElement"), QStringLiteral("addSoundElement"),
            QStringLiteral("addMediaElement"),  QStringLiteral("addNoteVectorElement"), QString(),
            QStringLiteral("dopesheetShowBmp"), QStringLiteral("toggleSLT"), QStringLiteral("toggleElementList")};
}

void DS_ButtonBar::UpdateShowToolBar(GUT_CmdUI* record)
{
    if (!record)
        return;
    QWidget* central = m_window ? m_window->centralWidget() : nullptr;
    QWidget* parent = m_window ? m_window->parentWidget() : nullptr;
    // isHidden() is also true for a widget that has not been shown yet; the attribute narrows the
    // test to a parent that was shown or hidden by an explicit call.
    const bool parentHidden = parent && parent->isHidden() && parent->testAttribute(Qt::WA_WState_ExplicitShowHide);
    record->SetEnabled(central && central->isVisible() && !parentHidden);
    record->SetCheck(isVisible(), true);
}
