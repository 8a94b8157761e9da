// SWF files as the importer reads them: the movie read from a buffer, every
// shape decoded, every frame walked with the placement iterator, every JPEG
// bitmap handed out as a decoder would take it, the palette tag looked up,
// every sound decoded (ADPCM; each streamed block with a decoder of its own),
// every sprite's timeline walked, and what was read written back with the
// library's writer and read again.
#include "FuzzSupport.h"

#include "swf/FL_Adpcm.h"
#include "swf/flaActions.h"
#include "swf/flaBitmaps.h"
#include "swf/flaDump.h"
#include "swf/flaGeometry.h"
#include "swf/flaMovie.h"
#include "swf/flaSprite.h"
#include "swf/flaText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Writes the long form of an SWF tag header whatever the size: the low six bits all set say that a
// 32-bit length follows. Code 26 gives 26 x 64 + 63 = 1727.
void tag(flaDump& dump, int code, const std::vector<unsigned char>& body)
{
    dump.DataU16(static_cast<unsigned short>(code << 6 | 0x3F));
    dump.DataU32(static_cast<uint32_t>(body.size()));
    if (!body.empty())
        dump.ChunkDump(body.data(), unsigned(body.size()));
}

// A movie of the read shapes, each placed once, in one frame.
std::string Rewrite(const std::vector<flaGeometry*>& shapes, int width)
{
    flaDump dump(width, nullptr);
    for (unsigned char c : {'F', 'W', 'S'})
        dump.DataU8(c);
    dump.DataU8(6);
    // Room for the file length, which is known only at the end and is filled in below.
    dump.DataU32(0u);
    // The frame in twips, 20 to a pixel, with a height of three quarters of the width: 550 gives
    // 11000 by 8250.
    flaDumpRect(dump, 0, width * 20, 0, width * 15);
    // The frame rate is 8.8 fixed point, so this is 24.0 frames a second; the frame count follows.
    dump.DataU16(24 << 8);
    dump.DataU16(1);
    // Goes up by one for each shape, since a second placement at the same depth would clash with
    // the first.
    int depth = 1;
    for (const flaGeometry* g : shapes) {
        // The definition has to come before the placement that names its id. In the placement,
        // 0x06 says that a character id and a matrix follow, and the closing 0 byte is an identity
        // matrix.
        g->DumpInFile(dump);
        tag(dump, 26, {0x06, static_cast<unsigned char>(depth), static_cast<unsigned char>(depth >> 8),
                       static_cast<unsigned char>(g->GetId()), static_cast<unsigned char>(g->GetId() >> 8), 0});
        ++depth;
    }
    // Tag 1 shows the frame, tag 0 ends the movie.
    tag(dump, 1, {});
    tag(dump, 0, {});
    std::vector<unsigned char> bytes = dump.GetBuffer();
    const uint32_t n = uint32_t(bytes.size());
    // The length covers the whole file, header included, and goes low byte first at offset 4: 300
    // becomes 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[size_t(4 + i)] = static_cast<unsigned char>(n >> (8 * i));
    return std::string(bytes.begin(), bytes.end());
}

flaRGBA rgba(int r, int g, int b, int a)
{
    flaRGBA c;
    c.red = static_cast<unsigned char>(r);
    c.green = static_cast<unsigned char>(g);
    c.blue = static_cast<unsigned char>(b);
    c.alpha = static_cast<unsigned char>(a);
    return c;
}

