// The sounds of whole scenes through the SWF export driver: sound elements
// placed in the exposure sheet (delays, trims, loops, volumes) mixed into
// the stream, elements whose stream flag is off as event sounds, and the
// sounds of a linked media. The movie is written by the object library's
// writer and read back by ffmpeg and swf-parser; sox makes the reference
// mix from the same fixtures.
#include "SwfExportTestSupport.h"
#include "SwfSoundTestSupport.h"
#include "render/SceneTestSupport.h"

#include "document/drawings/AS_CellIterator.h"
#include "document/media/AS_MediaLinkLevelObj.h"
#include "document/media/AS_MediaObj.h"
#include "swf/export/FL_ExportSound.h"
#include "swf/export/FL_FlashExport.h"

#include <QFile>

using namespace swftest;
using namespace swfexport;
using namespace swfsound;
using st::SceneBuilder;

namespace {

constexpr unsigned kW = 640, kH = 480;

struct Written {
    bool ok = false;
    QString path;
    QJsonObject json;
    int streamedFrames = 0;      // movie frames holding a stream block
    std::vector<int> blockFrames; // their indexes
};

// The scene through both passes of the driver, written to path and read back.
Written ExportScene(SceneBuilder& s, bool mediaAsSprites, const QString& path)
{
    if (!s.Scene().GetCurrentCamera()) {
        AS_CameraLevelObj* camera = AS_CameraLevelObj::BuildCamera(UT_String("camera"), DopeSheetLevelId(9000), 10,
                                                                   int(kW), int(kH));
        s.Scene().AddLevel(camera, false);
        s.Scene().SetCurrentCamera(camera);
    }
    FL_FlashExport driver(true, 24, kW, kH, false, mediaAsSprites, false, 80, false, false, *s.Palettes(),
                          s.Scene().GetDopeSheetId(), nullptr, nullptr);
    auto whole = [&] {
        AS_CellIterator it(&s.Scene(), s.Scene().GetSPCompositionOrder());
        it.BeginVisibleFullIteration(true);
        return it;
    };
    Written w;
    w.path = path;
    AS_CellIterator it = whole();
    const int total = it.GetBottomFrame() - it.GetTopFrame() + 1;
    EXPECT_TRUE(driver.PrepareScene(it));
    driver.BeginExport(total);
    EXPECT_TRUE(driver.ExportScene(whole()));
    w.ok = driver.EndExport(PL_FileSpec(UT_String(path)));
    if (!w.ok)
        return w;
    w.json = NodeRead(path);
    int frame = 0;
    for (const QJsonValue& v : w.json["tags"].toArray()) {
        const QString name = v.toObject()["tagName"].toString();
        if (name == "SoundStreamBlock")
            w.blockFrames.push_back(frame);
        else if (name == "ShowFrame")
            ++frame;
    }
    w.streamedFrames = int(w.blockFrames.size());
    return w;
}

SE_SoundBufferDesc Cell(uint32_t start, uint32_t stop, float in = 0, float out = 0, uint32_t loops = 1,
                        float volume = 1)
{
    SE_SoundBufferDesc d;
    d.m_startFrame = start;
    d.m_stopFrame = stop;
    d.m_inTime = in;
    d.m_outTime = out;
    d.m_loopCount = loops;
    d.m_volume = volume;
    return d;
}

AS_SoundLevel* SoundElement(SceneBuilder& s, const char* name, const UT_SharedPtr<SE_SoundData>& data,
                            SE_SoundBufferDesc cell, bool streamed = true)
{
    AS_SoundLevel* level = s.Sound(name);
    EXPECT_GT(level->Import(data, cell), 0) << name;
    level->SetEnabled(streamed);
    return level;
}

} // namespace

class SoundThroughTheDriver : public SoundTest {};

