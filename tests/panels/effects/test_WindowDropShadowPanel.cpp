// The drop-shadow panel under a window manager on an effect element of a
// real scene: typed placement and opacity with their limits, the opacity
// slider dragged and stepped, the colour dialog, hide-elements, the reset
// button on its press, the origin's units, and a form without the placement
// fields; every commit undone and redone by stored bytes.
#include "EffectPanelTestSupport.h"

#include "panels/effects/FXUI_DropShadow.h"

#include "core/geometry/VS_RGBA.h"
#include "gui/forms/UI_ColorLabel.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QPushButton>
#include <QTimer>

namespace {

using DS = FX_UpdateDropShadowCommand;

// Fixture with one drop-shadow effect whose values are set by hand. The tests write to shadow
// directly when they need a starting state, which calls for a Refresh if the panel is already up,
// and go through the panel or a command when the change itself is tested.
class WindowDropShadowPanel : public EffectPanelTest {
protected:
    void SetUp() override
    {
        EffectPanelTest::SetUp();
        shadow = new FX_DropShadow();
        // Each of the six placement numbers differs from its reset value, so a number that the
        // reset misses is noticed. They also differ from one another, so swapped fields are
        // noticed too.
        shadow->m_xAxis[0] = 2;
        shadow->m_xAxis[1] = 0.5;
        shadow->m_yAxis[0] = -1;
        shadow->m_yAxis[1] = 3;
        shadow->m_origin[0] = 12;
        shadow->m_origin[1] = -7;
        // Opacity is stored as a fraction but shown as a step from 0 to 255, so the panel starts
        // at 128.
        shadow->m_opacity = 128 / 255.0f;
        // Three different bytes, so that exchanged colour channels cannot pass unnoticed.
        shadow->m_color = 0x00336699u;
        level = AddEffect(shadow, 2);
    }
    FXUI_DropShadow* ShowPanel(const char* form = "forms/FXUI_DropShadow.ui")
    {
        return Show<FXUI_DropShadow>(form, level);
    }
    // Valid only after a panel has been shown. The cast is unchecked and relies on the fixture
    // showing no other kind of panel.
    FXUI_DropShadow* P() const { return static_cast<FXUI_DropShadow*>(panel); }
    // Runs a drop-shadow command the way another editor would.
    void SetOpacityByCommand(int alpha)
    {
        // Only alpha is filled in, since the kind eDSAlpha tells the command which part of the
        // data applies.
        DS::DropShadowData d;
        d.alpha = alpha;
        DS command(doc.project.get(), level->GetLevelId(), DS::eDSAlpha, d, doc.scene->GetDopeSheetId());
        ASSERT_TRUE(Undo().ExecuteCommand(&command, UT_String("x")));
    }
    // Clicks the colour label and picks color in its dialog.
    void ChooseColor(const QColor& color)
    {
        auto* label = panel->findChild<UI_ColorLabel*>("_colorLabel");
        ASSERT_NE(label, nullptr);
        bool seen = false;
        // The click below does not return until the dialog closes, so the code that operates the
        // dialog is queued beforehand and runs in the dialog's own event loop. Capturing locals by
        // reference works because the dialog is closed before this function ends.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                // The timer can fire before the dialog has become the active modal widget, so it
                // is waited for and then looked up again.
                VZ_WAIT_TRUE(qobject_cast<QColorDialog*>(QApplication::activeModalWidget()) != nullptr);
                dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            }
            if (!dialog)
                return;
            seen = true;
            dialog->setCurrentColor(color);
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        QTest::mouseClick(label, Qt::LeftButton);
        // Fails when no dialog came up, which would otherwise look the same as choosing a colour
        // without effect.
        EXPECT_TRUE(seen);
    }

    FX_DropShadow* shadow = nullptr;
    AS_EffectLevel* level = nullptr;
};

