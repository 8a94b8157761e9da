#pragma once
// Translation and modal-window checks shared by the text and number fields.

#include "core/strings/UT_String.h"

#include <QCoreApplication>

inline UT_String GUT_Tr(const char* context, const char* text)
{
    return UT_String(QCoreApplication::translate(context, text));
}

class QEvent;
class QKeyEvent;
class QWidget;

// Return or Enter (the key of a committing field).
bool GUT_IsReturnKey(int key);
// A field's key press after the toolkit handled it: Return stays in the field
// unless a modal window is active, where it must reach the default button.
void GUT_KeepReturnInPanel(QKeyEvent* event);
// A field's shortcut override after the toolkit handled it: without a modal
// window the field claims Return so no application shortcut takes it.
// Returns the value event() reports.
bool GUT_ClaimReturnShortcut(QEvent* event, bool handled);
