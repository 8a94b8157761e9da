#pragma once
// The operations after an export (forms/ExportPostOperations.ui): write the
// HTML page beside the movie, hand the movie to the media library. Each box
// is enabled and ticked by its bit; after a modal run the ticked bits hold
// the user's choices.

#include "gui/forms/UI_DialogController.h"

class QCheckBox;

class EX_ExportPostOperations : public UI_DialogController {
    Q_OBJECT
public:
    enum Control : int { kHTMLPage = 1, kMediaLibrary = 2, kLaunchPlayer = 8 };
    enum EnabledControlls : int {};
    enum CheckedControlls : int {};

    EX_ExportPostOperations(EnabledControlls enabled, CheckedControlls ticked, QWidget* parent);
    ~EX_ExportPostOperations() override;

    int Enabled() const { return m_enabled; }
    int Ticked() const { return m_ticked; }
    QCheckBox* LaunchPlayerBox() const { return m_launchPlayer; }
    QCheckBox* HTMLBox() const { return m_exportHTML; }
    QCheckBox* MediaLibraryBox() const { return m_iTunes; }

public slots:
    void Accept() override;

private:
    int m_enabled;
    int m_ticked;
    QCheckBox* m_launchPlayer = nullptr;
    QCheckBox* m_exportHTML = nullptr;
    QCheckBox* m_iTunes = nullptr;
};
