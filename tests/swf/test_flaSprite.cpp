// Sprites: DefineSprite written with its frames as differences and the
// definitions it needs in front, the actions that keep a clip on its frame,
// sprites read back (DoAction inside them, the root's characters), and the
// walk through sprites with composed transforms. swf-parser reads what we
// write.
#include "SwfShapeBytes.h"
#include "SwfTestSupport.h"

#include "core/platform/PL_FileSpecs.h"
#include "swf/flaGeometry.h"
#include "swf/flaMovie.h"
#include "swf/flaSprite.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace swftest;

namespace {

// An opaque red square from 0.1 to 0.2 in both directions. The fifth point repeats the first to
// close the outline. The callers register it with their movie, and it is written as a
// DefineShape3, tag 32.
flaGeometry* square(int id)
{
    auto* g = new flaGeometry(id);
    flaSubGeometry* sub = g->AddChildGeometry();
    flaRGBA red;
    red.red = 255;
    red.alpha = 255;
    flaColor* fill = sub->CreateSolidColour(red, 0);
    auto* s = new flaStroke;
    for (auto [x, y] : {std::pair{0.1f, 0.1f}, {0.2f, 0.1f}, {0.2f, 0.2f}, {0.1f, 0.2f}, {0.1f, 0.1f}})
        s->AddPoint(x, y);
    sub->AddStroke(s, new flaStyle(1, fill, nullptr, nullptr));
    return g;
}

// The header has to be dumped before the tags, into the same buffer. The result is a complete file
// that can be read back or given to swf-parser.
Bytes write(flaMovie& movie)
{
    flaDump dump(640, nullptr);
    movie.DumpHeaderToBuffer(dump);
    movie.DumpMovieToBuffer(dump);
    return dump.GetBuffer();
}

// swf-parser reads from disk, so the bytes are first stored under `name` in the caller's temporary
// directory. The file is closed before node starts, which flushes it. Output that is no JSON gives
// an empty array.
QJsonArray parserTags(const Bytes& file, QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(reinterpret_cast<const char*>(file.data()), qint64(file.size()));
    f.close();
    const ProcessResult node = RunProgram("node", {QString(VZ_SOURCE_ROOT) + "/tests/swf/node/read_swf.mjs", path});
    EXPECT_EQ(node.exitCode, 0) << node.err;
    return QJsonDocument::fromJson(QByteArray::fromStdString(node.out)).object()["tags"].toArray();
}

// Top level alone: the tags inside a DefineSprite are not counted and need a call with that
// sprite's own array.
std::vector<QString> names(const QJsonArray& tags)
{
    std::vector<QString> out;
    for (const QJsonValue& t : tags)
        out.push_back(t.toObject()["tagName"].toString());
    return out;
}

// A root movie of `rootFrames` frames showing one sprite of three unchanging
// frames (a square at depth 1) at depth 1, with the sprite frames given.
struct SpriteMovie {
    flaMovie movie;
    // The movie gets both pointers through AddNewCharacter. They are kept here so that tests can
    // ask for ids, and the struct does not delete them.
    flaGeometry* shape;
    flaSprite* sprite;
    // `spriteFrames` holds, for each root frame, the frame of the sprite to show there, and its
    // size is the root's frame count. {0, 1, 0} makes three root frames that show the sprite's
    // frames 0, 1 and 0.
    SpriteMovie(const std::vector<int>& spriteFrames)
    {
        shape = square(movie.GetNewCharacterId());
        movie.AddNewCharacter(shape);
        sprite = new flaSprite(movie.GetNewCharacterId(), &movie);
        sprite->CreateFrames(3);
        // The same placement in all three frames, so the difference from one frame to the next is
        // empty. The shape is no sprite and has -1 as its frame.
        for (int f = 0; f < 3; ++f)
            sprite->GetFrame(f)->PlaceNewCharacterInFrame(flaCharacterInfo(shape, 1, flaMatrix::Translation(0.1f, 0), -1));
        movie.AddNewCharacter(sprite);
        movie.CreateFrames(int(spriteFrames.size()));
        // The sprite's placement is also the same in every root frame except for the sprite frame,
        // so that number alone can cause tags after the first frame.
        for (size_t f = 0; f < spriteFrames.size(); ++f)
            movie.GetFrame(int(f))->PlaceNewCharacterInFrame(
                flaCharacterInfo(sprite, 1, flaMatrix::Translation(0.25f, 0.25f), spriteFrames[f]));
    }
};

} // namespace

