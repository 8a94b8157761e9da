/*
 * A dialog to choose a skin, edit its text and try it on the running application. Sheets found on
 * disk fill a list and the combo box, while a separate working copy holds the chosen one. Apply
 * and Save both first copy the text field into that working copy; Apply then restyles the
 * application and Save writes the file. Editing enables the two buttons, and each is disabled
 * again once its own work is done.
 */
#include "gui/skins/UI_StyleSheetEditor.h"

#include "core/base/UT_Logging.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_MessageHandler.h"
#include "gui/base/GUT_SignalBlockerHelper.h"

#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTextEdit>

#include <stdexcept>

UI_StyleSheetEditor::UI_StyleSheetEditor(QWidget* parent) : UI_DialogController(nullptr, "UI_StyleSheetEditor")
{
    LoadDialog("forms/UI_StyleSheetEditor.ui", parent, true);
    QDialog* d = GetDialog();
    m_apply = d->findChild<QPushButton*>("_btnApply");
    m_save = d->findChild<QPushButton*>("_btnSave");
    m_close = d->findChild<QPushButton*>("_btnClose");
    m_combo = d->findChild<QComboBox*>("_styleSheetCombo");
    m_text = d->findChild<QTextEdit*>("_styleTextEdit");
    // Tested before the connections and refill(), which use these pointers without further checks.
    if (!m_apply || !m_save || !m_close || !m_combo || !m_text) {
        UT_ErrorMessage(UT_String("The form \"forms/UI_StyleSheetEditor.ui\" lacks the editor's controls."));
        throw std::runtime_error("forms/UI_StyleSheetEditor.ui: the editor's controls are missing");
    }
    connect(m_apply, &QPushButton::clicked, this, &UI_StyleSheetEditor::on_applyButton_clicked);
    connect(m_save, &QPushButton::clicked, this, &UI_StyleSheetEditor::on_saveButton_clicked);
    connect(m_close, &QPushButton::clicked, this, &UI_StyleSheetEditor::on_closeButton_clicked);
    connect(m_text, &QTextEdit::textChanged, this, &UI_StyleSheetEditor::on_styleTextEdit_textChanged);
    // textActivated comes only from a choice by the user, so selecting an entry from code does not
    // load a sheet.
    connect(m_combo, &QComboBox::textActivated, this, &UI_StyleSheetEditor::on_styleSheetCombo_activated);
    m_apply->setEnabled(false);
    m_save->setEnabled(false);
    refill();
}

UI_StyleSheetEditor::~UI_StyleSheetEditor() = default;

void UI_StyleSheetEditor::refill()
{
    m_sheets.clear();
    GetStyleSheetList(m_sheets);
    // Emptying and filling the combo box changes its current entry several times; its signals are
    // held back until the function ends.
    signalBlockerHelper<QComboBox> block(m_combo);
    m_combo->clear();
    for (const UI_StyleSheet& s : m_sheets)
        m_combo->addItem(s.name().ToQString());
    // Gives -1 when the working sheet's name is not listed, as before a first choice; the combo
    // box then keeps its own current entry.
    const int at = m_combo->findText(m_sheet.name().ToQString());
    if (at >= 0)
        m_combo->setCurrentIndex(at);
}

// Looks exactly one level deep, for "*.qss" files in the direct sub-folders. Symbolic links to
// folders or files are skipped, hidden ones are not. Sheets are appended, so the caller clears the
// list first.
void UI_StyleSheetEditor::GetStyleSheetList(std::list<UI_StyleSheet>& sheets)
{
    const QString root = RM_CoreResource::RM_StyleSheetPath().ToQString();
    qCDebug(lcGui) << "UI_StyleSheetEditor::GetStyleSheetList" << root;
    const QDir top(root);
    for (const QFileInfo& folder : top.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted)) {
        if (folder.isSymLink())
            continue;
        const QDir dir(folder.absoluteFilePath());
        if (!dir.isReadable())
            continue;
        for (const QFileInfo& file :
             dir.entryInfoList(QStringList{"*.qss"}, QDir::Files | QDir::Hidden, QDir::Unsorted)) {
            if (file.isSymLink())
                continue;
            UI_StyleSheet sheet(PL_FileSpec(UT_String(dir.absolutePath() + "/" + file.fileName())));
            const UT_String platform = sheet.meta(UT_String("Platform"));
            // A sheet without a "Platform" entry is listed; one that has it must say exactly
            // "mac", not "macos" as in the actions file.
            if (sheet.IsValid() && (platform.empty() || platform == "mac"))
                sheets.push_back(sheet);
        }
    }
}

void UI_StyleSheetEditor::loadStyleSheet(const UI_StyleSheet& sheet)
{
    {
        // Filling the field is not an edit, so textChanged is held back. The inner scope ends the
        // block before the sheet is applied, and later typing is heard again.
        signalBlockerHelper<QTextEdit> block(m_text);
        // The stored text is shown, not the expanded one; otherwise saving would replace the
        // placeholders with paths of this machine.
        m_text->setPlainText(sheet.content(false).ToQString());
    }
    sheet.applyOn(qApp);
    m_apply->setEnabled(false);
    m_save->setEnabled(false);
}

void UI_StyleSheetEditor::on_styleTextEdit_textChanged()
{
    m_apply->setEnabled(true);
    m_save->setEnabled(true);
}

void UI_StyleSheetEditor::on_applyButton_clicked(bool)
{
    m_sheet.setContent(UT_String(m_text->toPlainText()));
    m_sheet.applyOn(qApp);
    // Save keeps its state, because the applied text has not been written to disk.
    m_apply->setEnabled(false);
}

void UI_StyleSheetEditor::on_saveButton_clicked(bool)
{
    m_sheet.setContent(UT_String(m_text->toPlainText()));
    if (!m_sheet.IsValid())
        return;
    // The path was fixed when the sheet was read, so editing "Name" in the text renames the skin
    // but still writes the same file.
    if (!m_sheet.save(m_sheet.path(true))) {
        UT_ErrorMessage(UT_String("The style sheet \"" + m_sheet.path(true).ToQString() + "\" cannot be written."));
        return; // Save stays enabled for another try
    }
    m_save->setEnabled(false);
    // The saved text may carry a new "Name", so the list and the combo box are built again from
    // the disk.
    refill();
}

void UI_StyleSheetEditor::on_closeButton_clicked(bool)
{
    Accept();
}

void UI_StyleSheetEditor::on_styleSheetCombo_activated(const QString& name)
{
    for (const UI_StyleSheet& s : m_sheets)
        if (s.name().ToQString() == name) {
            // A copy, so refill() can clear m_sheets without losing the sheet being edited. When
            // two sheets share a name, the first in the list is taken.
            m_sheet = s;
            loadStyleSheet(m_sheet);
            return;
        }
}
