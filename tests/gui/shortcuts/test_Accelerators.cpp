// The command registry: lookups by id and by key, the working table of the
// shortcut editor, and the stored shortcuts.

#include "core/settings/PR_Preferences.h"
#include "core/strings/UT_String.h"
#include "gui/commands/GUT_Action.h"
#include "gui/shortcuts/UI_Accelerators.h"

#include <QObject>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A registry with an owner for its actions. Members are destroyed in reverse order, so reg goes
// first, while the actions it points at still exist, and owner then deletes them.
struct Registry {
    QObject owner;
    UI_Accelerators reg;

    GUT_Action* Make(const char* id, const QKeySequence& keys, UI_Accelerators::Mode mode = UI_Accelerators::Global,
                     const char* category = "File", const char* description = "")
    {
        auto* a = new GUT_Action(QString(id), keys, &owner, id);
        reg.Add(QString(id), mode, category, description, a);
        return a;
    }
};

UT_String Stored(const char* id)
{
    return PR_Preferences::LoadUserPref(UT_String("Shortcut"), UT_String(id), UT_String("<none>"));
}

} // namespace

// A failed lookup by id returns null or false and leaves the caller's output variable as it was,
// so callers may preset a fallback.
TEST(Accelerators, LookupsByIdAndUnknownIds)
{
    Registry r;
    GUT_Action* open = r.Make("FileOpen", QKeySequence("Ctrl+O"), UI_Accelerators::DrawingMode, "File", "Opens");
    EXPECT_EQ(r.reg.GetAction("FileOpen"), open);
    EXPECT_EQ(r.reg.GetAction("Nope"), nullptr);
    EXPECT_EQ(r.reg.GetActionInfo(QString("Nope")), nullptr);

    // Preset to a value other than the registered DrawingMode, so that both the untouched result
    // and the later write are visible.
    UI_Accelerators::Mode mode = UI_Accelerators::Other;
    EXPECT_FALSE(r.reg.GetActionMode("Nope", mode));
    EXPECT_EQ(mode, UI_Accelerators::Other);
    ASSERT_TRUE(r.reg.GetActionMode("FileOpen", mode));
    EXPECT_EQ(mode, UI_Accelerators::DrawingMode);

    QString text = "untouched";
    EXPECT_FALSE(r.reg.GetActionDescription("Nope", text));
    EXPECT_EQ(text, "untouched");
    ASSERT_TRUE(r.reg.GetActionDescription("FileOpen", text));
    EXPECT_EQ(text, "Opens");
}