// Frames are written as differences, so a placement that does not change appears once and the
// later frames consist of a ShowFrame alone.
TEST(flaSprite, UnchangingSpriteWritesThreeShowFramesAndOnePlacement)
{
    SpriteMovie m({0});
    const Bytes file = write(m.movie);
    const auto tags = WalkTags(file, FirstTagOffset(file));
    // Shape, sprite, placement, background colour, the actions for the sprite's frame, ShowFrame
    // and End. The shape comes before the sprite that places it, and the sprite before its own
    // placement in the root.
    const std::vector<int> top = {32, 39, 26, 9, 12, 1, 0};
    ASSERT_EQ(Codes(tags), top);
    const auto& define = tags[1];
    EXPECT_TRUE(define.longForm);
    EXPECT_EQ(define.body[0] | define.body[1] << 8, m.sprite->GetId());
    EXPECT_EQ(define.body[2] | define.body[3] << 8, 3);
    // The body begins with the sprite's id and its frame count, 2 bytes each. The sprite's own
    // tags start at offset 4 and end with an End of their own.
    const Bytes inner(define.body.begin() + 4, define.body.end());
    const std::vector<int> innerCodes = {26, 1, 1, 1, 0};
    EXPECT_EQ(Codes(WalkTags(inner, 0)), innerCodes);

    // Read back: the sprite's frames hold the root's shape.
    flaMovie back;
    ASSERT_TRUE(back.ReadMovieFromBuffer(file.data(), int(file.size()), nullptr));
    auto* read = dynamic_cast<flaSprite*>(back.GetCharacter(m.sprite->GetId()));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetSpriteFrameCount(), 3);
    ASSERT_EQ(read->GetFrameCount(), 3);
    for (int f = 0; f < 3; ++f) {
        ASSERT_EQ(read->GetFrame(f)->GetCharacterCount(), 1);
        // Compared by pointer: the sprite looks its characters up in the root and does not hold a
        // second copy of the shape.
        EXPECT_EQ(read->GetFrame(f)->GetCharacterByDepth(1)->GetCharacter(), back.GetCharacter(m.shape->GetId()));
        // The age counts the frames since the placement. The file places the shape in frame 0 and
        // reading carries it on, which gives 0, 1 and 2.
        EXPECT_EQ(read->GetFrame(f)->GetCharacterByDepth(1)->GetAge(), uint32_t(f));
    }
    EXPECT_EQ(back.GetFrame(0)->GetCharacterByDepth(1)->GetCharacter(), read);

    // swf-parser finds the same tags inside the sprite.
    QTemporaryDir dir;
    const QJsonArray parsed = parserTags(file, dir, "sprite.swf");
    for (const QJsonValue& t : parsed)
        if (t.toObject()["tagName"] == "DefineSprite") {
            EXPECT_EQ(t.toObject()["id"].toInt(), m.sprite->GetId());
            EXPECT_EQ(t.toObject()["frameCount"].toInt(), 3);
            const std::vector<QString> expected = {"PlaceObject", "ShowFrame", "ShowFrame", "ShowFrame"};
            std::vector<QString> got = names(t.toObject()["tags"].toArray());
            // A closing End is dropped if swf-parser lists one, so the comparison holds either
            // way.
            if (!got.empty() && got.back() == "End")
                got.pop_back();
            EXPECT_EQ(got, expected);
        }
}

