// The live-video driver and its devices: the device-list file, enumeration
// with announcements and withdrawals, device properties, failing opens and
// the watch on video nodes.
#include "MoviegrabSupport.h"

#include "IMAQT_DeviceWatch.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace moviegrab_test;

namespace {

// The text in what is printed when a case fails. A std::string can hold a zero byte in bytes, but
// only if it is built with an explicit length.
struct ParseCase {
    const char* what;
    std::string bytes;
    std::vector<std::pair<std::string, std::string>> devices; // id, name
};

// Reduces the sources to id and name pairs that compare directly with a case's list. A wrong kind
// is reported here without stopping the comparison.
std::vector<std::pair<std::string, std::string>> Listed(const std::vector<IMAQT_Source>& sources)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const IMAQT_Source& s : sources) {
        EXPECT_EQ(s.kind, IMAQT_Source::Kind::Lavfi);
        out.emplace_back(s.id, s.name);
    }
    return out;
}

} // namespace

TEST(MoviegrabDeviceList, ParsesTheFileAsUntrusted)
{
    const std::string longLine(IMAQT_DeviceList::kMaxLineBytes + 1, 'a');
    // Kept as an array because of the zero byte inside: a string built from the bare pointer would
    // end after "test". The length is sizeof less one, which leaves out the closing zero.
    const char controls[] = "test\0src\nsmpte\x1b[bars\nrgbtestsrc\n";
    std::string many;
    // Each line has its own rate, since equal lines would merge into one device and never reach
    // the cap. Rates start at 1, so the last entry kept has the rate kMaxEntries, and the five
    // after it are dropped.
    for (size_t i = 0; i < IMAQT_DeviceList::kMaxEntries + 5; ++i)
        many += "testsrc=rate=" + std::to_string(i + 1) + "\n";
    const std::vector<ParseCase> cases = {
        {"plain lines", "smptebars\ntestsrc=size=320x240:rate=30\n",
         {{"smptebars", "smptebars"}, {"testsrc=size=320x240:rate=30", "testsrc"}}},
        {"CR LF, blanks, comments, spaces", "# cameras\r\n\r\n  smptebars=size=64x48 \r\n\t\n",
         {{"smptebars=size=64x48", "smptebars"}}},
        {"no final newline", "testsrc", {{"testsrc", "testsrc"}}},
        {"a source twice is one device", "testsrc\ntestsrc\n", {{"testsrc", "testsrc"}}},
        {"control bytes refuse the line", std::string(controls, sizeof controls - 1),
         {{"rgbtestsrc", "rgbtestsrc"}}},
        {"an over-long line is refused", longLine + "\nsmptebars\n", {{"smptebars", "smptebars"}}},
        {"a graph starting otherwise is named by itself", "[out0]nullsrc\n", {{"[out0]nullsrc", "[out0]nullsrc"}}},
        {"nothing", "", {}},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(Listed(IMAQT_DeviceList::parse(c.bytes)), c.devices) << c.what;

    const std::vector<IMAQT_Source> capped = IMAQT_DeviceList::parse(many);
    // Has to stop the test on a mismatch, because back() on an empty list is undefined.
    ASSERT_EQ(capped.size(), IMAQT_DeviceList::kMaxEntries);
    EXPECT_EQ(capped.back().id, "testsrc=rate=" + std::to_string(IMAQT_DeviceList::kMaxEntries));
}

// A device's id reaches the program as UTF-8 text of the parameter channel
// (and back when the program opens it): a line that is not UTF-8 would come
// back as another id, and a byte-order mark before a source is dropped by
// the channel.
TEST(MoviegrabDeviceList, KeepsOnlyLinesThatAreUtf8)
{
    // A refused line must cost only itself, which the smptebars after the first two bad lines
    // shows; a lead byte cut short must not swallow the newline. In new cases, mind that a hex
    // escape also takes in hex digits that follow it, so the next character must not be one.
    const std::vector<ParseCase> cases = {
        {"a stray continuation byte", "r\x95gbtestsrc\nsmptebars\n", {{"smptebars", "smptebars"}}},
        {"a lead byte cut short", "testsrc\xc3\nsmptebars\n", {{"smptebars", "smptebars"}}},
        {"an over-long form", "test\xc0\xafsrc\n", {}},
        {"an encoded surrogate", "test\xed\xa0\x80src\n", {}},
        {"past the last code point", "test\xf4\x90\x80\x80src\n", {}},
        {"Latin-1 text", "testsrc=text=caf\xe9\n", {}},
        {"UTF-8 text is kept", "testsrc=text=caf\xc3\xa9 \xf0\x9f\x8e\xa5\n",
         {{"testsrc=text=caf\xc3\xa9 \xf0\x9f\x8e\xa5", "testsrc"}}},
        {"a byte-order mark is not part of the source", "\xef\xbb\xbfsmptebars\n\xef\xbb\xbf \xef\xbb\xbftestsrc\n",
         {{"smptebars", "smptebars"}, {"testsrc", "testsrc"}}},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(Listed(IMAQT_DeviceList::parse(c.bytes)), c.devices) << c.what;
}

TEST(MoviegrabDeviceList, ReadsOnlyRegularFilesOfBoundedSize)
{
    ListFile file;
    EXPECT_TRUE(IMAQT_DeviceList::readFile(file.path()).empty()) << "missing";
    EXPECT_TRUE(IMAQT_DeviceList::readFile(file.folder()).empty()) << "a folder";
    EXPECT_TRUE(IMAQT_DeviceList::readFile("").empty()) << "no path";
    // The text is 10 bytes over the limit and starts with a good line. Reading just the first
    // kMaxFileBytes would therefore list one device; the empty result shows that the file is
    // refused whole.
    file.write("smptebars\n" + std::string(IMAQT_DeviceList::kMaxFileBytes, '#'));
    EXPECT_TRUE(IMAQT_DeviceList::readFile(file.path()).empty()) << "too large";
    file.write("smptebars\n");
    EXPECT_EQ(IMAQT_DeviceList::readFile(file.path()).size(), 1u);
}

class MoviegrabDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list file and folder are set before init, and each test calls start itself once its
        // list is written. With video nodes left out, cameras on the test machine cannot change
        // the device counts.
        driver = std::make_unique<IMAQT_DeviceDriver>();
        driver->setDeviceListFile(file.path());
        driver->setListVideoNodes(false);
        driver->setWatchedFolder(file.folder());
        driver->init(&socket);
    }
    void TearDown() override
    {
        // The program's order: devices, then the driver.
        socket.destroyAll();
        driver.reset();
    }
    std::string Id(IMA_DeviceInterface* d) { return static_cast<IMAQT_Device*>(d)->uniqueID(); }

    // Members are destroyed in reverse order, so the folder and the socket outlast the driver that
    // uses them.
    ListFile file;
    TestSocket socket;
    std::unique_ptr<IMAQT_DeviceDriver> driver;
};

