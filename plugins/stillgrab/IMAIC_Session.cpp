/*
 * Runs one host session with a scanner: it keeps the device's options and the user's choices,
 * applies them when a capture begins, and hands the pages to the host. The device is open only
 * while its options are read or a scan runs; each capture opens it again by name, sets the
 * options, starts the scan and reads. A synchronous capture fills the caller's buffer on the
 * calling thread. An asynchronous one gives the open scanner to a worker thread, which sends its
 * pages, progress and end message through the socket. The worker shares two atomic flags with the
 * session, so it must be joined before the session goes.
 */
#include "IMAIC_Session.h"

#include "IMAIC_Device.h"
#include "IMAIC_Mapper.h"
#include "IMAIC_Page.h"

#include <syslog.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <sstream>

namespace {

// The names the host sees and sends back; the device's own source entries are kept apart in
// m_sources.
constexpr const char* kFlatbed = "Flatbed";
constexpr const char* kFeeder = "Feeder";
// Written to a property's key in the answer when changeProperties does not accept it.
constexpr unsigned long long kRefused = ~0ull;

// A number as the host reads it: its whole part, unsigned.
unsigned long long Whole(double v)
{
    // 299.9 gives 299; a negative number, a NaN or an infinity gives 0.
    if (!std::isfinite(v) || v <= 0)
        return 0;
    // As a double this literal is 2 to the power 64, the first value that no longer fits.
    // Converting it or anything larger would be undefined, so it is cut off before the cast.
    if (v >= 18446744073709551615.0)
        return ~0ull;
    return static_cast<unsigned long long>(v);
}

// A value taken from the settings: a number written as its whole part, a
// missing one as the integer 0.
void WriteValue(IMA_Parameters* out, const char* key, std::optional<double> value, unsigned int index)
{
    if (value)
        out->setUInteger(key, Whole(*value), index);
    else
        out->setInteger(key, 0, index);
}

// One scan's work with the device, on whichever thread runs it. It reaches
// its session only by number.
struct ScanRun {
    // Looked up again for each message, so that a session already taken out of the table is not
    // touched by a worker still running.
    uint32_t sessionId = 0;
    IMA_DeviceSocket* socket = nullptr;
    SANE_Handle scanner = nullptr;
    uint32_t type = 0;
    // Points into the session, which therefore has to join the worker before its members are
    // destroyed.
    const std::atomic<bool>* stop = nullptr;
    // The last percentage sent for the current page; -1 lets 0 percent through.
    int lastPercent = -1;

    // Runs the work with the session found by number. The messages to the host below all go this
    // way.
    template <class Work>
    void toSession(Work&& work)
    {
        IMAIC_Mapper::withObject(sessionId,
                                 [&](IMA_ObjectInterface* o) { work(static_cast<IMA_SessionInterface*>(o)); });
    }

    void status(double completion)
    {
        completion = std::clamp(completion, 0.0, 1.0);
        const int percent = int(completion * 100);
        // Sends only a rise of at least one whole percent: after 0.504 (50) a call with 0.509
        // (also 50) is dropped, which keeps a device that delivers few rows at a time from
        // flooding the host.
        if (percent <= lastPercent)
            return;
        lastPercent = percent;
        toSession([&](IMA_SessionInterface* session) {
            IMA_Parameters* p = socket->createParameters();
            p->setDouble(IMA_KEY_COMPLETION, completion, 0);
            p->setInteger(IMA_KEY_TYPE, type != 0 ? 1 : 0, 0);
            socket->sessionCaptureStatus(session, p);
            delete p;
        });
    }

    void report(bool error, const char* text)
    {
        toSession([&](IMA_SessionInterface* session) {
            if (error)
                socket->reportError(session, text, text, false);
            else
                socket->reportWarning(session, text, text, false);
        });
    }

    // Every page says more will come, from the flatbed too: the end message
    // always follows, and the host ends its capture at each result that says
    // none will (a flatbed page saying so would end it twice).
    void deliver(const IMAIC_Page& page, IMA_PixelData* model)
    {
        // Each page gets a new buffer made like the caller's one, which serves as a pattern here
        // and is not drawn into.
        IMA_PixelData* fresh = model ? model->createCompatible() : nullptr;
        if (!fresh)
            return;
        IMA_PixelDataPtr reference(fresh);
        if (!IMAIC_ConvertPage(page, fresh))
            return;
        toSession([&](IMA_SessionInterface* session) {
            IMA_Parameters* p = socket->createParameters();
            p->setUInteger(IMA_KEY_TYPE, type, 0);
            p->setUInteger(IMA_KEY_FEEDER_WILL_SEND_MORE, 1, 0);
            socket->sessionCapture(session, p, fresh, true);
            delete p;
        });
    }