// A shape of every style kind and both edge kinds, over two segments.
flaGeometry* SampleShape(int id)
{
    // The caller owns the result: it either deletes the shape or adds it to a movie.
    auto* g = new flaGeometry(id);
    flaSubGeometry* a = g->AddChildGeometry();
    flaGradientSteps steps;
    steps.Add(0, rgba(255, 0, 0, 255));
    steps.Add(255, rgba(0, 0, 255, 128));
    flaColor* fill = a->CreateSolidColour(rgba(10, 200, 30, 255), 0);
    flaColor* grad = a->CreateGradientColour(flaColor::RadialGradient, flaMatrix(0.1f, 0, 0, 0.1f, 0.2f, 0.2f), steps, 0);
    flaColor* line = a->CreateLineColour(0.004f, rgba(0, 0, 0, 255), 0);
    auto* s = new flaStroke;
    for (auto [x, y] : {std::pair{0.1f, 0.1f}, {0.6f, 0.1f}, {0.6f, 0.5f}, {0.1f, 0.1f}})
        s->AddPoint(x, y);
    a->AddStroke(s, new flaStyle(1, fill, nullptr, line));
    s = new flaStroke;
    for (auto [x, y] : {std::pair{0.2f, 0.6f}, {0.4f, 0.4f}, {0.6f, 0.6f}, {0.6f, 0.6f}, {0.5f, 0.7f}, {0.2f, 0.6f}})
        s->AddPoint(x, y);
    a->AddStroke(s, new flaStyle(0, grad, nullptr, nullptr));
    flaSubGeometry* b = g->AddChildGeometry();
    // Only names bitmap 9; no such bitmap is made here.
    flaColor* bitmap = b->CreateBitmapColour(true, 9, flaMatrix(20, 0, 0, 20, 0, 0), 0);
    s = new flaStroke;
    for (auto [x, y] : {std::pair{0.7f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.3f}, {0.7f, 0.1f}})
        s->AddPoint(x, y);
    b->AddStroke(s, new flaStyle(1, nullptr, bitmap, nullptr));
    return g;
}

// The JPEG bitmaps as the importer takes them, and the palette tag's keys.
double UseBitmapsAndPalette(const flaMovie& movie)
{
    // The sum means nothing in itself. Adding to it makes the handed-out bytes really be read, so
    // a wrong pointer or length shows up.
    double sum = 0;
    for (const flaBitsJpegBase* bitmap : movie.GetJPEGs()) {
        if (movie.GetJPEGs().Find(unsigned(bitmap->GetId())) == nullptr)
            std::abort();
        flaBitsJpegBase::JPEGData data;
        // A bitmap that cannot be handed out is allowed; one handed out with a length and no data
        // is not.
        if (!bitmap->InitJpegData(data))
            continue;
        if (data.jpegLength && data.jpeg == nullptr)
            std::abort();
        // Samples the data: a length of 200 reads bytes 0, 97 and 194. The alpha is read at its
        // two ends.
        for (uint32_t i = 0; i < data.jpegLength; i += 97)
            sum += data.jpeg[i];
        if (data.alphaLength)
            sum += data.alpha[0] + data.alpha[data.alphaLength - 1];
    }
    if (const flaPalette* palette = movie.GetExistingPaletteInformation())
        for (const auto& [key, colour] : palette->GetKeys()) {
            // A key the palette lists must be found by both of its lookups.
            const flaPalette::ColourInfo* info = palette->GetColourInformation(key);
            if (info == nullptr || !palette->IsColourPresent(key))
                std::abort();
            sum += double(info->GetColourId() & 0xFF) + double(info->GetName().size() + info->GetPaletteName().size());
        }
    return sum;
}