// A sprite's needs are written before the sprite itself, since a definition cannot stand inside a
// DefineSprite.
TEST(flaSprite, NestedSpriteIsDefinedBeforeTheOuterOne)
{
    flaMovie movie;
    flaGeometry* shape = square(movie.GetNewCharacterId());
    movie.AddNewCharacter(shape);
    auto* inner = new flaSprite(movie.GetNewCharacterId(), &movie);
    inner->CreateFrames(1);
    inner->GetFrame(0)->PlaceNewCharacterInFrame(flaCharacterInfo(shape, 1, flaMatrix(), -1));
    movie.AddNewCharacter(inner);
    auto* outer = new flaSprite(movie.GetNewCharacterId(), &movie);
    outer->CreateFrames(2);
    for (int f = 0; f < 2; ++f) // placed anew, then advancing by one
        outer->GetFrame(f)->PlaceNewCharacterInFrame(flaCharacterInfo(inner, 3, flaMatrix(), f));
    // A sound started inside the sprite is defined in front of it too.
    auto* sound = new flaSound;
    sound->SetCompressFormat(flaSound::ADPCM);
    sound->SetSamples(new unsigned char[3]{1, 2, 3}, 3);
    const int soundId = movie.AddSound(sound);
    // The sound is registered with the root movie but started from a frame of the outer sprite, so
    // it is found just by looking through the sprite's frames.
    outer->GetFrame(1)->PlaceSoundInFrame(flaSoundInfo(soundId));
    movie.AddNewCharacter(outer);
    movie.CreateFrames(1);
    movie.GetFrame(0)->PlaceNewCharacterInFrame(flaCharacterInfo(outer, 1, flaMatrix(), 0));

    const Bytes file = write(movie);
    const auto tags = WalkTags(file, FirstTagOffset(file));
    // Shape, inner sprite, sound, outer sprite, then the root frame. Both 39s and the 14 come
    // before the 26 that places the outer sprite.
    const std::vector<int> top = {32, 39, 14, 39, 26, 9, 12, 1, 0};
    ASSERT_EQ(Codes(tags), top);
    EXPECT_EQ(tags[1].body[0] | tags[1].body[1] << 8, inner->GetId());
    EXPECT_EQ(tags[3].body[0] | tags[3].body[1] << 8, outer->GetId());
    // Inside the outer sprite: its placement of the inner one with the goto
    // actions, then the event sound in the second frame.
    const Bytes body(tags[3].body.begin() + 4, tags[3].body.end());
    // The second frame has no action: the inner clip goes from frame 0 to 1, which it does by
    // playing. What remains for that frame is its StartSound and its ShowFrame.
    const std::vector<int> innerCodes = {26, 12, 1, 15, 1, 0};
    EXPECT_EQ(Codes(WalkTags(body, 0)), innerCodes);

    QTemporaryDir dir;
    EXPECT_EQ(names(parserTags(file, dir, "nested.swf")).size(), top.size() - 1); // End is not a tag there
}

// Actions are written where playing alone would show the wrong frame, and left out where the clip
// gets there by itself.
TEST(flaSprite, GotoActionsKeepTheClipOnItsFrame)
{
    // Placed anew at frame 0, then advancing by one, then sent back to 0.
    SpriteMovie m({0, 1, 0});
    const Bytes file = write(m.movie);
    const auto tags = WalkTags(file, FirstTagOffset(file));
    // The first frame has the placement and an action, the second is just a ShowFrame, and the
    // third has an action without a new placement, because the clip stays and is merely sent back.
    const std::vector<int> top = {32, 39, 26, 9, 12, 1, 1, 12, 1, 0};
    ASSERT_EQ(Codes(tags), top);

    QTemporaryDir dir;
    const QJsonArray parsed = parserTags(file, dir, "steer.swf");
    std::vector<QJsonObject> doActions;
    for (const QJsonValue& t : parsed) {
        const QJsonObject o = t.toObject();
        if (o["tagName"] == "DoAction")
            doActions.push_back(o);
        // SetTarget finds a clip by its name, so the placement has to carry the same "1" that the
        // actions below name.
        if (o["tagName"] == "PlaceObject")
            EXPECT_EQ(o["name"].toString(), "1"); // the depth as the clip's name
    }
    ASSERT_EQ(doActions.size(), 2u);
    for (const QJsonObject& d : doActions) {
        const QJsonArray actions = d["actions"].toArray();
        // The order matters: the target is set first, so that GotoFrame and Play act on the clip
        // and not on the root. Actions may follow these three, hence a lower bound and not an
        // exact count.
        ASSERT_GE(actions.size(), 3);
        EXPECT_EQ(actions[0].toObject()["name"].toString(), "SetTarget");
        EXPECT_EQ(actions[0].toObject()["targetName"].toString(), "1");
        EXPECT_EQ(actions[1].toObject()["name"].toString(), "GotoFrame");
        EXPECT_EQ(actions[1].toObject()["frame"].toInt(), 0);
        EXPECT_EQ(actions[2].toObject()["name"].toString(), "Play");
    }
}

