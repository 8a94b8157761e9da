/*
 * Runs a movie in a modal dialog: DoPlayBack opens the file, builds the dialog round it and blocks
 * until it closes. The constructor finds the controls in a loaded form, hands the movie to the
 * view and only then asks it about sound. Buttons and sliders become calls on the view, which
 * keeps the movie time; the dialog reads that time back for its slider and label. During a play a
 * 40 ms timer does the reading, and also notices that the play has ended and resets the buttons.
 */
#include "media/MMX_QuickTimePlaybackDlg.h"

#include "core/platform/PL_FileSpecs.h"
#include "gui/forms/UI_WidgetFactory.h"
#include "gui/resource/RM_GuiResource.h"
#include "media/MMX_Movie.h"
#include "media/MMX_QuickTimeWnd.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QPointer>
#include <QToolButton>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

MMX_QuickTimePlaybackDlg* g_running = nullptr;

template <typename T>
T* Find(QDialog* dialog, const char* name)
{
    return dialog ? dialog->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// Forms name the movie view by class.
struct RegisterMovieView {
    RegisterMovieView()
    {
        UI_WidgetFactory::RegisterClass("MMX_QuickTimeWnd", [](QWidget* parent, const QString& name) -> QWidget* {
            auto* view = new MMX_QuickTimeWnd(parent);
            // The constructor looks the view up by this name; unnamed, it would count as a missing
            // control.
            view->setObjectName(name);
            return view;
        });
    }
};
const RegisterMovieView g_registerMovieView;

QString Tr(const char* text) { return MMX_QuickTimePlaybackDlg::tr(text); }

} // namespace

MMX_QuickTimePlaybackDlg* MMX_QuickTimePlaybackDlg::Running() { return g_running; }

// Takes off hours and minutes in turn, then pads by turning the blanks of the fixed-width fields
// into zeros: 3725.5 s splits into 1, 2 and 5.5 and gives 01:02:05.50. Expects zero or more
// seconds.
UT_String MMX_QuickTimePlaybackDlg::FormatTime(float seconds)
{
    const int hours = int(seconds / 3600.f);
    const int minutes = int((seconds - 3600.f * float(hours)) / 60.f);
    const float rest = seconds - 3600.f * float(hours) - 60.f * float(minutes);
    QString text = QString::asprintf("%2d:%2d:%5.2f", hours, minutes, double(rest));
    text.replace(QLatin1Char(' '), QLatin1Char('0'));
    return UT_String(text);
}

