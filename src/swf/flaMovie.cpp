/*
 * Builds up a movie's frames and its tables of characters, sounds and bitmaps, looks entries up by
 * id or depth, and walks the placements of a frame through the sprites nested in it. Frames store
 * placements by value, each pointing at a character that the movie's dictionary owns, so a
 * placement is usable only while that movie lives. The matrix collection goes further and keeps
 * pointers to the matrices inside those placements, which lets the final centring pass rewrite
 * them in place. That pass must come after the frames are filled, since it sees only the
 * placements present when it starts.
 */
#include "swf/flaMovie.h"

#include "swf/flaActions.h"
#include "swf/flaDump.h"
#include "swf/flaText.h"

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------- characters

void flaCharacter::DumpInFile(flaDump& dump) const
{
    if (m_written)
        return;
    // Marked first: a sprite that (through a damaged file) places itself is
    // defined once.
    m_written = true;
    // Whatever is written from here is charged to this character, whether the bytes come from the
    // work done ahead or from DumpCharacterInFile. The code goes back to 0 afterwards so that
    // later tags are not charged to it.
    dump.SetCostCode(m_costCode);
    if (!dump.PutWrittenAhead(this))
        DumpCharacterInFile(dump);
    dump.SetCostCode(0);
}

flaCharacterInfo::flaCharacterInfo(flaCharacter* character, int depth)
    : m_character(character), m_depth(depth)
{
}

flaCharacterInfo::flaCharacterInfo(flaCharacter* character, int depth, const flaMatrix& matrix, int spriteFrame)
    : m_character(character), m_matrix(matrix), m_spriteFrame(spriteFrame), m_depth(depth)
{
}

void SetInfo(flaCharacterInfo* info, unsigned char placeFlags, const flaMatrix& matrix,
             const flaColorXForm& xform, unsigned long clipDepth)
{
    // Fields whose flag is clear keep their earlier values: flags of 0x0C replace the matrix and
    // the colour transform and leave the clip depth alone. This is what lets a record update an
    // existing placement in part.
    if (info == nullptr)
        return;
    if (placeFlags & 0x04)
        info->SetMatrix(matrix);
    if (placeFlags & 0x08)
        info->SetColorTransform(xform);
    if (placeFlags & 0x40)
        info->SetClipDepth(static_cast<uint32_t>(clipDepth));
}

// ---------------------------------------------------------------- matrices

bool flaMatrices::Static() const
{
    // True for an empty list as well, because front() is reached only from inside the loop. One
    // matrix that differs, at whatever level, makes the result false.
    for (const auto& pair : pairs)
        if (*pair.first != *pairs.front().first)
            return false;
    return true;
}

flaMatrix flaMatrices::GetStaticMatrix() const
{
    return pairs.empty() ? flaMatrix() : *pairs.front().first;
}

// Records one placement, and on the first sight of a sprite also walks its timeline. A sprite
// placed in ten root frames therefore gets ten pairs, while a shape placed once inside it gets a
// single pair. The inner level is one more than that of the sprite's first recorded placement.
void flaCharacterMatrices::Add(flaCharacter* character, flaMatrix* matrix, int level)
{
    auto found = m_map.find(character);
    if (found == m_map.end()) {
        // The entry exists before the sprite is entered, so a sprite that
        // (through a damaged file) contains itself is entered only once.
        found = m_map.emplace(character, flaMatrices()).first;
        if (character->IsSprite())
            if (flaMovie* timeline = character->GetSpriteTimeline())
                timeline->AssociateCharacterMatrices(*this, level + 1);
        found = m_map.find(character);
    }
    // The pair points at the matrix inside the frame's placement, so the frame must neither be
    // deleted nor lose that placement while the collection is in use.
    found->second.pairs.emplace_back(matrix, level);
}

const flaMatrices* flaCharacterMatrices::Find(const flaCharacter* character) const
{
    const auto found = m_map.find(character);
    return found == m_map.end() ? nullptr : &found->second;
}

flaMatrices* flaCharacterMatrices::Find(const flaCharacter* character)
{
    const auto found = m_map.find(character);
    return found == m_map.end() ? nullptr : &found->second;
}

// ---------------------------------------------------------------- frames

flaFrame::flaFrame(int, double)
{
}

flaFrame::~flaFrame()
{
    delete m_streamedSound;
    for (flaActionRecord* record : m_actions)
        delete record;
}

void flaFrame::PlaceNewCharacterInFrame(const flaCharacterInfo& info)
{
    m_placements.emplace(info.GetDepth(), info);
}

