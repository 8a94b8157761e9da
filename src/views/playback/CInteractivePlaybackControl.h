#pragma once
// Plays the current scene in the editing views: advances the global cell
// iterator's frame at a chosen rate over the playback range of the
// scene-planning settings, so every view, the exposure sheet and the
// timeline follow. Also steps, jumps, loops and, with skip frames, chooses
// frames by elapsed time so a slow view still keeps real time.
//
// Two toolkit timers drive it: the frame timer (1000 / rate ms) shows a
// frame, the zero-interval idle timer chooses the next one afterwards, so a
// tick that comes while a frame is still being chosen or drawn is dropped.

#include "app/editors/VZS_EditorInterfaces.h"
#include "document/project/AS_DopeSheetObservable.h"

#include <QElapsedTimer>
#include <QObject>

#include <memory>

class GUT_CmdUI;
class MainApplication;
class QTimer;
class SPO_SettingsMgr;

// Milliseconds since the last restart; tests drive their own.
class VZ_PlaybackClock {
public:
    virtual ~VZ_PlaybackClock() = default;
    virtual void Restart() = 0;
    virtual long long Elapsed() const = 0;
};

class VZ_ElapsedTimerClock : public VZ_PlaybackClock {
public:
    VZ_ElapsedTimerClock() { m_timer.start(); }
    void Restart() override { m_timer.restart(); }
    long long Elapsed() const override { return m_timer.elapsed(); }

private:
    QElapsedTimer m_timer;
};

class CInteractivePlaybackControl : public QObject,
                                    public AS_CellIteratorObserverInterface,
                                    public CInteractivePlaybackControlInterface {
    Q_OBJECT
public:
    // A child of the application (which is told when playback starts and
    // stops; null tells nobody), playing the range of settings.
    CInteractivePlaybackControl(MainApplication* application, SPO_SettingsMgr* settings);
    // Stores "frameRate" and "useASFPS".
    ~CInteractivePlaybackControl() override;

    // ---- CInteractivePlaybackControlInterface ----
    void OnPlayStop() override;
    void OnUpdatePlayStop(GUT_CmdUI* cmd) override;
    bool InPlayback() const override { return m_playing; }
    float MeasuredFrameRate() const override { return m_measuredRate; }

    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override;

    int GetNextFrame() const;
    void SnapshotTime();
    void ChangeSpeed(int rate);

    // What tests look at and drive.
    void SetClock(std::unique_ptr<VZ_PlaybackClock> clock);
    QTimer* FrameTimer() const { return m_frameTimer; }
    QTimer* IdleTimer() const { return m_idleTimer; }
    int Phase() const { return m_phase; }
    int NextFrame() const { return m_nextFrame; }
    int Speed() const { return m_speed; }
    int ChosenRate() const { return m_chosenRate; }
    bool UsesProjectRate() const { return m_useProjectRate; }
    bool IsLooping() const { return m_loop; }
    bool IsAutoLooping() const { return m_autoLoop; }
    bool SkipsFrames() const { return m_skipFrames; }

public slots:
    void OnPlay();
    void OnUpdatePlay(GUT_CmdUI* cmd);
    void OnStop();
    void OnUpdateStop(GUT_CmdUI* cmd);
    void OnNextFrame();
    void OnUpdateNextFrame(GUT_CmdUI* cmd);
    void OnGoToEnd();
    void OnUpdateGoToEnd(GUT_CmdUI* cmd);
    void OnPrevFrame();
    void OnUpdatePrevFrame(GUT_CmdUI* cmd);
    void OnGoToStart();
    void OnUpdateGoToStart(GUT_CmdUI* cmd);
    void OnLoop();
    void OnUpdateLoop(GUT_CmdUI* cmd);
    void OnTimeOut();
    void OnIdle();
    void On1FPS();
    void On2FPS();
    void On6FPS();
    void On12FPS();
    void On24FPS();
    void On30FPS();
    void OnUpdate1FPS(GUT_CmdUI* cmd);
    void OnUpdate2FPS(GUT_CmdUI* cmd);
    void OnUpdate6FPS(GUT_CmdUI* cmd);
    void OnUpdate12FPS(GUT_CmdUI* cmd);
    void OnUpdate24FPS(GUT_CmdUI* cmd);
    void OnUpdate30FPS(GUT_CmdUI* cmd);
    void OnCurrentFPS();
    void OnUpdateCurrentFPS(GUT_CmdUI* cmd);
    void OnUpdateSkipFrame(GUT_CmdUI* cmd);
    void OnSkipFrame();
    void OnAutoLoopingPlay();
    void OnUpdateAutoLoopingPlay(GUT_CmdUI* cmd);

protected:
    // The application's playback hooks.
    virtual void TellApplicationStart();
    virtual void TellApplicationStop();

private:
    int rangeStart() const;
    int rangeEnd() const;
    bool rangeUsable() const { return rangeStart() < rangeEnd(); }
    // The project's frame rate, 24 without a project.
    int projectRate() const;
    bool hasProject() const;
    void chooseRate(int rate);
    void updateRate(GUT_CmdUI* cmd, int rate) const;
    void updateStepping(GUT_CmdUI* cmd) const;
    // Moves the current frame, the selection with it, and notifies.
    void stepTo(int frame);
    void notifyMoved(int kind);

    MainApplication* m_application = nullptr;
    bool m_loop = false;
    bool m_playing = false;
    QTimer* m_frameTimer = nullptr;
    QTimer* m_idleTimer = nullptr;
    int m_phase = 2;
    int m_nextFrame = 0;
    SPO_SettingsMgr* m_settings = nullptr;
    bool m_skipFrames = false;
    float m_measuredRate = 0.f;
    long long m_lastMeasure = 0;
    std::unique_ptr<VZ_PlaybackClock> m_clock;
    int m_speed = 24;
    int m_baseFrame = 0;
    bool m_useProjectRate = true;
    int m_chosenRate = 24;
    bool m_autoLoop = false;
};