    // The end message is the same call as for a page, but with no pixels and without the key that
    // promises more.
    void end()
    {
        toSession([&](IMA_SessionInterface* session) {
            IMA_Parameters* p = socket->createParameters();
            p->setUInteger(IMA_KEY_TYPE, type, 0);
            socket->sessionCapture(session, p, nullptr, true);
            delete p;
        });
    }

    // One page of a started scan: its frames (three for a three-pass
    // scanner, each started anew) read and put together.
    IMAIC_ReadResult readPage(IMAIC_Page& page)
    {
        // Each page counts its progress from the beginning again.
        lastPercent = -1;
        std::vector<IMAIC_Frame> frames;
        int expected = 1;
        for (;;) {
            SANE_Parameters p;
            // Asked after sane_start and once for every frame, as only then do the values describe
            // the frame about to be read.
            if (sane_get_parameters(scanner, &p) != SANE_STATUS_GOOD)
                return IMAIC_ReadResult::Error;
            IMAIC_Frame frame;
            frame.format = int(p.format);
            frame.bytesPerLine = p.bytes_per_line;
            frame.pixelsPerLine = p.pixels_per_line;
            // Any negative count becomes -1, the one value IMAIC_Frame uses for an unknown height.
            frame.lines = p.lines < 0 ? -1 : p.lines;
            frame.depth = p.depth;
            frame.lastFrame = p.last_frame != 0;
            // A single-colour frame means the page comes in three passes, so the progress is
            // shared among them: halfway through the second frame it is (1 + 0.5) / 3 = 0.5.
            if (frame.format >= IMAIC_Frame::kRed && frame.format <= IMAIC_Frame::kBlue)
                expected = 3;
            const double done = double(frames.size());
            const IMAIC_ReadResult r = IMAIC_ReadFrame(
                frame,
                [this](unsigned char* out, int max, int* count) {
                    SANE_Int length = 0;
                    const SANE_Status s = sane_read(scanner, out, max, &length);
                    *count = length;
                    // Turns SANE's status into the numbers IMAIC_ReadFrame expects. A cancelled
                    // read, a jam or any other status counts as a device error.
                    if (s == SANE_STATUS_EOF)
                        return 1;
                    return s == SANE_STATUS_GOOD ? 0 : -1;
                },
                [&](int rows) {
                    // With an unknown height there is nothing to divide by; such a page reports no
                    // progress until it is complete.
                    if (frame.lines > 0)
                        status((done + double(rows) / frame.lines) / expected);
                },
                [this] { return stop->load(); });
            if (r != IMAIC_ReadResult::Done)
                return r;
            frames.push_back(std::move(frame));
            // Three frames are the most a page can have, so a device that does not mark its last
            // frame is not asked for a fourth.
            if (p.last_frame || frames.size() >= 3)
                break;
            // For a page of several frames SANE wants a new start before each one. In RunScan the
            // same call, made after the last frame, asks for the next page.
            if (sane_start(scanner) != SANE_STATUS_GOOD)
                return IMAIC_ReadResult::Error;
        }
        if (!IMAIC_AssemblePage(frames, page))
            return IMAIC_ReadResult::Error;
        // Brings the progress to 100 percent for pages of unknown height too; where the rows have
        // already done so, status drops it.
        status(1.0);
        return IMAIC_ReadResult::Done;
    }
};

// The worker of an asynchronous capture: the started scan's pages, one after
// the other from a feeder, then the end; it closes the scanner it was given.
void RunScan(ScanRun run, IMA_PixelDataPtr model, bool feeder, std::atomic<bool>* done)
{
    bool failed = false;
    // Tells whether the scanner was already freed inside the loop, so that it is closed exactly
    // once on every way out.
    bool closed = false;
    unsigned pages = 0;
    for (;;) {
        IMAIC_Page page;
        const IMAIC_ReadResult r = run.readPage(page);
        // A stop is no failure: nothing is reported, and the part of the page already read is
        // dropped.
        if (r == IMAIC_ReadResult::Stopped)
            break;
        if (r == IMAIC_ReadResult::Error) {
            failed = true;
            break;
        }
        ++pages;
        // The last page goes out with the scanner already free: whoever hears
        // of it may open the device at once (another program's session, the
        // sheet's scanner).
        const bool last = !feeder || run.stop->load();
        // A flatbed is left after its one page. A feeder page is the last here only when a stop
        // was asked for; otherwise the feeder's end shows at the next sane_start.
        if (last) {
            sane_cancel(run.scanner);
            sane_close(run.scanner);
            closed = true;
        }
        run.deliver(page, model.p);
        if (last)
            break;
        const SANE_Status s = sane_start(run.scanner);
        if (s == SANE_STATUS_NO_DOCS)
            break; // the feeder is empty: the normal end
        if (s != SANE_STATUS_GOOD) {
            failed = true;
            break;
        }
    }
    // Reached with the scanner still open after a stop, an error or an empty feeder.
    if (!closed) {
        sane_cancel(run.scanner);
        sane_close(run.scanner);
    }
    // A scan that brought no page failed; one that broke off later only warns.
    if (failed && !run.stop->load())
        run.report(pages == 0, "Error during scanning.");
    // Sent after a failure or a stop as well, so the host's wait ends in each case.
    run.end();
    // Set last, so that isCaptureQueued goes on answering true until the end message has been
    // handed over.
    done->store(true);
}

} // namespace

