// Reading an SWF file into a movie: the header, the tag loop and the
// display-list bookkeeping that turns placement tags into frames.
#include "swf/flaGeometry.h"
#include "swf/flaMovie.h"
#include "swf/flaRead.h"
#include "swf/flaSprite.h"
#include "swf/flaText.h"

#include "core/base/UT_Logging.h"
#include "core/platform/PL_FileSpecs.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>

namespace {

// Frame entries copied from the display list over the whole read. A damaged
// file of many depths and many ShowFrames would otherwise multiply them
// without bound.
constexpr uint64_t kMaxPlacementCopies = uint64_t(1) << 22;

// Translates a tag code that the loop in ParseTags has no handler for into the number kept in the
// list of unsupported elements; -1 means the tag is passed over without a note. Related tags share
// a number: 7, 17, 23 and 34 give 3, 33 and 37 give 0. The numbers 4 and 28 do not occur here
// because ParsePlaceObject2 adds them itself for placement flags.
int unsupportedCode(int tag)
{
    switch (tag) {
    case 33:
    case 37:
        return 0;
    case 46:
        return 1;
    case 12:
        return 2;
    case 7:
    case 17:
    case 23:
    case 34:
        return 3;
    case 40:
        return 6;
    case 43:
        return 7;
    case 3:
        return 8;
    case 56:
        return 9;
    case 57:
        return 10;
    case 58:
        return 11;
    case 59:
        return 12;
    case 60:
        return 13;
    case 61:
        return 14;
    case 64:
        return 15;
    case 65:
        return 16;
    case 66:
        return 17;
    case 69:
        return 18;
    case 70:
        return 19;
    case 71:
        return 20;
    case 73:
        return 21;
    case 74:
        return 22;
    case 75:
        return 23;
    case 77:
        return 24;
    case 78:
        return 25;
    case 83:
        return 26;
    case 84:
        return 27;
    default:
        return -1;
    }
}

// Runs a complete read and turns a standard exception leaving it into a log line and false. The
// reader must be constructed inside the callable, as both callers do, or an exception from its
// constructor would escape. dekompressError derives from std::exception, so its handler has to
// stay in front of the general one to be reached.
template <class Read>
bool guarded(Read read)
{
    try {
        return read();
    } catch (const flaRead::dekompressError&) {
        qCWarning(lcSwf, "Compressed SWF could not be decompressed");
    } catch (const std::exception&) {
        qCWarning(lcSwf, "Some error while importing SWF");
    }
    return false;
}

} // namespace

// Keeps a code once, in the order of first use, however many tags of the file ask for the same
// feature.
void flaUnsupported::AddUnsupportedElement(UnsupportedElement code)
{
    if (!UnsupportedElementAlreadyInserted(code))
        m_codes.push_back(code);
}

bool flaUnsupported::UnsupportedElementAlreadyInserted(UnsupportedElement code) const
{
    return std::find(m_codes.begin(), m_codes.end(), code) != m_codes.end();
}

// Gives a later frame its own background when its colour differs from that of frame 0, by placing
// a background shape at depth 1. Frame 0 is the reference and is left alone, as are indices
// without a frame. The colour travels in the placement and not in the shape, so frames of
// different colours can share the one character.
void flaMovie::ForceBackgroundColour(int index)
{
    flaFrame* frame = GetFrame(index);
    const flaFrame* first = GetFrame(0);
    if (index <= 0 || frame == nullptr || first == nullptr)
        return;
    unsigned char r, g, b, a, r0, g0, b0, a0;
    frame->GetBackGroundColor(r, g, b, a);
    first->GetBackGroundColor(r0, g0, b0, a0);
    if (r == r0 && g == g0 && b == b0 && a == a0)
        return;
    // Created at the first frame that needs it and registered under a fresh id; later calls reuse
    // the pointer, so a movie of one colour gets no such character.
    if (m_background == nullptr) {
        m_background = new flaGeometryBackground(GetNewCharacterId(), m_aspect);
        AddNewCharacter(m_background);
    }
    flaCharacterInfo info(m_background, 1, flaMatrix(), -1);
    info.SetColorTransform(flaColorXForm(1, 1, 1, 1, r, g, b, a));
    frame->PlaceNewCharacterInFrame(info);
}

