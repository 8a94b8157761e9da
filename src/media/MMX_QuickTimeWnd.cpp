/*
 * Plays a movie against the wall clock and fits it into its window. During a play the time is the
 * start position plus the elapsed clock, and a timer turns it into a picture to paint; at rest the
 * stored time counts. The sound runs beside this in its own player, lined up with the picture only
 * when it is started, and takes its volume from an atomic level shared with the sink wrapper. The
 * outer window sizes the inner one to the movie's proportions.
 */
#include "media/MMX_QuickTimeWnd.h"

#include "media/MMX_Movie.h"
#include "media/sound/MMX_AudioSink.h"
#include "media/sound/MMX_QTSoundDataIterator.h"
#include "media/sound/MMX_SinkSoundPlayer.h"

#include "core/platform/PL_FileSpecs.h"
#include "document/sound/SE_SoundData.h"

#include <QPainter>
#include <QResizeEvent>
#include <QTimerEvent>

#include <algorithm>
#include <vector>

namespace {

// How often a playing movie looks at its clock: often enough for any
// movie rate, without spinning the event loop.
constexpr int kPlayTickMs = 10;

// Plays the movie's sound at the movie's volume: every block is scaled by
// the level on its way to the real sink (silent at 0 or below, so a muted
// movie keeps the level it comes back to).
class LevelSink : public MMX_AudioSink {
public:
    LevelSink(std::unique_ptr<MMX_AudioSink> sink, std::shared_ptr<std::atomic<int>> level)
        : m_sink(std::move(sink)), m_level(std::move(level))
    {
        // The wrapped sink's block ends are passed on as this one's. The callback holds this, so
        // the object must stay at its address.
        m_sink->SetFinished([this](int block, uint64_t endNs) { Report(block, endNs); });
    }
    void Queue(int block, const int16_t* samples, unsigned long frames) override
    {
        // Read once a block, so a volume change is heard from the next block queued. Level 128
        // turns a sample of 1000 into 500; 256 is full volume, and higher levels are capped to it.
        const int level = m_level->load();
        m_scaled.assign(samples, samples + frames * 2);
        for (int16_t& sample : m_scaled)
            sample = level <= 0 ? int16_t(0)
                                : int16_t(std::clamp(int(sample) * std::min(level, 256) / 256, -32768, 32767));
        m_sink->Queue(block, m_scaled.data(), frames);
    }
    void Silence() override { m_sink->Silence(); }
    uint64_t NowNs() const override { return m_sink->NowNs(); }

private:
    std::unique_ptr<MMX_AudioSink> m_sink;
    std::shared_ptr<std::atomic<int>> m_level;
    std::vector<int16_t> m_scaled; // only the player's queuing thread uses it
};

// A player of the movie file's sound; null when it cannot be decoded (the
// movie then plays silently).
std::unique_ptr<MMX_SinkSoundPlayer> MakeSoundPlayer(const MMX_Movie& movie, std::shared_ptr<std::atomic<int>> level)
{
    try {
        UT_SharedPtr<SE_SoundData> sound(new SE_SoundData());
        if (!sound->ImportFile_priv(PL_FileSpec(movie.Path()), movie.Path()))
            return nullptr;
        auto iterator = std::make_unique<MMX_QTSoundDataIterator>(sound);
        // The iterator is released only once the player exists, so a throw while its sink is being
        // made still frees it.
        auto player = std::make_unique<MMX_SinkSoundPlayer>(
            iterator.get(), std::make_unique<LevelSink>(MMX_AudioSink::Create(), std::move(level)));
        (void)iterator.release(); // the player's now
        return player;
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace

// ---------------------------------------------------------------- inner

MMX_QuickTimeInnerWnd::MMX_QuickTimeInnerWnd(QWidget* parent) : QFrame(parent)
{
    setMinimumSize(80, 60);
    // Qt no longer clears the background, so paintEvent must cover the whole rectangle in both
    // branches.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Stops only the sound: Stop would also use the movie, which belongs to the caller.
MMX_QuickTimeInnerWnd::~MMX_QuickTimeInnerWnd() { stopSound(); }

// Ends the old movie's play before the pointer changes. A first picture that cannot be decoded
// throws to the caller, unlike in the stepping methods, which swallow it.
void MMX_QuickTimeInnerWnd::SetMovie(MMX_Movie* movie)
{
    Stop();
    m_sound.reset();
    m_movie = movie;
    if (m_movie && m_movie->HasSound())
        m_sound = MakeSoundPlayer(*m_movie, m_level);
    m_time = 0.0;
    // Forgets the old movie's frame number, or DrawMovie would take an equal one for already
    // shown.
    m_shown = -1;
    m_picture = QImage();
    if (m_movie)
        DrawMovie();
    update();
}

bool MMX_QuickTimeInnerWnd::MovieContainSound() const { return m_movie && m_movie->HasSound(); }

float MMX_QuickTimeInnerWnd::GetTimePointer() const { return m_movie ? float(m_time) : 0.f; }

float MMX_QuickTimeInnerWnd::GetPlayTime() const { return m_movie ? float(m_movie->Duration()) : 0.f; }

// A play begun at 2.0 s stands at 3.5 s after 1500 ms. The result can run past the movie's end, so
// Stop and timerEvent check it against the duration.
double MMX_QuickTimeInnerWnd::clockTime() const { return m_playFrom + double(m_clock.elapsed()) / 1000.0; }

// Leaves the clock alone: during a play the next tick overwrites the time set here, so
// SetTimePointer stops the play first.
void MMX_QuickTimeInnerWnd::setTime(double seconds)
{
    if (!m_movie)
        return;
    m_time = std::clamp(seconds, 0.0, m_movie->Duration());
    DrawMovie();
}

void MMX_QuickTimeInnerWnd::DrawMovie()
{
    if (!m_movie) {
        update();
        return;
    }
    const int frame = m_movie->FrameAt(m_time);
    // Several ticks fall within one picture (four of 10 ms at 25 pictures a second), and only a
    // change of frame needs a new one.
    if (frame == m_shown)
        return;
    QImage picture = m_movie->Picture(frame);
    if (picture.isNull())
        throw QT_Exception(-2019, "the movie's picture cannot be decoded");
    m_picture = std::move(picture);
    m_shown = frame;
    update();
}

void MMX_QuickTimeInnerWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_movie || m_picture.isNull()) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), m_picture);
}

