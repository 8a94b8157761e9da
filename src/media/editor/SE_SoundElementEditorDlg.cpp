/*
 * Runs the sound editing dialog: its fields and buttons write to m_data, whose notices come back
 * through OnUpdateSoundData to redraw the level and wave strips and refill the fields. SetPars has
 * to be called once after construction, since it binds the controls and builds the strips through
 * Init. One m_player serves both strips, with m_levelPlaying telling which of them it plays for,
 * and a timer polls it to move that strip's pointer. Controls set from code are mostly wrapped in
 * signal blockers so that a refresh does not write back into the edit data. The variant at the end
 * hides the level strip and fits the zoom to a single sound.
 */
#include "media/editor/SE_SoundElementEditorDlg.h"

#include "core/settings/RM_CoreResource.h"
#include "document/sound/MMX_SoundTrack.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/widgets/UI_OKCancelButtons.h"
#include "media/editor/SE_ScrollerQt.h"
#include "media/editor/SE_SingleWaveView.h"
#include "media/sound/MMX_SoundBufferDataIterator.h"

#include <QCheckBox>
#include <QDialog>
#include <QDoubleValidator>
#include <QEvent>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <stdexcept>

namespace {

const char kForm[] = "forms/SoundLevelEditorDlg.ui";
// Position i belongs to lip-sync code i + 1, so code 3 is C. The same order indexes
// m_mouthButtons, m_mouths and the slot table in Init, and all of them must change together.
const char kMouthLetters[] = "ABCDEFGX";

// A null dialog gives a null control, so when there is no form Init reaches its check for missing
// controls and throws before it uses the dialog.
template <typename T>
T* Find(QDialog* dialog, const QString& name)
{
    return dialog ? dialog->findChild<T*>(name) : nullptr;
}

template <typename T>
T* Find(QDialog* dialog, const char* name)
{
    return Find<T>(dialog, QString::fromLatin1(name));
}

// Fields hold what was typed until the edit data answers; a number the
// validator let through as intermediate (empty, "-") counts as 0.
long LongOf(const QLineEdit* edit)
{
    bool ok = false;
    const qlonglong value = edit->text().trimmed().toLongLong(&ok);
    if (!ok)
        return 0;
    // Halving the limits leaves callers room to add or subtract without overflow. Where long has
    // 32 bits, a typed 9999999999 becomes 1073741823 instead of wrapping round.
    return long(std::clamp<qlonglong>(value, LONG_MIN / 2, LONG_MAX / 2));
}

float FloatOf(const QLineEdit* edit)
{
    bool ok = false;
    const double value = edit->text().trimmed().toDouble(&ok);
    // The clamp comes before the cast, because converting a double outside float's range is
    // undefined.
    return ok ? float(std::clamp(value, -double(FLT_MAX), double(FLT_MAX))) : 0.0f;
}

} // namespace

// Loads the form and nothing more. The controls are looked up and connected when SetPars calls
// Init, so the members that point to them are of no use before that.
SE_SoundElementEditorDlg::SE_SoundElementEditorDlg(QWidget* parent)
{
    LoadDialog(kForm, parent, true);
}

SE_SoundElementEditorDlg::~SE_SoundElementEditorDlg()
{
    if (m_player) {
        m_player->Stop();
        m_player.reset();
    }
    // The strips observe the edit data; the form (and with it the scrollers'
    // view trees) goes before the edit data, a member, is destroyed.
    if (QDialog* dialog = GetDialog()) {
        // The filter goes first: deleting a visible dialog hides it, and the Hide branch of
        // eventFilter would then run the stop methods in the middle of destruction.
        dialog->removeEventFilter(this);
        delete dialog;
    }
}

void SE_SoundElementEditorDlg::SetPars(std::vector<AS_DopeSheetSoundCell>* cells, bool& streamed, long frameRate,
                                       unsigned long colour)
{
    // A second call is ignored, as another Init would build new strips and connect the signals
    // again, making each click act twice.
    if (m_parsSet)
        return;
    m_parsSet = true;
    // The edit data is filled before Init, which reads the streamed flag, the scrubbing state and
    // the selection from it to set the controls.
    m_data.SetPars(cells, streamed, frameRate, colour);
    Init();
}

