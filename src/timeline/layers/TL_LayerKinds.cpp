/*
 * Supplies what sets the layer kinds apart once a row exists: icons, shared symbols, tool tips and
 * the durations of pegs and effects. Icon getters hand a cache slot and an image id to
 * sharedImage, while symbol getters build their objects on first use and return pointers that
 * callers share. During a stretch the drag overrides run the base drag and may then recolour the
 * ghost. The drop overrides clear the ghost and work out a new duration from the track's frame
 * count, which stretch drops read without setting and handle drops may raise.
 */
#include "timeline/layers/TL_LayerKinds.h"

#include "document/drawings/AS_DrawingLevelObj.h"
#include "timeline/binding/TL_WebVorlLayerList.h"

#include <algorithm>
#include <cstdlib>

namespace {
// Only the middle byte is set, so the value is the same green whether red or blue comes first.
constexpr unsigned long kLoopGhost = 0x008000; // (0, 128, 0)

// Shared for the program's life (never destroyed: they may hold pixmaps).
TL_Bitmap* s_animBitmapImage = nullptr;
// Holds the note icon (kTLImageNoteElement), whatever the name suggests; the plain vector icon is
// in s_animVectorImage. Each id needs a slot of its own, since sharedImage makes the image of a
// slot once.
TL_Bitmap* s_vectorImage = nullptr;
TL_Bitmap* s_animVectorImage = nullptr;
TL_Bitmap* s_pegImage = nullptr;
TL_Bitmap* s_cameraImage = nullptr;
TL_Bitmap* s_soundImage = nullptr;
TL_Bitmap* s_mediaImage = nullptr;
TL_Bitmap* s_effectImage = nullptr;
TL_Bitmap* s_effectPrmImage = nullptr;

// The vector is allocated on the first call and never deleted, so no symbol destructor runs at
// exit. It starts empty and is filled by TL_ElementLayer::BuildSymbolCatalog, so read entries only
// after that call.
std::vector<TL_ExposureSymbol>& exposureCatalog()
{
    static auto* catalog = new std::vector<TL_ExposureSymbol>();
    return *catalog;
}

std::vector<TL_PegSymbol>& pegCatalog()
{
    static auto* catalog = new std::vector<TL_PegSymbol>();
    return *catalog;
}

// A stretch or handle drop of a duration-carrying layer; returns the new duration.
int stretchedFromEnd(int duration, int delta, int frames, bool loop)
{
    // delta is the distance between the fixed end and the dragged end, not the change in length.
    // Adding 1 counts both end frames: a delta of 0 is one frame, and 14 or -14 is 15 frames.
    const int length = std::abs(delta) + 1;
    int result;
    // A duration that fills the track follows the new length: duration 10, 10 frames and delta 14
    // give 15. With loop on, or when duration and track already differ, the duration can only
    // shrink: duration 5, 10 frames and delta 7 give min(8, 5) = 5, while delta 2 gives 3.
    if (!loop && duration == frames)
        result = duration + length - frames;
    else
        result = std::min(length, duration);
    // Keeps at least the two frames that GetMinimumNumberOfFrames reports for pegs and effects; a
    // delta of 0 would otherwise give 1.
    return std::max(result, 2);
}
} // namespace

// ---- element ----

TL_ElementLayer::TL_ElementLayer(TL_VisualControl* parent, AS_DrawingLevelObj* level, const UT_String& name,
                                 int depth, bool visible, bool hasChildren, bool collapsed, bool showChildElements,
                                 int startFrame, int numberOfFrames, int ignored, unsigned long barColor,
                                 bool hasBackgroundColor, unsigned long backgroundColor, bool excluded,
                                 bool bitmapLayer, bool lock, const UT_String& annotation)
    : TL_Layer(parent, name, depth, visible, hasChildren, collapsed, showChildElements, startFrame, numberOfFrames,
               ignored, barColor, hasBackgroundColor, backgroundColor, annotation, false, excluded, lock),
      m_bitmapLayer(bitmapLayer), m_level(level)
{
}

// The bitmap flag is tested first, so a bitmap layer keeps its own icon even when its note flag is
// set. GetLayerImage repeats the same tests in the same order; change both together, or the id and
// the image will disagree.
int TL_ElementLayer::GetLayerImageId() const
{
    if (m_bitmapLayer)
        return kTLImageBitmapElement;
    return IsNoteLevel() ? kTLImageNoteElement : kTLImageVectorElement;
}

TL_Bitmap* TL_ElementLayer::GetLayerImage() const
{
    if (m_bitmapLayer)
        return sharedImage(s_animBitmapImage, kTLImageBitmapElement);
    if (IsNoteLevel())
        return sharedImage(s_vectorImage, kTLImageNoteElement);
    return sharedImage(s_animVectorImage, kTLImageVectorElement);
}

