/*
 * Converts the system's UTF-16 text to and from UTF-8, Latin-1, QString and numbers, compares it,
 * formats printf-style messages and loads localised strings. Char pointers handed to UT_String go
 * through UT_DecodeUTF8, so a literal and a stored text meet as the same units. UT_FormatMessageV
 * first parses the whole format, then fetches the arguments in order, then writes the output,
 * because a positional directive may name a later argument first. UT_LoadString and ResolveMacros
 * call each other to expand macros inside texts; two per-thread counters stop endless expansion.
 */
#include "core/strings/UT_String.h"
#include "core/strings/UT_StringTables.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// Number of bytes that follow a lead byte.
const unsigned char bytesFromUTF8[256] = {
    0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
    0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
    0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
    0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
    0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
    0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
    1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1, 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,
    2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2, 3,3,3,3,3,3,3,3,4,4,4,4,5,5,5,5,
};
// What the marker bits of lead and following bytes add up to after the shifts in UT_DecodeUTF8,
// indexed by the number of following bytes. C3 A9 sums to 0x3169, and less 0x3080 that leaves
// 0xE9.
const uint32_t offsetsFromUTF8[6] = {0x00000000u, 0x00003080u, 0x000E2080u,
                                     0x03C82080u, 0xFA082080u, 0x82082080u};

} // namespace

// Following bytes are not checked for their marker bits, and a byte 0x80 to 0xBF standing where a
// lead byte belongs becomes the unit of the same value. Embedded zeros are kept, since only length
// ends the text.
UT_String UT_DecodeUTF8(const char* bytes, size_t length)
{
    UT_String out;
    out.reserve(length);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* end = p + length;
    while (p < end) {
        unsigned count = bytesFromUTF8[*p];
        if (static_cast<size_t>(end - p) < count + 1)
            break; // truncated character: the trailing bytes are dropped
        uint32_t value = 0;
        for (unsigned i = 0; i <= count; ++i)
            value = (value << 6) + *p++;
        value -= offsetsFromUTF8[count];
        if (value <= 0xFFFF) {
            out.push_back(static_cast<unsigned short>(value));
        } else if (value > 0x10FFFF) {
            // Also catches a subtraction that wrapped below zero, as for the bytes C0 00.
            out.push_back(0xFFFD);
        } else {
            // Splits the 20 bits left after the subtraction: 0x1F600 leaves 0xF600, which gives
            // 0xD83D and 0xDE00.
            value -= 0x10000;
            out.push_back(static_cast<unsigned short>((value >> 10) + 0xD800));
            out.push_back(static_cast<unsigned short>((value & 0x3FF) + 0xDC00));
        }
    }
    return out;
}

std::string UT_EncodeUTF8(const unsigned short* units, size_t length)
{
    // Most texts (paths, names) are ASCII: that prefix is copied unit by
    // unit into its final place; the rest is written into room for three
    // bytes a unit, the most any unit takes (a pair takes four for two).
    size_t ascii = 0;
    // Eight units at a time while none of them leaves ASCII (no early exit
    // inside a block, so the compiler can do a block at once).
    while (ascii + 8 <= length) {
        unsigned short any = 0;
        for (size_t k = 0; k < 8; ++k)
            any |= units[ascii + k];
        if (any >= 0x80)
            break;
        ascii += 8;
    }
    while (ascii < length && units[ascii] < 0x80)
        ++ascii;
    std::string out(ascii == length ? length : ascii + (length - ascii) * 3, '\0');
    char* o = out.data();
    for (size_t i = 0; i < ascii; ++i)
        o[i] = static_cast<char>(units[i]);
    o += ascii;
    for (size_t i = ascii; i < length; ++i) {
        uint32_t ch = units[i];
        if (ch < 0x80) {
            *o++ = static_cast<char>(ch);
        } else if (ch < 0x800) {
            *o++ = static_cast<char>(0xC0 | (ch >> 6));
            *o++ = static_cast<char>(0x80 | (ch & 0x3F));
        } else if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 &&
                   units[i + 1] <= 0xDFFF) {
            // The reverse of the split in UT_DecodeUTF8: 0xD83D and 0xDE00 give 0xF400 + 0x200 +
            // 0x10000 = 0x1F600. The low unit is used up here, hence the extra step of i.
            ch = ((ch - 0xD800) << 10) + (units[i + 1] - 0xDC00) + 0x10000;
            ++i;
            *o++ = static_cast<char>(0xF0 | (ch >> 18));
            *o++ = static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
            *o++ = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (ch & 0x3F));
        } else {
            // A unit of three bytes, a lone surrogate too.
            *o++ = static_cast<char>(0xE0 | (ch >> 12));
            *o++ = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (ch & 0x3F));
        }
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