// Numbers beyond a limit are brought to it and committed, not refused: -12000 becomes -9999, 12000
// becomes 9999 and an opacity of -5 becomes 0. The opacity rows build on each other, as the second
// starts from the 100 left by the first.
TEST_F(WindowDropShadowPanel, TypedPlacementAndOpacityCommitTable)
{
    struct Row {
        const char* field;
        const char* typed;
        Units units;
        DS::enDSDataType kind;
        double value; // in the model: world units, opacity 0 to 255
        const char* shown;
    } const rows[] = {
        {"_xAxisXLE", "1.25", {2, 0, true}, DS::eDSXAxisX, 1.25, "1.25"},
        {"_xAxisYLE", "-3", {2, 0, true}, DS::eDSXAxisY, -3, "-3"},
        {"_yAxisXLE", "-12000", {2, 0, true}, DS::eDSYAxisX, -9999, "-9999"},
        {"_yAxisYLE", "12000", {2, 0, true}, DS::eDSYAxisY, 9999, "9999"},
        {"_originXLE", "40", {2, 0, true}, DS::eDSOriginX, 40, "40 wu"},
        {"_originYLE", "2 S", {3, 0, true}, DS::eDSOriginY, World(-2, UT_Coordinate::eNorthSouthFields), "2 S"},
        {"_alphaLineEdit", "100", {2, 0, true}, DS::eDSAlpha, 100, "100"},
        {"_alphaLineEdit", "-5", {2, 0, true}, DS::eDSAlpha, 0, "0"},
    };
    ASSERT_NE(ShowPanel(), nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.field) + " <- " + row.typed);
        UnitPreferences prefs(row.units.coordinate, row.units.angle, row.units.show);
        // The texts are rewritten in the row's units before the old one is read, or undo would be
        // compared with a text in other units.
        panel->Refresh();
        effectCommands.clear();
        const std::string before = Text(row.field);
        UndoRoundTripHooks hooks;
        hooks.afterUndo = [&] { EXPECT_EQ(Text(row.field), before); };
        hooks.afterRedo = [&] { EXPECT_EQ(Text(row.field), row.shown); };
        UndoRoundTrip(*doc.project).Run([&] { Type(row.field, row.typed, Commit::ReturnThenFocusOut); }, hooks);
        // Return commits, and leaving the field afterwards must not add a second command.
        ASSERT_EQ(effectCommands.size(), 1u);
        EXPECT_EQ(effectCommands[0].label, "Change Drop Shadow");
        EXPECT_EQ(effectCommands[0].kind, row.kind);
        // Indexed by the command's kind, so the order has to match the enumeration. The lone 0
        // keeps the place in front of the opacity, and no row reads it.
        const double model[] = {shadow->m_xAxis[0],
                                shadow->m_xAxis[1],
                                shadow->m_yAxis[0],
                                shadow->m_yAxis[1],
                                shadow->m_origin[0],
                                shadow->m_origin[1],
                                0,
                                shadow->m_opacity * 255.0};
        // A tolerance is needed because the opacity is a float that was divided by 255 and is
        // multiplied back here.
        EXPECT_NEAR(model[row.kind], row.value, 1e-4);
        EXPECT_EQ(Text(row.field), row.shown);
        Undo().ClearAll();
    }
}

// The limit is applied before the comparison with the stored value. With 255 stored, 300 becomes
// 255 and nothing changes; with 100 stored, the same entry is one commit.
TEST_F(WindowDropShadowPanel, AnOpacityOver255CommitsOnlyWhenItChangesSomething)
{
    shadow->m_opacity = 1.0f;
    ASSERT_NE(ShowPanel(), nullptr);
    ASSERT_EQ(Text("_alphaLineEdit"), "255");
    Type("_alphaLineEdit", "300", Commit::ReturnThenFocusOut);
    EXPECT_TRUE(effectCommands.empty());
    EXPECT_EQ(Undo().GetUndoCount(), 0u);
    EXPECT_EQ(Text("_alphaLineEdit"), "255");

    shadow->m_opacity = 100 / 255.0f;
    // Writing to the effect directly tells nobody, so the panel has to be refreshed by hand.
    panel->Refresh();
    ASSERT_EQ(Text("_alphaLineEdit"), "100");
    UndoRoundTrip(*doc.project).Run([&] { Type("_alphaLineEdit", "300", Commit::Return); });
    ASSERT_EQ(effectCommands.size(), 1u);
    EXPECT_EQ(effectCommands[0].shadow.alpha, 255);
    EXPECT_EQ(Text("_alphaLineEdit"), "255");
    EXPECT_EQ(P()->findChild<QSlider*>("_alphaSlider")->value(), 255);
}