// ---- Queued capture ---------------------------------------------------------

void IMAIC_QueuedCapture::clear()
{
    // The parameters are a clone this object owns. The pointer is nulled after the delete because
    // clear is called repeatedly, from joinWorker and capture among others.
    delete callParameters;
    callParameters = nullptr;
    pixels = nullptr;
    asynchronous = false;
    type = 0;
    feeder = false;
}

// ---- Construction ------------------------------------------------------------

IMAIC_Session::IMAIC_Session(IMA_DeviceSocket* socket, IMAIC_Device* device, const IMAIC_Sane::DeviceEntry& dictionary,
                             SANE_Handle scanner)
    : m_socket(socket), m_device(device), m_deviceObject(dictionary.name), m_deviceDictionary(dictionary),
      m_id(IMAIC_Mapper::pointerToId(this)), m_scanner(scanner)
{
    // Comes before the rest: the bed size, the resolution and the list of resolutions below are
    // all taken from what this reads.
    refreshScannerParameters();

    m_userEntries["offsetX"] = 0.0;
    m_userEntries["offsetY"] = 0.0;
    // Without a known bed size the scan area is left as the device has it.
    if (auto w = getFeatureValue(IMAIC_PHYSICALWIDTH, false))
        m_userEntries["width"] = *w;
    if (auto h = getFeatureValue(IMAIC_PHYSICALHEIGHT, false))
        m_userEntries["height"] = *h;

    // These are kept as the user's choices, apart from the device's own values. Of them
    // applyScanParameters sends the resolutions; the depth of 8 it sets is written out there.
    setFeature(IMAIC_BITDEPTH, IMAIC_TYPE_ONEVALUE, 8);
    setFeature(IMAIC_PIXELTYPE, IMAIC_TYPE_ONEVALUE, 2);
    setFeature(IMAIC_XSCALING, IMAIC_TYPE_ONEVALUE, 1.0);
    setFeature(IMAIC_YSCALING, IMAIC_TYPE_ONEVALUE, 1.0);
    setFeature(IMAIC_PLANARCHUNKY, IMAIC_TYPE_ONEVALUE, 0);
    setFeature(IMAIC_FILMTYPE, IMAIC_TYPE_ONEVALUE, 0);
    setFeature(IMAIC_LIGHTPATH, IMAIC_TYPE_ONEVALUE, 0);
    // The device's present horizontal resolution becomes the choice for both directions. If it is
    // unknown, setFeature stores nothing.
    const std::optional<double> resolution = getFeatureValue(IMAIC_XRESOLUTION, false);
    setFeature(IMAIC_XRESOLUTION, IMAIC_TYPE_ONEVALUE, resolution);
    setFeature(IMAIC_YRESOLUTION, IMAIC_TYPE_ONEVALUE, resolution);
    if (getFeature(IMAIC_XFERCOUNT, false))
        setFeature(IMAIC_XFERCOUNT, IMAIC_TYPE_ONEVALUE, 1);
    m_userEntries["progressNotificationNoData"] = 1;

    // Taken once from the options as first read; the later refreshes in capture do not change this
    // list.
    m_resolutions = resolutionsFor(m_scannerParameters);

    // The scanner's parameters in the system log, as a debug aid.
    std::ostringstream text;
    for (const auto& [name, capability] : m_scannerParameters) {
        text << name << " " << capability.type;
        for (const auto& [key, value] : capability.numbers)
            text << " " << key << "=" << value;
        text << ";";
    }
    syslog(LOG_DEBUG, "libstillgrab: %s: %s", m_deviceObject.c_str(), text.str().c_str());

    // Gives the device free between captures, so that others can open it. The values read above
    // stay in m_scannerParameters.
    closeScanner();
}