// Three elements with a delay, a trim, two loops and a volume, and a silent
// bed that keeps the stream whole from frame 0: ffmpeg's decoding of the
// written stream equals sox's mix of the same fixtures. A fourth element,
// its stream flag off, is an event sound and stays out of the stream.
TEST_F(SoundThroughTheDriver, StreamEqualsTheMixSoxMakesOfTheElements)
{
    const QByteArray a = Make("sox", {"-n", "-r", "22050", "-c", "2", "-b", "16", dir.filePath("a.wav"), "synth",
                                      "1.0", "sine", "300", "sine", "450", "vol", "0.4"},
                              "a.wav");
    const QByteArray b = Make("sox", {"-n", "-r", "44100", "-c", "1", "-b", "16", dir.filePath("b.aiff"), "synth",
                                      "0.6", "sine", "700", "vol", "0.4"},
                              "b.aiff");
    const QByteArray bed = Make("sox", {"-n", "-r", "22050", "-c", "2", "-b", "16", dir.filePath("bed.wav"), "trim",
                                        "0", "3"},
                                "bed.wav");
    const QByteArray event = Sox("event.wav", 11025, 1, 0.5, 900);
    const int frames = 72;
    SceneBuilder s;
    s.Drawing("frame", 0, 0, 0, 0, CM_Rgba(200, 0, 0, 255), 20, frames);
    SoundElement(s, "bed", Data("bed.wav", bed), Cell(0, frames));
    // a: from frame 12 (0.5 s), in 0.2 s to out 0.7 s, half volume.
    SoundElement(s, "a", Data("a.wav", a), Cell(12, frames, 0.2f, 0.7f, 1, 0.5f));
    // b: from frame 24 (1 s), played twice.
    SoundElement(s, "b", Data("b.aiff", b), Cell(24, frames, 0, 0, 2));
    SoundElement(s, "event", Data("event.wav", event), Cell(30, 42), false);

    const Written w = ExportScene(s, true, dir.filePath("mix.swf"));
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.streamedFrames, frames);
    const std::vector<short> ours = FfmpegDecode(w.path, {"-ar", "22050", "-ac", "2"});

    const QString mix = dir.filePath("mix.wav");
    const ProcessResult sox = RunProgram(
        "sox", {"-m", "-v", "1", "|sox " + dir.filePath("a.wav") + " -p trim 0.2 0.5 vol 0.5 pad 0.5", "-v", "1",
                "|sox " + dir.filePath("b.aiff") + " -p rate 22050 channels 2 repeat 1 pad 1", "-r", "22050", "-c", "2",
                "-b", "16", mix, "pad", "0", "2"});
    ASSERT_EQ(sox.exitCode, 0) << sox.err;
    std::vector<short> theirs = FfmpegDecode(mix);
    ASSERT_EQ(ours.size(), size_t(FL_ExportSound::StreamBlockEnd(frames, 24)) * 2);
    theirs.resize(ours.size(), 0);
    EXPECT_GT(Snr(theirs, ours), 20.0);

    // Only the element whose flag is off is an event sound, started where
    // its cell starts.
    const std::vector<QJsonObject> defined = TagsNamed(w.json, "DefineSound");
    ASSERT_EQ(defined.size(), 1u);
    EXPECT_EQ(defined[0]["soundRate"].toInt(), 11000);
    EXPECT_NEAR(defined[0]["sampleCount"].toDouble(), 0.5 * 11025, 2.0);
    const std::vector<QJsonObject> starts = TagsNamed(w.json, "StartSound");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0]["soundId"].toInt(), defined[0]["id"].toInt());
    int frame = 0, startFrame = -1;
    for (const QJsonValue& v : w.json["tags"].toArray()) {
        const QString name = v.toObject()["tagName"].toString();
        if (name == "StartSound")
            startFrame = frame;
        frame += name == "ShowFrame";
    }
    EXPECT_EQ(startFrame, 30);
    EXPECT_TRUE(messages.records.empty());
}