// A file that cannot be opened returns false before the guard is entered and leaves no log line,
// whereas failures inside the read are logged.
bool flaMovie::ReadMovieFromFile(const PL_FileSpec& file, Progress* progress)
{
    std::ifstream stream(file.GetUTF8Path(), std::ios::binary);
    if (!stream)
        return false;
    return guarded([&] {
        flaRead reader(stream);
        return ReadMovie(reader, progress);
    });
}

bool flaMovie::ReadMovieFromBuffer(const unsigned char* data, int length, Progress* progress)
{
    return guarded([&] {
        flaRead reader(length, data);
        return ReadMovie(reader, progress);
    });
}

// Reads the header and then the tags, in the order of the bytes. The steps depend on each other:
// the version is set before any tag is read, the frame size before the scale and aspect derived
// from it, and the static characters are processed once the tags have been read. A read stopped by
// the progress object still returns true, with whatever was taken up to then.
bool flaMovie::ReadMovie(flaRead& reader, Progress* progress)
{
    unsigned char header[8];
    reader.GetHeader(header);
    if (header[0] != 'F' || header[1] != 'W' || header[2] != 'S') {
        qCWarning(lcSwf, "ERROR: Illegal Header - not a Shockwave Flash File");
        return false;
    }
    reader.SetVersion(header[3]);
    int32_t stored;
    std::memcpy(&stored, header + 4, 4); // little-endian on every platform this builds for
    // The stored length is held signed, so a value of 2^31 or more comes out negative and is
    // refused here too. It serves for this test alone: 20 is refused, 21 goes on, and the reader's
    // own bounds limit the reads that follow.
    if (stored <= 20) {
        qCWarning(lcSwf, "ERROR: file size is too short");
        return false;
    }

    SRECT rect;
    reader.GetRect(&rect);
    // The rate is 8.8 fixed point and the shift drops the fraction: 0x0C80, which is 12.5, becomes
    // 12. A result of 0 or above 100 leaves the movie's present rate standing.
    const int rate = reader.GetWord() >> 8;
    const int frames = reader.GetWord();
    if (rate >= 1 && rate <= 100)
        SetFrameRate(rate);

    // Widened to 64 bits first, since the difference of two int32_t coordinates can overflow. The
    // rectangle is in twips, 20 to the pixel: 11000 by 8000 gives 550 by 400. An extent under 20
    // twips divides to 0 and leaves the present frame size unchanged.
    const int64_t extentX = int64_t(rect.xmax) - rect.xmin;
    const int64_t extentY = int64_t(rect.ymax) - rect.ymin;
    const int64_t width = extentX / 20, height = extentY / 20;
    if (width > 0 && height > 0 && width <= 0x7FFFFFFF && height <= 0x7FFFFFFF)
        SetFrameSize(int(width), int(height));
    // Only a rectangle with both extents gives an aspect; otherwise the
    // default size's, so matrices built from it stay finite.
    m_aspect = extentX > 0 && extentY > 0 ? double(extentX) / double(extentY) : double(m_width) / double(m_height);

    CreateFrames(frames);
    // The reciprocal of the movie's width in twips, so a length as wide as the movie scales to 1:
    // for 550 pixels it is 1/11000. It uses m_width, which SetFrameSize may just have changed, and
    // has to be set before the tags are read.
    reader.SetScale(1.0f / (float(m_width) * 20.0f));
    ParseTags(reader, progress);
    PreProsessStaticCharacters();
    return true;
}

