#pragma once
// The media library's one object behind SE_SoundPlayerManagerAbstract: the
// lower libraries' way to the media catalogue (MMX_Util) and, as later
// parts of the library land, to its players. Installed as m_impl when the
// library loads (MMX_MediaComponents.cpp).

#include "document/sound/SE_SoundBuffer.h"

#include <map>
#include <set>
#include <string>

class MMX_MediaGateway : public SE_SoundPlayerManagerAbstract {
public:
    bool IsFormatSupported(const UT_String& extension) override;
    bool MediaInitialize() override;
    bool GetMovieImportFilter(UT_String& extension, UT_String& filter) override;
    bool GetSoundImportFilter(UT_String& extension, UT_String& filter) override;
    void InvalidFormatError(const UT_String& name, long code) override;

    // ---- lip-sync windows (media/lipsyncui) ----
    // A CLipSyncProgress on that parent; the mapping dialog, run modally.
    SE_SoundConverterProgressIntrf* CreateLipSyncProgress(QWidget* parent) override;
    bool LipSyncMapping(QWidget* parent, const UT_String& soundName, const std::vector<UT_String>& elements,
                        int& chosen, std::vector<UT_String>& mapping) override;

    // The general file importer's tables of sounds and of movies.
    bool MFCObtainDefaultExtensionAndFilterForImport(std::map<std::string, std::set<std::string>>& table) override;
    bool GetMovieDefaultExtensionAndFilterForImport(std::map<std::string, std::set<std::string>>& table) override;

    // ---- a scene's sound track ----
    // The scene mix and the frame-triggered mix (MMX_SoundTrackMix.h).
    MMX_FrameTrackDataIterator* CreateFrameTrackDataIterator(unsigned long sampleRate, int bits, int channels,
                                                             int frameRate) override;
    MMX_SoundTrackDataIterator* CreateSoundTrackDataIterator(bool continuous, unsigned long sampleRate, int bits,
                                                             int channels, int frameRate) override;

    // ---- players (MMX_SoundPlayerManager, MMX_SinkSoundPlayer) ----
    void PlayerStart(SE_SoundBufferIntrf* buffer, long end, double frameRate, double startTime) override;
    void PlayerStop(SE_SoundBufferIntrf* buffer) override;
    bool PlayerIsPlaying(SE_SoundBufferIntrf* buffer) override;
    double PlayerGetCurrentTime(SE_SoundBufferIntrf* buffer);
    void PlayerStopAll() override;
    // A player on the default sound output (a silent one without a device).
    MMX_SoundPlayer* CreateSoundPlayer(SE_SoundDataIteratorInterface* iterator) override;
    SE_MediaSoundPlayerIntrf* CreateMediaSoundPlayer(const AS_CellIterator& cursor) override;

    static MMX_MediaGateway& Instance();
};
