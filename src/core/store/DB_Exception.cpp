/*
 * Builds the message and its UTF-8 copy together at construction, so what() only returns a stored
 * string.
 */
#include "core/store/DB_Exception.h"

#include <QCoreApplication>

DB_Exception::DB_Exception(const UT_String& message) : m_message(message), m_what(message.utf8()) {}

DB_Exception::DB_Exception(const char* text)
{
    if (text) {
        // Without the cast, a byte above 127 would be sign-extended where char is signed.
        for (const char* p = text; *p; ++p)
            m_message.push_back(static_cast<unsigned char>(*p));
    }
    m_what = m_message.utf8();
}

UT_String DB_Translate(const char* text)
{
    return UT_String(QCoreApplication::translate("DB_Exception", text));
}