// The bitmaps and palette of a read movie copied into a new one, written
// with the movie writer and read again: the same bitmap bytes and keys.
void RewriteBitmapsAndPalette(const flaMovie& movie)
{
    if (movie.GetJPEGs().empty() && movie.GetBitsLossless().empty() && movie.GetBitsLossless2().empty() &&
        movie.GetExistingPaletteInformation() == nullptr)
        return;
    // Gives each new bitmap a heap buffer of its own. There is at least one byte, so the pointer
    // is not null for a length of 0, and memcpy is skipped then because the source may be null.
    const auto copy = [](const unsigned char* data, uint32_t length) {
        auto* out = new char[length ? length : 1];
        if (length)
            std::memcpy(out, data, length);
        return out;
    };
    flaMovie out;
    out.m_paletteFlag = true;
    out.CreateFrames(1);
    if (const int n = movie.JPEGCopyTableSize(); n > 0) {
        // Two bytes more than the copied tables, for the JPEG end-of-image marker FF D9 put after
        // them: 8 bytes of tables make 10, with the marker at 8 and 9.
        auto* tables = new unsigned char[size_t(n) + 2];
        movie.JPEGCopyTable(tables);
        tables[n] = 0xFF;
        tables[n + 1] = 0xD9;
        out.SetJPEGTables(tables, uint32_t(n) + 2);
    }
    for (const flaBitsJpegBase* b : movie.GetJPEGs()) {
        char* data = copy(b->GetData(), b->GetDataLength());
        flaBitsJpegBase* c = nullptr;
        // Asked in this order so that a flaBitsJpeg3 stays one even if it also counts as a
        // flaBitsJpeg2; the plain kind is what remains.
        if (dynamic_cast<const flaBitsJpeg3*>(b))
            c = new flaBitsJpeg3(0, data, b->GetDataLength());
        else if (dynamic_cast<const flaBitsJpeg2*>(b))
            c = new flaBitsJpeg2(0, data, b->GetDataLength());
        else
            c = new flaBitsJpeg(out, 0, data, b->GetDataLength());
        // Made with id 0 above, then given the id it had in the movie that was read, before it is
        // added.
        c->SetId(b->GetId());
        out.AddJPEG(c);
    }
    for (const flaBitsLossless* b : movie.GetBitsLossless()) {
        auto* c = new flaBitsLossless;
        // The pixel data goes over as stored; nothing unpacks it here.
        c->SetBitmap(b->GetFormat(), b->GetWidth(), b->GetHeight(), b->GetColourCount(),
                     reinterpret_cast<unsigned char*>(copy(b->GetData(), b->GetDataLength())), b->GetDataLength());
        c->SetId(b->GetId());
        out.AddBitsLossless(c);
    }
    for (const flaBitsLossless2* b : movie.GetBitsLossless2()) {
        auto* c = new flaBitsLossless2;
        c->SetBitmap(b->GetFormat(), b->GetWidth(), b->GetHeight(), b->GetColourCount(),
                     reinterpret_cast<unsigned char*>(copy(b->GetData(), b->GetDataLength())), b->GetDataLength());
        c->SetId(b->GetId());
        out.AddBitsLossless2(c);
    }
    if (const flaPalette* palette = movie.GetExistingPaletteInformation())
        for (const auto& [key, colour] : palette->GetKeys())
            out.GetPaletteInformation()->AddColourIndex(key, colour->GetColourId(), colour->GetName(),
                                                        colour->GetPaletteName());
    flaDump dump(640, nullptr);
    out.DumpHeaderToBuffer(dump);
    out.DumpMovieToBuffer(dump);
    const std::vector<unsigned char>& bytes = dump.GetBuffer();
    flaMovie again;
    // A refusal is a failure here, unlike for the fuzzed input, since these bytes come from the
    // library's own writer.
    if (!again.ReadMovieFromBuffer(bytes.data(), int(bytes.size()), nullptr))
        std::abort();
    // The counts are compared first because the loop below indexes both lists with one index. For
    // the lossless bitmaps the count is all that is compared.
    if (again.GetJPEGs().size() != out.GetJPEGs().size() || again.GetBitsLossless().size() != out.GetBitsLossless().size() ||
        again.GetBitsLossless2().size() != out.GetBitsLossless2().size())
        std::abort();
    for (size_t i = 0; i < out.GetJPEGs().size(); ++i) {
        const flaBitsJpegBase* a = out.GetJPEGs()[i];
        const flaBitsJpegBase* b = again.GetJPEGs()[i];
        if (a->GetDataLength() != b->GetDataLength() ||
            (a->GetDataLength() && std::memcmp(a->GetData(), b->GetData(), a->GetDataLength()) != 0))
            std::abort();
    }
    const flaPalette* written = out.GetExistingPaletteInformation();
    const flaPalette* read = again.GetExistingPaletteInformation();
    // A missing palette and one without keys both count as 0 and may stand for each other after
    // the rewrite.
    const size_t keys = written ? written->GetKeyCount() : 0;
    if ((read ? read->GetKeyCount() : 0) != keys)
        std::abort();
    // With at least one key, and equal counts above, both palette pointers are known not to be
    // null.
    if (keys)
        for (const auto& [key, colour] : written->GetKeys())
            if (read->GetColourInformation(key) == nullptr ||
                read->GetColourInformation(key)->GetColourId() != colour->GetColourId())
                std::abort();
    // The movie that was read back must pass the same lookups as the first one.
    UseBitmapsAndPalette(again);
}

