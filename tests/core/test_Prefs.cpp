/*
 * Exercises preference storage from the bottom up: the hexadecimal codec for byte strings, then
 * typed reads, writes and deletes on a JSON file, then the PR_Preferences and PR_PrefsRend objects
 * that load from and store to that same file. A typical test writes through one call and reads
 * back through another, or plants JSON by hand and checks how it is read. The store folders and
 * the physical memory override are static state, so the fixtures set them before a test and reset
 * them afterwards. Objects have to be loaded before they are stored, because storing an unloaded
 * one writes nothing.
 */
#include "core/settings/PL_UserSettings.h"
#include "core/settings/PR_Preferences.h"
#include "core/platform/PL_Bundle.h"
#include "test_PrefsSupport.h"

#include "core/settings/UT_MessageHandler.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

#include <climits>
#include <cmath>

namespace {

// The header argument is the same in each UserSettings call here, so cases differ in scope, group,
// key and value alone.
const UT_String H("header");
// User scope; the tests pass a plain 0 where they want machine scope.
constexpr int U = UserSettings::kCurrentUser;
UT_String S(const char* s) { return UT_String(s); }

// No test stores -7, so getting it back means the read fell through to the default and not that a
// value was found.
int ReadInt(const char* g, const char* k, int def = -7, int scope = U)
{
    return UserSettings::PL_ReadUserSetting(scope, H, S(g), S(k), def);
}
// As with -7 above, "default" is a string no test stores, so it marks a read that found nothing
// usable.
UT_String ReadStr(const char* g, const char* k, const char* def = "default", int scope = U)
{
    return UserSettings::PL_ReadUserSetting(scope, H, S(g), S(k), S(def));
}

TEST(PrefsHex, Table)
{
    // The length is given because the first byte is zero; without it the string would be built
    // from a C string and come out empty.
    const std::string bytes("\x00\x9F\xA0\xFF", 4);
    EXPECT_EQ(ToHex(bytes), "009FA0FF");
    EXPECT_EQ(FromHex(S("009FA0FF")), bytes);
    EXPECT_EQ(FromHex(S("009fa0ff")), bytes);
    // Nine digits make four whole bytes, and the unpaired last digit is dropped.
    EXPECT_EQ(FromHex(S("009FA0FF7")), bytes);
    EXPECT_EQ(ToHex(std::string()), "");
    EXPECT_EQ(FromHex(S("")), "");
    EXPECT_EQ(FromHex(S("G0")), std::string(1, '\0'));  // 16 * 16 kept to 8 bits
    // Letters past F go on counting instead of being rejected, so z is 35: 35 * 16 + 35 = 595,
    // whose low 8 bits are 83.
    EXPECT_EQ(FromHex(S("zz")), std::string(1, char(35 * 16 + 35)));
    std::string all;
    // Going through all 256 byte values catches sign errors for bytes from 0x80 up, where char may
    // be negative.
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    EXPECT_EQ(FromHex(ToHex(all)), all);
}

using PrefsStore = PrefsTest;

// A stored value carries its type, and a read asking for another type gets the default with no
// conversion. Byte strings are the exception: they share the string type, so they can also be read
// as text.
TEST_F(PrefsStore, TypesAreKeptApart)
{
    EXPECT_TRUE(UserSettings::PL_WriteUserSetting(U, H, S("G"), S("count"), 42));
    EXPECT_TRUE(UserSettings::PL_WriteUserSetting(U, H, S("G"), S("text"), S("42")));
    UserSettings::PL_WriteUserBinarySetting(U, H, S("G"), S("blob"), std::string("\x01\xFE", 2));

    EXPECT_EQ(ReadInt("G", "count"), 42);
    EXPECT_EQ(ReadInt("G", "text"), -7);              // an integer stored as a string
    EXPECT_EQ(ReadStr("G", "count"), "default");      // a string stored as an integer
    EXPECT_EQ(ReadStr("G", "text"), "42");
    EXPECT_EQ(ReadStr("G", "blob"), "01FE");          // byte strings are hexadecimal strings
    EXPECT_EQ(UserSettings::PL_ReadUserBinarySetting(U, H, S("G"), S("blob"), "x"), std::string("\x01\xFE", 2));
    // The default comes back exactly as passed; it is not run through the hexadecimal decoder,
    // which would turn "x" into something else.
    EXPECT_EQ(UserSettings::PL_ReadUserBinarySetting(U, H, S("G"), S("count"), "x"), "x");
    EXPECT_EQ(UserSettings::PL_ReadUserBinarySetting(U, H, S("G"), S("missing"), "x"), "x");
    EXPECT_EQ(ReadInt("G", "missing"), -7);
    EXPECT_EQ(ReadInt("Nothing", "count"), -7);
    const PL_FileSpec def(UT_String("/some/default"));
    // A string that looks like text for a path is still not a stored location, so the default is
    // returned.
    EXPECT_EQ(UserSettings::PL_ReadUserPathSetting(U, H, S("G"), S("text"), def), def);

    // Written through: the file on disk already holds every value.
    const QJsonObject root = ReadJson(UserFile());
    EXPECT_TRUE(root.contains("G"));
    EXPECT_EQ(ReadInt("G", "count"), 42);
}

// An empty key addresses the group itself. A group therefore has one of two shapes, and writing in
// one shape discards whatever the other held.
TEST_F(PrefsStore, GroupHoldsEitherAPlainValueOrADictionary)
{
    UserSettings::PL_WriteUserSetting(U, H, S("Animation"), S("frameRate"), 24);
    EXPECT_EQ(ReadInt("Animation", "frameRate"), 24);
    EXPECT_EQ(ReadInt("Animation", ""), -7); // a dictionary is not a plain value

    // This replaces the whole dictionary with 5, which is why frameRate is gone two lines below.
    UserSettings::PL_WriteUserSetting(U, H, S("Animation"), S(""), 5);
    EXPECT_EQ(ReadInt("Animation", ""), 5);
    EXPECT_EQ(ReadInt("Animation", "frameRate"), -7);

    // A keyed write drops the plain value and starts a new dictionary.
    UserSettings::PL_WriteUserSetting(U, H, S("Animation"), S("cameraWidth"), 800);
    EXPECT_EQ(ReadInt("Animation", ""), -7);
    EXPECT_EQ(ReadInt("Animation", "cameraWidth"), 800);
    EXPECT_EQ(ReadInt("Animation", "frameRate"), -7);

    UserSettings::PL_WriteUserSetting(U, H, S("lang"), S(""), S("fr"));
    EXPECT_EQ(ReadStr("lang", ""), "fr");
    // A keyed read of a plain group gives the default and does not fall back to the group's own
    // value "fr".
    EXPECT_EQ(ReadStr("lang", "x"), "default");
}

// An integer has to be a whole JSON number within 32 bits, wrapped in an object whose one member
// names the type. Anything else reads as absent; nothing is rounded, clamped or parsed from text.
TEST_F(PrefsStore, OnlyExact32BitIntegersRead)
{
    // This is the layout on disk: group, then "dict", then key, then a member naming the type.
    // Writing it by hand allows entries that the typed write calls would not produce.
    WriteText(UserFile(), R"({"G": {"dict": {
        "half": {"int": 1.5}, "big": {"int": 3000000000}, "low": {"int": -2147483648},
        "high": {"int": 2147483647}, "text": {"int": "12"}, "bare": 12, "twoTypes": {"int": 1, "string": "1"}}}})");
    // 1.5 must not become 1, and 3000000000 must not be clamped to 2147483647. The two limits
    // themselves are accepted. "bare" has no type member, and "twoTypes" has two, so neither says
    // clearly what it is.
    const std::pair<const char*, int> cases[] = {
        {"half", -7}, {"big", -7}, {"low", INT_MIN}, {"high", INT_MAX}, {"text", -7}, {"bare", -7}, {"twoTypes", -7},
    };
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(ReadInt("G", key), expected) << key;
}

