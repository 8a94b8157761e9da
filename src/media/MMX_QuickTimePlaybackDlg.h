#pragma once
// The modal movie playback dialog: the movie view with a play/stop toggle,
// stepping and end buttons, loop, a time slider (thousandths of the
// duration), volume and mute for movies with sound, the current and total
// times in its status bar, and an optional size report in a side panel.

#include "gui/forms/UI_DialogController.h"

#include "core/strings/UT_String.h"

class MMX_Movie;
class MMX_QuickTimeWnd;
class PL_FileSpec;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QStatusBar;
class QTimer;
class QToolButton;

class MMX_QuickTimePlaybackDlg : public UI_DialogController {
    Q_OBJECT
public:
    MMX_QuickTimePlaybackDlg(MMX_Movie* movie, bool autoPlay, bool flag, const UT_String* sizeReport,
                             QWidget* parent);
    ~MMX_QuickTimePlaybackDlg() override;

    // Opens the movie file (QT_Exception when it cannot be read as a movie),
    // runs the dialog modally and closes the movie.
    static void DoPlayBack(const PL_FileSpec& file, bool autoPlay, bool flag, const UT_String* sizeReport,
                           QWidget* parent);
    // hh:mm:ss.cc
    static UT_String FormatTime(float seconds);

    MMX_QuickTimeWnd* View() const { return m_view; }
    QTimer* PlaybackTimer() const { return m_timer; }

    // The dialog made by the last DoPlayBack while it runs; null otherwise.
    static MMX_QuickTimePlaybackDlg* Running();

protected slots:
    void onSldTimeValueChanged(int pValue);
    void onBtnPlay();
    void onBtnStop();
    void onBtnPlayStop(bool on);
    void onBtnGoToFirst();
    void onBtnRew();
    void onBtnFor();
    void onBtnGoToLast();
    void onBtnLoop();
    void onSldVolumeValueChanged(int pValue);
    void onChMutePressed();
    void onBtnShowSizeReportClicked();
    void onTimer();

private:
    void updateCurrentTime(float seconds);
    void updateBtnShowSizeReportText(bool show);
    void enableNavigation(bool on);

    bool m_autoPlay;
    bool m_flag;
    MMX_Movie* m_movie;
    const UT_String* m_sizeReport;
    MMX_QuickTimeWnd* m_view = nullptr;
    QSlider* m_sldTime = nullptr;
    QToolButton* m_btnPlayStop = nullptr;
    QToolButton* m_btnGoToFirst = nullptr;
    QToolButton* m_btnRew = nullptr;
    QToolButton* m_btnFor = nullptr;
    QToolButton* m_btnGoToLast = nullptr;
    QToolButton* m_btnLoop = nullptr;
    QLabel* m_lVolume = nullptr;
    QSlider* m_sldVolume = nullptr;
    QCheckBox* m_chMute = nullptr;
    QPushButton* m_btnShowSizeReport = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QPlainTextEdit* m_drawer = nullptr;
    QLabel* m_timeLabel = nullptr;
    QLabel* m_totalLabel = nullptr;
    QTimer* m_timer = nullptr;
};
