// The new-project widget: the preset list built from the presets file and
// the remembered preset, the values checked as they are typed in a real
// window, the keys it hands to its host, and the shipped presets file
// checked against its schema.
#include "app/startup/NewProjectTestSupport.h"

#include "app/startup/SU_NewProjectWidget.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryFile>
#include "support/TypeInto.h"
#include "support/RunQueueClock.h"

#include <QTest>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Row = std::array<const char*, 6>;  // id, text, frame rate, width, height, description
// The rate, width and height are the preference values that NewProjectFiles sets, 15, 800 and 600.
// The numbers of Custom differ from all of them, so the tests can tell which of the two a value
// came from.
const Row kDefault{"default", "Default", "15", "800", "600", "Default"};
const Row kCustom{"custom", "Custom", "12", "500", "375", "Custom"};

// B leaves out its frame rate and so takes over A's 24. The element between them would appear as Z
// in the list if it were counted.
const char* const kTwoPresets = R"(<?xml version="1.0"?>
<preset-def>
  <preset><id>a</id><text>A</text><frameRate>24</frameRate><width>1280</width><height>720</height><description>Aye</description></preset>
  <!-- only "preset" children count -->
  <other><id>zz</id><text>Z</text><width>1</width><height>1</height></other>
  <preset><id>b</id><text>B</text><width>320</width><height>240</height><description>Bee</description></preset>
</preset-def>)";

// The rows hold pointers into the strings of storage, so the caller must keep storage alive and
// unchanged for as long as it uses them.
std::vector<Row> Rows(const std::vector<SAniPreset>& presets, std::vector<std::string>& storage)
{
    storage.clear();
    // Room for all strings at once, six for each preset. If the vector grew while being filled,
    // the strings would move, and the pointers already stored for short ones would point to freed
    // memory.
    storage.reserve(presets.size() * 6);
    std::vector<Row> rows;
    for (const SAniPreset& p : presets) {
        Row r{};
        // The order has to match the fields of Row, as the comparison goes by position.
        const UT_String* fields[] = {&p.id, &p.text, &p.frameRate, &p.width, &p.height, &p.description};
        for (int i = 0; i < 6; ++i) {
            storage.push_back(fields[i]->utf8());
            r[static_cast<size_t>(i)] = storage.back().c_str();
        }
        rows.push_back(r);
    }
    return rows;
}

void ExpectRows(const std::vector<SAniPreset>& presets, const std::vector<Row>& expected, const char* what)
{
    std::vector<std::string> storage;
    const std::vector<Row> rows = Rows(presets, storage);
    // Checked first because the loop uses the same index for both lists.
    ASSERT_EQ(rows.size(), expected.size()) << what;
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t f = 0; f < 6; ++f)
            EXPECT_STREQ(rows[i][f], expected[i][f]) << what << ": preset " << i << " field " << f;
}

QStringList Items(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Finds a child of the form at any depth by its object name. The names are those in the form file,
// so renaming a widget there breaks the tests that ask for it.
template <class T>
T* Child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    // ASSERT cannot be used in a function that returns a value, so a missing child is reported and
    // null goes back to the caller.
    EXPECT_NE(c, nullptr) << name;
    return c;
}

class NewProjectWidgetTest : public NewProjectTest {
protected:
    // The shipped form, finished as the dialog finishes it (or with Create),
    // filled from the presets file written before.
    std::unique_ptr<SU_NewProjectWidget> Make(bool withCreate = false)
    {
        auto w = LoadForm<SU_NewProjectWidget>();
        EXPECT_NE(w, nullptr);
        if (w == nullptr)
            return w;
        // The form is finished before it is filled, and filling reads the presets file. That file
        // therefore has to be written before Make() is called, or InitializeContents() throws.
        w->FinishCreate(withCreate, false);
        w->InitializeContents();
        return w;
    }
};

