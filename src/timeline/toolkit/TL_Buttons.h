#pragma once
// The timeline's buttons: two drawn toggles (the image button that shows or
// hides the extra tracks view, the visibility check box of a layer row) and a
// native push button with its Qt implementation. Each toggle notifies its
// listeners with code 0 once per press; none captures the mouse.

#include "core/strings/UT_String.h"
#include "timeline/toolkit/TL_VisualControl.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QPushButton;
class QWidget;
class TL_Bitmap;
class TL_BasicWindowQT;

class TL_ImageButton : public TL_GenericVisualControl {
public:
    explicit TL_ImageButton(TL_VisualControl* parent = nullptr) : TL_GenericVisualControl(parent) {}
    // Not owned; set before the button is drawn.
    void SetBitmap(TL_Bitmap* bitmap) { m_bitmap = bitmap; }
    bool GetState() const { return m_state; }
    void Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int x, int y, int width, int height) override;
    // Toggles when inside the button.
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override;

private:
    bool m_state = false;
    TL_Bitmap* m_bitmap = nullptr;
};

class TL_RadioButton : public TL_GenericVisualControl {
public:
    // Sized as the application style's check box.
    explicit TL_RadioButton(TL_VisualControl* parent = nullptr);
    // Neither redraws nor notifies.
    void SetState(bool on) { m_state = on; }
    bool GetState() const { return m_state; }
    void SetSelected(bool selected) { m_selected = selected; }
    bool IsSelected() const { return m_selected; }
    void Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int x, int y, int width, int height) override;
    // Toggles wherever the press falls.
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override;

private:
    bool m_state = false;
    bool m_selected = false;
};

class TL_ButtonImplementation : public TL_VisualControlImplementation {
public:
    const char* GetType() const override { return "Button"; }
    virtual void SetName(const UT_String& name) = 0;
    virtual bool IsPushed() const = 0;
    virtual void Activate(bool enabled) = 0;
};

class TL_ButtonQT : public QObject, public TL_ButtonImplementation {
public:
    ~TL_ButtonQT() override;
    // Stored one pixel larger each way.
    void SetSize(int width, int height) override;
    void SetPosition(int x, int y) override;
    void CreateQTVisualControl(QWidget* parent, int index);
    void SetName(const UT_String& name) override;
    bool IsPushed() const override;
    void Activate(bool enabled) override;

    QPushButton* GetQButton() const;
    void SetWindowImplementation(TL_BasicWindowQT* window) { m_window = window; }

private:
    void onClicked();

    QPointer<QPushButton> m_button;
    QString m_name;
    bool m_enabled = true;
    int m_x = 0;
    int m_y = 0;
    int m_width = 1;
    int m_height = 1;
    TL_BasicWindowQT* m_window = nullptr;
};
