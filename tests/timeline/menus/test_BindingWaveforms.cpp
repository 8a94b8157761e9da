// The binding's sound waveforms: computed for every sound buffer when the
// binding is made, when the waveform item is turned back on and at a
// scene-mode switch while it is on, each time under a progress window
// captioned "Progress"; every toggle makes the views repaint.

#include "sheetcommands/SheetSoundSupport.h"

#include "gui/dialogs/GUT_ProgressWnd.h"
#include "timeline/binding/TL_WebVorlLayerList.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// What each computation saw of its progress window.
struct Computation {
    const SE_SoundBufferIntrf* buffer;
    std::string caption;
    bool shown;
};

std::vector<Computation>* s_seen = nullptr;

class RecordingBuffer : public FakeSoundBuffer {
public:
    using FakeSoundBuffer::FakeSoundBuffer;
    void ComputeWaveForm(UT_Progress* progress) override
    {
        auto* window = dynamic_cast<GUT_ProgressWnd*>(progress);
        if (s_seen)
            s_seen->push_back({this, window ? window->windowTitle().toStdString() : std::string("no window"),
                               window && window->isVisible()});
        FakeSoundBuffer::ComputeWaveForm(progress);
    }
};

class RecordingFactory : public FakeSoundBufferFactory {
public:
    SE_SoundBufferIntrf* Create(UT_SharedPtr<SE_SoundData> data, int frameRate) override
    {
        std::unique_ptr<SE_SoundBufferIntrf> plain(FakeSoundBufferFactory::Create(data, frameRate));
        if (!plain)
            return nullptr;
        auto* buffer = new RecordingBuffer(data);
        buffer->SetProperties(plain->GetProperties());
        return buffer;
    }
};

struct Repaints : TL_Listener {
    int count = 0;
    void OnNotified(TL_Notifier*, int code) override { count += code == 0; }
};

class BindingWaveforms : public SoundEnvironmentHolder, public ::testing::Test {
protected:
    void SetUp() override
    {
        s_seen = &seen;
        SE_SoundBufferFactoryAbstract::m_impl = &factory;
        for (const char* name : {"one.wav", "two.wav"}) {
            UT_SharedPtr<SE_SoundData> data = env.manager().CreateImportedFile(env.Tone(name, 0.5));
            ASSERT_TRUE(data);
            buffers.emplace_back(SE_SoundBufferFactoryAbstract::m_impl->Create(data, 24));
            ASSERT_TRUE(buffers.back());
        }
    }
    void TearDown() override
    {
        s_seen = nullptr;
        buffers.clear();
    }
    // One computation per buffer, each under the shown "Progress" window; then none left.
    void ExpectEveryBufferComputedOnce()
    {
        std::map<const SE_SoundBufferIntrf*, int> per;
        for (const Computation& c : seen) {
            ++per[c.buffer];
            EXPECT_EQ(c.caption, "Progress");
            EXPECT_TRUE(c.shown);
        }
        EXPECT_EQ(seen.size(), buffers.size());
        for (const auto& buffer : buffers)
            EXPECT_EQ(per[buffer.get()], 1);
        seen.clear();
    }

    RecordingFactory factory;
    std::vector<Computation> seen;
    std::vector<std::unique_ptr<SE_SoundBufferIntrf>> buffers;
};

} // namespace

TEST_F(BindingWaveforms, EveryWaveformIsComputedUnderAProgressWindowAndTheViewsRepaint)
{
    TL_WebVorlLayerList list;
    // Shown from the start: computed when the binding is made.
    ExpectEveryBufferComputedOnce();
    EXPECT_TRUE(list.MustDrawSoundWaveforms());
    for (const auto& buffer : buffers)
        EXPECT_TRUE(buffer->IsDisplayable());
    Repaints repaints;
    list.AddListener(repaints);

    // Turned off: nothing computed, still a repaint; a scene-mode switch computes nothing.
    list.ShowSoundWaveform();
    EXPECT_FALSE(list.MustDrawSoundWaveforms());
    EXPECT_EQ(repaints.count, 1);
    list.OnSceneModeSwitch();
    EXPECT_TRUE(seen.empty());

    // Turned on again: every waveform again, then a repaint.
    list.ShowSoundWaveform();
    EXPECT_TRUE(list.MustDrawSoundWaveforms());
    EXPECT_EQ(repaints.count, 2);
    ExpectEveryBufferComputedOnce();
    list.OnSceneModeSwitch();
    ExpectEveryBufferComputedOnce();
    list.RemoveListener(repaints);
}
