#include "document/payloads/DD_FileFormatSupport.h"

namespace {
DD_FileFormatSupport* s_support = nullptr;
}

DD_FileFormatSupport::~DD_FileFormatSupport()
{
    if (s_support == this)
        s_support = nullptr;
}

DD_FileFormatSupport* DD_FileFormatSupport::GetInstance() { return s_support; }

DD_FileFormatSupport* DD_FileFormatSupport::SetInstance(DD_FileFormatSupport* support)
{
    DD_FileFormatSupport* previous = s_support;
    s_support = support;
    return previous;
}

bool DD_FileFormatSupport::IsImage(const UT_String& extension)
{
    return s_support && s_support->IsImageFormatSupported(extension);
}

bool DD_FileFormatSupport::IsMovie(const UT_String& extension)
{
    return s_support && s_support->IsMovieFormatSupported(extension);
}

bool DD_FileFormatSupport::IsSound(const UT_String& extension)
{
    return s_support && s_support->IsSoundFormatSupported(extension);
}