IMAIC_Session::~IMAIC_Session()
{
    // First out of the table: whatever the worker still has to say is dropped.
    IMAIC_Mapper::removePointer(this);
    // Waits for the read in progress to return, as the stop flag is looked at between reads.
    joinWorker(true);
    m_queued.clear();
    closeScanner();
    // Null once close() has run, so the device hears of the closing one time.
    if (m_device)
        m_device->sessionClosed(this);
}

// ---- Capabilities --------------------------------------------------------------

const IMAIC_Capability* IMAIC_Session::getFeature(const std::string& name, bool userFirst) const
{
    // The user's choice hides the device's value of the same name.
    if (userFirst) {
        auto it = m_userCapabilities.find(name);
        if (it != m_userCapabilities.end())
            return &it->second;
    }
    auto it = m_scannerParameters.find(name);
    return it == m_scannerParameters.end() ? nullptr : &it->second;
}

// With userFirst and create, a missing name is added to the user's table even if the device has
// one of that name, so setFeature leaves the device's values alone. Without userFirst, create has
// no effect. May return null.
IMAIC_Capability* IMAIC_Session::getFeature(const std::string& name, bool userFirst, bool create)
{
    if (userFirst) {
        auto it = m_userCapabilities.find(name);
        if (it != m_userCapabilities.end())
            return &it->second;
        if (create)
            return &m_userCapabilities[name];
    }
    auto it = m_scannerParameters.find(name);
    return it == m_scannerParameters.end() ? nullptr : &it->second;
}

std::optional<double> IMAIC_Session::getFeatureValue(const std::string& name, bool userFirst) const
{
    const IMAIC_Capability* c = getFeature(name, userFirst);
    return c ? c->currentValue() : std::nullopt;
}

// No value means no choice: the entry is removed, and lookups with userFirst fall back to the
// device's own value.
void IMAIC_Session::setFeature(const std::string& name, const char* type, std::optional<double> value)
{
    if (!value) {
        m_userCapabilities.erase(name);
        return;
    }
    IMAIC_Capability* c = getFeature(name, true, true);
    if (c->type != type)
        c->type = type;
    auto it = c->numbers.find("value");
    if (it == c->numbers.end() || it->second != *value)
        c->numbers["value"] = *value;
}

std::optional<std::vector<double>> IMAIC_Session::resolutionsFor(const IMAIC_Dictionary& scannerParameters)
{
    // The order is the preference: the first name that yields a list wins, and the native
    // resolutions come last.
    for (const char* name : {IMAIC_XRESOLUTION, IMAIC_YRESOLUTION, IMAIC_XNATIVERESOLUTION, IMAIC_YNATIVERESOLUTION}) {
        auto it = scannerParameters.find(name);
        if (auto list = IMAIC_ResolutionsToArray(it == scannerParameters.end() ? nullptr : &it->second))
            return list;
    }
    return std::nullopt;
}

// ---- The scanner's options -------------------------------------------------------

