#pragma once
// The application's one session with the scanner source manager: it states
// who the application is, lets the user choose a source, opens and enables
// it with the source's own interface, fetches each image by memory strips,
// turns it into a bitmap and hands it to the listener. States follow the
// protocol: 2 manager loaded, 3 manager open, 4 source open, 5 source
// enabled, 6 transfer ready, 7 transferring. Calls made in a state that
// does not allow them return -1 and send nothing.

#include "acquisition/TW_Protocol.h"
#include "sheetcommands/acquire/UT_TWAIN.h"

#include <QObject>

#include <string>

class BM_UncompressedBitmap;
class QEventLoop;

class UT_TWAINSession : public QObject, public UT_TWAIN {
    Q_OBJECT
public:
    // Made through CreateInstance (UT_TWAIN), which also registers the callback.
    static UT_TWAINSession* Create();
    ~UT_TWAINSession() override;

    int openDSM();
    int closeDSM();
    int selectDS() override;
    int openDS() override;
    int closeDS();
    int enableDS(UT_TWAINListener* listener) override;
    int enableDSWithoutUI(UT_TWAINListener* listener) override;
    int disableDS();
    void closeCurrentState() override;
    int registerCallback(TW_CALLBACKPROC routine, TW_UINT32 refcon);

    int GetState() const { return m_state; }
    const TW_IDENTITY& GetAppIdentity() const { return m_appIdentity; }
    const TW_IDENTITY& GetDSIdentity() const { return mDSIdentity; }
    // Every trace line written so far (the debug console gets them too).
    const std::string& Trace() const { return m_trace; }

    // The routine registered with the source manager.
    static TW_UINT16 TWAIN_callback(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat,
                                    TW_UINT16 msg, void* data);

public slots:
    void xferReady();
    void closeRequest();

private:
    UT_TWAINSession();

    TW_UINT16 entry(TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data);
    // True when the manager reports the device offline (the caller then sends nothing).
    bool offline();
    TW_UINT16 conditionCode();
    void trace(const std::string& text);
    void traceId(const char* label, const TW_IDENTITY& id);
    // One image: bitmap chosen, strips copied, handed over. False when the
    // transfers were reset.
    void transferOne();
    int enable(UT_TWAINListener* listener, bool showUI);

    TW_INT32 m_state = 2;
    uintptr_t m_parent = 0;
    TW_IDENTITY m_appIdentity;
    TW_IDENTITY mDSIdentity;
    UT_TWAINListener* m_listener = nullptr;
    // The loop enableDS runs while the source is enabled; disabling ends it.
    QEventLoop* m_loop = nullptr;
    std::string m_trace;
};

// Installs the SANE source manager and the session's maker in the scanner
// gateway (called by main at start-up).
void AQ_InstallScanner();
