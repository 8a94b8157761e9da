#pragma once
// A dock with settable preferred and minimum sizes, a floating size that is
// remembered once the user has left it alone for a moment, and a frame drawn
// around it while docked; DockFrame wraps a panel's content in it.

#include "core/strings/UT_String.h"

#include <QDockWidget>
#include <QFrame>
#include <QQueue>
#include <QSize>

class DockFrame : public QFrame {
    Q_OBJECT
public:
    explicit DockFrame(QWidget* parent = nullptr);
    QSize sizeHint() const override { return m_preferredSize; }
    QSize minimumSizeHint() const override { return m_minimumSize; }
    void SetPreferredSize(const QSize& size) { m_preferredSize = size; }

private:
    QSize m_preferredSize{50, 50};
    QSize m_minimumSize{-1, -1};
};

class GUT_DockWidget : public QDockWidget {
    Q_OBJECT
public:
    GUT_DockWidget(const UT_String& name, const UT_String& title, QWidget* parent = nullptr,
                   Qt::WindowFlags flags = {});

    // Puts a panel's content into the dock, scrolled inside a DockFrame.
    void setInterneWidget(QWidget* content);

    virtual void setSizeHint(const QSize& size);
    virtual void setMinimumSizeHint(const QSize& size);
    virtual void TopLevelChanged(bool floating);

    void SetLastFloatingSize(const QSize& size) { m_lastFloatingSize = size; }
    QSize lastFloatingSize() const { return m_lastFloatingSize; }
    QSize preferredSize() const { return m_sizeHint; }
    QSize preferredMinimumSize() const { return m_minimumSizeHint; }

    // How long a floating size must stay unchanged to be remembered.
    static constexpr int kFloatingSizeDelayMs = 400;

public slots:
    void OnTopLevelChanged(bool floating);
    void OnSaveLastIfCurrent();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void UpdateFramePreferredSize();

    QSize m_sizeHint{175, 175};
    QSize m_minimumSizeHint{75, 0};
    QSize m_lastFloatingSize{-1, -1};
    QQueue<QSize> m_pendingFloatingSizes;
};