// Deletion has three reaches: group and key remove one entry, an empty key removes the group, and
// an empty group with an empty key clears the store.
TEST_F(PrefsStore, DeleteKeyGroupAndEverything)
{
    UserSettings::PL_WriteUserSetting(U, H, S("A"), S("k1"), 1);
    UserSettings::PL_WriteUserSetting(U, H, S("A"), S("k2"), 2);
    UserSettings::PL_WriteUserSetting(U, H, S("B"), S("k"), 3);
    UserSettings::PL_WriteUserSetting(U, H, S("C"), S(""), 4);

    EXPECT_TRUE(UserSettings::PL_DeleteUserSetting(U, H, S("A"), S("k1")));
    EXPECT_EQ(ReadInt("A", "k1"), -7);
    EXPECT_EQ(ReadInt("A", "k2"), 2);
    UserSettings::PL_DeleteUserSetting(U, H, S("C"), S("k")); // not a dictionary: unchanged
    EXPECT_EQ(ReadInt("C", ""), 4);

    // The scope passed is 0, yet the group written in user scope is the one that disappears, and
    // group A is left alone.
    UserSettings::PL_DeleteUserSetting(0, H, S("B"), S("")); // always the user's store
    EXPECT_EQ(ReadInt("B", "k"), -7);
    EXPECT_EQ(ReadInt("A", "k2"), 2);

    UserSettings::PL_DeleteUserSetting(U, H, S(""), S(""));
    EXPECT_EQ(ReadInt("A", "k2"), -7);
    EXPECT_EQ(ReadInt("C", ""), -7);
    // ReadJson also returns an empty object when the file cannot be opened, so this accepts an
    // emptied file as well as a removed one.
    EXPECT_TRUE(ReadJson(UserFile()).isEmpty());
}