flaCharacterInfo* flaFrame::GetCharacterByDepth(int depth)
{
    const auto found = m_placements.find(depth);
    return found == m_placements.end() ? nullptr : &found->second;
}

const flaCharacterInfo* flaFrame::GetCharacterByDepth(int depth) const
{
    const auto found = m_placements.find(depth);
    return found == m_placements.end() ? nullptr : &found->second;
}

const flaMatrix* flaFrame::GetMatrixByDepth(int depth) const
{
    const flaCharacterInfo* info = GetCharacterByDepth(depth);
    return info ? info->GetMatrix() : nullptr;
}

const flaColorXForm* flaFrame::GetColorXFormByDepth(int depth) const
{
    const flaCharacterInfo* info = GetCharacterByDepth(depth);
    return info ? info->GetColorTransform() : nullptr;
}

void flaFrame::SetBackGroundColor(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    m_red = r;
    m_green = g;
    m_blue = b;
    m_alpha = a;
}

void flaFrame::GetBackGroundColor(unsigned char& r, unsigned char& g, unsigned char& b, unsigned char& a) const
{
    r = m_red;
    g = m_green;
    b = m_blue;
    a = m_alpha;
}

void flaFrame::PlaceStreamedSoundInFrame(flaBuffer* block)
{
    // Handing over the block already held must do nothing, as the delete below would free it and
    // leave the frame pointing at it. Passing null drops the current block.
    if (block == m_streamedSound)
        return;
    delete m_streamedSound;
    m_streamedSound = block;
}

namespace {
// Sprites nested deeper than this are stepped over (a damaged file can nest
// a sprite in itself).
constexpr size_t kMaxSpriteNesting = 64;
}

void flaFrame::GetAllSoundEvent(std::vector<const flaSoundInfo*>& events) const
{
    collectSoundEvents(events, 0);
}

// Appends pointers into each frame's own sound vector, so the result is good only until a sound is
// added to one of those frames or the frame is deleted.
void flaFrame::collectSoundEvents(std::vector<const flaSoundInfo*>& events, size_t nesting) const
{
    for (const flaSoundInfo& info : m_sounds)
        events.push_back(&info);
    // The frame at the limit still reports its own events; only the sprites placed in it are left
    // out.
    if (nesting >= kMaxSpriteNesting)
        return;
    for (const auto& [depth, info] : m_placements) {
        const flaCharacter* character = info.GetCharacter();
        if (character == nullptr || !character->IsSprite())
            continue;
        const flaMovie* timeline = character->GetSpriteTimeline();
        if (timeline == nullptr || timeline->GetFrameCount() < 1)
            continue;
        // The age wraps around the sprite's timeline: age 7 in a sprite of 3 frames shows frame 1.
        // The frame count was checked just above, so the modulo never divides by zero.
        const int frame = static_cast<int>(info.GetAge() % uint32_t(timeline->GetFrameCount()));
        timeline->GetFrame(frame)->collectSoundEvents(events, nesting + 1);
    }
}

void flaFrame::PlaceNewActionInFrame(flaActionRecord* record)
{
    if (record)
        m_actions.push_back(record);
}

void flaFrame::TransformAllPlaceObjects(const flaMatrix& m)
{
    // The destination is also the first operand, so Multiply has to be done reading a value before
    // it overwrites it.
    for (auto& [depth, info] : m_placements)
        info.GetMatrix()->Multiply(*info.GetMatrix(), m);
}

void flaFrame::AssociateCharacterMatrices(flaCharacterMatrices& matrices, int level)
{
    for (auto& [depth, info] : m_placements)
        if (info.GetCharacter())
            matrices.Add(info.GetCharacter(), info.GetMatrix(), level);
}

// ---------------------------------------------------------------- iterator

flaCharacterInfoIterator::flaCharacterInfoIterator(const flaFrame::IterPair& range)
    : m_position(range.first), m_end(range.second)
{
    settle();
}