// One element, by its stream flag: streamed, it is mixed into the stream and
// starts no event sound; not streamed, it is an event sound and the movie
// has no stream.
TEST_F(SoundThroughTheDriver, AStreamedElementGetsNoEventSound)
{
    const QByteArray tone = Sox("tone.wav", 22050, 2, 0.5);
    for (const bool streamed : {true, false}) {
        SCOPED_TRACE(streamed);
        SceneBuilder s;
        s.Drawing("frame", 0, 0, 0, 0, CM_Rgba(200, 0, 0, 255), 20, 24);
        SoundElement(s, "voice", Data("tone.wav", tone), Cell(4, 16), streamed);
        const Written w = ExportScene(s, true, dir.filePath(streamed ? "on.swf" : "off.swf"));
        ASSERT_TRUE(w.ok);
        EXPECT_EQ(TagsNamed(w.json, "SoundStreamHead").size(), streamed ? 1u : 0u);
        EXPECT_EQ(TagsNamed(w.json, "DefineSound").size(), streamed ? 0u : 1u);
        EXPECT_EQ(TagsNamed(w.json, "StartSound").size(), streamed ? 0u : 1u);
        if (streamed) {
            // 0.5 s from frame 4: 12 frames of blocks, the last one full.
            std::vector<int> expected;
            for (int f = 4; f < 16; ++f)
                expected.push_back(f);
            EXPECT_EQ(w.blockFrames, expected);
        }
    }
}

// A media link showing media frames from 2 on at element frames 6..19: the
// sound element inside the media joins the stream at frame 6 with its own
// sound from media frame 2, when media are flattened; media exported as
// sprites bring no sound into the stream.
TEST_F(SoundThroughTheDriver, SoundsInsideALinkedMediaJoinTheStreamUnlessMediaAreSprites)
{
    const unsigned long length = FL_ExportSound::StreamBlockEnd(20, 24);
    const std::vector<short> voice = Tone(length, 520);
    for (const bool sprites : {false, true}) {
        SCOPED_TRACE(sprites);
        st::MediaDrop drop;
        const auto data = Wav("voice.wav", voice);
        AS_MediaObj* media = drop.Media("clip", 2147483000, [&](SceneBuilder& m) {
            m.Drawing("inside", 500, 0, 0, 0, CM_Rgba(0, 0, 200, 255), 20, 20);
            SoundElement(m, "voice", data, Cell(0, 20));
        });
        SceneBuilder s;
        s.Drawing("frame", 0, 0, 0, 0, CM_Rgba(200, 0, 0, 255), 20, 24);
        AS_MediaLinkLevelObj* link = s.Link("link", nullptr);
        link->SetSequences({AS_MediaSequence(media, 6, 20, 2)});

        const Written w = ExportScene(s, sprites, dir.filePath(sprites ? "sprites.swf" : "flat.swf"));
        ASSERT_TRUE(w.ok);
        ASSERT_EQ(drop.Filled(), 1u);
        EXPECT_TRUE(TagsNamed(w.json, "DefineSound").empty());
        if (sprites) {
            EXPECT_TRUE(w.blockFrames.empty());
            continue;
        }
        std::vector<int> expected;
        for (int f = 6; f < 20; ++f)
            expected.push_back(f);
        ASSERT_EQ(w.blockFrames, expected);
        // ffmpeg hears the media's voice from media frame 2 on.
        const std::vector<short> ours = FfmpegDecode(w.path, {"-ar", "22050", "-ac", "2"});
        const size_t from = FL_ExportSound::StreamBlockEnd(2, 24) * 2;
        const size_t count = (FL_ExportSound::StreamBlockEnd(20, 24) - FL_ExportSound::StreamBlockEnd(6, 24)) * 2;
        ASSERT_EQ(ours.size(), count);
        const std::vector<short> heard(voice.begin() + long(from), voice.begin() + long(from + count));
        EXPECT_GT(Snr(heard, ours), 20.0);
    }
}
