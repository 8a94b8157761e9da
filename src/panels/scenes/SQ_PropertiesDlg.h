#pragma once
// The scene properties dialog ("forms/SQ_PropertiesDlg.ui"): the scene's
// name and background colour. It changes nothing itself; the scene list
// presets it, runs it and reads it back.

#include "core/strings/UT_String.h"
#include "gui/forms/UI_DialogController.h"

#include <QColor>

class CDopeSheetObj;
class QLineEdit;
class UI_ColorLabel;

class SQ_PropertiesDlg : public UI_DialogController {
    Q_OBJECT
public:
    // Throws std::runtime_error (after telling the user) when the form
    // cannot be loaded.
    SQ_PropertiesDlg(QWidget* parent, const char* name);

    // Shows the name with its whole text selected.
    void SetName(const UT_String& name);
    UT_String GetName() const;
    void SetBackgroundColor(const QColor& colour);
    QColor GetBackgroundColor() const;
    void SetDope(CDopeSheetObj* scene) { m_dopeSheet = scene; }
    CDopeSheetObj* GetDope() const { return m_dopeSheet; }

    QLineEdit* NameEdit() const { return m_nameEdit; }
    UI_ColorLabel* ColourLabel() const { return m_backgroundColorPixmap; }

private:
    UI_ColorLabel* m_backgroundColorPixmap = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    CDopeSheetObj* m_dopeSheet = nullptr;
};