// Moves on from the current position until it rests on a placement that is not a sprite, or until
// the walk is over. With shape A, sprite S holding B and C, then shape D, the indices are A 0, B
// 1, C 2 and D 4, number 3 going to S when its contents run out. A placement with a null character
// also stops the walk, so callers can meet one.
void flaCharacterInfoIterator::settle()
{
    for (;;) {
        // A finished range is either the outermost frame, which ends the walk, or a sprite's
        // frame, which resumes the suspended range just past that sprite. The loop then runs again
        // because the sprite may have been the last entry there too.
        if (m_position == m_end) {
            if (m_stack.empty()) {
                m_ended = true;
                return;
            }
            const Suspended suspended = m_stack.back();
            m_stack.pop_back();
            m_position = suspended.position;
            m_end = suspended.end;
            ++m_index; // the sprite's own number, after its contents
            ++m_position;
            continue;
        }
        const flaCharacterInfo& info = m_position->second;
        const flaCharacter* character = info.GetCharacter();
        if (character && character->IsSprite()) {
            const flaMovie* timeline = character->GetSpriteTimeline();
            // A sprite that is already open further out is not entered again, which keeps a sprite
            // containing itself from repeating down to the nesting limit.
            const bool onStack = std::any_of(m_stack.begin(), m_stack.end(),
                                             [&](const Suspended& s) { return s.placement->GetCharacter() == character; });
            if (timeline && timeline->GetFrameCount() > 0 && !onStack && m_stack.size() < kMaxSpriteNesting) {
                const int frame = static_cast<int>(info.GetAge() % uint32_t(timeline->GetFrameCount()));
                // The outer range has to be saved before the two lines below overwrite it with the
                // sprite's frame. An empty inner frame is fine: the next turn finds the range
                // finished and pops it, so the sprite still uses up one number.
                m_stack.push_back({m_position, m_end, &info});
                const flaFrame::IterPair inner = timeline->GetFrame(frame)->CharacterBeginIter();
                m_position = inner.first;
                m_end = inner.second;
                continue;
            }
            // A sprite that cannot be entered uses one number, the same as a sprite whose shown
            // frame is empty.
            ++m_index; // stepped over
            ++m_position;
            continue;
        }
        return;
    }
}

void flaCharacterInfoIterator::Next()
{
    if (m_ended)
        return;
    ++m_index;
    ++m_position;
    settle();
}

const flaCharacterInfo* flaCharacterInfoIterator::GetCharacterInfo() const
{
    return m_ended ? nullptr : &m_position->second;
}

flaCharacter* flaCharacterInfoIterator::GetCharacter() const
{
    return m_ended ? nullptr : m_position->second.GetCharacter();
}

void flaCharacterInfoIterator::GetMatrix(Holder<flaMatrix>& holder) const
{
    const flaCharacterInfo* current = GetCharacterInfo();
    if (current == nullptr) {
        holder.pointer = nullptr;
        holder.value = flaMatrix();
        return;
    }
    // Outside sprites the holder refers to the placement's own matrix without a copy, so it is
    // valid only while the frame keeps that placement.
    if (m_stack.empty()) {
        holder.pointer = current->GetMatrix();
        return;
    }
    flaMatrix result;
    for (const Suspended& s : m_stack)
        result.Multiply(*s.placement->GetMatrix(), result);
    result.Multiply(*current->GetMatrix(), result);
    // Clearing the pointer matters when a holder is reused, because Get() prefers a pointer left
    // from an earlier call to the new value.
    holder.pointer = nullptr;
    holder.value = result;
}

void flaCharacterInfoIterator::GetColorTransform(Holder<flaColorXForm>& holder) const
{
    const flaCharacterInfo* current = GetCharacterInfo();
    if (current == nullptr) {
        holder.pointer = nullptr;
        holder.value = flaColorXForm();
        return;
    }
    if (m_stack.empty()) {
        holder.pointer = current->GetColorTransform();
        return;
    }
    flaColorXForm result;
    // Composed from the outermost sprite inwards, with the placement's own transform last.
    for (const Suspended& s : m_stack)
        result.Compose(*s.placement->GetColorTransform());
    result.Compose(*current->GetColorTransform());
    holder.pointer = nullptr;
    holder.value = result;
}

// ---------------------------------------------------------------- display list

void flaDisplayList::Add(const flaCharacterInfo& info)
{
    // List iterators survive insertions and removals of other entries, so the depth index can keep
    // them. The index uses the depth at the time of adding, so the depth of a listed entry must
    // not be changed afterwards.
    m_list.push_back(info);
    m_byDepth[info.GetDepth()].push_back(std::prev(m_list.end()));
}

flaDisplayList::List::iterator flaDisplayList::FindIter(int depth)
{
    const auto found = m_byDepth.find(depth);
    return found == m_byDepth.end() || found->second.empty() ? m_list.end() : found->second.front();
}

flaCharacterInfo* flaDisplayList::Get(int depth)
{
    const auto found = FindIter(depth);
    return found == m_list.end() ? nullptr : &*found;
}

