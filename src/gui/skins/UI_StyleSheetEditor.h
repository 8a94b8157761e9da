#pragma once
// The style-sheet editor: the current sheet's text, applied on the fly to
// the application and saved back into its own file. Its sheet list and combo
// box are filled from the sheets found when it is built.

#include "gui/forms/UI_DialogController.h"
#include "gui/skins/UI_StyleSheet.h"

#include <list>

class QComboBox;
class QPushButton;
class QTextEdit;

class UI_StyleSheetEditor : public UI_DialogController {
    Q_OBJECT
public:
    explicit UI_StyleSheetEditor(QWidget* parent = nullptr);
    ~UI_StyleSheetEditor() override;

    // Appends the valid sheets of this platform from the sub-folders of the
    // resources' "Styles" folder; symbolic links are skipped.
    static void GetStyleSheetList(std::list<UI_StyleSheet>& sheets);

    // Shows the sheet's text, applies it and disables Apply and Save.
    void loadStyleSheet(const UI_StyleSheet& sheet);
    const UI_StyleSheet& currentSheet() const { return m_sheet; }
    const std::list<UI_StyleSheet>& sheets() const { return m_sheets; }

public slots:
    void on_styleTextEdit_textChanged();
    void on_applyButton_clicked(bool);
    void on_saveButton_clicked(bool);
    void on_closeButton_clicked(bool);
    void on_styleSheetCombo_activated(const QString& name);

private:
    void refill();

    UI_StyleSheet m_sheet;
    std::list<UI_StyleSheet> m_sheets;
    QPushButton* m_apply = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_close = nullptr;
    QComboBox* m_combo = nullptr;
    QTextEdit* m_text = nullptr;
};
