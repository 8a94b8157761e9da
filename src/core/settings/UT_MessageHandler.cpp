/*
 * Routes messages and save questions from any layer to one current handler, and implements the
 * console and recording handlers. The error, warning and information functions all pass through
 * UT_MessageBox, while save questions and suppressible messages call the handler directly.
 * Suppressible messages first consult the user preferences and store the user's choice afterwards.
 * Each gateway function copes with having no handler installed.
 */
#include "core/settings/UT_MessageHandler.h"

#include "core/settings/PR_Preferences.h"

namespace {

// Not owned, so whoever installs a handler must keep it alive until it has been replaced.
UT_MessageHandler* g_handler = nullptr;

const UT_String kAnnoyingGroup("AnnoyingMessage");

} // namespace

// ---- Handler base ----

UT_MessageHandler::~UT_MessageHandler() = default;

int UT_MessageHandler::AskSaveChange(bool, const UT_String&, const UT_String&)
{
    // Answers "do not save" without asking, for handlers that do not override this.
    return 2;
}

int UT_MessageHandler::HandleAnnoyingMessage(MessageType type, const UT_String& text, bool& dontShowAgain)
{
    // Cleared first so that the caller never sees a stale choice; the virtual call below then
    // reaches the derived handler's display.
    dontShowAgain = false;
    return HandleMessage(type, UT_String(), text, UT_String(), UT_String(), UT_String());
}

// ---- Current handler ----

UT_MsgHandlerSetter::UT_MsgHandlerSetter(UT_MessageHandler* handler)
    : m_previous(g_handler)
{
    g_handler = handler;
}

UT_MsgHandlerSetter::~UT_MsgHandlerSetter()
{
    // Setters nest like a stack: with A current, setters for B and then C restore B and then A.
    // They must end in reverse order of creation, and a UT_SetMessageHandler call made in between
    // is undone here.
    g_handler = m_previous;
}

UT_MessageHandler* UT_GetMessageHandler()
{
    return g_handler;
}

void UT_SetMessageHandler(UT_MessageHandler* handler)
{
    g_handler = handler;
}

// ---- Gateway ----

int UT_MessageBox(UT_MessageHandler::MessageType type, const UT_String& title, const UT_String& text,
                  const UT_String& button1, const UT_String& button2, const UT_String& button3)
{
    // The same value as the second button, so a question asked with no handler reads as cancelled.
    if (!g_handler)
        return 0;
    // Copies: the handler may run an event loop while the caller's texts change.
    const UT_String t(title), x(text), b1(button1), b2(button2), b3(button3);
    return g_handler->HandleMessage(type, t, x, b1, b2, b3);
}

void UT_ErrorMessage(const UT_String& text)
{
    UT_MessageBox(UT_MessageHandler::kError, UT_String(), text, UT_String(), UT_String(), UT_String());
}

void UT_WarningMessage(const UT_String& text)
{
    UT_MessageBox(UT_MessageHandler::kWarning, UT_String(), text, UT_String(), UT_String(), UT_String());
}

void UT_InfoMessage(const UT_String& text)
{
    UT_MessageBox(UT_MessageHandler::kInformation, UT_String(), text, UT_String(), UT_String(), UT_String());
}

int UT_AskSaveChange(bool quitting, const UT_String& documentName, const UT_String& message)
{
    // With no handler the answer is 0, cancel, unlike the base handler's 2, do not save.
    return g_handler ? g_handler->AskSaveChange(quitting, documentName, message) : 0;
}

bool UT_ShouldShowThisAnnoyingMessage(UT_String text)
{
    // The exact text is the key, so rewording or translating a message makes it a new one that is
    // shown again.
    return PR_Preferences::LoadUserPref(kAnnoyingGroup, text, 0) == 0;
}

void UT_DontShowThisAnnoyingMessageAgain(UT_String text)
{
    PR_Preferences::StoreUserPref(kAnnoyingGroup, text, 1);
}

void ShowMeAllAnnoyingMessageAgain()
{
    PR_Preferences::DeleteUserPref(kAnnoyingGroup);
}

void UT_AnnoyingInfoMessage(UT_String text)
{
    if (!UT_ShouldShowThisAnnoyingMessage(text))
        return;
    // Stays false when there is no handler, so a message that nobody saw is not marked as
    // suppressed.
    bool dontShowAgain = false;
    if (g_handler)
        g_handler->HandleAnnoyingMessage(UT_MessageHandler::kInformation, text, dontShowAgain);
    if (dontShowAgain)
        UT_DontShowThisAnnoyingMessageAgain(text);
}

// ---- Console handler ----

std::string UT_ConsoleMessageHandler::Format(MessageType type, const UT_String& title, const UT_String& text)
{
    std::string out;
    switch (type) {
    case kError: out = "Error: "; break;
    case kWarning: out = "Warning: "; break;
    case kInformation: out = "Information: "; break;
    default: break;
    }
    // An error with text "Disk full" and no title gives "Error: Disk full". With the title "Save
    // failed" that line reads "Error: Save failed", and the text follows on a second line indented
    // by four spaces.
    if (title.empty()) {
        out += text.utf8() + "\n";
    } else {
        out += title.utf8() + "\n";
        if (!text.empty())
            out += "    " + text.utf8() + "\n";
    }
    return out;
}

int UT_ConsoleMessageHandler::HandleMessage(MessageType type, const UT_String& title, const UT_String& text,
                                            const UT_String&, const UT_String&, const UT_String&)
{
    std::FILE* out = m_out ? m_out : stderr;
    const std::string lines = Format(type, title, text);
    // Written by length, so a percent sign in a message is not taken as a format. The flush makes
    // it visible even if the program dies soon after.
    std::fwrite(lines.data(), 1, lines.size(), out);
    std::fflush(out);
    return 1; // nobody can choose: the default button
}

// ---- Recording handler ----

int UT_RecordingMessageHandler::HandleMessage(MessageType type, const UT_String& title, const UT_String& text,
                                              const UT_String& button1, const UT_String& button2,
                                              const UT_String& button3)
{
    Record r;
    r.kind = Kind::Message;
    r.type = type;
    r.title = title;
    r.text = text;
    r.button1 = button1;
    r.button2 = button2;
    r.button3 = button3;
    records.push_back(std::move(r));
    return messageReply;
}

int UT_RecordingMessageHandler::AskSaveChange(bool quitting, const UT_String& documentName,
                                              const UT_String& message)
{
    // The type keeps its default here, so readers of the records must look at kind first.
    Record r;
    r.kind = Kind::AskSaveChange;
    r.quitting = quitting;
    r.documentName = documentName;
    r.text = message;
    records.push_back(std::move(r));
    return saveReply;
}

int UT_RecordingMessageHandler::HandleAnnoyingMessage(MessageType type, const UT_String& text, bool& dontShowAgain)
{
    Record r;
    r.kind = Kind::AnnoyingMessage;
    r.type = type;
    r.text = text;
    records.push_back(std::move(r));
    // Only reports the scripted choice; storing it in the preferences is left to
    // UT_AnnoyingInfoMessage.
    dontShowAgain = tickDontShowAgain;
    return messageReply;
}
