#pragma once
// Why a file could not be imported, in words a user can act on: the
// general importer adds these to its "Cannot import file" texts. Each
// answer is empty when nothing is found wrong with the file itself (the
// importer then gives a reason of its own). Only the file's first bytes
// and its box or tag structure are read; nothing is decoded.

#include "core/strings/UT_String.h"

class PL_FileSpec;

namespace IM_ImportReasons {

// Missing, unreadable or empty: what every kind checks first.
UT_String FileProblem(const PL_FileSpec& file);
// An image whose contents are no image, another kind than its name says,
// or that cannot be decoded.
UT_String ImageProblem(const PL_FileSpec& file);
// What is wrong before an image is decoded: missing, empty, or a PNG or
// JPEG whose end is missing (its decoder would show the part it has).
UT_String ImageCutShort(const PL_FileSpec& file);
// A movie: for the MPEG-4 and QuickTime family, boxes cut short, no movie
// index; for the others only the checks of FileProblem.
UT_String MovieProblem(const PL_FileSpec& file);
// A sound whose first bytes are not those of its kind.
UT_String SoundProblem(const PL_FileSpec& file);
// An SWF movie: no SWF signature, cut short, or holding only video (which
// is not imported). videoOnly tells the last apart from damage.
UT_String FlashProblem(const PL_FileSpec& file, bool& videoOnly);
// A file named as a layered image whose first bytes are not those of one.
UT_String LayeredImageProblem(const PL_FileSpec& file);

// "what: reason", or what alone when reason is empty.
UT_String WithReason(const UT_String& what, const UT_String& reason);

} // namespace IM_ImportReasons
