/*
 * Shows a still or playable picture of one selected item in a label, above a row with an on/off
 * box, a frame slider and a play button. SelectItem loads the item and counts its frames, Enable
 * derives the state of the controls from that, and DrawFrame renders or fetches the picture.
 * Playback runs through the slider: a timer tick moves it, its valueChanged signal stores the
 * frame, and that redraws. Pictures are cached by frame number, so a change of selection or size
 * must empty the cache. Enable has to run before a redraw, because DrawFrame trusts m_enabled.
 */
#include "library/browser/TB_PreviewCtrl.h"

#include "core/geometry/VS_RGBA.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/media/AS_MediaObj.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "document/templates/TB_TemplateNode.h"
#include "gui/resource/RM_GuiResource.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QResizeEvent>
#include <QSlider>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The wait cursor while a library item's content loads.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor twice for one override and so upset Qt's cursor stack.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The result is a zero-based index, so callers add 1 for the count: a bottom frame of 23 means 24
// frames.
int LastFrameOf(AS_CellIterator& it)
{
    it.BeginVisibleFullIteration(true);
    return it.GetBottomFrame();
}

} // namespace

TB_PreviewCtrl::TB_PreviewCtrl(TB_ItemCol& items, QWidget* parent)
    : QWidget(parent), m_items(items), m_adaptor(true, true, false, false, true, true, false)
{
    setObjectName(QStringLiteral("Template Browser Preview Ctrl"));
    m_canvas.SetBackground(Background());
    // A provisional 40 by 40 canvas; SizeUI sets the real size on resize.
    m_renderer.Setup(true, 40, 40, &m_canvas, nullptr, &m_adaptor, 32);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("preview label"));
    m_label->setFrameShape(QFrame::StyledPanel);
    m_label->setFrameShadow(QFrame::Sunken);
    m_label->setBackgroundRole(QPalette::Window);
    m_label->setAutoFillBackground(true);

    m_enableButton = new QCheckBox(this);
    m_enableButton->setObjectName(QStringLiteral("enable button"));
    m_enableButton->setMinimumSize(20, 20);
    m_enableButton->setMaximumSize(20, 20);
    m_enableButton->setChecked(true);
    m_enableButton->setAccessibleName(tr("Preview"));

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("frame slider"));
    m_slider->setPageStep(1);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_slider->setAccessibleName(tr("Frame"));

    m_playStop = new QToolButton(this);
    m_playStop->setObjectName(QStringLiteral("Play-Stop"));
    m_playStop->setFixedSize(20, 20);
    m_playStop->setCheckable(true);
    m_playStop->setIcon(RM_GuiResource::RM_LoadToggleIconSet(UT_String("icons/TemplateBrowserLib/stop.png"),
                                                             UT_String("icons/TemplateBrowserLib/play.png")));
    m_playStop->setAccessibleName(tr("Play"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // The stretch pushes the controls to the bottom. The label is not in the layout; SizeUI places
    // it by hand in the space above.
    column->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_controls = new QHBoxLayout();
    m_controls->setContentsMargins(5, 5, 5, 5);
    m_controls->setSpacing(6);
    m_controls->addWidget(m_enableButton);
    m_controls->addWidget(m_slider);
    m_controls->addWidget(m_playStop);
    column->addLayout(m_controls);

    // Connected after the initial states are set, so the setChecked call above does not trigger a
    // Refresh during construction.
    connect(m_playStop, &QToolButton::toggled, this, &TB_PreviewCtrl::OnPlayStop);
    connect(m_enableButton, &QCheckBox::toggled, this, &TB_PreviewCtrl::OnEnableButton);
    connect(m_slider, &QSlider::valueChanged, this, &TB_PreviewCtrl::OnFrameSliderValueChanged);
    connect(&m_timer, &QTimer::timeout, this, &TB_PreviewCtrl::OnTimeout);

    Enable();
    RedrawPreview();
}

TB_PreviewCtrl::~TB_PreviewCtrl()
{
    m_timer.stop();
    // The renderer lets go of its scene before the media that may own that scene is released.
    m_renderer.SetRenderScene(nullptr);
    ReleaseMedia();
}

VS_RGBA TB_PreviewCtrl::Background() const { return QColorToVS_RGBA(palette().color(QPalette::Base)); }

void TB_PreviewCtrl::ReleaseMedia()
{
    AS_MediaObj* media = m_media.get();
    // Cleared first, so this control no longer holds a reference when the manager is asked to
    // release the media, and a second call finds nothing to do.
    m_media = nullptr;
    if (!media)
        return;
    if (AS_MediaManager* manager = AS_MediaManager::FindHolder(media))
        manager->ReleaseMediaObj(media);
}

// For a new id the selection is emptied first and set again once the item proves showable, so a
// failed load leaves the preview blank. Selecting the same id again keeps the current frame and
// the cache.
void TB_PreviewCtrl::SelectItem(const TB_ItemId& id)
{
    if (!(id == m_selected)) {
        // Must precede StopTimer, whose Enable call then sees no selection and turns the controls
        // off.
        m_selected = TB_ItemId(0);
        StopTimer();
        ReleaseMedia();
        m_frames = 0;
        m_frame = 0;
        ClearCache();
        m_adaptor.FreeTextureMemory();
    }
    if (!m_project)
        return;
    if (!m_enableButtonOn) {
        m_frames = 0;
        // While the preview is off the id is remembered without loading anything, so switching it
        // on can load the item through Refresh.
        m_selected = id;
    } else {
        const TB_ItemElem& element = m_items.At(id);
        TB_Node* node = element.GetNode();
        if (!node && element.IsDrawing()) {
            m_frames = 1;
            m_selected = id;
        } else if (!node && element.IsDopeSheet() && element.GetDopeSheet()) {
            CDopeSheetObj* scene = element.GetDopeSheet();
            AS_CellIterator it(scene, scene->GetSPCompositionOrder());
            m_frames = LastFrameOf(it) + 1;
            m_selected = id;
        } else if (node && node->GetFileType() != TB_Node::kSoundFile) {
            if (auto* item = dynamic_cast<TB_TemplateNode*>(node)) {
                WaitCursor wait;
                AS_MediaManager* manager = AS_MediaManager::GetInstance();
                AS_MediaObj* media = manager ? manager->FindOrAddTemplate(*item) : nullptr;
                if (media) {
                    // Keeps the media referenced while it loads. On success the reference moves to
                    // m_media; on failure it is dropped before the manager releases the media.
                    UT_SharedPtr<AS_MediaObj> hold(media);
                    AS_CellIterator it;
                    if (media->Load() && media->GetCellIterator(it)) {
                        if (CDopeSheetObj* scene = media->GetDopeSheet())
                            scene->AddDefaultLevels(m_project->GetCameraWidth(), m_project->GetCameraHeight());
                        m_frames = LastFrameOf(it) + 1;
                        m_media = std::move(hold);
                        m_selected = id;
                    } else {
                        hold = nullptr;
                        manager->ReleaseMediaObj(media);
                    }
                }
            }
        }
    }
    Enable();
    RedrawPreview();
}

// Passing through the empty id forces a full reset, which selecting the same id would skip. The id
// is copied first because SelectItem overwrites m_selected.
void TB_PreviewCtrl::Refresh()
{
    const TB_ItemId id = m_selected;
    SelectItem(TB_ItemId(0));
    SelectItem(id);
}

void TB_PreviewCtrl::Enable()
{
    // The play button's visibility stands for the whole pane: SizeUI hides it when there is too
    // little room.
    m_enabled = m_playStop->isVisible() && m_selected.IsValid() && m_project && m_enableButtonOn;
    const bool playable = m_enabled && m_frames >= 2;
    {
        // Without the blocker, setChecked would emit toggled and re-enter OnPlay or StopTimer.
        const QSignalBlocker block(m_playStop);
        m_playStop->setEnabled(playable);
        m_playStop->setChecked(m_timer.isActive());
    }
    m_slider->setEnabled(playable);
    if (playable) {
        // Slider signals are not blocked, so a shrinking range can change m_frame: at frame 30, a
        // new range of 0 to 11 clamps the slider and stores 11.
        m_slider->setRange(0, m_frames - 1);
        m_slider->setValue(m_frame);
    } else {
        m_slider->setRange(0, 1);
        m_slider->setValue(0);
    }
}

void TB_PreviewCtrl::OnPlay()
{
    if (!m_project)
        return;
    // At least 1, to avoid dividing by zero below. A rate of 24 gives a 41 ms interval.
    const int rate = std::max(1, m_project->GetFrameRate());
    StopTimer();
    if (m_frames < 2)
        return;
    m_timer.start(1000 / rate);
    // StopTimer has just unchecked the play button; with the timer now active this checks it
    // again.
    Enable();
    // Playing from the last frame starts over, since the first tick would otherwise stop at once.
    if (m_frame == m_frames - 1) {
        m_frame = 0;
        m_slider->setValue(0);
        RedrawPreview();
    }
}

void TB_PreviewCtrl::OnTimeout()
{
    // Playback does not loop: with 24 frames it rests on frame 23 and the next tick stops it.
    if (m_frame >= m_frames - 1) {
        StopTimer();
        return;
    }
    ++m_frame;
    m_slider->setValue(m_frame);
}

void TB_PreviewCtrl::OnStop() { StopTimer(); }

void TB_PreviewCtrl::StopTimer()
{
    m_timer.stop();
    // Must follow the stop, because Enable reads the timer to set the play button.
    Enable();
}

void TB_PreviewCtrl::OnPlayStop(bool play)
{
    if (play)
        OnPlay();
    else
        StopTimer();
}

void TB_PreviewCtrl::OnEnableButton(bool on)
{
    // Set before Refresh, since SelectItem reads it to decide whether to load.
    m_enableButtonOn = on;
    Refresh();
}

void TB_PreviewCtrl::OnFrameSliderValueChanged(int value)
{
    m_frame = value;
    RedrawPreview();
}

void TB_PreviewCtrl::RedrawPreview()
{
    if (isVisible())
        DrawFrame(m_frame);
}

void TB_PreviewCtrl::ShowNothing()
{
    m_label->setPixmap(QPixmap());
    m_label->setAutoFillBackground(true);
}

void TB_PreviewCtrl::DrawFrame(int frame)
{
    if (!m_enabled) {
        ShowNothing();
        return;
    }
    const auto cached = m_cache.find(frame);
    if (cached != m_cache.end()) {
        m_label->setPixmap(cached->second.copy());
        m_label->setAutoFillBackground(false);
        return;
    }
    const TB_ItemElem& element = m_items.At(m_selected);
    bool drawn = false;
    if (!element.GetNode() && element.IsDrawing()) {
        if (AS_DopeSheetDrawingObj* drawing = element.GetDrawingObj()) {
            m_adaptor.FreeTextureMemory();
            VS_RenderUtil::RenderDrawing(drawing, element.GetDopeSheet(), &m_canvas, Background(), &m_adaptor, true,
                                         true);
            drawn = true;
        }
    } else if (!element.GetNode() && element.IsDopeSheet()) {
        if (CDopeSheetObj* scene = element.GetDopeSheet()) {
            // The scene is attached just for this render, so the renderer keeps no pointer to a
            // project scene that may be deleted later.
            m_renderer.SetRenderScene(scene);
            m_renderer.Render(frame);
            m_renderer.SetRenderScene(nullptr);
            drawn = true;
        }
    } else if (element.GetNode() && m_media) {
        drawn = VS_RenderUtil::RenderMedia(m_renderer, m_media.get(), static_cast<unsigned>(frame));
    }
    // When nothing was drawn the canvas may still hold an earlier picture, so it is not read.
    QImage* image = drawn ? m_canvas.GetImage() : nullptr;
    if (!image || image->isNull()) {
        ShowNothing();
        return;
    }
    const QPixmap picture = QPixmap::fromImage(*image);
    m_label->setPixmap(picture.copy());
    m_label->setAutoFillBackground(false);
    // Estimates 4 bytes per pixel: 320 by 180 counts as 230400 bytes a frame. Past the limit the
    // whole cache goes, then the new picture is stored.
    if (static_cast<long>(m_cache.size()) * m_width * m_height * 4 > kCacheLimit)
        ClearCache();
    m_cache[frame] = picture.copy();
}

void TB_PreviewCtrl::resizeEvent(QResizeEvent* event)
{
    // Keeps the half-finished layout from being painted. SizeUI comes before Enable, which depends
    // on the visibility it sets, and the redraw comes last because the cache is now empty.
    setUpdatesEnabled(false);
    const QSize size = event->size();
    SizeUI(size.width() >= 75 && size.height() >= 60, size.width(), size.height());
    QWidget::resizeEvent(event);
    Enable();
    RedrawPreview();
    setUpdatesEnabled(true);
}

void TB_PreviewCtrl::SizeUI(bool show, int width, int height)
{
    ClearCache();
    if (!show) {
        m_enableButton->hide();
        m_playStop->hide();
        m_slider->hide();
        m_label->hide();
        return;
    }
    m_enableButton->show();
    m_playStop->show();
    m_slider->show();
    m_label->show();
    m_controls->activate();
    // Leaves 5 pixels on each side, matching the offset used to place the label.
    const int w = width - 10;
    const int h = height - m_controls->minimumSize().height() - 12;
    double ratio = 1.0;
    const TB_ItemElem& element = m_items.At(m_selected);
    // Library items and project scenes take the camera's proportions; others, such as a project
    // drawing, are fitted into a square.
    if (m_project && (element.GetNode() || (element.GetProject() && element.IsDopeSheet())) &&
        m_project->GetCameraHeight() > 0)
        ratio = double(m_project->GetCameraWidth()) / double(m_project->GetCameraHeight());
    int pictureW = 0;
    int pictureH = 0;
    // Fits the picture to the tighter side. With w 190, h 140 and a 16:9 camera, 1.78 exceeds
    // 1.36, so it is 190 wide and 106 high. Testing h first avoids a division by zero; a height of
    // zero or less ends as 1 pixel below.
    if (h > 0 && ratio > double(w) / double(h)) {
        pictureW = w;
        pictureH = static_cast<int>(std::trunc(w / ratio));
    } else {
        pictureW = static_cast<int>(std::trunc(ratio * h));
        pictureH = h;
    }
    const int spareW = w - pictureW;
    const int spareH = h - pictureH;
    m_width = std::max(1, pictureW - 1);
    m_height = std::max(1, pictureH - 1);
    m_label->move(spareW / 2 + 5, spareH / 2 + 5);
    m_label->resize(m_width, m_height);
    unsigned cw = 0;
    unsigned ch = 0;
    m_canvas.GetDimension(cw, ch);
    // The renderer is set up again only when the canvas size really differs.
    if (cw != unsigned(m_width) || ch != unsigned(m_height))
        m_renderer.Setup(true, unsigned(m_width), unsigned(m_height), &m_canvas, nullptr, &m_adaptor, 32);
}
