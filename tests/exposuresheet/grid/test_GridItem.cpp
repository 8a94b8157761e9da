// Cell texts, exposure runs and the cell editors' name rule over a scene of
// every kind (the helpers per kind: test_GridItemHelpers.cpp).

#include "exposuresheet/grid/GridSceneFixture.h"
#include "exposuresheet/grid/DS_GridItemHelpers.h"

#include <QLineEdit>
#include <QValidator>

#include <gtest/gtest.h>

namespace {

class GridItem : public GridScene, public ::testing::Test {
protected:
    // The GridScene base is built first, so project and scene exist when SetProject runs. The grid
    // is declared before the item because the item takes its address.
    GridItem() : grid(40, 0), item(&grid) { item.SetProject(project.get(), scene); }
    std::string Drawing(int frame) { return item.GetDrawingText(vector, frame).utf8(); }
    DS_DopeSheetGrid grid;
    DS_DopeSheetGridItem item;
};

TEST_F(GridItem, ColumnsAreTheShownElements)
{
    ASSERT_GE(Column(vector), 0);
    EXPECT_EQ(item.LevelAt(Column(vector)), vector);
    // This product's columns are the drawing elements (the sound is not a column).
    EXPECT_EQ(item.LevelAt(Column(bitmap)), bitmap);
    EXPECT_EQ(item.LevelAt(Column(page)), page);
    EXPECT_EQ(Column(voice), -1);
    // An index past the last column gives null.
    EXPECT_EQ(item.LevelAt(1000), nullptr);
    EXPECT_EQ(item.HeaderLabel(Column(vector)), QStringLiteral("A"));
}

TEST_F(GridItem, DrawingTexts)
{
    EXPECT_EQ(Drawing(0), "A-1");
    // Frame 1 continues the run that began on frame 0, so it shows the timing bar in place of a
    // name.
    EXPECT_EQ(Drawing(1), "|");
    EXPECT_EQ(Drawing(3), "A-2");
    // Drawing "2" ends on frame 7, so frame 8 is empty.
    EXPECT_EQ(Drawing(8), "");
    // The settings add up from here: without the bar a held frame repeats the full text, and
    // without the element name only the drawing's name is left.
    grid.SetShowTimingAsBar(false);
    EXPECT_EQ(Drawing(1), "A-1");
    grid.SetShowLevelName(false);
    EXPECT_EQ(Drawing(1), "1");
    EXPECT_EQ(item.GetEditableDrawingText(vector, 4).utf8(), "2");
    EXPECT_EQ(item.GetEditableDrawingText(vector, 9).utf8(), "");
}

TEST_F(GridItem, NameTooLongAtTwoHundredCharacters)
{
    struct Case {
        size_t nameLength;
        bool tooLong;
    };
    // The limit applies to the whole text, not to the element's name: 197 characters and "-1" make
    // 199 and are shown, 198 and "-1" make 200 and are replaced.
    for (const Case c : {Case{197, false}, Case{198, true}}) {
        auto* level = AddVector(std::string(c.nameLength, 'n').c_str());
        const DopeSheetDrawingId id = level->CreateDrawing(UT_String("1"));
        Expose(level, id, 0, 1);
        const std::string text = item.GetDrawingText(level, 0).utf8();
        if (c.tooLong)
            EXPECT_EQ(text, "Name Too Long") << c.nameLength;
        else
            EXPECT_EQ(text, std::string(c.nameLength, 'n') + "-1") << c.nameLength;
    }
}

TEST_F(GridItem, LipSyncTexts)
{
    struct Case {
        int mouth;
        const char* name;
        const char* text;
    };
    // Mouths 1 to 7 read as the letters A to G, while 0 and 8 both read as X. A named mouth shows
    // its name first and the letter in brackets, so mouth 2 named "Ah" gives "Ah ( B )".
    const Case cases[] = {{0, "", "X"}, {8, "", "X"}, {1, "", "A"}, {7, "", "G"}, {2, "Ah", "Ah ( B )"}};
    // Each case gets a frame of its own, from 2 to 6, so the named mouth of the last case is still
    // on frame 6 for the check after the loop.
    int frame = 2;
    for (const Case& c : cases) {
        voice->SetLipSyncInfo(frame, c.mouth);
        voice->SetLipSyncName(frame, UT_String(c.name));
        EXPECT_EQ(item.GetSoundText(voice, frame).utf8(), c.text) << c.mouth;
        ++frame;
    }
    EXPECT_EQ(item.GetEditableSoundText(voice, 6).utf8(), "Ah");
    // The tone ends at frame 23, so frame 30 has no sound and no text.
    EXPECT_EQ(item.GetSoundText(voice, 30).utf8(), "");
    EXPECT_EQ(DS_DopeSheetGridItem::MouthLetter(8), 'X');
    EXPECT_FALSE(DS_DopeSheetGridItem::MouthPixmap('B').isNull());
}

TEST_F(GridItem, ExposureRunsAndTheDragZone)
{
    const int col = Column(vector);
    EXPECT_EQ(item.GetStartOfGroup(6, col), 3);
    EXPECT_EQ(item.GetStartOfGroup(2, col), 0);
    // A frame outside any run is its own start. The same holds for the sound, whose column is -1.
    EXPECT_EQ(item.GetStartOfGroup(12, col), 12);
    EXPECT_EQ(item.GetStartOfGroup(5, Column(voice)), 5);
    // The parameter up counts pixels from the cell's last row. QRect's bottom is top plus height
    // minus 1, so the cell of frame 7 ends at y 159; 159 to 156 are in the zone and 155 is not, a
    // strip of 4 pixels.
    auto zone = [&](int frame, int up) {
        const QRect cell(0, frame * 20, 100, 20);
        return item.IsDragExposureZone(QPoint(50, cell.bottom() - up), cell, frame, col);
    };
    EXPECT_TRUE(zone(7, 0));
    EXPECT_TRUE(zone(7, 3));
    EXPECT_FALSE(zone(7, 4));
    // Only the last frame of a run has the zone: 7 and 2 do, 6 lies inside its run and 8 is empty.
    EXPECT_FALSE(zone(6, 0));
    EXPECT_TRUE(zone(2, 0));
    EXPECT_FALSE(zone(8, 0));
}

TEST_F(GridItem, EditorsRefuseForbiddenCharacters)
{
    QWidget parent;
    // Declared after parent, so the editor is deleted first and takes itself off the parent's list
    // of children, which avoids a second delete.
    std::unique_ptr<QWidget> editor(item.CreateEditor(&parent, 4, Column(vector)));
    auto* edit = qobject_cast<QLineEdit*>(editor.get());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("2"));
    const QValidator* v = edit->validator();
    ASSERT_NE(v, nullptr);
    // Invalid, unlike Intermediate, makes a QLineEdit refuse the key, so these characters cannot
    // be typed even in passing.
    for (const char* bad : {"a/b", "a:b", "x.y", "*", "\\", "<", ">", "?", "\"", "|"}) {
        QString text = QString::fromLatin1(bad);
        int pos = 0;
        EXPECT_EQ(v->validate(text, pos), QValidator::Invalid) << bad;
    }
    // The empty name has to be Acceptable, or Return would not commit a cleared editor.
    for (const char* good : {"", "B12", "a name with spaces"}) {
        QString text = QString::fromLatin1(good);
        int pos = 0;
        EXPECT_EQ(v->validate(text, pos), QValidator::Acceptable) << good;
    }
    // A lip-sync cell gets an editor with its name; a waveform cell and no sound get none.
    voice->SetLipSyncInfo(5, 3);
    voice->SetLipSyncName(5, UT_String("oh"));
    // The sound has no column, so item.CreateEditor cannot reach it by index and the helper is
    // asked for directly.
    DS_GridItemTypeHelperAbstract* sound =
        GUT_HelperFactory::Instance().GetGridItemHelper(AS_DopeSheetLevelType::kSound, &item);
    ASSERT_NE(sound, nullptr);
    std::unique_ptr<QWidget> lip(sound->CreateEditor(&parent, voice, 5));
    ASSERT_NE(qobject_cast<QLineEdit*>(lip.get()), nullptr);
    EXPECT_EQ(qobject_cast<QLineEdit*>(lip.get())->text(), QStringLiteral("oh"));
    EXPECT_NE(qobject_cast<QLineEdit*>(lip.get())->validator(), nullptr);
    // Frame 40 lies past the end of the tone.
    EXPECT_EQ(sound->CreateEditor(&parent, voice, 40), nullptr);
    // The cell found at frame 0 spans the whole tone, so switching its mode also takes the editor
    // away from frame 5, which had one a moment ago.
    voice->GetSoundCellAt(0)->SetLipSyncMode(false);
    EXPECT_EQ(sound->CreateEditor(&parent, voice, 5), nullptr);
}

} // namespace
