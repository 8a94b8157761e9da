/*
 * Binds one sound buffer to a run of frames and keeps a mouth value and a mouth name per frame
 * beside it. Reads and edits of the frame range go through placement() and place(), which pick the
 * buffer's own description or, without a buffer, the one kept for a missing sound. Mouths are
 * indexed from the cell's start frame, so an edit that moves the in time also has to shift them.
 * The stream operators write the sound by name, with its bytes in single-stream stores, and
 * reading rebuilds the buffer through the sound manager and the buffer factory.
 */
#include "document/sound/AS_DopeSheetSoundCell.h"

#include "core/store/CPersistentStore.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/sound/AS_SoundFileManager.h"
#include "document/sound/AS_SoundLevel.h"
#include "document/sound/SE_SoundBuffer.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

double frameRate() { return static_cast<double>(AS_SoundLevel::GetFrameRate()); }

// Drops up to n entries, so asking for more than there are empties the vector: 12 from a vector of
// 5 removes 5. An empty m_mouthNames passes through unchanged.
template <class V>
void eraseFront(V& v, size_t n)
{
    v.erase(v.begin(), v.begin() + static_cast<long>(std::min(n, v.size())));
}

} // namespace

void AS_DopeSheetSoundCell::Clone(AS_DopeSheetSoundCell& other) const
{
    // The assignment copies the pointer, and the lines below replace it with a cloned buffer.
    // Whatever buffer other held before is not deleted, so callers pass a fresh cell.
    other = *this;
    SE_SoundBufferFactoryAbstract* factory = SE_SoundBufferFactoryAbstract::m_impl;
    other.m_buffer = m_buffer && factory ? factory->Clone(m_buffer) : nullptr;
}

UT_SharedPtr<SE_SoundData> AS_DopeSheetSoundCell::GetSoundData() const
{
    return m_buffer ? m_buffer->GetSoundData() : UT_SharedPtr<SE_SoundData>();
}

UT_String AS_DopeSheetSoundCell::GetSoundName() const { return m_buffer ? m_buffer->GetSoundName() : m_missingName; }

void AS_DopeSheetSoundCell::SetMissingSound(const UT_String& name, const SE_SoundBufferDesc& desc,
                                            const UT_SharedPtr<SE_SoundData>& sound)
{
    m_missingName = name;
    m_missingDesc = desc;
    m_missingSound = sound;
}

const SE_SoundBufferDesc* AS_DopeSheetSoundCell::placement() const
{
    if (m_buffer)
        return &m_buffer->GetProperties();
    return IsMissingSound() ? &m_missingDesc : nullptr;
}

void AS_DopeSheetSoundCell::place(const SE_SoundBufferDesc& desc)
{
    if (m_buffer) {
        m_buffer->SetProperties(desc);
        return;
    }
    // The same normalisation a buffer applies.
    m_missingDesc = desc;
    m_missingDesc.m_inTime = std::max(m_missingDesc.m_inTime, 0.0f);
    if (m_missingDesc.m_stopFrame < m_missingDesc.m_startFrame)
        m_missingDesc.m_stopFrame = m_missingDesc.m_startFrame + 1;
    if (m_missingDesc.m_loopCount == 0)
        m_missingDesc.m_loopCount = 1;
}

bool AS_DopeSheetSoundCell::GetProperties(SE_SoundBufferDesc* desc) const
{
    const SE_SoundBufferDesc* current = placement();
    if (!current)
        return false;
    if (desc)
        *desc = *current;
    return true;
}

uint32_t AS_DopeSheetSoundCell::GetStartFrame() const
{
    const SE_SoundBufferDesc* current = placement();
    return current ? current->m_startFrame : 0;
}

// The stop frame is exclusive: start 10 and stop 34 cover frames 10 to 33. Without placement both
// ends are 0.
uint32_t AS_DopeSheetSoundCell::GetStopFrame() const
{
    const SE_SoundBufferDesc* current = placement();
    return current ? current->m_stopFrame : 0;
}