// The frames a whole ADPCM stream of these bytes holds.
uint64_t AdpcmFrames(const flaBuffer& data, int channels)
{
    // Without this an empty buffer would have its first byte read, and the subtraction below would
    // wrap.
    if (data.GetLength() == 0)
        return 0;
    // The first two bits of the stream give the code size and belong to no packet.
    const uint64_t bits = uint64_t(data.GetLength()) * 8 - 2;
    // The top two bits plus 2, so 2 to 5 bits a code; a first byte of 0x80 gives 4.
    const uint64_t codeBits = (data.GetData()[0] >> 6) + 2;
    // Each channel starts a packet with a 16-bit sample and a 6-bit step index. That sample is the
    // packet's first frame, so 4095 codes a channel complete its 4096.
    const uint64_t header = 22 * uint64_t(channels);
    const uint64_t packet = header + codeBits * uint64_t(channels) * 4095;
    uint64_t frames = bits / packet * 4096;
    // A last, shorter packet counts only if its header fits. Mono with 4-bit codes in 100 bytes:
    // 798 bits, no full packet, then 1 + (798 - 22) / 4 = 195 frames.
    if (bits % packet >= header)
        frames += 1 + (bits % packet - header) / (codeBits * uint64_t(channels));
    return frames;
}

double Decode(const flaBuffer& data, bool stereo, uint64_t limit)
{
    // A sound's stated sample count can be far above what its bytes hold; taking the smaller
    // number keeps the allocation in proportion to the data.
    const unsigned frames = unsigned(std::min(limit, AdpcmFrames(data, stereo ? 2 : 1)));
    // One extra element keeps the vector from being empty when there are no frames.
    std::vector<short> out(size_t(frames) * (stereo ? 2 : 1) + 1);
    FL_Adpcm decoder(stereo, 0);
    decoder.Decompress(data.GetData(), data.GetLength(), out.data(), frames);
    double sum = 0;
    for (size_t i = 0; i < out.size(); i += 61)
        sum += out[i];
    return sum;
}

// The stream blocks, events and placements of one timeline (the root's or
// a sprite's); every event names a sound of the root.
double UseTimeline(const flaMovie& root, const flaMovie& timeline)
{
    const flaSound* head = timeline.GetStreamedSound();
    // A timeline can have stream blocks and no stream head; the blocks are then decoded as mono
    // ADPCM.
    const bool stereo = head && head->GetChannels() == 2;
    double sum = 0;
    for (int f = 0; f < timeline.GetFrameCount(); ++f) {
        const flaFrame* frame = timeline.GetFrame(f);
        if (const flaBuffer* block = frame->GetStreamedSound()) {
            // Blocks in other formats are not decoded; only their first byte and sample count are
            // read.
            if (head == nullptr || head->GetCompressFormat() == flaSound::ADPCM)
                sum += Decode(*block, stereo, ~uint64_t(0));
            else if (block->GetLength())
                sum += block->GetData()[0] + block->sampleCount;
        }
        std::vector<const flaSoundInfo*> events;
        frame->GetAllSoundEvent(events);
        // Looked up in the root even for a sprite's timeline, as the sounds belong to the root
        // movie.
        for (unsigned i = 0; i < frame->GetSoundCount(); ++i)
            if (root.GetSound(frame->GetSound(i)->GetSoundId()) == nullptr)
                std::abort();
        sum += double(events.size());
        for (flaCharacterInfoIterator it(frame->CharacterBeginIter()); !it.End(); it.Next())
            if (it.GetCharacter() == nullptr)
                std::abort();
    }
    return sum;
}

double UseSounds(const flaMovie& movie)
{
    double sum = 0;
    for (const flaSound* sound : movie.GetSounds()) {
        if (movie.GetSound(sound->GetSoundId()) == nullptr)
            std::abort();
        if (sound->GetCompressFormat() == flaSound::ADPCM)
            sum += Decode(sound->GetBuffer(), sound->GetChannels() == 2, sound->GetSampleCount());
        else if (sound->GetSize())
            sum += sound->GetSamplePtr()[sound->GetSize() - 1];
    }
    sum += UseTimeline(movie, movie);
    // Sprites are taken from the dictionary and not followed through placements, so each is walked
    // once however deeply or often it is placed.
    for (const flaCharacter* c : movie.GetDictionary())
        if (const auto* sprite = dynamic_cast<const flaSprite*>(c)) {
            // A sprite must know this movie as its root and be able to find itself by its own id.
            if (sprite->GetRootMovie() != &movie || sprite->GetCharacter(c->GetId()) == nullptr)
                std::abort();
            sum += UseTimeline(movie, *sprite);
        }
    return sum;
}