TEST_F(WindowDropShadowPanel, EveryOpacitySetByCommandComesBackUnchanged)
{
    ASSERT_NE(ShowPanel(), nullptr);
    QSlider* slider = Slider("_alphaSlider");
    // Runs through all 256 steps to catch one that is rounded to its neighbour on the way from
    // command to float to text and slider.
    for (int alpha = 0; alpha <= 255; ++alpha) {
        SetOpacityByCommand(alpha);
        // The panel follows the document channel: no explicit refresh.
        ASSERT_EQ(Text("_alphaLineEdit"), std::to_string(alpha));
        ASSERT_EQ(slider->value(), alpha);
    }
    // The last two commands set 254 and 255, so one undo shows 254 and the redo 255.
    Undo().Undo();
    EXPECT_EQ(Text("_alphaLineEdit"), "254");
    Undo().Redo();
    EXPECT_EQ(Text("_alphaLineEdit"), "255");
    // The commands came from outside the panel and are not recorded, so an entry here would mean
    // that the panel answered an update with a command of its own.
    EXPECT_TRUE(effectCommands.empty());
}

TEST_F(WindowDropShadowPanel, DraggingTheOpacityLeavesOneStepAfterTheRelease)
{
    ASSERT_NE(ShowPanel(), nullptr);
    QSlider* slider = Slider("_alphaSlider");
    // Widened so that the 256 positions have at least a pixel each and XOf can find the ones on
    // the path.
    slider->setMinimumWidth(600);
    host->adjustSize();
    QApplication::processEvents();
    ASSERT_EQ(slider->value(), 128);
    std::vector<std::string> shown;
    std::vector<int> path;
    // Eight values, 120 down to 64 in steps of 8. The callback also runs right after the press,
    // when the value is still 128.
    for (int v = 120; v >= 64; v -= 8)
        path.push_back(v);
    UndoRoundTripHooks hooks;
    hooks.afterUndo = [&] { EXPECT_EQ(Text("_alphaLineEdit"), "128"); };
    UndoRoundTrip(*doc.project)
        .Run(
            [&] {
                Drag(slider, path, [&](int v) {
                    EXPECT_EQ(Text("_alphaLineEdit"), std::to_string(v));
                    EXPECT_EQ(Undo().GetUndoCount(), 0u);
                    // During the drag only the text follows the slider; the stored opacity stays
                    // at 128 until the release.
                    EXPECT_FLOAT_EQ(shadow->m_opacity, 128 / 255.0f);
                });
            },
            hooks);
    // Nine callbacks but one command, which carries the final value and not a value on the way.
    ASSERT_EQ(effectCommands.size(), 1u);
    EXPECT_EQ(effectCommands[0].label, "Change Drop Shadow");
    EXPECT_EQ(effectCommands[0].kind, DS::eDSAlpha);
    EXPECT_EQ(effectCommands[0].shadow.alpha, 64);
    EXPECT_EQ(Undo().GetUndoCount(), 1u);
    EXPECT_EQ(FXUI_DropShadow::ShownOpacity(shadow->m_opacity), 64);

    // A key step without a press commits at once.
    slider->setFocus(Qt::TabFocusReason);
    VZ_WAIT_TRUE(slider->hasFocus());
    // One step left of the 64 that the drag committed gives 63.
    QTest::keyClick(slider, Qt::Key_Left);
    EXPECT_EQ(Undo().GetUndoCount(), 2u);
    EXPECT_EQ(Text("_alphaLineEdit"), "63");
}