// Runs in two phases, first without and then with the machine folder. The folder is created
// halfway through, so the order of the steps matters.
TEST_F(PrefsStore, MachineScope)
{
    // The machine store cannot be written: machine-scope writes go to the user.
    EXPECT_FALSE(CanAccessToSystemPref());
    // The write is redirected to the user's file, and the machine-scope read finds 9 there because
    // it looks at the user's store first.
    UserSettings::PL_WriteUserSetting(0, H, S("M"), S("k"), 9);
    EXPECT_EQ(ReadInt("M", "k"), 9);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(MachineFile())));

    // Once it can be written, machine-scope writes go there; user reads do
    // not see them, machine reads fall back to them when the user has none.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(tmp.file("machine"))));
    // The answer changes within one process once the folder exists, so it must not be remembered
    // from the earlier call.
    EXPECT_TRUE(CanAccessToSystemPref());
    UserSettings::PL_WriteUserSetting(0, H, S("Site"), S("k"), 11);
    EXPECT_TRUE(ReadJson(MachineFile()).contains("Site"));
    EXPECT_EQ(ReadInt("Site", "k", -7, U), -7);
    EXPECT_EQ(ReadInt("Site", "k", -7, 0), 11);
    // The user's own group wins, even when it lacks the key.
    UserSettings::PL_WriteUserSetting(U, H, S("Site"), S("other"), 1);
    // The fallback works on whole groups, not on keys. The user's Site now holds just "other",
    // which hides the machine's Site with k = 11, so the default is returned.
    EXPECT_EQ(ReadInt("Site", "k", -7, 0), -7);
}

// Records each message's type and text in order of arrival, so that a test can count and inspect
// warnings without anything being displayed.
class ShownMessages : public UT_MessageHandler {
public:
    int HandleMessage(MessageType type, const UT_String&, const UT_String& text, const UT_String&,
                      const UT_String&, const UT_String&) override
    {
        shown.emplace_back(type, text.ToQString());
        return 1;
    }
    std::vector<std::pair<MessageType, QString>> shown;
};

// An unreadable file gives an empty array, which cannot match the non-empty contents expected by
// the callers.
QByteArray FileBytes(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(PrefsStore, DamagedStoreIsKeptAsideUnderAFreeNameWithAMessage)
{
    // Declared before the setter that receives its address, so it is destroyed after it and stays
    // valid for the setter's whole lifetime.
    ShownMessages messages;
    UT_MsgHandlerSetter set(&messages);
    // Two damaged files in turn: the second must not replace the first kept copy.
    for (const QByteArray& damaged : {QByteArray("{ not json"), QByteArray("[1, 2]")}) {
        // The first text is not JSON at all; the second is valid JSON but an array, and the store
        // needs an object at the top. Both count as damage.
        WriteText(UserFile(), damaged);
        EXPECT_EQ(ReadInt("G", "k"), -7);
        // A damaged file must not block later use: this write starts a fresh store, and the value
        // reads back.
        UserSettings::PL_WriteUserSetting(U, H, S("G"), S("k"), 3);
        EXPECT_EQ(ReadInt("G", "k"), 3);
    }
    EXPECT_EQ(FileBytes(UserFile() + ".damaged"), "{ not json");
    // The plain ".damaged" name was taken by the first round, so the second copy gets a number.
    EXPECT_EQ(FileBytes(UserFile() + ".damaged-2"), "[1, 2]");
    // Each round makes two reads and a write, yet a damaged file is reported once.
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].first, UT_MessageHandler::kWarning);
    EXPECT_TRUE(messages.shown[0].second.contains(QString::fromStdString(UserFile() + ".damaged")));
    EXPECT_TRUE(messages.shown[1].second.contains(QString::fromStdString(UserFile() + ".damaged-2")));
}

