#pragma once
// Typing into a line edit as the keyboard does. Letters and punctuation are
// also application shortcuts ("F" next drawing, "." a frame step): they reach
// the field only while it holds the keyboard focus of the active window, so
// the window is activated and the focus awaited first.

#include "support/WaitFor.h"

#include <QLineEdit>
#include <QTest>

inline void VzRetype(QLineEdit* field, const QString& text)
{
    ASSERT_NE(field, nullptr);
    field->activateWindow();
    VZ_WAIT_TRUE(QTest::qWaitForWindowActive(field->window()));
    field->setFocus();
    VZ_WAIT_TRUE(field->hasFocus());
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}