TEST_F(MoviegrabDriverTest, EnumerationFollowsTheListFile)
{
    // Later writes to this file do not enumerate by themselves, though it lies in the watched
    // folder, as its name is not a video node's. Each pool call below is thus one enumeration, and
    // the counts are exact.
    file.write("smptebars\ntestsrc=size=64x48\n");
    driver->start();
    ASSERT_EQ(socket.added.size(), 2u);
    EXPECT_EQ(Id(socket.added[0]), "smptebars");
    EXPECT_EQ(Id(socket.added[1]), "testsrc=size=64x48");
    EXPECT_TRUE(socket.disconnected.empty());

    // Unchanged: nothing announced.
    driver->pool();
    EXPECT_EQ(socket.added.size(), 2u);
    EXPECT_TRUE(socket.disconnected.empty());

    // Removed: disconnected at this and every later enumeration while the
    // program still holds the device.
    IMA_DeviceInterface* bars = socket.added[0];
    file.write("testsrc=size=64x48\n");
    driver->pool();
    driver->pool();
    ASSERT_EQ(socket.disconnected.size(), 2u);
    EXPECT_EQ(socket.disconnected[0], bars);
    EXPECT_EQ(socket.disconnected[1], bars);

    // Back before the program destroyed it: nothing announced.
    file.write("smptebars\ntestsrc=size=64x48\n");
    driver->pool();
    EXPECT_EQ(socket.added.size(), 2u);
    EXPECT_EQ(socket.disconnected.size(), 2u);

    // Destroyed by the program while gone, then back: a new device.
    file.write("testsrc=size=64x48\n");
    driver->pool();
    // The pool before this made the third withdrawal. Destroying the device ends the reports, so
    // the next enumeration must leave the count at 3.
    socket.destroy(bars);
    EXPECT_EQ(driver->deviceCount(), 1u);
    driver->pool();
    EXPECT_EQ(socket.disconnected.size(), 3u);
    file.write("testsrc=size=64x48\nsmptebars\n");
    driver->pool();
    ASSERT_EQ(socket.added.size(), 3u);
    EXPECT_EQ(Id(socket.added[2]), "smptebars");
    EXPECT_EQ(driver->deviceForCaptureDevice("smptebars"), socket.added[2]);
}

