// A two-frame movie of the records behind a header written with the bit
// writer, stored plain and compressed, then read by outside readers: `file`
// names it, swf-parser (with avm1-parser for the actions) reads every tag.
#include "SwfTestSupport.h"

#include "core/platform/PL_FileSpecs.h"
#include "swf/flaActions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace swftest;

namespace {

// The stage size is in pixels. The header takes it in twentieths of a pixel, so the reader must
// report 11000 by 8000.
constexpr int kWidth = 550;
constexpr int kHeight = 400;

// Overwrites four bytes already in the buffer with the value, lowest byte first as the format
// stores its integers: 0x12345678 becomes 78 56 34 12. The position must lie in data that has been
// written.
void Patch32(flaDump& dump, int position, uint32_t value)
{
    const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    dump.FixData(position, bytes, 32, 32, false);
}

// Adds one closed outline to a shape that already holds its styles. Sizes are in pixels, and the
// reader gives them back in twentieths.
void Rectangle(flaDefineShape& shape, float width, float height)
{
    shape.GetBoundingBox().SetBounds(0, width, 0, height);
    shape.SetHasMove(true);
    // The path starts at the middle of the right side and the edges are relative steps. For 200 by
    // 8 it runs (200, 4), (0, 4), (0, -4), (200, -4) and back to (200, 4). ExpectRectangleEdges
    // repeats this order, so a change here needs the same change there.
    shape.SetMovePoint(width, height / 2);
    const struct {
        float dx, dy;
        bool vertical;
    } edges[] = {{-width, 0, false}, {0, -height, true}, {width, 0, false}, {0, height, true}};
    for (const auto& e : edges) {
        flaLine* line = shape.AddLine();
        line->SetPoint(e.dx, e.dy);
        // Each edge moves along one axis only, and the flag tells whether that is the vertical
        // one.
        line->SetHasY(e.vertical);
    }
}

// Makes a record that puts a defined character on the display list; the caller takes over the new
// object. The position is in pixels and reads back times 20. Depth is cut to 8 bits and id to 16,
// so larger values would wrap.
flaActionPlaceObject2* Place(int id, int depth, int16_t x, int16_t y, const char* name = nullptr)
{
    auto* place = new flaActionPlaceObject2;
    place->SetLayer(static_cast<unsigned char>(depth));
    place->SetHasId(true);
    place->SetId(static_cast<uint16_t>(id));
    place->SetHasCoordTransform(true);
    place->GetCoordTransform().translateBits = 1;
    place->GetCoordTransform().x = x;
    place->GetCoordTransform().y = y;
    // Without a name the flag stays unset and ExpectPlacement requires that the reader finds no
    // name at all.
    if (name) {
        place->SetHasName(true);
        place->SetName(name);
    }
    return place;
}

// The preloader-like movie: frame 1 computes the loaded fraction and loops
// until the movie is loaded; frame 2 steers the clip.
void WriteMovie(flaDump& dump)
{
    // The header starts with the three signature letters and the version, one byte each, so the
    // length field that follows sits at byte 4.
    dump.DataU8('F');
    dump.DataU8('W');
    dump.DataU8('S');
    dump.DataU8(6);
    // The total length is not known yet. This zero holds its place until Patch32 fills it in at
    // the end.
    dump.DataU32(0u);
    flaDumpRect(dump, 0, kWidth * 20, 0, kHeight * 20);
    // The frame rate is fixed point with 8 fraction bits: 24 << 8 is 24.0 frames a second.
    dump.DataU16(24 << 8);
    // This count must match the two show-frame records written at the top level below; the one
    // inside the clip belongs to the clip.
    dump.DataU16(2);

    // The vector owns the records of frame 1 and they are dumped in the order added. That order is
    // the tag order ExpectMovie compares, and a character has to be defined before a record places
    // it.
    std::vector<std::unique_ptr<flaActionRecord>> frame1;
    auto* background = new flaActionSetBackgroundColor;
    background->SetColor(255, 255, 255, 255);
    frame1.emplace_back(background);

    auto* program = new flaActionDoAction;
    char framesLoaded[] = "_framesloaded", totalFrames[] = "_totalframes", bar[] = "bar", xscale[] = "_xscale";
    // Later pushes name these strings by index: 0 is _framesloaded, 1 _totalframes, 2 bar and 3
    // _xscale. Reordering the pool changes the meaning of every LookUp below.
    const flaDictionaryEntryList pool = {framesLoaded, totalFrames, bar, xscale};
    program->DeclareDictionary(&pool);
    auto* push = new flaActionPushData;
    // The program works on a stack. "bar" and "_xscale" stay at the bottom while GetVariable turns
    // the name on top into its value. Multiplying by 100 and dividing by _totalframes then leaves
    // a percentage: 1 frame of 2 gives 1 * 100 / 2 = 50. SetAttribute, which the reader calls
    // SetMember, consumes all three.
    push->LookUp(2);
    push->LookUp(3);
    push->LookUp(0);
    program->AddActionRecord(push);
    program->GetVariable();
    push = new flaActionPushData;
    push->PushInteger(100);
    program->AddActionRecord(push);
    program->Multiply();
    push = new flaActionPushData;
    push->LookUp(1);
    program->AddActionRecord(push);
    program->GetVariable();
    program->Divide();
    program->SetAttribute();
    push = new flaActionPushData;
    push->LookUp(0);
    program->AddActionRecord(push);
    program->GetVariable();
    push = new flaActionPushData;
    // One push record carries both a double and a pool index, so the reader has to split mixed
    // types: it must list Float64 0.5 and then Constant 1.
    push->PushDouble(0.5);
    push->LookUp(1);
    program->AddActionRecord(push);
    program->GetVariable();
    program->TypedAdd();
    program->TypedEquals();
    // The offset counts bytes from the end of the branch itself. The go-to takes 5 (code, two for
    // the length, two for the frame) and the play 1, so 6 lands on the end action. Adding or
    // removing an action between them needs a new offset.
    program->BranchIfTrue(6);
    program->GoToFrame(0);
    program->Play();
    program->End();
    frame1.emplace_back(program);

    auto* barShape = new flaDefineShape(1);
    barShape->AddFillStyle(0)->SetColor(0x33, 0x66, 0x99);
    // The shape uses its fill through the second of the two fill slots, which the reader reports
    // as rightFill.
    barShape->SetHasAltFillStyle(true);
    Rectangle(*barShape, 200, 8);
    frame1.emplace_back(barShape);

    // The clip has its own timeline: its frame count of 1 matches the single show-frame inside it.
    // It places character 1, the bar shape defined just before.
    auto* clip = new flaDefineMovieClip;
    clip->SetId(2);
    clip->SetFrameCount(1);
    clip->AddActionRecord(Place(1, 1, 0, -4));
    clip->AddActionRecord(new flaActionShowFrame);
    frame1.emplace_back(clip);

    auto* outline = new flaDefineShape(3);
    flaLineStyle* pen = outline->AddLineStyle();
    pen->SetWidth(1);
    pen->SetColor(0, 0, 0);
    // This shape is drawn by its line style alone, with no fill, so the check looks at lineStyle
    // instead of rightFill.
    outline->SetHasLineStyle(true);
    Rectangle(*outline, 202, 10);
    frame1.emplace_back(outline);

    auto* font = new flaActionDefineFont2;
    font->SetId(4);
    font->SetHasWideCodes(true);
    font->SetLanguage(1);
    font->SetName("_sans");
    // No glyphs are embedded, so the player draws the text with a font of its own device.
    font->SetGlyphCount(0);
    font->SetCodeOffset(2);
    frame1.emplace_back(font);

    auto* text = new flaActionDefineEditText;
    // The defaults come first because the setters below override some of them. Word wrap is not
    // set here, yet ExpectMovie requires it to be off.
    text->SetDefault();
    text->SetId(5);
    text->GetBounds().SetBounds(0, 100, 0, 20);
    text->SetHasText(true);
    text->SetIsReadOnly(true);
    text->SetHasColor(true);
    text->SetHasFont(true);
    text->SetHasLayout(true);
    // This is the id of the font record above, which therefore has to come earlier in the movie.
    text->SetFontId(4);
    text->SetFontHeight(12);
    text->SetAlignment(2);
    text->GetRGBAColor() = {0x10, 0x20, 0x30, 0xFF};
    text->SetVarName("percent");
    text->SetInitialText("Loading 0%");
    frame1.emplace_back(text);

    // Three characters share the frame at depths 1, 2 and 3, since a depth holds one character at
    // a time. Only this one is named, with the same string the program pushes.
    frame1.emplace_back(Place(2, 1, 199, 230, "bar"));
    // The outline is 202 wide from x 198 and so ends at 400, while the bar runs from 199 to 399:
    // one pixel to spare on either side.
    frame1.emplace_back(Place(3, 2, 198, 229));
    frame1.emplace_back(Place(5, 3, -20, 250));
    frame1.emplace_back(new flaActionShowFrame);
    for (auto& record : frame1)
        record->DumpActionRecordInFile(dump);

    flaAction steer;
    auto* target = new flaActionSetTarget;
    target->SetTargetName("1");
    steer.AddActionRecord(target);
    auto* go = new flaActionGotoFrame;
    go->SetFrameIndex(0);
    steer.AddActionRecord(go);
    steer.AddActionRecord(new flaActionPlay);
    // No end action was added to this list, yet the reader must find one after Play: writing the
    // tag supplies it. The program of frame 1 adds its own.
    steer.DumpDoActionTag(dump);
    flaActionShowFrame().DumpActionRecordInFile(dump);
    dump.DataU16(0); // end of the movie
    // This has to come last, when the buffer holds the whole movie, because the length counts the
    // header and the end tag too.
    Patch32(dump, 4, uint32_t(dump.GetBuffer().size()));
}

// Runs the reader script on the movie and parses the JSON it prints. Failures are recorded without
// stopping, and the result is then an empty object, on which the checks in ExpectMovie fail in
// turn.
QJsonObject Read(const QString& path)
{
    const ProcessResult node =
        RunProgram("node", {QString(VZ_SOURCE_ROOT) + "/tests/swf/node/read_swf.mjs", path});
    EXPECT_EQ(node.exitCode, 0) << node.err
                                << "\n(the readers are installed by `npm ci` in tests/swf/node: see scripts/deps.sh)";
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(node.out), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << node.out.substr(0, 300);
    return document.object();
}

} // namespace

