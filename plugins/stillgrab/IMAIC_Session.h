#pragma once
// A scanning session of libstillgrab: reflective originals in colour, 8 bits
// a component; the host chooses the resolution and the source (flatbed or
// document feeder). Settings are kept as capabilities (IMAIC_Capability.h):
// the scanner's, read from its options whenever it is opened, and the host's
// (the user settings), applied to the options before every scan.
//
// The scanner is open only while it scans: opened in the constructor to read
// its options, closed, then opened again by each capture. A synchronous
// capture reads the first page into the caller's buffer on the calling thread.
// An asynchronous one starts the scan, answers "async" 1 and leaves the rest
// to a worker thread, which reads page after page (from a feeder, until it is
// empty) and reports through the socket: "completion" (rows read over rows)
// as the pages come, each page in a buffer of its own as sessionCapture with
// "type" and "feeder_will_send_more" 1 (from the flatbed too: the end follows),
// then the end as sessionCapture with a null buffer and "type" alone, which
// alone ends the host's capture; the worker then closes the scanner. Pages
// are read from SANE straight into memory; no file is written.
//
// Threads: the host calls on its GUI thread. The worker reaches the session
// only by number through IMAIC_Mapper, so once the destructor has removed the
// session nothing more is reported for it; the destructor then stops the
// worker between two reads and waits for it. A capture asked while one runs
// waits for it to end; a preview asked then does nothing.

#include "acquisition/IMA_Interfaces.h"

#include "IMAIC_Capability.h"
#include "IMAIC_Sane.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class IMAIC_Device;

// The capture in progress. It counts as queued while it holds a buffer.
class IMAIC_QueuedCapture {
public:
    IMAIC_QueuedCapture() = default;
    IMAIC_QueuedCapture(const IMAIC_QueuedCapture&) = delete;
    IMAIC_QueuedCapture& operator=(const IMAIC_QueuedCapture&) = delete;
    ~IMAIC_QueuedCapture() { clear(); }

    void clear();
    bool isNull() const { return !pixels; }

    IMA_Parameters* callParameters = nullptr; // owned copy of the call's input
    IMA_PixelDataPtr pixels;                  // the host's buffer, the model of each page's buffer
    bool asynchronous = false;
    uint32_t type = 0; // 0 a capture, 1 a preview
    bool feeder = false;
};

class IMAIC_Session : public IMA_SessionInterface {
public:
    // Takes over scanner, the device opened with SANE.
    IMAIC_Session(IMA_DeviceSocket* socket, IMAIC_Device* device, const IMAIC_Sane::DeviceEntry& dictionary,
                  SANE_Handle scanner);
    ~IMAIC_Session() override;

    // "resolutions", "resolution_scale", "resolution", "sources", "source",
    // "source_is_feeder".
    bool queryPropertyList(IMA_Parameters* out) const override;
    bool queryProperties(IMA_Parameters const* in, IMA_Parameters* out) const override;
    // "resolution" (single precision) and "source" ("Flatbed", or "Feeder"
    // where the scanner has one); every other name, and a source the scanner
    // lacks, is refused with all bits set under the name.
    void changeProperties(IMA_Parameters const* in, IMA_Parameters* out) override;
    unsigned long long const* supportedPixelFormats() const override;
    void preview(IMA_Parameters const* in, IMA_Parameters* out, IMA_PixelData* pixels) override;
    void capture(IMA_Parameters const* in, IMA_Parameters* out, IMA_PixelData* pixels) override;
    // A scan is never stopped half way: false.
    bool cancelCapture(IMA_Parameters const* in, IMA_Parameters* out) override;
    void startPreviewing(IMA_Parameters const* in, IMA_Parameters* out, IMA_PixelData* pixels) override;
    void stopPreviewing(IMA_Parameters const* in, IMA_Parameters* out) override;
    // Ends a running scan (its end is still reported), closes the scanner and
    // frees the device for another session; later captures do nothing.
    void close(IMA_Parameters* out) override;
    void showProperties(void* parentWindow) override;
    eMediaStatus mediaStarded() override { return eMediaNotStarted; }
    void setMediaStarted(eMediaStatus) override {}

    // The one slot of the session's own: both capture and preview come here.
    virtual void capture(IMA_Parameters const* in, IMA_Parameters* out, IMA_PixelData* pixels, bool preview);

    // The device is being destroyed first.
    void deviceGone() { m_device = nullptr; }

    // The resolutions a scanner's parameters offer: from its horizontal
    // resolution, else its vertical one, else the native ones; none when
    // none gives a list.
    static std::optional<std::vector<double>> resolutionsFor(const IMAIC_Dictionary& scannerParameters);

    // For checks.
    const IMAIC_Dictionary& scannerParameters() const { return m_scannerParameters; }
    const IMAIC_Dictionary& userCapabilities() const { return m_userCapabilities; }
    bool isCaptureQueued() const;
    uint32_t id() const { return m_id; }

private:
    IMAIC_Capability* getFeature(const std::string& name, bool userFirst, bool create);
    const IMAIC_Capability* getFeature(const std::string& name, bool userFirst) const;
    std::optional<double> getFeatureValue(const std::string& name, bool userFirst) const;
    void setFeature(const std::string& name, const char* type, std::optional<double> value);
    bool userFeeder() const { return m_userCapabilities.count(IMAIC_FEEDERENABLED) != 0; }
    bool hasFeeder() const { return !m_sources.feeder.empty(); }

    void refreshScannerParameters();
    bool applyScanParameters();
    void closeScanner();
    // Waits for the worker (asking it to stop first when stop is set) and
    // clears the queued capture it served.
    void joinWorker(bool stop);
    void reportError(const char* text);

    IMA_DeviceSocket* m_socket;
    IMAIC_Device* m_device;
    std::string m_deviceObject;
    IMAIC_Sane::DeviceEntry m_deviceDictionary;
    uint32_t m_id;
    std::optional<std::vector<double>> m_resolutions;
    SANE_Handle m_scanner = nullptr; // null: the scanner is closed
    IMAIC_Dictionary m_scannerParameters;
    IMAIC_Sane::Sources m_sources;
    std::string m_colourMode;
    IMAIC_Dictionary m_userCapabilities;
    std::map<std::string, double> m_userEntries; // "offsetX", "offsetY", "width", "height", ...
    IMAIC_QueuedCapture m_queued;
    bool m_closed = false;

    std::thread m_worker;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_workerDone{false};
};
