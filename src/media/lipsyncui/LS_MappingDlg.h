#pragma once
// The lip-sync mapping dialog: the sound element, the drawing element that
// receives the mouths and, for each mouth shape A to G and X, the name of
// the drawing to expose for it. Accept writes the chosen element's index
// and the eight names (empty where an edit was cleared).

#include "core/strings/UT_String.h"
#include "gui/forms/UI_DialogController.h"

#include <array>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

class LipSyncMappingDlg : public UI_DialogController {
    Q_OBJECT
public:
    LipSyncMappingDlg(const UT_String& soundName, const std::vector<UT_String>& drawingNames, unsigned long& selected,
                      std::vector<UT_String>& mapping, QWidget* parent);
    ~LipSyncMappingDlg() override;

    // Runs the dialog; on OK chosen and mapping hold the answer.
    static bool Run(QWidget* parent, const UT_String& soundName, const std::vector<UT_String>& drawingNames,
                    int& chosen, std::vector<UT_String>& mapping);

public slots:
    void Accept() override;

private:
    const UT_String& m_soundName;
    const std::vector<UT_String>& m_drawingNames;
    unsigned long& m_selected;
    std::vector<UT_String>& m_mapping;

    QLabel* m_soundPixmapLabel = nullptr;
    QLineEdit* m_soundEdit = nullptr;
    QLabel* m_destinationPixmapLabel = nullptr;
    QComboBox* m_destinationComboBox = nullptr;
    std::array<QLabel*, 8> m_mouthLabels{};
    std::array<QLineEdit*, 8> m_mouthEdits{};
};
