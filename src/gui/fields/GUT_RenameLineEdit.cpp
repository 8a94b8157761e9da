/*
 * Runs an in-place rename from Activate to Desactivate. Return, through editingFinished, and loss
 * of focus both lead to OnLineEditLostFocus and on to OnFinishedEdition, which either closes the
 * editor and applies the name or restores the old name and keeps editing. Escape skips the checks
 * and closes at once. The active flag makes late finish events harmless, and the finishing flag
 * stops nested ones.
 */
#include "gui/fields/GUT_RenameLineEdit.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/project/CAnimationSetObj.h"
#include "gui/fields/GUT_FieldText.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

#include <memory>

namespace {

GUT_RenameLineEdit::RenameCommandFactory& Factory()
{
    // Built on first use, so a factory can be installed even during static initialisation.
    static GUT_RenameLineEdit::RenameCommandFactory factory;
    return factory;
}

void ShowError(const UT_String& text)
{
    UT_MessageBox(UT_MessageHandler::kWarning, GUT_Tr("GUT_RenameLineEdit", "Error"), text, UT_String(),
                  UT_String(), UT_String());
}

}  // namespace

void GUT_RenameLineEdit::SetRenameCommandFactory(RenameCommandFactory factory) { Factory() = std::move(factory); }

bool GUT_RenameLineEdit::HasRenameCommandFactory() { return static_cast<bool>(Factory()); }

GUT_RenameLineEdit::GUT_RenameLineEdit(QWidget* parent, const QString& name) : GUT_LineEdit(parent, name)
{
    // Up to 20 characters, none of . * / \ < > : ? " |
    static const QRegularExpression pattern(QStringLiteral("[^.*/\\\\<>:?\"|]{0,20}"));
    // The pattern accepts empty text. QLineEdit emits editingFinished on Return only for
    // acceptable input, so an empty name still reaches the checks in OnFinishedEdition.
    setValidator(new QRegularExpressionValidator(pattern, this));
    hide();
}

GUT_RenameLineEdit::~GUT_RenameLineEdit() = default;

void GUT_RenameLineEdit::connectFinished()
{
    if (!m_finished)
        m_finished = connect(this, &QLineEdit::editingFinished, this, &GUT_RenameLineEdit::OnLineEditLostFocus);
}

void GUT_RenameLineEdit::disconnectFinished()
{
    if (m_finished)
        disconnect(m_finished);
    // Clearing the handle lets connectFinished connect again; while it is set, a second connection
    // is refused.
    m_finished = {};
}

void GUT_RenameLineEdit::Activate(const UT_String& name)
{
    // Must be read before setFocus below moves the focus here.
    m_focusReturn = QApplication::focusWidget();
    m_previousName = name;
    // Changing window flags can hide a widget, so show() has to come later.
    setWindowFlags(Qt::Widget);
    setText(name.ToQString());
    selectAll();
    connectFinished();
    show();
    setFocus(Qt::OtherFocusReason);
    m_active = true;
}

void GUT_RenameLineEdit::Desactivate()
{
    // Cleared before hide(), which can take the focus away and so call OnFinishedEdition; with the
    // flag still set, Escape would apply the typed name.
    m_active = false;
    disconnectFinished();
    hide();
    if (m_focusReturn && m_focusReturn != this)
        m_focusReturn->setFocus(Qt::OtherFocusReason);
}

void GUT_RenameLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_active)
            Desactivate();
        event->accept();
        return;
    }
    GUT_LineEdit::keyPressEvent(event);
}

void GUT_RenameLineEdit::focusOutEvent(QFocusEvent*)
{
    // The toolkit's own focus-out handling would emit editingFinished again.
    OnLineEditLostFocus();
}

void GUT_RenameLineEdit::OnLineEditLostFocus()
{
    // The error box takes the focus while the edit is being checked, which brings control back
    // here; without this test the same name would be checked and reported twice.
    if (m_finishing)
        return;
    m_finishing = true;
    OnFinishedEdition();
    m_finishing = false;
}

void GUT_RenameLineEdit::OnFinishedEdition()
{
    if (!m_active)
        return;
    UT_String name(text().trimmed());
    disconnectFinished();
    // A name that differs from the old one only in case skips the duplicate test, because the
    // search ignores case and would find the element itself: "Cell" may become "CELL".
    if (name.compare_nocase(m_previousName) != 0 && CheckLevelName(name)) {
        ShowError(GUT_Tr("GUT_RenameLineEdit", "The new element name already exists."));
    } else if (!ValidateVZSName(name)) {
        ShowError(GUT_Tr("GUT_RenameLineEdit", "Invalid character : \\ / : * ? < > \" | ."));
    } else if (name.empty()) {
        ShowError(GUT_Tr("GUT_RenameLineEdit", "The name of the cell cannot be empty."));
    } else {
        // The editor is closed before the command runs, so focus changes during the rename find it
        // inactive. An unchanged name closes it without an undo step.
        Desactivate();
        if (name != m_previousName)
            ChangeElementName(name);
        return;
    }
    // Still renaming: back to the old name, all selected.
    setText(m_previousName.ToQString());
    // The error box may have moved the focus, so it is taken back before the finish signal is
    // connected again.
    setFocus(Qt::OtherFocusReason);
    selectAll();
    connectFinished();
}

bool GUT_RenameLineEdit::CheckLevelName(const UT_String& name) const
{
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    CDopeSheetObj* scene = project ? project->GetCurrentDopeSheet() : nullptr;
    return scene && scene->CheckLevelName(name);
}

void GUT_RenameLineEdit::ChangeElementName(const UT_String& name)
{
    CAnimationSetObj* project = CAnimationSetObj::s_pAS;
    CDopeSheetObj* scene = project ? project->GetCurrentDopeSheet() : nullptr;
    if (!scene || !Factory())
        return;
    std::unique_ptr<UT_Command> command(Factory()(project, true, AS_GlobalCellIteratorObservable.GetCurrentLevelId(),
                                                  name, scene->GetDopeSheetId()));
    // The factory may return null, in which case nothing is renamed and no command is executed.
    if (command)
        project->GetUndoRedoManager()->ExecuteCommand(command.get(),
                                                      GUT_Tr("GUT_RenameLineEdit", "Rename element"));
}
