/*
 * Runs the add, rename and note dialogs: each loads its form, finds its widgets by object name and
 * lets the caller preset and read them. The name validator only limits typing, so the Accept
 * overrides do the deciding. They trim the edit first, test the name, and either show one caution
 * and leave the dialog open or pass on to the base Accept. A widget that was not found makes its
 * setter do nothing and its getter return an empty or zero value.
 */
#include "exposuresheet/dialogs/DS_ElementDialogs.h"

#include "core/platform/PL_FileSpecs.h"
#include "document/project/CDopeSheetObj.h"
#include "exposuresheet/dialogs/DS_DialogSupport.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace {

// The caution shown for a name the project cannot store.
QString InvalidCharacters(const QObject& dialog)
{
    // The form of the text in the string tables: the characters themselves.
    return dialog.tr("Invalid character : \\ / : * ? < > \" | .");
}

// The name must equal the widget's object name in the form. A missing widget or one of another
// class gives null, which the members keep and the accessors test for.
template <class T>
T* Find(QDialog* dialog, const char* name)
{
    return dialog != nullptr ? dialog->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

} // namespace

// ---- add element -------------------------------------------------------

CAddLevelDlg::CAddLevelDlg(QWidget* parent) : UI_DialogController(nullptr, "Add Level Dialog")
{
    LoadDialog("forms/DS_AddLevelDlg.ui", parent, true);
    QDialog* dialog = GetDialog();
    m_typeComboBox = Find<QComboBox>(dialog, "m_typeComboBox");
    m_nameEdit = Find<QLineEdit>(dialog, "m_nameEdit");
    m_numberEdit = Find<QSpinBox>(dialog, "m_numberEdit");
    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
    // A single letter or a trailing blank is an intermediate state for this validator, so it can
    // still stand in the edit when OK is pressed. Accept therefore tests the name again.
    if (m_nameEdit != nullptr)
        m_nameEdit->setValidator(DS_Dialogs::MakeElementNameValidator(m_nameEdit));
    if (m_typeComboBox != nullptr) {
        m_typeComboBox->clear();
        // Item data: the element kind, a blank, the note flag.
        const std::pair<QString, const char*> rows[] = {
            {tr("Drawing"), "0 0"}, {tr("Image"), "1 0"},   {tr("Sound"), "2 0"},
            {tr("Peg"), "3 0"},     {tr("Camera"), "4 0"},  {tr("Media"), "5 0"},
            {tr("Colour Transform Effect"), "6 0"},         {tr("Clipping Effect"), "7 0"},
            {tr("Drop Shadow Effect"), "8 0"},
        };
        for (const auto& row : rows)
            m_typeComboBox->addItem(row.first, QString::fromLatin1(row.second));
        // The nine kinds take rows 0 to 8 and the separator takes row 9, which puts Annotation at
        // row 10. Adding a kind above it shifts the row numbers that callers pass to SetType.
        m_typeComboBox->insertSeparator(m_typeComboBox->count());
        m_typeComboBox->addItem(tr("Annotation"), QStringLiteral("0 1"));
    }
}

void CAddLevelDlg::SetType(int row)
{
    if (m_typeComboBox != nullptr)
        m_typeComboBox->setCurrentIndex(row);
}

int CAddLevelDlg::GetType() const
{
    if (m_typeComboBox == nullptr)
        return 0;
    // Row 5 holds "5 0" and gives kind 5. With no current row, or on the separator, the data is an
    // empty string, and value(0).toInt() gives 0.
    const QStringList parts = m_typeComboBox->currentData().toString().split(QLatin1Char(' '));
    return parts.value(0).toInt();
}

// Annotation shares kind 0 with Drawing, so a caller needs this flag as well as GetType to tell
// them apart: "0 1" is a note, "0 0" is a drawing.
bool CAddLevelDlg::GetIsNoteLevel() const
{
    if (m_typeComboBox == nullptr)
        return false;
    const QStringList parts = m_typeComboBox->currentData().toString().split(QLatin1Char(' '));
    return parts.size() > 1 && parts.last().toInt() == 1;
}

void CAddLevelDlg::SetName(const UT_String& name)
{
    if (m_nameEdit != nullptr)
        m_nameEdit->setText(name.ToQString());
}