void IMAIC_Session::refreshScannerParameters()
{
    // Emptied before the check for an open scanner, so nothing from an earlier reading survives a
    // failed or missing one.
    m_scannerParameters.clear();
    m_sources = {};
    m_colourMode.clear();
    if (!m_scanner)
        return;
    // Gives no capability for an option that is missing, inactive or not a readable number.
    auto numeric = [this](const char* option) -> std::optional<IMAIC_Capability> {
        const int index = IMAIC_Sane::FindOption(m_scanner, option);
        const SANE_Option_Descriptor* d = IMAIC_Sane::Descriptor(m_scanner, index);
        if (!d || !SANE_OPTION_IS_ACTIVE(d->cap))
            return std::nullopt;
        const std::optional<double> current = IMAIC_Sane::GetNumber(m_scanner, index);
        if (!current)
            return std::nullopt;
        // Read right after opening: the device's own value is its default.
        return IMAIC_CapabilityFromOption(*d, *current, *current);
    };
    // One resolution for both directions, or one for each.
    std::optional<IMAIC_Capability> x = numeric(SANE_NAME_SCAN_RESOLUTION);
    // A single resolution serves both directions. With separate options a missing vertical one
    // takes the horizontal value, but not the other way round.
    std::optional<IMAIC_Capability> y = x;
    if (!x) {
        x = numeric(SANE_NAME_SCAN_X_RESOLUTION);
        y = numeric(SANE_NAME_SCAN_Y_RESOLUTION);
        if (!y)
            y = x;
    }
    if (x)
        m_scannerParameters[IMAIC_XRESOLUTION] = *x;
    if (y)
        m_scannerParameters[IMAIC_YRESOLUTION] = *y;
    // The bed: as far as the scan area's far corner reaches.
    for (auto [option, capability] : {std::pair{SANE_NAME_SCAN_BR_X, IMAIC_PHYSICALWIDTH},
                                      std::pair{SANE_NAME_SCAN_BR_Y, IMAIC_PHYSICALHEIGHT}}) {
        // The upper end of the corner's range is taken as the bed size, in the option's own unit:
        // a range of 0 to 215.9 gives a width of 215.9. An option without a range gives no bed
        // size, and the constructor then stores no width or height.
        const SANE_Option_Descriptor* d =
            IMAIC_Sane::Descriptor(m_scanner, IMAIC_Sane::FindOption(m_scanner, option));
        if (d && SANE_OPTION_IS_ACTIVE(d->cap) && d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range &&
            (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED))
            m_scannerParameters[capability] = IMAIC_Capability::oneValue(IMAIC_OptionNumber(*d, d->constraint.range->max));
    }
    const int source = IMAIC_Sane::FindOption(m_scanner, SANE_NAME_SCAN_SOURCE);
    m_sources = IMAIC_Sane::ChooseSources(IMAIC_Sane::StringList(IMAIC_Sane::Descriptor(m_scanner, source)));
    // The entry exists only when the device offers a feeder, and queryProperties relies on that.
    // Its value says whether the feeder is selected now; an unreadable source compares unequal and
    // gives 0.
    if (!m_sources.feeder.empty())
        m_scannerParameters[IMAIC_FEEDERENABLED] =
            IMAIC_Capability::oneValue(IMAIC_Sane::GetString(m_scanner, source) == m_sources.feeder ? 1 : 0);
    m_colourMode = IMAIC_Sane::ChooseColourMode(IMAIC_Sane::StringList(
        IMAIC_Sane::Descriptor(m_scanner, IMAIC_Sane::FindOption(m_scanner, SANE_NAME_SCAN_MODE))));
}