// The sprite holds three DoAction tags in two frames, and the root's list must still have a single
// entry for them.
TEST(flaSprite, DoActionInsideAReadSpriteIsRecordedOnceWithTheRoot)
{
    const Bytes doAction = Tag(12, {0x06, 0x00}); // Play, End
    const Bytes sprite = Tag(39, Concat({BitString().u16(1).u16(2).bytes(), doAction, doAction, Tag(1, {}), doAction,
                                         Tag(1, {}), Tag(0, {})}));
    // The root has one frame and the sprite two, so the sprite's frame count cannot have come from
    // the header.
    MovieHeader header;
    header.frames = 1;
    const Bytes file = Movie(Concat({sprite, Tag(1, {}), Tag(0, {})}), header);
    flaMovie movie;
    ASSERT_TRUE(movie.ReadMovieFromBuffer(file.data(), int(file.size()), nullptr));
    const std::vector<int> codes(movie.GetUnsupported().GetUnsupportedElementBegin(),
                                 movie.GetUnsupported().GetUnsupportedElementEnd());
    EXPECT_EQ(codes, std::vector<int>{2});
    auto* read = dynamic_cast<flaSprite*>(movie.GetCharacter(1));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetFrameCount(), 2);
    // The same object and not an equal copy: what the sprite reports goes straight into the root's
    // list.
    EXPECT_EQ(&read->GetUnsupported(), &movie.GetUnsupported());

    // A sprite whose inner tag reaches past the sprite is damage, not a
    // read of the tags after it.
    const Bytes bad = Tag(39, Concat({BitString().u16(2).u16(1).bytes(), BitString().u16(1 << 6 | 10).bytes()}));
    // The sprite ends right after an inner header that claims a body of 10 bytes. Five ShowFrame
    // tags and an End put 12 bytes behind it, so a reader that checked just the end of the file
    // would find its 10 bytes and go on. The read must fail at the sprite's end instead.
    const Bytes badFile = Movie(Concat({bad, Tag(1, {}), Tag(1, {}), Tag(1, {}), Tag(1, {}), Tag(1, {}), Tag(0, {})}));
    flaMovie damaged;
    EXPECT_FALSE(damaged.ReadMovieFromBuffer(badFile.data(), int(badFile.size()), nullptr));
}

// Sprites hand questions about characters, sounds and unsupported tags on to the root, but keep
// their frames and placements to themselves.
TEST(flaSprite, CharactersSoundsAndTransformationsBelongWhereTheyShould)
{
    flaMovie root;
    flaGeometry* shape = square(root.GetNewCharacterId());
    root.AddNewCharacter(shape);
    auto* sound = new flaSound;
    const int soundId = root.AddSound(sound);
    auto* outer = new flaSprite(root.GetNewCharacterId(), &root);
    root.AddNewCharacter(outer);
    // The parent is the outer sprite, not the root, so the lookups below have to pass through two
    // levels.
    auto* inner = new flaSprite(root.GetNewCharacterId(), outer);
    root.AddNewCharacter(inner);
    EXPECT_EQ(inner->GetCharacter(shape->GetId()), shape);
    EXPECT_EQ(inner->GetCharacter(outer->GetId()), outer);
    EXPECT_EQ(inner->GetSound(soundId), sound);
    EXPECT_EQ(inner->GetRootMovie(), &root);
    inner->AddToUnsupportedList(7);
    EXPECT_EQ(root.GetUnsupported().GetUnsupportedElementCount(), 1u);
    // Creating two sprites has not moved this static pointer away from the root.
    EXPECT_EQ(flaMovie::pCurrentMovie, &root);

    // SetTransformation moves what the sprite holds, every frame, and leaves
    // the sprite's own placement alone.
    inner->CreateFrames(2);
    for (int f = 0; f < 2; ++f)
        inner->GetFrame(f)->PlaceNewCharacterInFrame(flaCharacterInfo(shape, 1, flaMatrix::Translation(0.1f * f, 0), -1));
    root.CreateFrames(1);
    root.GetFrame(0)->PlaceNewCharacterInFrame(flaCharacterInfo(inner, 1, flaMatrix::Translation(0.5f, 0.5f), 0));
    // The new matrix is applied after each placement's own. In frame 1 the shift of 0.1 is doubled
    // first and 0.25 added then, which gives 0.45; the other order would give 0.35.
    inner->SetTransformation(flaMatrix(2, 0, 0, 2, 0.25f, 0));
    EXPECT_EQ(*inner->GetFrame(0)->GetMatrixByDepth(1), flaMatrix(2, 0, 0, 2, 0.25f, 0));
    EXPECT_EQ(*inner->GetFrame(1)->GetMatrixByDepth(1), flaMatrix(2, 0, 0, 2, 0.1f * 2 + 0.25f, 0));
    EXPECT_EQ(*root.GetFrame(0)->GetMatrixByDepth(1), flaMatrix::Translation(0.5f, 0.5f));
}