UT_String CAddLevelDlg::GetName() const { return m_nameEdit != nullptr ? UT_String(m_nameEdit->text()) : UT_String(); }

void CAddLevelDlg::SetNumber(int count)
{
    if (m_numberEdit != nullptr)
        m_numberEdit->setValue(count);
}

int CAddLevelDlg::GetNumber() const { return m_numberEdit != nullptr ? m_numberEdit->value() : 0; }

// The tests run in order and the first failure shows its caution, so the user sees one message per
// attempt. A count of 99 passes and 100 is refused. The name is compared with the scene's names
// after it has proved valid.
void CAddLevelDlg::Accept()
{
    // The trimmed text goes back into the edit, so GetName returns the same name that was tested
    // here.
    const UT_String name = DS_Dialogs::TrimEdit(m_nameEdit);
    const QString title = tr("Error");
    if (GetNumber() >= 100) {
        DS_Dialogs::Refuse(title, tr("Maximum amount is 99."));
    } else if (name.empty()) {
        DS_Dialogs::Refuse(title, tr("The name of the element cannot be empty."));
    } else if (ValidateVZSName(name)) {
        if (m_scene != nullptr && m_scene->CheckLevelName(name))
            DS_Dialogs::Refuse(title, tr("The new element name already exists."));
        else
            UI_DialogController::Accept();
    } else {
        DS_Dialogs::Refuse(title, InvalidCharacters(*this));
    }
}

// ---- rename element ----------------------------------------------------

CRenameDlg::CRenameDlg(const UT_String& title, QWidget* parent) : UI_DialogController(nullptr, "Rename Dialog")
{
    LoadDialog("forms/DS_RenameDlg.ui", parent, true);
    QDialog* dialog = GetDialog();
    dialog->setWindowTitle(title.ToQString());
    m_nameEdit = Find<QLineEdit>(dialog, "m_nameEdit");
    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
    if (m_nameEdit != nullptr)
        m_nameEdit->setValidator(DS_Dialogs::MakeElementNameValidator(m_nameEdit));
}

void CRenameDlg::SetName(const UT_String& name)
{
    // Accept compares the typed name with this one, so SetName has to run before the dialog is
    // shown.
    m_oldName = name;
    if (m_nameEdit != nullptr) {
        m_nameEdit->setText(name.ToQString());
        m_nameEdit->selectAll();
    }
}

UT_String CRenameDlg::GetName() const { return m_nameEdit != nullptr ? UT_String(m_nameEdit->text()) : UT_String(); }

void CRenameDlg::Accept()
{
    const UT_String name = DS_Dialogs::TrimEdit(m_nameEdit);
    const QString title = tr("Error");
    // A change of letter case only is the same element's name.
    if (name.compare_nocase(m_oldName) != 0 && m_scene != nullptr && m_scene->CheckLevelName(name)) {
        DS_Dialogs::Refuse(title, tr("The new element name already exists."));
    } else if (ValidateVZSName(name)) {
        if (!name.empty())
            UI_DialogController::Accept();
        else
            DS_Dialogs::Refuse(title, tr("The name of the cell cannot be empty."));
    } else {
        DS_Dialogs::Refuse(title, InvalidCharacters(*this));
    }
}

// ---- element note ------------------------------------------------------

DS_AnnotationDlg::DS_AnnotationDlg(QWidget* parent) : UI_DialogController(nullptr, "Annotation Dialog")
{
    LoadDialog("forms/DS_AnnotationDlg.ui", parent, true);
    m_annotationEdit = Find<QPlainTextEdit>(GetDialog(), "m_annotationEdit");
    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
}

void DS_AnnotationDlg::SetAnnotation(const UT_String& note)
{
    if (m_annotationEdit != nullptr)
        m_annotationEdit->setPlainText(note.ToQString());
}

UT_String DS_AnnotationDlg::GetAnnotation() const
{
    // Line breaks count as white space, so a note typed as "pan" and "left" on two lines is
    // returned as "pan left".
    return m_annotationEdit != nullptr ? UT_String(m_annotationEdit->toPlainText().simplified()) : UT_String();
}
