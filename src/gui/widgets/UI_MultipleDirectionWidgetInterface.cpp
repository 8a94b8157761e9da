/*
 * Triggers the subclass's rebuild once a new direction is stored and before a show is handled; the
 * base constructor cannot, as no override exists yet.
 */
#include "gui/widgets/UI_MultipleDirectionWidgetInterface.h"

UI_MultipleDirectionWidgetInterface::UI_MultipleDirectionWidgetInterface(QWidget* parent) : QWidget(parent)
{
}

void UI_MultipleDirectionWidgetInterface::setLayoutDirection(eLayoutDirection direction)
{
    if (direction == m_direction)
        return;
    m_direction = direction;
    UpdateLayout();
}

void UI_MultipleDirectionWidgetInterface::showEvent(QShowEvent* e)
{
    UpdateLayout();
    QWidget::showEvent(e);
}
