#pragma once
// The base of panels that lay their controls out in a column or in a row,
// depending on where they are docked. The base keeps the direction and asks
// the subclass to rebuild its layout when the direction changes and on every
// show; the subclass replaces any layout it built before.

#include <QWidget>

class UI_MultipleDirectionWidgetInterface : public QWidget {
    Q_OBJECT
public:
    enum eLayoutDirection { eVertical = 0, eHorizontal = 1 };

    explicit UI_MultipleDirectionWidgetInterface(QWidget* parent = nullptr);

    // Rebuilds only when the direction changes.
    void setLayoutDirection(eLayoutDirection direction);
    eLayoutDirection layoutDirection() const { return m_direction; }

    virtual void UpdateLayout() = 0;

protected:
    void showEvent(QShowEvent* e) override;

private:
    eLayoutDirection m_direction = eVertical;
};
