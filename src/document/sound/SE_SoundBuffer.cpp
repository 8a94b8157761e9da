/*
 * Supplies what the sound interfaces do while no media framework is installed, plus the logic that
 * real implementations share. The static instance pointers start null and are filled from
 * elsewhere; the player, iterator and converter bases answer with harmless defaults such as false,
 * null or zero frames. Live buffers are kept in one static list that registration feeds and that
 * the name lookups and the waveform pass walk. Format errors go through a static entry point that
 * works with or without an installed manager, and a file-wide flag limits the missing-file
 * message.
 */
#include "document/sound/SE_SoundBuffer.h"

#include "core/settings/UT_MessageHandler.h"

#include <QString>

#include <algorithm>

SE_SoundBufferFactoryAbstract* SE_SoundBufferFactoryAbstract::m_impl = nullptr;
// Holds bare pointers and deletes none of them. The walks below dereference the entries, so a
// buffer must be unregistered before it is destroyed; the base destructor does not do it.
std::vector<SE_SoundBufferIntrf*> SE_SoundBufferFactoryAbstract::sSoundBufferList;
SE_SoundPlayerManagerAbstract* SE_SoundPlayerManagerAbstract::m_impl = nullptr;
SE_SoundConverterFactory* SE_SoundConverterFactory::_instance = nullptr;

SE_SoundBufferIntrf::~SE_SoundBufferIntrf() = default;
SE_SoundDataIteratorInterface::~SE_SoundDataIteratorInterface() = default;
SE_SoundBufferFactoryAbstract::~SE_SoundBufferFactoryAbstract() = default;
SE_SoundPlayerManagerAbstract::~SE_SoundPlayerManagerAbstract() = default;
SE_MediaSoundPlayerIntrf::~SE_MediaSoundPlayerIntrf() = default;

// Without the media framework nothing plays and no dialog answers.
void SE_SoundPlayerManagerAbstract::PlayerStart(SE_SoundBufferIntrf*, long, double, double) {}
void SE_SoundPlayerManagerAbstract::PlayerStop(SE_SoundBufferIntrf*) {}
bool SE_SoundPlayerManagerAbstract::PlayerIsPlaying(SE_SoundBufferIntrf*) { return false; }
SE_MediaSoundPlayerIntrf* SE_SoundPlayerManagerAbstract::CreateMediaSoundPlayer(const AS_CellIterator&)
{
    return nullptr;
}
SE_SoundConverterProgressIntrf* SE_SoundPlayerManagerAbstract::CreateLipSyncProgress(QWidget*) { return nullptr; }
bool SE_SoundPlayerManagerAbstract::LipSyncMapping(QWidget*, const UT_String&, const std::vector<UT_String>&, int&,
                                                   std::vector<UT_String>&)
{
    return false;
}

namespace {
// The missing-file text shows once per run.
bool s_missingFileShown = false;

UT_String withName(const char* format, const UT_String& name)
{
    // The text is looked up with its %S still in place, so the lookup key does not vary with the
    // sound name; the name goes in afterwards.
    return UT_String(UT_LoadString(UT_String(format), nullptr).ToQString().replace(QStringLiteral("%S"), name.ToQString()));
}
} // namespace

void SE_SoundPlayerManagerAbstract::InvalidFormatError(const UT_String& name, long code)
{
    if (code == -43) {
        if (s_missingFileShown)
            return;
        // Set before the message is shown, so a further -43 arriving while it is up is already
        // suppressed.
        s_missingFileShown = true;
        UT_ErrorMessage(withName("The file \"%S\" cannot be found.\nThe file may have been moved, renamed or "
                                 "deleted.\nFurther error messages will be suppressed.",
                                 name));
        return;
    }
    UT_ErrorMessage(withName("The format of (%S) is invalid or unsupported.", name));
}

void SE_SoundPlayerManagerAbstract::ReportInvalidFormat(const UT_String& name, long code)
{
    if (m_impl) {
        m_impl->InvalidFormatError(name, code);
        return;
    }
    // The manager class is abstract only through IsFormatSupported, so a local subclass that fills
    // in this one method is enough to reach the base message code.
    struct Base : SE_SoundPlayerManagerAbstract {
        bool IsFormatSupported(const UT_String&) override { return false; }
    } base;
    base.InvalidFormatError(name, code);
}

void SE_SoundPlayerManagerAbstract::ResetMissingFileNotice() { s_missingFileShown = false; }

bool SE_SoundDataIteratorInterface::Begin(unsigned long, int, int) { return false; }

