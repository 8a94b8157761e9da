#pragma once
// DB_Exception: the one failure of the object store. Every stream error, every
// damaged or unexpected record and every refused count raises it. Its text
// lives in the object itself, so two exceptions never share or overwrite a
// buffer (what() stays valid as long as the exception does).

#include "core/strings/UT_String.h"

#include <exception>
#include <string>

class DB_Exception : public std::exception {
public:
    explicit DB_Exception(const UT_String& message);
    // Each byte of text becomes one UTF-16 unit (the texts passed here are ASCII).
    explicit DB_Exception(const char* text);

    const UT_String& GetMessage() const { return m_message; }
    // The message as UTF-8, owned by this exception.
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    UT_String m_message;
    std::string m_what;
};

// The translated form of a fixed persistence text (the toolkit's translation
// context "DB_Exception"; the text itself when no translation is installed).
UT_String DB_Translate(const char* text);