bool AS_DopeSheetSoundCell::SetProperties(const SE_SoundBufferDesc* desc)
{
    const SE_SoundBufferDesc* current = placement();
    if (!current || !desc)
        return false;
    // Taken before place(), because current may point at the very description that place()
    // overwrites.
    const float oldIn = current->m_inTime;
    place(*desc);
    // Read back rather than taken from desc, since normalising may have changed it: a kept
    // description turns an in time of -1 into 0.
    const float newIn = placement()->m_inTime;
    if (newIn == oldIn)
        return true;
    m_lipSyncValid = false;
    if (m_mouths.empty())
        return true;
    // Each mouth stays with its moment of the sound.
    if (newIn < oldIn) {
        // The sound now begins earlier, so the new leading frames get empty mouths. At 24 frames a
        // second an in time going from 1.0 to 0.5 inserts 24 x 0.5 = 12 zeros; a change of less
        // than a frame truncates to 0 and leaves the mouths where they are.
        const auto n = static_cast<long>(frameRate() * static_cast<double>(oldIn - newIn));
        if (n > 0) {
            m_mouths.insert(m_mouths.begin(), static_cast<size_t>(n), 0);
            if (!m_mouthNames.empty())
                m_mouthNames.insert(m_mouthNames.begin(), static_cast<size_t>(n), UT_String());
        }
    } else {
        const auto n = static_cast<long>(frameRate() * static_cast<double>(newIn - oldIn));
        if (n > 0) {
            eraseFront(m_mouths, static_cast<size_t>(n));
            eraseFront(m_mouthNames, static_cast<size_t>(n));
        }
    }
    return true;
}

bool AS_DopeSheetSoundCell::IsEditable() const
{
    const SE_SoundBufferDesc* current = placement();
    return !current || current->m_loopCount <= 1;
}

void AS_DopeSheetSoundCell::TrimFrameAtEnd(long n)
{
    const SE_SoundBufferDesc* current = placement();
    if (n <= 0 || !current)
        return;
    m_lipSyncValid = false;
    SE_SoundBufferDesc desc = *current;
    desc.m_stopFrame = static_cast<uint32_t>(desc.m_stopFrame - static_cast<uint32_t>(n));
    // The out time follows from what is left: start 10, stop 34 and n = 12 give stop 22, and at 24
    // frames a second with in time 0 an out time of 12 / 24 = 0.5. The mouths past the new end
    // stay in the vector.
    desc.m_outTime = static_cast<float>(desc.m_inTime + (static_cast<double>(desc.m_stopFrame) - desc.m_startFrame) /
                                                             frameRate());
    place(desc);
}

void AS_DopeSheetSoundCell::TrimFrameAtStart(long n)
{
    const SE_SoundBufferDesc* current = placement();
    if (n <= 0 || !current)
        return;
    m_lipSyncValid = false;
    SE_SoundBufferDesc desc = *current;
    desc.m_startFrame = static_cast<uint32_t>(desc.m_startFrame + static_cast<uint32_t>(n));
    desc.m_inTime = static_cast<float>(desc.m_inTime + static_cast<double>(n) / frameRate());
    // Calls place() rather than SetProperties(), which would see the changed in time and shift the
    // mouths itself; together with the lines below they would lose 2n frames.
    place(desc);
    eraseFront(m_mouths, static_cast<size_t>(n));
    eraseFront(m_mouthNames, static_cast<size_t>(n));
}

void AS_DopeSheetSoundCell::SetLipSyncInfo(long frame, int mouth, bool invalidate)
{
    const long start = GetStartFrame();
    if (frame < start || frame >= static_cast<long>(GetStopFrame()))
        return;
    // With start 10, frame 13 goes to index 3; entries 0 to 2 are created as 0 when they did not
    // exist.
    const auto i = static_cast<size_t>(frame - start);
    if (m_mouths.size() <= i)
        m_mouths.resize(i + 1, 0);
    m_mouths[i] = static_cast<char>(mouth);
    if (invalidate)
        m_lipSyncValid = false;
}

void AS_DopeSheetSoundCell::SetLipSyncInfo(long frame, const UT_String& name)
{
    const long start = GetStartFrame();
    if (frame < start || frame >= static_cast<long>(GetStopFrame()))
        return;
    const auto i = static_cast<size_t>(frame - start);
    if (m_mouthNames.size() <= i)
        m_mouthNames.resize(i + 1);
    m_mouthNames[i] = name;
}