// Sends the user's choices to the open scanner. An option that is missing or not settable is
// passed over, while one the device refuses ends the work with false, leaving the options set
// before it as they are. Indexes are looked up just before use, after the source and mode have
// been set.
bool IMAIC_Session::applyScanParameters()
{
    if (!m_scanner)
        return false;
    auto option = [this](const char* name) { return IMAIC_Sane::FindOption(m_scanner, name); };
    auto settable = [this](int index) { return IMAIC_Sane::IsSettable(IMAIC_Sane::Descriptor(m_scanner, index)); };
    // The source first, then the mode: both may change what the others offer.
    const std::string& source = userFeeder() && hasFeeder() ? m_sources.feeder : m_sources.flatbed;
    if (const int i = option(SANE_NAME_SCAN_SOURCE); !source.empty() && settable(i))
        if (!IMAIC_Sane::SetString(m_scanner, i, source))
            return false;
    if (const int i = option(SANE_NAME_SCAN_MODE); !m_colourMode.empty() && settable(i))
        if (!IMAIC_Sane::SetString(m_scanner, i, m_colourMode))
            return false;
    if (const int i = option(SANE_NAME_BIT_DEPTH); settable(i)) {
        const SANE_Option_Descriptor* d = IMAIC_Sane::Descriptor(m_scanner, i);
        // The two 8s only fill the current and default values; what counts is the range or list
        // the device allows. A range of 1 to 16 holds 8, so 8 is set; a list of 1 and 16 does not,
        // and the depth stays as it is.
        const IMAIC_Capability depth = IMAIC_CapabilityFromOption(*d, 8, 8);
        const bool offers8 = depth.type == IMAIC_TYPE_RANGE
                                 ? depth.number("min") <= 8.0 && depth.number("max") >= 8.0
                                 : std::find(depth.values.begin(), depth.values.end(), 8.0) != depth.values.end();
        if (offers8 && !IMAIC_Sane::SetNumber(m_scanner, i, 8))
            return false;
    }
    const std::optional<double> x = getFeatureValue(IMAIC_XRESOLUTION, true);
    const std::optional<double> y = getFeatureValue(IMAIC_YRESOLUTION, true);
    // The common resolution takes the horizontal choice. The two separate options are tried only
    // when it is missing or not settable.
    if (const int i = option(SANE_NAME_SCAN_RESOLUTION); settable(i)) {
        if (x && !IMAIC_Sane::SetNumber(m_scanner, i, *x))
            return false;
    } else {
        if (const int xi = option(SANE_NAME_SCAN_X_RESOLUTION); x && settable(xi))
            if (!IMAIC_Sane::SetNumber(m_scanner, xi, *x))
                return false;
        if (const int yi = option(SANE_NAME_SCAN_Y_RESOLUTION); y && settable(yi))
            if (!IMAIC_Sane::SetNumber(m_scanner, yi, *y))
                return false;
    }
    // The scan area: from the offsets, as wide and high as asked (the bed).
    auto entry = [this](const char* key) -> std::optional<double> {
        auto it = m_userEntries.find(key);
        return it == m_userEntries.end() ? std::nullopt : std::optional<double>(it->second);
    };
    const std::optional<double> left = entry("offsetX"), top = entry("offsetY");
    const std::optional<double> width = entry("width"), height = entry("height");
    // SANE wants corners, the settings hold offsets and sizes: an offset of 10 with a width of 200
    // puts the far corner at 210. Without a width or height that corner is left alone, and a
    // corner past the bed is brought back by SetNumber.
    const std::pair<const char*, std::optional<double>> area[] = {
        {SANE_NAME_SCAN_TL_X, left},
        {SANE_NAME_SCAN_TL_Y, top},
        {SANE_NAME_SCAN_BR_X, left && width ? std::optional<double>(*left + *width) : std::nullopt},
        {SANE_NAME_SCAN_BR_Y, top && height ? std::optional<double>(*top + *height) : std::nullopt}};
    for (const auto& [name, value] : area)
        if (const int i = option(name); value && settable(i))
            if (!IMAIC_Sane::SetNumber(m_scanner, i, *value))
                return false;
    // What the device took.
    refreshScannerParameters();
    return true;
}

// May be called at any time: without an open scanner it does nothing. After the worker has taken
// the handle m_scanner is null, so the worker's scanner is not closed from here.
void IMAIC_Session::closeScanner()
{
    if (!m_scanner)
        return;
    sane_close(m_scanner);
    m_scanner = nullptr;
}

// With stop false this waits for the capture's natural end, which for a feeder means until it is
// empty. Without a worker it returns at once and leaves m_queued as it is.
void IMAIC_Session::joinWorker(bool stop)
{
    if (!m_worker.joinable())
        return;
    if (stop)
        m_stop.store(true);
    m_worker.join();
    // Both flags are reset for the next capture, and only after the join: cleared earlier, the
    // stop could be missed by the worker.
    m_stop.store(false);
    m_workerDone.store(false);
    m_queued.clear();
}

// A worker that has finished but is not yet joined no longer counts as a capture.
bool IMAIC_Session::isCaptureQueued() const
{
    return m_worker.joinable() && !m_workerDone.load();
}

void IMAIC_Session::reportError(const char* text)
{
    // Called directly on the session, for errors met on the caller's own thread; the worker uses
    // ScanRun::report instead.
    if (m_socket)
        m_socket->reportError(this, text, text, false);
}

// ---- Properties -------------------------------------------------------------------

bool IMAIC_Session::queryPropertyList(IMA_Parameters* out) const
{
    if (!out)
        return false;
    for (const char* name : {IMA_KEY_RESOLUTIONS, IMA_KEY_RESOLUTION_SCALE, IMA_KEY_RESOLUTION, IMA_KEY_SOURCES,
                             IMA_KEY_SOURCE, IMA_KEY_SOURCE_IS_FEEDER})
        out->setString(IMA_KEY_PROPERTIES, name, IMA_APPEND);
    return true;
}