void SE_SoundElementEditorDlg::Init()
{
    QDialog* dialog = GetDialog();
    m_levelScroller = Find<SE_ScrollerQt>(dialog, "levelScroller");
    m_bufferScroller = Find<SE_ScrollerQt>(dialog, "bufferScroller");
    m_levelScrollBar = Find<QScrollBar>(dialog, "levelScrollBar");
    m_bufferScrollBar = Find<QScrollBar>(dialog, "bufferScrollBar");
    m_rewindLevel = Find<QToolButton>(dialog, "rewindLevel");
    m_prevFrameLevel = Find<QToolButton>(dialog, "prevFrameLevel");
    m_playStopLevel = Find<QToolButton>(dialog, "playStopLevel");
    m_nextFrameLevel = Find<QToolButton>(dialog, "nextFrameLevel");
    m_gotoendLevel = Find<QToolButton>(dialog, "gotoendLevel");
    m_loopLevel = Find<QToolButton>(dialog, "loopLevel");
    m_rewindWave = Find<QToolButton>(dialog, "rewindWave");
    m_playStopWave = Find<QToolButton>(dialog, "playStopWave");
    m_startFrameEdit = Find<QLineEdit>(dialog, "startFrameEdit");
    m_stopFrameEdit = Find<QLineEdit>(dialog, "stopFrameEdit");
    m_startTimeEdit = Find<QLineEdit>(dialog, "startTimeEdit");
    m_stopTimeEdit = Find<QLineEdit>(dialog, "stopTimeEdit");
    m_loopCountEdit = Find<QLineEdit>(dialog, "loopCountEdit");
    m_soundVolume = Find<QSlider>(dialog, "soundVolume");
    m_zoomSlider = Find<QSlider>(dialog, "zoomSlider");
    m_scrubbingCheckbox = Find<QCheckBox>(dialog, "scrubbingCheckbox");
    m_streamed = Find<QCheckBox>(dialog, "streamed");
    m_lipSyncButton = Find<QPushButton>(dialog, "lipSyncButton");
    m_deleteButton = Find<QPushButton>(dialog, "deleteButton");
    m_importButton = Find<QPushButton>(dialog, "importButton");
    // Looks for lipSyncA to lipSyncG and lipSyncX. A missing button leaves a null entry, which the
    // loops over m_mouthButtons skip.
    for (int i = 0; i < 8; ++i)
        m_mouthButtons[size_t(i)] = Find<QToolButton>(dialog, QStringLiteral("lipSync") + QLatin1Char(kMouthLetters[i]));
    m_lipsyncPreview = Find<QLabel>(dialog, "lipsyncPreview");
    m_lipsyncUserName = Find<QLabel>(dialog, "lipsyncUserName");
    m_currentFrame = Find<QLabel>(dialog, "currentFrame");
    m_soundName = Find<QLabel>(dialog, "soundName");
    m_soundProperties = Find<QLabel>(dialog, "soundProperties");
    // The controls tested here are required, and later code uses many of them without a null test.
    // The others, such as m_loopLevel, m_playStopWave, m_loopCountEdit and the lip-sync controls,
    // are optional, so any new use of those needs its own test.
    if (!m_levelScroller || !m_bufferScroller || !m_levelScrollBar || !m_bufferScrollBar || !m_rewindLevel ||
        !m_prevFrameLevel || !m_playStopLevel || !m_nextFrameLevel || !m_gotoendLevel || !m_startFrameEdit ||
        !m_stopFrameEdit || !m_startTimeEdit || !m_stopTimeEdit || !m_soundVolume || !m_zoomSlider || !m_streamed ||
        !m_deleteButton || !m_importButton || !m_soundName || !m_soundProperties)
        throw std::runtime_error("The form \"forms/SoundLevelEditorDlg.ui\" lacks a control.");

    m_levelScroller->Init(this, m_levelScrollBar);
    m_bufferScroller->Init(this, m_bufferScrollBar);

    // The validator is a child of its field and is deleted with it. It accepts any int;
    // FrameOfTyped brings the number into the range of frames.
    m_startFrameEdit->setValidator(new QIntValidator(m_startFrameEdit));
    m_stopFrameEdit->setValidator(new QIntValidator(m_stopFrameEdit));
    for (QLineEdit* edit : {m_startTimeEdit, m_stopTimeEdit}) {
        // Three decimals match what SetStartAndStopTime writes, and standard notation keeps out
        // exponents such as 1e3.
        auto* validator = new QDoubleValidator(0.0, DBL_MAX, 3, edit);
        validator->setNotation(QDoubleValidator::StandardNotation);
        edit->setValidator(validator);
    }
    if (m_loopCountEdit)
        m_loopCountEdit->setValidator(new QIntValidator(m_loopCountEdit));

    const int large = dialog->style()->pixelMetric(QStyle::PM_LargeIconSize);
    const QSize iconSize(large, large);
    // Null buttons are let through here, so the optional ones can be passed without a test at each
    // call.
    auto setIcon = [&](QToolButton* button, const QIcon& icon, bool autoRaise) {
        if (!button)
            return;
        button->setIcon(icon);
        button->setIconSize(iconSize);
        button->setAutoRaise(autoRaise);
    };
    const QIcon first = RM_GuiResource::RM_LoadFadeWhiteIconSet(UT_String("tools/playback/goto_first_on.png"), 0);
    const QIcon playStop = RM_GuiResource::RM_LoadFadeToggleWhiteIconSet(
        UT_String("tools/playback/play_on.png"), UT_String("tools/playback/stop_on.png"), 0);
    setIcon(m_rewindLevel, first, true);
    setIcon(m_prevFrameLevel,
            RM_GuiResource::RM_LoadFadeWhiteIconSet(UT_String("tools/playback/prev_frame_on.png"), 0), true);
    setIcon(m_playStopLevel, playStop, true);
    setIcon(m_nextFrameLevel,
            RM_GuiResource::RM_LoadFadeWhiteIconSet(UT_String("tools/playback/next_frame_on.png"), 0), true);
    setIcon(m_gotoendLevel, RM_GuiResource::RM_LoadFadeWhiteIconSet(UT_String("tools/playback/goto_last_on.png"), 0),
            true);
    setIcon(m_loopLevel, RM_GuiResource::RM_LoadFadeToggleWhiteIconSet(UT_String("tools/playback/loop_on.png"), 0),
            true);
    setIcon(m_rewindWave, first, true);
    setIcon(m_playStopWave, playStop, true);
    // Playback hangs on the toggled signal, which a button sends only when it is checkable.
    // SetSoundPlaying also shows the playing state through the checked state.
    m_playStopLevel->setCheckable(true);
    if (m_playStopWave)
        m_playStopWave->setCheckable(true);
    if (m_loopLevel)
        m_loopLevel->setCheckable(true);

    if (m_lipsyncPreview)
        for (int i = 0; i < 8; ++i)
            m_mouths[size_t(i)] = QPixmap::fromImage(RM_RenderResource::RM_LoadImage(
                UT_String(QStringLiteral("icons/LipSyncLib/Mouth%1_big.png").arg(QLatin1Char(kMouthLetters[i])))));
    // Entry 7, the X mouth, is the picture for a frame without lip-sync; SetFramePointer goes back
    // to it as well.
    if (m_lipsyncPreview)
        m_lipsyncPreview->setPixmap(m_mouths[7]);

    // The slots stand in the order of kMouthLetters, because button i is connected to entry i; a
    // swapped pair would set the wrong mouth.
    static void (SE_SoundElementEditorDlg::*const mouthSlots[8])() = {
        &SE_SoundElementEditorDlg::OnLipsyncMouthA, &SE_SoundElementEditorDlg::OnLipsyncMouthB,
        &SE_SoundElementEditorDlg::OnLipsyncMouthC, &SE_SoundElementEditorDlg::OnLipsyncMouthD,
        &SE_SoundElementEditorDlg::OnLipsyncMouthE, &SE_SoundElementEditorDlg::OnLipsyncMouthF,
        &SE_SoundElementEditorDlg::OnLipsyncMouthG, &SE_SoundElementEditorDlg::OnLipsyncMouthX};
    for (int i = 0; i < 8; ++i) {
        QToolButton* button = m_mouthButtons[size_t(i)];
        if (!button)
            continue;
        const QImage small = RM_RenderResource::RM_LoadImage(
            UT_String(QStringLiteral("icons/LipSyncLib/Mouth%1_small.png").arg(QLatin1Char(kMouthLetters[i]))));
        button->setIcon(QIcon(QPixmap::fromImage(small)));
        button->setIconSize(small.size());
        connect(button, &QToolButton::clicked, this, mouthSlots[i]);
    }
    if (m_rewindWave)
        connect(m_rewindWave, &QToolButton::clicked, this, &SE_SoundElementEditorDlg::OnRewindwave);
    if (m_playStopWave)
        connect(m_playStopWave, &QToolButton::toggled, this, &SE_SoundElementEditorDlg::OnPlayStopwave);
    if (m_loopCountEdit) {
        connect(m_loopCountEdit, &QLineEdit::editingFinished, this, &SE_SoundElementEditorDlg::OnLoopingChange);
        connect(m_loopCountEdit, &QLineEdit::returnPressed, this, &SE_SoundElementEditorDlg::OnLoopingChange);
    }

    // Return in a field applies it; it must not end the dialog.
    m_okCancel = InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
    if (m_okCancel)
        m_okCancel->SetOKDefault(false);
    dialog->installEventFilter(this);

    // The strips are built and the first values set before the scroll bars, sliders and remaining
    // buttons are connected below. The scroll bars' slots belong to scrollers that should have
    // their view by then, and the first values must not come back as user edits.
    InitInterface();

    connect(m_levelScrollBar, &QScrollBar::valueChanged, m_levelScroller, &SE_ScrollerQt::OnHScroll);
    connect(m_bufferScrollBar, &QScrollBar::valueChanged, m_bufferScroller, &SE_ScrollerQt::OnHScroll);
    const std::pair<QLineEdit*, void (SE_SoundElementEditorDlg::*)()> fields[] = {
        {m_startFrameEdit, &SE_SoundElementEditorDlg::OnStartFrameChange},
        {m_stopFrameEdit, &SE_SoundElementEditorDlg::OnStopFrameChange},
        {m_startTimeEdit, &SE_SoundElementEditorDlg::OnStartTimeChange},
        {m_stopTimeEdit, &SE_SoundElementEditorDlg::OnStopTimeChange}};
    for (const auto& [edit, slot] : fields) {
        // Return sends both signals, so the slot runs twice. The second run reads the text that
        // UpdateInfo has just written, not what was typed.
        connect(edit, &QLineEdit::returnPressed, this, slot);
        connect(edit, &QLineEdit::editingFinished, this, slot);
    }
    connect(m_rewindLevel, &QToolButton::clicked, this, &SE_SoundElementEditorDlg::OnRewindlevel);
    connect(m_prevFrameLevel, &QToolButton::clicked, this, &SE_SoundElementEditorDlg::OnPrevFramelevel);
    connect(m_nextFrameLevel, &QToolButton::clicked, this, &SE_SoundElementEditorDlg::OnNextFramelevel);
    connect(m_gotoendLevel, &QToolButton::clicked, this, &SE_SoundElementEditorDlg::OnGotoEndlevel);
    connect(m_soundVolume, &QSlider::valueChanged, this, &SE_SoundElementEditorDlg::SetBufferVolume);
    connect(m_zoomSlider, &QSlider::valueChanged, this, &SE_SoundElementEditorDlg::zoomChanged);
    if (m_scrubbingCheckbox)
        connect(m_scrubbingCheckbox, &QCheckBox::toggled, this, &SE_SoundElementEditorDlg::OnEnableScrubbingClicked);
    connect(m_streamed, &QCheckBox::toggled, this, &SE_SoundElementEditorDlg::OnStreamLevel);
    connect(m_playStopLevel, &QToolButton::toggled, this, &SE_SoundElementEditorDlg::OnPlayStoplevel);
    if (m_lipSyncButton)
        connect(m_lipSyncButton, &QPushButton::clicked, this, &SE_SoundElementEditorDlg::OnLipSync);
    connect(m_deleteButton, &QPushButton::clicked, this, &SE_SoundElementEditorDlg::OnDelete);
    connect(m_importButton, &QPushButton::clicked, this, &SE_SoundElementEditorDlg::OnImport);
}

