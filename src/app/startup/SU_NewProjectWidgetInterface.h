#pragma once
// What the start page and the new-project dialog ask of the form part that
// describes a new project: a name, a frame rate and a camera size, whether
// they are valid, and the keys and buttons the host acts on. The form file
// decides which implementation a host gets.

#include "core/strings/UT_String.h"

#include <QWidget>

class SU_NewProjectWidgetInterface : public QWidget {
    Q_OBJECT
public:
    explicit SU_NewProjectWidgetInterface(QWidget* parent);
    ~SU_NewProjectWidgetInterface() override;

    // Binds the form's children; withCreate keeps the widget's own Create
    // button, withCancel its Cancel button.
    virtual void FinishCreate(bool withCreate, bool withCancel);
    // Fills the lists and default values; may throw std::runtime_error.
    virtual void InitializeContents();
    virtual void GetNewProjectParams(UT_String& name, int& frameRate, int& width, int& height) const = 0;
    // Remembers the values in force for the next new project.
    virtual void SavePresetSettings() const;

signals:
    void ValidityOfParameters(bool valid);
    void KeyEnterPress();
    void CreateClicked();
    void CancelClicked();
};