// The movie and the size report are kept as plain pointers, so the caller must keep both alive as
// long as the dialog. Throws when the form lacks a control it needs.
MMX_QuickTimePlaybackDlg::MMX_QuickTimePlaybackDlg(MMX_Movie* movie, bool autoPlay, bool flag,
                                                   const UT_String* sizeReport, QWidget* parent)
    : m_autoPlay(autoPlay), m_flag(flag), m_movie(movie), m_sizeReport(sizeReport)
{
    LoadDialog("forms/MMX_QuickTimePlaybackDlg.ui", parent, true);
    QDialog* dialog = GetDialog();
    m_view = Find<MMX_QuickTimeWnd>(dialog, "m_quickTimeView");
    m_sldTime = Find<QSlider>(dialog, "m_sldTime");
    m_btnPlayStop = Find<QToolButton>(dialog, "m_btnPlayStop");
    m_btnGoToFirst = Find<QToolButton>(dialog, "m_btnGoToFirst");
    m_btnRew = Find<QToolButton>(dialog, "m_btnRew");
    m_btnFor = Find<QToolButton>(dialog, "m_btnFor");
    m_btnGoToLast = Find<QToolButton>(dialog, "m_btnGoToLast");
    m_btnLoop = Find<QToolButton>(dialog, "m_btnLoop");
    m_lVolume = Find<QLabel>(dialog, "m_lVolume");
    m_sldVolume = Find<QSlider>(dialog, "m_sldVolume");
    m_chMute = Find<QCheckBox>(dialog, "m_chMute");
    m_btnShowSizeReport = Find<QPushButton>(dialog, "m_btnShowSizeReport");
    m_statusBar = Find<QStatusBar>(dialog, "m_statusBar");
    m_drawer = Find<QPlainTextEdit>(dialog, "m_sizeReport");
    // The drawer is left out of this check: a form may lack it, and the report button then opens
    // nothing.
    if (!m_view || !m_sldTime || !m_btnPlayStop || !m_btnGoToFirst || !m_btnRew || !m_btnFor || !m_btnGoToLast ||
        !m_btnLoop || !m_lVolume || !m_sldVolume || !m_chMute || !m_btnShowSizeReport || !m_statusBar)
        throw std::runtime_error("The form \"forms/MMX_QuickTimePlaybackDlg.ui\" lacks a control.");
    if (m_drawer)
        m_drawer->hide();

    // Must come before the sound test below: without a movie the view reports no sound and a
    // volume of 0.
    m_view->SetMovie(m_movie);
    connect(m_sldTime, &QSlider::valueChanged, this, &MMX_QuickTimePlaybackDlg::onSldTimeValueChanged);

    m_btnPlayStop->setIcon(RM_GuiResource::RM_LoadToggleIconSet(UT_String("tools/playback/play_on.png"),
                                                                 UT_String("tools/playback/stop_on.png")));
    m_btnGoToFirst->setIcon(RM_GuiResource::RM_LoadIconSet(UT_String("tools/playback/goto_first_on.png")));
    m_btnRew->setIcon(RM_GuiResource::RM_LoadIconSet(UT_String("tools/playback/prev_frame_on.png")));
    m_btnFor->setIcon(RM_GuiResource::RM_LoadIconSet(UT_String("tools/playback/next_frame_on.png")));
    m_btnGoToLast->setIcon(RM_GuiResource::RM_LoadIconSet(UT_String("tools/playback/goto_last_on.png")));
    m_btnLoop->setIcon(RM_GuiResource::RM_LoadToggleIconSet(UT_String("tools/playback/loop_on.png")));
    const int large = dialog->style()->pixelMetric(QStyle::PM_LargeIconSize);
    for (QToolButton* button : {m_btnPlayStop, m_btnGoToFirst, m_btnRew, m_btnFor, m_btnGoToLast, m_btnLoop})
        button->setIconSize(QSize(large, large));

    connect(m_btnPlayStop, &QToolButton::toggled, this, &MMX_QuickTimePlaybackDlg::onBtnPlayStop);
    connect(m_btnGoToFirst, &QToolButton::clicked, this, &MMX_QuickTimePlaybackDlg::onBtnGoToFirst);
    connect(m_btnRew, &QToolButton::clicked, this, &MMX_QuickTimePlaybackDlg::onBtnRew);
    connect(m_btnFor, &QToolButton::clicked, this, &MMX_QuickTimePlaybackDlg::onBtnFor);
    connect(m_btnGoToLast, &QToolButton::clicked, this, &MMX_QuickTimePlaybackDlg::onBtnGoToLast);
    connect(m_btnLoop, &QToolButton::clicked, this, &MMX_QuickTimePlaybackDlg::onBtnLoop);
    m_btnPlayStop->setEnabled(true);
    // A dialog that plays by itself keeps its stepping buttons off until the
    // play has ended, so a step taken early is not overrun by the play.
    enableNavigation(!m_autoPlay);

    if (m_view->Inner()->MovieContainSound()) {
        const float volume = m_view->Inner()->InitVolume();
        {
            // InitVolume has already set the level, so the slider only has to show it: 0.33333334
            // becomes 333.
            const QSignalBlocker blocker(m_sldVolume);
            m_sldVolume->setValue(int(volume * 1000.f));
        }
        connect(m_sldVolume, &QSlider::valueChanged, this, &MMX_QuickTimePlaybackDlg::onSldVolumeValueChanged);
        connect(m_chMute, &QCheckBox::pressed, this, &MMX_QuickTimePlaybackDlg::onChMutePressed);
    } else {
        m_lVolume->hide();
        m_sldVolume->hide();
        m_chMute->hide();
    }

    if (m_sizeReport && !m_sizeReport->empty()) {
        connect(m_btnShowSizeReport, &QPushButton::clicked, this,
                &MMX_QuickTimePlaybackDlg::onBtnShowSizeReportClicked);
        updateBtnShowSizeReportText(true);
    } else {
        // An empty report counts as none, so later methods need to test only the pointer.
        m_sizeReport = nullptr;
        m_btnShowSizeReport->hide();
    }

    m_statusBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_statusBar->setSizeGripEnabled(false);
    m_timeLabel = new QLabel(m_statusBar);
    m_timeLabel->setObjectName("m_timeLabel");
    m_totalLabel = new QLabel(
        Tr("Total : %1").arg(FormatTime(m_movie ? float(m_movie->Duration()) : 0.f).ToQString()), m_statusBar);
    m_totalLabel->setObjectName("m_totalLabel");
    m_statusBar->addWidget(m_timeLabel, 0);
    m_statusBar->addWidget(m_totalLabel, 0);

    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &MMX_QuickTimePlaybackDlg::onTimer);
    dialog->adjustSize();

    if (m_autoPlay) {
        if (m_movie) {
            m_view->GoToEnd();
            m_view->GoToBeginning();
        }
        // The zero timer fires only once an event loop runs, so the click comes after
        // construction. Going through the button keeps its checked state and the play together, by
        // way of onBtnPlayStop.
        QTimer::singleShot(0, m_btnPlayStop, [button = QPointer<QToolButton>(m_btnPlayStop)] {
            if (button)
                button->animateClick();
        });
    }
}

