#pragma once
// Stands in for the import subsystem's list of formats: png and jpg are
// images, nothing else is known. Installed for its lifetime.

#include "document/payloads/DD_FileFormatSupport.h"

class ImageFormatsDouble : public DD_FileFormatSupport {
public:
    ImageFormatsDouble() : m_previous(SetInstance(this)) {}
    ~ImageFormatsDouble() override { SetInstance(m_previous); }
    bool IsImageFormatSupported(const UT_String& extension) const override
    {
        const std::string e = extension.utf8();
        return e == "png" || e == "jpg";
    }
    bool IsMovieFormatSupported(const UT_String&) const override { return false; }
    bool IsSoundFormatSupported(const UT_String&) const override { return false; }

private:
    DD_FileFormatSupport* m_previous;
};