// The product is cut down to a whole frame: 1.5 seconds at a rate of 3 gives 4.5, hence frame 4.
// Both limits are tested before the cast because converting an out-of-range float to an integer is
// undefined in C++.
unsigned long SE_SoundDataIteratorInterface::SecondsToFrame(float seconds, unsigned long rate)
{
    const float frame = float(rate) * seconds;
    // Written as a negated comparison so that NaN, which fails any ordering test, also ends up at
    // 0.
    if (!(frame > 0.0f))
        return 0;
    // 2^32 is exact in single precision; everything from there saturates.
    if (frame >= 4294967296.0f)
        return 4294967295ul;
    return static_cast<unsigned long>(frame);
}

// Uses the current output rate, so the format has to be set first; with the base rate of 0 the
// target is frame 0. The call then dispatches to the virtual frame overload.
void SE_SoundDataIteratorInterface::Seek(float seconds) { Seek(SecondsToFrame(seconds, GetSampleRate())); }

float SE_SoundDataIteratorInterface::GetPlayTime() const
{
    const unsigned long rate = GetSampleRate();
    return rate ? float(GetSampleCount()) / float(rate) : 0.0f;
}

bool SE_SoundDataIteratorInterface::FillNextBuffer(void*, unsigned long& frames)
{
    // Zeroed so that a caller adding up the delivered frames counts nothing after a failed fill.
    frames = 0;
    return false;
}

SE_SoundConverterProgressIntrf::~SE_SoundConverterProgressIntrf() = default;
SE_SoundConverterFactory::~SE_SoundConverterFactory() = default;

void SE_SoundConverter::CoreLipSyncCompute(std::vector<AS_DopeSheetSoundCell*>&, double, SE_SoundConverterProgressIntrf*) {}
void SE_SoundConverter::CoreLipSyncCompute(AS_DopeSheetSoundCell*, double, SE_SoundConverterProgressIntrf*) {}

UT_SharedPtr<SE_SoundConverter> SE_SoundConverterFactory::Converter()
{
    return UT_SharedPtr<SE_SoundConverter>(new SE_SoundConverter);
}

UT_String SE_SoundBufferIntrf::GetSoundName() const { return m_data ? m_data->GetName() : UT_String(); }

bool SE_SoundBufferIntrf::GetSoundFormat(SE_SoundData::SoundFormat& format) const
{
    if (!m_data) {
        format = SE_SoundData::SoundFormat();
        return false;
    }
    return m_data->GetSoundFormat(format);
}

void SE_SoundBufferIntrf::SetProperties(const SE_SoundBufferDesc& desc)
{
    m_desc = desc;
    if (m_desc.m_inTime < 0.0f)
        m_desc.m_inTime = 0.0f;
    // Start 10 with stop 5 becomes stop 11, while a stop equal to the start is kept as it is.
    if (m_desc.m_stopFrame < m_desc.m_startFrame)
        m_desc.m_stopFrame = m_desc.m_startFrame + 1;
    if (m_desc.m_loopCount == 0)
        m_desc.m_loopCount = 1;
}

void SE_SoundBufferFactoryAbstract::Register(SE_SoundBufferIntrf* buffer) { sSoundBufferList.push_back(buffer); }

void SE_SoundBufferFactoryAbstract::Unregister(SE_SoundBufferIntrf* buffer)
{
    sSoundBufferList.erase(std::remove(sSoundBufferList.begin(), sSoundBufferList.end(), buffer),
                           sSoundBufferList.end());
}

// The size is read again on each pass, so buffers appended during the walk get their waveform too.
void SE_SoundBufferFactoryAbstract::ComputeAllWaveForm(UT_Progress* progress)
{
    // By index: a buffer made meanwhile must not break the walk.
    for (size_t i = 0; i < sSoundBufferList.size(); ++i)
        sSoundBufferList[i]->ComputeWaveForm(progress);
}

SE_SoundBufferIntrf* SE_SoundBufferFactoryAbstract::GetSoundBuffer(const UT_String& name)
{
    for (SE_SoundBufferIntrf* buffer : sSoundBufferList)
        if (buffer->GetSoundName() == name)
            return buffer;
    return nullptr;
}

void SE_SoundBufferFactoryAbstract::GetSoundNameList(std::vector<UT_String>& names)
{
    names.clear();
    for (SE_SoundBufferIntrf* buffer : sSoundBufferList)
        names.push_back(buffer->GetSoundName());
    // Sorting comes first because std::unique drops only adjacent duplicates: b, a, b becomes a,
    // b, b and then a, b.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
}