void flaDisplayList::Remove(int depth)
{
    const auto found = m_byDepth.find(depth);
    if (found == m_byDepth.end() || found->second.empty())
        return;
    // The list entry goes first, while the queue still holds its iterator. If two placements share
    // depth 5, removing depth 5 once leaves the second, which lookups then find.
    m_list.erase(found->second.front());
    found->second.pop_front();
    if (found->second.empty())
        m_byDepth.erase(found);
}

// ---------------------------------------------------------------- movie

flaMovie* flaMovie::pCurrentMovie = nullptr;

flaMovie::flaMovie()
    : m_displayList(new flaDisplayList), m_fontTable(std::make_unique<flaFontTable>())
{
    // A movie constructed later takes this over, and destroying that one leaves null rather than
    // going back to the earlier movie.
    pCurrentMovie = this;
}

flaMovie::~flaMovie()
{
    if (pCurrentMovie == this)
        pCurrentMovie = nullptr;
    for (flaFrame* frame : m_frames)
        delete frame;
    // Deletes each dictionary entry, including those whose repeated id keeps them out of the id
    // lookup. A character must therefore be added only once.
    for (flaCharacter* character : m_dictionary)
        delete character;
    for (flaSound* sound : m_sounds)
        delete sound;
    delete m_streamRead;
    delete[] m_jpegTables;
    for (flaBitsLossless* bitmap : m_lossless)
        delete bitmap;
    for (flaBitsLossless2* bitmap : m_lossless2)
        delete bitmap;
    delete m_displayList;
}

flaCharacter* flaMovie::GetCharacter(int id) const
{
    if (id < 0)
        return nullptr;
    const auto found = m_byId.find(id);
    return found == m_byId.end() ? nullptr : found->second;
}

flaSound* flaMovie::GetSound(int id) const
{
    if (id < 0)
        return nullptr;
    for (flaSound* sound : m_sounds)
        if (sound->GetSoundId() == id)
            return sound;
    return nullptr;
}

bool flaMovie::SoundAlreadyInsert(const flaSound* sound) const
{
    return std::find(m_sounds.begin(), m_sounds.end(), sound) != m_sounds.end();
}

int flaMovie::AddSound(flaSound* sound)
{
    if (sound == nullptr)
        return -1;
    if (!SoundAlreadyInsert(sound)) {
        // An id of -1 means none was given yet. A sound that is already listed skips this block,
        // so adding it again does not use up a number.
        if (sound->GetSoundId() == -1)
            sound->SetSoundId(GetNewCharacterId());
        m_sounds.push_back(sound);
    }
    return sound->GetSoundId();
}

bool flaMovie::PlaceSoundInFrame(const flaSoundInfo& info, int index)
{
    if (index < 0)
        return false;
    CreateFrameUpTo(index + 1);
    flaFrame* frame = GetFrame(index);
    if (frame == nullptr)
        return false;
    frame->PlaceSoundInFrame(info);
    return true;
}

flaStreamedSound& flaMovie::ActivateStreamedSoundExport(int samplesPerFrame)
{
    return m_streamedExport.Activate(static_cast<unsigned short>(samplesPerFrame));
}

void flaMovie::SetFrameRate(int rate)
{
    if (rate >= 1 && rate <= 100)
        m_frameRate = rate;
}

void flaMovie::SetFrameSize(int width, int height)
{
    if (width < 1 || height < 1)
        return;
    // The aspect is kept in step with the size here, and the centring pass relies on it for the
    // height in model units. Both dimensions are at least 1 at this point, so the division is
    // sound.
    m_width = width;
    m_height = height;
    m_aspect = double(width) / double(height);
}

int flaMovie::AddNewCharacter(flaCharacter* character)
{
    if (character == nullptr)
        return -1;
    m_dictionary.push_back(character);
    // emplace keeps the first character of a repeated id, so GetCharacter goes on returning that
    // one. Unlike the bitmap functions, this one assigns no id, so the character must arrive with
    // its own.
    m_byId.emplace(character->GetId(), character);
    return character->GetId();
}

int flaMovie::AddJPEG(flaBitsJpegBase* bitmap)
{
    if (bitmap == nullptr)
        return -1;
    if (bitmap->GetId() == -1)
        bitmap->SetId(GetNewCharacterId());
    m_jpegs.push_back(bitmap);
    return bitmap->GetId();
}

int flaMovie::AddBitsLossless(flaBitsLossless* bitmap)
{
    if (bitmap == nullptr)
        return -1;
    if (bitmap->GetId() == -1)
        bitmap->SetId(GetNewCharacterId());
    m_lossless.push_back(bitmap);
    return bitmap->GetId();
}