UT_String::UT_String(const unsigned short* units)
{
    if (units) {
        size_t n = 0;
        while (units[n])
            ++n;
        Base::assign(units, n);
    }
}

UT_String::UT_String(const char* utf8)
{
    if (utf8)
        *this = UT_DecodeUTF8(utf8, std::strlen(utf8));
}

UT_String::UT_String(const std::string& utf8)
{
    *this = UT_DecodeUTF8(utf8.c_str(), std::strlen(utf8.c_str()));
}

// constData, not utf16: utf16 reallocates a null or raw-data string in place
// to end it with a 0, so reading a name turned a stored null string into an
// empty one and the record that held it wrote back other bytes.
UT_String::UT_String(const QString& s)
    : Base(reinterpret_cast<const unsigned short*>(s.constData()), static_cast<size_t>(s.size()))
{
}

std::string UT_String::utf8() const
{
    return UT_EncodeUTF8(data(), size());
}

QString UT_String::ToQString() const
{
    return QString(reinterpret_cast<const QChar*>(data()), static_cast<qsizetype>(size()));
}

UT_String UT_String::substr(size_type pos, size_type n) const
{
    if (pos > size())
        throw std::out_of_range("UT_String::substr pos out of range");
    return UT_String(*this, pos, n);
}

// The set is a collection of units in any order, not a prefix: trimming "ab" from the left of
// "bacab" leaves "cab". A text made up wholly of such units becomes empty.
UT_String& UT_String::TrimLeft(const UT_String& set)
{
    size_type i = find_first_not_of(set);
    if (i == npos)
        clear();
    else
        erase(0, i);
    return *this;
}

UT_String& UT_String::TrimRight(const UT_String& set)
{
    size_type i = find_last_not_of(set);
    if (i == npos)
        clear();
    else
        erase(i + 1);
    return *this;
}

// Carriage return is not among them: TrimRight() turns "a\r\n" into "a\r". The closing 0 is needed
// because the pointer overloads read up to it.
static const unsigned short kBlanks[] = {' ', '\t', '\n', 0};

UT_String& UT_String::TrimLeft() { return TrimLeft(kBlanks); }
UT_String& UT_String::TrimRight() { return TrimRight(kBlanks); }

UT_String UT_String::upper() const { return UT_String(ToQString().toUpper()); }
UT_String UT_String::lower() const { return UT_String(ToQString().toLower()); }

static int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

int UT_String::compare_nocase(const UT_String& other) const
{
    return sign(ToQString().compare(other.ToQString(), Qt::CaseInsensitive));
}

// Making a collator opens the locale's collation tables; callers compare in
// loops (save paths against every item, names against every drawing), so each
// thread keeps one. It is made again whenever the default locale has changed
// since, so every answer is the one a collator made for the call would give.
int UT_CompareNoCase(const UT_String& a, const UT_String& b)
{
    struct Cached {
        QLocale locale;
        QCollator collator;
    };
    thread_local std::optional<Cached> cached;
    const QLocale current;
    if (!cached || cached->locale != current) {
        cached.reset();
        // QCollator() follows the default locale in force at this moment, which current records,
        // so the test above can tell when the collator is out of date.
        cached.emplace(Cached{current, QCollator()});
        cached->collator.setCaseSensitivity(Qt::CaseInsensitive);
    }
    return sign(cached->collator.compare(a.ToQString(), b.ToQString()));
}