// Covers both sides of keeping the store in memory: an unchanged value must not touch the file,
// and a file changed by others must be read again.
TEST_F(PrefsStore, WritesOnlyWhatChangedAndSeesChangesMadeOutside)
{
    UserSettings::PL_WriteUserSetting(U, H, S("G"), S("k"), 3);
    const QFileInfo before(QString::fromStdString(UserFile()));
    const auto modified = before.fileTime(QFileDevice::FileModificationTime);
    struct stat st0;
    ASSERT_EQ(::stat(UserFile().c_str(), &st0), 0);
    // The same value again: the atomic save would give the file a new inode.
    UserSettings::PL_WriteUserSetting(U, H, S("G"), S("k"), 3);
    struct stat st1;
    ASSERT_EQ(::stat(UserFile().c_str(), &st1), 0);
    // The inode is compared as well as the time, since two saves close together could carry the
    // same timestamp.
    EXPECT_EQ(st0.st_ino, st1.st_ino);
    EXPECT_EQ(QFileInfo(QString::fromStdString(UserFile())).fileTime(QFileDevice::FileModificationTime), modified);
    UserSettings::PL_WriteUserSetting(U, H, S("G"), S("k"), 4);
    ASSERT_EQ(::stat(UserFile().c_str(), &st1), 0);
    // The counterpart of the check above: a real change must replace the file, which shows that
    // the inode does reveal a save.
    EXPECT_NE(st0.st_ino, st1.st_ino);

    // Another process rewrites the file: the kept store must not hide it.
    WriteText(UserFile(), R"({"G": {"dict": {"k": {"int": 8}}}})");
    EXPECT_EQ(ReadInt("G", "k"), 8);
    QFile::remove(QString::fromStdString(UserFile()));
    // Removal counts as a change too, so the last known value 8 must not survive the file.
    EXPECT_EQ(ReadInt("G", "k"), -7);
}

// Separates two failures that look alike: a location that was stored but has since vanished, and
// one that was never stored.
TEST_F(PrefsStore, FileLocations)
{
    const std::string file = tmp.file("doc.txt");
    // The file has to exist before the write below, because a location is stored only if it can be
    // read.
    WriteText(file, "x");
    const PL_FileSpec spec{UT_String(file)};
    const PL_FileSpec def{UT_String("/default/place")};
    UserSettings::PL_WriteUserPathSetting(U, H, S("Paths"), S("doc"), spec);
    EXPECT_EQ(UserSettings::PL_ReadUserPathSetting(U, H, S("Paths"), S("doc"), def), spec);
    EXPECT_EQ(ReadStr("Paths", "doc"), "default"); // data, not a string

    // A location that no longer resolves reads as empty, not as the default.
    QFile::remove(QString::fromStdString(file));
    const PL_FileSpec gone = UserSettings::PL_ReadUserPathSetting(U, H, S("Paths"), S("doc"), def);
    EXPECT_FALSE(gone.IsValid());

    // Nothing is stored for a location that cannot be read.
    EXPECT_TRUE(UserSettings::PL_WriteUserPathSetting(U, H, S("Paths"), S("missing"), spec));
    EXPECT_EQ(UserSettings::PL_ReadUserPathSetting(U, H, S("Paths"), S("missing"), def), def);
}

// ---- User preferences ----

class Preferences : public PrefsTest {
protected:
    // The base set-up goes first so that the store points at the temporary folder. The fixed
    // memory of 1000000000 bytes makes sizes computed as percentages the same on any machine.
    void SetUp() override
    {
        PrefsTest::SetUp();
        PR_Preferences::SetPhysicalMemoryForTests(1000000000);
    }
    // Undoes static state in reverse order. A memory size of 0 ends the override and brings back
    // the real figure.
    void TearDown() override
    {
        PR_Preferences::SetPhysicalMemoryForTests(0);
        PL_Bundle::SetResourceFolder("");
        PrefsTest::TearDown();
    }
    // The two overloads pick the stored type from the argument, which matters because an integer
    // stored as text would be ignored on loading.
    static void Put(const char* g, const char* k, int v) { PR_Preferences::StoreUserPref(S(g), S(k), v); }
    static void Put(const char* g, const char* k, const char* v) { PR_Preferences::StoreUserPref(S(g), S(k), S(v)); }
};