// False means there is nothing to show. With no level or a negative frame, text is left as it was;
// with an unnamed cell it is overwritten with the empty name.
bool TL_ElementLayer::GetToolTip(int frame, UT_String& text) const
{
    if (!m_level || frame < 0)
        return false;
    // The cast relies on the check above: a frame of -1 would turn into the largest unsigned
    // value.
    text = m_level->GetCellName(static_cast<unsigned>(frame));
    return !text.empty();
}

// Does nothing once the catalog has entries, so it can be called before each lookup. A refill
// would append duplicates and could move entries that callers hold pointers to.
void TL_ElementLayer::BuildSymbolCatalog()
{
    std::vector<TL_ExposureSymbol>& catalog = exposureCatalog();
    if (!catalog.empty())
        return;
    catalog.reserve(5);
    // Entries are added in type order so that the type's number is also its index, which
    // GetExposureSymbol depends on.
    for (int type = 0; type <= 4; ++type)
        catalog.emplace_back(nullptr, static_cast<TL_ExposureSymbol::SymbolType>(type));
}

// type must be 0 to 4, as the index is not checked. The catalog owns the result and returns the
// same object for a given type each time, so callers must not delete it.
TL_ExposureSymbol* TL_ElementLayer::GetExposureSymbol(TL_ExposureSymbol::SymbolType type)
{
    BuildSymbolCatalog();
    return &exposureCatalog()[static_cast<size_t>(type)];
}

// One object serves all callers: it is made on the first call and never deleted, so a change made
// to it through one layer is seen by the others.
TL_DrawingSymbol* TL_ElementLayer::GetDrawingSymbol()
{
    static auto* symbol = new TL_DrawingSymbol(nullptr, TL_DrawingSymbol::kDrawingStart);
    return symbol;
}

TL_DrawingSymbol* TL_ElementLayer::GetRepetitionDrawingSymbol()
{
    static auto* symbol = new TL_DrawingSymbol(nullptr, TL_DrawingSymbol::kRepetition);
    return symbol;
}

// ---- peg ----

TL_PegLayer::TL_PegLayer(TL_VisualControl* parent, const UT_String& name, int depth, bool visible, bool hasChildren,
                         bool collapsed, bool showChildElements, int startFrame, int numberOfFrames, int ignored,
                         unsigned long barColor, bool hasBackgroundColor, unsigned long backgroundColor,
                         const UT_String& annotation, bool excluded, bool lock, int pegDuration,
                         TL_WebVorlLayerList& list)
    : TL_Layer(parent, name, depth, visible, hasChildren, collapsed, showChildElements, startFrame, numberOfFrames,
               ignored, barColor, hasBackgroundColor, backgroundColor, annotation, false, excluded, lock),
      m_pegDuration(pegDuration), m_list(list)
{
}

TL_Bitmap* TL_PegLayer::GetLayerImage() const { return sharedImage(s_pegImage, kTLImagePeg); }

// The base call comes first so that the loop colour is the one left on the ghost.
void TL_PegLayer::DragStretchBarFromStart(int delta, PL_Keyboard::Flags flags, int start, int count)
{
    TL_Layer::DragStretchBarFromStart(delta, flags, start, count);
    if (flags.DragLoopMode())
        SetGhostColor(kLoopGhost);
}

void TL_PegLayer::DragStretchBarFromEnd(int delta, PL_Keyboard::Flags flags, int start)
{
    TL_Layer::DragStretchBarFromEnd(delta, flags, start);
    // A duration that differs from the track's frame count also gets the loop colour, even without
    // the loop flag. This is the same split that stretchedFromEnd makes at the drop: such a
    // duration does not grow with the track.
    if (flags.DragLoopMode() || m_pegDuration != GetTrack()->GetNumberOfFrames())
        SetGhostColor(kLoopGhost);
}

// Without the loop flag the duration changes by as much as the track does: duration 10, 20 frames
// and delta -24 give 10 + 25 - 20 = 15. With it the duration is only cut to the new length, here
// min(25, 10) = 10. The track must still have its old frame count, because once it holds the new
// one the difference is zero and the duration stays unchanged.
void TL_PegLayer::DropStretchBarFromStart(int delta, PL_Keyboard::Flags flags)
{
    clearGhost();
    const int length = std::abs(delta) + 1;
    if (flags.DragLoopMode())
        m_pegDuration = std::min(length, m_pegDuration);
    else
        m_pegDuration = m_pegDuration + length - GetTrack()->GetNumberOfFrames();
    // A strong shortening can take the sum below zero: duration 10, 20 frames and delta 4 give -5,
    // which becomes 2.
    m_pegDuration = std::max(m_pegDuration, 2);
}