void SE_SoundElementEditorDlg::InitInterface()
{
    // The strips are created as tall as their scrollers. They are not deleted by this class
    // directly: once installed they go with the form, which the destructor deletes while m_data
    // still exists.
    m_levelView = new SE_SoundLevelView(&m_data, m_levelScroller->height());
    m_waveView = new SE_SingleWaveView(m_bufferScroller->height());
    for (SE_View* strip : {static_cast<SE_View*>(m_levelView), static_cast<SE_View*>(m_waveView)}) {
        strip->CreateInit();
        strip->SetBinding({true, true, true, true});
    }
    m_levelScroller->InstallView(m_levelView);
    m_bufferScroller->InstallView(m_waveView);

    // Observing starts once both strips are in place, since nearly every branch of
    // OnUpdateSoundData draws on one of them.
    m_data.AddObserver(this);
    m_levelView->SetController(this);

    SetFramePointer();
    // 33 sets a zoom of 0.33; the zoom notice rescales both strips.
    m_zoomSlider->setValue(33);
    // On the way through Init the slider is not connected yet, so setValue alone would not reach
    // the edit data and the zoom is passed on by hand. If the slider's range excludes 33, the
    // value is clamped and this call is left out.
    if (m_zoomSlider->value() == 33)
        zoomChanged(33);

    // With a checkbox, the edit data's own scrubbing state is shown and left as it is. A form
    // without one gets scrubbing switched on.
    if (m_scrubbingCheckbox) {
        const QSignalBlocker blocker(m_scrubbingCheckbox);
        m_scrubbingCheckbox->setChecked(m_data.ScrubbingEnabled());
    } else {
        m_data.SetScrubbing(true);
    }
    {
        const QSignalBlocker blocker(m_streamed);
        m_streamed->setChecked(m_data.Streamed());
    }
    UpdateInfo();
    SetWaveForWaveView();
    EnableDisableButtons();
}

