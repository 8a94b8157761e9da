#pragma once
// The output file of the export dialogs: a path typed into their file
// field, and the check made before anything is rendered that the file can
// be written where it is named.

#include "core/platform/PL_FileSpecs.h"
#include "core/strings/UT_String.h"

#include <QString>

// The file a typed path names: "~" is the home folder, a relative path is
// taken from the folder of the current file, and a name without extension
// gets the format's. Blank text keeps the current file.
PL_FileSpec EX_TypedFile(const QString& typed, const PL_FileSpec& current, const UT_String& extension);

// Why the file cannot be written (the warning to show), or empty when it
// can: it must be named, not be a folder, and lie in a folder that exists
// and takes new files.
QString EX_OutputFileRefusal(const PL_FileSpec& file);