// Pins down what a user with no stored preferences gets. These values come from loading an empty
// store, and some differ from those of an object that was never loaded.
TEST_F(Preferences, DefaultsOfAnEmptyStore)
{
    PR_Preferences p;
    p.LoadAllPreferences();
    EXPECT_EQ(p.GetAnimFrameRate(), 12u);
    EXPECT_EQ(p.GetAnimCameraWidth(), 640);
    EXPECT_EQ(p.GetAnimCameraHeight(), 480);
    EXPECT_EQ(p.RendererType(), 14);
    EXPECT_TRUE(p.m_openGLFSAA);
    EXPECT_FALSE(p.m_smoothDrawings);
    // 400 by 400 is slider position 1, as the table in SizesAndScaling shows.
    EXPECT_EQ(p.GetMaximumBitmapResolution(), std::make_pair(400, 400));
    EXPECT_EQ(p.GetMaximumBitmapMemoryPercent(), 20);
    EXPECT_EQ(p.m_polygonCacheMemory, 64);
    // 40 percent of the 1000000000 bytes set by the fixture.
    EXPECT_EQ(p.GetTextureMemoryBufferSize(), 400000000);
    EXPECT_DOUBLE_EQ(p.m_tension, 1.0);
    EXPECT_DOUBLE_EQ(p.m_bias, 0.0);
    EXPECT_EQ(p.m_coordinateUnit, 3);
    // A colour is three bytes packed into one integer, lowest first: 185 + 43264 + 14024704 =
    // 14068153.
    EXPECT_EQ(p.GetLevelTypeColor(2), 185 + 256 * 169 + 65536 * 214);
    EXPECT_EQ(p.GetLevelTypeColor(9), 120 + 256 * 70 + 65536 * 175);
    EXPECT_EQ(p.GetLevelTypeColor(6), 255); // no such kind
    EXPECT_EQ(p.m_onionSkinColorBefore, 255);
    EXPECT_EQ(p.m_onionSkinColorAfter, 255 * 256);
    EXPECT_EQ(p.GetPreferredLanguage(), "en");
    EXPECT_EQ(p.m_skin, "Default_mac");
    EXPECT_EQ(p.m_pageFormat, 1);
    EXPECT_TRUE(p.m_wintabSupport);
    EXPECT_EQ(p.m_userName, "No Name");
    EXPECT_EQ(p.m_copyright, "No Copyright");
    EXPECT_EQ(p.m_projectDir, p.m_fallbackProjectDir);
    EXPECT_EQ(p.StartupRendererType(), 14);
}

// Flags do not share one rule: a stored 2 is false for smoothPegs but true for OutlineOnSelection.
// Scene values are stored as whole hundredths, so 50 loads as 0.5.
TEST_F(Preferences, BooleanRulesAndHundredths)
{
    Put("Renderer", "smoothPegs", 2);
    Put("Renderer", "smoothTools", 1);
    Put("General", "OutlineOnSelection", 2);
    Put("Scene", "Tension", 50);
    Put("Scene", "Bias", -25);
    PR_Preferences p;
    p.LoadAllPreferences();
    EXPECT_FALSE(p.m_smoothPegs);
    EXPECT_TRUE(p.m_smoothTools);
    EXPECT_TRUE(p.m_outlineOnSelection);
    EXPECT_DOUBLE_EQ(p.m_tension, 0.5);
    EXPECT_DOUBLE_EQ(p.m_bias, -0.25);

    p.m_continuity = 0.333;
    p.StoreAllPreferences();
    EXPECT_EQ(PR_Preferences::LoadUserPref(S("Scene"), S("Tension"), -1), 50);
    // 0.333 becomes 33.3 hundredths and is kept as 33, so digits past the second decimal are lost
    // in the store.
    EXPECT_EQ(PR_Preferences::LoadUserPref(S("Scene"), S("Continuity"), -1), 33);
    EXPECT_EQ(PR_Preferences::LoadUserPref(S("Scene"), S("Bias"), -1), -25);
    // The 2 that was read as false is written back as 0, so storing normalises what was there.
    EXPECT_EQ(PR_Preferences::LoadUserPref(S("Renderer"), S("smoothPegs"), -1), 0);
}