UT_String operator+(const UT_String& a, const UT_String& b)
{
    UT_String r(a);
    r.append(b);
    return r;
}

UT_String operator+(const UT_String& a, const char* b) { return a + UT_String(b); }
UT_String operator+(const char* a, const UT_String& b) { return UT_String(a) + b; }
bool operator==(const UT_String& a, const char* utf8)
{
    // Each byte of an ASCII run decodes to the unit of the same value, so the
    // run is compared in place; from the first other byte on (its units are
    // the decoder's to say) the whole text is decoded and compared.
    if (!utf8)
        return a == UT_String(utf8);
    size_t i = 0;
    for (;; ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c == 0)
            return i == a.size();
        if (c >= 0x80)
            return a == UT_String(utf8);
        if (i >= a.size() || a[i] != c)
            return false;
    }
}

void UT_W2S(const UT_String& str, std::string& out)
{
    out.clear();
    out.reserve(str.size());
    for (unsigned short u : str)
        out.push_back(u <= 0xFF ? static_cast<char>(u) : '?');
}

std::string UT_W2S(const UT_String& str)
{
    std::string out;
    UT_W2S(str, out);
    return out;
}

void UT_A2W(const char* text, UT_String& out)
{
    out.clear();
    if (!text)
        return;
    // The unsigned read matters: byte 0xE9 must become unit 0x00E9, where a signed char would be
    // extended to 0xFFE9.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        out.push_back(*p);
}

UT_String UT_A2W(const char* text)
{
    UT_String out;
    UT_A2W(text, out);
    return out;
}

void UT_S2W(const std::string& text, UT_String& out) { UT_A2W(text.c_str(), out); }

UT_String UT_S2W(const std::string& text)
{
    UT_String out;
    UT_S2W(text, out);
    return out;
}

static std::string lowBytes(const UT_String& str)
{
    std::string s;
    s.reserve(str.size());
    for (unsigned short u : str)
        s.push_back(static_cast<char>(u & 0xFF));
    return s;
}

// Reads as atoi does: blanks and a sign may lead, reading stops at the first other character, and
// no digits give 0. "12px" gives 12.
int UT_W2Int(const UT_String& str)
{
    return std::atoi(lowBytes(str).c_str());
}

// Accepts a comma as the decimal point: "1,5" gives 1.5. A comma that groups digits is read the
// same way: "1,234.5" becomes "1.234.5" and gives 1.234.
double UT_W2Float(const UT_String& str)
{
    std::string s = lowBytes(str);
    for (char& c : s)
        if (c == ',')
            c = '.';
    // atof's grammar, independent of the process locale (Qt sets LC_NUMERIC).
    const char* p = s.c_str();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    double value = 0.0;
    std::from_chars(p, s.c_str() + s.size(), value, std::chars_format::general);
    return negative ? -value : value;
}

// ---------------------------------------------------------------------------
// Message formatting