// ---- the edit data's notices ----

void SE_SoundElementEditorDlg::OnUpdateSoundData(SE_UpdateData const& data)
{
    using U = SE_UpdateData;
    auto any = [&](std::initializer_list<uint32_t> flags) {
        for (uint32_t f : flags)
            if (data.Has(f))
                return true;
        return false;
    };
    // A notice that arrives before both strips exist is dropped; InitInterface fills the whole
    // dialog itself at its end.
    if (!m_levelView || !m_waveView)
        return;
    // One notice can carry several flags, so the tests are independent and not an else chain.
    // Their order matters: the strips' layout and ranges are brought up to date first, then they
    // are redrawn, then the fields and buttons follow.
    if (any({U::eSoundAdded, U::eClipFrames}))
        m_levelView->ReInitDisplay();
    if (any({U::eLooping, U::eZoom}))
        m_levelView->UpdateDisplay();
    if (any({U::eLooping, U::eSoundAdded}))
        m_levelView->ExtendPlaybackRange();
    if (any({U::ePlayedPart, U::eLooping, U::eZoom}))
        m_waveView->UpdateDisplay();
    if (data.Has(U::ePlayedPart))
        m_waveView->ResetPlayBackPointer();
    if (any({U::eSelection, U::ePlayedPart, U::eClipFrames, U::eLooping, U::eZoom, U::eSoundAdded}))
        m_levelView->Refresh(true);
    // An envelope change is drawn by the wave strip alone, so eEnvelope is in this list and not in
    // the level strip's above.
    if (any({U::eSelection, U::ePlayedPart, U::eClipFrames, U::eLooping, U::eZoom, U::eSoundAdded, U::eEnvelope}))
        m_waveView->Refresh(true);
    // eSelection is left out here because SetWaveForWaveView, called further down for it, ends
    // with UpdateInfo.
    if (any({U::ePlayedPart, U::eClipFrames, U::eLooping}))
        UpdateInfo();
    if (any({U::ePlayedPart, U::eClipFrames, U::eLooping, U::eSoundAdded}))
        SetFramePointer();
    if (data.Has(U::eSelection))
        SetWaveForWaveView();
    if (any({U::eSelection, U::ePlayedPart, U::eSoundAdded, U::eClipFrames, U::eLooping}))
        EnableDisableButtons();
}

void SE_SoundElementEditorDlg::SetWaveForWaveView()
{
    // This one test covers m_levelView too: InitInterface creates it before m_waveView, so it
    // exists whenever the wave strip does.
    if (!m_waveView)
        return;
    // The pointer goes back to 0 with each newly shown sound, because the old position was a time
    // in another one.
    if (HasSelection()) {
        m_waveView->SetDisplayData(&m_data);
        m_waveView->SetPlaybackPointer(0.0f, ePointerToNearEdge);
    } else {
        m_waveView->SetDisplayData(nullptr);
    }
    m_levelView->UpdateDisplay();
    m_waveView->UpdateDisplay();
    UpdateInfo();
}

// ---- fields ----

bool SE_SoundElementEditorDlg::HasSelection() const
{
    // The upper bound matters as much as the lower: after an erase the index may lie past the last
    // sound. With 3 sounds, 0 to 2 pass and -1 and 3 do not.
    const int selection = m_data.GetSelection();
    return selection >= 0 && selection < m_data.GetNbOfBuffer();
}

void SE_SoundElementEditorDlg::SetStartAndStopTime(float start, float stop)
{
    const QSignalBlocker a(m_startTimeEdit), b(m_stopTimeEdit);
    m_startTimeEdit->setText(QString::number(double(start), 'f', 3));
    m_stopTimeEdit->setText(QString::number(double(stop), 'f', 3));
}

void SE_SoundElementEditorDlg::EnableAllTextField(bool enable)
{
    for (QLineEdit* edit : {m_startFrameEdit, m_stopFrameEdit, m_startTimeEdit, m_stopTimeEdit, m_loopCountEdit})
        if (edit)
            edit->setEnabled(enable);
}