MMX_QuickTimePlaybackDlg::~MMX_QuickTimePlaybackDlg()
{
    // The view still points to the movie here, so the movie must outlive the dialog; DoPlayBack
    // ensures it by declaring the movie first.
    if (m_view)
        m_view->Stop();
}

void MMX_QuickTimePlaybackDlg::DoPlayBack(const PL_FileSpec& file, bool autoPlay, bool flag,
                                          const UT_String* sizeReport, QWidget* parent)
{
    if (!file.IsFile())
        throw QT_Exception(-43, "file not found");
    const std::unique_ptr<MMX_Movie> movie = std::make_unique<MMX_Movie>(file.GetFilePath());
    const UT_String* report = sizeReport && !sizeReport->empty() ? sizeReport : nullptr;
    MMX_QuickTimePlaybackDlg dialog(movie.get(), autoPlay, flag, report, parent);
    // The old pointer is put back rather than cleared, so a playback started from within another
    // leaves Running() naming the outer dialog again.
    MMX_QuickTimePlaybackDlg* previous = g_running;
    g_running = &dialog;
    dialog.Exec();
    g_running = previous;
}

void MMX_QuickTimePlaybackDlg::enableNavigation(bool on)
{
    for (QToolButton* button : {m_btnGoToFirst, m_btnRew, m_btnFor, m_btnGoToLast})
        button->setEnabled(on);
}

// A stop leaves the timer and the stepping buttons alone; the next onTimer tick finds the play
// ended and resets them.
void MMX_QuickTimePlaybackDlg::onBtnPlayStop(bool on)
{
    if (on)
        onBtnPlay();
    else
        m_view->Stop();
}

void MMX_QuickTimePlaybackDlg::onBtnPlay()
{
    enableNavigation(false);
    m_view->Play();
    m_timer->start(40);
}