namespace {

// Collects one text field of each item, in order. An item without the key gives an empty string,
// so it shows up in the comparison instead of being skipped.
std::vector<std::string> Names(const QJsonArray& items, const char* key)
{
    std::vector<std::string> names;
    for (const QJsonValue& item : items)
        names.push_back(item.toObject().value(key).toString().toStdString());
    return names;
}

// Checks what Rectangle wrote, with sizes in twentieths of a pixel. The style argument is the key
// under which the reader reports the style in use.
void ExpectRectangleEdges(const QJsonObject& shape, int width, int height, const char* style)
{
    const QJsonArray records = shape["records"].toArray();
    // One style change with the starting point, then four edges. The assertion leaves only this
    // helper, and the caller goes on.
    ASSERT_EQ(records.size(), 5);
    const QJsonObject change = records[0].toObject();
    EXPECT_EQ(change["typeName"].toString(), "StyleChange");
    EXPECT_EQ(change["moveTo"].toObject()["x"].toInt(), width);
    EXPECT_EQ(change["moveTo"].toObject()["y"].toInt(), height / 2);
    // Style numbers count from 1, with 0 meaning none, so this is the first style of the shape.
    EXPECT_EQ(change[style].toInt(), 1) << style;
    const int deltas[4][2] = {{-width, 0}, {0, -height}, {width, 0}, {0, height}};
    for (int i = 0; i < 4; ++i) {
        const QJsonObject edge = records[i + 1].toObject();
        EXPECT_EQ(edge["typeName"].toString(), "Edge");
        EXPECT_FALSE(edge.contains("controlDelta")) << "a straight edge";
        EXPECT_EQ(edge["delta"].toObject()["x"].toInt(), deltas[i][0]) << i;
        EXPECT_EQ(edge["delta"].toObject()["y"].toInt(), deltas[i][1]) << i;
    }
}

void ExpectPlacement(const QJsonObject& place, int id, int depth, int x, int y, const char* name)
{
    EXPECT_EQ(place["tagName"].toString(), "PlaceObject");
    EXPECT_EQ(place["characterId"].toInt(), id);
    EXPECT_EQ(place["depth"].toInt(), depth);
    // A new placement, not a change to a character already at that depth.
    EXPECT_FALSE(place["isUpdate"].toBool());
    const QJsonObject matrix = place["matrix"].toObject();
    EXPECT_EQ(matrix["translateX"].toInt(), x);
    EXPECT_EQ(matrix["translateY"].toInt(), y);
    // Scales are 16.16 fixed point: 65536 is 1.0. Place sets only a translation, so the scale must
    // read as one and the skew as zero.
    EXPECT_EQ(matrix["scaleX"].toObject()["epsilons"].toInt(), 65536);
    EXPECT_EQ(matrix["rotateSkew0"].toObject()["epsilons"].toInt(), 0);
    if (name) {
        EXPECT_EQ(place["name"].toString(), name);
    } else {
        EXPECT_FALSE(place.contains("name"));
    }
}

void ExpectMovie(const QJsonObject& movie)
{
    const QJsonObject header = movie["header"].toObject();
    EXPECT_EQ(header["swfVersion"].toInt(), 6);
    EXPECT_EQ(header["frameCount"].toInt(), 2);
    EXPECT_EQ(header["frameRate"].toObject()["epsilons"].toInt(), 24 << 8);
    EXPECT_EQ(header["frameSize"].toObject()["xMax"].toInt(), kWidth * 20);
    EXPECT_EQ(header["frameSize"].toObject()["yMax"].toInt(), kHeight * 20);

    const QJsonArray tags = movie["tags"].toArray();
    const std::vector<std::string> expectedTags = {
        "SetBackgroundColor", "DoAction", "DefineShape", "DefineSprite", "DefineShape", "DefineFont",
        "DefineDynamicText", "PlaceObject", "PlaceObject", "PlaceObject", "ShowFrame", "DoAction", "ShowFrame"};
    // The checks below pick tags by position, so a wrong list has to stop here.
    ASSERT_EQ(Names(tags, "tagName"), expectedTags);

    const QJsonObject background = tags[0].toObject()["color"].toObject();
    // Channels go up to 255, so the sum reaches 765 only when all three are full: white.
    EXPECT_EQ(background["r"].toInt() + background["g"].toInt() + background["b"].toInt(), 3 * 255);

    // The loading program: the pool, the pushed values, and the branch
    // landing on the end action, past the go-to and the play.
    const QJsonArray program = tags[1].toObject()["actions"].toArray();
    const std::vector<std::string> expectedActions = {
        "ConstantPool", "Push", "GetVariable", "Push", "Multiply", "Push", "GetVariable", "Divide", "SetMember",
        "Push", "GetVariable", "Push", "GetVariable", "Add2", "Equals2", "If", "GotoFrame", "Play", "End"};
    ASSERT_EQ(Names(program, "name"), expectedActions);
    QStringList pool;
    for (const QJsonValue& v : program[0].toObject()["pool"].toArray())
        pool << v.toString();
    EXPECT_EQ(pool, QStringList({"_framesloaded", "_totalframes", "bar", "_xscale"}));
    // Gives each pushed value as its type and number, such as "Sint32 100". For a Constant the
    // number is the index into the pool, not the string.
    const auto pushed = [&](int action) {
        std::vector<std::string> values;
        for (const QJsonValue& v : program[action].toObject()["values"].toArray())
            values.push_back(v.toObject()["typeName"].toString().toStdString() + " " +
                             QString::number(v.toObject()["value"].toDouble()).toStdString());
        return values;
    };
    EXPECT_EQ(pushed(1), (std::vector<std::string>{"Constant 2", "Constant 3", "Constant 0"}));
    EXPECT_EQ(pushed(3), (std::vector<std::string>{"Sint32 100"}));
    EXPECT_EQ(pushed(11), (std::vector<std::string>{"Float64 0.5", "Constant 1"}));
    const QJsonObject branch = program[15].toObject();
    EXPECT_EQ(branch["offset"].toInt(), 6);
    // The branch's end plus its offset must be the start of action 18, the end action. This proves
    // the target from the positions the reader found, not only from the number written.
    EXPECT_EQ(branch["end"].toInt() + branch["offset"].toInt(), program[18].toObject()["start"].toInt());
    EXPECT_EQ(program[16].toObject()["frame"].toInt(), 0);

    ExpectRectangleEdges(tags[2].toObject(), 4000, 160, "rightFill");
    const QJsonObject barStyles = tags[2].toObject()["shape"].toObject()["initialStyles"].toObject();
    EXPECT_EQ(barStyles["fill"].toArray()[0].toObject()["color"].toObject()["g"].toInt(), 0x66);

    const QJsonObject clip = tags[3].toObject();
    EXPECT_EQ(clip["id"].toInt(), 2);
    EXPECT_EQ(clip["frameCount"].toInt(), 1);
    const QJsonArray clipTags = clip["tags"].toArray();
    ASSERT_EQ(Names(clipTags, "tagName"), (std::vector<std::string>{"PlaceObject", "ShowFrame"}));
    ExpectPlacement(clipTags[0].toObject(), 1, 1, 0, -80, nullptr);

    ExpectRectangleEdges(tags[4].toObject(), 4040, 200, "lineStyle");
    const QJsonObject pen = tags[4].toObject()["shape"].toObject()["initialStyles"].toObject()["line"].toArray()[0].toObject();
    EXPECT_EQ(pen["width"].toInt(), 20);

    const QJsonObject font = tags[5].toObject();
    EXPECT_EQ(font["id"].toInt(), 4);
    EXPECT_EQ(font["fontName"].toString(), "_sans");
    EXPECT_EQ(font["language"].toInt(), 1);
    // Passes both when the reader leaves the glyphs out and when it gives an empty list.
    EXPECT_FALSE(font.contains("glyphs") && !font["glyphs"].toArray().isEmpty()) << "a device font has no outlines";

    const QJsonObject text = tags[6].toObject();
    EXPECT_EQ(text["id"].toInt(), 5);
    EXPECT_EQ(text["fontId"].toInt(), 4);
    // Font height is scaled like the lengths: 12 * 20 = 240. The 100 by 20 bounds likewise become
    // 2000 by 400.
    EXPECT_EQ(text["fontSize"].toInt(), 240);
    EXPECT_EQ(text["variableName"].toString(), "percent");
    EXPECT_EQ(text["text"].toString(), "Loading 0%");
    EXPECT_TRUE(text["readonly"].toBool());
    EXPECT_FALSE(text["wordWrap"].toBool());
    EXPECT_EQ(text["align"].toInt(), 2);
    EXPECT_EQ(text["color"].toObject()["b"].toInt(), 0x30);
    EXPECT_EQ(text["color"].toObject()["a"].toInt(), 0xFF);
    EXPECT_EQ(text["bounds"].toObject()["xMax"].toInt(), 2000);
    EXPECT_EQ(text["bounds"].toObject()["yMax"].toInt(), 400);

    // Positions are those of WriteMovie times 20: 199 becomes 3980 and 230 becomes 4600.
    ExpectPlacement(tags[7].toObject(), 2, 1, 3980, 4600, "bar");
    ExpectPlacement(tags[8].toObject(), 3, 2, 3960, 4580, nullptr);
    ExpectPlacement(tags[9].toObject(), 5, 3, -400, 5000, nullptr);

    const QJsonArray steer = tags[11].toObject()["actions"].toArray();
    ASSERT_EQ(Names(steer, "name"), (std::vector<std::string>{"SetTarget", "GotoFrame", "Play", "End"}));
    EXPECT_EQ(steer[0].toObject()["targetName"].toString(), "1");
    EXPECT_EQ(steer[1].toObject()["frame"].toInt(), 0);
}

} // namespace