// The scene-planning defaults are stored in hundredths, rounded half away
// from zero: a value typed as 0.29 must come back as 0.29, not 0.28.
TEST_F(Preferences, HundredthsRoundHalfAwayFromZero)
{
    // In binary floating point 0.29 * 100 comes to slightly less than 29, so cutting off the
    // fraction would store 28; 0.57 has the same trouble. 0.125 gives exactly 12.5 and tests the
    // half: 13, and -13 for the negative, where adding 0.5 and taking the floor would give -12.
    const struct {
        double value;
        int stored;
    } cases[] = {{0.29, 29}, {0.57, 57}, {-0.29, -29}, {0.125, 13}, {-0.125, -13}, {1.0, 100}, {-1.0, -100}};
    for (const auto& c : cases) {
        PR_Preferences p;
        p.LoadAllPreferences();
        p.m_tension = c.value;
        p.StoreAllPreferences();
        // -1000 lies outside the stored values, one of which is -100, so a missing entry cannot
        // pass for a result.
        EXPECT_EQ(PR_Preferences::LoadUserPref(S("Scene"), S("Tension"), -1000), c.stored) << c.value;
    }
}

// Builds up the sources step by step, using a new object each time because a loaded one ignores
// further loads. For the user name, Template/name beats UserName, which beats "No Name"; for the
// project folder, the Template entry beats the plain one.
TEST_F(Preferences, AuthorAndFolderFallbacks)
{
    {
        PR_Preferences p;
        p.LoadAllPreferences();
        EXPECT_EQ(p.m_userName, "No Name");
    }
    Put("UserName", "", "Ann");
    Put("CompanyName", "", "Ann & Co");
    const PL_FileSpec top{UT_String(tmp.path())};
    PR_Preferences::StoreUserPathPref(S("ProjectDir"), S(""), top);
    {
        PR_Preferences p;
        p.LoadAllPreferences();
        EXPECT_EQ(p.m_userName, "Ann");
        EXPECT_EQ(p.m_copyright, "Ann & Co");
        EXPECT_EQ(p.m_projectDir, top);
        // Setting the project folder has no effect on the export folder, which keeps its own
        // fallback.
        EXPECT_EQ(p.m_exportDir, p.m_fallbackExportDir);
    }
    Put("Template", "name", "Bob");
    // The folder is created first, since a location that cannot be read would not be stored.
    QDir().mkpath(QString::fromStdString(tmp.file("lib")));
    const PL_FileSpec lib{UT_String(tmp.file("lib"))};
    PR_Preferences::StoreUserPathPref(S("Template"), S("ProjectDir"), lib);
    PR_Preferences p;
    p.LoadAllPreferences();
    EXPECT_EQ(p.m_userName, "Bob");
    EXPECT_EQ(p.m_copyright, "Ann & Co");
    EXPECT_EQ(p.m_projectDir, lib);
}

