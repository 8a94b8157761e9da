#pragma once
// The sounds the player's thread tests play. The media test program gives
// sox-made sounds; the ThreadSanitizer program, which links none of the
// libraries, gives stand-ins (threads/SoundMixDoubles.cpp).

#include "document/sound/SE_SoundBuffer.h"

#include <memory>

// A whole buffer of about that many frames at 22050 Hz.
std::unique_ptr<SE_SoundBufferIntrf> MakeShortSoundBuffer(unsigned long frames);