// The sounds of a read movie written into a new one and read again: the
// same settings and bytes.
void RewriteSounds(const flaMovie& movie)
{
    // More than 64 sounds are not rewritten, which bounds the work for one input.
    if (movie.GetSounds().empty() || movie.GetSounds().size() > 64)
        return;
    flaMovie out;
    out.CreateFrames(1);
    for (const flaSound* s : movie.GetSounds()) {
        auto* c = new flaSound;
        c->SetCompressFormat(s->GetCompressFormat());
        c->SetSampleRate(s->GetSampleRate());
        c->SetSampleSize(s->GetSampleSize());
        c->SetChannels(s->GetChannels());
        c->SetSampleCount(s->GetSampleCount());
        // At least one byte, so that a sound without data still gets a valid pointer.
        auto* data = new unsigned char[s->GetSize() ? s->GetSize() : 1];
        if (s->GetSize())
            std::memcpy(data, s->GetSamplePtr(), s->GetSize());
        c->SetSamples(data, s->GetSize());
        // Not covered by the setters above, so it is carried over by itself, after the samples are
        // set.
        c->GetBuffer().seekSamples = s->GetBuffer().seekSamples;
        // Each sound also becomes an event in frame 0, so that frame's event count must equal the
        // number of sounds when read back.
        out.PlaceSoundInFrame(flaSoundInfo(out.AddSound(c)), 0);
    }
    flaDump dump(640, nullptr);
    out.DumpHeaderToBuffer(dump);
    out.DumpMovieToBuffer(dump);
    flaMovie again;
    if (!again.ReadMovieFromBuffer(dump.GetBuffer().data(), int(dump.GetBuffer().size()), nullptr))
        std::abort();
    if (again.GetSounds().size() != out.GetSounds().size() || again.GetFrame(0)->GetSoundCount() != out.GetSounds().size())
        std::abort();
    auto a = out.GetSounds().begin();
    // The two lists are walked side by side. Their sizes were found equal above, so the iterator a
    // stays in range.
    for (const flaSound* b : again.GetSounds()) {
        const flaSound* w = *a++;
        if (b->GetSize() != w->GetSize() || b->GetChannels() != w->GetChannels() ||
            b->GetCompressFormat() != w->GetCompressFormat() ||
            (b->GetSize() && std::memcmp(b->GetSamplePtr(), w->GetSamplePtr(), b->GetSize()) != 0))
            std::abort();
    }
}

// The fonts built from their tags and every text decoded into outlines.
double UseFontsAndText(flaMovie& movie)
{
    // The fonts are built before the texts, whose records look them up in the movie below.
    movie.buildBloatedFonts();
    double sum = 0;
    for (flaCharacter* c : movie.GetDictionary())
        if (auto* t = dynamic_cast<flaTextGeometry*>(c)) {
            if (!t->BuildBloated(movie))
                continue;
            for (const flaSubGeometry* sub : t->getDrawing().GetSubGeometries())
                for (const auto& s : sub->GetStrokes())
                    for (const flaPoint& p : s.stroke)
                        sum += double(p.x) + double(p.y);
            for (const auto& r : t->getRecords())
                if (const flaFont* f = movie.getBloatedFont(r.fontId))
                    sum += double(f->getCodes().size()) + double(f->getGlyphs().size());
        }
    return sum;
}

