#pragma once
// Consistency checks of the web messages. A failed check logs the warning
//   "WM_ASSERT: \"<condition>\" in <file> (<line>)"
// in the category vz.webmessages and execution goes on: the code after it
// handles the case. Messages come from a server we do not control, so a
// broken reply must never be more than a line in the log.
//
//   if (!WM_ASSERT(x > 0)) return false;         // the condition's own text
//   WM_ASSERT_TEXT(ok, "list.count() == 1");     // a fixed condition text
//   WM_FAIL("Missing Server node in config file"); // check "0", then the message

#include <QString>

// Logs the failed check (file named by its base name). Returns false so a
// caller can write `return WM_CheckFailed(...)`.
bool WM_CheckFailed(const char* condition, const char* file, int line);
// A failed check "0", then the message as a warning of its own.
void WM_FailWith(const QString& message, const char* file, int line);
// A trace of the exchanges with the server: debug in vz.webmessages, off
// unless a logging rule turns it on.
void WM_Print(const QString& text);
// What went wrong beside a failed check: a warning in vz.webmessages.
void WM_Warn(const QString& text);

inline bool WM_Check(bool condition, const char* text, const char* file, int line)
{
    return condition || WM_CheckFailed(text, file, line);
}

#define WM_ASSERT(cond) WM_Check(static_cast<bool>(cond), #cond, __FILE__, __LINE__)
#define WM_ASSERT_TEXT(cond, text) WM_Check(static_cast<bool>(cond), text, __FILE__, __LINE__)
#define WM_FAIL(message) WM_FailWith(message, __FILE__, __LINE__)
