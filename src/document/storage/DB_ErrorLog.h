#pragma once
// DB_ErrorLog: the messages of failed loads and stores during one operation,
// shown together in one message box when the operation lets the log go.
// The first caller that finds no headline sets it; later ones leave it.
//
// A message added while a save is being stored (the live save log has new
// files queued) fails that save: it will rename nothing.

#include "core/base/UT_SharedPtr.h"
#include "core/strings/UT_String.h"

#include <vector>

class DB_Exception;

class DB_ErrorLog {
public:
    // At most this many messages are listed; more end with "More errors...".
    static constexpr size_t kMaxShown = 11;

    DB_ErrorLog() = default;
    DB_ErrorLog(const DB_ErrorLog&) = delete;
    DB_ErrorLog& operator=(const DB_ErrorLog&) = delete;
    // Shows the messages under the headline when a headline was set.
    ~DB_ErrorLog();

    void AddErrorMessage(const DB_Exception& e);
    void AddErrorMessage(const UT_String& text);
    // A part the save leaves out and goes on without (a library whose
    // folder cannot be used): shown with the others, failing nothing.
    void AddLeftOutMessage(const UT_String& text) { m_messages.push_back(text); }
    bool IsEmpty() const { return m_messages.empty(); }
    const std::vector<UT_String>& GetMessages() const { return m_messages; }

    // Sets the headline unless one was set already; true when this call set it.
    bool SetHeadline(const UT_String& headline);
    bool IsHeadlineSet() const { return m_headlineSet; }
    const UT_String& GetHeadline() const { return m_headline; }

    // The text shown: the headline and a blank line (when the headline is not
    // empty), then each message on its own line, at most kMaxShown.
    UT_String BuildText(const UT_String& headline) const;
    // Nothing without messages; otherwise one error message box.
    void DisplayErrorMessages(const UT_String& headline) const;

    // The one live log: an owning handle, created when none lives.
    static SmPtr<DB_ErrorLog> GetShared();
    // The live log or null; creates nothing.
    static DB_ErrorLog* GetLive();

private:
    std::vector<UT_String> m_messages;
    UT_String m_headline;
    bool m_headlineSet = false;
};