// LoadForm() depends on this: it casts the form's root to the class asked for, and deletes the
// root and returns null if the factory built something else.
TEST_F(NewProjectWidgetTest, BothFormClassesAreRegisteredWithTheFactory)
{
    EXPECT_TRUE(UI_WidgetFactory::IsRegistered("SU_NewProjectWidget"));
    EXPECT_TRUE(UI_WidgetFactory::IsRegistered("SU_PageFormatDlg"));
}

// A preset starts from the values of the one before it, the first from Default. A missing element
// therefore inherits, while an empty one is a value in itself: accepted for the frame rate and
// description, an error for the id, text, width and height. In the height case, preset a takes its
// width of 800 and rate of 15 from Default and has its own height of 20.
TEST_F(NewProjectWidgetTest, PresetsFromFixtureFiles)
{
    const struct {
        const char* what;
        const char* xml;    // null: no presets file
        const char* error;  // null: none
        // The list that must be left, also after an error. Custom is added last, so a list cut
        // short by an error ends without it, but keeps Default and the presets already read.
        std::vector<Row> presets;
    } cases[] = {
        {"a value left out comes from the preset before; other children are skipped", kTwoPresets, nullptr,
         {kDefault, {"a", "A", "24", "1280", "720", "Aye"}, {"b", "B", "24", "320", "240", "Bee"}, kCustom}},
        {"the first preset's missing values come from Default; values at any depth",
         "<preset-def><preset><id>a</id><text>A</text><size><width>100</width><height>50</height></size></preset>"
         "</preset-def>",
         nullptr, {kDefault, {"a", "A", "15", "100", "50", "Default"}, kCustom}},
        {"an empty frame rate and description are accepted",
         "<preset-def><preset><id>a</id><text>A</text><frameRate/><width>10</width><height>20</height>"
         "<description></description></preset></preset-def>",
         nullptr, {kDefault, {"a", "A", "", "10", "20", ""}, kCustom}},
        {"a file without presets", "<preset-def/>", nullptr, {kDefault, kCustom}},
        {"an empty width is an error; the presets before it stay",
         "<preset-def><preset><id>a</id><text>A</text><width>10</width><height>20</height></preset>"
         "<preset><id>b</id><text>B</text><width></width></preset></preset-def>",
         "error while parsing animation preset definition file, invalid element",
         {kDefault, {"a", "A", "15", "10", "20", "Default"}}},
        {"an empty id is an error", "<preset-def><preset><id></id><text>A</text></preset></preset-def>",
         "error while parsing animation preset definition file, invalid element", {kDefault}},
        {"an empty text is an error", "<preset-def><preset><id>a</id><text/></preset></preset-def>",
         "error while parsing animation preset definition file, invalid element", {kDefault}},
        {"an empty height is an error", "<preset-def><preset><id>a</id><text>A</text><height>20</height></preset>"
         "<preset><id>b</id><height></height></preset></preset-def>",
         "error while parsing animation preset definition file, invalid element",
         {kDefault, {"a", "A", "15", "800", "20", "Default"}}},
        {"no presets file", nullptr, "cannot open animation preset definition file", {kDefault}},
        {"a file that is not XML", "<preset-def><preset>", "error while parsing animation preset definition file",
         {kDefault}},
        {"another root element", "<presets><preset><id>a</id></preset></presets>",
         "error while parsing animation preset definition file, invalid root element", {kDefault}},
    };
    for (const auto& c : cases) {
        // Without a text the file left by the case before has to go, or that one would be read.
        if (c.xml != nullptr)
            WritePresets(c.xml);
        else
            QFile::remove(Res("projects_presets.xml"));
        auto w = LoadForm<SU_NewProjectWidget>();
        ASSERT_NE(w, nullptr);
        w->FinishCreate(false, false);
        std::string error;
        // Errors leave InitializeContents() as exceptions, and the widget stays usable enough for
        // its list to be compared afterwards.
        try {
            w->InitializeContents();
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        // The whole message is compared, because several of them begin with the same words. With
        // nothing thrown it stays empty.
        EXPECT_EQ(error, c.error != nullptr ? c.error : "") << c.what;
        ExpectRows(w->Presets(), c.presets, c.what);
        // The box is compared only when the filling ran to its end.
        if (c.error == nullptr) {
            auto* combo = Child<QComboBox>(w.get(), "m_cmbPreset");
            QStringList texts;
            for (const Row& r : c.presets)
                texts << QString::fromUtf8(r[1]);
            EXPECT_EQ(Items(combo), texts) << c.what;
        }
    }
}

// NewProjectFiles clears the remembered preset's name, so the list has no "Most Recent" entry and
// opens on Default.
TEST_F(NewProjectWidgetTest, FirstRunListsDefaultFilePresetsCustomAndSelectsDefault)
{
    WritePresets(kTwoPresets);
    auto w = Make();
    ASSERT_NE(w, nullptr);
    auto* combo = Child<QComboBox>(w.get(), "m_cmbPreset");
    EXPECT_EQ(Items(combo), (QStringList{"Default", "A", "B", "Custom"}));
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(combo->toolTip(), "Default");
    EXPECT_EQ(Child<QLineEdit>(w.get(), "m_frameRate")->text(), "15");
    EXPECT_EQ(Child<QLineEdit>(w.get(), "m_width")->text(), "800");
    EXPECT_EQ(Child<QLineEdit>(w.get(), "m_height")->text(), "600");
    auto* name = Child<QLineEdit>(w.get(), "m_projectName");
    EXPECT_EQ(name->text(), "Untitled");
    // The proposed name is selected as a whole, so the first key typed replaces it.
    EXPECT_EQ(name->selectedText(), "Untitled");
    UT_String n;
    int rate = 0, width = 0, height = 0;
    w->GetNewProjectParams(n, rate, width, height);
    EXPECT_EQ(n.ToQString(), "Untitled");
    EXPECT_EQ((std::array<int, 3>{rate, width, height}), (std::array<int, 3>{15, 800, 600}));
    EXPECT_EQ(w->Current().id.ToQString(), "default");
    // Without Create the widget's own button is hidden.
    EXPECT_TRUE(Child<QPushButton>(w.get(), "m_btnCreate")->isHidden());
}

TEST_F(NewProjectWidgetTest, AfterCreatingFromTheSecondFilePresetMostRecentComesFirst)
{
    WritePresets(kTwoPresets);
    {
        auto first = Make();
        ASSERT_NE(first, nullptr);
        auto* combo = Child<QComboBox>(first.get(), "m_cmbPreset");
        // Index 2 is B, as the list runs Default, A, B, Custom.
        combo->setCurrentIndex(2);
        // setCurrentIndex() does not send activated(), which Qt keeps for a choice made by the
        // user, so the test sends it itself.
        emit combo->activated(2);
        EXPECT_EQ(combo->toolTip(), "Bee");
        first->SavePresetSettings();
    }
    const PR_Preferences* prefs = PR_Preferences::GetInstance();
    EXPECT_EQ(prefs->m_lastUsedPresetName.ToQString(), "b");
    EXPECT_EQ(prefs->m_lastUsedPresetDesc.ToQString(), "Bee");
    // The values saved are the complete ones: 24 is the rate that B took over from A, not
    // something written in B's own element.
    EXPECT_EQ((std::array<int, 3>{prefs->m_lastUsedPresetFrameRate, prefs->m_lastUsedPresetCamWidth,
                                  prefs->m_lastUsedPresetCamHeight}),
              (std::array<int, 3>{24, 320, 240}));

    auto next = Make();
    ASSERT_NE(next, nullptr);
    auto* combo = Child<QComboBox>(next.get(), "m_cmbPreset");
    EXPECT_EQ(Items(combo), (QStringList{"Most Recent", "Default", "A", "B", "Custom"}));
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(combo->toolTip(), "Bee");
    // The remembered entry keeps the id b and changes only its text to "Most Recent". Two entries
    // of the list now share that id, so an id alone does not tell them apart.
    ExpectRows({next->Presets().front()}, {{"b", "Most Recent", "24", "320", "240", "Bee"}}, "most recent");
    EXPECT_EQ(next->Current().id.ToQString(), "b");
    EXPECT_EQ(Child<QLineEdit>(next.get(), "m_width")->text(), "320");
}

TEST_F(NewProjectWidgetTest, RememberedValuesOutOfRangeShowTheCustomValues)
{
    WritePresets(kTwoPresets);
    PR_Preferences* prefs = PR_Preferences::GetInstance();
    prefs->m_lastUsedPresetName = "old";
    prefs->m_lastUsedPresetDesc = "Old one";
    // All three numbers are out of range: 0 frames per second, a width above 2048 and a height of
    // 0. Each is replaced by the matching value of Custom, giving 12, 500 and 375.
    prefs->m_lastUsedPresetFrameRate = 0;
    prefs->m_lastUsedPresetCamWidth = 4000;
    prefs->m_lastUsedPresetCamHeight = 0;
    auto w = Make();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Child<QLineEdit>(w.get(), "m_frameRate")->text(), "12");
    EXPECT_EQ(Child<QLineEdit>(w.get(), "m_width")->text(), "500");
    EXPECT_EQ(Child<QLineEdit>(w.get(), "m_height")->text(), "375");
    // Only the numbers are replaced; the remembered id and description stay.
    ExpectRows({w->Presets().front()}, {{"old", "Most Recent", "12", "500", "375", "Old one"}}, "fallbacks");
}