// First shows that an unloaded object cannot write its constructor values over the user's
// preferences, then sends one set of changes through the file into a second object.
TEST_F(Preferences, RoundTripAndNoStoreBeforeLoad)
{
    {
        PR_Preferences p;
        p.m_rendererType = 99;
        p.StoreAllPreferences(); // not loaded: writes nothing
    }
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(UserFile())));

    QDir().mkpath(QString::fromStdString(tmp.file("exports")));
    const PL_FileSpec exports{UT_String(tmp.file("exports"))};
    {
        PR_Preferences p;
        p.LoadAllPreferences();
        // Values such as 25 for a default of 12, or 15 for a default of 14, make a field that was
        // not stored show up as its default in the second object.
        p.SetAnimFrameRate(25);
        p.m_cameraWidth = 1920;
        p.SetRendererType(15);
        p.m_openGLFSAA = false;
        p.m_bitmapMaxResSliderValue = 3;
        p.m_tension = 0.75;
        p.m_levelColors[3] = 0x123456;
        p.m_levelColors.erase(4);
        p.m_enableALTShade = false;
        p.m_userName = UT_String("Cleo");
        p.m_exportDir = exports;
        p.m_lang = UT_String("fr");
        p.m_skin = UT_String("Dark");
        p.m_pageOrientation = 1;
        p.SetLayoutMode(2);
        p.SetShowWebMessage(false);
        p.m_tabletIgnored = true;
        p.m_lastUsedPresetName = UT_String("HD");
        p.m_lastUsedPresetCamHeight = 1080;
        p.StoreAllPreferences();
    }
    PR_Preferences q; // construction reads the Animation group
    // Checked before LoadAllPreferences on purpose: frame rate and camera size are available from
    // the constructor on.
    EXPECT_EQ(q.GetAnimFrameRate(), 25u);
    EXPECT_EQ(q.GetAnimCameraWidth(), 1920);
    q.LoadAllPreferences();
    EXPECT_EQ(q.RendererType(), 15);
    EXPECT_EQ(q.StartupRendererType(), 15);
    EXPECT_FALSE(q.StartupFullScreenAntiAliasing());
    EXPECT_EQ(q.GetMaximumBitmapResolution(), std::make_pair(600, 600));
    EXPECT_DOUBLE_EQ(q.m_tension, 0.75);
    EXPECT_EQ(q.GetLevelTypeColor(3), 0x123456);
    // Differs from a kind that was never known, which gives 255 in DefaultsOfAnEmptyStore.
    EXPECT_EQ(q.GetLevelTypeColor(4), 0); // missing when stored: written as 0
    EXPECT_FALSE(q.m_enableALTShade);
    EXPECT_EQ(q.m_userName, "Cleo");
    EXPECT_EQ(q.m_exportDir, exports);
    EXPECT_EQ(q.GetPreferredLanguage(), "fr");
    EXPECT_EQ(q.m_skin, "Dark");
    EXPECT_EQ(q.m_pageOrientation, 1);
    EXPECT_EQ(q.LayoutMode(), 2);
    EXPECT_FALSE(q.m_showWebMessage);
    EXPECT_FALSE(q.ShowWebMessage());
    EXPECT_TRUE(q.m_tabletIgnored);
    EXPECT_EQ(q.m_lastUsedPresetName, "HD");
    EXPECT_EQ(q.m_lastUsedPresetCamHeight, 1080);

    // Later changes do not move the start-up display settings.
    q.SetRendererType(13);
    EXPECT_EQ(q.StartupRendererType(), 15);
    // Loading twice does nothing.
    PR_Preferences::StoreUserPref(S("Renderer"), S("Type"), 1);
    q.LoadAllPreferences();
    EXPECT_EQ(q.RendererType(), 13);
}

// The flag in the object and the one in the store change separately: loading clears m_firstRun,
// and only a later StoreFirstRunSettings makes CheckForFirstRun return false.
TEST_F(Preferences, FirstRun)
{
    EXPECT_TRUE(PR_Preferences::CheckForFirstRun());
    PR_Preferences p;
    EXPECT_TRUE(p.m_firstRun);
    // Called before loading, this leaves the store still reporting a first run.
    p.StoreFirstRunSettings();
    EXPECT_TRUE(PR_Preferences::CheckForFirstRun());
    p.LoadAllPreferences();
    EXPECT_FALSE(p.m_firstRun);
    EXPECT_TRUE(PR_Preferences::CheckForFirstRun()); // reading changes nothing
    p.StoreFirstRunSettings();
    // The flag is kept as the text "false" in a plain group, not as an integer.
    EXPECT_EQ(PR_Preferences::LoadUserPref(S("FirstRun"), S(""), S("?")), "false");
    EXPECT_FALSE(PR_Preferences::CheckForFirstRun());
}