TEST_F(MoviegrabDriverTest, DriverAndDevicePropertiesAsTheContractSays)
{
    file.write("smptebars=size=64x48\n");
    driver->start();
    ASSERT_EQ(socket.added.size(), 1u);
    const IMA_DeviceInterface& device = *socket.added[0];

    IMA_ParametersImpl list;
    ASSERT_TRUE(device.queryPropertyList(&list));
    ASSERT_EQ(list.getVectorSize(IMA_KEY_PROPERTIES), 6u);
    const char* names[] = {"deviceID", "deviceName", "deviceType", "deviceNativeName", "protocolID", "protocolName"};
    // Compared by index, so the order of the names is checked as well as their presence.
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_STREQ(list.getString(IMA_KEY_PROPERTIES, i), names[i]);

    const std::pair<const char*, std::string> answers[] = {
        {"deviceID", "smptebars=size=64x48"},   {"deviceName", "smptebars"},
        {"deviceType", "motionCamera"},         {"protocolID", "lavfi"},
        {"protocolName", "Libavfilter virtual input device"},
        {"deviceNativeName", "<none>"}, // listed, not answered
    };
    for (const auto& [name, value] : answers)
        EXPECT_EQ(StringProperty(device, name), value) << name;

    IMA_ParametersImpl driverList;
    EXPECT_FALSE(driver->queryPropertyList(&driverList));
    EXPECT_EQ(driverList.getVectorSize(IMA_KEY_PROPERTIES), 0u);
    EXPECT_EQ(driver->loopType(), 1);
    EXPECT_EQ(driver->threadType(), 1);
    EXPECT_EQ(driver->poolType(), 0);
    // Null even though this id is listed; the lookup that finds a device by its id is
    // deviceForCaptureDevice.
    EXPECT_EQ(driver->findDevice("smptebars=size=64x48"), nullptr);
}

TEST_F(MoviegrabDriverTest, FailingOpenGivesErrorInfoOnlyWhenAsked)
{
    // One unknown source, and one known source followed by an unknown filter. Both are still
    // announced, so a bad graph shows only when a session is opened.
    file.write("nosuchsource\nnullsrc,format=gray,nosuchfilter\n");
    driver->start();
    ASSERT_EQ(socket.added.size(), 2u);
    for (IMA_DeviceInterface* device : socket.added) {
        IMA_ParametersImpl out;
        EXPECT_EQ(device->openSession(nullptr, &out), nullptr);
        ASSERT_NE(out.getString(IMA_KEY_ERROR_INFO, 0), nullptr);
        EXPECT_GT(std::string(out.getString(IMA_KEY_ERROR_INFO, 0)).size(), 3u);
        // Without a parameter object the error text has nowhere to go, and the call must still
        // just return null.
        EXPECT_EQ(device->openSession(nullptr, nullptr), nullptr);
    }
}

TEST_F(MoviegrabDriverTest, DeviceDestroyedAfterItsDriverIsSafe)
{
    file.write("smptebars\n");
    driver->start();
    ASSERT_EQ(socket.added.size(), 1u);
    driver.reset(); // out of order: the device must not reach the driver
    // A destroyed device normally drops out of the driver's deviceCount, but here there is no
    // driver left to tell. TearDown afterwards finds no device and no driver to delete.
    socket.destroyAll();
}

TEST_F(MoviegrabDriverTest, VideoNodesRunTheEnumeration)
{
    // The driver watches its folder: a node appearing or going re-enumerates.
    file.write("");
    driver->start();
    // Without a running watch, the loops below would only run into their time limits.
    ASSERT_TRUE(driver->isWatching());
    file.write("smptebars\n");
    { std::ofstream(file.folder() + "/notvideo"); }
    // A missing reaction can only be shown by waiting: a wrong enumeration would find the
    // smptebars line already written and raise the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(driver->deviceCount(), 0u) << "other names change nothing";
    { std::ofstream(file.folder() + "/video7"); }
    // Waits at most 100 * 20 ms = 2 s and ends as soon as the device appears. That device comes
    // from the list file; video7 only sets off the enumeration.
    for (int i = 0; i < 100 && driver->deviceCount() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(driver->deviceCount(), 1u);
    // Emptied before the node is removed, so that the enumeration set off by the removal already
    // finds smptebars gone.
    file.write("");
    std::filesystem::remove(file.folder() + "/video7");
    for (int i = 0; i < 100 && socket.disconnectedCount() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // At least one, not exactly one: each further enumeration reports the device again while the
    // socket still owns it.
    EXPECT_GE(socket.disconnectedCount(), 1u);
}
