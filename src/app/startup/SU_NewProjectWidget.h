#pragma once
// The new-project form: a project name, and a frame rate and camera size
// typed or taken from a preset. The presets are "Most Recent" (the values of
// the last project created, when remembered), "Default" (the animation
// preferences), those of the resource "projects_presets.xml", and "Custom",
// which follows whatever is typed. Values are checked as they are typed.

#include "app/startup/SU_NewProjectWidgetInterface.h"

#include <vector>

class QComboBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;

// One preset; numbers are kept as decimal text, as the file holds them.
struct SAniPreset {
    UT_String id;
    UT_String text;
    UT_String frameRate;
    UT_String width;
    UT_String height;
    UT_String description;
};

class SU_NewProjectWidget : public SU_NewProjectWidgetInterface {
    Q_OBJECT
public:
    explicit SU_NewProjectWidget(QWidget* parent);
    ~SU_NewProjectWidget() override;

    void FinishCreate(bool withCreate, bool withCancel) override;
    // Throws std::runtime_error when the presets file is missing or wrong;
    // the presets read before the error stay in the list.
    void InitializeContents() override;
    void GetNewProjectParams(UT_String& name, int& frameRate, int& width, int& height) const override;
    void SavePresetSettings() const override;

    const std::vector<SAniPreset>& Presets() const { return m_presets; }
    // The values in force: selected preset's id and description, the frame
    // rate and camera size as typed or chosen.
    const SAniPreset& Current() const { return m_current; }

    // Where the presets come from.
    static constexpr const char* kPresetsFile = "projects_presets.xml";

public slots:
    void OnSavePresetSettings();
    void OnPresetSelChanged(int newSel);
    void OnEditFrameRate(QString newFR);
    void OnEditWidth(QString newW);
    void OnEditHeight(QString newH);
    void OnEditProjectName(QString newPN);
    void OnCreateClicked(bool);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildPresets();
    void CheckValidity();
    void OnEditPreset();

    std::vector<SAniPreset> m_presets;
    SAniPreset m_current;
    QLineEdit* m_projectName = nullptr;
    QComboBox* m_cmbPreset = nullptr;
    QLineEdit* m_frameRate = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    QPushButton* m_btnCreate = nullptr;
    bool m_withCreate = false;
};
