#pragma once
// The source manager over SANE: its devices are the sources (numbered from
// 1 in the order SANE lists them), the chooser is a list of them, and an
// enabled source shows its own window with the device's options and Scan
// and Close buttons. Scan announces a transfer (MSG_XFERREADY), Close asks
// to be closed (MSG_CLOSEDSREQ); the session then fetches each page in
// strips of whole rows. A page is read whole when its transfer is set up
// (every frame of a three-pass device, every row of a hand scanner, whose
// height is known only at the end), then handed out from memory.
// Enabled without its interface, a source scans one page (a feeder until it
// runs dry) with the device's current options, then asks to be closed.

#include "acquisition/TW_SourceManager.h"
#include "acquisition/sane/TW_SanePage.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class QWidget;

class TW_SaneSourceManager : public TW_SourceManager {
public:
    TW_SaneSourceManager();
    ~TW_SaneSourceManager() override;

    TW_UINT16 Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                    void* data) override;

    // The enabled source's window, while there is one.
    QDialog* SourceWindow() const { return m_window; }
    // Object names of the chooser and the source window.
    static constexpr const char* kChooserName = "TW_SourceChooser";
    static constexpr const char* kSourceWindowName = "TW_SaneSourceWindow";
    // The condition a SANE failure leaves for the next status request: an
    // I/O error (the device gone) reports the device offline.
    static TW_UINT16 ConditionFor(int saneStatus);

private:
    struct Device {
        std::string name, vendor, model;
    };
    TW_UINT16 control(TW_IDENTITY* origin, TW_UINT16 dat, TW_UINT16 msg, void* data);
    TW_UINT16 identity(TW_UINT16 msg, TW_IDENTITY* id);
    TW_UINT16 image(TW_UINT16 dat, void* data);
    TW_UINT16 fail(TW_UINT16 condition);
    void listDevices();
    void fillIdentity(size_t index, TW_IDENTITY& id) const;
    TW_UINT16 userSelect(TW_IDENTITY& id);
    void showSourceWindow();
    void closeSourceWindow();
    // Reads the next page when none is running; false (and the condition
    // set) when the device gives none.
    bool startPage();
    void endPage();
    void notify(TW_UINT16 msg);
    // Sends msg from the event loop, unless the source was disabled first.
    void notifyLater(TW_UINT16 msg);
    bool feederSource() const;

    bool m_open = false;
    std::vector<Device> m_devices;
    size_t m_next = 0;
    std::string m_default;
    void* m_handle = nullptr; // the open SANE device
    std::string m_openName;
    bool m_pageRunning = false;
    TW_SanePage m_page;
    int m_rowsRead = 0;
    int m_pagesSent = 0; // whole pages handed out since the window showed
    TW_UINT16 m_condition = TWCC_SUCCESS;
    TW_CALLBACKPROC m_callback = nullptr;
    TW_IDENTITY m_app;
    TW_IDENTITY m_source;
    QPointer<QDialog> m_window;
    bool m_withoutUI = false; // enabled without its window
    // Context of the requests sent later (gone with the manager), and the
    // number of the enabling they belong to: one sent after the source was
    // disabled is dropped.
    std::unique_ptr<QObject> m_later;
    unsigned m_enabling = 0;
};