TEST_F(WindowDropShadowPanel, ResetOnThePressRestoresOnlyThePlacement)
{
    // Turned on so that the test can tell whether the reset leaves it alone.
    shadow->m_hideElements = true;
    ASSERT_NE(ShowPanel(), nullptr);
    auto* reset = panel->findChild<QPushButton*>("_resetB");
    ASSERT_NE(reset, nullptr);
    UndoRoundTripHooks hooks;
    hooks.afterUndo = [&] {
        EXPECT_DOUBLE_EQ(shadow->m_xAxis[0], 2);
        EXPECT_DOUBLE_EQ(shadow->m_yAxis[1], 3);
        EXPECT_DOUBLE_EQ(shadow->m_origin[0], 12);
        EXPECT_EQ(Text("_originXLE"), "12 wu");
    };
    // Set after the panel was shown, hence the refresh. It has to stay in force through the round
    // trip, because the undo hook expects the origin with its unit, 12 wu.
    UnitPreferences prefs(2, 0, true);
    panel->Refresh();
    UndoRoundTrip(*doc.project)
        .Run(
            [&] {
                // Press and release are sent separately, so the history can be checked while the
                // button is still down. A handler on the click would not have run by then.
                QTest::mousePress(reset, Qt::LeftButton);
                // Done before the button is let go.
                EXPECT_EQ(Undo().GetUndoCount(), 1u);
                QTest::mouseRelease(reset, Qt::LeftButton);
            },
            hooks);
    ASSERT_EQ(effectCommands.size(), 1u);
    // The whole reset is one command of kind eDSAll, so a single undo brings back both axes and
    // the origin.
    EXPECT_EQ(effectCommands[0].kind, DS::eDSAll);
    EXPECT_DOUBLE_EQ(shadow->m_xAxis[0], 1);
    EXPECT_DOUBLE_EQ(shadow->m_xAxis[1], 0);
    // The reset y axis is (1, 1) and not (0, 1), so the default placement is slanted.
    EXPECT_DOUBLE_EQ(shadow->m_yAxis[0], 1);
    EXPECT_DOUBLE_EQ(shadow->m_yAxis[1], 1);
    EXPECT_DOUBLE_EQ(shadow->m_origin[0], 0);
    EXPECT_DOUBLE_EQ(shadow->m_origin[1], 0);
    // Opacity, colour and the hide flag go through the same command but must come out as they
    // were.
    EXPECT_EQ(FXUI_DropShadow::ShownOpacity(shadow->m_opacity), 128);
    EXPECT_EQ(shadow->m_color, 0x00336699u);
    EXPECT_TRUE(shadow->m_hideElements);
    EXPECT_EQ(Text("_xAxisXLE"), "1");
    EXPECT_EQ(Text("_originYLE"), "0 wu");
}

TEST_F(WindowDropShadowPanel, AColourChosenInTheDialogIsOneStepAndTheSameColourNone)
{
    ASSERT_NE(ShowPanel(), nullptr);
    auto* label = panel->findChild<UI_ColorLabel*>("_colorLabel");
    EXPECT_EQ(QColorToCOLORREF(label->GetColor()), 0x00336699u);
    UndoRoundTripHooks hooks;
    // The label has to go back with the model on undo, not only the stored colour.
    hooks.afterUndo = [&] { EXPECT_EQ(QColorToCOLORREF(label->GetColor()), 0x00336699u); };
    UndoRoundTrip(*doc.project).Run([&] { ChooseColor(QColor(200, 10, 30)); }, hooks);
    ASSERT_EQ(effectCommands.size(), 1u);
    EXPECT_EQ(effectCommands[0].kind, DS::eDSColor);
    EXPECT_EQ(shadow->m_color, QColorToCOLORREF(QColor(200, 10, 30)));
    // The dialog is confirmed with the colour already stored, so neither a command nor an undo
    // step may follow.
    ChooseColor(QColor(200, 10, 30));
    EXPECT_EQ(effectCommands.size(), 1u);
    EXPECT_EQ(Undo().GetUndoCount(), 1u);
}

TEST_F(WindowDropShadowPanel, HideElementsIsOneStep)
{
    ASSERT_NE(ShowPanel(), nullptr);
    auto* hide = panel->findChild<QCheckBox*>("_hideElements");
    UndoRoundTripHooks hooks;
    hooks.afterUndo = [&] { EXPECT_FALSE(hide->isChecked()); };
    hooks.afterRedo = [&] { EXPECT_TRUE(hide->isChecked()); };
    // Clicks near the left edge, where the box is drawn, as the middle of a wide check box may
    // miss it.
    UndoRoundTrip(*doc.project)
        .Run([&] { QTest::mouseClick(hide, Qt::LeftButton, {}, QPoint(6, hide->height() / 2)); }, hooks);
    ASSERT_EQ(effectCommands.size(), 1u);
    EXPECT_EQ(effectCommands[0].kind, DS::eDSHideElements);
    EXPECT_TRUE(shadow->m_hideElements);
}

