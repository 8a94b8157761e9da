#pragma once
// What the exposure-sheet dialogs share: the element-name pattern, the trim
// of typed names and the caution message a refused input shows.

#include "core/strings/UT_String.h"

class QLineEdit;
class QString;
class QValidator;
class QObject;

namespace DS_Dialogs {

// 2 to 20 characters, none of . * / \ < > : ? " |, not starting or ending
// with white space. "{0,18}": the regular-expression engine reads "{,18}" as text.
const QString& ElementNamePattern();
// A validator of that pattern owned by parent.
QValidator* MakeElementNameValidator(QObject* parent);
// The edit's text without leading and trailing blanks, tabs and line feeds,
// put back into the edit.
UT_String TrimEdit(QLineEdit* edit);
// A caution titled "Error" through the message gateway.
void Refuse(const QString& title, const QString& text);

} // namespace DS_Dialogs
