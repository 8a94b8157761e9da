#pragma once
// A media-framework failure: the framework's status code ('nilp' for a
// missing component, negative statuses otherwise) and a text for logs.

#include <stdexcept>
#include <string>

class QT_Exception : public std::runtime_error {
public:
    explicit QT_Exception(int code, const std::string& text = std::string())
        : std::runtime_error(text.empty() ? "media framework error " + std::to_string(code) : text), m_code(code)
    {
    }
    int Code() const { return m_code; }

private:
    int m_code;
};