// Answers the names it knows and passes over the others without an entry, unlike changeProperties,
// which marks them as refused.
bool IMAIC_Session::queryProperties(IMA_Parameters const* in, IMA_Parameters* out) const
{
    if (!in || !out)
        return false;
    const unsigned int count = in->getVectorSize(IMA_KEY_PROPERTIES);
    for (unsigned int i = 0; i < count; ++i) {
        const char* asked = in->getString(IMA_KEY_PROPERTIES, i);
        if (!asked)
            continue;
        const std::string name = asked;
        if (name == IMA_KEY_RESOLUTIONS) {
            if (m_resolutions)
                for (double r : *m_resolutions)
                    WriteValue(out, IMA_KEY_RESOLUTIONS, r, IMA_APPEND);
        } else if (name == IMA_KEY_RESOLUTION) {
            // The user's choice if there is one, else the device's value; written as a whole
            // number, or 0 when neither is known.
            WriteValue(out, IMA_KEY_RESOLUTION, getFeatureValue(IMAIC_XRESOLUTION, true), IMA_APPEND);
        } else if (name == IMA_KEY_RESOLUTION_SCALE) {
            out->setString(IMA_KEY_RESOLUTION_SCALE, "dpi", 0);
        } else if (name == IMA_KEY_SOURCES) {
            out->setString(IMA_KEY_SOURCES, kFlatbed, IMA_APPEND);
            // The presence of the key is asked, not its value: the value tells only whether the
            // feeder was selected when the options were read.
            if (m_scannerParameters.count(IMAIC_FEEDERENABLED))
                out->setString(IMA_KEY_SOURCES, kFeeder, IMA_APPEND);
        } else if (name == IMA_KEY_SOURCE) {
            out->setString(IMA_KEY_SOURCE, userFeeder() ? kFeeder : kFlatbed, IMA_APPEND);
        } else if (name == IMA_KEY_SOURCE_IS_FEEDER) {
            out->setInteger(IMA_KEY_SOURCE_IS_FEEDER, userFeeder() ? 1 : 0, 0);
        }
    }
    return true;
}

void IMAIC_Session::changeProperties(IMA_Parameters const* in, IMA_Parameters* out)
{
    if (!in)
        return;
    // The caller may pass no answer object; the refusal then goes unmarked, but the property is
    // still left unchanged.
    auto refuse = [out](const std::string& name) {
        if (out)
            out->setUInteger(name.c_str(), kRefused, 0);
    };
    const unsigned int count = in->getVectorSize(IMA_KEY_PROPERTIES);
    for (unsigned int i = 0; i < count; ++i) {
        const char* asked = in->getString(IMA_KEY_PROPERTIES, i);
        if (!asked)
            continue;
        const std::string name = asked; // copied: the next getString reuses the text
        if (name == IMA_KEY_RESOLUTION) {
            const double value = in->getDouble(IMA_KEY_RESOLUTION, 0);
            // Kept in single precision; nothing a float cannot hold, and no
            // resolution of zero or below.
            if (!std::isfinite(value) || value <= 0 || value > FLT_MAX) {
                refuse(name);
                continue;
            }
            // 300.1 is kept as about 300.100006, the nearest float. The range check above must
            // come first, since converting a larger double to float is undefined.
            const double narrowed = double(float(value));
            setFeature(IMAIC_XRESOLUTION, IMAIC_TYPE_ONEVALUE, narrowed);
            setFeature(IMAIC_YRESOLUTION, IMAIC_TYPE_ONEVALUE, narrowed);
        } else if (name == IMA_KEY_SOURCE) {
            const char* text = in->getString(IMA_KEY_SOURCE, 0);
            const std::string source = text ? text : "";
            if (source == kFlatbed) {
                // The flatbed is stored as no entry at all, the state in which a new session
                // starts.
                m_userCapabilities.erase(IMAIC_FEEDERENABLED);
            } else if (source == kFeeder && hasFeeder()) {
                setFeature(IMAIC_FEEDERENABLED, IMAIC_TYPE_ONEVALUE, 1);
            } else {
                // A source the scanner does not offer.
                refuse(name);
                continue;
            }
            // Reached only when the source was accepted; a refused one leaves this entry as it
            // was.
            m_userCapabilities.erase(IMAIC_AUTOFEED);
        } else {
            refuse(name);
        }
    }
}

unsigned long long const* IMAIC_Session::supportedPixelFormats() const
{
    return IMAIC_kPixelFormats;
}

// ---- Scanning -----------------------------------------------------------------------

void IMAIC_Session::preview(IMA_Parameters const* in, IMA_Parameters* out, IMA_PixelData* pixels)
{
    // While an asynchronous capture runs, a preview is ignored rather than waited for, as capture
    // would do.
    if (isCaptureQueued())
        return;
    capture(in, out, pixels, true);
}