// Reads one tag after another until the End tag, the end of the data, a stop from the progress
// object or a protect tag. The handlers work on shared state: definitions add characters,
// placements edit the display list, and ShowFrame copies that list into the current frame. A
// definition therefore has to come before the placements that name it.
void flaMovie::ParseTags(flaRead& reader, Progress* progress)
{
    while (!m_protect) {
        if (progress) {
            const float fraction =
                reader.GetLength() ? std::min(1.0f, float(reader.GetPosition()) / float(reader.GetLength())) : 1.0f;
            if (!progress->Step(fraction))
                return;
        }
        // A movie that ends without its End tag is complete as far as it goes.
        if (reader.GetPosition() >= reader.GetLength())
            return;
        const int code = reader.GetTag();
        switch (code) {
        case 0:
            return;
        case 1:
            ParseShowFrame(reader);
            break;
        case 2:
        case 22:
            ParseDefineShape(reader, false);
            break;
        case 32:
            ParseDefineShape(reader, true);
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
        case 8:
            ParseJPEGTables(reader);
            break;
        case 9:
            ParseSetBackgroundColor(reader);
            break;
        case 6:
            ParseDefineBits(reader);
            break;
        case 21:
            ParseDefineBitsJPEG2(reader);
            break;
        case 35:
            ParseDefineBitsJPEG3(reader);
            break;
        case 20:
            ParseDefineBitsLossless(reader);
            break;
        case 36:
            ParseDefineBitsLossless2(reader);
            break;
        case 14:
            ParseDefineSound(reader);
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
        case 39:
            ParseDefineSprite(reader);
            break;
        case 11:
            ParseDefineText(reader);
            break;
        case 10:
            ParseDefineFont(reader);
            break;
        case 48:
            ParseDefineFont2(reader);
            break;
        case 13:
            ParseDefineFontInfo(reader);
            break;
        case 62:
            ParseDefineFontInfo2(reader);
            break;
        case flaVZData::kTagCode:
            ParseVZData(reader);
            break;
        case 24:
            // Ends the loop through its condition: frames and definitions after this tag are not
            // read, while those before it stay in the movie.
            m_protect = true;
            break;
        default: {
            const int unsupported = unsupportedCode(code);
            if (unsupported >= 0)
                AddToUnsupportedList(unsupported);
            break;
        }
        }
        // Moves to the end of the tag whatever its handler consumed, so a handler may return early
        // or ignore trailing fields without putting the next tag header out of step.
        reader.SkipToTagEnd();
    }
}

void flaMovie::ParseShowFrame(flaRead&)
{
    // Headers undercount (some writers leave the count 0): a frame shown is
    // a frame kept. Each one costs a tag, so the file bounds their number.
    if (m_currentFrame >= GetFrameCount() && !m_protect)
        CreateFrameUpTo(m_currentFrame + 1);
    if (flaFrame* frame = GetFrame(m_currentFrame)) {
        // Counted over the whole file, sprites included.
        uint64_t& copies = m_root->m_placementCopies;
        // Added up before anything is copied, so the frame that would pass the limit fails without
        // being filled. With 1000 occupied depths, 4194 frames bring the total to 4194000, and the
        // next one exceeds 4194304 and throws.
        copies += m_displayList->Size();
        if (copies > kMaxPlacementCopies)
            throw flaRead::formatError("SWF movie places more than the reader keeps");
        for (auto it = m_displayList->Begin(); it != m_displayList->End(); ++it)
            frame->PlaceNewCharacterInFrame(*it);
        // Ages go up after the copies are taken: the frame just filled has the old age, the next
        // one sees it one higher. The display list itself is not cleared, so an object stays in
        // the following frames until a remove tag takes it out.
        for (auto it = m_displayList->Begin(); it != m_displayList->End(); ++it)
            it->SetAge(it->GetAge() + 1);
    }
    ++m_currentFrame;
}

// The older placement tag: id, depth and matrix are required, and a colour transform without alpha
// follows only if bytes are left. An id with no character places nothing and the read goes on.
void flaMovie::ParsePlaceObject(flaRead& reader)
{
    const int id = reader.GetWord();
    const int depth = reader.GetWord();
    flaMatrix matrix;
    matrix.ReadFromFile(reader);
    flaColorXForm xform;
    if (reader.RestOfTagLength() > 0)
        xform.ReadFromFile(reader, false);
    flaCharacter* character = GetCharacter(id);
    if (character == nullptr)
        return;
    flaCharacterInfo info(character, depth, matrix, -1);
    info.SetColorTransform(xform);
    m_displayList->Add(info);
}

