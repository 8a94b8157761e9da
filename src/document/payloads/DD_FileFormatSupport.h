#pragma once
// What the payload descriptors need to know about file formats from the
// subsystems above the document model: whether the bitmap system reads an
// image extension, whether the import provider takes a movie extension and
// whether the sound player plays a sound extension. The subsystem that
// knows installs its answer at start-up; until then nothing is recognised.
//
// Extensions are passed without the dot, as PL_FileSpec::GetExtension gives
// them.

#include "core/strings/UT_String.h"

class DD_FileFormatSupport {
public:
    virtual ~DD_FileFormatSupport();

    virtual bool IsImageFormatSupported(const UT_String& extension) const = 0;
    virtual bool IsMovieFormatSupported(const UT_String& extension) const = 0;
    virtual bool IsSoundFormatSupported(const UT_String& extension) const = 0;

    // The installed answerer (not owned; null when none).
    static DD_FileFormatSupport* GetInstance();
    // Installs one (null removes it); returns the previous one.
    static DD_FileFormatSupport* SetInstance(DD_FileFormatSupport* support);

    // The three tests through the installed answerer; false without one.
    static bool IsImage(const UT_String& extension);
    static bool IsMovie(const UT_String& extension);
    static bool IsSound(const UT_String& extension);
};
