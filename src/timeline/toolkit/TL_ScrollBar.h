#pragma once
// The native scroll bar of the timeline views: an abstract control forwarding
// to its implementation, and the Qt implementation whose QScrollBar the
// window's implementation creates with its own widget. Positions run from 0 to
// range - bar size. Setting values sends nothing; a change made by the user
// (thumb, arrows, wheel) notifies the served control's listeners with code 0.

#include "timeline/toolkit/TL_VisualControl.h"

#include <QObject>
#include <QPointer>

class QScrollBar;
class QWidget;
class TL_BasicWindowQT;

class TL_ScrollBarImplementation : public TL_VisualControlImplementation {
public:
    using Orientation = int; // 0 horizontal, 1 vertical

    const char* GetType() const override { return "ScrollBar"; }
    virtual void SetOrientation(Orientation orientation) = 0;
    virtual void SetRange(int range) = 0;
    virtual int GetScrollPosition() = 0;
    virtual void SetBarSize(int size) = 0;
    virtual void SetScrollPosition(int position) = 0;
    virtual void SetScrollIncrement(int increment) = 0;
    virtual int GetOrientedWidth() = 0;
};

class TL_ScrollBar : public TL_NativeVisualControl {
public:
    using Orientation = int; // 0 horizontal, any other value vertical

    TL_ScrollBar(TL_VisualControl* parent, Orientation orientation)
        : TL_NativeVisualControl(parent), m_orientation(orientation)
    {
    }

    // Also gives the implementation this bar's orientation.
    void SetImplementation(TL_VisualControlImplementation* implementation) override;
    Orientation GetOrientation() const { return m_orientation; }

    void SetRange(int range);
    int GetScrollPosition();
    void SetBarSize(int size);
    void SetScrollPosition(int position);
    void SetScrollIncrement(int increment);
    int GetOrientedWidth();

private:
    TL_ScrollBarImplementation* impl() const;
    Orientation m_orientation;
};

class TL_ScrollBarQT : public QObject, public TL_ScrollBarImplementation {
public:
    TL_ScrollBarQT();
    ~TL_ScrollBarQT() override;

    void SetSize(int width, int height) override;
    void SetPosition(int x, int y) override;
    void SetOrientation(Orientation orientation) override;
    // 0 horizontal, 1 vertical.
    int GetOrientation() const { return m_vertical ? 1 : 0; }
    void SetRange(int range) override;
    int GetScrollPosition() override;
    void SetBarSize(int size) override;
    void SetScrollPosition(int position) override;
    void SetScrollIncrement(int increment) override;
    int GetOrientedWidth() override;
    // |count| single or page steps, towards the maximum when count > 0.
    void scrollWidget(int count, bool singleStep);
    void CreateQTVisualControl(QWidget* parent, int index);

    QScrollBar* GetQScrollBar() const;
    // The window implementation that lists this bar (cleared when it goes).
    void SetWindowImplementation(TL_BasicWindowQT* window) { m_window = window; }

private:
    void onValueChanged(int value);

    QPointer<QScrollBar> m_bar;
    bool m_vertical = false;
    int m_range = 0;
    int m_increment = 1;
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
    TL_BasicWindowQT* m_window = nullptr;
};
