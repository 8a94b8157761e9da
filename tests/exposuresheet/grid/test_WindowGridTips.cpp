// Tool tips of cells and element headers, and selecting sound clips (double
// click on a waveform cell, the clip from its start or to its end), on a
// scene whose grid columns include sound elements.

#include "exposuresheet/grid/GridSceneFixture.h"

#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

// Sound elements are grid columns while core configuration bool 44 is off;
// set before the scene (and its composition order) is made.
struct SoundColumns {
    SoundColumns() : saved(UT_Config<UT_ConfigCore>::_boolConfigs)
    {
        UT_Config<UT_ConfigCore>::_boolConfigs[UT_ConfigCore::kBool44] = false;
    }
    ~SoundColumns() { UT_Config<UT_ConfigCore>::_boolConfigs = saved; }
    std::map<UT_ConfigCore::BoolConfig_t, bool> saved;
};

class WindowGridTips : public SoundColumns, public GridScene, public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_GT(Place(30, 41), 0) << "a waveform clip on frames 30-40";
        grid = std::make_unique<DS_DopeSheetGrid>(50, scene->GetSPCompositionOrder()->GetVisibleSize(
                                                          AS_COVisIdx::ColumnGroup));
        item = std::make_unique<DS_DopeSheetGridItem>(grid.get());
        item->SetProject(project.get(), scene);
        grid->SetCellSource(item.get());
        grid->resize(700, 500);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
        a = Column(vector);
        s = Column(voice);
        ASSERT_GE(a, 0);
        ASSERT_GE(s, 0) << "the sound element is a column";
    }
    void TearDown() override { QToolTip::hideText(); }
    // The tool tip a help event at p of w asked for (empty when none); a
    // non-empty one is on screen.
    QString TipAt(QWidget* w, QPoint p)
    {
        QHelpEvent e(QEvent::ToolTip, p, w->mapToGlobal(p));
        QApplication::sendEvent(w, &e);
        const QString shown = grid->LastToolTip();
        if (!shown.isEmpty()) {
            EXPECT_TRUE(QToolTip::isVisible());
            EXPECT_EQ(QToolTip::text(), shown);
        }
        return shown;
    }
    QPoint Cell(int frame, int column) const
    {
        return grid->frameCellGeometry(frame, column).center() - grid->contentsOffset();
    }
    // The selection as (first frame, first column, last frame, last column).
    std::vector<int> Selection() const
    {
        std::vector<int> out;
        for (int c = 0; c < grid->numLevels(); ++c)
            for (int f = 0; f < grid->numFrames(); ++f)
                if (grid->isSelected(f, c)) {
                    if (out.empty())
                        out = {f, c, f, c};
                    out[2] = std::max(out[2], f);
                    out[3] = std::max(out[3], c);
                }
        return out;
    }

    std::unique_ptr<DS_DopeSheetGrid> grid;
    std::unique_ptr<DS_DopeSheetGridItem> item;
    int a = -1, s = -1;
};

TEST_F(WindowGridTips, CellsShowTheirNoteAndHeadersTheElementsNote)
{
    EXPECT_EQ(TipAt(grid->viewport(), Cell(4, a)), QStringLiteral("check the arm"));
    EXPECT_EQ(TipAt(grid->viewport(), Cell(3, a)), QString()) << "a cell without a note";
    EXPECT_EQ(TipAt(grid->viewport(), Cell(4, s)), QString()) << "sound cells have no notes";
    const QPoint section(grid->columnPos(a) + 30, 10);
    EXPECT_EQ(TipAt(grid->elementHeader(), section), QString());
    vector->SetAnnotation(UT_String("walk cycle"));
    EXPECT_EQ(TipAt(grid->elementHeader(), section), QStringLiteral("walk cycle"));
    EXPECT_EQ(TipAt(grid->elementHeader(), QPoint(grid->contentsWidth() + 20, 10)), QString());
}

TEST_F(WindowGridTips, SelectSoundAtSelectsClips)
{
    // A waveform cell: the whole clip.
    grid->clearSelection();
    grid->SelectSoundAt(33, s);
    EXPECT_EQ(Selection(), (std::vector<int>{30, s, 40, s}));
    // A lip-sync cell shows no waveform: nothing.
    grid->clearSelection();
    grid->SelectSoundAt(5, s);
    EXPECT_TRUE(Selection().empty());
    // From the clip's start down to the frame; from frame2 to the clip's end.
    grid->SelectSoundAt(5, -1, s);
    EXPECT_EQ(Selection(), (std::vector<int>{0, s, 5, s}));
    grid->SelectSoundAt(-1, 35, s);
    EXPECT_EQ(Selection(), (std::vector<int>{35, s, 40, s}));
    // No clip there, or not a sound column: nothing changes.
    grid->SelectSoundAt(-1, 27, s);
    EXPECT_EQ(Selection(), (std::vector<int>{35, s, 40, s}));
    grid->SelectSoundAt(2, a);
    EXPECT_EQ(Selection(), (std::vector<int>{35, s, 40, s}));
}

TEST_F(WindowGridTips, DoubleClickOnAWaveformCellSelectsTheClip)
{
    grid->ensureCellVisible(34, s);
    QApplication::processEvents();
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, Cell(34, s));
    QApplication::processEvents();
    EXPECT_EQ(Selection(), (std::vector<int>{30, s, 40, s}));
}

} // namespace
