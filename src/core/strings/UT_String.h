#pragma once
// The one text type of the system: UTF-16 code units, no normalisation and no
// surrogate validation. Lengths and positions count code units.

#include <cstdarg>
#include <string>

class QString;

class UT_String : public std::basic_string<unsigned short> {
public:
    using Base = std::basic_string<unsigned short>;

    UT_String() = default;
    UT_String(const UT_String&) = default;
    UT_String(UT_String&&) noexcept = default;
    UT_String& operator=(const UT_String&) = default;
    UT_String& operator=(UT_String&&) noexcept = default;

    UT_String(const Base& b) : Base(b) {}
    UT_String(Base&& b) : Base(std::move(b)) {}
    UT_String(const UT_String& s, size_type pos, size_type n) : Base(s, pos, n) {}
    UT_String(const unsigned short* units);
    UT_String(const unsigned short* units, size_type n) : Base(units, n) {}
    UT_String(size_type n, unsigned short unit) : Base(n, unit) {}
    UT_String(const_iterator first, const_iterator last) : Base(first, last) {}
    // Decodes NUL-terminated UTF-8.
    UT_String(const char* utf8);
    // Decodes UTF-8 up to the string's first NUL.
    explicit UT_String(const std::string& utf8);
    UT_String(const QString& s);

    std::string utf8() const;
    QString ToQString() const;

    UT_String substr(size_type pos = 0, size_type n = npos) const;

    UT_String& TrimLeft(const UT_String& set);
    UT_String& TrimLeft(const unsigned short* set) { return TrimLeft(UT_String(set)); }
    UT_String& TrimLeft();
    UT_String& TrimRight(const UT_String& set);
    UT_String& TrimRight(const unsigned short* set) { return TrimRight(UT_String(set)); }
    UT_String& TrimRight();

    UT_String upper() const;
    UT_String lower() const;
    // Case-insensitive, not localised: -1, 0 or 1.
    int compare_nocase(const UT_String& other) const;

    UT_String& operator+=(const UT_String& s) { Base::append(s); return *this; }
    UT_String& operator+=(unsigned short u) { Base::push_back(u); return *this; }
    UT_String& operator+=(const char* utf8) { return *this += UT_String(utf8); }
};

UT_String operator+(const UT_String& a, const UT_String& b);
UT_String operator+(const UT_String& a, const char* b);
UT_String operator+(const char* a, const UT_String& b);
bool operator==(const UT_String& a, const char* utf8);
inline bool operator!=(const UT_String& a, const char* utf8) { return !(a == utf8); }

// Case-insensitive and localised comparison: -1, 0 or 1.
int UT_CompareNoCase(const UT_String& a, const UT_String& b);

// The system's 8-bit encoding is fixed to ISO-8859-1 here: every unit above
// 0xFF becomes '?'. File paths never go through it; they use utf8().
std::string UT_W2S(const UT_String& str);
void UT_W2S(const UT_String& str, std::string& out);
UT_String UT_A2W(const char* text);
void UT_A2W(const char* text, UT_String& out);
UT_String UT_S2W(const std::string& text);
void UT_S2W(const std::string& text, UT_String& out);

int UT_W2Int(const UT_String& str);
double UT_W2Float(const UT_String& str);

// printf grammar with positional arguments (%1$d), %S for a NUL-terminated
// UTF-16 text (pass UT_String::c_str()), %qd for 64-bit integers. %s takes UTF-8.
UT_String UT_FormatMessage(const unsigned short* format, ...);
UT_String UT_FormatMessage(const char* format, ...);
UT_String UT_FormatMessageV(const UT_String& format, va_list args);

// Localised text of key from the string tables ("overwr_" table first).
UT_String UT_LoadString(const UT_String& key, const char* table);
// The default table's text of key; nothing past its NUL is read.
UT_String UT_LoadString(const char* text);
bool ResolveMacros(UT_String& text, const char* table);

// Low-level codec, exposed for tests and the object store.
UT_String UT_DecodeUTF8(const char* bytes, size_t length);
std::string UT_EncodeUTF8(const unsigned short* units, size_t length);

template <>
struct std::hash<UT_String> {
    size_t operator()(const UT_String& s) const noexcept
    {
        return std::hash<std::u16string_view>()(
            std::u16string_view(reinterpret_cast<const char16_t*>(s.data()), s.size()));
    }
};