// Runs all the readers over one movie. With again set it also rewrites the movie's contents; the
// movie read back is used with again false, which ends the recursion after one level.
void Use(flaMovie& movie, bool again)
{
    int width = 0, height = 0;
    movie.GetFrameSize(width, height);
    std::vector<flaGeometry*> shapes;
    double sum = UseFontsAndText(movie);
    for (flaCharacter* c : movie.GetDictionary())
        if (auto* g = dynamic_cast<flaGeometry*>(c)) {
            // Shapes that do not decode are left out of the list as well, so Rewrite gets only
            // decoded ones.
            if (!g->BuildBloated())
                continue;
            for (const flaSubGeometry* sub : g->GetSubGeometries())
                for (const auto& s : sub->GetStrokes())
                    for (const flaPoint& p : s.stroke)
                        sum += double(p.x) + double(p.y);
            shapes.push_back(g);
        }
    for (int f = 0; f < movie.GetFrameCount(); ++f)
        for (flaCharacterInfoIterator it(movie.GetFrame(f)->CharacterBeginIter()); !it.End(); it.Next()) {
            flaCharacterInfoIterator::Holder<flaMatrix> m;
            flaCharacterInfoIterator::Holder<flaColorXForm> x;
            it.GetMatrix(m);
            it.GetColorTransform(x);
            sum += double(m.Get().tx) + double(x.Get().add[0]) + double(it.GetIndex());
            if (it.GetCharacter() == nullptr)
                std::abort();
        }
    sum += UseBitmapsAndPalette(movie);
    sum += UseSounds(movie);
    (void)std::isfinite(sum);
    if (again) {
        RewriteBitmapsAndPalette(movie);
        RewriteSounds(movie);
    }
    // Starts at the second frame and stops before frame 64, to bound the work in long movies.
    for (int f = 1; f < movie.GetFrameCount() && f < 64; ++f)
        movie.ForceBackgroundColour(f);
    if (!again || shapes.size() > 64)
        return;
    // Edges longer than a record holds are written in pieces: keep the
    // rewrite to a size a movie of this input could have.
    const double twipsPerUnit = double(std::clamp(width, 1, 4000)) * 20.0;
    double pieces = 0;
    for (const flaGeometry* g : shapes) {
        const flaBoundingBox& b = g->GetBounds();
        // Bounds are in the shape's own unit; the factor turns the longer side into twips. At a
        // width of 550 one unit is 11000 twips.
        const double extent = std::max(b.MaxX() - b.MinX(), b.MaxY() - b.MinY()) * twipsPerUnit;
        size_t points = 0;
        for (const flaSubGeometry* sub : g->GetSubGeometries())
            for (const auto& s : sub->GetStrokes())
                points += s.stroke.size();
        // An estimate of the records to be written: two a point, and more for long edges. A
        // SampleShape has 14 points; with a side of 0.8 at width 550 that is 14 x (2 + 8800 /
        // 65535), about 30. An extent that is not finite counts as 1e30, which is over the limit
        // for any shape with points.
        pieces += double(points) * (2.0 + (std::isfinite(extent) ? extent : 1e30) / 65535.0);
    }
    // Written as a negation so that a NaN stops here too; every comparison with NaN is false.
    if (!(pieces < 2e6))
        return;
    // Written back and read again: what we write we must read.
    const std::string bytes = Rewrite(shapes, std::clamp(width, 1, 4000));
    flaMovie reread;
    if (!reread.ReadMovieFromBuffer(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()), nullptr))
        std::abort();
    Use(reread, false);
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
    std::vector<flaGeometry*> shapes = {SampleShape(1), SampleShape(2)};
    seeds.push_back(Rewrite(shapes, 550));
    // Rewrite only reads the shapes, so they are still this function's to delete.
    for (flaGeometry* g : shapes)
        delete g;
    flaGeometryBackground background(3, 0.5);
    seeds.push_back(Rewrite({&background}, 300));

    // The movie writer's own: bitmaps of every kind, frames as differences,
    // the palette tag.
    flaMovie movie;
    movie.m_paletteFlag = true;
    const unsigned char tables[] = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x04, 0x01, 0x02, 0xFF, 0xD9};
    // A heap copy is handed over because the movie keeps the pointer; it is not deleted here. The
    // JPEG bits below are treated the same way, while FromJpeg is given the local array.
    auto* ownTables = new unsigned char[sizeof tables];
    std::memcpy(ownTables, tables, sizeof tables);
    movie.SetJPEGTables(ownTables, sizeof tables);
    const unsigned char jpeg[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x4A, 0x46, 0xFF, 0xDA, 0x00, 0x02, 0x11, 0xFF, 0xD9};
    auto* bits = new char[sizeof jpeg];
    std::memcpy(bits, jpeg, sizeof jpeg);
    movie.AddJPEG(new flaBitsJpeg(movie, 0, bits, sizeof jpeg));
    movie.AddJPEG(flaBitsJpeg2::FromJpeg(0, jpeg, sizeof jpeg));
    // The 12 values not listed are zero.
    const unsigned char alpha[16] = {0, 255, 128, 3};
    movie.AddJPEG(flaBitsJpeg3::FromJpeg(0, jpeg, sizeof jpeg, alpha, sizeof alpha));
    auto* lossless = new flaBitsLossless2;
    lossless->SetBitmap(5, 1, 1, 1, new unsigned char[3]{1, 2, 3}, 3);
    movie.AddBitsLossless2(lossless);
    flaGeometry* shape = SampleShape(movie.GetNewCharacterId());
    movie.AddNewCharacter(shape);
    movie.CreateFrames(3);
    for (int f = 0; f < 3; ++f) {
        movie.GetFrame(f)->SetBackGroundColor(255, 255, static_cast<unsigned char>(f * 100), 255);
        // The same shape at the same depth in all three frames, moved to 0, 0.1 and 0.2; the last
        // frame also gets a colour transform. Neighbouring frames thus differ in little but the
        // placement.
        flaCharacterInfo info(shape, 1, flaMatrix::Translation(0.1f * float(f), 0), -1);
        if (f == 2)
            info.SetColorTransform(flaColorXForm(128, 256, 256, 256, 0, 10, 0, 0));
        movie.GetFrame(f)->PlaceNewCharacterInFrame(info);
    }
    movie.GetPaletteInformation()->AddColourIndex(flaPalette::CreateFlashKey(shape->GetId(), 1, false), 77,
                                                  UT_String("Red"), UT_String("Main"));
    flaDump dump(550, nullptr);
    movie.DumpHeaderToBuffer(dump);
    movie.DumpMovieToBuffer(dump);
    seeds.emplace_back(dump.GetBuffer().begin(), dump.GetBuffer().end());

    // A font of two glyphs and a text placed in a frame.
    {
        flaMovie texts;
        flaFont* font = texts.getFont(fontInfo(UT_String("Sans"), false, true));
        for (unsigned short code : {'A', 'B'}) {
            auto* glyph = new flaGlyphGeometry;
            flaSubGeometry* sub = glyph->AddChildGeometry();
            flaColor* fill = sub->CreateSolidColour(rgba(0, 0, 0, 255), 0);
            auto* outline = new flaStroke;
            // The height depends on the letter, so the glyphs differ: at p = 0.02 'A' (65) gives
            // 0.02 x 5 = 0.1 and 'B' (66) gives 0.12.
            for (float p : {0.0f, 0.01f, 0.02f, 0.0f})
                outline->AddPoint(p, p * float(code - 60));
            sub->AddStroke(outline, new flaStyle(0, nullptr, fill, nullptr));
            font->addCode(code, glyph, 0.5f);
        }
        auto* text = new flaTextGeometry(texts.GetNewCharacterId());
        text->setFontId(font->getId());
        text->setText(UT_String("ABBA"));
        // Two opposite corners, which together span a box of 0.2 by 0.05.
        text->UpdateBBox(0, 0);
        text->UpdateBBox(0.2f, 0.05f);
        text->setKerning(2, 3);
        texts.AddNewCharacter(text);
        texts.CreateFrames(1);
        texts.GetFrame(0)->PlaceNewCharacterInFrame(flaCharacterInfo(text, 1, flaMatrix(), -1));
        flaDump out(300, nullptr);
        texts.DumpHeaderToBuffer(out);
        texts.DumpMovieToBuffer(out);
        seeds.emplace_back(out.GetBuffer().begin(), out.GetBuffer().end());
    }

    // Sounds and sprites: an ADPCM event sound and an MP3 one, a streamed
    // soundtrack, a sprite in a sprite with a sound event inside.
    flaMovie sounds;
    sounds.SetFrameRate(10);
    // Room for 2205 stereo frames, the most that adpcm is asked to encode; the mono sound uses the
    // first 1000 values. The samples run from -10000 to 9999.
    std::vector<short> pcm(2205 * 2);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = short((i * 977) % 20000 - 10000);
    const auto adpcm = [&](bool stereo, unsigned frames) {
        auto* buffer = new flaBuffer;
        // Sized for the worst case before encoding; the length stored is the one Compress returns.
        // The caller owns the buffer, and the buffer owns the bytes.
        auto* bytes = new unsigned char[FL_Adpcm::CompressedSize(frames, stereo, 4)];
        FL_Adpcm encoder(stereo, 4);
        buffer->SetData(bytes, encoder.Compress(pcm.data(), bytes, frames));
        return buffer;
    };
    // Comes before the frames are made. 2205 samples a frame at 10 frames a second make 22050 a
    // second, and each block below holds just that many.
    sounds.ActivateStreamedSoundExport(2205);
    sounds.CreateFrames(3);
    for (int f = 0; f < 3; ++f)
        sounds.GetFrame(f)->PlaceStreamedSoundInFrame(adpcm(true, 2205));
    auto* event = new flaSound;
    event->SetCompressFormat(flaSound::ADPCM);
    event->SetSampleRate(11025);
    event->SetSampleCount(1000);
    flaBuffer* eventData = adpcm(false, 1000);
    // The encoded bytes go when eventData is deleted, so the sound needs a copy of its own.
    auto* copy = new unsigned char[eventData->GetLength()];
    std::memcpy(copy, eventData->GetData(), eventData->GetLength());
    event->SetSamples(copy, eventData->GetLength());
    delete eventData;
    const int eventId = sounds.AddSound(event);
    auto* mp3 = new flaSound;
    mp3->SetCompressFormat(flaSound::MP3);
    mp3->SetSampleRate(22050);
    mp3->SetSamples(new unsigned char[8]{0xFF, 0xF3, 0x48, 0xC4, 1, 2, 3, 4}, 8);
    mp3->GetBuffer().seekSamples = 100;
    const int mp3Id = sounds.AddSound(mp3);
    flaSoundInfo looped(eventId);
    looped.SetLoopCount(2);
    looped.SetInPoint(10);
    sounds.PlaceSoundInFrame(looped, 0);
    sounds.PlaceSoundInFrame(flaSoundInfo(mp3Id), 2);
    flaGeometry* square = SampleShape(sounds.GetNewCharacterId());
    sounds.AddNewCharacter(square);
    // Both sprites get the movie as their root, which UseSounds checks later, and the inner one is
    // added before the outer one that places it.
    auto* inner = new flaSprite(sounds.GetNewCharacterId(), &sounds);
    inner->CreateFrames(2);
    for (int f = 0; f < 2; ++f)
        inner->GetFrame(f)->PlaceNewCharacterInFrame(flaCharacterInfo(square, 1, flaMatrix::Translation(0.1f * f, 0), -1));
    // An event inside a sprite that names a sound of the root, the case UseTimeline resolves
    // through its root argument.
    inner->GetFrame(1)->PlaceSoundInFrame(flaSoundInfo(eventId));
    sounds.AddNewCharacter(inner);
    auto* outer = new flaSprite(sounds.GetNewCharacterId(), &sounds);
    outer->CreateFrames(2);
    for (int f = 0; f < 2; ++f)
        outer->GetFrame(f)->PlaceNewCharacterInFrame(flaCharacterInfo(inner, 2, flaMatrix(2, 0, 0, 2, 0, 0), f));
    sounds.AddNewCharacter(outer);
    for (int f = 0; f < 3; ++f)
        sounds.GetFrame(f)->PlaceNewCharacterInFrame(flaCharacterInfo(outer, 1, flaMatrix(), f % 2));
    flaDump soundDump(550, nullptr);
    sounds.DumpHeaderToBuffer(soundDump);
    sounds.DumpMovieToBuffer(soundDump);
    seeds.emplace_back(soundDump.GetBuffer().begin(), soundDump.GetBuffer().end());
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Bounds the time for one input and keeps the conversion of size to int in range.
    if (size > (1u << 20))
        return 0;
    flaMovie movie;
    // Input that does not read as a movie is an ordinary outcome and ends quietly.
    if (movie.ReadMovieFromBuffer(data, int(size), nullptr))
        Use(movie, true);
    return 0;
}