// Alpha is registered second of three and still wins Ctrl+K, so the choice depends on id order and
// not on the order of registration.
TEST(Accelerators, SameKeyReachesTheIdThatSortsFirst)
{
    Registry r;
    r.Make("Zoom", QKeySequence("Ctrl+K"));
    GUT_Action* a = r.Make("Alpha", QKeySequence("Ctrl+K"));
    r.Make("Middle", QKeySequence("Ctrl+K"));
    const UI_Accelerators::ActionInfo* info = r.reg.GetActionInfo(QKeySequence("Ctrl+K"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->action, a);
    EXPECT_EQ(r.reg.GetActionInfo(QKeySequence("Ctrl+J")), nullptr);

    // The lookup follows the current shortcut, not the default.
    a->setAccel(QKeySequence("Ctrl+J"));
    EXPECT_EQ(r.reg.GetActionInfo(QKeySequence("Ctrl+J"))->action, a);
    // With Alpha gone from Ctrl+K, the next id in order is Middle, although Zoom was registered
    // before it.
    EXPECT_EQ(r.reg.GetActionInfo(QKeySequence("Ctrl+K"))->action, r.reg.GetAction("Middle"));
}

// The lookup by key, checked after each step against a plain scan of the
// records in id order: the first record whose action holds the key now.
TEST(Accelerators, KeyLookupFollowsEveryChangeLikeAScanInIdOrder)
{
    Registry r;
    const QKeySequence probes[] = {QKeySequence("Ctrl+K"), QKeySequence("Ctrl+J"),   QKeySequence("F5"),
                                   QKeySequence("Shift+A"), QKeySequence("A"),       QKeySequence("Ctrl+K, Ctrl+L"),
                                   QKeySequence(),          QKeySequence("Meta+F12")};
    // The reference answer, built from the public table without the lookup under test. It returns
    // the first record in id order whose key equals the probe. Records without an action are
    // passed over, and an empty probe matches the first record whose action has no shortcut.
    auto scan = [&](const QKeySequence& keys) -> const UI_Accelerators::ActionInfo* {
        UI_Accelerators::KeySequenceMap table;
        r.reg.GetKeySequenceMap(table); // id order
        for (const auto& [id, entry] : table) {
            const UI_Accelerators::ActionInfo* info = r.reg.GetActionInfo(id);
            if (info->action != nullptr && entry.first == keys)
                return info;
        }
        return nullptr;
    };
    // Owned by this test and not by the registry's owner. The "Beta" record points at it from the
    // replacement step on, and a later step changes its key through this pointer.
    std::unique_ptr<GUT_Action> loose;
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    // The steps build on one another and must run in this order. Followed for Ctrl+K, the holder
    // is Beta, then Alpha, then Beta again, then Middle once Beta is replaced, and nobody after
    // the table is applied.
    const Step steps[] = {
        {"three records share a key, one holds none",
         [&] {
             r.Make("Zoom", QKeySequence("Ctrl+K"), UI_Accelerators::DrawingMode);
             r.Make("Beta", QKeySequence("Ctrl+K"));
             r.Make("Middle", QKeySequence("Ctrl+K"), UI_Accelerators::Other);
             r.Make("Blank", QKeySequence());
             r.Make("Chord", QKeySequence("Ctrl+K, Ctrl+L"));
         }},
        {"a lower id takes the shared key", [&] { r.Make("Alpha", QKeySequence("Ctrl+K")); }},
        {"the first holder moves away, the next holds it",
         [&] { r.reg.GetAction("Alpha")->setAccel(QKeySequence("Ctrl+J")); }},
        {"a record with no action", [&] { r.reg.Add("Aaa", UI_Accelerators::Global, "File", "", nullptr); }},
        {"a record replaced under its id",
         [&] {
             // The former Beta action lives on under the owner and still holds Ctrl+K, but it is
             // no longer registered, so the lookup must stop finding it.
             loose = std::make_unique<GUT_Action>(QString("Beta2"), QKeySequence("F5"), nullptr, "Beta");
             r.reg.Add("Beta", UI_Accelerators::Global, "File", "", loose.get());
         }},
        {"the shortcut editor's table applied",
         [&] {
             // After this both Beta and Blank hold F5, and Beta answers because it sorts first.
             // Once Beta gives the key up in the next step, Blank takes over.
             r.reg.LoadFromKeySequenceMap({{"Zoom", {QKeySequence("Shift+A"), UI_Accelerators::DrawingMode}},
                                           {"Middle", {QKeySequence("A"), UI_Accelerators::Other}},
                                           {"Blank", {QKeySequence("F5"), UI_Accelerators::Global}}});
         }},
        {"a key given up", [&] { loose->setAccel(QKeySequence()); }},
        {"an action outside the registry changes its key",
         [&] { GUT_Action("Free", QKeySequence("Ctrl+K"), nullptr, "Free").setAccel(QKeySequence("Meta+F12")); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // Every probe is asked after every step, including keys the step did not touch, so an
        // index that misses one change shows up at the step that caused it.
        for (const QKeySequence& keys : probes) {
            SCOPED_TRACE(keys.toString().toStdString());
            EXPECT_EQ(r.reg.GetActionInfo(keys), scan(keys));
            // Asked twice, the same answer.
            EXPECT_EQ(r.reg.GetActionInfo(keys), scan(keys));
        }
    }
    // The outcome of the steps, spelt out.
    EXPECT_EQ(r.reg.GetActionInfo(QKeySequence("Ctrl+J"))->action, r.reg.GetAction("Alpha"));
    // Alpha moved away, Beta was replaced, and Zoom and Middle got new keys. Chord starts with
    // Ctrl+K, but a two-part sequence is not equal to its first part.
    EXPECT_EQ(r.reg.GetActionInfo(QKeySequence("Ctrl+K")), nullptr);
    EXPECT_EQ(r.reg.GetActionInfo(QKeySequence("Shift+A"))->action, r.reg.GetAction("Zoom"));
    EXPECT_EQ(r.reg.GetActionInfo(QKeySequence("F5"))->action, r.reg.GetAction("Blank"));
    // Aaa sorts before Beta but has no action, so it cannot answer for the empty sequence.
    EXPECT_EQ(r.reg.GetActionInfo(QKeySequence())->action, r.reg.GetAction("Beta"));
    // An action that was never added does change to this key, and the registry must not pick it
    // up.
    EXPECT_EQ(r.reg.GetActionInfo(QKeySequence("Meta+F12")), nullptr);
}

// Adding under an existing id replaces the whole record: action, default shortcut, mode and
// category. Both actions stay alive under the owner, which is why their pointers are sure to
// differ.
TEST(Accelerators, DuplicateIdReplacesTheRecord)
{
    Registry r;
    GUT_Action* first = r.Make("Cut", QKeySequence("Ctrl+X"), UI_Accelerators::Global, "Edit");
    GUT_Action* second = r.Make("Cut", QKeySequence("Ctrl+Shift+X"), UI_Accelerators::Other, "Misc");
    EXPECT_EQ(r.reg.GetAction("Cut"), second);
    EXPECT_NE(first, second);
    EXPECT_EQ(r.reg.GetActionInfo(QString("Cut"))->defaultShortcut, QKeySequence("Ctrl+Shift+X"));
    std::set<QString> cats;
    r.reg.GetCategories(UI_Accelerators::Global, cats);
    // The first record was the only one in Global mode, so its "Edit" category goes with it.
    EXPECT_TRUE(cats.empty());
}

// Both queries replace the content of the output set, as the vanished "stale" entry shows. They
// filter by mode, which keeps C out of the "File" ids, and they match the category with its case,
// so "file" finds nothing.
TEST(Accelerators, CategoriesAndIdsByMode)
{
    Registry r;
    r.Make("A", {}, UI_Accelerators::Global, "File");
    r.Make("B", {}, UI_Accelerators::Global, "Edit");
    r.Make("C", {}, UI_Accelerators::DrawingMode, "File");
    r.Make("D", {}, UI_Accelerators::Global, "File");
    std::set<QString> out{"stale"};
    r.reg.GetCategories(UI_Accelerators::Global, out);
    EXPECT_EQ(out, (std::set<QString>{"Edit", "File"}));
    r.reg.GetActionIds(UI_Accelerators::Global, "File", out);
    EXPECT_EQ(out, (std::set<QString>{"A", "D"}));
    r.reg.GetActionIds(UI_Accelerators::Global, "file", out);
    EXPECT_TRUE(out.empty());
}

TEST(Accelerators, WorkingTableDefaultsAndApplying)
{
    Registry r;
    GUT_Action* a = r.Make("A", QKeySequence("Ctrl+A"), UI_Accelerators::DrawingMode);
    GUT_Action* b = r.Make("B", QKeySequence());
    // Makes the current key differ from the registered one, so the two table loaders below cannot
    // give the same answer for A.
    a->setAccel(QKeySequence("Ctrl+Alt+A"));

    // The stale row has to disappear: this call replaces the table, whereas LoadFromDefaults
    // further down merges into it.
    UI_Accelerators::KeySequenceMap table{{"Stale", {QKeySequence("F1"), UI_Accelerators::Other}}};
    r.reg.GetKeySequenceMap(table);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table["A"].first, QKeySequence("Ctrl+Alt+A"));
    EXPECT_EQ(table["A"].second, UI_Accelerators::DrawingMode);

    // Defaults come from registration, even after a change; other ids stay.
    UI_Accelerators::KeySequenceMap defaults{{"Other", {QKeySequence("F2"), UI_Accelerators::Other}}};
    r.reg.LoadFromDefaults(defaults);
    // A and B from the registry plus the caller's own "Other" row.
    ASSERT_EQ(defaults.size(), 3u);
    EXPECT_EQ(defaults["A"].first, QKeySequence("Ctrl+A"));
    EXPECT_TRUE(defaults["B"].first.isEmpty());
    EXPECT_EQ(defaults["Other"].first, QKeySequence("F2"));

    // Applying takes only the key from a row: B gets F5 but stays Global although the row says
    // Other. The unknown id creates no record, so F6 finds nothing and the action map still has
    // two entries.
    UI_Accelerators::KeySequenceMap apply{{"B", {QKeySequence("F5"), UI_Accelerators::Other}},
                                          {"Unknown", {QKeySequence("F6"), UI_Accelerators::Global}}};
    r.reg.LoadFromKeySequenceMap(apply);
    EXPECT_EQ(b->accel(), QKeySequence("F5"));
    EXPECT_EQ(r.reg.GetActionInfo(QKeySequence("F6")), nullptr);
    UI_Accelerators::Mode mode{};
    ASSERT_TRUE(r.reg.GetActionMode("B", mode));
    EXPECT_EQ(mode, UI_Accelerators::Global);

    const auto simple = r.reg.GetSimpleActionMap();
    ASSERT_EQ(simple.size(), 2u);
    EXPECT_EQ(simple.at("A"), a->GetQAction());
}

// The first registry saves and is destroyed at the end of the inner block, so whatever the second
// one loads can only come from the preferences.
TEST(Accelerators, StoredAsPortableTextAndReloaded)
{
    const QKeySequence chord(Qt::CTRL | Qt::SHIFT | Qt::Key_PageUp);
    {
        Registry r;
        // Saved with a key other than its default, to show that the current shortcut is what gets
        // stored.
        r.Make("Store.Changed", QKeySequence("Ctrl+1"))->setAccel(chord);
        r.Make("Store.Plain", QKeySequence("Alt+F3"));
        r.Make("Store.None", QKeySequence());
        r.reg.SaveSettings();
    }
    EXPECT_EQ(Stored("Store.Changed"), UT_String(chord.toString(QKeySequence::PortableText)));
    EXPECT_EQ(Stored("Store.Plain"), UT_String("Alt+F3"));
    EXPECT_EQ(Stored("Store.None"), UT_String(""));

    Registry r;
    GUT_Action* changed = r.Make("Store.Changed", QKeySequence("Ctrl+1"));
    // Registered with a default this time, so the empty stored text has something to override. An
    // id that was never stored, as in the next line, keeps its default instead.
    GUT_Action* none = r.Make("Store.None", QKeySequence("Ctrl+9"));
    GUT_Action* fresh = r.Make("Store.NeverStored", QKeySequence("Ctrl+8"));
    r.reg.LoadSettings();
    EXPECT_EQ(changed->accel(), chord);
    EXPECT_TRUE(none->accel().isEmpty()); // stored empty: no shortcut
    EXPECT_EQ(fresh->accel(), QKeySequence("Ctrl+8"));
    // The default is still the file's.
    EXPECT_EQ(r.reg.GetActionInfo(QString("Store.Changed"))->defaultShortcut, QKeySequence("Ctrl+1"));
}

// Text that does not parse, such as "Ctrl+Nonsense+", gives an empty sequence, the same result as
// empty text. Each expected sequence is also written out and read back, which must return it
// unchanged, the two-part chord included.
TEST(Accelerators, StoredTextReading)
{
    struct Case {
        QString text;
        QKeySequence keys;
    } cases[] = {
        {"Ctrl+Shift+Z", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        {"Meta+F4", QKeySequence(Qt::META | Qt::Key_F4)},
        {"", QKeySequence()},
        {"Ctrl+Nonsense+", QKeySequence()},
        {"Ctrl+K, Ctrl+L", QKeySequence(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_L)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UI_Accelerators::FromStoredText(c.text), c.keys) << c.text.toStdString();
        EXPECT_EQ(UI_Accelerators::FromStoredText(UI_Accelerators::ToStoredText(c.keys)), c.keys);
    }
    // Native text of this platform still reads.
    const QKeySequence k(Qt::CTRL | Qt::ALT | Qt::Key_Delete);
    EXPECT_EQ(UI_Accelerators::FromStoredText(k.toString(QKeySequence::NativeText)), k);
}

// The whole sequence is compared. A bare arrow is prohibited but Ctrl+Up is not, and Ctrl+Q is
// prohibited alone but not as the first part of "Ctrl+Q, A". The empty sequence is allowed.
TEST(Accelerators, ProhibitedSequences)
{
    struct Case {
        QKeySequence keys;
        bool prohibited;
    } cases[] = {
        {QKeySequence(Qt::Key_Up), true},
        {QKeySequence(Qt::Key_Down), true},
        {QKeySequence(Qt::Key_Left), true},
        {QKeySequence(Qt::Key_Right), true},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), true},
        {QKeySequence(Qt::CTRL | Qt::Key_Comma), true},
        {QKeySequence(Qt::CTRL | Qt::Key_Up), false},
        {QKeySequence(Qt::SHIFT | Qt::Key_Left), false},
        {QKeySequence(Qt::Key_Q), false},
        {QKeySequence("Ctrl+Q, A"), false},
        {QKeySequence(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UI_Accelerators::IsProhibited(c.keys), c.prohibited) << c.keys.toString().toStdString();
}