// The flag byte tells which fields follow, in the fixed order of the tests below, so a field that
// is not used must still be read to reach the next. Flags 0x26, for example, mean an id, a matrix
// and a name. Bits 0x01 and 0x02 then choose the action: 0x02 alone places a new object, both
// together exchange the character at an occupied depth, and 0x01 alone changes the object already
// there.
void flaMovie::ParsePlaceObject2(flaRead& reader)
{
    const unsigned char flags = reader.GetByte();
    const int depth = reader.GetWord();
    int id = -1;
    flaMatrix matrix;
    flaColorXForm xform;
    unsigned long clipDepth = 0;
    if (flags & 0x02)
        id = reader.GetWord();
    if (flags & 0x04)
        matrix.ReadFromFile(reader);
    if (flags & 0x08)
        xform.ReadFromFile(reader, true);
    if (flags & 0x10)
        reader.GetWord(); // ratio: morph shapes are not brought in
    if (flags & 0x20)
        reader.GetString(); // name
    // The clip depth is read and passed on to SetInfo, yet masking is still noted as unsupported.
    if (flags & 0x40) {
        clipDepth = reader.GetWord();
        AddToUnsupportedList(4);
    }
    if (flags & 0x80)
        AddToUnsupportedList(28);

    if (flags & 0x02) {
        flaCharacter* character = GetCharacter(id);
        if (character == nullptr)
            return;
        // A fresh placement starts from a new entry, while a replacement below edits the entry in
        // the list and so keeps what SetInfo does not touch. Replacing at an empty depth does
        // nothing.
        if (!(flags & 0x01)) {
            flaCharacterInfo info(character, depth);
            SetInfo(&info, flags, matrix, xform, clipDepth);
            m_displayList->Add(info);
        } else if (flaCharacterInfo* info = m_displayList->Get(depth)) {
            info->SetCharacter(character);
            SetInfo(info, flags, matrix, xform, clipDepth);
        }
        return;
    }
    SetInfo(m_displayList->Get(depth), flags, matrix, xform, clipDepth);
}

// The depth alone selects what is removed. The id is merely checked for a known character and is
// not compared with the one standing at that depth.
void flaMovie::ParseRemoveObject(flaRead& reader)
{
    const int id = reader.GetWord();
    const int depth = reader.GetWord();
    if (GetCharacter(id))
        m_displayList->Remove(depth);
}

void flaMovie::ParseRemoveObject2(flaRead& reader)
{
    m_displayList->Remove(reader.GetWord());
}

void flaMovie::ParseSetBackgroundColor(flaRead& reader)
{
    // Separate declarators are evaluated from left to right, which keeps the byte order red,
    // green, blue; three GetByte calls as arguments of one call would have no fixed order.
    const unsigned char r = reader.GetByte(), g = reader.GetByte(), b = reader.GetByte();
    if (m_currentFrame >= GetFrameCount()) // a frame the header did not count
        CreateFrameUpTo(m_currentFrame + 1);
    if (flaFrame* frame = GetFrame(m_currentFrame))
        frame->SetBackGroundColor(r, g, b, 255);
}

// The constructor reads the shape from the tag. If it throws on damaged data, nothing has been
// added under the id yet.
void flaMovie::ParseDefineShape(flaRead& reader, bool alpha)
{
    const int id = reader.GetWord();
    AddNewCharacter(new flaGeometry(id, reader, alpha));
}

void flaMovie::ParseJPEGTables(flaRead& reader)
{
    const uint32_t n = reader.RestOfTagLength();
    auto* data = new unsigned char[n ? n : 1];
    reader.ReadRestOfTagData(data);
    SetJPEGTables(data, n);
}

