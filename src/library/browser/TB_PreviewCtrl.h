#pragma once
// The preview pane of the library window: the chosen item as a picture and,
// when it has several frames, played once at the project's frame rate,
// stopping on the last frame. Items are a template, image or movie of a
// library, a scene or one drawing of the open project, all named by their id
// in the window's item collection. Frames are rendered off screen by the
// software renderer and kept per frame while the selection and the picture
// size stay the same (the cache is emptied past about 20 MB of pixels).

#include "canvas/software/SR_BitMapCanvas.h"
#include "core/base/UT_SharedPtr.h"
#include "core/geometry/VS_RGBA.h"
#include "library/items/TB_ItemId.h"
#include "render/frame/SR_BitMapRenderer.h"
#include "render/frame/VS_FrameRenderer.h"

#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <map>

class AS_MediaObj;
class CAnimationSetObj;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QSlider;
class QToolButton;

class TB_PreviewCtrl : public QWidget {
    Q_OBJECT
public:
    // Bytes of cached frames (4 per pixel of the picture) past which the
    // cache is emptied.
    static constexpr long kCacheLimit = 20000000;

    TB_PreviewCtrl(TB_ItemCol& items, QWidget* parent);
    ~TB_PreviewCtrl() override;

    void SetAnimationSet(CAnimationSetObj* project) { m_project = project; }
    CAnimationSetObj* GetAnimationSet() const { return m_project; }
    void SelectItem(const TB_ItemId& id);
    void ClearSelection() { SelectItem(TB_ItemId(0)); }
    // Selects the current item again from nothing.
    void Refresh();
    TB_ItemId GetSelectedItemId() const { return m_selected; }

    int GetFrameCount() const { return m_frames; }
    int GetCurrentFrame() const { return m_frame; }
    bool IsEnabled() const { return m_enabled; }
    bool IsPlaying() const { return m_timer.isActive(); }
    int GetTimerInterval() const { return m_timer.interval(); }
    QSize GetPictureSize() const { return QSize(m_width, m_height); }
    size_t GetCachedFrameCount() const { return m_cache.size(); }
    AS_MediaObj* GetHeldMedia() const { return m_media.get(); }

public slots:
    void OnTimeout();
    void OnPlay();
    void OnStop();
    void OnPlayStop(bool play);
    void OnEnableButton(bool on);
    void OnFrameSliderValueChanged(int value);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Enable();
    void StopTimer();
    void RedrawPreview();
    void DrawFrame(int frame);
    void ShowNothing();
    void SizeUI(bool show, int width, int height);
    void ReleaseMedia();
    void ClearCache() { m_cache.clear(); }
    VS_RGBA Background() const;

    TB_ItemCol& m_items;
    CAnimationSetObj* m_project = nullptr;
    TB_ItemId m_selected;
    UT_SharedPtr<AS_MediaObj> m_media;
    int m_frames = 0;
    int m_frame = 0;
    int m_width = 40;
    int m_height = 40;
    SR_BitMapCanvasQImage m_canvas;
    SR_BitMapRenderer m_adaptor;
    VS_FrameRenderer m_renderer;
    std::map<int, QPixmap> m_cache;
    bool m_enabled = false;
    bool m_enableButtonOn = true;
    QTimer m_timer;

    QLabel* m_label = nullptr;
    QCheckBox* m_enableButton = nullptr;
    QSlider* m_slider = nullptr;
    QToolButton* m_playStop = nullptr;
    QHBoxLayout* m_controls = nullptr;
};
