// The sound waveforms after the cell clipboard and cell insertion: computed
// again, and the views repainted, when they are shown and the edit touched a
// sound element; left alone for other elements and while they are hidden.

#include "timeline/edits/EditFixture.h"

#include "core/cache/UT_InstanceFile.h"
#include "document/SoundTestSupport.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

// Shared by every CountingBuffer and set back to zero before each edit, so it holds the
// computations of one case, summed over all buffers.
int s_computed = 0;

// Sound files made in a private temporary folder.
struct SoundFolder {
    // The body runs once both members exist, so the path is already valid; the destructor body
    // likewise runs before the folder member is destroyed.
    SoundFolder() { UT_TempFolder::SetOverride(UT_String(temporary.path().c_str())); }
    ~SoundFolder() { UT_TempFolder::SetOverride(UT_String()); }
    TestTempDir temporary;
    SoundEnvironment env;
};

class CountingBuffer : public FakeSoundBuffer {
public:
    using FakeSoundBuffer::FakeSoundBuffer;
    // Counts the call first, then lets the base do its usual work, so the edit under test runs its
    // normal course.
    void ComputeWaveForm(UT_Progress* progress) override
    {
        ++s_computed;
        FakeSoundBuffer::ComputeWaveForm(progress);
    }
};

class CountingFactory : public FakeSoundBufferFactory {
public:
    // The base factory's buffer serves only to supply the properties and is freed on return. The
    // caller owns the returned counting buffer; a null from the base is passed on as null.
    SE_SoundBufferIntrf* Create(UT_SharedPtr<SE_SoundData> data, int frameRate) override
    {
        std::unique_ptr<SE_SoundBufferIntrf> plain(FakeSoundBufferFactory::Create(data, frameRate));
        if (!plain)
            return nullptr;
        auto* buffer = new CountingBuffer(data);
        buffer->SetProperties(plain->GetProperties());
        return buffer;
    }
};

struct Repaints : TL_Listener {
    int count = 0;
    // Only code 0 adds to the count; other notifications add nothing.
    void OnNotified(TL_Notifier*, int code) override { count += code == 0; }
};

using Fixture = EditFixtureOf<TL_WebVorlLayerList>;

struct Case {
    const char* what;
    bool sound;      // on the sound element, else the drawing element
    bool shown;      // waveforms shown
    std::function<void(TL_WebVorlLayerList&)> edit;
    bool computed;
};

TEST(TimelineClipboardWaveforms, ComputedAgainOnlyWhenShownAndASoundElementWasTouched)
{
    SoundFolder sound;
    CountingFactory factory;
    SE_SoundBufferFactoryAbstract* installed = SE_SoundBufferFactoryAbstract::m_impl;
    SE_SoundBufferFactoryAbstract::m_impl = &factory;
    // These stay alive through all the cases, since the expected count is their number.
    std::vector<std::unique_ptr<SE_SoundBufferIntrf>> buffers;
    for (const char* name : {"one.wav", "two.wav"}) {
        UT_SharedPtr<SE_SoundData> data = sound.env.manager().CreateImportedFile(sound.env.Tone(name, 0.5));
        ASSERT_TRUE(data);
        buffers.emplace_back(SE_SoundBufferFactoryAbstract::m_impl->Create(data, 24));
        ASSERT_TRUE(buffers.back());
    }
    auto copy = [](TL_WebVorlLayerList& b) { b.CopyCells(); };
    auto cut = [](TL_WebVorlLayerList& b) { b.CutCells(false); };
    auto erase = [](TL_WebVorlLayerList& b) { b.DeleteCells(); };
    auto insert = [](TL_WebVorlLayerList& b) { b.InsertCells(); };
    const Case cases[] = {
        {"copy on the sound element", true, true, copy, true},
        {"copy on the drawing element", false, true, copy, false},
        {"copy on the sound element, waveforms hidden", true, false, copy, false},
        {"cut on the sound element", true, true, cut, true},
        {"cut on the drawing element", false, true, cut, false},
        {"delete on the sound element", true, true, erase, true},
        {"delete on the sound element, waveforms hidden", true, false, erase, false},
        {"insert cells on the sound element", true, true, insert, true},
        {"insert cells on the drawing element", false, true, insert, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture for each case, so no edit, selection or waveform setting carries over to
        // the next.
        Fixture f;
        // Waveforms start out shown and this call flips that, so only the hidden cases make it;
        // the assertion below confirms both states.
        if (!c.shown)
            f.binding.ShowSoundWaveform();
        ASSERT_EQ(f.binding.MustDrawSoundWaveforms(), c.shown);
        // The casts give both branches of the conditional one common pointer type.
        const int layer = f.Index(c.sound ? static_cast<AS_DopeSheetLevelObj*>(f.sound)
                                          : static_cast<AS_DopeSheetLevelObj*>(f.vector));
        f.Select({layer}, 2, TL_CellsSelection(2, 3));
        Repaints repaints;
        // Attached after the selection is made, so notifications from selecting are not counted.
        f.binding.AddListener(repaints);
        s_computed = 0;
        c.edit(f.binding);
        f.binding.RemoveListener(repaints);
        // With the two buffers made above, a computed case expects exactly 2 and any other exactly
        // 0.
        EXPECT_EQ(s_computed, c.computed ? static_cast<int>(buffers.size()) : 0);
        // Repaints have only a lower bound, and the cases without computation leave them
        // unchecked.
        if (c.computed)
            EXPECT_GE(repaints.count, 1);
    }
    buffers.clear();
    // The counting factory is local to this test, so the static pointer must stop referring to it
    // before the test returns.
    SE_SoundBufferFactoryAbstract::m_impl = installed;
}

} // namespace