namespace {

enum class ArgKind { None, Int, Long, LongLong, Double, LongDouble, CStr, WStr, Ptr, SizeT };

// One parsed directive. An argument index of 0 means not used; -1 marks a '*' only until
// parseDirective gives it a number. width and precision stay -1 when the format names none.
struct Directive {
    size_t start = 0, end = 0; // range of the directive in the format
    bool literalPercent = false;
    int argIndex = 0;          // 1-based
    int widthArgIndex = 0;     // for '*'
    int precArgIndex = 0;      // for '.*'
    std::string flags;
    int width = -1;
    int precision = -1;
    std::string length;
    char conv = 0;
};

union ArgValue {
    long long i;
    double d;
    long double ld;
    const void* p;
};

// h and hh give Int as well, because char and short arguments arrive promoted to int;
// UT_FormatMessageV narrows them again when it prints.
ArgKind kindFor(const Directive& d)
{
    switch (d.conv) {
    case 'd': case 'i': case 'u': case 'o': case 'x': case 'X':
        if (d.length == "l") return ArgKind::Long;
        if (d.length == "ll" || d.length == "q" || d.length == "j") return ArgKind::LongLong;
        if (d.length == "z" || d.length == "t") return ArgKind::SizeT;
        return ArgKind::Int;
    case 'c': case 'C':
        return ArgKind::Int;
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
        return d.length == "L" ? ArgKind::LongDouble : ArgKind::Double;
    case 's':
        return ArgKind::CStr;
    case 'S':
        return ArgKind::WStr;
    case 'p':
        return ArgKind::Ptr;
    default:
        return ArgKind::None;
    }
}

// With no digit at i, both i and value stay as they were, so a caller's default survives. Digits
// past the limit are consumed but ignored, which keeps the int from overflowing: 12345678 gives
// 123456.
bool parseNumber(const UT_String& f, size_t& i, int& value)
{
    if (i >= f.size() || f[i] < '0' || f[i] > '9')
        return false;
    value = 0;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
        if (value < 100000)
            value = value * 10 + (f[i] - '0');
        ++i;
    }
    return true;
}

// Parses one directive starting at the '%' at position i. Returns false for a
// malformed directive, which is then copied to the output as it stands.
bool parseDirective(const UT_String& f, size_t i, Directive& d, int& nextArg)
{
    d.start = i++;
    if (i < f.size() && f[i] == '%') {
        d.literalPercent = true;
        d.end = i + 1;
        return true;
    }
    // positional argument: digits followed by '$'
    size_t save = i;
    // Digits may be a position or a width, and only a following '$' decides. In "%08d" the 08 is
    // read, no '$' follows, and i goes back so that 0 is taken as a flag and 8 as the width.
    int num = 0;
    if (parseNumber(f, i, num) && i < f.size() && f[i] == '$' && num > 0) {
        d.argIndex = num;
        ++i;
    } else {
        i = save;
    }
    while (i < f.size() && (f[i] == '-' || f[i] == '+' || f[i] == ' ' || f[i] == '#' || f[i] == '0' || f[i] == '\''))
        d.flags.push_back(static_cast<char>(f[i++]));
    if (i < f.size() && f[i] == '*') {
        d.widthArgIndex = -1;
        ++i;
    } else {
        parseNumber(f, i, d.width);
    }
    if (i < f.size() && f[i] == '.') {
        ++i;
        if (i < f.size() && f[i] == '*') {
            d.precArgIndex = -1;
            ++i;
        } else if (!parseNumber(f, i, d.precision)) {
            d.precision = 0;
        }
    }
    // Longer names come before their own beginnings: were "l" tried before "ll", "%lld" would
    // leave an 'l' where the conversion is expected and be rejected.
    static const char* const lengths[] = {"hh", "ll", "h", "l", "q", "L", "z", "j", "t"};
    for (const char* len : lengths) {
        size_t n = std::strlen(len);
        bool match = i + n <= f.size();
        for (size_t k = 0; match && k < n; ++k)
            match = f[i + k] == static_cast<unsigned short>(len[k]);
        if (match) {
            d.length = len;
            i += n;
            break;
        }
    }
    if (i >= f.size())
        return false;
    unsigned short c = f[i];
    // The range test must come before the cast, which would turn 0x0164 into 'd'.
    if (c > 0x7F || !std::strchr("diuoxXcCsSfFeEgGaAp", static_cast<char>(c)))
        return false;
    d.conv = static_cast<char>(c);
    d.end = i + 1;
    // Numbers are handed out only once the directive is accepted, so a malformed one uses up no
    // argument. The order is printf's: "%*.*f" takes width from 1, precision from 2 and the value
    // from 3.
    if (d.widthArgIndex == -1)
        d.widthArgIndex = nextArg++;
    if (d.precArgIndex == -1)
        d.precArgIndex = nextArg++;
    if (d.argIndex == 0)
        d.argIndex = nextArg++;
    return true;
}