QSize MMX_QuickTimeInnerWnd::sizeHint() const { return m_movie ? m_movie->NaturalSize() : QSize(0, 0); }

void MMX_QuickTimeInnerWnd::Play()
{
    if (!m_movie)
        return;
    // A play begun within 0.1 s of the end starts over: in an 8 s movie, 7.95 s goes back to 0.
    // This must precede the clock and sound starts, which both take their position from m_time.
    if (m_time >= m_movie->Duration() - 0.1)
        setTime(0.0);
    m_playFrom = m_time;
    m_clock.start();
    m_playing = true;
    startSound();
    if (m_timerId == 0)
        m_timerId = startTimer(kPlayTickMs, Qt::PreciseTimer);
}

void MMX_QuickTimeInnerWnd::Stop()
{
    if (!m_movie)
        return;
    // Reads the clock while m_playing still says it counts; a second Stop therefore keeps the time
    // of the first.
    if (m_playing)
        m_time = std::min(clockTime(), m_movie->Duration());
    m_playing = false;
    stopSound();
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

// The time is worked out afresh from the clock, so late ticks skip pictures rather than slow the
// movie. At the end without looping only m_playing is cleared; the following tick removes the
// timer.
void MMX_QuickTimeInnerWnd::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId || !m_movie)
        return;
    if (!m_playing) {
        killTimer(m_timerId);
        m_timerId = 0;
        return;
    }
    double t = clockTime();
    const bool done = t >= m_movie->Duration();
    if (done && m_looping) {
        m_playFrom = 0.0;
        m_clock.restart();
        t = 0.0;
        stopSound();
        // Set before startSound, which seeks to m_time.
        m_time = 0.0;
        startSound();
    } else if (done) {
        m_playing = false;
        t = m_movie->Duration();
        stopSound();
    }
    m_time = t;
    // Exceptions must not leave a Qt event handler. After a failed decode the last picture stays
    // up and the clock runs on.
    try {
        DrawMovie();
    } catch (const std::exception&) {
    }
}

void MMX_QuickTimeInnerWnd::ToggleLooping() { m_looping = !m_looping; }

bool MMX_QuickTimeInnerWnd::SoundIsPlaying() const { return m_sound && m_sound->IsPlaying(); }