TEST_F(Preferences, SizesAndScaling)
{
    // Positions 0 to 8 have a size; both neighbours outside that range give -1.
    const std::pair<int, int> slider[] = {{0, 200}, {1, 400}, {2, 500}, {3, 600}, {4, 800},
                                          {5, 1000}, {6, 1200}, {7, 1500}, {8, 2000}, {9, -1}, {-1, -1}};
    for (const auto& [value, size] : slider)
        EXPECT_EQ(PR_Preferences::GetMaxBmpResFromSliderValue(value), std::make_pair(size, size)) << value;

    PR_Preferences p;
    // Without loading, the slider is at 9, one past the table, hence the -1 pair. Loading an empty
    // store would make it 1.
    EXPECT_EQ(p.m_bitmapMaxResSliderValue, 9);
    EXPECT_EQ(p.GetMaximumBitmapResolution(), std::make_pair(-1, -1));

    PR_Preferences::SetPhysicalMemoryForTests(2000000000);
    // Half of 2000000000 would be 1000000000, so the result shows an upper cap of 512000000. With
    // half the memory, 500000000 stays below it. The texture size is not held to this cap.
    EXPECT_EQ(PR_Preferences::GetMaximumBitmapMemory(50), 512000000);
    EXPECT_EQ(PR_Preferences::GetDefaultTextureMemoryBufferSize(), 800000000);
    PR_Preferences::SetPhysicalMemoryForTests(1000000000);
    EXPECT_EQ(PR_Preferences::GetMaximumBitmapMemory(50), 500000000);
    p.SetMaximumBitmapMemoryPercent(30);
    EXPECT_EQ(p.GetMaximumBitmapMemory(), 300000000);
    // 40 percent of 16 GiB is about 6.9 billion, too large for an int, so the result stops at
    // INT_MAX. The cast is needed because 16 << 30 would overflow a plain int.
    PR_Preferences::SetPhysicalMemoryForTests(int64_t(16) << 30);
    EXPECT_EQ(PR_Preferences::GetDefaultTextureMemoryBufferSize(), INT_MAX);
    PR_Preferences::SetPhysicalMemoryForTests(0);
    EXPECT_GT(PR_Preferences::PhysicalMemory(), 0);
    EXPECT_EQ(PR_Preferences::GetMaximumSingleBitmapSize(), 81000001);

    p.SetAnimFrameRate(0);
    EXPECT_EQ(p.GetAnimFrameRate(), 1u);
    // Sets the field directly, past the setter, to show that the getter enforces the minimum of 1
    // by itself.
    p.m_frameRate = 0;
    EXPECT_EQ(p.GetAnimFrameRate(), 1u);
}

// A style sheet with the extra "_mac" suffix is preferred to the skin's plain one when it exists.
TEST_F(Preferences, StyleSheetOfTheSkin)
{
    PL_Bundle::SetResourceFolder(tmp.file("res"));
    WriteText(tmp.file("res/Styles/Default_mac/Default_mac.qss"), "");
    PR_Preferences p;
    const UT_String plain = p.CurrentStyleSheetFile();
    // Both sides are made canonical, as the same file may be spelled differently, for instance
    // through a symbolic link in the temporary folder's path.
    EXPECT_EQ(QFileInfo(plain.ToQString()).canonicalFilePath(),
              QFileInfo(QString::fromStdString(tmp.file("res/Styles/Default_mac/Default_mac.qss"))).canonicalFilePath());
    EXPECT_EQ(plain.substr(plain.size() - 16), "/Default_mac.qss");
    WriteText(tmp.file("res/Styles/Default_mac/Default_mac_mac.qss"), "");
    // The same object finds the newly added file, so the choice is made at each call and not once.
    const UT_String platform = p.CurrentStyleSheetFile();
    EXPECT_EQ(platform.substr(platform.size() - 20), "/Default_mac_mac.qss");
    EXPECT_TRUE(QFileInfo::exists(platform.ToQString()));
}

TEST_F(Preferences, GatewayAndOnionSkin)
{
    // The explicit length keeps the leading zero byte, which would otherwise end the string at
    // once.
    PR_Preferences::StoreUserBinaryPref(S("Shortcut"), S("keys"), std::string("\0\1", 2));
    EXPECT_EQ(PR_Preferences::LoadUserBinaryPref(S("Shortcut"), S("keys")), std::string("\0\1", 2));
    EXPECT_EQ(PR_Preferences::LoadUserBinaryPref(S("Shortcut"), S("none")), "");
    PR_Preferences::DeleteUserPref(S("Shortcut"), S("keys"));
    EXPECT_EQ(PR_Preferences::LoadUserBinaryPref(S("Shortcut"), S("keys")), "");

    PR_PrefsRend r;
    EXPECT_EQ(r.m_onionSkinEnabled, 1);
    r.m_onionSkinPrev = 3;
    r.StoreAllPreferences(); // not loaded: nothing written
    EXPECT_EQ(PR_Preferences::LoadUserPref(S("General"), S("onionSkinPrev"), -1), -1);
    r.LoadAllPreferences();
    EXPECT_EQ(r.m_onionSkinEnabled, 0); // core bool 15 is off in the base configuration
    // Loading replaces the 3 set by hand above with the default 1.
    EXPECT_EQ(r.OnionSkinPrev(), 1);
    r.m_onionSkinNext = 2;
    // Now that the object is loaded, storing takes effect, and a second object sees the 2.
    r.StoreAllPreferences();
    PR_PrefsRend again;
    again.LoadAllPreferences();
    EXPECT_EQ(again.OnionSkinNext(), 2);
}

} // namespace
