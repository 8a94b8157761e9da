#include "panels/scene/CScenePanelBase.h"

#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/geometry/GUT_NumericalData.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/RM_CoreResource.h"
#include "document/elements/AS_DopeSheetLevelObj.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/base/GUT_SignalBlockerHelper.h"
#include "gui/commands/GUT_Action.h"
#include "gui/panels/TUI_DocumentInterface.h"
#include "gui/shortcuts/UI_Accelerators.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QStyle>
#include <QToolButton>

#include <cmath>

namespace {
CScenePanelBase::CommandObserver& Observer()
{
    static CScenePanelBase::CommandObserver observer;
    return observer;
}
} // namespace

ScenePanelUnits ScenePanelUnits::Current()
{
    ScenePanelUnits units;
    if (const PR_Preferences* p = PR_Preferences::GetInstance()) {
        units.coordinateUnit = p->m_coordinateUnit;
        units.angleUnit = p->m_angleUnit;
        units.showUnits = p->m_showUnits;
    }
    return units;
}

CScenePanelBase::CScenePanelBase(QWidget* parent, const char* name) : GUT_PropertyPanel(parent, name) {}

CScenePanelBase::~CScenePanelBase()
{
    for (const QPointer<QLineEdit>& field : m_fields)
        if (field)
            field->removeEventFilter(this);
}

void CScenePanelBase::SetCommandObserver(CommandObserver observer) { Observer() = std::move(observer); }

void CScenePanelBase::SetWorkingDoc(TUI_DocumentInterface* doc)
{
    m_project = doc ? doc->GetAnimationSet() : nullptr;
    if (!m_project)
        m_hasLevel = false;
}

void CScenePanelBase::WatchField(QLineEdit* field)
{
    if (!field)
        return;
    m_fields.push_back(field);
    field->installEventFilter(this);
    connect(field, &QLineEdit::returnPressed, this, [this, field] { commitFrom(field); });
}

bool CScenePanelBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut)
        for (const QPointer<QLineEdit>& field : m_fields)
            if (field && field == watched) {
                commitFrom(field);
                break;
            }
    return GUT_PropertyPanel::eventFilter(watched, event);
}

void CScenePanelBase::commitFrom(QObject* field)
{
    // A commit started inside another (a focus change the first one caused)
    // keeps the first one's sender: the base runs neither twice.
    if (m_editSender)
        return;
    m_editSender = field;
    OnLineEditLostFocus();
    m_editSender = nullptr;
}

QString CScenePanelBase::EditSenderName() const { return m_editSender ? m_editSender->objectName() : QString(); }

void CScenePanelBase::SetAxisIcon(const char* labelName, const char* image)
{
    auto* label = findChild<QLabel*>(QString::fromLatin1(labelName));
    if (!label)
        return;
    const QImage picture = RM_RenderResource::RM_LoadFadeWhiteImage(UT_String(image), RM_RenderResource::kNoFade, 0);
    if (!picture.isNull())
        label->setPixmap(QPixmap::fromImage(picture));
}

void CScenePanelBase::BindVelocityButton(const char* buttonName)
{
    auto* button = findChild<QToolButton*>(QString::fromLatin1(buttonName));
    if (!button)
        return;
    if (UI_Accelerators* registry = UI_Accelerators::GetInstance())
        if (GUT_Action* action = registry->GetAction(QStringLiteral("EditVelocityCurve")))
            action->addTo(button);
    button->setAutoRaise(true);
    const int size = style()->pixelMetric(QStyle::PM_LargeIconSize);
    button->setIconSize(QSize(size, size));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void CScenePanelBase::RememberLevel(const AS_DopeSheetLevelObj* level)
{
    CDopeSheetObj* scene = m_project ? m_project->GetCurrentDopeSheet() : nullptr;
    if (!level || !scene) {
        m_hasLevel = false;
        return;
    }
    m_sceneId = scene->GetDopeSheetId();
    m_levelId = level->GetLevelId();
    m_hasLevel = true;
}

AS_DopeSheetLevelObj* CScenePanelBase::ResolveLevel() const
{
    if (!m_hasLevel || !m_project)
        return nullptr;
    CDopeSheetObj* scene = m_project->GetDopeSheet(m_sceneId);
    // The commands address the current scene: an edit of a scene that is no
    // longer current would land elsewhere.
    if (!scene || scene != m_project->GetCurrentDopeSheet())
        return nullptr;
    return scene->GetLevelPtr(m_levelId);
}

bool CScenePanelBase::Execute(UT_Command& command, const UT_String& label)
{
    UT_UndoRedoManager* manager = m_project ? m_project->GetUndoRedoManager() : nullptr;
    if (!manager)
        return false;
    if (Observer())
        Observer()(command, label);
    return manager->ExecuteCommand(&command, label);
}

UT_String CScenePanelBase::FieldText(const QLineEdit* field) { return field ? UT_String(field->text()) : UT_String(); }

void CScenePanelBase::ShowValue(QLineEdit* field, const GUT_NumericalData& holder)
{
    if (!field)
        return;
    signalBlockerHelper<QLineEdit> guard(field);
    guard->setText(holder.OutputValue().ToQString());
}

void CScenePanelBase::ReadValue(const QLineEdit* field, GUT_NumericalData& holder)
{
    // A field still showing the holder's own text keeps the exact value: its
    // two decimals would otherwise move what the user never touched.
    if (field && FieldText(field) != holder.OutputValue())
        holder.InputValue(FieldText(field));
}

bool CScenePanelBase::Differs(double before, double after) { return std::fabs(after - before) > 0.001; }