bool AS_DopeSheetSoundCell::GetLipSyncInfo(long frame, int& mouth, UT_String& name) const
{
    name.clear();
    const long start = GetStartFrame();
    // The mouths decide whether there is an entry: a frame that has only a name gives false, with
    // mouth untouched. A mouth without a name gives an empty name.
    if (frame < start || static_cast<size_t>(frame - start) >= m_mouths.size())
        return false;
    const auto i = static_cast<size_t>(frame - start);
    if (i < m_mouthNames.size())
        name = m_mouthNames[i];
    // A stored 0, as left by padding, is reported as 8, so a caller never receives 0 from a
    // successful call.
    mouth = m_mouths[i] == 0 ? 8 : m_mouths[i];
    return true;
}

void AS_DopeSheetSoundCell::ClearLipSync(bool valid)
{
    m_mouths.clear();
    m_mouthNames.clear();
    m_lipSyncValid = valid;
}

void AS_DopeSheetSoundCell::ValidateLipSync()
{
    if (m_mouths.size() >= static_cast<size_t>(GetStopFrame() - GetStartFrame()))
        m_lipSyncValid = true;
}

bool AS_DopeSheetSoundCell::LipSyncIsValid() const
{
    // The size is tested again because the stop frame can grow after the flag was set:
    // SetProperties() with an unchanged in time does not clear it.
    return m_lipSyncValid && m_mouths.size() >= static_cast<size_t>(GetStopFrame() - GetStartFrame());
}

UT_String AS_DopeSheetSoundCell::GetExposureSymbole(unsigned long frame, int rate) const
{
    const SE_SoundBufferDesc* desc = placement();
    if (!desc)
        return UT_String();
    const UT_String name = GetSoundName();
    const long long r = static_cast<long long>(frame) - static_cast<long long>(desc->m_startFrame);
    if (r == 0) {
        if (desc->m_loopCount > 1)
            return name + UT_FormatMessage(" x%d", static_cast<int>(desc->m_loopCount));
        return name;
    }
    UT_String text;
    const double R = rate;
    const double L = (static_cast<double>(desc->m_outTime) - desc->m_inTime) * R;
    if (L > 0.0) {
        // Repetitions start at ceil(i x L) frames into the cell.
        const double guess = static_cast<double>(r) / L - 2.0;
        // Starting up to two repetitions early allows for rounding, and the cap at 4.0e9 keeps the
        // cast to long long in range when L is tiny. With L = 9.6 repetitions start at offsets 0,
        // 10 and 20; for r = 20 the guess is about 0.08, so i starts at 0 and i = 2 matches
        // ceil(19.2).
        long long i = guess > 0.0 ? static_cast<long long>(std::min(guess, 4.0e9)) : 0;
        for (; i < static_cast<long long>(desc->m_loopCount); ++i) {
            if (static_cast<double>(r) == std::ceil(static_cast<double>(i) * L)) {
                text = name;
                break;
            }
        }
    }
    text += UT_String(" ");
    // The number is one-based and counts from the sound's beginning: at rate 24 with in time 0.5,
    // offset 3 shows 3 + 12 + 1 = 16.
    text += UT_FormatMessage("%d", static_cast<int>(r + static_cast<long long>(R * desc->m_inTime) + 1));
    return text;
}

long AS_DopeSheetSoundCell::GetSize() const
{
    long size = static_cast<long>(m_mouths.size()) + 4 * static_cast<long>(m_mouthNames.size()) + 4;
    for (const UT_String& n : m_mouthNames)
        size += static_cast<long>(n.size()) + 1;
    if (m_buffer)
        size += m_buffer->GetSize();
    return size;
}

