// The live-video plug-in's device-list file: read as the driver reads it at
// every enumeration; each accepted source announced once as a device whose
// properties give it back; the file rewritten with every other source, the
// rest announced disconnected; the devices destroyed by their owner.
#include "FuzzSupport.h"

#include "acquisition/IMA_ParametersImpl.h"

#include "IMAQT_Device.h"
#include "IMAQT_DeviceDriver.h"
#include "IMAQT_DeviceList.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace {

// Aborts instead of using assert, so the checks also hold in builds with NDEBUG defined.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Plays the host's part for the driver: it hands out parameter sets and notes the device
// announcements in the order they come. Reports and session calls are ignored.
class RecordingSocket : public IMA_DeviceSocket {
public:
    IMA_Parameters* createParameters() override { return new IMA_ParametersImpl; }
    void reportDebugMessage(IMA_ObjectInterface*, char const*, char const*, bool) override {}
    void reportError(IMA_ObjectInterface*, char const*, char const*, bool) override {}
    void reportWarning(IMA_ObjectInterface*, char const*, char const*, bool) override {}
    void propertyChanged(IMA_ObjectInterface*, char const*) override {}
    void deviceAdded(IMA_DeviceDriverInterface*, IMA_DeviceInterface* device) override { added.push_back(device); }
    void deviceDisconnected(IMA_DeviceDriverInterface*, IMA_DeviceInterface* device) override
    {
        disconnected.push_back(device);
    }
    void sessionCaptureStatus(IMA_SessionInterface*, IMA_Parameters const*) override {}
    void sessionCapture(IMA_SessionInterface*, IMA_Parameters const*, IMA_PixelData*, bool) override {}

    // Plain pointers that the socket does not free. A disconnected device stays in this list too,
    // so the same pointer can stand in both.
    std::vector<IMA_DeviceInterface*> added;
    std::vector<IMA_DeviceInterface*> disconnected;
};

// Asks the way a plug-in host does: the wanted name goes in under IMA_KEY_PROPERTIES, and the
// answer is looked up under that name in the output set. The text is copied before the set goes
// out of scope; no answer becomes an empty string.
std::string Property(const IMA_DeviceInterface& device, const char* name)
{
    IMA_ParametersImpl in;
    IMA_ParametersImpl out;
    in.setString(IMA_KEY_PROPERTIES, name, 0);
    device.queryProperties(&in, &out);
    const char* value = out.getString(name, 0);
    return value ? value : std::string();
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    // Between them the lists hold a comment line, blank lines, CRLF endings, outer spaces, a
    // repeated source and a bracketed label. The last needs its explicit length of 22, as a string
    // built from the bare literal would end at the NUL after "smpte".
    return {
        "smptebars\ntestsrc=size=320x240:rate=30\n",
        "# cameras for line tests\r\n\r\n  testsrc=size=64x48:rate=30000/1001 \r\nsmptebars=size=32x24\n",
        "testsrc\ntestsrc\n[in]nullsrc\n",
        std::string("smpte\0bars\nrgbtestsrc\n", 22),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<IMAQT_Source> parsed = IMAQT_DeviceList::parse(bytes);
    Check(parsed.size() <= IMAQT_DeviceList::kMaxEntries);
    std::set<std::string> ids;
    for (const IMAQT_Source& source : parsed) {
        // The emptiness test has to come before the next check, because front() and back() are
        // undefined on an empty string.
        Check(!source.id.empty() && source.id.size() <= IMAQT_DeviceList::kMaxLineBytes && !source.name.empty());
        Check(source.id.front() != '#' && source.id.front() != ' ' && source.id.back() != ' ');
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there
        // and count as a control character.
        Check(std::none_of(source.id.begin(), source.id.end(),
                           [](char c) { return (unsigned char)c < 0x20 || c == 0x7f; }));
        // insert() reports false for an id already in the set, so "testsrc" listed twice must come
        // out of the parser once.
        Check(ids.insert(source.id).second);
    }

    const std::string folder = vzfuzz::FreshFolder("moviegrab");
    const std::string path = folder + "/devices.txt";
    vzfuzz::WriteFile(path, bytes);
    const std::vector<IMAQT_Source> read = IMAQT_DeviceList::readFile(path);
    // Only readFile applies the file limit: one byte over it must give an empty list, even if
    // parse found sources in the same bytes. Up to the limit both must agree.
    Check(size > IMAQT_DeviceList::kMaxFileBytes ? read.empty() : read == parsed);

    // Lives outside the block so that it outlasts the driver that holds it.
    RecordingSocket socket;
    {
        IMAQT_DeviceDriver driver;
        driver.setDeviceListFile(path);
        // Without this the machine's own cameras could be announced too, and the counts below
        // would no longer depend on the file alone.
        driver.setListVideoNodes(false);
        driver.init(&socket);
        driver.pool();
        Check(socket.added.size() == read.size());
        for (size_t i = 0; i < read.size(); ++i) {
            const IMA_DeviceInterface& device = *socket.added[i];
            Check(Property(device, IMA_KEY_DEVICE_ID) == read[i].id);
            Check(Property(device, IMA_KEY_DEVICE_NAME) == read[i].name);
            Check(Property(device, IMA_KEY_DEVICE_TYPE) == IMA_DEVICE_TYPE_MOTION_CAMERA);
            Check(Property(device, IMA_KEY_PROTOCOL_ID) == "lavfi");
        }
        // Every other source kept: the rest go, in list order.
        std::string kept;
        // Keeps indexes 0, 2, 4 and so on. Of five sources, 1 and 3 go, which is 5 / 2 = 2
        // disconnections, and disconnected[i] is added[2 * i + 1].
        for (size_t i = 0; i < read.size(); i += 2)
            kept += read[i].id + "\n";
        vzfuzz::WriteFile(path, kept);
        driver.pool();
        // An unchanged total shows that the kept sources were not announced a second time.
        Check(socket.added.size() == read.size());
        Check(socket.disconnected.size() == read.size() / 2);
        for (size_t i = 0; i < socket.disconnected.size(); ++i)
            Check(socket.disconnected[i] == socket.added[2 * i + 1]);
        // Walking this list alone frees each device once, the disconnected ones included. It
        // happens while the driver still exists, so the count after it shows that the driver has
        // let go of them.
        for (IMA_DeviceInterface* device : socket.added)
            delete device;
        Check(driver.deviceCount() == 0);
    }
    return 0;
}