void SE_SoundElementEditorDlg::UpdateInfo()
{
    // The fields are null until Init has found them, so an early call does nothing.
    if (!m_startFrameEdit)
        return;
    const int i = m_data.GetSelection();
    SE_SoundData::SoundFormat format;
    // A selected sound whose format cannot be read is treated like no selection: the fields are
    // disabled and show their resting values.
    const bool shown = HasSelection() && m_data.GetSoundFormat(i, format);
    EnableAllTextField(shown);
    // Without b3, showing a volume would change it: 1.25 gives slider position 12, which
    // SetBufferVolume would write back as 1.24.
    const QSignalBlocker b1(m_startFrameEdit), b2(m_stopFrameEdit), b3(m_soundVolume);
    if (shown) {
        SetStartAndStopTime(m_data.GetStartTime(i), m_data.GetStopTime(i));
        // Frames count from 0 in the edit data and from 1 in the fields; FrameOfTyped takes the 1
        // off again.
        m_startFrameEdit->setText(QString::number(m_data.GetStartFrame(i) + 1));
        m_stopFrameEdit->setText(QString::number(m_data.GetStopFrame(i) + 1));
        if (m_loopCountEdit) {
            const QSignalBlocker b4(m_loopCountEdit);
            // A count of 1 is shown as 0, since both mean a single pass; OnPlaybackTimer likewise
            // raises a count below 1 to 1.
            const long loops = m_data.GetLooping(i);
            m_loopCountEdit->setText(QString::number(loops == 1 ? 0 : loops));
        }
        UT_String name;
        m_data.GetFileName(i, name);
        m_soundName->setText(name.ToQString());
        m_soundProperties->setText(QString::asprintf("%.3f Sec %.3f Khz %d Bits ", double(format.m_duration),
                                                     double(format.m_sampleRate) / 1000.0,
                                                     int(format.m_bitsPerSample)) +
                                   (format.m_channels == 1 ? QStringLiteral("Mono") : QStringLiteral("Stereo")));
        // The reverse of SetBufferVolume: volume 1.0 sits at 0 and volume 1.5 at 25.
        m_soundVolume->setValue(int((m_data.GetVolume(i) - 1.0f) * 50.0f));
    } else {
        SetStartAndStopTime(0.0f, 0.0f);
        m_startFrameEdit->setText(QStringLiteral("1"));
        m_stopFrameEdit->setText(QStringLiteral("1"));
        if (m_loopCountEdit) {
            const QSignalBlocker b4(m_loopCountEdit);
            m_loopCountEdit->setText(QStringLiteral("0"));
        }
        m_soundName->clear();
        m_soundProperties->clear();
        m_soundVolume->setValue(0);
    }
}

namespace {
// Shown frame numbers count from 1 and stay below the largest a cell holds.
long FrameOfTyped(long n)
{
    // A typed 5 means frame 4. Zero, negative numbers and unreadable text, which LongOf turns into
    // 0, all give the first frame.
    if (n < 1)
        return 0;
    // Anything above the limit ends on the same frame as the limit itself, kMaxFrameNumber - 1.
    if (n > SE_SoundElementEditorDlg::kMaxFrameNumber)
        return SE_SoundElementEditorDlg::kMaxFrameNumber - 1;
    return n - 1;
}
} // namespace

void SE_SoundElementEditorDlg::OnStartFrameChange()
{
    if (!HasSelection())
        return;
    m_data.SetStartFrame(m_data.GetSelection(), FrameOfTyped(LongOf(m_startFrameEdit)));
    // The edit data may refuse or clip the value: show what it holds.
    UpdateInfo();
}

void SE_SoundElementEditorDlg::OnStopFrameChange()
{
    if (!HasSelection())
        return;
    m_data.SetStopFrame(m_data.GetSelection(), FrameOfTyped(LongOf(m_stopFrameEdit)));
    UpdateInfo();
}

void SE_SoundElementEditorDlg::OnStartTimeChange()
{
    if (!HasSelection())
        return;
    m_data.SetStartTime(m_data.GetSelection(), std::max(FloatOf(m_startTimeEdit), 0.0f));
    UpdateInfo();
}

void SE_SoundElementEditorDlg::OnStopTimeChange()
{
    if (!HasSelection())
        return;
    m_data.SetStopTime(m_data.GetSelection(), std::max(FloatOf(m_stopTimeEdit), 0.0f));
    UpdateInfo();
}

void SE_SoundElementEditorDlg::OnLoopingChange()
{
    if (!HasSelection() || !m_loopCountEdit)
        return;
    // A negative count is stored as 0, which plays the sound once.
    m_data.SetLooping(m_data.GetSelection(), std::max(LongOf(m_loopCountEdit), 0L));
    UpdateInfo();
}

// Slider position 0 leaves the volume at 1.0, 50 doubles it and -50 silences it. Without a
// selection the move has no effect on the edit data.
void SE_SoundElementEditorDlg::SetBufferVolume(int value)
{
    if (HasSelection())
        m_data.SetVolume(m_data.GetSelection(), float(value) / 50.0f + 1.0f);
}

void SE_SoundElementEditorDlg::zoomChanged(int value) { m_data.SetZoomFactor(float(value) / 100.0f); }

void SE_SoundElementEditorDlg::OnEnableScrubbingClicked(bool on) { m_data.SetScrubbing(on); }

void SE_SoundElementEditorDlg::OnStreamLevel(bool on) { m_data.SetStreamed(on); }

// ---- frame pointer, lip-sync, import and delete ----

int SE_SoundElementEditorDlg::Pointer() const { return m_levelView ? m_levelView->GetPlaybackPointer() : 1; }

// The argument is not used: the other overload reads the pointer from the level strip, so both
// give the same result.
void SE_SoundElementEditorDlg::SetFramePointer(int) { SetFramePointer(); }

void SE_SoundElementEditorDlg::EnableLipSyncButtons(bool enable)
{
    for (QToolButton* button : m_mouthButtons)
        if (button)
            button->setEnabled(enable);
}

void SE_SoundElementEditorDlg::SetFramePointer()
{
    // The pointer counts frames from 1 and the lip-sync data from 0, hence p - 1 in the lookups.
    const int p = Pointer();
    if (m_currentFrame)
        m_currentFrame->setText(QString::number(p));
    UT_String name;
    int code = 0;
    // The code must be checked to lie between 1 and 8 before it indexes kMouthLetters and
    // m_mouths. Any other code is shown like a frame without lip-sync.
    if (m_data.LipSyncExistAtFrame(p - 1) && m_data.GetLipSyncInfo(p - 1, name, code) && code >= 1 && code <= 8) {
        if (m_lipsyncUserName)
            m_lipsyncUserName->setText(name.ToQString() + QLatin1Char('(') + QLatin1Char(kMouthLetters[code - 1]) +
                                       QLatin1Char(')'));
        if (m_lipsyncPreview)
            m_lipsyncPreview->setPixmap(m_mouths[size_t(code - 1)]);
        // The mouth buttons work only on a frame that already has lip-sync, because SetMouth
        // replaces a code and does not create one.
        EnableLipSyncButtons(true);
    } else {
        if (m_lipsyncUserName)
            m_lipsyncUserName->clear();
        if (m_lipsyncPreview)
            m_lipsyncPreview->setPixmap(m_mouths[7]);
        EnableLipSyncButtons(false);
    }
    // Whether a sound can be imported depends on the frame under the pointer, so the buttons are
    // set again after each pointer change.
    EnableDisableButtons();
}