// Winds up a play, whether it reached the end, the stop button was pressed or the time slider was
// moved. The time is shown before the playing test, so the final position appears too.
void MMX_QuickTimePlaybackDlg::onTimer()
{
    MMX_QuickTimeInnerWnd* inner = m_view->Inner();
    const float now = inner->GetTimePointer();
    updateCurrentTime(now);
    if (inner->MovieIsPlaying())
        return;
    m_timer->stop();
    inner->SetTimePointer(now);
    {
        // Unchecking would otherwise emit toggled and call onBtnPlayStop for a play that is
        // already over.
        const QSignalBlocker blocker(m_btnPlayStop);
        m_btnPlayStop->setChecked(false);
    }
    enableNavigation(true);
}

void MMX_QuickTimePlaybackDlg::onBtnStop() { m_view->Stop(); }

void MMX_QuickTimePlaybackDlg::onBtnGoToFirst()
{
    m_view->GoToBeginning();
    updateCurrentTime(m_view->Inner()->GetTimePointer());
}

// A step goes to a time the movie gives, not by a fixed amount, so the time reached is read back
// from the view.
void MMX_QuickTimePlaybackDlg::onBtnRew()
{
    m_view->Step(-1);
    updateCurrentTime(m_view->Inner()->GetTimePointer());
}

void MMX_QuickTimePlaybackDlg::onBtnFor()
{
    m_view->Step(1);
    updateCurrentTime(m_view->Inner()->GetTimePointer());
}

void MMX_QuickTimePlaybackDlg::onBtnGoToLast()
{
    m_view->GoToEnd();
    updateCurrentTime(m_view->Inner()->GetTimePointer());
}

// Flips the view's flag without reading the button, so the two agree only while each click changes
// both.
void MMX_QuickTimePlaybackDlg::onBtnLoop() { m_view->ToggleLooping(); }

// updateCurrentTime blocks the slider's signals, so its own updates do not arrive here. The value
// is in thousandths of the duration: 250 in an 8 s movie is 2 s. A play under way is stopped
// first, and the timer's next tick resets the play button.
void MMX_QuickTimePlaybackDlg::onSldTimeValueChanged(int pValue)
{
    m_view->Stop();
    const float duration = m_view->Inner()->GetPlayTime();
    const float t = float(pValue) * duration / 1000.f;
    updateCurrentTime(t);
    m_view->Inner()->SetTimePointer(t);
}

void MMX_QuickTimePlaybackDlg::updateCurrentTime(float seconds)
{
    const float duration = m_view->Inner()->GetPlayTime();
    {
        // Without the blocker, a tick that moves the slider would come back through
        // onSldTimeValueChanged and stop the play.
        const QSignalBlocker blocker(m_sldTime);
        // The reverse of the slider's conversion: 2 s of 8 s gives 250. A zero duration must not
        // be divided by, so the slider then rests at 0.
        m_sldTime->setValue(duration > 0.f ? int(seconds / duration * 1000.f) : 0);
    }
    m_timeLabel->setText(Tr("Time : %1").arg(FormatTime(seconds).ToQString()));
}

void MMX_QuickTimePlaybackDlg::onSldVolumeValueChanged(int pValue) { m_view->SetVolume(float(pValue) / 1000.f); }

void MMX_QuickTimePlaybackDlg::onChMutePressed()
{
    // The press comes before the box changes: mute follows its new state.
    m_view->Mute(!m_chMute->isChecked());
}

void MMX_QuickTimePlaybackDlg::updateBtnShowSizeReportText(bool show)
{
    if (!m_sizeReport)
        return;
    const QString what = Tr("Size Report");
    m_btnShowSizeReport->setText(show ? Tr("Show %1").arg(what) : Tr("Hide %1").arg(what));
}

void MMX_QuickTimePlaybackDlg::onBtnShowSizeReportClicked()
{
    if (!m_sizeReport || !m_drawer)
        return;
    if (m_drawer->toPlainText().isEmpty())
        m_drawer->setPlainText(m_sizeReport->ToQString());
    const bool visible = m_drawer->isVisible();
    // visible is the state before this click: a drawer that was open is about to close, so the
    // button must offer Show again.
    updateBtnShowSizeReportText(visible);
    m_drawer->setVisible(!visible);
}
