#pragma once
// The widget that hosts one sound editor view tree. It is the tree's root:
// it paints the tree through a back buffer (the whole tree only when its
// width, the installed view's scroll position or a full-refresh request
// changed; otherwise only the overlays, a playback pointer, over the kept
// image), drives a horizontal scroll bar from the installed view's image,
// sends presses, releases and cursor moves into the tree and runs the 10 ms
// pulse timer while any view pulses. Forms name it by class ("SE_ScrollerQt").

#include "media/editor/SE_View.h"

#include <QPixmap>
#include <QWidget>

#include <memory>
#include <set>

class QScrollBar;
class QTimer;
class SE_SoundLevelEditorDlg;

class SE_ScrollerQt : public QWidget, public SE_ScrollerInterf {
    Q_OBJECT
public:
    static constexpr int kHeight = 128;
    static constexpr int kPulseMs = 10;

    explicit SE_ScrollerQt(QWidget* parent = nullptr);
    ~SE_ScrollerQt() override;

    void Init(SE_SoundLevelEditorDlg* dialog, QScrollBar* scrollBar);
    SE_SoundLevelEditorDlg* GetDialog() const { return m_dialog; }

    void InstallView(SE_View* view) override;
    void EnableScroller(bool enable) override;
    void NotifySubChange(SE_View* sub) override;

    void SetVisible(bool visible) override;
    void SetActive(bool active) override;
    void SetEnable(bool enable) override;

    void ChangeCursor(int cursor) override;
    bool GetCursorPosition(UT_Point& p) override;
    bool GetGraphicContext(PL_DeviceContext& ctx) override;
    void ReleaseGraphicContext(PL_DeviceContext& ctx) override;
    void Refresh(bool full) override;
    void StartPulse(SE_View* view) override;
    void StopPulse(SE_View* view) override;
    using SE_View::StartPulse;
    using SE_View::StopPulse;

    // How often the whole tree and only the overlays were drawn.
    int FullDrawCount() const { return m_fullDraws; }
    int OverlayDrawCount() const { return m_overlayDraws; }
    bool IsPulsing() const { return m_timer != nullptr; }
    const QPixmap& BackBuffer() const { return m_back; }

public slots:
    void OnHScroll(int value);
    void Pulse();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void StopTimer();

    QScrollBar* m_scrollBar = nullptr;
    std::set<SE_View*> m_pulsing;
    QTimer* m_timer = nullptr;
    SE_SoundLevelEditorDlg* m_dialog = nullptr;
    QPixmap m_back;
    int m_drawnWidth = -1;
    UT_Point m_drawnPosition{-1, -1};
    bool m_fullRedraw = false;
    int m_fullDraws = 0;
    int m_overlayDraws = 0;
};
