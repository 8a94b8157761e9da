// The player base's one out-of-line member, for the ThreadSanitizer program
// of the players (the document library is not linked there).

#include "document/sound/MMX_SoundTrack.h"

MMX_SoundPlayer::~MMX_SoundPlayer() = default;
