#pragma once
// The movie settings window (forms/MovieExportSettings.ui): compressor (the
// picture format for an image sequence), quality, colours, frames per
// second, key frames, size, sound, NTSC or PAL for DV, beside a sample
// frame. It edits the settings atom container of one component; only OK
// writes them back.

#include "document/sound/QT_AtomContainer.h"
#include "gui/forms/UI_DialogController.h"

#include <QImage>

class EX_MovieExportComponent;
class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

class EX_MovieSettingsDialog : public UI_DialogController {
public:
    EX_MovieSettingsDialog(EX_MovieExportComponent& component, const QImage& sample, QWidget* parent);
    ~EX_MovieSettingsDialog() override;

    // The settings the controls show.
    QT_AtomContainer Settings() const;
    // Runs the window on the component; 0, cancelled when the user cancels.
    static int Run(EX_MovieExportComponent& component, const QImage& sample, bool& cancelled);
    // Makes Run the components' settings window.
    static void Install();

    QComboBox* Codec() const { return m_codec; }
    QComboBox* Quality() const { return m_quality; }
    QComboBox* Depth() const { return m_depth; }
    QComboBox* Standard() const { return m_standard; }
    QSpinBox* FrameRate() const { return m_rate; }
    QSpinBox* KeyFrames() const { return m_keyFrames; }
    QSpinBox* Width() const { return m_width; }
    QSpinBox* Height() const { return m_height; }
    QCheckBox* Sound() const { return m_sound; }
    QLabel* Sample() const { return m_sample; }

private:
    void showSettings();

    EX_MovieExportComponent& m_component;
    QT_AtomContainer m_settings;
    QComboBox* m_codec = nullptr;
    QComboBox* m_quality = nullptr;
    QComboBox* m_depth = nullptr;
    QComboBox* m_standard = nullptr;
    QSpinBox* m_rate = nullptr;
    QSpinBox* m_keyFrames = nullptr;
    QSpinBox* m_width = nullptr;
    QSpinBox* m_height = nullptr;
    QCheckBox* m_sound = nullptr;
    QLabel* m_sample = nullptr;
};
