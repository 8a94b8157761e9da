#pragma once
// Reading the command files (actions, menus, toolbars): only from the
// program's resource folder, whole, as a DOM tree.

#include "core/strings/UT_String.h"

#include <QDomDocument>
#include <QString>

// A resource name that stays inside the resource folder: relative, without
// ".." components.
bool GUT_IsSafeResourceName(const UT_String& name);

// The parsed file; throws std::runtime_error(openError) when the name is
// unsafe, missing or unreadable, std::runtime_error(parseError) when it is
// not well-formed.
QDomDocument GUT_ReadResourceXml(const UT_String& name, const char* openError, const char* parseError);

// The element's attribute, empty when absent.
QString GUT_Attr(const class QDomElement& element, const char* name);

// Text translated in context (its UTF-8 form is the source text).
QString GUT_Translate(const char* context, const QString& text);

// The help text of key: its entry in the GUI configuration's help-string
// table (the key itself when none), translated in "Context Help".
QString GUT_HelpString(const QString& key);