int flaMovie::AddBitsLossless2(flaBitsLossless2* bitmap)
{
    if (bitmap == nullptr)
        return -1;
    if (bitmap->GetId() == -1)
        bitmap->SetId(GetNewCharacterId());
    m_lossless2.push_back(bitmap);
    return bitmap->GetId();
}

void flaMovie::SetJPEGTables(unsigned char* data, uint32_t length)
{
    // Setting the same buffer again only updates the length. The buffer is released with delete[],
    // so it must come from an array new.
    if (data != m_jpegTables)
        delete[] m_jpegTables;
    m_jpegTables = data;
    // The length is forced to 0 for null data, so the copy functions never read from a null table.
    m_jpegTablesLength = data ? length : 0;
}

int flaMovie::JPEGCopyTableSize() const
{
    // Tables shorter than their end marker have nothing to copy.
    return m_jpegTablesLength < 2 ? 0 : static_cast<int>(m_jpegTablesLength - 2);
}

void flaMovie::JPEGCopyTable(unsigned char* destination) const
{
    // The destination needs room for JPEGCopyTableSize() bytes: 598 for tables of 600 bytes.
    // Nothing is copied when that size is 0.
    const int size = JPEGCopyTableSize();
    if (destination && size > 0)
        std::memcpy(destination, m_jpegTables, size_t(size));
}

// Adds count more frames to those there, whereas CreateFrameUpTo brings the total up to count.
// From 3 frames, a count of 5 gives 8 here and 5 there.
void flaMovie::CreateFrames(int count)
{
    for (int i = 0; i < count; ++i)
        m_frames.push_back(new flaFrame(m_width, m_aspect));
}

void flaMovie::CreateFrameUpTo(int count)
{
    while (GetFrameCount() < count)
        m_frames.push_back(new flaFrame(m_width, m_aspect));
}

flaFrame* flaMovie::GetFrame(int index)
{
    return index < 0 || index >= GetFrameCount() ? nullptr : m_frames[size_t(index)];
}

const flaFrame* flaMovie::GetFrame(int index) const
{
    return index < 0 || index >= GetFrameCount() ? nullptr : m_frames[size_t(index)];
}

void flaMovie::RemoveFramesToEnd(int index)
{
    // Of 5 frames, index 3 removes frames 3 and 4, while index 4 changes nothing.
    if (index < 0 || index + 1 >= GetFrameCount())
        return;
    for (size_t i = size_t(index); i < m_frames.size(); ++i)
        delete m_frames[i];
    m_frames.resize(size_t(index));
}

void flaMovie::AssociateCharacterMatrices(flaCharacterMatrices& matrices, int level)
{
    for (flaFrame* frame : m_frames)
        frame->AssociateCharacterMatrices(matrices, level);
}

// Run this once only: a second pass would move the root placements of sprites by another half
// frame.
void flaMovie::PreProsessStaticCharacters()
{
    flaCharacterMatrices all;
    AssociateCharacterMatrices(all, 0);
    const float cx = 0.5f;
    // The height in model units is 1 divided by the aspect, so a 640 by 480 frame has its centre
    // at (0.5, 0.375).
    const float cy = static_cast<float>(0.5 / m_aspect);
    const flaMatrix toCentre = flaMatrix::Translation(-cx, -cy);
    const flaMatrix fromCentre = flaMatrix::Translation(cx, cy);

    for (flaCharacter* character : m_dictionary) {
        flaMatrices* matrices = all.Find(character);
        if (matrices == nullptr || matrices->pairs.empty())
            continue;
        if (!character->IsSprite() && matrices->Static()) {
            // The shared placement matrix moves into the character, followed by the shift that
            // puts the origin at the frame's centre.
            flaMatrix own;
            own.Multiply(matrices->GetStaticMatrix(), toCentre);
            character->SetTransformation(own);
            // With the matrix now in the character, a root placement needs none. Inside a sprite
            // the shift has to be undone, because the sprite's own root placement receives it;
            // fromCentre leaves the contents where they were in the sprite's coordinates.
            for (auto& [matrix, level] : matrices->pairs)
                *matrix = level == 0 ? flaMatrix() : fromCentre;
        } else {
            // Sprites, and characters placed with differing matrices, keep their matrices on the
            // placements. Only root placements are shifted, since deeper ones move along with the
            // sprite that holds them.
            for (auto& [matrix, level] : matrices->pairs)
                if (level == 0)
                    matrix->Multiply(*matrix, toCentre);
        }
    }
}