TEST_F(WindowDropShadowPanel, TheOriginFollowsTheUnitPreferences)
{
    // The sign turns into a direction: a negative x is west and a positive y is north. Minus two
    // east-west fields therefore reads 2 W. Further down both signs are swapped to reach E and S.
    shadow->m_origin[0] = -World(2, UT_Coordinate::eEastWestFields);
    shadow->m_origin[1] = World(1.5, UT_Coordinate::eNorthSouthFields);
    {
        UnitPreferences prefs(3, 0, true);
        ASSERT_NE(ShowPanel(), nullptr);
        EXPECT_EQ(Text("_originXLE"), "2 W");
        EXPECT_EQ(Text("_originYLE"), "1.5 N");
        shadow->m_origin[0] = World(1, UT_Coordinate::eEastWestFields);
        shadow->m_origin[1] = -World(0.5, UT_Coordinate::eNorthSouthFields);
        panel->Refresh();
        EXPECT_EQ(Text("_originXLE"), "1 E");
        EXPECT_EQ(Text("_originYLE"), "0.5 S");
    }
    // The same unit setting that gives "12 wu" elsewhere, but with the unit's display off, so 8 is
    // shown as a bare number.
    UnitPreferences prefs(2, 0, false);
    shadow->m_origin[0] = 8;
    panel->Refresh();
    EXPECT_EQ(Text("_originXLE"), "8");
    EXPECT_TRUE(effectCommands.empty());
}

// The small form lacks the axis and origin fields. The panel has to load without them and still
// edit opacity, colour and the hide flag, and its reset still has to work.
TEST_F(WindowDropShadowPanel, AFormWithoutThePlacementFieldsEditsTheRest)
{
    FXUI_DropShadow* p = nullptr;
    {
        AS_GlobalCellIteratorObservable.SetSelection(level);
        host = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(host.get());
        QFile file(QStringLiteral(VZ_SOURCE_ROOT "/tests/panels/data/forms/FXUI_DropShadowSmall.ui"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        UI_WidgetFactory factory;
        // The cast gives null if the form's top widget is of another class, and the assertion
        // below then stops the test.
        p = dynamic_cast<FXUI_DropShadow*>(factory.load(&file, nullptr));
        ASSERT_NE(p, nullptr);
        // Comes before Initialize, which connects the finished panel to the document.
        p->FinishCreate();
        panel = p;
        layout->addWidget(p);
        sink = new QLineEdit(host.get());
        layout->addWidget(sink);
        p->Initialize(&doc);
        host->show();
        host->activateWindow();
        // Typing needs the keyboard focus, and a window gets that only once it is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }
    EXPECT_FALSE(p->HasPlacementFields());
    EXPECT_EQ(Text("_alphaLineEdit"), "128");
    UndoRoundTrip(*doc.project).Run([&] { Type("_alphaLineEdit", "40", Commit::Return); });
    EXPECT_EQ(FXUI_DropShadow::ShownOpacity(shadow->m_opacity), 40);
    UndoRoundTrip(*doc.project).Run([&] { ChooseColor(QColor(1, 2, 3)); });
    EXPECT_EQ(shadow->m_color, QColorToCOLORREF(QColor(1, 2, 3)));
    auto* hide = p->findChild<QCheckBox*>("_hideElements");
    UndoRoundTrip(*doc.project).Run([&] {
        QTest::mouseClick(hide, Qt::LeftButton, {}, QPoint(6, hide->height() / 2));
    });
    EXPECT_TRUE(shadow->m_hideElements);
    // The reset changes the placement in the effect even though this form has no fields to show
    // it.
    UndoRoundTrip(*doc.project).Run([&] { QTest::mousePress(p->findChild<QPushButton*>("_resetB"), Qt::LeftButton); });
    EXPECT_DOUBLE_EQ(shadow->m_xAxis[0], 1);
    EXPECT_DOUBLE_EQ(shadow->m_origin[0], 0);
    // One command each for the opacity, the colour, the hide flag and the reset.
    EXPECT_EQ(effectCommands.size(), 4u);
}

TEST_F(WindowDropShadowPanel, RefreshesNeverExecuteACommand)
{
    // Set before showing, so that the first refresh has to tick the check box. That change must
    // not be taken for a click.
    shadow->m_hideElements = true;
    ASSERT_NE(ShowPanel(), nullptr);
    SendEveryNotification();
    // Repeated, because a refresh that left a control slightly off would show up as a change at
    // the next one.
    for (int i = 0; i < 3; ++i)
        panel->Refresh();
    EXPECT_TRUE(effectCommands.empty());
    EXPECT_EQ(Undo().GetUndoCount(), 0u);
}

} // namespace