CPersistentStore& operator<<(CPersistentStore& store, const AS_DopeSheetSoundCell& cell)
{
    const SE_SoundBufferDesc* desc = cell.placement();
    store << cell.GetSoundName() << (desc ? *desc : SE_SoundBufferDesc());
    if (store.IsStream1File()) {
        UT_SharedPtr<SE_SoundData> sound = cell.m_buffer ? cell.GetSoundData() : cell.m_missingSound;
        unsigned long size = 0;
        const char* bytes = sound ? sound->GetSoundDataPtr(size) : nullptr;
        // A size of 0 makes the reader open the sound by name, so it serves both for no bytes and
        // for a size that does not fit the 32-bit field.
        if (!bytes || size > 0xFFFFFFFFul)
            size = 0;
        store << static_cast<uint32_t>(size);
        store.StoreBuffer(reinterpret_cast<const unsigned char*>(bytes), static_cast<unsigned int>(size));
        if (bytes)
            sound->UnlockData();
    }
    store << static_cast<int32_t>(2) << cell.m_lipSyncValid << cell.m_lipSyncMode;
    store << static_cast<uint32_t>(cell.m_mouths.size());
    for (char m : cell.m_mouths)
        store << m;
    store << cell.m_mouthNames;
    return store;
}

CPersistentStore& operator>>(CPersistentStore& store, AS_DopeSheetSoundCell& cell)
{
    UT_String name;
    store >> name;
    SE_SoundBufferDesc desc;
    long fadeIn = -1, fadeOut = -1;
    const bool old = store.GetFileVersion() < 32;
    if (old)
        desc.LoadOldFormat(store, fadeIn, fadeOut);
    else
        store >> desc;

    AS_SoundFileManager* manager = AS_SoundFileManager::GetInstance();
    UT_SharedPtr<SE_SoundData> sound;
    if (store.IsStream1File()) {
        const uint32_t size = store.ReadCount(1);
        if (size > 0) {
            std::unique_ptr<unsigned char[]> bytes(new unsigned char[size]);
            store.LoadBuffer(bytes.get(), size);
            if (manager)
                sound = manager->CreateWithPtr(name, bytes.get(), size);
        }
    }
    if (!sound && manager)
        sound = manager->CreateOpenFile(name);

    SE_SoundBufferIntrf* buffer = nullptr;
    SE_SoundBufferFactoryAbstract* factory = SE_SoundBufferFactoryAbstract::m_impl;
    if (sound && factory)
        buffer = factory->Create(sound, desc);
    // The correction of the old form needs the sample rate, which is asked from the finished
    // buffer, so the description is fixed after Create() and put back.
    if (buffer && old) {
        buffer->ComputeFormat();
        SE_SoundData::SoundFormat format;
        if (buffer->GetSoundFormat(format)) {
            desc = buffer->GetProperties();
            desc.FixForOldFormat(fadeIn, fadeOut, format.m_sampleRate);
            buffer->SetProperties(desc);
        }
    }
    // Replaces the whole cell, so no mouths or missing-sound fields survive from before. A buffer
    // it held would be lost, so the cell passed in should be a new one, as in PropertyLoad().
    cell = AS_DopeSheetSoundCell(buffer);
    if (!buffer) {
        UT_MessageBox(UT_MessageHandler::kWarning, UT_String(),
                      UT_LoadString(UT_String("Can't load sound file "), nullptr) + name, UT_String(), UT_String(),
                      UT_String());
        cell.SetMissingSound(name, desc, sound);
    }

    // The cell holds the buffer only from here on: a damaged tail must not
    // leave it behind.
    try {
        AS_DopeSheetSoundCell::readLipSync(store, cell);
    } catch (...) {
        delete cell.m_buffer;
        cell.m_buffer = nullptr;
        throw;
    }
    return store;
}

void AS_DopeSheetSoundCell::readLipSync(CPersistentStore& store, AS_DopeSheetSoundCell& cell)
{
    int32_t flags = 0;
    store >> flags;
    if (flags < 0)
        store.ThrowDamaged();
    // The count says how many flags follow: 1 gives only the valid flag, 5 gives both known flags
    // and three bytes to drop, so that the mouths are read from the right place.
    if (flags >= 1)
        store >> cell.m_lipSyncValid;
    if (flags >= 2)
        store >> cell.m_lipSyncMode;
    if (flags > 2) {
        store.CheckAvailable(static_cast<unsigned long long>(flags - 2));
        for (int32_t i = 2; i < flags; ++i) {
            char dropped = 0;
            store >> dropped;
        }
    }
    const uint32_t mouths = store.ReadCount(1);
    cell.m_mouths.resize(mouths);
    for (char& m : cell.m_mouths)
        store >> m;
    store >> cell.m_mouthNames;
}
