#pragma once
// The clips the frame-triggered mix's thread test plays. The media test
// program gives decoded sounds; the ThreadSanitizer program, which links
// none of the libraries, gives stand-ins (threads/SoundMixDoubles.cpp).

#include "document/sound/AS_SoundLevel.h"

#include <memory>

struct SoundMixThreadClips {
    virtual ~SoundMixThreadClips() = default;
    // At least one clip starts at frame 0 and one covers frames 0 to 39.
    AS_SoundCol column;
};

std::unique_ptr<SoundMixThreadClips> MakeSoundMixThreadClips();