TEST_F(NewProjectWidgetTest, TheCreateButtonReportsOnlyWhenTheWidgetHasOne)
{
    WritePresets(kTwoPresets);
    for (const bool withCreate : {true, false}) {
        auto w = Make(withCreate);
        ASSERT_NE(w, nullptr);
        QSignalSpy created(w.get(), &SU_NewProjectWidgetInterface::CreateClicked);
        auto* button = Child<QPushButton>(w.get(), "m_btnCreate");
        EXPECT_EQ(button->isHidden(), !withCreate);
        // The handler is called directly, so it runs even while the button is hidden. Without a
        // Create button it must not send the signal.
        w->OnCreateClicked(false);
        EXPECT_EQ(created.count(), withCreate ? 1 : 0);
    }
}

// The form as first shown holds valid values (the default name and the
// first preset): Create is enabled and the form reports them valid.
TEST_F(NewProjectWidgetTest, TheFirstShownValuesAreValidAndCreateIsEnabled)
{
    WritePresets(kTwoPresets);
    auto w = LoadForm<SU_NewProjectWidget>();
    ASSERT_NE(w, nullptr);
    w->FinishCreate(true, false);
    // A spy records from the moment it is made, so it has to exist before the form is filled,
    // which is when the values are first reported.
    QSignalSpy validity(w.get(), &SU_NewProjectWidgetInterface::ValidityOfParameters);
    w->InitializeContents();
    EXPECT_EQ(Child<QLineEdit>(w.get(), "m_projectName")->text(), "Untitled");
    EXPECT_TRUE(Child<QPushButton>(w.get(), "m_btnCreate")->isEnabled());
    ASSERT_FALSE(validity.isEmpty());
    // The last report counts, as earlier ones may come from a form that is only partly filled.
    EXPECT_TRUE(validity.last().at(0).toBool());
}