// Call this before the track takes its new length, since stretchedFromEnd compares the duration
// with the old frame count.
void TL_PegLayer::DropStretchBarFromEnd(int delta, PL_Keyboard::Flags flags)
{
    clearGhost();
    m_pegDuration = stretchedFromEnd(m_pegDuration, delta, GetTrack()->GetNumberOfFrames(), flags.DragLoopMode());
}

// frame is zero-based from the start of the bar, so a drop on frame 9 gives a duration of 10.
void TL_PegLayer::DropHandle(int frame, PL_Keyboard::Flags)
{
    clearGhost();
    m_pegDuration = frame + 1;
    TL_Track* track = GetTrack();
    // The track grows to hold the duration but is never shortened: a duration of 10 turns 8 frames
    // into 10 and leaves 24 at 24.
    track->SetNumberOfFrames(std::max(track->GetNumberOfFrames(), m_pegDuration), true);
}

void TL_PegLayer::BuildSymbolCatalog()
{
    std::vector<TL_PegSymbol>& catalog = pegCatalog();
    if (!catalog.empty())
        return;
    // Three values for each of four properties make 3 x 3 x 3 x 3 = 81 entries; reserving them
    // avoids moving symbols while the catalog fills.
    catalog.reserve(81);
    using F = TL_PegSymbol::FrameType;
    // The nesting order is part of the lookup: path varies fastest and child slowest, which gives
    // the weights 1, 3, 9 and 27 in GetKeyFrameSymbol. Reordering the loops without changing that
    // formula would return wrong symbols.
    for (int child = 0; child < 3; ++child)
        for (int scale = 0; scale < 3; ++scale)
            for (int rotation = 0; rotation < 3; ++rotation)
                for (int path = 0; path < 3; ++path)
                    catalog.emplace_back(nullptr, F(path), F(rotation), F(scale), F(child));
}

const std::vector<TL_PegSymbol>& TL_PegLayer::GetSymbolCatalog()
{
    BuildSymbolCatalog();
    return pegCatalog();
}

// Each argument must be 0 to 2, as the index is not checked. Path 2, rotation 1, scale 0 and child
// 1 give 2 + 3 + 0 + 27 = 32; all four at 2 give 80, the last entry.
TL_PegSymbol* TL_PegLayer::GetKeyFrameSymbol(TL_PegSymbol::FrameType path, TL_PegSymbol::FrameType rotation,
                                             TL_PegSymbol::FrameType scale, TL_PegSymbol::FrameType childPeg)
{
    BuildSymbolCatalog();
    return &pegCatalog()[static_cast<size_t>(path + 3 * rotation + 9 * scale + 27 * childPeg)];
}

// ---- camera ----

TL_CameraLayer::TL_CameraLayer(TL_VisualControl* parent, const UT_String& name, int depth, bool visible,
                               bool hasChildren, bool collapsed, bool showChildElements, int startFrame,
                               int numberOfFrames, int ignored, unsigned long barColor, bool hasBackgroundColor,
                               unsigned long backgroundColor, const UT_String& annotation, bool special,
                               bool excluded, TL_WebVorlLayerList& list)
    : TL_Layer(parent, name, depth, visible, hasChildren, collapsed, showChildElements, startFrame, numberOfFrames,
               ignored, barColor, hasBackgroundColor, backgroundColor, annotation, special, excluded, false),
      m_list(list)
{
}

TL_Bitmap* TL_CameraLayer::GetLayerImage() const { return sharedImage(s_cameraImage, kTLImageCamera); }

// ---- sound ----

TL_SoundLayer::TL_SoundLayer(TL_VisualControl* parent, const UT_String& name, int depth, bool visible,
                             bool hasChildren, bool collapsed, bool showChildElements, int startFrame,
                             int numberOfFrames, int ignored, unsigned long barColor, bool hasBackgroundColor,
                             unsigned long backgroundColor, const UT_String& annotation, bool excluded,
                             AS_SoundLevel* level, TL_WebVorlLayerList& list)
    : TL_Layer(parent, name, depth, visible, hasChildren, collapsed, showChildElements, startFrame, numberOfFrames,
               ignored, barColor, hasBackgroundColor, backgroundColor, annotation, false, excluded, false),
      m_level(level), m_list(list)
{
}

TL_Bitmap* TL_SoundLayer::GetLayerImage() const { return sharedImage(s_soundImage, kTLImageSound); }

// The list is asked on each call, so a change of the waveform setting needs no update of the
// layer.
bool TL_SoundLayer::ShouldDrawBottomSelectionBar() { return !m_list.MustDrawSoundWaveforms(); }

