/*
 * Gives callers one object through which to reach the media library's format checks, sound
 * playback and sound mixing. Format and filter questions go to the static functions of MMX_Util,
 * and the Player calls to the single MMX_SoundPlayerManager, so no playback state is held in the
 * methods here. The Create methods instead hand out a new object by raw pointer and keep no record
 * of it.
 */
#include "media/MMX_MediaGateway.h"

#include "media/MMX_Util.h"
#include "media/sound/MMX_AudioSink.h"
#include "media/sound/MMX_MediaSoundPlayer.h"
#include "media/sound/MMX_SinkSoundPlayer.h"
#include "media/sound/MMX_SoundPlayerManager.h"
#include "media/sound/MMX_SoundTrackMix.h"

#include <climits>

// Built on the first call, so a static initialiser in another source file can take its address
// whatever order the files are initialised in. Later calls return the same object.
MMX_MediaGateway& MMX_MediaGateway::Instance()
{
    static MMX_MediaGateway gateway;
    return gateway;
}

bool MMX_MediaGateway::IsFormatSupported(const UT_String& extension) { return MMX_Util::IsFormatSupported(extension); }

bool MMX_MediaGateway::MediaInitialize() { return MMX_Util::Initialize(); }

// The exposure sheet's movie import offers no SWF movies.
bool MMX_MediaGateway::GetMovieImportFilter(UT_String& extension, UT_String& filter)
{
    return MMX_Util::GetMovieDefaultExtensionAndFilterForImport(extension, filter, false);
}

bool MMX_MediaGateway::GetSoundImportFilter(UT_String& extension, UT_String& filter)
{
    return MMX_Util::MFCObtainDefaultExtensionAndFilterForImport(extension, filter);
}

// The range test comes before the cast because narrowing could turn a large code into an unrelated
// small one: with a 64-bit long, 4294967297 would typically become 1, whereas here it is passed on
// as 0. Where long is as wide as int, the test never holds and the code passes unchanged.
void MMX_MediaGateway::InvalidFormatError(const UT_String& name, long code)
{
    // Codes beyond an int are no file-not-found status.
    MMX_Util::InvalidFormatError(name, code < INT_MIN || code > INT_MAX ? 0 : static_cast<int>(code));
}

// Unlike the two-string overload above, this one passes on a table of string sets; the argument
// type alone selects the matching MMX_Util overload.
bool MMX_MediaGateway::MFCObtainDefaultExtensionAndFilterForImport(std::map<std::string, std::set<std::string>>& table)
{
    return MMX_Util::MFCObtainDefaultExtensionAndFilterForImport(table);
}

bool MMX_MediaGateway::GetMovieDefaultExtensionAndFilterForImport(std::map<std::string, std::set<std::string>>& table)
{
    return MMX_Util::GetMovieDefaultExtensionAndFilterForImport(table);
}

// Sample rate, bits, channels and frame rate go to the mix unchecked, so they must already be
// valid here.
MMX_FrameTrackDataIterator* MMX_MediaGateway::CreateFrameTrackDataIterator(unsigned long sampleRate, int bits,
                                                                           int channels, int frameRate)
{
    return new MMX_FrameTrackMix(sampleRate, bits, channels, frameRate);
}

MMX_SoundTrackDataIterator* MMX_MediaGateway::CreateSoundTrackDataIterator(bool continuous, unsigned long sampleRate,
                                                                           int bits, int channels, int frameRate)
{
    return new MMX_SoundTrackMix(continuous, sampleRate, bits, channels, frameRate);
}

// The buffer pointer is what identifies the sound in this call and in the stop, playing and time
// calls below, so the same pointer has to be used throughout.
void MMX_MediaGateway::PlayerStart(SE_SoundBufferIntrf* buffer, long end, double frameRate, double startTime)
{
    MMX_SoundPlayerManager::Instance().PlayerStart(buffer, end, frameRate, startTime);
}

void MMX_MediaGateway::PlayerStop(SE_SoundBufferIntrf* buffer) { MMX_SoundPlayerManager::Instance().PlayerStop(buffer); }

bool MMX_MediaGateway::PlayerIsPlaying(SE_SoundBufferIntrf* buffer)
{
    return MMX_SoundPlayerManager::Instance().PlayerIsPlaying(buffer);
}

double MMX_MediaGateway::PlayerGetCurrentTime(SE_SoundBufferIntrf* buffer)
{
    return MMX_SoundPlayerManager::Instance().PlayerGetCurrentTime(buffer);
}

void MMX_MediaGateway::PlayerStopAll() { MMX_SoundPlayerManager::Instance().PlayerStopAll(); }

// A null iterator gives a null player, and no audio sink is created for it, so callers must test
// the result.
MMX_SoundPlayer* MMX_MediaGateway::CreateSoundPlayer(SE_SoundDataIteratorInterface* iterator)
{
    // On an exception the iterator stays the caller's.
    return iterator ? new MMX_SinkSoundPlayer(iterator, MMX_AudioSink::Create()) : nullptr;
}

SE_MediaSoundPlayerIntrf* MMX_MediaGateway::CreateMediaSoundPlayer(const AS_CellIterator& cursor)
{
    return new MMX_MediaSoundPlayer(cursor);
}
