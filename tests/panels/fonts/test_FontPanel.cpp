// The font panel built from its form: the font list against fontconfig's own
// listing, the bold and italic rules of a font's faces, a refresh from the
// text tools, the start values, and what it writes into the font-property
// channel.
#include "panels/scene/ScenePanelTestSupport.h"

#include "gui/commands/GUT_CmdUI.h"
#include "panels/fonts/FUI_FontTabDlg.h"
#include "vector/text/FontManager.h"
#include "views/fonts/FUI_FontProperties.h"
#include "support/RunQueueClock.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QProcess>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Names without a face of their own, added as a document from another
// machine adds them, for the flag words no installed family has.
void AddFlagFamilies()
{
    // Neither family has a bold italic face, so choosing one cannot leave both styles on. They
    // differ only in PLAIN: with Flags 7 both styles may be off, with Flags 3 one has to be on.
    FontManager::addFont(UT_String("Flags 3"), FontManager::BOLD | FontManager::ITALIC);
    FontManager::addFont(UT_String("Flags 7"), FontManager::BOLD | FontManager::ITALIC | FontManager::PLAIN);
}

// Hears the channel as the text tools do.
struct ChannelListener : FUI_FontPropObserverInterface {
    ChannelListener() { FUI_GlobalFontPropObservableInstance().AddObserver(this); }
    // The channel is global and outlives the listener, so the listener leaves it before its
    // address becomes invalid.
    ~ChannelListener() override { FUI_GlobalFontPropObservableInstance().RemoveObserver(this); }
    void OnUpdateFontProperties(const OB_FontPropUpdateData& data) override
    {
        kinds.push_back(data.m_kind);
        fromPanel.push_back(data.m_record);
    }
    // kinds and fromPanel grow in step: the same index in both describes the same notification.
    std::vector<int> kinds;
    std::vector<bool> fromPanel;
};

class FontPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the panel is loaded, because its combo box is expected to list these two
        // names as well.
        AddFlagFamilies();
        // The record is global and carries over from one test to the next. Resetting it before the
        // panel is built keeps an earlier test's values out of the start values.
        FUI_GlobalFontPropObservableInstance().SetFontProperties(OB_FontProperties());
        panel.reset(LoadScenePanel<FUI_FontTabDlg>("forms/FUI_FontDlgForm.ui"));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use panel
        // without checking it again.
        ASSERT_NE(panel, nullptr);
        panel->show();
    }

    template <class T>
    T* Child(const char* name) const
    {
        // Both the object name and the widget class have to match the form; findChild gives null
        // when either differs.
        return panel->findChild<T*>(QString::fromLatin1(name));
    }
    QComboBox* Fonts() const { return Child<QComboBox>("m_fontCombo"); }
    QAbstractButton* Bold() const { return Child<QAbstractButton>("m_boldB"); }
    QAbstractButton* Italic() const { return Child<QAbstractButton>("m_italicB"); }
    // findText compares the whole text, case included, and gives -1 for a name that is not listed.
    // The index also serves as the font number stored in m_font.
    int IndexOf(const char* family) const { return Fonts()->findText(QString::fromLatin1(family)); }
    const OB_FontProperties& Record() const { return FUI_GlobalFontPropObservableInstance().GetFontProperties(); }

    // Bold and italic as the text tools last left them.
    void SetStyle(bool bold, bool italic)
    {
        Bold()->setChecked(bold);
        Italic()->setChecked(italic);
        // Works on a copy of the current record, so the chosen font, the size and the other fields
        // stay as they are.
        OB_FontProperties r = Record();
        r.m_bold = bold;
        r.m_italic = italic;
        FUI_GlobalFontPropObservableInstance().SetFontProperties(r);
    }

    std::unique_ptr<FUI_FontTabDlg> panel;
};