// The iterator enters placed sprites and yields the characters in them, so the sprites themselves
// do not appear among its results.
TEST(flaSprite, IteratorLooksThroughSprites)
{
    flaMovie root;
    auto shape = [&] { auto* g = square(root.GetNewCharacterId()); root.AddNewCharacter(g); return g; };
    flaGeometry *a = shape(), *b = shape(), *x = shape(), *y = shape(), *z = shape();

    // Depths A, sprite S holding x and y, B: running indexes 0, 1, 2, 4.
    auto* s = new flaSprite(root.GetNewCharacterId(), &root);
    root.AddNewCharacter(s);
    // Frame 1 of the sprite stays empty, and z is in frame 2 alone, so the character found tells
    // which frame was entered.
    s->CreateFrames(3);
    s->GetFrame(0)->PlaceNewCharacterInFrame(flaCharacterInfo(x, 1));
    s->GetFrame(0)->PlaceNewCharacterInFrame(flaCharacterInfo(y, 2));
    s->GetFrame(2)->PlaceNewCharacterInFrame(flaCharacterInfo(z, 1));
    flaFrame frame(640, 4.0 / 3);
    frame.PlaceNewCharacterInFrame(flaCharacterInfo(a, 1));
    frame.PlaceNewCharacterInFrame(flaCharacterInfo(s, 2));
    frame.PlaceNewCharacterInFrame(flaCharacterInfo(b, 3));
    std::vector<std::pair<flaCharacter*, int>> seen;
    // The index does not simply count the results: it goes from 2 for y to 4 for B once the sprite
    // is left, and 3 is not reported.
    for (flaCharacterInfoIterator it(frame.CharacterBeginIter()); !it.End(); it.Next())
        seen.emplace_back(it.GetCharacter(), it.GetIndex());
    const std::vector<std::pair<flaCharacter*, int>> expected = {{a, 0}, {x, 1}, {y, 2}, {b, 4}};
    EXPECT_EQ(seen, expected);

    // Aged 5 in a sprite of 3 frames: its frame 2.
    frame.GetCharacterByDepth(2)->SetAge(5);
    // 5 modulo 3 is 2. The first entry is still A, so one Next leads into the sprite, where z is
    // now the first character.
    flaCharacterInfoIterator aged(frame.CharacterBeginIter());
    aged.Next();
    EXPECT_EQ(aged.GetCharacter(), z);

    // Transforms composed from the outermost placement inwards: S scales by 2
    // and moves by 1 and halves red; T inside it moves by (0.5, 0.25) and adds
    // 10 to red; x inside T stretches y by 3, moves by 0.1 and halves alpha.
    auto* t = new flaSprite(root.GetNewCharacterId(), s);
    root.AddNewCharacter(t);
    t->CreateFrames(1);
    flaCharacterInfo xInT(x, 1, flaMatrix(1, 0, 0, 3, 0, 0.1f), -1);
    // A multiplier of 256 stands for 1, so 128 halves the alpha and the other three channels stay
    // as they are.
    xInT.SetColorTransform(flaColorXForm(256, 256, 256, 128, 0, 0, 0, 0));
    t->GetFrame(0)->PlaceNewCharacterInFrame(xInT);
    auto* s2 = new flaSprite(root.GetNewCharacterId(), &root);
    root.AddNewCharacter(s2);
    s2->CreateFrames(1);
    flaCharacterInfo tInS(t, 1, flaMatrix::Translation(0.5f, 0.25f), 0);
    tInS.SetColorTransform(flaColorXForm(256, 256, 256, 256, 10, 0, 0, 0));
    s2->GetFrame(0)->PlaceNewCharacterInFrame(tInS);
    flaFrame top(640, 4.0 / 3);
    flaCharacterInfo sInRoot(s2, 1, flaMatrix(2, 0, 0, 2, 1, 0), 0);
    sInRoot.SetColorTransform(flaColorXForm(128, 256, 256, 256, 0, 0, 0, 0));
    top.PlaceNewCharacterInFrame(sInRoot);

    // x lies two sprites deep and is the first thing found, so the constructor alone must go down
    // both levels and compose the transforms on the way.
    flaCharacterInfoIterator it(top.CharacterBeginIter());
    ASSERT_FALSE(it.End());
    EXPECT_EQ(it.GetCharacter(), x);
    flaCharacterInfoIterator::Holder<flaMatrix> m;
    it.GetMatrix(m);
    // The composed matrix is stored in no placement, so the holder has a value of its own and no
    // pointer. Get is the way to read it.
    EXPECT_EQ(m.pointer, nullptr);
    EXPECT_FLOAT_EQ(m.Get().a, 2);
    EXPECT_FLOAT_EQ(m.Get().b, 0);
    EXPECT_FLOAT_EQ(m.Get().c, 0);
    // The scales multiply: 2 from S and 3 from x give 6 for y, while x stays at 2.
    EXPECT_FLOAT_EQ(m.Get().d, 6);
    EXPECT_FLOAT_EQ(m.Get().tx, 2);   // 2 × 0.5 + 1
    EXPECT_FLOAT_EQ(m.Get().ty, 0.7f); // 2 × (0.25 + 0.1)
    flaCharacterInfoIterator::Holder<flaColorXForm> c;
    it.GetColorTransform(c);
    EXPECT_TRUE(c.Get().hasMult);
    EXPECT_TRUE(c.Get().hasAdd);
    // Red is halved once, by S, and alpha once, by x, so both end at 128 although they come from
    // different levels.
    EXPECT_EQ(c.Get().mult[0], 128);
    EXPECT_EQ(c.Get().mult[3], 128);
    EXPECT_EQ(c.Get().add[0], 5); // 10 halved by the outer multiply
    EXPECT_EQ(c.Get().add[1], 0);
}