void SE_SoundElementEditorDlg::SetMouth(int code)
{
    const long frame = Pointer() - 1;
    if (m_data.LipSyncExistAtFrame(frame))
        m_data.SetLipSyncInfo(frame, code);
    // Runs even when nothing was stored, so the preview and the name match the edit data either
    // way.
    SetFramePointer();
}

void SE_SoundElementEditorDlg::OnLipSync()
{
    if (!HasSelection())
        return;
    m_data.ComputeLipSync(m_data.GetSelection(), GetDialog());
    // The computed lip-sync may cover the frame under the pointer, so its name, picture and
    // buttons are read again.
    SetFramePointer();
}

void SE_SoundElementEditorDlg::EnableDisableButtons()
{
    if (!m_deleteButton)
        return;
    const bool selected = HasSelection();
    if (m_lipSyncButton)
        m_lipSyncButton->setEnabled(selected);
    m_deleteButton->setEnabled(selected);
    // Import follows the pointer and not the selection: the edit data is asked whether a sound may
    // go in at that frame, counted from 0.
    m_importButton->setEnabled(m_data.InsertIsOK(Pointer() - 1));
}

void SE_SoundElementEditorDlg::OnImport()
{
    m_data.ImportSoundBuffer(Pointer() - 1, GetDialog());
    // The refresh runs whatever the import brought, so the lip-sync display and the buttons fit
    // the edit data afterwards.
    SetFramePointer();
    if (m_levelView)
        m_levelView->UpdateDisplay();
}

void SE_SoundElementEditorDlg::OnDelete()
{
    if (HasSelection()) {
        // Playback has to end before the sound is erased: the wave player was built on that
        // sound's buffer, and the timer reads its times through the selection.
        OnStopwave();
        m_data.EraseSoundBuffer(m_data.GetSelection());
    }
    SetFramePointer();
    if (m_levelView)
        m_levelView->UpdateDisplay();
}

// ---- level transport ----

void SE_SoundElementEditorDlg::OnRewindlevel()
{
    // While a player exists the timer moves the pointer, so the four transport steps of the level
    // strip do nothing then.
    if (m_player || !m_levelView)
        return;
    float start = 0, end = 0;
    m_data.GetRange(start, end);
    m_levelView->SetPlaybackPointer(int(start), ePointerToNearEdge);
}

void SE_SoundElementEditorDlg::OnGotoEndlevel()
{
    if (m_player || !m_levelView)
        return;
    float start = 0, end = 0;
    m_data.GetRange(start, end);
    m_levelView->SetPlaybackPointer(int(end) - 1, ePointerToNearEdge);
}

void SE_SoundElementEditorDlg::OnNextFramelevel()
{
    if (m_player || !m_levelView)
        return;
    float start = 0, end = 0;
    m_data.GetRange(start, end);
    // At the range's end the pointer stays put: with an end of 24, a step from 24 gives 24 again.
    m_levelView->SetPlaybackPointer(int(std::min(float(Pointer() + 1), end)), ePointerToNearEdge);
}

void SE_SoundElementEditorDlg::OnPrevFramelevel()
{
    if (m_player || !m_levelView)
        return;
    float start = 0, end = 0;
    m_data.GetRange(start, end);
    // The range's start stops the pointer in the same way, so a step back from 1 in a range
    // starting at 1 leaves it there.
    m_levelView->SetPlaybackPointer(int(std::max(float(Pointer() - 1), start)), ePointerToNearEdge);
}

void SE_SoundElementEditorDlg::OnRewindwave()
{
    if (m_waveView)
        m_waveView->SetPlaybackPointer(0.0f, ePointerToNearEdge);
}

// ---- playback ----

void SE_SoundElementEditorDlg::EnableScrollers(bool enable)
{
    // Both scrollers are switched whichever strip plays.
    m_levelScroller->EnableScroller(enable);
    m_bufferScroller->EnableScroller(enable);
}

void SE_SoundElementEditorDlg::OnPlayStoplevel(bool on)
{
    if (on)
        OnPlaylevel();
    else
        OnStoplevel();
}

void SE_SoundElementEditorDlg::OnPlaylevel()
{
    // Since both kinds of playback share m_player, a running wave also keeps the level from
    // starting, and the other way round.
    if (m_player || !m_levelView)
        return;
    SE_SoundPlayerManagerAbstract* manager = SE_SoundPlayerManagerAbstract::m_impl;
    if (!manager)
        return;
    const long rate = m_data.GetFrameRate();
    MMX_SoundTrackDataIterator* track = manager->CreateSoundTrackDataIterator(
        true, MMX_SoundPlayer::kSampleRate, MMX_SoundPlayer::kBits, MMX_SoundPlayer::kChannels, int(rate));
    if (!track)
        return;
    int rangeStart = 0, rangeEnd = 0;
    m_data.GetPlaybackRangeSelection(rangeStart, rangeEnd);
    try {
        if (AS_SoundCol* clips = m_data.InitLevelPlayBack())
            track->AddBuffers(*clips);
        track->SetStopFrame(rangeEnd);
        m_player.reset(MMX_SoundPlayer::CreateSoundPlayer(track));
    } catch (...) {
        // A sound that cannot be decoded plays nothing.
        m_player.reset();
    }
    // The button was checked by the click that led here. SetSoundPlaying unchecks it again, or it
    // would look as if something were playing.
    if (!m_player) {
        SetSoundPlaying(false, true);
        return;
    }
    int start = Pointer();
    // A pointer at or past the range's end starts over from rangeStart. Any other pointer from 1
    // up is used as it is, even when it lies before rangeStart.
    if (start < 1 || start >= rangeEnd) {
        m_levelView->SetPlaybackPointer(1, ePointerToNearEdge);
        start = rangeStart;
    }
    // Frame 1 is time 0: at 24 frames per second, frame 25 seeks to 1.0 second.
    m_player->Seek(float(start - 1) / float(rate));
    m_player->Play();
    // OnStoplevel leaves this flag set, so it has to be cleared at each start, or the timer would
    // never loop.
    m_stoppedByUser = false;
    m_levelPlaying = true;
    EnableScrollers(false);
    StartPlaybackTimer();
    SetSoundPlaying(true, true);
}