// Bitmaps keep their id from the file; one that has none yet is numbered.
void flaMovie::ParseDefineBits(flaRead& reader)
{
    // A DefineBits image relies on the coding tables of the separate JPEGTables tag, and this
    // bitmap class is the one constructed with the movie. The pointer is released to the movie
    // only after the read, so a throwing read frees the bitmap.
    auto bitmap = std::make_unique<flaBitsJpeg>(*this);
    bitmap->ReadFromFile(reader);
    AddJPEG(bitmap.release());
}

void flaMovie::ParseDefineBitsJPEG2(flaRead& reader)
{
    auto bitmap = std::make_unique<flaBitsJpeg2>();
    bitmap->ReadFromFile(reader);
    AddJPEG(bitmap.release());
}

void flaMovie::ParseDefineBitsJPEG3(flaRead& reader)
{
    auto bitmap = std::make_unique<flaBitsJpeg3>();
    bitmap->ReadFromFile(reader);
    AddJPEG(bitmap.release());
}

void flaMovie::ParseDefineBitsLossless(flaRead& reader)
{
    auto bitmap = std::make_unique<flaBitsLossless>();
    bitmap->ReadFromFile(reader);
    AddBitsLossless(bitmap.release());
}

void flaMovie::ParseDefineBitsLossless2(flaRead& reader)
{
    auto bitmap = std::make_unique<flaBitsLossless2>();
    bitmap->ReadFromFile(reader);
    AddBitsLossless2(bitmap.release());
}

void flaMovie::ParseVZData(flaRead& reader)
{
    // Damage in the palette tag costs the palette, never the movie.
    m_vzData.Read(reader);
}

void flaMovie::ParseDefineSound(flaRead& reader)
{
    auto sound = std::make_unique<flaSound>();
    sound->ReadSoundFromFile(reader);
    // A sound the movie already has is dropped here, and the unique_ptr frees the new copy.
    if (SoundAlreadyInsert(sound.get()))
        return;
    AddSound(sound.release());
}

// A start record is kept only if its sound has been defined earlier; records that stop a sound are
// dropped.
void flaMovie::ReadSoundStartFromFile(flaRead& reader)
{
    flaSoundInfo info;
    info.Read(reader);
    if (info.IsSyncStop() || GetSound(info.GetSoundId()) == nullptr)
        return;
    PlaceSoundInFrame(info, m_currentFrame);
}

void flaMovie::ParseSoundStreamHead(flaRead& reader)
{
    // The new head is read completely before the old one is deleted, so a read that throws leaves
    // m_streamRead pointing at a live object. The head stays current for the blocks that follow,
    // until another head replaces it.
    auto sound = std::make_unique<flaSound>();
    sound->ReadSoundStreamFromFile(false, reader);
    delete m_streamRead;
    m_streamRead = sound.release();
}

void flaMovie::ParseSoundStreamHead2(flaRead& reader)
{
    auto sound = std::make_unique<flaSound>();
    sound->ReadSoundStreamFromFile(true, reader);
    delete m_streamRead;
    m_streamRead = sound.release();
}

void flaMovie::ParseSoundStreamBlock(flaRead& reader)
{
    // A block without a head is kept as it stands.
    flaSound raw;
    // The head's format decides how the block is split, since MP3 blocks begin with two extra
    // fields. The block belongs to the frame still being built, whose ShowFrame has not come yet,
    // so that frame may have to be created first. Without a frame the unique_ptr frees the block.
    std::unique_ptr<flaBuffer> block((m_streamRead ? m_streamRead : &raw)->ReadSoundStreamBlockFromFile(reader));
    CreateFrameUpTo(m_currentFrame + 1);
    if (flaFrame* frame = GetFrame(m_currentFrame))
        frame->PlaceStreamedSoundInFrame(block.release());
}

// The sprite reads its own contents through the same reader while it is constructed, and its id is
// registered only when the constructor has returned.
void flaMovie::ParseDefineSprite(flaRead& reader)
{
    const int id = reader.GetWord();
    AddNewCharacter(new flaSprite(id, this, reader));
}
