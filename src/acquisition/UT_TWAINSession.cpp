/*
 * Drives a scanner source through the protocol's states, with m_state deciding which requests may
 * be sent. Opening steps first open the level below when needed, and closing steps work from
 * exactly one state. Enabling a source blocks in a nested event loop, while the manager's callback
 * queues slots that fetch images or close the source. Each image is gathered strip by strip into a
 * bitmap, whose ownership passes to the listener. Requests go through entry(), and the steps are
 * recorded in the trace.
 */
#include "acquisition/UT_TWAINSession.h"

#include "acquisition/TW_ImageStrip.h"
#include "acquisition/TW_SourceManager.h"

#include "bitmap/BM_PixelMap.h"
#include "core/base/UT_Logging.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/strings/UT_String.h"
#include "sheetcommands/acquire/UT_TWAINListener.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <vector>

namespace {

UT_String Tr(const char* text) { return UT_String(QCoreApplication::translate("UT_TWAIN", text)); }

// Compares the decoded text, so bytes beyond the stated length do not matter.
bool SameStr32(const TW_STR32& a, const TW_STR32& b) { return TW_GetStr32(a) == TW_GetStr32(b); }

} // namespace

UT_TWAINSession::UT_TWAINSession()
{
    m_appIdentity.Id = 1;
    m_appIdentity.Version.MajorNum = 3;
    m_appIdentity.Version.MinorNum = 5;
    m_appIdentity.Version.Language = TWLG_USA;
    m_appIdentity.Version.Country = TWCY_USA;
    TW_SetStr32(m_appIdentity.Version.Info, "3.5");
    m_appIdentity.ProtocolMajor = 1;
    m_appIdentity.ProtocolMinor = 9;
    m_appIdentity.SupportedGroups = DG_CONTROL | DG_IMAGE;
    TW_SetStr32(m_appIdentity.Manufacturer, "Vorl Zask Animation inc.");
    TW_SetStr32(m_appIdentity.ProductFamily, "Vorl Zask Studio");
    TW_SetStr32(m_appIdentity.ProductName, "Vorl Zask Studio Mac");
}

UT_TWAINSession* UT_TWAINSession::Create()
{
    if (auto* existing = dynamic_cast<UT_TWAINSession*>(s_instance))
        return existing;
    auto* session = new UT_TWAINSession;
    // Set before registering, because TWAIN_callback finds the session through s_instance.
    // Registering also opens the manager; its result is not passed on, so a session is returned
    // even if that failed.
    s_instance = session;
    session->registerCallback(&TWAIN_callback, 0);
    return session;
}

UT_TWAINSession::~UT_TWAINSession() { closeCurrentState(); }

TW_UINT16 UT_TWAINSession::entry(TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data)
{
    return DSM_Entry(&m_appIdentity, dest, group, dat, msg, data);
}

void UT_TWAINSession::trace(const std::string& text)
{
    m_trace += text;
    qCDebug(lcTwain).noquote() << QString::fromStdString(text);
}

void UT_TWAINSession::traceId(const char* label, const TW_IDENTITY& id)
{
    trace(std::string(label) + std::to_string(id.Id) + "\n");
}

TW_UINT16 UT_TWAINSession::conditionCode()
{
    // If the manager does not fill the record, the code stays 0, which is TWCC_SUCCESS.
    TW_STATUS status;
    entry(nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    return status.ConditionCode;
}

bool UT_TWAINSession::offline()
{
    // Costs a status request, so callers test m_state first. When it returns true they give up
    // with -1 and m_state stays as it was.
    if (conditionCode() != TWCC_CHECKDEVICEONLINE)
        return false;
    trace("The device went offline\n");
    return true;
}

int UT_TWAINSession::openDSM()
{
    if (m_state != 2)
        return -1;
    trace("---> MSG_OPENDSM...");
    // No parent: the manager gets a null handle.
    const TW_UINT16 rc = entry(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr);
    trace(std::to_string(rc) + "\n");
    // The state moves on success alone; after a refusal the same call can be tried again.
    if (rc == TWRC_SUCCESS)
        m_state = 3;
    return rc;
}

int UT_TWAINSession::closeDSM()
{
    if (m_state != 3 || offline())
        return -1;
    trace("---> MSG_CLOSEDSM...");
    const TW_UINT16 rc = entry(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr);
    trace(std::to_string(rc) + "\n");
    if (rc == TWRC_SUCCESS)
        m_state = 2;
    return rc;
}

int UT_TWAINSession::registerCallback(TW_CALLBACKPROC routine, TW_UINT32 refcon)
{
    // Opens the manager if needed, since the request goes to it. -1 means it did not open; any
    // other value is the manager's own result.
    if (m_state <= 2 && openDSM() != TWRC_SUCCESS)
        return -1;
    TW_CALLBACK callback;
    callback.CallBackProc = routine;
    callback.RefCon = refcon;
    callback.Message = 0;
    return entry(nullptr, DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &callback);
}

int UT_TWAINSession::selectDS()
{
    if (m_state <= 2) {
        const int rc = openDSM();
        if (rc != TWRC_SUCCESS)
            return rc;
    }
    traceId("Before Id = ", mDSIdentity);
    // The choice goes into a separate record, so a cancelled or failed dialog leaves the current
    // source in place.
    TW_IDENTITY chosen;
    trace("---> MSG_USERSELECT...");
    const TW_UINT16 rc = entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &chosen);
    trace(std::to_string(rc) + "\n");
    if (rc == TWRC_SUCCESS)
        mDSIdentity = chosen;
    traceId("After Id = ", mDSIdentity);
    TW_IDENTITY defaultSource;
    return entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &defaultSource);
}