void SE_SoundElementEditorDlg::OnPlayStopwave(bool on)
{
    // With no sound selected the button springs back. The blocker keeps that from sending a second
    // toggled signal, and OnPlaywave then returns for want of a selection.
    if (!HasSelection() && m_playStopWave) {
        const QSignalBlocker blocker(m_playStopWave);
        m_playStopWave->setChecked(false);
    }
    if (on)
        OnPlaywave();
    else
        OnStopwave();
}

void SE_SoundElementEditorDlg::OnPlaywave()
{
    if (m_player || !HasSelection() || !m_waveView)
        return;
    const int i = m_data.GetSelection();
    MMX_SoundBufferDataIterator* clip = nullptr;
    try {
        // The pointer is kept in clip as well because the sample rate and count are needed below;
        // it is read there only once a player has been made.
        clip = new MMX_SoundBufferDataIterator(m_data.GetSoundBuffer(i), -1);
        m_player.reset(MMX_SoundPlayer::CreateSoundPlayer(clip));
    } catch (...) {
        m_player.reset();
    }
    if (!m_player) {
        SetSoundPlaying(false, false);
        return;
    }
    // The player's time 0 is the start of the played part: with a start of 2.0, a pointer at 3.5
    // gives 1.5. A pointer before the played part gives a negative offset, which also starts from
    // the beginning.
    float offset = m_waveView->GetPlaybackPointer() - m_data.GetStartTime(i);
    // Within 6 samples of the end there is nothing left to hear: from the start.
    if (offset < 0.0f || double(clip->GetSampleRate()) * double(offset) + 6.0 > double(clip->GetSampleCount())) {
        m_waveView->SetPlaybackPointer(0.0f, ePointerToNearEdge);
        offset = 0.0f;
    }
    m_player->Seek(offset);
    m_player->Play();
    m_levelPlaying = false;
    EnableScrollers(false);
    StartPlaybackTimer();
    SetSoundPlaying(true, false);
}

void SE_SoundElementEditorDlg::StartPlaybackTimer()
{
    // The timer is made at the first playback and used again later. Connecting it here, and not at
    // each start, keeps one tick from running the slot several times.
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(kTimerMs);
        connect(m_timer, &QTimer::timeout, this, &SE_SoundElementEditorDlg::OnPlaybackTimer);
    }
    m_timer->start();
}

void SE_SoundElementEditorDlg::OnPlaybackTimer()
{
    if (!m_player)
        return;
    // A negative play time is taken as the end of playback; zero and above move the pointer.
    const float t = m_player->GetCurrentPlayTime();
    if (m_levelPlaying) {
        float start = 0, end = 0;
        m_data.GetRange(start, end);
        const long rate = m_data.GetFrameRate();
        if (t >= 0.0f) {
            // Time becomes a frame counted from 1 and held at the range's end: at 24 frames per
            // second, 0.5 seconds gives frame 13.
            m_levelView->SetPlaybackPointer(int(std::min(end, float(int(float(rate) * t) + 1))), ePointerToLeftEdge);
            return;
        }
        // Looping uses the same player again and starts at rangeStart, even when the first pass
        // began at the pointer somewhere inside the range. The range is read anew, so a change
        // made meanwhile counts from the next pass.
        if (m_loopLevel && m_loopLevel->isChecked() && !m_stoppedByUser) {
            int rangeStart = 0, rangeEnd = 0;
            m_data.GetPlaybackRangeSelection(rangeStart, rangeEnd);
            m_levelView->SetPlaybackPointer(1, ePointerToNearEdge);
            m_player->Seek(float(rangeStart - 1) / float(rate));
            m_player->Play();
            return;
        }
        EnableScrollers(true);
        m_timer->stop();
        // Only a playback that ran out moves the pointer to the end; after a stop by the user it
        // stays where it was.
        if (!m_stoppedByUser)
            m_levelView->SetPlaybackPointer(int(end), ePointerToLeftEdge);
        m_player->Stop();
        m_player.reset();
        // This comes after the pointer's last move and the player's reset, because it calls
        // SetFramePointer, which shows the frame and lip-sync at the pointer.
        SetSoundPlaying(false, true);
        return;
    }
    const int i = m_data.GetSelection();
    float last = 0.0f;
    // If the selection is lost during playback, this is skipped and the wave is ended below with
    // the pointer at 0.
    if (i >= 0 && i < m_data.GetNbOfBuffer()) {
        const float s = m_data.GetStartTime(i), e = m_data.GetStopTime(i);
        // The end of the last pass, with the passes laid one after the other: start 1, stop 3 and
        // 3 loops give 7. The pointer therefore runs on past the stop time while the sound
        // repeats.
        last = s + (e - s) * float(std::max(m_data.GetLooping(i), 1L));
        if (t >= 0.0f) {
            m_waveView->SetPlaybackPointer(std::min(last, s + t), ePointerToLeftEdge);
            return;
        }
    }
    EnableScrollers(true);
    m_timer->stop();
    m_waveView->SetPlaybackPointer(last, ePointerToLeftEdge);
    m_player->Stop();
    m_player.reset();
    SetSoundPlaying(false, false);
}

