// The loading bar in front of an exported movie, written by the object
// library's writer and read back with swf-parser and avm1-parser.
#include "SwfExportTestSupport.h"

#include "swf/export/FL_Preloader.h"
#include "swf/flaGeometry.h"

#include <QTemporaryDir>

using namespace swfexport;

namespace {

// Movie size in pixels. The pixel positions checked further down, such as 199, 230 for the bar,
// are those expected at this size.
constexpr int kWidth = 550, kHeight = 400;

// A movie with or without the loading bar and one body frame showing a
// square; returns the square's id.
int BuildMovie(flaMovie& movie, bool preloader)
{
    // A gtest ASSERT would not compile in this helper because it returns a value, so the checks
    // are EXPECTs and building goes on after a failed one.
    movie.SetFrameSize(kWidth, kHeight);
    movie.SetFrameRate(24);
    EXPECT_EQ(FL_ExportPreloader(movie, preloader), preloader);
    const int body = FL_FirstBodyFrame(movie);
    // Frames count from 0. The preloader takes frames 0 and 1, so the body is frame 2, or frame 0
    // without it.
    EXPECT_EQ(body, preloader ? 2 : 0);
    // The argument acts as a number of frames, not an index: 3 with the preloader and 1 without,
    // the same figures the tests later read from the header's frameCount.
    movie.CreateFrameUpTo(body + 1);
    // Nothing here deletes the objects made with new. The square is used again after
    // AddNewCharacter, so it has to be still alive when it is placed.
    auto* square = new flaGeometry(movie.GetNewCharacterId());
    flaSubGeometry* sub = square->AddChildGeometry();
    flaRGBA red;
    red.red = 200;
    red.alpha = 255;
    flaColor* fill = sub->CreateSolidColour(red, 1);
    auto* stroke = new flaStroke;
    // The fifth point repeats the first to close the square. Only the first element spells out
    // std::pair, which is enough to fix the list's type; the plain braces then convert to it.
    for (auto [x, y] : {std::pair{0.1f, 0.1f}, {0.2f, 0.1f}, {0.2f, 0.2f}, {0.1f, 0.2f}, {0.1f, 0.1f}})
        stroke->AddPoint(x, y);
    sub->AddStroke(stroke, new flaStyle(1, nullptr, fill, nullptr));
    const int id = movie.AddNewCharacter(square);
    movie.GetFrame(body)->PlaceNewCharacterInFrame(flaCharacterInfo(square, 5));
    return id;
}

std::vector<std::string> Pushed(const QJsonObject& action)
{
    std::vector<std::string> values;
    for (const QJsonValue& v : action["values"].toArray())
        values.push_back(v.toObject()["typeName"].toString().toStdString() + " " +
                         QString::number(v.toObject()["value"].toDouble()).toStdString());
    return values;
}

// Takes x and y in pixels and compares them in twips, 20 to a pixel, so 199 is looked for as 3980.
// A scale of 65536 is 1.0 in 16.16 fixed point. A null name means the tag must carry no name at
// all.
void ExpectPlace(const QJsonObject& place, int id, int depth, int x, int y, const char* name)
{
    EXPECT_EQ(place["tagName"].toString(), "PlaceObject");
    EXPECT_EQ(place["characterId"].toInt(), id);
    EXPECT_EQ(place["depth"].toInt(), depth);
    const QJsonObject matrix = place["matrix"].toObject();
    EXPECT_EQ(matrix["translateX"].toInt(), x * 20);
    EXPECT_EQ(matrix["translateY"].toInt(), y * 20);
    EXPECT_EQ(matrix["scaleX"].toObject()["epsilons"].toInt(), 65536);
    if (name)
        EXPECT_EQ(place["name"].toString(), name);
    else
        EXPECT_FALSE(place.contains("name"));
}

// Checks a 200 by 8 pixel rectangle traced from its bottom right corner: left, up, right, down.
// The four deltas add up to zero, so the path closes. From 200, 4 it runs through 0, 4 then 0, -4
// then 200, -4 and back.
void ExpectEdges(const QJsonObject& shape, int startX, int startY, const char* style, int index)
{
    const QJsonArray records = shape["records"].toArray();
    // One move followed by four edges. A failure here leaves only this helper, and the calling
    // test carries on.
    ASSERT_EQ(records.size(), 5);
    const QJsonObject move = records[0].toObject();
    EXPECT_EQ(move["moveTo"].toObject()["x"].toInt(), startX * 20);
    EXPECT_EQ(move["moveTo"].toObject()["y"].toInt(), startY * 20);
    // The caller names the key to look up, a fill or a line. Style indexes count from 1 in the
    // format, 0 meaning no style.
    EXPECT_EQ(move[style].toInt(), index) << style;
    const int deltas[4][2] = {{-200, 0}, {0, -8}, {200, 0}, {0, 8}};
    for (int i = 0; i < 4; ++i) {
        const QJsonObject edge = records[i + 1].toObject();
        EXPECT_EQ(edge["typeName"].toString(), "Edge");
        EXPECT_FALSE(edge.contains("controlDelta"));
        EXPECT_EQ(edge["delta"].toObject()["x"].toInt(), deltas[i][0] * 20) << i;
        EXPECT_EQ(edge["delta"].toObject()["y"].toInt(), deltas[i][1] * 20) << i;
    }
}

} // namespace

