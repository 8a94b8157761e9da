/*
 * Serves file content from memory: each clone is a fresh array of GetSize() bytes, or null when
 * that size is 0.
 */
#pragma once
// A template-library entry that holds the bytes of a file, for tests of
// template drops.
#include "document/templates/TB_TemplateNode.h"

#include <cstring>
#include <string>
#include <utility>

class TestTemplateFileNode : public TB_TemplateNode {
public:
    TestTemplateFileNode(const char* name, std::string bytes, const char* extension)
        : TB_TemplateNode(UT_Id(), UT_String(name)), m_bytes(std::move(bytes)), m_extension(extension)
    {
    }
    unsigned char* CloneFileBuffer() const override
    {
        if (m_bytes.empty())
            return nullptr;
        // No pointer to the array is kept here, so the receiver must free it with delete[].
        auto* copy = new unsigned char[m_bytes.size()];
        std::memcpy(copy, m_bytes.data(), m_bytes.size());
        return copy;
    }
    unsigned long GetSize() const override { return m_bytes.size(); }
    UT_String GetFileExtension() const override { return UT_String(m_extension); }

private:
    std::string m_bytes;
    // Only the pointer is stored: the characters must outlive the node, as a literal's do.
    const char* m_extension;
};