void SE_SoundElementEditorDlg::OnStoplevel()
{
    m_stoppedByUser = true;
    if (m_player) {
        m_player->Stop();
        m_player.reset();
    }
    if (SE_SoundPlayerManagerAbstract::m_impl)
        SE_SoundPlayerManagerAbstract::m_impl->PlayerStopAll();
    EnableScrollers(true);
    // The timer is null until something has been played, and this method also runs when the dialog
    // is hidden without any playback.
    if (m_timer)
        m_timer->stop();
    SetSoundPlaying(false, true);
}

void SE_SoundElementEditorDlg::OnStopwave()
{
    // The player is stopped whichever strip started it, which is why OnDelete can rely on this
    // method during level playback too. m_stoppedByUser is left alone, as wave playback does not
    // read it.
    if (m_player) {
        m_player->Stop();
        m_player.reset();
    }
    EnableScrollers(true);
    if (m_timer)
        m_timer->stop();
    SetSoundPlaying(false, false);
}

void SE_SoundElementEditorDlg::SetSoundPlaying(bool playing, bool level)
{
    // The mouth buttons are locked during playback. At its end SetFramePointer decides, and
    // enables them only if the current frame has lip-sync.
    if (playing && m_mouthButtons[0])
        EnableLipSyncButtons(false);
    else if (!playing)
        SetFramePointer();
    // Everything is locked first, including both play buttons; the one in use is opened again at
    // the end so that it can stop the sound.
    for (QWidget* w : std::initializer_list<QWidget*>{m_playStopWave, m_rewindWave, m_rewindLevel, m_prevFrameLevel,
                                                      m_playStopLevel, m_nextFrameLevel, m_gotoendLevel, m_loopLevel,
                                                      m_soundVolume})
        if (w)
            w->setEnabled(!playing);
    if (!playing) {
        // Unblocked, setChecked(false) would send toggled, which leads to OnStoplevel and from
        // there into this method again.
        const QSignalBlocker a(m_playStopLevel);
        m_playStopLevel->setChecked(false);
        if (m_playStopWave) {
            const QSignalBlocker b(m_playStopWave);
            m_playStopWave->setChecked(false);
        }
        return;
    }
    // Null when the wave plays and the form has no wave play button; then there is nothing to
    // show.
    QToolButton* button = level ? m_playStopLevel : m_playStopWave;
    if (button) {
        // Checking the button only reports a playback that has already started, so it must not
        // reach the play slot.
        const QSignalBlocker blocker(button);
        button->setEnabled(true);
        button->setChecked(true);
    }
}

bool SE_SoundElementEditorDlg::eventFilter(QObject* watched, QEvent* event)
{
    // OK, Cancel and closing hide the dialog: nothing may keep playing.
    if (watched == GetDialog() && event->type() == QEvent::Hide) {
        // Both stops are called because the filter does not know which strip plays. The first also
        // stops the manager's players, and with nothing left to stop the second only sets the
        // controls again.
        OnStoplevel();
        OnStopwave();
        return true;
    }
    return UI_DialogController::eventFilter(watched, event);
}

// ---- the one-sound variant ----

void SE_SimpleSoundLevelEditorDlg::Init()
{
    // The base part comes first, as it finds the scrollers hidden below. The level strip is hidden
    // but still needed: Pointer reads the frame from it.
    SE_SoundElementEditorDlg::Init();
    m_levelScroller->hide();
    m_levelScrollBar->hide();
    m_data.SetZoomFactor(0.0f);
    if (m_data.GetNbOfBuffer() > 0) {
        // The sound is selected before the view is fitted, because the fit measures what the wave
        // strip shows. With the level strip hidden, the first sound is taken without a click.
        m_data.SetSelection(0);
        SelectSoundUpdateView();
    }
}

void SE_SimpleSoundLevelEditorDlg::InitInterface()
{
    SE_SoundElementEditorDlg::InitInterface();
    // When called from Init, the slider is still unconnected, so this moves only the handle; Init
    // sets the zoom itself afterwards.
    m_zoomSlider->setValue(0);
}

void SE_SimpleSoundLevelEditorDlg::SelectSoundUpdateView()
{
    // Without a sound or a wave view there is no width to measure, so the zoom stays as it is.
    if (!m_waveView || !m_waveView->GetWaveView() || m_data.GetNbOfBuffer() == 0)
        return;
    // The whole sound fits the strip: the zoom whose pixels per second
    // (948 x zoom + 12) spread the sound's seconds over the strip's width.
    const float seconds = m_waveView->GetWaveView()->GetNbOfSecondWidth() + 0.5f;
    // The half second added above leaves a margin after the sound. A strip 960 pixels wide and 9.5
    // seconds of sound give 96 pixels per second, so a zoom of 84 / 948, about 0.089.
    if (seconds > 0.0f && m_bufferScroller->width() > 0)
        m_data.SetZoomFactor((float(m_bufferScroller->width()) / seconds - 12.0f) / 948.0f);
    m_waveView->UpdateDisplay();
}

// Shows whole seconds where the base class shows three decimals, so 2.6 appears as 3.
void SE_SimpleSoundLevelEditorDlg::SetStartAndStopTime(float start, float stop)
{
    const QSignalBlocker a(m_startTimeEdit), b(m_stopTimeEdit);
    m_startTimeEdit->setText(QString::number(double(start), 'f', 0));
    m_stopTimeEdit->setText(QString::number(double(stop), 'f', 0));
}

void SE_SimpleSoundLevelEditorDlg::EnableDisableButtons()
{
    if (!m_deleteButton)
        return;
    m_deleteButton->setEnabled(HasSelection());
    // Import and delete exclude each other here: a sound can be brought in only while none is
    // selected. The base class's InsertIsOK question and its lip-sync button are left out.
    m_importButton->setEnabled(!m_deleteButton->isEnabled());
}

void SE_SimpleSoundLevelEditorDlg::OnImport()
{
    SE_SoundElementEditorDlg::OnImport();
    // A new sound has its own length, so the zoom is fitted again. If the import brought nothing
    // and there is no sound, SelectSoundUpdateView returns at once.
    SelectSoundUpdateView();
}
