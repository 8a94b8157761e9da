#pragma once
// A media-framework failure: the framework's status code ('nilp' for a
// missing component, negative statuses otherwise). what() names the code
// from a fixed table ("Memory full error(-108)", "unknown(-12345)"); a
// detail given by the thrower is kept apart for logs. It is a standard
// exception, so code that catches std::exception sees it too;
// QT_ExceptionCode turns any standard exception into the code to report.

#include <exception>
#include <string>

class QT_Exception : public std::exception {
public:
    // The framework's code for a missing object.
    static constexpr long kNilPointer = 0x6E696C70; // 'nilp'

    explicit QT_Exception(long code, const std::string& detail = std::string())
        : m_code(code), m_text(CodeText(code)), m_detail(detail)
    {
    }
    const char* what() const noexcept override { return m_text.c_str(); }
    long Code() const { return m_code; }
    long GetCode() const { return m_code; }
    // The thrower's own words (empty when it gave none).
    const std::string& Detail() const { return m_detail; }

    // "NULL pointer exception" for 'nilp'; otherwise the code's name, or
    // "unknown", directly followed by the code in parentheses.
    static std::string CodeText(long code)
    {
        if (code == kNilPointer)
            return "NULL pointer exception";
        return std::string(CodeName(code)) + "(" + std::to_string(code) + ")";
    }

private:
    static const char* CodeName(long code)
    {
        switch (code) {
        case -8961: return "No codec error";
        case -2048: return "No movie found";
        case -2015: return "Invalid time error";
        case -2014: return "Invalid duration error";
        case -2010: return "Invalid movie error";
        case -2009: return "Invalid track error";
        case -2008: return "Invalid media error";
        case -223: return "Invalid compression type";
        case -157: return "Invalid pixel depth error";
        case -117: return "Block is locked error";
        case -109: return "NIL master pointer error";
        case -108: return "Memory full error";
        case -50: return "Parameter error";
        case -43: return "File not found error";
        case -39: return "End of file error";
        default: return "unknown";
        }
    }

    long m_code;
    std::string m_text;
    std::string m_detail;
};

// The platform code a failure carries: a media-framework exception's own
// code, 0 for any other standard exception.
inline long QT_ExceptionCode(const std::exception& e)
{
    const auto* framework = dynamic_cast<const QT_Exception*>(&e);
    return framework ? framework->Code() : 0;
}