// Every shipped preset fits what a new project accepts, and the widget reads them all.
TEST_F(NewProjectWidgetTest, TheShippedPresetsAreReadAndValid)
{
    UseShippedPresets();
    auto w = Make();
    ASSERT_NE(w, nullptr);
    // Default and Custom are there with any file, so more than three entries means that at least
    // two came from the file.
    ASSERT_GT(w->Presets().size(), 3u);
    for (const SAniPreset& p : w->Presets()) {
        EXPECT_FALSE(p.description.empty()) << p.id.utf8();
        // toInt() gives 0 for an empty or unreadable text, which then fails the lower limit of 1.
        const int rate = p.frameRate.ToQString().toInt();
        const int width = p.width.ToQString().toInt(), height = p.height.ToQString().toInt();
        EXPECT_TRUE(rate >= 1 && rate <= 100) << p.id.utf8();
        EXPECT_TRUE(width >= 1 && width <= 2048 && height >= 1 && height <= 2048) << p.id.utf8();
    }
}

// Returns the exit code of xmllint, 0 when the file fits the schema, or -1 when the run did not
// finish in 30 seconds or crashed.
int Xmllint(const QString& schema, const QString& file)
{
    QProcess p;
    p.start("xmllint", {"--noout", "--relaxng", schema, file});
    if (!vztest::WaitForFinished(p, 30000)) {
        p.kill();
        // Waits for the killed process to end, because a QProcess must not be destroyed while its
        // process is still running.
        p.waitForFinished();
        return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

TEST_F(NewProjectWidgetTest, TheShippedPresetsFileMatchesItsSchema)
{
    const QString schema = Data("projects_presets.rng");
    // This comes before the damaged copies: it shows that xmllint runs and can read the schema.
    // Without that, a result other than 0 further down would prove nothing.
    EXPECT_EQ(Xmllint(schema, Shipped("projects_presets.xml")), 0);

    QFile shipped(Shipped("projects_presets.xml"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray good = shipped.readAll();
    // The schema refuses what the program would refuse or not offer.
    const struct {
        const char* what;
        // Text to look for in the shipped file, so changing those presets can mean choosing other
        // texts here.
        const char* from;
        const char* to;
    } damaged[] = {
        {"a width beyond 2048", "<width>1920</width>", "<width>3000</width>"},
        {"no frames per second", "<frameRate>25</frameRate>", "<frameRate>0</frameRate>"},
        {"an empty id", "<id>web</id>", "<id></id>"},
        {"a missing height", "<height>576</height>", ""},
        {"another root", "preset-def>", "presets>"},
    };
    for (const auto& d : damaged) {
        QByteArray bad = good;
        // Replacing a text that is not there would leave the copy valid, so its presence is
        // checked first.
        ASSERT_TRUE(bad.contains(d.from)) << d.what;
        // Every occurrence is replaced. For the root that is needed: "preset-def>" fits the
        // opening and the closing tag alike, so the copy stays well-formed and only its name is
        // wrong.
        bad.replace(d.from, d.to);
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        file.write(bad);
        // xmllint reads the file as a separate process while it is still open here, so the
        // buffered text has to be written out first.
        file.flush();
        EXPECT_NE(Xmllint(schema, file.fileName()), 0) << d.what;
    }
}

// ---------------------------------------------------------------- in a real window

class WindowNewProjectWidget : public NewProjectWidgetTest {
protected:
    std::unique_ptr<SU_NewProjectWidget> Show(bool withCreate = true)
    {
        auto w = Make(withCreate);
        if (w == nullptr)
            return w;
        w->show();
        w->activateWindow();
        // Key presses and focus need an active window, so the tests do not start typing before
        // this one is.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }
    static void Retype(QLineEdit* field, const QString& text)
    {
        VzRetype(field, text);
    }
    // Typing one text can send several reports, and the last one describes the final state. With
    // no report at all the check fails and false is returned, since last() must not be called on
    // an empty list.
    static bool LastValidity(const QSignalSpy& spy)
    {
        EXPECT_GT(spy.count(), 0);
        return spy.isEmpty() ? false : spy.last().at(0).toBool();
    }
};

TEST_F(WindowNewProjectWidget, FrameRatesAreCheckedAsTheyAreTyped)
{
    WritePresets(kTwoPresets);
    auto w = Show();
    ASSERT_NE(w, nullptr);
    auto* rate = Child<QLineEdit>(w.get(), "m_frameRate");
    auto* create = Child<QPushButton>(w.get(), "m_btnCreate");
    // The text arrives key by key, and a key that would break the limits is dropped. For "150" the
    // field takes 1 and then 15, but refuses the 0; "1000" stops at 100, and "-3" loses its sign.
    // An accepted 0 shows that a text can be typable and still invalid.
    const struct {
        const char* typed;
        const char* shown;
        bool valid;
    } cases[] = {
        {"5", "5", true},      // under the validator's bottom, still typable and valid
        {"150", "15", true},   // the 0 would make more than 100
        {"0", "0", false},     // typable, never valid
        {"100", "100", true},
        {"1000", "100", true},
        {"-3", "3", true},
        {"2x4", "24", true},
    };
    for (const auto& c : cases) {
        // A new spy for each case, so that a report from the case before cannot be taken for this
        // one's.
        QSignalSpy validity(w.get(), &SU_NewProjectWidgetInterface::ValidityOfParameters);
        Retype(rate, QString::fromLatin1(c.typed));
        EXPECT_EQ(rate->text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(LastValidity(validity), c.valid) << c.typed;
        EXPECT_EQ(create->isEnabled(), c.valid) << c.typed;
        UT_String name;
        int r = 0, width = 0, height = 0;
        // The values are handed out even while they are invalid: for "0" the rate is 0. A caller
        // has to go by the validity report.
        w->GetNewProjectParams(name, r, width, height);
        EXPECT_EQ(r, QString::fromLatin1(c.shown).toInt()) << c.typed;
    }
}

TEST_F(WindowNewProjectWidget, TypingAWidthSelectsCustomAndKeepsTheOtherValues)
{
    WritePresets(kTwoPresets);
    auto w = Show();
    ASSERT_NE(w, nullptr);
    auto* combo = Child<QComboBox>(w.get(), "m_cmbPreset");
    combo->setFocus();
    // A real key press, so the box sends the same signals as for a user. It moves from Default at
    // index 0 to A at index 1.
    QTest::keyClick(combo, Qt::Key_Down);  // the user picks preset A
    ASSERT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(w->Current().id.ToQString(), "a");
    EXPECT_EQ(Child<QLineEdit>(w.get(), "m_frameRate")->text(), "24");

    auto* width = Child<QLineEdit>(w.get(), "m_width");
    Retype(width, "640");
    // Custom is the last entry, whatever the number of presets from the file.
    EXPECT_EQ(combo->currentIndex(), combo->count() - 1);
    EXPECT_EQ(combo->currentText(), "Custom");
    EXPECT_EQ(w->Current().id.ToQString(), "custom");
    EXPECT_EQ(width->text(), "640");
    // The rate and the height below are still those of A. Switching to Custom must not bring in
    // Custom's own 12 and 375.
    EXPECT_EQ(Child<QLineEdit>(w.get(), "m_frameRate")->text(), "24");
    EXPECT_EQ(Child<QLineEdit>(w.get(), "m_height")->text(), "720");
    // The entry itself takes on what the fields show, so its starting values of 12, 500 and 375
    // are gone for this widget.
    ExpectRows({w->Presets().back()}, {{"custom", "Custom", "24", "640", "720", "Custom"}}, "custom follows");
    UT_String name;
    int rate = 0, x = 0, y = 0;
    w->GetNewProjectParams(name, rate, x, y);
    EXPECT_EQ((std::array<int, 3>{rate, x, y}), (std::array<int, 3>{24, 640, 720}));

    // A height typed next keeps the typed width.
    Retype(Child<QLineEdit>(w.get(), "m_height"), "480");
    // Custom is already selected now, so a second edit must not write older values back over the
    // typed width.
    EXPECT_EQ(width->text(), "640");
    ExpectRows({w->Presets().back()}, {{"custom", "Custom", "24", "640", "480", "Custom"}}, "custom again");
}

TEST_F(WindowNewProjectWidget, NamesAreCheckedAsTheyAreTyped)
{
    WritePresets(kTwoPresets);
    auto w = Show();
    ASSERT_NE(w, nullptr);
    auto* name = Child<QLineEdit>(w.get(), "m_projectName");
    auto* create = Child<QPushButton>(w.get(), "m_btnCreate");
    // One character more than the name may have; the last key is dropped and 90 remain.
    const QString ninetyOne(91, QLatin1Char('n'));
    // Forbidden characters are dropped one at a time and the rest of the text stays: "walk/cycle"
    // becomes "walkcycle". A space is refused at the beginning but accepted between words.
    const struct {
        QString typed;
        QString shown;
        bool valid;
    } cases[] = {
        {"a", "a", true},
        {"/", "", false},
        {"walk/cycle", "walkcycle", true},
        {"a.b*c\\d<e>f:g?h\"i|j", "abcdefghij", true},
        {" lead", "lead", true},
        {"two words", "two words", true},
        {ninetyOne, QString(90, QLatin1Char('n')), true},
        {QString::fromUtf8("Übung 3"), QString::fromUtf8("Übung 3"), true},
    };
    for (const auto& c : cases) {
        QSignalSpy validity(w.get(), &SU_NewProjectWidgetInterface::ValidityOfParameters);
        name->setFocus();
        name->selectAll();
        // The whole name is selected, so one key empties the field. An empty name is invalid,
        // which is also why "/" ends as invalid: it adds nothing to the empty field.
        QTest::keyClick(name, Qt::Key_Backspace);
        // Create is off before each text is typed, so finding it on afterwards is the work of the
        // typed text.
        EXPECT_FALSE(create->isEnabled());
        QTest::keyClicks(name, c.typed);
        EXPECT_EQ(name->text(), c.shown) << c.typed.toStdString();
        EXPECT_EQ(LastValidity(validity), c.valid) << c.typed.toStdString();
        EXPECT_EQ(create->isEnabled(), c.valid) << c.typed.toStdString();
    }
}

TEST_F(WindowNewProjectWidget, ReturnOrEnterInAnyFieldIsReportedOnce)
{
    WritePresets(kTwoPresets);
    auto w = Show(false);
    ASSERT_NE(w, nullptr);
    for (const char* field : {"m_projectName", "m_frameRate", "m_width", "m_height"}) {
        auto* edit = Child<QLineEdit>(w.get(), field);
        // Return and the Enter of the number pad have different key codes and are both reported.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            edit->setFocus();
            QSignalSpy enter(w.get(), &SU_NewProjectWidgetInterface::KeyEnterPress);
            QTest::keyClick(edit, key);
            // Exactly one: a second report would pass the same key press to the host twice.
            EXPECT_EQ(enter.count(), 1) << field << " " << key;
        }
        // The other side of the rule: Escape and an ordinary character are not reported as Enter.
        QSignalSpy enter(w.get(), &SU_NewProjectWidgetInterface::KeyEnterPress);
        QTest::keyClick(edit, Qt::Key_Escape);
        QTest::keyClicks(edit, "7");
        EXPECT_EQ(enter.count(), 0) << field;
    }
}

TEST_F(WindowNewProjectWidget, AFormWithoutAFrameRateNeedsOnlyAName)
{
    WritePresets(kTwoPresets);
    // Has to come before Show(), which loads the form from the resource folder.
    UseWidgetForm("SU_NewProjectWidgetNoFrameRate.ui");
    auto w = Show();
    ASSERT_NE(w, nullptr);
    auto* name = Child<QLineEdit>(w.get(), "m_projectName");
    auto* create = Child<QPushButton>(w.get(), "m_btnCreate");
    QSignalSpy validity(w.get(), &SU_NewProjectWidgetInterface::ValidityOfParameters);
    // A width of 0 would be out of range on the full form. Without the frame-rate field it is
    // still reported as valid, as the name alone decides.
    Retype(Child<QLineEdit>(w.get(), "m_width"), "0");
    EXPECT_TRUE(LastValidity(validity));
    Retype(name, "z");
    EXPECT_TRUE(LastValidity(validity));
    EXPECT_TRUE(create->isEnabled());
    UT_String n;
    // The width starts at -1 so that the 0 expected below can only have been written by the call.
    int rate = 0, width = -1, height = 0;
    w->GetNewProjectParams(n, rate, width, height);
    EXPECT_EQ(n.ToQString(), "z");
    // There is no field to read the rate from, and 12 is given instead. It is not the preference's
    // rate, which the fixture set to 15.
    EXPECT_EQ(rate, 12);
    EXPECT_EQ(width, 0);
    // With the width still 0, emptying the name is what turns the form invalid and Create off.
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_FALSE(LastValidity(validity));
    EXPECT_FALSE(create->isEnabled());
}

} // namespace