int UT_TWAINSession::openDS()
{
    // The result can be ignored here, because the check for state 3 below catches a failed
    // opening.
    if (m_state <= 2)
        openDSM();
    trace("openDS m_state = " + std::to_string(m_state) + "\n");
    if (m_state != 3)
        return -1;
    // Keyed by Id: a source listed twice is kept once, with its last record.
    std::map<TW_UINT32, TW_IDENTITY> sources;
    TW_IDENTITY source;
    TW_UINT16 rc = entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &source);
    // Ends at the first result other than success, normally the end of the list, or once 1000
    // different Ids are held.
    while (rc == TWRC_SUCCESS && sources.size() < 1000) {
        sources[source.Id] = source;
        // A fresh record keeps the previous source's fields from showing through.
        source = TW_IDENTITY();
        rc = entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &source);
    }
    trace("Num Sources = " + std::to_string(sources.size()) + "\n");
    TW_IDENTITY defaultSource;
    entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &defaultSource);
    traceId("Default Id = ", defaultSource);
    traceId("Current Id = ", mDSIdentity);
    // A chosen source still in the list is used as it is, and so is one that cannot be checked
    // because the list is empty. If no name matches either, the old identity is tried unchanged.
    // An Id of 0 takes the default source.
    if (mDSIdentity.Id != 0 && !sources.empty() && !sources.count(mDSIdentity.Id)) {
        // The source was renumbered since it was chosen: the same device by name.
        for (const auto& [id, entryIdentity] : sources)
            if (SameStr32(entryIdentity.Manufacturer, mDSIdentity.Manufacturer) &&
                SameStr32(entryIdentity.ProductFamily, mDSIdentity.ProductFamily) &&
                SameStr32(entryIdentity.ProductName, mDSIdentity.ProductName)) {
                trace("Matching identity found\n");
                mDSIdentity = entryIdentity;
                break;
            }
    } else if (mDSIdentity.Id == 0) {
        trace("Set Default Id\n");
        mDSIdentity = defaultSource;
    }
    traceId("mDSIdentity = ", mDSIdentity);
    trace("---> MSG_OPENDS...");
    rc = entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &mDSIdentity);
    trace(std::to_string(rc) + "\n");
    // Other results, such as a cancel, go back to the caller without a message.
    if (rc == TWRC_FAILURE) {
        // The condition code belongs to the latest failure, so it is asked for before any other
        // request.
        trace("Error condition code: " + std::to_string(conditionCode()) + "\n");
        UT_ErrorMessage(Tr("Can't establish connection. Your TWAIN device might not be ready."));
    } else if (rc == TWRC_SUCCESS) {
        m_state = 4;
    }
    return rc;
}

int UT_TWAINSession::closeDS()
{
    if (m_state != 4 || offline())
        return -1;
    trace("---> MSG_CLOSEDS...");
    const TW_UINT16 rc = entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &mDSIdentity);
    trace(std::to_string(rc) + "\n");
    if (rc == TWRC_SUCCESS)
        m_state = 3;
    return rc;
}

int UT_TWAINSession::enableDS(UT_TWAINListener* listener) { return enable(listener, true); }

int UT_TWAINSession::enableDSWithoutUI(UT_TWAINListener* listener) { return enable(listener, false); }

