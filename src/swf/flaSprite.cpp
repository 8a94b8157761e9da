/*
 * Reads the body of a DefineSprite tag into a timeline of its own and writes such a timeline back
 * as a tag. Reading makes the frames first, then hands each inner tag to the matching parser until
 * the End tag or the container's limit. Lookups of characters and sounds climb from parent to
 * parent, so placements inside the sprite resolve in the movie above it. Writing puts the needed
 * definitions first, then header, frames and End, and fills in the tag length last.
 */
#include "swf/flaSprite.h"

#include "swf/flaDump.h"
#include "swf/flaRead.h"

#include <algorithm>

namespace {

void patch32(flaDump& dump, int position, uint32_t value)
{
    const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    dump.FixData(position, bytes, 32, 32, false);
}

} // namespace

flaSprite::flaSprite(int id, flaMovie* parent)
    : flaCharacter(id), m_parent(parent)
{
    // A sprite without a parent is its own root; its character and sound lookups then give null.
    m_root = parent ? parent->GetRootMovie() : this;
    // The movie being built or read is still the root, not its clips.
    pCurrentMovie = m_root;
}

flaSprite::flaSprite(int id, flaMovie* parent, flaRead& reader)
    : flaSprite(id, parent)
{
    // The delegated constructor has finished here, so the destructor still runs when parsing
    // throws.
    ParseTags(reader);
}

flaSprite::~flaSprite()
{
    // The characters the sprite places belong to the root; its own
    // dictionary holds none of them.
    m_dictionary.clear();
}

flaCharacter* flaSprite::GetCharacter(int id) const
{
    return m_parent ? m_parent->GetCharacter(id) : nullptr;
}

flaSound* flaSprite::GetSound(int id) const
{
    return m_parent ? m_parent->GetSound(id) : nullptr;
}

flaUnsupported& flaSprite::GetUnsupported()
{
    return m_parent ? m_parent->GetUnsupported() : m_unsupported;
}

void flaSprite::SetTransformation(const flaMatrix& matrix)
{
    for (flaFrame* frame : m_frames)
        frame->TransformAllPlaceObjects(matrix);
}

void flaSprite::ParseTags(flaRead& reader)
{
    // For example, a count of 1000 with 10 bytes left after it makes min(1000, 10 / 2 + 1) = 6
    // frames, while m_frameCount keeps 1000.
    m_frameCount = reader.GetWord();
    // Every frame costs a ShowFrame of two bytes: a count the tag cannot
    // hold is damage, and only frames it can show are made.
    CreateFrames(int(std::min<uint32_t>(m_frameCount, reader.RestOfTagLength() / 2 + 1)));
    const flaRead::Container container = reader.EnterContainer();
    while (reader.GetPosition() < container.end) {
        const int code = reader.GetTag();
        if (code == 0)
            break;
        switch (code) {
        case 1:
            ParseShowFrame(reader);
            break;
        case 4:
            ParsePlaceObject(reader);
            break;
        case 26:
            ParsePlaceObject2(reader);
            break;
        case 5:
            ParseRemoveObject(reader);
            break;
        case 28:
            ParseRemoveObject2(reader);
            break;
        case 15:
            ReadSoundStartFromFile(reader);
            break;
        case 18:
            ParseSoundStreamHead(reader);
            break;
        case 45:
            ParseSoundStreamHead2(reader);
            break;
        case 19:
            ParseSoundStreamBlock(reader);
            break;
        case 12:
            AddToUnsupportedList(2);
            break;
        default:
            break;
        }
        // Moves to the next tag whatever the parser above left unread; codes without a case are
        // skipped by this alone.
        reader.SkipToTagEnd();
    }
    reader.LeaveContainer(container);
}

void flaSprite::DumpSpriteInFile(flaDump& dump) const
{
    // Definitions cannot go inside DefineSprite: they come first.
    for (const flaFrame* frame : m_frames) {
        for (unsigned i = 0; i < frame->GetSoundCount(); ++i)
            if (flaSound* sound = GetSound(frame->GetSound(i)->GetSoundId()))
                sound->DumpSoundInFile(dump);
        frame->DumpAllCharactersInFile(dump);
    }
    // The count is cast to 16 bits below, which would turn 65537 into 1 without a word.
    if (GetFrameCount() > kMaxFrameCount)
        throw flaFormatLimit(flaFormatLimit::kSpriteFrameCount, GetFrameCount(), kMaxFrameCount);
    const unsigned int costCode = GetCostCode();
    dump.SetCostCode(costCode);
    dump.DataU16(static_cast<unsigned short>(39 << 6 | 0x3F));
    // Four zero bytes hold the place of the length until the frames are out. The patch subtracts 4
    // because the field does not count itself.
    const int lengthAt = dump.GetCurrentPosition();
    dump.DataU32(0u);
    dump.DataU16(static_cast<unsigned short>(GetId()));
    dump.DataU16(static_cast<unsigned short>(GetFrameCount()));
    m_streamedExport.DumpHeader(dump);
    dumpTimelineFrames(dump, 0, false, costCode);
    dump.SetCostCode(costCode);
    dump.DataU16(0); // End
    patch32(dump, lengthAt, uint32_t(dump.GetCurrentPosition() - lengthAt - 4));
    dump.SetCostCode(0);
}
