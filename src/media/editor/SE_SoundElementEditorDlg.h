#pragma once
// The modal editor of one sound element ("forms/SoundLevelEditorDlg.ui"):
// the level strip and the sound strip over the dialog's own edit data, the
// numeric fields of the selected clip, playback of the element or of the
// selected sound with a 50 ms pointer timer, frame stepping, the lip-sync
// mouth buttons, import and delete. Every edit goes to the edit data, which
// works on the command's copy of the cells; the command reads the copy back
// after OK, so Cancel leaves the scene as it was.

#include "gui/forms/UI_DialogController.h"
#include "media/editor/SE_SoundLevelDlgData.h"
#include "media/editor/SE_SoundLevelEditorDlgIntr.h"
#include "media/editor/SE_SoundLevelView.h"

#include <QPixmap>

#include <array>
#include <memory>

class MMX_SoundPlayer;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSlider;
class QTimer;
class QToolButton;
class SE_ScrollerQt;
class SE_SingleWaveView;
class UI_OKCancelButtons;

class SE_SoundElementEditorDlg : public UI_DialogController,
                                 public SE_SoundLevelEditorDlgIntr,
                                 public SE_DataObserverInterface,
                                 public SE_FramePointerListener {
    Q_OBJECT
public:
    static constexpr int kTimerMs = 50;
    // Frames are shown counted from 1, stored from 0, and held below this.
    static constexpr long kMaxFrameNumber = 32767;

    explicit SE_SoundElementEditorDlg(QWidget* parent);
    ~SE_SoundElementEditorDlg() override;

    // Only the first call acts.
    void SetPars(std::vector<AS_DopeSheetSoundCell>* cells, bool& streamed, long frameRate,
                 unsigned long colour) override;
    void OnUpdateSoundData(SE_UpdateData const& data) override;
    int Exec() override { return UI_DialogController::Exec(); }
    int Result() const override { return UI_DialogController::Result(); }
    void Show() override { UI_DialogController::Show(); }
    void Hide() override { UI_DialogController::Hide(); }
    bool IsVisible() const override { return UI_DialogController::IsVisible(); }

    // Shows the level strip's pointer and the lip-sync mouth under it.
    void SetFramePointer(int frame) override;
    void SetFramePointer();
    void UpdateInfo();
    void SetSoundPlaying(bool playing, bool level);
    void SetWaveForWaveView();
    void StartPlaybackTimer();

    SE_SoundLevelDlgData& Data() { return m_data; }
    SE_SoundLevelView* LevelView() const { return m_levelView; }
    SE_SingleWaveView* WaveView() const { return m_waveView; }
    MMX_SoundPlayer* Player() const { return m_player.get(); }
    bool PlayingLevel() const { return m_player && m_levelPlaying; }
    QTimer* PlaybackTimer() const { return m_timer; }

public slots:
    void zoomChanged(int value);
    void OnStartFrameChange();
    void OnStopFrameChange();
    void OnRewindlevel();
    void OnPrevFramelevel();
    void OnPlayStoplevel(bool on);
    void OnStoplevel();
    void OnPlaylevel();
    void OnNextFramelevel();
    void OnGotoEndlevel();
    void OnPlayStopwave(bool on);
    void OnStopwave();
    void OnPlaywave();
    void OnRewindwave();
    void OnLipsyncMouthA() { SetMouth(1); }
    void OnLipsyncMouthB() { SetMouth(2); }
    void OnLipsyncMouthC() { SetMouth(3); }
    void OnLipsyncMouthD() { SetMouth(4); }
    void OnLipsyncMouthE() { SetMouth(5); }
    void OnLipsyncMouthF() { SetMouth(6); }
    void OnLipsyncMouthG() { SetMouth(7); }
    void OnLipsyncMouthX() { SetMouth(8); }
    void OnStreamLevel(bool on);
    void OnLoopingChange();
    void OnStartTimeChange();
    void OnStopTimeChange();
    void OnEnableScrubbingClicked(bool on);
    void SetBufferVolume(int value);
    void OnPlaybackTimer();
    void OnLipSync();
    void OnDelete();
    virtual void OnImport();

protected:
    virtual void InitInterface();
    virtual void Init();
    virtual void SetStartAndStopTime(float start, float stop);
    virtual void EnableDisableButtons();
    bool eventFilter(QObject* watched, QEvent* event) override;

    void SetMouth(int code);
    void EnableLipSyncButtons(bool enable);
    void EnableAllTextField(bool enable);
    void EnableScrollers(bool enable);
    int Pointer() const;
    bool HasSelection() const;

    SE_SoundLevelDlgData m_data;
    SE_ScrollerQt* m_levelScroller = nullptr;
    SE_ScrollerQt* m_bufferScroller = nullptr;
    QScrollBar* m_levelScrollBar = nullptr;
    QScrollBar* m_bufferScrollBar = nullptr;
    SE_SoundLevelView* m_levelView = nullptr;
    SE_SingleWaveView* m_waveView = nullptr;

    QToolButton* m_rewindLevel = nullptr;
    QToolButton* m_prevFrameLevel = nullptr;
    QToolButton* m_playStopLevel = nullptr;
    QToolButton* m_nextFrameLevel = nullptr;
    QToolButton* m_gotoendLevel = nullptr;
    QToolButton* m_loopLevel = nullptr;
    QToolButton* m_rewindWave = nullptr;
    QToolButton* m_playStopWave = nullptr;
    QLineEdit* m_startFrameEdit = nullptr;
    QLineEdit* m_stopFrameEdit = nullptr;
    QLineEdit* m_startTimeEdit = nullptr;
    QLineEdit* m_stopTimeEdit = nullptr;
    QLineEdit* m_loopCountEdit = nullptr;
    QSlider* m_soundVolume = nullptr;
    QSlider* m_zoomSlider = nullptr;
    QCheckBox* m_scrubbingCheckbox = nullptr;
    QCheckBox* m_streamed = nullptr;
    QPushButton* m_lipSyncButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_importButton = nullptr;
    std::array<QToolButton*, 8> m_mouthButtons{};
    QLabel* m_lipsyncPreview = nullptr;
    QLabel* m_lipsyncUserName = nullptr;
    QLabel* m_currentFrame = nullptr;
    QLabel* m_soundName = nullptr;
    QLabel* m_soundProperties = nullptr;
    UI_OKCancelButtons* m_okCancel = nullptr;

    std::array<QPixmap, 8> m_mouths;
    std::unique_ptr<MMX_SoundPlayer> m_player;
    bool m_levelPlaying = false;
    bool m_stoppedByUser = false;
    QTimer* m_timer = nullptr;
    bool m_parsSet = false;
};

// The editor of a sound element of one sound: no level strip, the sound
// strip sized to the whole sound, whole seconds in the time fields, and
// import only while the element has no sound.
class SE_SimpleSoundLevelEditorDlg : public SE_SoundElementEditorDlg {
    Q_OBJECT
public:
    explicit SE_SimpleSoundLevelEditorDlg(QWidget* parent) : SE_SoundElementEditorDlg(parent) {}

    void OnImport() override;

protected:
    void Init() override;
    void InitInterface() override;
    void SetStartAndStopTime(float start, float stop) override;
    void EnableDisableButtons() override;

private:
    void SelectSoundUpdateView();
};
