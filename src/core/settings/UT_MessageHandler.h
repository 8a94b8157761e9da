#pragma once
// The message gateway: code at any layer reports errors, warnings and
// information, and asks whether to save changes, without knowing the GUI.
// The free functions forward to one process-wide handler, which the program
// installs at start-up (the GUI's, or the console one for programs without a
// GUI); import code installs its own for the length of an import with
// UT_MsgHandlerSetter. Without a handler nothing is shown.

#include "core/strings/UT_String.h"

#include <cstdio>
#include <vector>

class UT_MessageHandler {
public:
    enum MessageType { kError = 0, kWarning = 1, kInformation = 2 };

    virtual ~UT_MessageHandler();

    // Shows the message and returns the button that ended it: 1 the first
    // (default) button, 0 the second (cancel), 2 the third (other). With an
    // empty title the text is the only text; otherwise the title is the main
    // text and the text its detail. Empty button texts leave one standard
    // button; a button exists only when the ones before it are given.
    virtual int HandleMessage(MessageType type, const UT_String& title, const UT_String& text,
                              const UT_String& button1, const UT_String& button2,
                              const UT_String& button3) = 0;
    // 1 save, 2 do not save, 0 cancel; quitting tells whether the whole
    // application closes. The base answers 2.
    virtual int AskSaveChange(bool quitting, const UT_String& documentName, const UT_String& message);
    // A message with a do-not-show-again choice, reported in dontShowAgain.
    // The base shows a plain message and never suppresses.
    virtual int HandleAnnoyingMessage(MessageType type, const UT_String& text, bool& dontShowAgain);
};

// Makes handler current for its lifetime, then restores the one before.
class UT_MsgHandlerSetter {
public:
    explicit UT_MsgHandlerSetter(UT_MessageHandler* handler);
    ~UT_MsgHandlerSetter();
    UT_MsgHandlerSetter(const UT_MsgHandlerSetter&) = delete;
    UT_MsgHandlerSetter& operator=(const UT_MsgHandlerSetter&) = delete;

private:
    UT_MessageHandler* m_previous;
};

// The current handler (null when none is installed); the gateway does not own it.
UT_MessageHandler* UT_GetMessageHandler();
void UT_SetMessageHandler(UT_MessageHandler* handler);

int UT_MessageBox(UT_MessageHandler::MessageType type, const UT_String& title, const UT_String& text,
                  const UT_String& button1, const UT_String& button2, const UT_String& button3);
void UT_ErrorMessage(const UT_String& text);
void UT_WarningMessage(const UT_String& text);
void UT_InfoMessage(const UT_String& text);
int UT_AskSaveChange(bool quitting, const UT_String& documentName, const UT_String& message);

// Messages the user asked not to see again are remembered in the user
// preferences, group "AnnoyingMessage", keyed by their exact text.
bool UT_ShouldShowThisAnnoyingMessage(UT_String text);
void UT_DontShowThisAnnoyingMessageAgain(UT_String text);
void ShowMeAllAnnoyingMessageAgain();
void UT_AnnoyingInfoMessage(UT_String text);

// For programs without a GUI: writes each message to a stream (standard error
// by default) and answers with the default button. Saving questions keep the
// base answer (do not save), as nobody can answer them.
class UT_ConsoleMessageHandler : public UT_MessageHandler {
public:
    explicit UT_ConsoleMessageHandler(std::FILE* out = nullptr) : m_out(out) {}
    int HandleMessage(MessageType type, const UT_String& title, const UT_String& text,
                      const UT_String& button1, const UT_String& button2,
                      const UT_String& button3) override;

    // The lines HandleMessage writes, one message per call.
    static std::string Format(MessageType type, const UT_String& title, const UT_String& text);

private:
    std::FILE* m_out;
};

// Keeps every message it is handed and answers from scripted replies; for
// tests and for code that collects messages instead of showing them.
class UT_RecordingMessageHandler : public UT_MessageHandler {
public:
    enum class Kind { Message, AskSaveChange, AnnoyingMessage };
    struct Record {
        Kind kind = Kind::Message;
        MessageType type = kInformation;
        UT_String title;
        UT_String text;
        UT_String button1, button2, button3;
        bool quitting = false;     // AskSaveChange
        UT_String documentName;    // AskSaveChange
    };

    int HandleMessage(MessageType type, const UT_String& title, const UT_String& text,
                      const UT_String& button1, const UT_String& button2,
                      const UT_String& button3) override;
    int AskSaveChange(bool quitting, const UT_String& documentName, const UT_String& message) override;
    int HandleAnnoyingMessage(MessageType type, const UT_String& text, bool& dontShowAgain) override;

    std::vector<Record> records;
    int messageReply = 1;        // answer of HandleMessage and HandleAnnoyingMessage
    int saveReply = 1;           // answer of AskSaveChange
    bool tickDontShowAgain = false; // the choice HandleAnnoyingMessage reports
};