void MMX_QuickTimeInnerWnd::startSound()
{
    if (!m_sound)
        return;
    m_sound->Stop();
    m_sound->Seek(float(m_time));
    m_sound->Play();
}

void MMX_QuickTimeInnerWnd::stopSound()
{
    if (m_sound)
        m_sound->Stop();
}

void MMX_QuickTimeInnerWnd::setLevel(short level)
{
    m_volume = level;
    m_level->store(level);
}

void MMX_QuickTimeInnerWnd::SetVolume(float vol)
{
    if (!m_movie)
        return;
    // 0.5 gives 128. While muted, -128 is stored, so the slider changes the level to come back to
    // without being heard.
    const auto level = short(vol * 256.f);
    setLevel(m_muted ? short(-level) : level);
}

void MMX_QuickTimeInnerWnd::Mute(bool muted)
{
    // An unchanged state must return here, since going on flips the level's sign.
    if (!m_movie || muted == m_muted)
        return;
    m_muted = muted;
    // A negative level is silent and keeps the level to come back to.
    setLevel(short(-m_volume));
}

// Ends unmuted at level 85, about a third of 256: if muted, -85 is stored and Mute(false) turns it
// into 85.
float MMX_QuickTimeInnerWnd::InitVolume()
{
    if (!m_movie)
        return 0.f;
    setLevel(m_muted ? short(-85) : short(85));
    Mute(false);
    return 0.33333334f;
}

void MMX_QuickTimeInnerWnd::SetTimePointer(float seconds)
{
    if (!m_movie)
        return;
    Stop();
    try {
        setTime(double(seconds));
    } catch (const std::exception&) {
    }
}

void MMX_QuickTimeInnerWnd::Step(int stepDirection)
{
    if (stepDirection == 0 || !m_movie)
        return;
    try {
        const double now = m_playing ? clockTime() : m_time;
        // An answer not beyond now in the step's direction means there is no further picture, and
        // the step goes to the beginning or the end instead.
        const double answer = m_movie->NextInterestingTime(now, stepDirection);
        if (stepDirection < 0)
            setTime(answer >= now ? 0.0 : answer);
        else
            setTime(answer > now ? answer : m_movie->Duration());
    } catch (const std::exception&) {
    }
}

void MMX_QuickTimeInnerWnd::GoToBeginning()
{
    if (!m_movie)
        return;
    try {
        setTime(0.0);
    } catch (const std::exception&) {
    }
}

void MMX_QuickTimeInnerWnd::GoToEnd()
{
    if (!m_movie)
        return;
    try {
        setTime(m_movie->Duration());
    } catch (const std::exception&) {
    }
}

// ---------------------------------------------------------------- outer

MMX_QuickTimeWnd::MMX_QuickTimeWnd(QWidget* parent) : QFrame(parent), m_inner(new MMX_QuickTimeInnerWnd(this))
{
    setMinimumSize(80, 60);
    m_inner->setGeometry(0, 0, width(), height());
}

void MMX_QuickTimeWnd::SetMovie(MMX_Movie* movie)
{
    m_inner->SetMovie(movie);
    if (movie)
        resize(m_inner->GetMovie() ? movie->NaturalSize() : QSize(0, 0));
    // Resizing to the present size sends no resize event, so the inner window is also placed here.
    letterbox();
}

QSize MMX_QuickTimeWnd::sizeHint() const { return m_inner->sizeHint(); }

void MMX_QuickTimeWnd::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    letterbox();
}

// Fits the width first and, if that is too tall, the height, centring the result. A 640 x 480
// movie in 800 x 480 would need 600 rows, so it gets 640 columns starting at 80. Empty movie sizes
// return early, before they could be divided by.
void MMX_QuickTimeWnd::letterbox()
{
    MMX_Movie* movie = m_inner->GetMovie();
    if (!movie)
        return;
    const QSize natural = movie->NaturalSize();
    const int w = natural.width(), h = natural.height();
    if (w <= 0 || h <= 0)
        return;
    const int W = width(), H = height();
    const int fitHeight = int(double(W) * h / w);
    if (fitHeight <= H)
        m_inner->setGeometry(0, (H - fitHeight) / 2, W, fitHeight);
    else {
        const int fitWidth = int(double(H) * w / h);
        m_inner->setGeometry((W - fitWidth) / 2, 0, fitWidth, H);
    }
}
