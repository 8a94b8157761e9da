/*
 * Collects error texts in one log shared through a static handle, and shows them in a single box
 * when the log is destroyed. Adding an error also reaches into the live save log and fails a save
 * that has new files queued.
 */
#include "document/storage/DB_ErrorLog.h"

#include "core/store/DB_Exception.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/storage/DB_SaveLog.h"

namespace {

SmPtr<DB_ErrorLog>& sharedHandle()
{
    static SmPtr<DB_ErrorLog> handle;
    return handle;
}

// A failure while a save is stored fails that save.
void failRunningSave()
{
    DB_SaveLog* log = DB_SaveLog::GetLive();
    if (!log)
        return;
    // One queued new file is enough to fail the save; a save holding only other entries, such as
    // deletions, is left as it is.
    for (const auto& e : log->GetEntries()) {
        if (e.m_operation == DB_SaveLog::Entries::Entry::kNewFile) {
            log->SetFailed(true);
            return;
        }
    }
}

} // namespace

DB_ErrorLog::~DB_ErrorLog()
{
    // Without a headline the messages are dropped unshown, so some caller must set one before the
    // log goes.
    if (!m_headlineSet || m_messages.empty())
        return;
    try {
        DisplayErrorMessages(m_headline);
    } catch (...) {
        // Nothing may leave a destructor.
    }
}

void DB_ErrorLog::AddErrorMessage(const DB_Exception& e) { AddErrorMessage(e.GetMessage()); }

void DB_ErrorLog::AddErrorMessage(const UT_String& text)
{
    m_messages.push_back(text);
    failRunningSave();
}

bool DB_ErrorLog::SetHeadline(const UT_String& headline)
{
    // The first headline stays, even an empty one, because the flag and not the text is tested.
    if (m_headlineSet)
        return false;
    m_headline = headline;
    m_headlineSet = true;
    return true;
}

UT_String DB_ErrorLog::BuildText(const UT_String& headline) const
{
    UT_String text;
    if (!headline.empty()) {
        text += headline;
        text += "\n\n";
    }
    for (size_t i = 0; i < m_messages.size() && i < kMaxShown; ++i) {
        text += m_messages[i];
        text += "\n";
    }
    // Exactly 11 messages are listed in full; with 12, the first 11 are followed by the closing
    // line.
    if (m_messages.size() > kMaxShown) {
        text += DB_Translate("More errors...");
        text += "\n";
    }
    return text;
}

void DB_ErrorLog::DisplayErrorMessages(const UT_String& headline) const
{
    if (m_messages.empty())
        return;
    UT_MessageBox(UT_MessageHandler::kError, UT_String(), BuildText(headline), UT_String(), UT_String(), UT_String());
}

SmPtr<DB_ErrorLog> DB_ErrorLog::GetShared()
{
    SmPtr<DB_ErrorLog>& shared = sharedHandle();
    SmPtr<DB_ErrorLog> handle;
    if (shared.get()) {
        handle.Assign(shared, true);
        return handle;
    }
    handle = SmPtr<DB_ErrorLog>(new DB_ErrorLog());
    shared.Assign(handle, false);
    return handle;
}

DB_ErrorLog* DB_ErrorLog::GetLive() { return sharedHandle().get(); }