// Width and precision count UTF-16 units of the decoded text, not UTF-8 bytes: "%3s" of a single
// letter stored in two bytes gets two blanks. Padding is blanks even with the 0 flag.
void appendPadded(UT_String& out, const UT_String& text, const Directive& d, int width, int precision)
{
    UT_String t = precision >= 0 && static_cast<size_t>(precision) < text.size()
                      ? UT_String(text, 0, static_cast<size_t>(precision))
                      : text;
    size_t pad = width > 0 && static_cast<size_t>(width) > t.size() ? width - t.size() : 0;
    bool left = d.flags.find('-') != std::string::npos;
    if (!left)
        out.append(pad, ' ');
    out.append(t);
    if (left)
        out.append(pad, ' ');
}

} // namespace

// The caller's args stay unread, since only a copy is walked. The arguments must match the types
// the directives name; nothing can check that at run time.
UT_String UT_FormatMessageV(const UT_String& f, va_list args)
{
    std::vector<Directive> dirs;
    int nextArg = 1;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%')
            continue;
        Directive d;
        if (parseDirective(f, i, d, nextArg)) {
            dirs.push_back(d);
            // The loop's ++i then lands on d.end. After a malformed directive i moves on by one
            // unit only, so a '%' further inside can still start a valid one.
            i = d.end - 1;
        }
    }

    // Types of every argument by position, then fetch them in order.
    int maxArg = 0;
    for (const Directive& d : dirs)
        maxArg = std::max({maxArg, d.argIndex, d.widthArgIndex, d.precArgIndex});
    std::vector<ArgKind> kinds(static_cast<size_t>(maxArg) + 1, ArgKind::None);
    for (const Directive& d : dirs) {
        if (d.literalPercent)
            continue;
        if (d.widthArgIndex > 0) kinds[d.widthArgIndex] = ArgKind::Int;
        if (d.precArgIndex > 0) kinds[d.precArgIndex] = ArgKind::Int;
        // When several directives name one argument, the last sets its kind, so they must agree on
        // the type.
        kinds[d.argIndex] = kindFor(d);
    }
    std::vector<ArgValue> values(kinds.size());
    va_list ap;
    va_copy(ap, args);
    // A va_list can only be read forward, and each step needs the right type. For "%2$s %1$d" the
    // int is fetched first, then the pointer; the output loop picks them by index.
    for (size_t k = 1; k < kinds.size(); ++k) {
        ArgValue& v = values[k];
        switch (kinds[k]) {
        case ArgKind::None: // an unreferenced gap: taken as an int, as printf would
        case ArgKind::Int: v.i = va_arg(ap, int); break;
        case ArgKind::Long: v.i = va_arg(ap, long); break;
        case ArgKind::LongLong: v.i = va_arg(ap, long long); break;
        case ArgKind::SizeT: v.i = static_cast<long long>(va_arg(ap, size_t)); break;
        case ArgKind::Double: v.d = va_arg(ap, double); break;
        case ArgKind::LongDouble: v.ld = va_arg(ap, long double); break;
        case ArgKind::CStr: v.p = va_arg(ap, const char*); break;
        case ArgKind::WStr: v.p = va_arg(ap, const unsigned short*); break;
        case ArgKind::Ptr: v.p = va_arg(ap, const void*); break;
        }
    }
    va_end(ap);

    UT_String out;
    size_t pos = 0;
    for (const Directive& d : dirs) {
        // Malformed directives lie within this range of plain text and so come out unchanged.
        out.append(f, pos, d.start - pos);
        pos = d.end;
        if (d.literalPercent) {
            out.push_back('%');
            continue;
        }
        int width = d.widthArgIndex > 0 ? static_cast<int>(values[d.widthArgIndex].i) : d.width;
        // A negative '*' precision stays negative and so counts as not given, as in printf.
        int precision = d.precArgIndex > 0 ? static_cast<int>(values[d.precArgIndex].i) : d.precision;
        Directive dd = d;
        if (width < 0 && d.widthArgIndex > 0) { // a negative '*' width means left-aligned
            dd.flags.push_back('-');
            width = -width;
        }
        const ArgValue& v = values[d.argIndex];
        if (d.conv == 's') {
            const char* s = static_cast<const char*>(v.p);
            appendPadded(out, s ? UT_String(s) : UT_String("(null)"), dd, width, precision);
            continue;
        }
        if (d.conv == 'S') {
            const unsigned short* s = static_cast<const unsigned short*>(v.p);
            appendPadded(out, s ? UT_String(s) : UT_String("(null)"), dd, width, precision);
            continue;
        }
        if (d.conv == 'C' || d.conv == 'c') {
            // 'c' keeps one byte, 'C' all 16 bits. Precision goes in as -1 below so that it cannot
            // cut the character away.
            unsigned short unit = d.conv == 'C' ? static_cast<unsigned short>(v.i)
                                                : static_cast<unsigned char>(v.i);
            appendPadded(out, UT_String(1, unit), dd, width, -1);
            continue;
        }
        // Numbers: the C library formats the directive without its position.
        std::string spec = "%" + dd.flags;
        if (width >= 0) spec += std::to_string(width);
        if (precision >= 0) spec += "." + std::to_string(precision);
        char buf[512];
        int n = 0;
        switch (kinds[d.argIndex]) {
        case ArgKind::Double:
            n = std::snprintf(buf, sizeof buf, (spec + d.conv).c_str(), v.d);
            break;
        case ArgKind::LongDouble:
            n = std::snprintf(buf, sizeof buf, (spec + "L" + d.conv).c_str(), v.ld);
            break;
        case ArgKind::Ptr:
            n = std::snprintf(buf, sizeof buf, (spec + d.conv).c_str(), v.p);
            break;
        default: {
            // Integers are all printed with ll, so smaller ones must first be brought to the value
            // their own type would show. -1 for "%x" becomes 0xFFFFFFFF and prints ffffffff, not
            // sixteen f's; 300 for "%hhu" prints 44.
            bool isSigned = d.conv == 'd' || d.conv == 'i';
            std::string len = "ll";
            long long value = v.i;
            if (kinds[d.argIndex] == ArgKind::Int) {
                // Narrow to the argument's own width (the ternary would promote to unsigned).
                if (d.length == "hh")
                    value = isSigned ? static_cast<long long>(static_cast<signed char>(value))
                                     : static_cast<long long>(static_cast<unsigned char>(value));
                else if (d.length == "h")
                    value = isSigned ? static_cast<long long>(static_cast<short>(value))
                                     : static_cast<long long>(static_cast<unsigned short>(value));
                else
                    value = isSigned ? static_cast<long long>(static_cast<int>(value))
                                     : static_cast<long long>(static_cast<unsigned int>(value));
            }
            n = std::snprintf(buf, sizeof buf, (spec + len + d.conv).c_str(), value);
            break;
        }
        }
        if (n < 0)
            continue;
        // snprintf returns the length it would have needed, so n is held to what buf contains:
        // "%600d" yields 511 characters.
        n = std::min<int>(n, sizeof buf - 1);
        for (int k = 0; k < n; ++k)
            out.push_back(static_cast<unsigned char>(buf[k]));
    }
    out.append(f, pos, UT_String::npos);
    return out;
}

