#pragma once
// The SWF settings dialog (forms/FlashSettings.ui): JPEG quality as a slider
// and a text field kept in step (the field takes 0 to 100), and the movie's
// protection, clips, palette tag, compression and preloader boxes.

#include "export/dialogs/EX_FlashSettingsDialogIntrf.h"
#include "gui/forms/UI_DialogController.h"

class QCheckBox;
class QLineEdit;
class QSlider;
class QWidget;

class EX_FlashSettingsDialog : public UI_DialogController, public EX_FlashSettingsDialogIntrf {
    Q_OBJECT
public:
    explicit EX_FlashSettingsDialog(QWidget* parent);
    ~EX_FlashSettingsDialog() override;

    int Exec() override { return UI_DialogController::Exec(); }
    int Result() const override { return UI_DialogController::Result(); }
    void Show() override { UI_DialogController::Show(); }
    void Hide() override { UI_DialogController::Hide(); }
    bool IsVisible() const override { return UI_DialogController::IsVisible(); }

    void SetJpegQuality(int quality) override;
    void SetProtectMovie(bool on) override;
    void SetExportClip(bool on) override;
    void SetExportPalette(bool on) override;
    void SetKompress(bool on) override;
    void SetIncludePreloader(bool on) override;
    int GetJpegQuality() const override;
    bool GetProtectMovie() const override;
    bool GetExportClip() const override;
    bool GetExportPalette() const override;
    bool GetKompress() const override;
    bool GetIncludePreloader() const override;

    QSlider* QualitySlider() const { return m_slJpegQuality; }
    QLineEdit* QualityText() const { return m_leJpegQuality; }

public slots:
    // The slider moved: its value becomes the field's text.
    void onSLJpegQualitySliderMoved(int value);
    // The field changed: the slider follows (0 when the text is no number).
    void onLEJpegQualityKillFocus();

private:
    static void SetBox(QCheckBox* box, bool on);
    static bool IsTicked(const QCheckBox* box);

    QCheckBox* m_chProtect = nullptr;
    QCheckBox* m_chExportClip = nullptr;
    QCheckBox* m_chExportPalette = nullptr;
    QCheckBox* m_chCompress = nullptr;
    QCheckBox* m_chIncludePreloader = nullptr;
    QSlider* m_slJpegQuality = nullptr;
    QLineEdit* m_leJpegQuality = nullptr;
};
