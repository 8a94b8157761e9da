#pragma once
// The movie view: plays a movie inside a window. The outer frame
// (MMX_QuickTimeWnd, built by forms by class name) letterboxes the inner
// frame, which shows the movie's picture at the current time and drives
// playback from a toolkit timer: play, stop, stepping, both ends, looping,
// volume and mute. The movie belongs to the caller.

#include <QElapsedTimer>
#include <QFrame>
#include <QImage>

#include <atomic>
#include <memory>

class MMX_Movie;
class MMX_SinkSoundPlayer;

class MMX_QuickTimeInnerWnd : public QFrame {
    Q_OBJECT
public:
    explicit MMX_QuickTimeInnerWnd(QWidget* parent = nullptr);
    ~MMX_QuickTimeInnerWnd() override;

    void SetMovie(MMX_Movie* movie);
    MMX_Movie* GetMovie() const { return m_movie; }
    bool MovieIsPlaying() const { return m_playing; }
    bool MovieContainSound() const;
    bool IsLooping() const { return m_looping; }
    bool IsMuted() const { return m_muted; }
    // The level handed to the movie: volume x 256, negative while muted.
    short MovieVolume() const { return m_volume; }
    // Seconds; 0 without a movie.
    float GetTimePointer() const;
    void SetTimePointer(float seconds);
    float GetPlayTime() const;
    // Volume 85 (of 256), unmuted; the slider position standing for it.
    float InitVolume();
    // Brings the picture up to the current time.
    void DrawMovie();
    // The index of the picture shown; -1 without a movie.
    int ShownFrame() const { return m_shown; }
    // True while the movie's sound is playing.
    bool SoundIsPlaying() const;

    QSize sizeHint() const override;

public slots:
    void Play();
    void Stop();
    void GoToBeginning();
    void GoToEnd();
    void Step(int stepDirection);
    void ToggleLooping();
    void SetVolume(float vol);
    void Mute(bool muted);

protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setTime(double seconds);
    void setLevel(short level);
    // The movie's sound from the picture's time on, or silence.
    void startSound();
    void stopSound();
    // The movie time now: the clock while playing.
    double clockTime() const;

    MMX_Movie* m_movie = nullptr;
    bool m_playing = false;
    bool m_looping = false;
    bool m_muted = false;
    short m_volume = 0;
    int m_timerId = 0;
    double m_time = 0.0;
    double m_playFrom = 0.0;
    QElapsedTimer m_clock;
    int m_shown = -1;
    QImage m_picture;
    // The movie's sound: its player, and the level its sink plays at (the
    // movie's volume: 256 full, 0 or less silent).
    std::shared_ptr<std::atomic<int>> m_level = std::make_shared<std::atomic<int>>(0);
    std::unique_ptr<MMX_SinkSoundPlayer> m_sound;
};

class MMX_QuickTimeWnd : public QFrame {
    Q_OBJECT
public:
    explicit MMX_QuickTimeWnd(QWidget* parent = nullptr);

    // Gives the movie to the inner frame and takes the movie's natural size.
    void SetMovie(MMX_Movie* movie);
    MMX_QuickTimeInnerWnd* Inner() const { return m_inner; }
    QSize sizeHint() const override;

public slots:
    void Play() { m_inner->Play(); }
    void Stop() { m_inner->Stop(); }
    void GoToBeginning() { m_inner->GoToBeginning(); }
    void GoToEnd() { m_inner->GoToEnd(); }
    void Step(int stepDirection) { m_inner->Step(stepDirection); }
    void ToggleLooping() { m_inner->ToggleLooping(); }
    void SetVolume(float vol) { m_inner->SetVolume(vol); }
    void Mute(bool muted) { m_inner->Mute(muted); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void letterbox();

    MMX_QuickTimeInnerWnd* m_inner;
};