UT_String UT_FormatMessage(const unsigned short* format, ...)
{
    va_list args;
    va_start(args, format);
    UT_String r = UT_FormatMessageV(UT_String(format), args);
    va_end(args);
    return r;
}

UT_String UT_FormatMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    UT_String r = UT_FormatMessageV(UT_String(format), args);
    va_end(args);
    return r;
}

// ---------------------------------------------------------------------------
// Localised strings

static UT_String lookupTable(const UT_String& key, const std::string& table)
{
    // A missing key comes back as itself, which serves both as the text to show and as the sign
    // that nothing was found.
    UT_String text;
    if (UT_StringTables::Instance().Lookup(table, key, text))
        return text;
    return key;
}

namespace {
// Macro resolution recurses through UT_LoadString; these bound one outermost
// look-up to 1000 replacements in all and keep the recursion shallow.
thread_local int t_depth = 0;
thread_local int t_replacements = 0;
const int kMaxReplacements = 1000;
const int kMaxDepth = 64;
} // namespace

// Replaces the first macro found, at every place it occurs, and returns true; false means no
// complete macro is left. With NAME stored as "x", "%#NAME#%-%#NAME#%" becomes "x-x" in one call.
bool ResolveMacros(UT_String& text, const char* table)
{
    static const unsigned short open[] = {'%', '#', 0};
    static const unsigned short close[] = {'#', '%', 0};
    size_t a = text.find(open);
    if (a == UT_String::npos)
        return false;
    // Starts past the opening mark, so that the '#' of "%#%" is not taken for part of the closing
    // mark too.
    size_t b = text.find(close, a + 2);
    if (b == UT_String::npos)
        return false;
    ++t_replacements;
    // Too deep: using up the budget makes the UT_LoadString calls below, and then every enclosing
    // one, return at the next check instead of going further.
    if (t_depth >= kMaxDepth)
        t_replacements = kMaxReplacements;
    UT_String name(text, a + 2, b - (a + 2));
    // A value equal to the name is taken as not found, so the default table is tried. If that
    // fails too, the bare name replaces the macro, and the loop in UT_LoadString still moves
    // forward.
    UT_String value = UT_LoadString(name, table);
    if (value == name)
        value = UT_LoadString(name, nullptr);
    UT_String macro = UT_String(open) + name + UT_String(close);
    size_t p = 0;
    while ((p = text.find(macro, p)) != UT_String::npos) {
        text.replace(p, macro.size(), value);
        // Steps over the inserted value: one that holds its own macro would otherwise be replaced
        // without end.
        p += value.size();
    }
    return true;
}

