#pragma once
// A message handler that records what the fields tell the user.

#include "core/settings/UT_MessageHandler.h"

#include <string>
#include <vector>

class RecordingMessages : public UT_MessageHandler {
public:
    struct Message {
        MessageType type;
        std::string title;
        std::string text;
    };

    RecordingMessages() : m_setter(this) {}

    int HandleMessage(MessageType type, const UT_String& title, const UT_String& text, const UT_String&,
                      const UT_String&, const UT_String&) override
    {
        messages.push_back({type, title.utf8(), text.utf8()});
        return 1;
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const auto& m : messages)
            out.push_back(m.text);
        return out;
    }

    std::vector<Message> messages;

private:
    UT_MsgHandlerSetter m_setter;
};

#include <QTest>
#include <QWindow>

// Types text into the window as key presses, one character at a time.
inline void TypeInto(QWindow* window, const char* text)
{
    for (const char* c = text; *c; ++c)
        QTest::keyClick(window, *c);
}