// Writes the same movie afresh for each storage form and expects identical contents from the
// reader, so compression may change only how the file is stored.
TEST(SwfReadBack, PlainAndCompressedMoviesReadAsWritten)
{
    QTemporaryDir folder;
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        RecordingCallback callback;
        flaDump dump(kWidth, &callback);
        WriteMovie(dump);
        // The callback counts bits, so its total must be eight times the bytes in the buffer.
        // Patching the length in place must not add to it.
        EXPECT_EQ(callback.Total(), 8 * dump.GetBuffer().size());
        const QString path = folder.filePath(compressed ? "compressed.swf" : "plain.swf");
        // A changeable copy is handed over, and the check after the call makes sure the requested
        // form was kept.
        bool compress = compressed;
        ASSERT_TRUE(dump.WriteFileOnDisk(PL_FileSpec(UT_String(path)), compress));
        EXPECT_EQ(compress, compressed);

        const ProcessResult file = RunProgram("file", {"-b", path});
        const std::string expected = compressed ? "Macromedia Flash data (compressed), version 6"
                                                : "Macromedia Flash data, version 6";
        // Only the beginning is compared, since the tool may print more after the version.
        EXPECT_EQ(file.out.substr(0, expected.size()), expected) << file.out;

        ExpectMovie(Read(path));
    }
}