UT_String UT_LoadString(const UT_String& key, const char* table)
{
    std::string tableName = table ? table : "Localizable";
    UT_String text = lookupTable(key, "overwr_" + tableName);
    // Equal to the key is taken as no override. The test ignores case, so an override that differs
    // from its key only in case also gives way to the normal table.
    if (text.compare_nocase(key) == 0)
        text = lookupTable(key, tableName);

    text.erase(std::remove(text.begin(), text.end(), static_cast<unsigned short>('&')), text.end());

    // Must come before the guard raises t_depth: only the outermost call sees 0 here, and nested
    // calls share its budget.
    if (t_depth == 0)
        t_replacements = 0;
    // The destructor lowers the depth on every way out, exceptions included; a missed decrement
    // would keep later calls in this thread from resetting the budget.
    struct DepthGuard {
        DepthGuard() { ++t_depth; }
        ~DepthGuard() { --t_depth; }
    } guard;

    // Works on a copy, so that the text with its macros unexpanded is still there to return when
    // the budget runs out.
    UT_String resolved = text;
    for (;;) {
        if (t_replacements >= kMaxReplacements) {
            // Depth 1 is the outermost call, so one look-up warns once, however many nested calls
            // give up.
            if (t_depth == 1)
                qWarning("%s", ("RECUSRIVE STRING MACRO ( ID:" + key.utf8() + ", String:" + text.utf8()).c_str());
            return text;
        }
        if (!ResolveMacros(resolved, table))
            return resolved;
    }
}

UT_String UT_LoadString(const char* text)
{
    // Nothing past the text's own NUL is read: an ordinary text ends there,
    // and a table name after it cannot be told from the memory that follows
    // (callers that name a table use the two-argument form).
    if (!text)
        return UT_String();
    return UT_LoadString(UT_String(text), nullptr);
}