// The tags are looked up by fixed position, so a tag added to or dropped from the preloader shifts
// each index after it. Tags 0 to 10 make up frame 0, and 11 to 15 make up frame 1.
TEST(Preloader, FrameZeroLoadsFrameOneLoopsAndTheBodyFollows)
{
    // The folder is deleted when this object goes out of scope, so it has to outlive both the
    // writing and the reading.
    QTemporaryDir folder;
    const QString path = folder.filePath("preloader.swf");
    flaMovie movie;
    const int squareId = BuildMovie(movie, true);
    ASSERT_TRUE(WriteMovie(movie, path));
    const QJsonObject json = NodeRead(path);
    const QJsonArray tags = json["tags"].toArray();
    // Has to stop the test when it fails, since begin() + 16 on a shorter list would be undefined.
    ASSERT_GE(tags.size(), 16);
    const std::vector<std::string> all = Names(tags, "tagName");
    const std::vector<std::string> preloader(all.begin(), all.begin() + 16);
    EXPECT_EQ(preloader,
              (std::vector<std::string>{"SetBackgroundColor", "DoAction", "DefineShape", "DefineSprite", "PlaceObject",
                                        "DefineShape", "PlaceObject", "DefineFont", "DefineDynamicText", "PlaceObject",
                                        "ShowFrame", "RemoveObject", "RemoveObject", "RemoveObject", "DoAction",
                                        "ShowFrame"}));

    const QJsonObject background = tags[0].toObject()["color"].toObject();
    // A channel holds at most 255, so the sum reaches 765 only for pure white.
    EXPECT_EQ(background["r"].toInt() + background["g"].toInt() + background["b"].toInt(), 3 * 255);

    // The program.
    const QJsonArray program = tags[1].toObject()["actions"].toArray();
    // PERCENT is a fraction, LOADED divided by TOTAL. With half the bytes loaded it is 0.5, which
    // gives round(0.5 * 100), or "Loading 50%", for the label and 0.5 * 200, or 100, for the
    // width.
    EXPECT_EQ(Names(program, "name"),
              (std::vector<std::string>{
                  "ConstantPool", "Push", "CallFunction", "SetVariable",                        // LOADED
                  "Push", "CallFunction", "SetVariable",                                        // TOTAL
                  "Push", "GetVariable", "Push", "GetVariable", "Divide", "SetVariable",        // PERCENT
                  "Push", "GetVariable", "Push", "Multiply", "Push", "GetVariable", "Push",     // percentLoaded
                  "CallMethod", "Add2", "Push", "Add2", "SetVariable",                          //
                  "Push", "GetVariable", "Push", "Multiply", "SetMember",                       // loaderBar._width
                  "Push", "GetVariable", "Push", "GetVariable", "Equals2", "Not", "If", "GotoFrame", "Play",
                  "End"}));
    QStringList pool;
    for (const QJsonValue& v : program[0].toObject()["pool"].toArray())
        pool << v.toString();
    // Order matters as well as content, because the pushes below refer to these strings by index.
    EXPECT_EQ(pool, QStringList({"LOADED", "getBytesLoaded", "TOTAL", "getBytesTotal", "PERCENT", "percentLoaded",
                                 "Loading ", "Math", "round", "%", "loaderBar", "_width"}));
    // Each row pairs an index in the program with its operands, the last one ending on top of the
    // stack. In action 1, CallFunction takes the name getBytesLoaded and the argument count 0,
    // leaving LOADED beneath the result for SetVariable.
    const struct {
        int action;
        std::vector<std::string> values;
    } pushes[] = {
        {1, {"Constant 0", "Float64 0", "Constant 1"}},
        {4, {"Constant 2", "Float64 0", "Constant 3"}},
        {7, {"Constant 4", "Constant 0"}},
        {9, {"Constant 2"}},
        {13, {"Constant 5", "Constant 6", "Constant 4"}},
        {15, {"Sint32 100"}},
        {17, {"Sint32 1", "Constant 7"}},
        {19, {"Constant 8"}},
        {22, {"Constant 9"}},
        {25, {"Constant 10", "Constant 11", "Constant 4"}},
        {27, {"Sint32 200"}},
        {30, {"Constant 0"}},
        {32, {"Constant 2"}},
    };
    for (const auto& p : pushes)
        EXPECT_EQ(Pushed(program[p.action].toObject()), p.values) << "action " << p.action;
    // The 6-byte branch lands on End, past GotoFrame 2 and Play.
    const QJsonObject branch = program[36].toObject();
    // GotoFrame takes 5 bytes (code, two of length, two of frame number) and Play takes 1. The
    // offset counts from the end of the If, and the branch is taken while LOADED and TOTAL differ.
    EXPECT_EQ(branch["offset"].toInt(), 6);
    EXPECT_EQ(branch["end"].toInt() + 6, program[39].toObject()["start"].toInt());
    EXPECT_EQ(program[37].toObject()["frame"].toInt(), 2);

    // The bar, its sprite placed as "loaderBar", the outline.
    const QJsonObject bar = tags[2].toObject();
    // The bar's left edge lies at x = 0, so a change of its sprite's width moves only the right
    // edge.
    ExpectEdges(bar, 200, 4, "rightFill", 1);
    const QJsonObject barBounds = bar["bounds"].toObject();
    EXPECT_EQ(barBounds["xMin"].toInt(), 0);
    EXPECT_EQ(barBounds["xMax"].toInt(), 4000);
    EXPECT_EQ(barBounds["yMin"].toInt(), -80);
    EXPECT_EQ(barBounds["yMax"].toInt(), 80);
    const QJsonObject fill = bar["shape"].toObject()["initialStyles"].toObject()["fill"].toArray()[0].toObject();
    EXPECT_EQ(fill["color"].toObject()["r"].toInt(), 204);
    EXPECT_EQ(fill["color"].toObject()["g"].toInt(), 204);
    EXPECT_EQ(fill["color"].toObject()["b"].toInt(), 204);

    // Scripts reach an instance by name only if it is something like a sprite; a bare shape has no
    // script object. That is why the bar is wrapped in a one-frame sprite.
    const QJsonObject sprite = tags[3].toObject();
    EXPECT_EQ(sprite["frameCount"].toInt(), 1);
    const QJsonArray spriteTags = sprite["tags"].toArray();
    ASSERT_EQ(Names(spriteTags, "tagName"), (std::vector<std::string>{"PlaceObject", "ShowFrame"}));
    ExpectPlace(spriteTags[0].toObject(), bar["id"].toInt(), 1, 0, 0, nullptr);
    ExpectPlace(tags[4].toObject(), sprite["id"].toInt(), 1, 199, 230, "loaderBar");

    const QJsonObject outline = tags[5].toObject();
    // The writer selects the last of the shape's styles: the 1-pixel pen.
    ExpectEdges(outline, 399, 234, "lineStyle", 2);
    // The path spans 199 to 399 across and 226 to 234 down. The expected bounds reach one pixel
    // further at the top, bottom and right, half the wider 40-twip pen, and stay at 199 on the
    // left.
    const QJsonObject outlineBounds = outline["bounds"].toObject();
    EXPECT_EQ(outlineBounds["xMin"].toInt(), 199 * 20);
    EXPECT_EQ(outlineBounds["xMax"].toInt(), 400 * 20);
    EXPECT_EQ(outlineBounds["yMin"].toInt(), 225 * 20);
    EXPECT_EQ(outlineBounds["yMax"].toInt(), 235 * 20);
    const QJsonArray pens = outline["shape"].toObject()["initialStyles"].toObject()["line"].toArray();
    ASSERT_EQ(pens.size(), 2);
    EXPECT_EQ(pens[0].toObject()["width"].toInt(), 40);
    EXPECT_EQ(pens[1].toObject()["width"].toInt(), 20);
    for (const QJsonValue& pen : pens)
        EXPECT_EQ(pen.toObject()["fill"].toObject()["color"].toObject()["g"].toInt(), 204);
    ExpectPlace(tags[6].toObject(), outline["id"].toInt(), 3, 0, 0, nullptr);

    // The font and the text field.
    const QJsonObject font = tags[7].toObject();
    EXPECT_EQ(font["fontName"].toString(), "Verdana");
    EXPECT_TRUE(font["isBold"].toBool());
    EXPECT_EQ(font["language"].toInt(), 1);
    // Passes with the glyph list missing or empty: no outlines are embedded, so the player draws
    // the text with a device font.
    EXPECT_FALSE(font.contains("glyphs") && !font["glyphs"].toArray().isEmpty());
    const QJsonObject text = tags[8].toObject();
    EXPECT_EQ(text["fontId"].toInt(), font["id"].toInt());
    EXPECT_EQ(text["fontSize"].toInt(), 200);
    // The field shows the variable of this name, so the program's SetVariable changes the label
    // without touching the field itself.
    EXPECT_EQ(text["variableName"].toString(), "percentLoaded");
    EXPECT_EQ(text["text"].toString(), "Loading 0 %");
    EXPECT_TRUE(text["readonly"].toBool());
    EXPECT_EQ(text["align"].toInt(), 2);
    const QJsonObject colour = text["color"].toObject();
    EXPECT_EQ(colour["r"].toInt() + colour["g"].toInt() + colour["b"].toInt(), 3 * 204);
    EXPECT_EQ(colour["a"].toInt(), 255);
    const QJsonObject textBounds = text["bounds"].toObject();
    // In pixels the box runs from -2 to 107 and from -2 to 19. Placed at 244, 207 it ends at y =
    // 226, the top of the outline's path.
    EXPECT_EQ(textBounds["xMin"].toInt(), -40);
    EXPECT_EQ(textBounds["xMax"].toInt(), 2140);
    EXPECT_EQ(textBounds["yMin"].toInt(), -40);
    EXPECT_EQ(textBounds["yMax"].toInt(), 380);
    ExpectPlace(tags[9].toObject(), text["id"].toInt(), 4, 244, 207, nullptr);

    // Placed objects stay on the display list across frames until removed, so these must be the
    // depths frame 0 placed: 1 for the bar, 3 for the outline, 4 for the text.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tags[11 + i].toObject()["depth"].toInt(), (std::vector<int>{1, 3, 4})[size_t(i)]);

    const QJsonArray loop = tags[14].toObject()["actions"].toArray();
    // GotoFrame alone leaves the movie stopped at its target, so Play has to follow for frame 0 to
    // run on into frame 1 again.
    ASSERT_EQ(Names(loop, "name"), (std::vector<std::string>{"GotoFrame", "Play", "End"}));
    EXPECT_EQ(loop[0].toObject()["frame"].toInt(), 0);

    // The body after the two preloader frames.
    const std::vector<QJsonObject> places = TagsNamed(json, "PlaceObject");
    ASSERT_FALSE(places.empty());
    // The body comes last in the file, so the last placement must be the square's.
    EXPECT_EQ(places.back()["characterId"].toInt(), squareId);
    EXPECT_EQ(json["header"].toObject()["frameCount"].toInt(), 3);
}

TEST(Preloader, OffLeavesOnlyTheBody)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("plain.swf");
    flaMovie movie;
    const int squareId = BuildMovie(movie, false);
    EXPECT_FALSE(movie.m_preloader);
    ASSERT_TRUE(WriteMovie(movie, path));
    const QJsonObject json = NodeRead(path);
    // Kinds of tag that come only with the preloader in these movies; the body needs just its
    // shape and one placement.
    for (const char* name : {"DoAction", "DefineSprite", "DefineFont", "DefineDynamicText", "RemoveObject"})
        EXPECT_TRUE(TagsNamed(json, name).empty()) << name;
    const std::vector<QJsonObject> places = TagsNamed(json, "PlaceObject");
    ASSERT_EQ(places.size(), 1u);
    EXPECT_EQ(places[0]["characterId"].toInt(), squareId);
    EXPECT_EQ(json["header"].toObject()["frameCount"].toInt(), 1);
    // One ShowFrame ends each frame, so the count has to agree with the header.
    EXPECT_EQ(TagsNamed(json, "ShowFrame").size(), 1u);
}