// The families fontconfig lists, with the faces each has, named and grouped
// the way the font list groups faces: style words other than regular, bold
// and italic stay part of the family's name.
std::map<std::string, unsigned> FontconfigFamilies()
{
    QProcess fc;
    fc.start(QStringLiteral("fc-list"), {QStringLiteral(":"), QStringLiteral("family"), QStringLiteral("style")});
    EXPECT_TRUE(vztest::WaitForFinished(fc, 30000));
    std::map<std::string, unsigned> families;
    for (const QString& line : QString::fromUtf8(fc.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const int colon = line.indexOf(QLatin1String(":style="));
        if (colon < 0)
            continue;
        // Family and style can both be comma-separated lists, and the first entry of each counts.
        // "DejaVu Sans,DejaVu Sans Condensed:style=Condensed Bold,Bold" gives the family "DejaVu
        // Sans" and the words "condensed" and "bold", hence the name "DejaVu Sans condensed" with
        // face 1. The 7 skips ":style=".
        const QString family = line.left(colon).section(',', 0, 0);
        QStringList words = line.mid(colon + 7).section(',', 0, 0).toLower().split(' ', Qt::SkipEmptyParts);
        // "Regular" vanishes from the name, but "book" does not: the Book face of DejaVu Sans
        // becomes a family of its own, "DejaVu Sans book", with only the plain face.
        words.removeAll("regular");
        const bool bold = words.removeAll("bold") > 0;
        // Without bold, italic is removed as part of this test; with bold it is only looked for
        // here and removed just below. Either way it is gone before the name is put together.
        const bool italic = bold ? words.contains("italic") : words.removeAll("italic") > 0;
        if (bold)
            words.removeAll("italic");
        QString name = family;
        // Sorting makes the name independent of word order: "Light Condensed" and "Condensed
        // Light" both end in "condensed light".
        words.sort();
        for (const QString& w : words)
            name += ' ' + w;
        // Bold italic has a bit of its own, 8, and is not 1 | 2. A family with separate bold and
        // italic faces gives 3, and only a combined face adds 8.
        const unsigned face = bold && italic ? 8u : bold ? 1u : italic ? 2u : 4u;
        // A new entry starts at 0 and collects one bit per line, so several files with the same
        // face change nothing.
        families[name.toStdString()] |= face;
    }
    return families;
}

TEST_F(FontPanelTest, ListsFontconfigsFamiliesAndEnablesBoldAndItalicByTheirFaces)
{
    const std::map<std::string, unsigned> expected = FontconfigFamilies();
    // With a nearly empty listing the loop below would check next to nothing.
    ASSERT_GE(expected.size(), 5u);
    ASSERT_EQ(expected.count("Humor Sans"), 1u) << "the one-face family is installed";
    EXPECT_EQ(expected.at("Humor Sans"), 4u);
    // There is no 4 here because the upright face is called Book and is counted under "DejaVu
    // Serif book".
    EXPECT_EQ(expected.at("DejaVu Serif"), 1u | 2u | 8u);
    std::set<std::string> listed;
    for (int i = 0; i < Fonts()->count(); ++i)
        listed.insert(Fonts()->itemText(i).toStdString());
    for (const auto& [family, faces] : expected) {
        SCOPED_TRACE(family);
        ASSERT_EQ(listed.count(family), 1u);
        // Each family found is struck off, so what remains after the loop is what the panel lists
        // beyond fontconfig.
        listed.erase(family);
        emit Fonts()->activated(IndexOf(family.c_str()));
        EXPECT_EQ(panel->StyleFlags(), faces);
        // The buttons follow bits 1 and 2 alone; a bold italic face by itself enables neither.
        EXPECT_EQ(Bold()->isEnabled(), (faces & 1u) != 0);
        EXPECT_EQ(Italic()->isEnabled(), (faces & 2u) != 0);
        EXPECT_EQ(Record().m_font, unsigned(IndexOf(family.c_str())));
        EXPECT_EQ(Record().m_fontName.utf8(), family);
    }
    EXPECT_EQ(listed, (std::set<std::string>{"Flags 3", "Flags 7"})) << "nothing else is listed";
}

TEST_F(FontPanelTest, AFontOutsideTheListIsIgnored)
{
    emit Fonts()->activated(IndexOf("Humor Sans"));
    // Created after the first choice, so that choice's own notifications are not counted.
    ChannelListener heard;
    // One index below the range, the first one past the end, and one further out.
    for (int index : {-1, Fonts()->count(), Fonts()->count() + 7})
        panel->OnFontSelChanged(index);
    EXPECT_TRUE(heard.kinds.empty());
    EXPECT_EQ(Fonts()->currentIndex(), IndexOf("Humor Sans"));
}

struct StyleRow {
    const char* family;      // its faces are the font flags
    bool bold, italic;       // before the font is chosen
    bool boldAfter, italicAfter, boldEnabled, italicEnabled;
    std::vector<int> kinds;  // notifications, in order
};

TEST_F(FontPanelTest, ChoosingAFontAppliesTheStyleRulesOfItsFaces)
{
    // In the last column 3 stands for bold, 4 for italic and 1 for the font, which is told last in
    // every row. A kind in the list does not mean that the value changed: "Flags 7" with both
    // styles on tells 3 although bold stays on. "Flags 3" from the same start tells italic once
    // more, and the plain face is all that sets the two apart.
    const std::vector<StyleRow> rows = {
        // Faces lacking bold: bold goes off and is told before the font.
        {"Humor Sans", true, false, false, false, false, false, {3, 1}},
        {"Humor Sans", true, true, false, false, false, false, {3, 4, 1}},
        {"Humor Sans", false, false, false, false, false, false, {1}},
        // No bold italic face: with both on, bold stays and italic goes.
        {"Flags 7", true, true, true, false, true, true, {4, 3, 1}},
        {"Flags 7", false, true, false, true, true, true, {1}},
        // No plain face: one of bold and italic comes on.
        {"DejaVu Sans", false, false, true, false, true, false, {3, 1}},
        {"DejaVu Serif", false, false, false, true, true, true, {4, 3, 1}},
        {"DejaVu Serif", true, true, true, true, true, true, {1}},
        {"Flags 3", true, true, true, false, true, true, {4, 3, 4, 1}},
        {"DejaVu Sans book", true, false, false, false, false, false, {3, 1}},
    };
    for (const StyleRow& row : rows) {
        SCOPED_TRACE(row.family);
        SCOPED_TRACE(std::string("bold ") + (row.bold ? "on" : "off") + ", italic " + (row.italic ? "on" : "off"));
        // Every row starts from a family with bold, italic and bold italic faces. The style is set
        // after this choice, not before, because choosing this font with both styles off would
        // itself turn italic on.
        emit Fonts()->activated(IndexOf("DejaVu Serif"));
        SetStyle(row.bold, row.italic);
        ChannelListener heard;
        ASSERT_GE(IndexOf(row.family), 0);
        emit Fonts()->activated(IndexOf(row.family));
        EXPECT_EQ(heard.kinds, row.kinds);
        EXPECT_EQ(heard.fromPanel, std::vector<bool>(heard.kinds.size(), true));
        EXPECT_EQ(Bold()->isChecked(), row.boldAfter);
        EXPECT_EQ(Italic()->isChecked(), row.italicAfter);
        EXPECT_EQ(Bold()->isEnabled(), row.boldEnabled);
        EXPECT_EQ(Italic()->isEnabled(), row.italicEnabled);
        EXPECT_EQ(Record().m_bold, row.boldAfter);
        EXPECT_EQ(Record().m_italic, row.italicAfter);
    }
}

TEST_F(FontPanelTest, TheBoldAndItalicCommandsToggleAndShowTheRecord)
{
    // This family has a plain face, so both styles can start off and each command is expected to
    // tell exactly one kind.
    emit Fonts()->activated(IndexOf("Flags 7"));
    SetStyle(false, false);
    ChannelListener heard;
    // No click has happened here, so the command itself has to turn the button on.
    panel->OnBold();
    EXPECT_TRUE(Bold()->isChecked());
    EXPECT_TRUE(Record().m_bold);
    GUT_CmdUI cmd;
    panel->OnUpdateBold(&cmd);
    EXPECT_TRUE(cmd.IsChecked());
    EXPECT_TRUE(cmd.IsEnabled());
    // A click toggles the button itself; the command only follows it.
    QTest::mouseClick(Italic(), Qt::LeftButton);
    EXPECT_TRUE(Italic()->isChecked());
    EXPECT_TRUE(Record().m_italic);
    panel->OnUpdateItalic(&cmd);
    EXPECT_TRUE(cmd.IsChecked());
    EXPECT_EQ(heard.kinds, (std::vector<int>{3, 4}));
    // Without a plain face, turning the last style off turns the other on.
    emit Fonts()->activated(IndexOf("Flags 3"));
    SetStyle(true, false);
    // Drops what the font choice above has told, leaving only the click to be compared.
    heard.kinds.clear();
    QTest::mouseClick(Bold(), Qt::LeftButton);
    EXPECT_FALSE(Bold()->isChecked());
    EXPECT_TRUE(Italic()->isChecked());
    // Italic, which comes on in its place, is told before bold, the style that was clicked.
    EXPECT_EQ(heard.kinds, (std::vector<int>{4, 3}));
}

TEST_F(FontPanelTest, StartsWithLeftAlignmentAutomaticKerningAndSize36)
{
    EXPECT_TRUE(Child<QToolButton>("m_leftB")->isChecked());
    for (const char* other : {"m_centerB", "m_rightB", "m_justifyB"})
        EXPECT_FALSE(Child<QToolButton>(other)->isChecked()) << other;
    EXPECT_TRUE(Child<QCheckBox>("m_autoKernCB")->isChecked());
    EXPECT_TRUE(Record().m_kerning);
    EXPECT_EQ(Record().m_size, 36.0f);
    EXPECT_EQ(Child<QSpinBox>("m_sizeSpin")->value(), 36);
    EXPECT_EQ(panel->objectName(), "FUI_FontDlgForm");
    EXPECT_FALSE(Record().m_outlineColour.isValid());
    // isHidden reports a child widget's own hidden state, whereas isVisible is also false when
    // merely a parent is not shown. The hidden controls still work: other tests refresh them and
    // commit values through them.
    for (const char* hidden : {"m_subscriptCombo", "m_subscriptLB", "m_leftMarginSpin", "m_rightMarginSpin",
                               "m_leftLB", "m_rightLB"})
        EXPECT_TRUE(Child<QWidget>(hidden)->isHidden()) << hidden;
    for (const char* align : {"m_leftB", "m_centerB", "m_rightB", "m_justifyB"}) {
        const QIcon icon = Child<QToolButton>(align)->icon();
        EXPECT_FALSE(icon.pixmap(24, QIcon::Normal, QIcon::On).isNull()) << align;
        EXPECT_FALSE(icon.pixmap(24, QIcon::Normal, QIcon::Off).isNull()) << align;
    }
}

// A text tool as observer: it fills the record and notifies kind 0.
struct TextToolDouble : ChannelListener {
    void Refresh(const OB_FontProperties& r)
    {
        // The record is stored before the notification so that the panel finds the new values in
        // the channel. Passing this as the sender keeps the double from hearing itself, so
        // whatever ends up in kinds came from the panel.
        FUI_GlobalFontPropObservableInstance().SetFontProperties(r);
        FUI_GlobalFontPropObservableInstance().NotifyField(this, OB_FontPropUpdateData::kAllProperties, false);
    }
};

TEST_F(FontPanelTest, ARefreshFromTheTextToolsShowsTheRecordAndSendsBackOnlyTheFontsCorrections)
{
    SetStyle(false, false);
    TextToolDouble tools;
    OB_FontProperties r = Record();
    // This family has only the plain face; with both styles off there is nothing to correct and no
    // answer is due.
    r.m_font = unsigned(IndexOf("DejaVu Sans book"));
    // The spin boxes get values that all differ (50, 5, 7, 3, 11, 13), so a value shown in the
    // wrong box fails a check.
    r.m_size = 50.0f;
    r.m_bold = false;
    r.m_italic = false;
    r.m_script = 2;
    r.m_alignment = 3;
    r.m_kerningAmount = 5;
    r.m_kerning = false;
    r.m_indent = 7;
    r.m_lineSpacing = 3;
    r.m_leftMargin = 11;
    r.m_rightMargin = 13;
    tools.Refresh(r);
    EXPECT_TRUE(tools.kinds.empty()) << "nothing comes back";
    EXPECT_EQ(Fonts()->currentIndex(), IndexOf("DejaVu Sans book"));
    EXPECT_EQ(Child<QSpinBox>("m_sizeSpin")->value(), 50);
    EXPECT_TRUE(Child<QToolButton>("m_justifyB")->isChecked());
    EXPECT_FALSE(Child<QToolButton>("m_leftB")->isChecked());
    EXPECT_EQ(panel->Alignment(), 3);
    EXPECT_EQ(panel->Subscript(), 2);
    EXPECT_EQ(Child<QComboBox>("m_subscriptCombo")->currentText(), "Superscript");
    EXPECT_EQ(Child<QSpinBox>("m_kernSpin")->value(), 5);
    EXPECT_FALSE(Child<QCheckBox>("m_autoKernCB")->isChecked());
    EXPECT_EQ(Child<QSpinBox>("m_indentSpin")->value(), 7);
    EXPECT_EQ(Child<QSpinBox>("m_lineSpacingSpin")->value(), 3);
    EXPECT_EQ(Child<QSpinBox>("m_leftMarginSpin")->value(), 11);
    EXPECT_EQ(Child<QSpinBox>("m_rightMarginSpin")->value(), 13);
    // Bold text in a font with every face: shown, nothing comes back.
    r.m_font = unsigned(IndexOf("Flags 7"));
    r.m_bold = true;
    tools.Refresh(r);
    EXPECT_TRUE(tools.kinds.empty());
    EXPECT_TRUE(Bold()->isChecked());
    // Then text in a font without bold: the panel turns bold off and says so.
    r.m_font = unsigned(IndexOf("Humor Sans"));
    tools.Refresh(r);
    EXPECT_EQ(tools.kinds, (std::vector<int>{3}));
    EXPECT_FALSE(Bold()->isChecked());
    EXPECT_FALSE(Bold()->isEnabled());
    EXPECT_FALSE(Record().m_bold);
    // Another kind refreshes only its own control.
    tools.kinds.clear();
    // Read afresh because the panel has corrected the record: bold is off there but still on in
    // the old copy.
    r = Record();
    r.m_size = 20.0f;
    r.m_alignment = 1;
    FUI_GlobalFontPropObservableInstance().SetFontProperties(r);
    // The record now holds alignment 1 too, but only the size is announced, so the panel must go
    // on showing justified.
    FUI_GlobalFontPropObservableInstance().NotifyField(&tools, OB_FontPropUpdateData::kFontSize, false);
    EXPECT_EQ(Child<QSpinBox>("m_sizeSpin")->value(), 20);
    EXPECT_TRUE(Child<QToolButton>("m_justifyB")->isChecked()) << "alignment untouched by a size refresh";
    EXPECT_TRUE(tools.kinds.empty());
}

TEST_F(FontPanelTest, EachControlWritesItsFieldAndNotifiesItsKind)
{
    ChannelListener heard;
    auto commitSpin = [this](const char* name, int value) {
        QSpinBox* spin = Child<QSpinBox>(name);
        // setValue does not emit editingFinished, which Qt sends on Return or loss of focus, so
        // the commit is emitted by hand. The list of kinds below has one entry per commit, so the
        // change of value must not notify on its own.
        spin->setValue(value);
        emit spin->editingFinished();
    };
    commitSpin("m_sizeSpin", 72);
    EXPECT_EQ(Record().m_size, 72.0f);
    commitSpin("m_kernSpin", -4);
    EXPECT_EQ(Record().m_kerningAmount, -4);
    commitSpin("m_indentSpin", 9);
    EXPECT_EQ(Record().m_indent, 9);
    commitSpin("m_lineSpacingSpin", 6);
    EXPECT_EQ(Record().m_lineSpacing, 6);
    commitSpin("m_leftMarginSpin", 2);
    EXPECT_EQ(Record().m_leftMargin, 2);
    commitSpin("m_rightMarginSpin", 3);
    EXPECT_EQ(Record().m_rightMargin, 3);
    QTest::mouseClick(Child<QCheckBox>("m_autoKernCB"), Qt::LeftButton);
    EXPECT_FALSE(Record().m_kerning);
    QTest::mouseClick(Child<QToolButton>("m_rightB"), Qt::LeftButton);
    EXPECT_EQ(Record().m_alignment, 2);
    EXPECT_TRUE(Child<QToolButton>("m_rightB")->isChecked());
    EXPECT_FALSE(Child<QToolButton>("m_leftB")->isChecked());
    QTest::mouseClick(Child<QToolButton>("m_centerB"), Qt::LeftButton);
    EXPECT_EQ(Record().m_alignment, 1);
    QTest::mouseClick(Child<QToolButton>("m_centerB"), Qt::LeftButton);
    EXPECT_TRUE(Child<QToolButton>("m_centerB")->isChecked()) << "an alignment stays on when clicked again";
    QComboBox* script = Child<QComboBox>("m_subscriptCombo");
    // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user; both
    // are needed to imitate one.
    script->setCurrentIndex(1);
    emit script->activated(1);
    EXPECT_EQ(Record().m_script, 1);
    script->setCurrentIndex(2);
    emit script->activated(2);
    EXPECT_EQ(Record().m_script, 2);
    script->setCurrentIndex(0);
    emit script->activated(0);
    EXPECT_EQ(Record().m_script, 0);
    const std::vector<int> controls = heard.kinds;
    // Follows the steps above: size 2, kerning amount 13, indent 9, line spacing 10, left margin
    // 11, right margin 12, automatic kerning 14, then three alignment clicks as 6 and three script
    // choices as 5. The second click on the centre button is told as well, although the alignment
    // stays the same.
    EXPECT_EQ(controls, (std::vector<int>{2, 13, 9, 10, 11, 12, 14, 6, 6, 6, 5, 5, 5}));
    // The outline colour changes the record only.
    heard.kinds.clear();
    panel->OnOutlineColor(QColor(10, 20, 30));
    EXPECT_EQ(Record().m_outlineColour, QColor(10, 20, 30));
    EXPECT_EQ(heard.kinds, (std::vector<int>{7}));
}

TEST_F(FontPanelTest, ThePanelNeverHearsItselfAndLeavesTheChannelWhenDestroyed)
{
    // Counted as a difference because other observers may be on the global channel; the number
    // includes the panel itself, hence one fewer after its destruction.
    const size_t before = FUI_GlobalFontPropObservableInstance().GetObserverCount();
    panel->OnRightAlign();
    EXPECT_EQ(panel->Alignment(), 2);
    panel.reset();
    EXPECT_EQ(FUI_GlobalFontPropObservableInstance().GetObserverCount(), before - 1);
}

} // namespace
