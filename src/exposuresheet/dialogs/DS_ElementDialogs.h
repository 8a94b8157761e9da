#pragma once
// The dialogs that name and annotate elements: add element (kind, name,
// count), rename element and the element note. They change nothing in the
// document: the caller presets them, runs Exec() and reads the getters.

#include "core/strings/UT_String.h"
#include "gui/forms/UI_DialogController.h"

class CDopeSheetObj;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

class CAddLevelDlg : public UI_DialogController {
    Q_OBJECT
public:
    explicit CAddLevelDlg(QWidget* parent);

    // A row of the kind list (not a kind): row 10 is "Annotation".
    void SetType(int row);
    // The element kind of the current row.
    int GetType() const;
    bool GetIsNoteLevel() const;
    void SetName(const UT_String& name);
    UT_String GetName() const;
    void SetNumber(int count);
    int GetNumber() const;
    // The scene whose live element names the new name must not repeat; none
    // skips that test.
    void Attach(CDopeSheetObj* scene) { m_scene = scene; }

public slots:
    void Accept() override;

private:
    QComboBox* m_typeComboBox = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QSpinBox* m_numberEdit = nullptr;
    CDopeSheetObj* m_scene = nullptr;
};

class CRenameDlg : public UI_DialogController {
    Q_OBJECT
public:
    CRenameDlg(const UT_String& title, QWidget* parent);

    // The old name, shown selected.
    void SetName(const UT_String& name);
    UT_String GetName() const;
    void Attach(CDopeSheetObj* scene) { m_scene = scene; }

public slots:
    void Accept() override;

private:
    CDopeSheetObj* m_scene = nullptr;
    UT_String m_oldName;
    QLineEdit* m_nameEdit = nullptr;
};

class DS_AnnotationDlg : public UI_DialogController {
    Q_OBJECT
public:
    explicit DS_AnnotationDlg(QWidget* parent);

    void SetAnnotation(const UT_String& note);
    // The note on one line: outer white space gone, inner runs one blank.
    UT_String GetAnnotation() const;

private:
    QPlainTextEdit* m_annotationEdit = nullptr;
};