int UT_TWAINSession::enable(UT_TWAINListener* listener, bool showUI)
{
    // Brings up the manager and the source when needed. A source that is already enabled falls
    // through to the next check and gets -1, leaving the running scan's listener untouched.
    if (m_state <= 3 && openDS() != TWRC_SUCCESS)
        return -1;
    if (m_state != 4)
        return -1;
    m_listener = listener;
    TW_USERINTERFACE ui;
    ui.ShowUI = showUI ? 1 : 0;
    ui.ModalUI = 1;
    ui.hParent = m_parent;
    trace("---> MSG_ENABLEDS...");
    const TW_UINT16 rc = entry(&mDSIdentity, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    trace(std::to_string(rc) + "\n");
    if (rc == TWRC_SUCCESS) {
        m_state = 5;
        // The listener hears of the start before any queued slot can deliver an image.
        if (m_listener)
            m_listener->Start();
        // The source's window is application-modal; its requests come back
        // through the callback as queued slots, run from this loop, which
        // waits for events (never spins) and ends when the source is disabled.
        QEventLoop loop;
        m_loop = &loop;
        // Start may already have disabled the source while there was no loop to quit; running the
        // loop then would wait for an end that has passed.
        if (m_state > 4)
            loop.exec();
        // The loop is a local object, so the pointer must not outlive it.
        m_loop = nullptr;
        // A scan that stopped because the source gave no further page (a
        // feeder run dry) ends for the listener too: what it began on Start
        // (an undo mark) is finished, never left open.
        if (m_listener) {
            m_listener->End();
            m_listener = nullptr;
        }
    }
    // Also reached when enabling was refused: the listener got no Start and is simply forgotten.
    m_listener = nullptr;
    return rc;
}

int UT_TWAINSession::disableDS()
{
    // States 6 and 7 are refused as well, so code inside a transfer must go back to 5 before
    // calling this.
    if (m_state != 5 || offline())
        return -1;
    TW_USERINTERFACE ui;
    trace("---> MSG_DISABLEDS...");
    const TW_UINT16 rc = entry(&mDSIdentity, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    trace(std::to_string(rc) + "\n");
    if (rc == TWRC_SUCCESS) {
        m_state = 4;
        // Makes enable() return, once the slot now running has finished.
        if (m_loop)
            m_loop->quit();
    }
    return rc;
}

void UT_TWAINSession::closeCurrentState()
{
    // Each test reads the state the step before left behind: 5 goes to 4, 3 and 2 in one call. A
    // step that fails leaves its state, and the later tests then do not match.
    if (m_state == 5)
        disableDS();
    if (m_state == 4)
        closeDS();
    if (m_state == 3)
        closeDSM();
}

TW_UINT16 UT_TWAINSession::TWAIN_callback(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16 msg, void*)
{
    // The routine is static and gets no session pointer, so it looks the session up.
    auto* session = dynamic_cast<UT_TWAINSession*>(s_instance);
    if (!session || session->m_state < 5)
        return TWRC_SUCCESS;
    if (msg == MSG_XFERREADY) {
        session->trace("---> MSG_XFERREADY received\n");
        // The zero timer lets the callback return to the source before any request is sent back to
        // it. With the session as context, Qt drops the call if the session is destroyed first.
        QTimer::singleShot(0, session, &UT_TWAINSession::xferReady);
    } else if (msg == MSG_CLOSEDSREQ) {
        session->trace("---> MSG_CLOSEDSREQ received\n");
        QTimer::singleShot(0, session, &UT_TWAINSession::closeRequest);
    }
    return TWRC_SUCCESS;
}

void UT_TWAINSession::closeRequest()
{
    disableDS();
    // Clearing the pointer here keeps enable() from calling End a second time when its loop
    // returns.
    if (m_listener) {
        m_listener->End();
        m_listener = nullptr;
    }
}

void UT_TWAINSession::xferReady()
{
    // Only an enabled source has images to give: a transfer announcement
    // still queued when the source was disabled (or closed) is dropped, so
    // no transfer request ever reaches a source that is not enabled.
    if (m_state != 5)
        return;
    m_state = 6;
    // transferOne leaves the state at 6 while more images wait and sets 5 to stop.
    while (m_state == 6)
        transferOne();
    trace("---> End of xfer\n");
}

// Fetches one image: sizes and description first, then the strips, then the end of the transfer,
// and last the handover. It must be entered in state 6.
void UT_TWAINSession::transferOne()
{
    TW_SETUPMEMXFER setup;
    TW_IMAGEINFO info;
    trace("---> DAT_SETUPMEMXFER...");
    TW_UINT16 rc = entry(&mDSIdentity, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup);
    trace(std::to_string(rc) + "\n");
    if (rc == TWRC_SUCCESS) {
        trace("---> DAT_IMAGEINFO...");
        rc = entry(&mDSIdentity, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
        trace(std::to_string(rc) + "\n");
    }
    if (rc != TWRC_SUCCESS) {
        // disableDS accepts state 5 alone, so the state is set back first; disabling then also
        // ends the loop in enable().
        m_state = 5;
        disableDS();
        return;
    }
    trace("ImageWidth = " + std::to_string(info.ImageWidth) + ", ImageLength = " + std::to_string(info.ImageLength) +
          ", SamplesPerPixel = " + std::to_string(info.SamplesPerPixel) +
          ", BitsPerPixel = " + std::to_string(info.BitsPerPixel) +
          ", BitsPerSample = " + std::to_string(info.BitsPerSample[0]) + "\n");

    const bool wantsGrey = m_listener && m_listener->Wants8bitGrayScale();
    TW_BitmapChoice choice;
    // Held by a smart pointer so that every return before the handover frees it.
    std::unique_ptr<BM_UncompressedBitmap> bitmap(TW_ChooseBitmap(info, wantsGrey, choice));
    if (choice == TW_BitmapChoice::kTooLarge || choice == TW_BitmapChoice::kNoMemory)
        UT_ErrorMessage(Tr("Not enough memory. Try to reduce image size or dpi."));
    else if (choice == TW_BitmapChoice::kUnhandled)
        trace("---> unhandled image format\n");
    else if (wantsGrey || info.BitsPerPixel == 8 || info.BitsPerPixel == 16)
        trace("---> choose 8 bits grayscale image\n");
    else if (info.BitsPerPixel == 1)
        trace("---> choose 1 bits image\n");
    else
        trace("---> choose 24 bits grayscale image\n");

    // Stays a failure when no strip is fetched, which sends the code below to the reset.
    TW_UINT16 last = TWRC_FAILURE;
    // The strip buffer's size comes from the source: never more than one
    // bitmap's worth (a strip past it holds nothing the bitmap could take).
    const TW_UINT32 size = TW_StripBufferSize(setup, PR_Preferences::GetMaximumSingleBitmapSize());
    std::vector<unsigned char> buffer;
    if (bitmap) {
        try {
            buffer.resize(size);
        } catch (const std::bad_alloc&) {
            UT_ErrorMessage(Tr("Not enough memory. Try to reduce image size or dpi."));
            // Dropping the bitmap skips the strips but still lets the transfer be ended and reset
            // below.
            bitmap.reset();
        }
    }
    if (bitmap) {
        m_state = 7;
        do {
            // Made anew for each strip, so values from the strip before cannot be taken for this
            // one's.
            TW_IMAGEMEMXFER transfer;
            transfer.Compression = TWON_DONTCARE16;
            transfer.BytesPerRow = transfer.Columns = transfer.Rows = TWON_DONTCARE32;
            transfer.XOffset = transfer.YOffset = transfer.BytesWritten = TWON_DONTCARE32;
            // The application owns the strip memory and passes it as a plain pointer; the same
            // buffer serves every strip.
            transfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
            transfer.Memory.Length = size;
            transfer.Memory.TheMem = buffer.data();
            trace("---> DAT_IMAGEMEMXFER...");
            last = entry(&mDSIdentity, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &transfer);
            trace(std::to_string(last) + "\n");
            // The strip that reports TWRC_XFERDONE carries rows too, the last ones, so both
            // results are copied. With a 65536-byte buffer, a claim of 70000 bytes written counts
            // as 65536.
            if (last == TWRC_SUCCESS || last == TWRC_XFERDONE) {
                // Never past what the source says it wrote, nor past the buffer.
                const size_t written = transfer.BytesWritten == TWON_DONTCARE32
                                           ? size
                                           : std::min<size_t>(transfer.BytesWritten, size);
                TW_CopyImageData(info, transfer, *bitmap, buffer.data(), written);
            }
        } while (last == TWRC_SUCCESS);
        m_state = 6;
    }

    TW_PENDINGXFERS pending;
    trace("---> DAT_PENDINGXFERS MSG_ENDXFER...");
    // Sent even when no strip was fetched, because the source still counts this image as pending.
    rc = entry(&mDSIdentity, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    trace(std::to_string(rc) + "\n");
    // Without a complete image the waiting ones are dropped too, and the partial bitmap is freed
    // on return. State 5 ends the loop in xferReady, but the source stays enabled and can announce
    // again.
    if (last != TWRC_XFERDONE || !bitmap) {
        trace("---> DAT_PENDINGXFERS MSG_RESET...");
        rc = entry(&mDSIdentity, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
        trace(std::to_string(rc) + "\n");
        m_state = 5;
        return;
    }
    if (rc != TWRC_SUCCESS) {
        // A source that cannot end the transfer would otherwise be asked again forever.
        m_state = 5;
        return;
    }
    {
        bitmap->GetBuffer().SetPersistent(false);
        trace("---> Send image to VZS...");
        // release() gives the bitmap to the listener, which owns it from here on. With no listener
        // it is freed on return.
        if (m_listener)
            m_listener->AddImage(bitmap.release());
        trace("done\n");
        // A count above 0 leaves the state at 6, so xferReady fetches the next image. Counts of 2,
        // 1 and 0 after successive images mean three were fetched.
        if (pending.Count == 0) {
            trace("---> no more transfer\n");
            m_state = 5;
        }
    }
}