// The ids 39 to 41 belong to no sound in the movie; events are collected from the frames without a
// definition.
TEST(flaSprite, SoundEventsOfPlacedSprites)
{
    flaMovie root;
    auto* s = new flaSprite(root.GetNewCharacterId(), &root);
    root.AddNewCharacter(s);
    s->CreateFrames(2);
    s->GetFrame(1)->PlaceSoundInFrame(flaSoundInfo(40));
    auto* inner = new flaSprite(root.GetNewCharacterId(), &root);
    root.AddNewCharacter(inner);
    inner->CreateFrames(1);
    inner->GetFrame(0)->PlaceSoundInFrame(flaSoundInfo(41));
    // Placed with no age set, inside the same sprite frame that starts sound 40, so its own sound
    // 41 is due at the same moment.
    flaCharacterInfo innerPlaced(inner, 2);
    s->GetFrame(1)->PlaceNewCharacterInFrame(innerPlaced);

    flaFrame frame(640, 1);
    frame.PlaceSoundInFrame(flaSoundInfo(39));
    flaCharacterInfo placed(s, 1);
    // 3 modulo 2 is 1, the frame with the sound and the inner sprite.
    placed.SetAge(3); // frame 1 of 2
    frame.PlaceNewCharacterInFrame(placed);
    std::vector<const flaSoundInfo*> events;
    frame.GetAllSoundEvent(events);
    // The order goes from outside in: the frame's own event, then that of the placed sprite's
    // frame, then that of the sprite inside it.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]->GetSoundId(), 39);
    EXPECT_EQ(events[1]->GetSoundId(), 40);
    EXPECT_EQ(events[2]->GetSoundId(), 41);

    frame.GetCharacterByDepth(1)->SetAge(2); // frame 0: nothing there
    // Emptied first, so that the count below covers the second call alone. 2 modulo 2 leads to the
    // empty frame 0, and just the frame's own event 39 is left.
    events.clear();
    frame.GetAllSoundEvent(events);
    EXPECT_EQ(events.size(), 1u);
}
