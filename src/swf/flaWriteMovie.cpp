// Writing a movie as an SWF file: the header, the tag order of the body and
// each frame as the difference from the frame written before it.
#include "swf/flaActions.h"
#include "swf/flaDump.h"
#include "swf/flaGeometry.h"
#include "swf/flaMovie.h"

#include "core/platform/PL_FileSpecs.h"
#include "core/platform/PL_WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <typeinfo>

namespace {

// A tag header is code × 64 plus the body length, so 9 × 64 + 3 gives 0x0243. A low part of 63
// says that a 32-bit length follows.
constexpr unsigned short kShowFrame = 0x0040;      // code 1, no body
constexpr unsigned short kProtect = 0x0600;        // code 24, no body
constexpr unsigned short kRemoveObject2 = 0x0702;  // code 28, the depth
constexpr unsigned short kBackground = 0x0243;     // code 9, red, green, blue
constexpr unsigned short kJPEGTables = 0x023F;     // code 8, long form
constexpr unsigned short kPlaceObject2 = 26 << 6;

// Keeps the size reports of a dump, in order.
class ReportRecorder : public flaDump::SizeCallback {
public:
    explicit ReportRecorder(std::vector<std::pair<unsigned int, unsigned int>>& reports) : m_reports(reports) {}
    void ReportBits(unsigned int costCode, unsigned int bitCount) override
    {
        m_reports.emplace_back(costCode, bitCount);
    }

private:
    // Held by reference: the list must outlive the recorder.
    std::vector<std::pair<unsigned int, unsigned int>>& m_reports;
};

// Shapes written ahead per thread turn, and the fewest worth a second thread.
constexpr std::size_t kShapesPerTurn = 4;
constexpr std::size_t kShapesPerThread = 16;
constexpr unsigned kMaxThreads = 8;

// The shape tags of the dictionary not written yet, each written into a
// dump of its own on the kept threads: a shape's tag reads the shape alone
// (its points, styles and bounds, and the dump's scale), so it is the same
// bytes whichever dump takes it and whenever. A shape whose writing fails
// is left out and written in its turn, failing there as it would have.
void writeShapesAhead(const std::vector<flaCharacter*>& dictionary, const flaDump& dump,
                      flaDump::WrittenAheadTable& table)
{
    // typeid accepts exactly flaGeometry. A derived class could write something that depends on
    // more than the shape, so it stays with the ordinary path.
    std::vector<const flaGeometry*> shapes;
    for (const flaCharacter* character : dictionary)
        if (character && !character->IsWritten() && typeid(*character) == typeid(flaGeometry))
            shapes.push_back(static_cast<const flaGeometry*>(character));
    // Asking reads the system's files each time.
    static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // The division rounds down: 31 shapes give 1 and the function returns with the table empty,
    // while 40 shapes on 8 cores give 2 threads.
    const unsigned threads = unsigned(std::min<std::size_t>({cores, kMaxThreads, shapes.size() / kShapesPerThread}));
    if (threads <= 1)
        return;
    std::vector<flaDump::WrittenAhead> written(shapes.size());
    // One char per shape, not vector<bool>, whose packed bits would make threads marking
    // neighbouring shapes write the same memory.
    std::vector<char> done(shapes.size(), 0);
    const bool reporting = dump.GetCallback() != nullptr;
    std::atomic<std::size_t> next{0};
    PL_WorkerPool::Run(int(threads), [&] {
        // Each fetch_add claims a run of four that no other thread gets. With 10 shapes the claims
        // start at 0, 4 and 8, the last covering only 8 and 9; a claim of 12 ends the loop.
        for (std::size_t i = next.fetch_add(kShapesPerTurn); i < shapes.size(); i = next.fetch_add(kShapesPerTurn))
            for (std::size_t k = i; k < std::min(shapes.size(), i + kShapesPerTurn); ++k) {
                try {
                    // Reports are collected per shape, so the main dump's callback is not handed
                    // to the worker's dump. The recorder is declared before the dump that points
                    // to it and so outlives it.
                    ReportRecorder recorder(written[k].reports);
                    flaDump own(dump.GetScale(), reporting ? &recorder : nullptr);
                    own.SetMovie(dump.GetMovie());
                    own.SetCostCode(shapes[k]->GetCostCode());
                    shapes[k]->DumpCharacterInFile(own);
                    // Leftover bits mean the tag does not end on a byte boundary and cannot be
                    // passed on as whole bytes; done stays 0 and the shape is written in its turn.
                    if (own.GetPendingBitCount() != 0)
                        continue;
                    written[k].bytes = own.TakeBuffer();
                    done[k] = 1;
                } catch (...) {
                    // Drops reports gathered before the failure, and keeps the exception from
                    // ending the other shapes of this run.
                    written[k] = flaDump::WrittenAhead();
                }
            }
    });
    // One thread fills the table. This relies on Run returning only when the workers have
    // finished, as do the locals they capture by reference.
    table.reserve(shapes.size());
    for (std::size_t k = 0; k < shapes.size(); ++k)
        if (done[k])
            table.emplace(shapes[k], std::move(written[k]));
}

void patch16(flaDump& dump, int position, uint16_t value)
{
    // SWF integers are little-endian: 0x0685 is stored as 85 06.
    const char bytes[2] = {char(value), char(value >> 8)};
    dump.FixData(position, bytes, 16, 16, false);
}

void patch32(flaDump& dump, int position, uint32_t value)
{
    const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    dump.FixData(position, bytes, 32, 32, false);
}

std::string decimal(int value)
{
    // The longest int, -2147483648, takes 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

} // namespace

// ---------------------------------------------------------------- frames

void flaFrame::RemoveOneCharacter(flaDump& dump, int depth) const
{
    dump.DataU16(kRemoveObject2);
    dump.DataU16(static_cast<unsigned short>(depth));
}

void flaFrame::DumpBGColourInFile(flaDump& dump) const
{
    dump.DataU16(kBackground);
    dump.DataU8(m_red);
    dump.DataU8(m_green);
    dump.DataU8(m_blue);
}

// Writes one PlaceObject2 tag, with a placeholder header that is patched once the body's length is
// known. With move set, it changes what already stands at the depth and names no character id;
// otherwise it places the character anew.
void flaFrame::DumpMatrixCharacterInFrame(flaDump& dump, const flaCharacterInfo* info, bool move,
                                          bool forceColorTransform) const
{
    if (info == nullptr || info->GetCharacter() == nullptr)
        return;
    const flaCharacter* character = info->GetCharacter();
    const flaColorXForm& xform = *info->GetColorTransform();
    const bool hasXForm = forceColorTransform || xform.hasMult || xform.hasAdd;
    const bool sprite = character->IsSprite();

    const int header = dump.GetCurrentPosition();
    dump.DataU16(0);
    // 0x04 announces the matrix, 0x02 a character id and 0x01 a move. The flags must match the
    // fields written below, in the format's order, because a player finds each field only through
    // them.
    unsigned char flags = move ? 0x05 : 0x06;
    if (info->GetClipDepth() != 0)
        flags |= 0x40;
    if (hasXForm)
        flags |= 0x08;
    if (sprite)
        flags |= 0x20;
    dump.DataU8(flags);
    dump.DataU16(static_cast<unsigned short>(info->GetDepth()));
    if (!move)
        dump.DataU16(static_cast<unsigned short>(character->GetId()));
    info->GetMatrix()->DumpInFile(dump);
    if (hasXForm)
        info->GetColorTransform()->DumpInFile(dump);
    // The instance name is the depth in decimal, such as "12". SetSpriteFrame addresses the sprite
    // by the same text, so the two must change together.
    if (sprite)
        dump.StringPrint(decimal(info->GetDepth()));
    // The last partly filled byte must be padded before the length is taken, or it would not be
    // counted.
    if (info->GetClipDepth() != 0)
        dump.DataU16(static_cast<unsigned short>(info->GetClipDepth()));
    else
        dump.WriteZeroToAlignBlock();
    // At most 61 bytes with the widest fields: the short form always holds it.
    const int length = dump.GetCurrentPosition() - header - 2;
    // A body of 20 bytes gives 0x0680 | 20 = 0x0694. The cap is 62 because 63 would announce the
    // long form.
    patch16(dump, header, static_cast<uint16_t>(kPlaceObject2 | std::min(length, 62)));
}

// Writes nothing itself: it appends three records to the frame's shared action list. The target
// comes first because the goto and the play act on whichever timeline is the current target.
void flaFrame::BuiltAndDumpDoAction(flaAction* actions, int spriteFrame, std::string target) const
{
    if (actions == nullptr)
        return;
    auto* setTarget = new flaActionSetTarget;
    setTarget->SetTargetName(target);
    actions->AddActionRecord(setTarget);
    auto* go = new flaActionGotoFrame;
    go->SetFrameIndex(spriteFrame);
    actions->AddActionRecord(go);
    actions->AddActionRecord(new flaActionPlay);
}

void flaFrame::SetSpriteFrame(const flaCharacterInfo* current, const flaCharacterInfo* previous,
                              flaAction* actions) const
{
    if (current == nullptr || current->GetCharacter() == nullptr || !current->GetCharacter()->IsSprite())
        return;
    // A playing sprite advances by one frame on its own, so 4 followed by 5 needs no action, while
    // 4 followed by 4 or 7 does. The 64-bit sum cannot overflow at the largest int.
    if (previous != nullptr && int64_t(current->GetSpriteFrame()) == int64_t(previous->GetSpriteFrame()) + 1)
        return;
    BuiltAndDumpDoAction(actions, current->GetSpriteFrame(), decimal(current->GetDepth()));
}

void flaFrame::DumpAllCharactersInFile(flaDump& dump) const
{
    for (const auto& [depth, info] : m_placements)
        if (info.GetCharacter())
            info.GetCharacter()->DumpInFile(dump);
}

void flaFrame::DumpActionsToBuffer(flaDump& dump) const
{
    for (flaActionRecord* record : m_actions)
        record->DumpActionRecordInFile(dump);
}

// Writes the changes that turn the previous frame's display list into this one's, then shows it.
// The previous frame must be the one written just before, since a player still holds its
// placements; null means an empty display list.
void flaFrame::DumpFrameInFile(flaDump& dump, const flaFrame* previous, bool background) const
{
    flaAction actions;
    dump.SetCostCode(m_costCode);
    for (const auto& [depth, info] : m_placements) {
        const flaCharacter* character = info.GetCharacter();
        if (character == nullptr)
            continue; // nothing to place: a previous placement here is removed below
        // The definition has to precede the placement that names its id. It may set a cost code of
        // its own, so the frame's is set again after it.
        character->DumpInFile(dump);
        dump.SetCostCode(m_costCode);
        const flaCharacterInfo* before = previous ? previous->GetCharacterByDepth(depth) : nullptr;
        // A placement without a character wrote no tag, so the depth is empty for the player.
        if (before && before->GetCharacter() == nullptr)
            before = nullptr;
        if (before == nullptr) {
            DumpMatrixCharacterInFrame(dump, &info, false, false);
        } else if (before->GetCharacter()->GetId() == character->GetId() &&
                   before->GetClipDepth() == info.GetClipDepth() &&
                   before->GetColorTransform()->Equal(*info.GetColorTransform())) {
            // An unchanged placement writes nothing, as the player keeps it from frame to frame.
            if (*before->GetMatrix() != *info.GetMatrix())
                DumpMatrixCharacterInFrame(dump, &info, true, false);
        } else {
            // A different character, clip depth or colour transform is not written as a move: the
            // depth is emptied first and then filled again.
            RemoveOneCharacter(dump, depth);
            DumpMatrixCharacterInFrame(dump, &info, false, false);
            // A newly placed sprite starts from its own beginning, so SetSpriteFrame must not take
            // it for one that kept playing.
            before = nullptr; // placed anew
        }
        SetSpriteFrame(&info, before, &actions);
    }
    if (previous) {
        // Depths filled in the previous frame but empty now; the loop above visits only this
        // frame's placements.
        for (const auto& [depth, info] : previous->m_placements) {
            if (info.GetCharacter() == nullptr)
                continue;
            const flaCharacterInfo* now = GetCharacterByDepth(depth);
            if (now == nullptr || now->GetCharacter() == nullptr)
                RemoveOneCharacter(dump, depth);
        }
    }
    if (background) {
        bool changed = previous == nullptr;
        if (previous) {
            unsigned char r, g, b, a;
            previous->GetBackGroundColor(r, g, b, a);
            changed = r != m_red || g != m_green || b != m_blue || a != m_alpha;
        }
        if (changed)
            DumpBGColourInFile(dump);
    }
    // The sprite actions of all placements share one tag, which must come before ShowFrame to
    // belong to this frame.
    if (!actions.Empty())
        actions.DumpDoActionTag(dump);
    dump.DataU16(kShowFrame);
    dump.SetCostCode(0);
}

// ---------------------------------------------------------------- movie

bool flaMovie::DumpHeaderToBuffer(flaDump& dump)
{
    dump.SetCostCode(0);
    for (char c : {'F', 'W', 'S'})
        dump.DataU8(static_cast<unsigned char>(c));
    dump.DataU8(6);
    dump.DataU32(2500u); // the file length, patched at the end
    const int width = m_width * 20, height = m_height * 20;
    // One width serves all four RECT fields. A 550 × 400 movie is 11000 × 8000 twips; 11000 needs
    // 14 bits, and the sign makes 15.
    const int bits = flaDump::GetBitNumber(std::max(width, height)) + 1;
    dump.UnsignedBits(static_cast<uint32_t>(bits), 5);
    dump.SignedBits(0, bits);
    dump.SignedBits(width, bits);
    dump.SignedBits(0, bits);
    dump.SignedBits(height, bits);
    dump.WriteZeroToAlignBlock();
    // The rate is 8.8 fixed point: 12 frames a second is written as 3072.
    dump.DataU16(static_cast<unsigned short>(m_frameRate * 256));
    // Tested before the cast to 16 bits, which would turn 65536 frames into 0.
    if (GetFrameCount() > kMaxFrameCount)
        throw flaFormatLimit(flaFormatLimit::kFrameCount, GetFrameCount(), kMaxFrameCount);
    dump.DataU16(static_cast<unsigned short>(GetFrameCount()));
    return true;
}

bool flaMovie::DumpPreloaderToBuffer(flaDump& dump)
{
    dump.SetCostCode(0);
    // These two frames supply only their actions here; DumpMovieToBuffer then starts the timeline
    // at frame 2.
    for (int i = 0; i < 2; ++i)
        if (const flaFrame* frame = GetFrame(i))
            frame->DumpActionsToBuffer(dump);
    return true;
}

bool flaMovie::DumpAllBitmap(flaDump& dump)
{
    // The shared tables go out before the JPEG bitmaps that may need them for decoding.
    if (m_jpegTables && m_jpegTablesLength) {
        dump.SetCostCode(0);
        dump.DataU16(kJPEGTables);
        dump.DataU32(m_jpegTablesLength);
        dump.ChunkDump(m_jpegTables, m_jpegTablesLength);
    }
    for (const flaBitsJpegBase* bitmap : m_jpegs)
        bitmap->DumpInFile(dump);
    for (const flaBitsLossless* bitmap : m_lossless)
        bitmap->DumpInFile(dump);
    for (const flaBitsLossless2* bitmap : m_lossless2)
        bitmap->DumpInFile(dump);
    dump.SetCostCode(0);
    return true;
}

void flaMovie::dumpTimelineFrames(flaDump& dump, int first, bool background, unsigned int costCode) const
{
    // Stays null for the first frame written, even when that is not frame 0, so everything in it
    // is placed in full.
    const flaFrame* previous = nullptr;
    for (int i = first; i < GetFrameCount(); ++i) {
        const flaFrame* frame = GetFrame(i);
        dump.SetCostCode(costCode);
        if (m_streamedExport.IsActive() && frame->GetStreamedSound())
            m_streamedExport.DumpBlock(dump, *frame->GetStreamedSound());
        for (unsigned s = 0; s < frame->GetSoundCount(); ++s) {
            const flaSoundInfo* event = frame->GetSound(s);
            flaSound* sound = GetSound(event->GetSoundId());
            if (sound == nullptr)
                continue; // names no sound of the movie
            // The sound's definition must precede the start tag that names its id.
            sound->DumpSoundInFile(dump);
            dump.SetCostCode(costCode);
            event->DumpSoundStartInFile(dump);
        }
        frame->DumpFrameInFile(dump, previous, background);
        previous = frame;
    }
    dump.SetCostCode(costCode);
}

// Appends the body to a dump that already holds the header, because the file length is patched at
// byte 4. Definitions go out before the frames that use them.
bool flaMovie::DumpMovieToBuffer(flaDump& dump)
{
    // The marks of an earlier export would make this one leave out definitions that its own file
    // needs.
    for (const flaCharacter* character : m_dictionary)
        character->ClearWritten();
    for (flaSound* sound : m_sounds)
        sound->ClearWritten();
    dump.SetCostCode(0);
    // Text is written against the root movie's frame and fonts, whichever
    // movie was constructed last.
    dump.SetMovie(GetRootMovie());
    if (m_protect)
        dump.DataU16(kProtect);
    DumpAllBitmap(dump);
    DumpAllFonts(dump);
    // The stream's header must come before the sound blocks written with the frames.
    m_streamedExport.DumpHeader(dump);
    {
        flaDump::WrittenAheadTable ahead;
        if (s_shapesWrittenAhead)
            writeShapesAhead(m_dictionary, dump, ahead);
        // Clears the dump's pointer to the table even when a frame throws. Declared after the
        // table, it is destroyed first, so the pointer never outlives what it points to.
        struct Forget {
            flaDump& dump;
            ~Forget() { dump.SetWrittenAhead(nullptr); }
        } forget{dump};
        dump.SetWrittenAhead(ahead.empty() ? nullptr : &ahead);
        dumpTimelineFrames(dump, m_preloader ? 2 : 0, true, 0);
    }
    dump.SetCostCode(0);
    if (m_paletteFlag)
        m_vzData.Dump(dump);
    dump.DataU16(0); // End
    // Taken after the End tag, so the length covers header, preloader and body.
    patch32(dump, 4, static_cast<uint32_t>(dump.GetBuffer().size()));
    dump.SetMovie(nullptr);
    return true;
}

// All three stages append to the same dump in file order, and the disk is touched only after them,
// so a flaFormatLimit thrown on the way leaves no file written here.
bool flaMovie::DumpMovieToFile(const PL_FileSpec& file, flaDump& dump, bool& compress)
{
    if (!DumpHeaderToBuffer(dump))
        return false;
    if (m_preloader && !DumpPreloaderToBuffer(dump))
        return false;
    if (!DumpMovieToBuffer(dump))
        return false;
    // The exporter reports a failed write; it must not show a size for a file
    // that is not there.
    return dump.WriteFileOnDisk(file, compress);
}
