#pragma once
// A media-framework failure: the framework's status code ('nilp' for a
// missing component, negative statuses otherwise) and a text for logs. It is
// a standard exception, so code that catches std::exception sees it too;
// QT_ExceptionCode turns any standard exception into the code to report.

#include <exception>
#include <stdexcept>
#include <string>

class QT_Exception : public std::runtime_error {
public:
    // The framework's code for a missing object.
    static constexpr long kNilPointer = 0x6E696C70; // 'nilp'

    // Without a text, what() gives the code's own text (CodeText).
    explicit QT_Exception(long code, const std::string& text = std::string())
        : std::runtime_error(text.empty() ? CodeText(code) : text), m_code(code)
    {
    }
    long Code() const { return m_code; }
    long GetCode() const { return m_code; }

    // "NULL pointer exception" for 'nilp', a fixed English text for the
    // common platform codes, the number otherwise.
    static std::string CodeText(long code)
    {
        switch (code) {
        case kNilPointer: return "NULL pointer exception";
        case -34: return "Disk full error";
        case -36: return "I/O error";
        case -39: return "End of file error";
        case -43: return "File not found error";
        case -49: return "File already open with write permission";
        case -50: return "Parameter error";
        case -108: return "Memory full error";
        case -2048: return "Not a movie file error";
        case -2010: return "Invalid movie error";
        default: return std::to_string(code);
        }
    }

private:
    long m_code;
};

// The platform code a failure carries: a media-framework exception's own
// code, 0 for any other standard exception.
inline long QT_ExceptionCode(const std::exception& e)
{
    const auto* framework = dynamic_cast<const QT_Exception*>(&e);
    return framework ? framework->Code() : 0;
}