// ---- media ----

TL_MediaLayer::TL_MediaLayer(TL_VisualControl* parent, const UT_String& name, int depth, bool visible,
                             bool hasChildren, bool collapsed, bool showChildElements, int startFrame,
                             int numberOfFrames, int ignored, unsigned long barColor, bool hasBackgroundColor,
                             unsigned long backgroundColor, const UT_String& annotation, bool excluded, bool lock)
    : TL_Layer(parent, name, depth, visible, hasChildren, collapsed, showChildElements, startFrame, numberOfFrames,
               ignored, barColor, hasBackgroundColor, backgroundColor, annotation, false, excluded, lock)
{
}

TL_Bitmap* TL_MediaLayer::GetLayerImage() const { return sharedImage(s_mediaImage, kTLImageMedia); }

// ---- effect ----

TL_EffectLayer::TL_EffectLayer(TL_VisualControl* parent, const UT_String& name, int depth, bool visible,
                               bool hasChildren, bool collapsed, bool showChildElements, int startFrame,
                               int numberOfFrames, int ignored, unsigned long barColor, bool hasBackgroundColor,
                               unsigned long backgroundColor, const UT_String& annotation, bool excluded,
                               TL_WebVorlLayerList& list, int effectDuration, bool hasParameters, bool dynamic)
    : TL_Layer(parent, name, depth, visible, hasChildren, collapsed, showChildElements, startFrame, numberOfFrames,
               ignored, barColor, hasBackgroundColor, backgroundColor, annotation, false, excluded, false),
      m_list(list), m_effectDuration(effectDuration), m_hasParameters(hasParameters), m_dynamic(dynamic)
{
}

TL_Bitmap* TL_EffectLayer::GetLayerImage() const { return sharedImage(s_effectImage, kTLImageEffect); }

// Works as for a peg, with the effect's own duration; the colour again has to follow the base
// call.
void TL_EffectLayer::DragStretchBarFromEnd(int delta, PL_Keyboard::Flags flags, int start)
{
    TL_Layer::DragStretchBarFromEnd(delta, flags, start);
    if (flags.DragLoopMode() || m_effectDuration != GetTrack()->GetNumberOfFrames())
        SetGhostColor(kLoopGhost);
}

// The loop flag is not looked at here, unlike in the peg's version: the duration always moves with
// the track. Duration 6, 12 frames and delta 14 give 6 + 15 - 12 = 9, and results under 2 become
// 2.
void TL_EffectLayer::DropStretchBarFromStart(int delta, PL_Keyboard::Flags)
{
    clearGhost();
    m_effectDuration = std::max(m_effectDuration + std::abs(delta) + 1 - GetTrack()->GetNumberOfFrames(), 2);
}

void TL_EffectLayer::DropStretchBarFromEnd(int delta, PL_Keyboard::Flags flags)
{
    clearGhost();
    m_effectDuration =
        stretchedFromEnd(m_effectDuration, delta, GetTrack()->GetNumberOfFrames(), flags.DragLoopMode());
}

// The duration is set first because the track's new length is taken from it: frame 11 gives 12,
// and a track of 10 frames grows to 12.
void TL_EffectLayer::DropHandle(int frame, PL_Keyboard::Flags)
{
    clearGhost();
    m_effectDuration = frame + 1;
    TL_Track* track = GetTrack();
    track->SetNumberOfFrames(std::max(track->GetNumberOfFrames(), m_effectDuration), true);
}

// Shared by all callers and never deleted, so it must not be changed for the sake of one layer.
TL_KeyFrameSymbol* TL_EffectLayer::GetKeyFrameSymbol()
{
    static auto* symbol = new TL_KeyFrameSymbol(nullptr);
    return symbol;
}

// ---- effect parameter group ----

TL_EffectPrmLayer::TL_EffectPrmLayer(TL_VisualControl* parent, const UT_String& name, int depth, bool visible,
                                     bool hasChildren, bool collapsed, bool showChildElements, int startFrame,
                                     int numberOfFrames, int ignored, unsigned long barColor, bool hasBackgroundColor,
                                     unsigned long backgroundColor, const UT_String& annotation, bool excluded,
                                     bool nextLayerFixed, TL_WebVorlLayerList& list)
    : TL_Layer(parent, name, depth, visible, hasChildren, collapsed, showChildElements, startFrame, numberOfFrames,
               ignored, barColor, hasBackgroundColor, backgroundColor, annotation, true, excluded, false),
      m_nextLayerFixed(nextLayerFixed), m_list(list)
{
}

TL_Bitmap* TL_EffectPrmLayer::GetLayerImage() const
{
    return sharedImage(s_effectPrmImage, kTLImageEffectParameter);
}