void IMAIC_Session::capture(IMA_Parameters const* in, IMA_Parameters* out, IMA_PixelData* pixels)
{
    capture(in, out, pixels, false);
}

void IMAIC_Session::capture(IMA_Parameters const* in, IMA_Parameters* out, IMA_PixelData* pixels, bool preview)
{
    // A capture still running is waited for.
    joinWorker(false);
    // Pages are made like the caller's buffer: without one there is nothing to fill.
    if (m_closed || !pixels)
        return;

    // The device is opened afresh for each capture and its options read again, as they may have
    // changed while it was closed.
    closeScanner();
    SANE_Handle scanner = nullptr;
    if (sane_open(m_deviceObject.c_str(), &scanner) == SANE_STATUS_GOOD && scanner) {
        m_scanner = scanner;
        refreshScannerParameters();
    } else {
        // No return here: m_scanner is null, so applyScanParameters fails below, and the host gets
        // that second error before the capture ends.
        reportError("Failed open scanner.");
    }

    const bool async = in && in->getUInteger(IMA_KEY_ASYNC, 0) != 0;

    if (!applyScanParameters()) {
        reportError("Failed to set scanning parameters.");
        closeScanner();
        return;
    }

    m_queued.clear();
    // Cloned, so the queue holds its own copy of the caller's parameters; m_queued.clear deletes
    // it.
    m_queued.callParameters = in ? in->clone(false) : nullptr;
    m_queued.pixels = pixels;
    m_queued.asynchronous = async;
    m_queued.type = preview ? 1 : 0;
    m_queued.feeder = userFeeder();

    // Started on the calling thread for both kinds of capture, so a failure is reported before
    // this returns and no worker is created for it.
    if (sane_start(m_scanner) != SANE_STATUS_GOOD) {
        reportError("Failed to start scanning procedure.");
        m_queued.clear();
        sane_cancel(m_scanner);
        closeScanner();
        return;
    }

    // Filled with plain values and copied into the thread, so the worker does not read the
    // session's other members.
    ScanRun run;
    run.sessionId = m_id;
    run.socket = m_socket;
    run.scanner = m_scanner;
    run.type = m_queued.type;
    run.stop = &m_stop;

    if (async) {
        // The worker owns the open scanner from here and closes it.
        m_scanner = nullptr;
        // Must come before the thread starts: reset afterwards, it could wipe out the mark of a
        // worker that finished quickly.
        m_workerDone.store(false);
        // std::thread copies its arguments, so the worker has its own reference to the pattern
        // buffer and a later m_queued.clear does not take it away.
        m_worker = std::thread(RunScan, run, m_queued.pixels, m_queued.feeder, &m_workerDone);
        // Tells the caller that the pages will come as messages and that its buffer is not filled
        // on return.
        if (out)
            out->setUInteger(IMA_KEY_ASYNC, 1, 0);
        return;
    }

    // Synchronous: the first page into the caller's own buffer.
    IMAIC_Page page;
    // The same reading as in the worker, progress messages included, but one page only, even from
    // a feeder, and with no capture or end message: the filled buffer is the result.
    const IMAIC_ReadResult r = run.readPage(page);
    if (r == IMAIC_ReadResult::Done)
        IMAIC_ConvertPage(page, pixels);
    else if (r == IMAIC_ReadResult::Error)
        reportError("Error during scanning.");
    m_queued.clear();
    sane_cancel(m_scanner);
    closeScanner();
}

bool IMAIC_Session::cancelCapture(IMA_Parameters const*, IMA_Parameters*)
{
    // Declines: a running capture goes on. The stop flag is raised by close and by the destructor,
    // through joinWorker.
    return false;
}

void IMAIC_Session::startPreviewing(IMA_Parameters const*, IMA_Parameters*, IMA_PixelData*) {}

void IMAIC_Session::stopPreviewing(IMA_Parameters const*, IMA_Parameters*) {}

void IMAIC_Session::showProperties(void*) {}

// Stops and joins the worker before anything else, so no scan is running when the device is told.
// The object itself lives on, but m_closed makes every later capture or preview return without
// scanning.
void IMAIC_Session::close(IMA_Parameters*)
{
    joinWorker(true);
    closeScanner();
    m_closed = true;
    if (m_device) {
        m_device->sessionClosed(this);
        // The device may open another session and go before this one.
        m_device = nullptr;
    }
}
