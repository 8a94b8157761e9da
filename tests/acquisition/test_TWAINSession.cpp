// The scanner session against a scripted source manager that records every
// request: state changes, the order of requests when closing, the offline
// check, choosing and reopening sources, and the transfer loop (strips,
// pending counts, refused and unhandled images).
#include "acquisition/TW_SourceManager.h"
#include "acquisition/UT_TWAINSession.h"

#include "bitmap/BM_PixelMap.h"
#include "core/settings/UT_MessageHandler.h"
#include "sheetcommands/acquire/UT_BitmapAccumulator.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

// Defaulted equality lets whole request logs be compared as vectors and single requests be
// searched with std::find and std::count. toSource only tells whether a destination was passed,
// not which one.
struct Request {
    TW_UINT16 dat, msg;
    bool toSource;
    bool operator==(const Request&) const = default;
};

// One scripted image. info and bytes are independent, so a page can announce a size that its data
// doesn't have. The length of bytes must be a whole multiple of bytesPerRow, or the transfer would
// never reach its done result.
struct Page {
    TW_IMAGEINFO info;
    std::vector<unsigned char> bytes; // rows of BytesPerRow
    TW_UINT32 bytesPerRow;
    // The count answered when this page's transfer is ended: 0 says nothing follows, 0xFFFF says
    // the number of remaining pages is unknown.
    TW_UINT16 pendingAfter;
};

// Installs itself as the source manager for its lifetime, so it has to exist before a session is
// made and outlive it. Tests steer it through the public fields and read the request log
// afterwards.
class ScriptedManager : public TW_SourceManager {
public:
    ScriptedManager() { Install(this); }
    ~ScriptedManager() override { Install(nullptr); }

    // Logs the request before answering it, so refused and failing requests appear in the log too.
    // The data pointer is cast according to dat alone.
    TW_UINT16 Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32, TW_UINT16 dat, TW_UINT16 msg,
                    void* data) override
    {
        // No answer here writes an id into the origin, so the session must bring the id 1 itself,
        // even with its first request.
        EXPECT_EQ(origin->Id, 1u);
        requests.push_back({dat, msg, dest != nullptr});
        switch (dat) {
        case DAT_CALLBACK:
            callback = static_cast<TW_CALLBACK*>(data)->CallBackProc;
            return TWRC_SUCCESS;
        case DAT_STATUS:
            static_cast<TW_STATUS*>(data)->ConditionCode = condition;
            return TWRC_SUCCESS;
        case DAT_IDENTITY:
            return identity(msg, static_cast<TW_IDENTITY*>(data));
        case DAT_USERINTERFACE:
            // The zero timer delivers the transfer message from the event loop, after the enable
            // request has returned. Calling Send directly would re-enter the session while it
            // still waits for this result.
            if (msg == MSG_ENABLEDS && enableRaisesTransfer)
                QTimer::singleShot(0, [this] { Send(MSG_XFERREADY); });
            return TWRC_SUCCESS;
        case DAT_SETUPMEMXFER:
            // An exhausted page list is how a feeder that has run dry shows itself: the set-up for
            // the next image fails.
            if (pages.empty())
                return TWRC_FAILURE;
            // Two rows per strip, so a page of more than two rows needs several transfers. With a
            // buffer of this size, the 5 by 7 page goes out as 2, 2, 2 and 1 rows.
            static_cast<TW_SETUPMEMXFER*>(data)->Preferred = pages.front().bytesPerRow * 2;
            // Restarts the row count for the new page. Left at 7 from a seven-row page, the
            // unsigned subtraction 3 - 7 for a three-row page would wrap and the copy would read
            // past the data.
            sent = 0;
            return TWRC_SUCCESS;
        case DAT_IMAGEINFO:
            *static_cast<TW_IMAGEINFO*>(data) = pages.front().info;
            return TWRC_SUCCESS;
        case DAT_IMAGEMEMXFER: {
            auto* t = static_cast<TW_IMAGEMEMXFER*>(data);
            EXPECT_EQ(t->Memory.Flags, 9u);
            // The row count must come in unset, because it is the source's answer, filled in
            // below.
            EXPECT_EQ(t->Rows, TWON_DONTCARE32);
            const Page& page = pages.front();
            // Takes the smaller of the whole rows that fit the buffer and the rows still left. For
            // 35 bytes in rows of 5 and a buffer of 10: 10 / 5 = 2 rows, but after 6 sent rows
            // only 7 - 6 = 1.
            const TW_UINT32 rows = std::min<TW_UINT32>(t->Memory.Length / page.bytesPerRow,
                                                       TW_UINT32(page.bytes.size() / page.bytesPerRow) - sent);
            std::copy_n(page.bytes.begin() + sent * page.bytesPerRow, rows * page.bytesPerRow,
                        static_cast<unsigned char*>(t->Memory.TheMem));
            t->BytesPerRow = page.bytesPerRow;
            t->Rows = rows;
            // The offset is the first row of this strip, so it has to be stored before sent is
            // advanced.
            t->YOffset = sent;
            t->BytesWritten = rows * page.bytesPerRow;
            sent += rows;
            // The done result comes together with the last strip of data, not in an extra empty
            // transfer after it. A session that dropped the data on this result would lose the
            // final rows.
            return sent * page.bytesPerRow == page.bytes.size() ? TWRC_XFERDONE : TWRC_SUCCESS;
        }
        case DAT_PENDINGXFERS:
            // The count belongs to the page just finished, so it is read before that page is
            // popped below. Ending a transfer needs a page in the list; a reset answers 0 and
            // works without one.
            static_cast<TW_PENDINGXFERS*>(data)->Count = msg == MSG_ENDXFER ? pages.front().pendingAfter : 0;
            if (msg == MSG_RESET)
                pages.clear();
            else
                pages.pop_front();
            return TWRC_SUCCESS;
        default:
            return TWRC_SUCCESS;
        }
    }

    // Answers the requests about sources. The cursor next is kept between calls, so a listing is
    // one MSG_GETFIRST followed by MSG_GETNEXT until the end of the list.
    TW_UINT16 identity(TW_UINT16 msg, TW_IDENTITY* id)
    {
        switch (msg) {
        case MSG_GETFIRST:
            next = 0;
            [[fallthrough]];
        case MSG_GETNEXT:
            // Also covers an empty list, where the very first request already reports the end.
            if (next >= sources.size())
                return TWRC_ENDOFLIST;
            *id = sources[next++];
            return TWRC_SUCCESS;
        case MSG_GETDEFAULT:
            if (sources.empty())
                return TWRC_FAILURE;
            *id = sources.back();
            return TWRC_SUCCESS;
        case MSG_USERSELECT:
            // Cancelling leaves the caller's identity untouched.
            if (!chosen)
                return TWRC_CANCEL;
            *id = *chosen;
            return TWRC_SUCCESS;
        case MSG_OPENDS:
            // Recorded even when openResult makes the opening fail.
            opened = *id;
            return openResult;
        default:
            return TWRC_SUCCESS;
        }
    }

    // Plays the source's part by calling the registered callback with null identities. The
    // assertion returns early if no callback has been registered yet.
    void Send(TW_UINT16 msg)
    {
        ASSERT_NE(callback, nullptr);
        callback(nullptr, nullptr, DG_CONTROL, DAT_NULL, msg, nullptr);
    }
    static TW_IDENTITY Source(TW_UINT32 id, const char* maker, const char* family, const char* name)
    {
        TW_IDENTITY identity;
        identity.Id = id;
        TW_SetStr32(identity.Manufacturer, maker);
        TW_SetStr32(identity.ProductFamily, family);
        TW_SetStr32(identity.ProductName, name);
        return identity;
    }
    // Takes the size of the log noted earlier and returns what was added since, which keeps set-up
    // requests out of a comparison.
    std::vector<Request> Since(size_t from) const { return {requests.begin() + long(from), requests.end()}; }

    std::vector<Request> requests;
    TW_CALLBACKPROC callback = nullptr;
    TW_UINT16 condition = TWCC_SUCCESS;
    // The ids 4 and 9 differ from the list positions, so a mix-up of id and index would show. The
    // last entry doubles as the default source.
    std::vector<TW_IDENTITY> sources{Source(4, "Maker", "Flatbeds", "first"), Source(9, "Maker", "Feeders", "second")};
    size_t next = 0;
    // Not owned: the identity pointed to must live as long as the user's choice is scripted. Null
    // stands for a cancelled dialog.
    const TW_IDENTITY* chosen = nullptr;
    TW_IDENTITY opened;
    TW_UINT16 openResult = TWRC_SUCCESS;
    bool enableRaisesTransfer = false;
    std::deque<Page> pages;
    TW_UINT32 sent = 0;
};

// Replaces the message handler for its lifetime, so errors meant for the user end up in a list. It
// keeps only the second string and answers 1 to any message.
class Messages : public UT_MessageHandler {
public:
    Messages() { UT_SetMessageHandler(this); }
    ~Messages() override { UT_SetMessageHandler(nullptr); }
    int HandleMessage(MessageType, const UT_String&, const UT_String& text, const UT_String&, const UT_String&,
                      const UT_String&) override
    {
        texts.push_back(text.utf8());
        return 1;
    }
    std::vector<std::string> texts;
};

// Records what the session hands over.
class Listener : public UT_TWAINListener {
public:
    void Start() override { events.push_back("start"); }
    // Takes ownership of the image, so the pixels can still be examined after the scan has ended.
    void AddImage(BM_UncompressedBitmap* image) override
    {
        events.push_back("image");
        images.emplace_back(image);
    }
    void End() override { events.push_back("end"); }
    bool Wants8bitGrayScale() const override { return grey; }
    std::vector<std::string> events;
    std::vector<std::unique_ptr<BM_UncompressedBitmap>> images;
    bool grey = false;
};

// Rows have no padding, and the values count up from first across row ends, wrapping at 256. A 3
// by 2 page starting at 200 holds 200 to 205, so a misplaced strip shows up as wrong values.
Page GreyPage(int width, int height, TW_UINT16 pendingAfter, unsigned char first = 0)
{
    Page page;
    page.info.ImageWidth = width;
    page.info.ImageLength = height;
    page.info.SamplesPerPixel = 1;
    page.info.BitsPerPixel = 8;
    page.info.BitsPerSample[0] = 8;
    page.bytesPerRow = static_cast<TW_UINT32>(width);
    for (int i = 0; i < width * height; ++i)
        page.bytes.push_back(static_cast<unsigned char>(first + i));
    page.pendingAfter = pendingAfter;
    return page;
}

class TWAINSession : public ::testing::Test {
protected:
    void SetUp() override { UT_TWAIN::InstallMaker([]() -> UT_TWAIN* { return UT_TWAINSession::Create(); }); }
    // Runs before the fixture's members are destroyed, so the session goes away while the scripted
    // manager and the message handler are still installed.
    void TearDown() override
    {
        delete UT_TWAIN::Instance();
        UT_TWAIN::InstallMaker({});
    }
    UT_TWAINSession* Make() { return dynamic_cast<UT_TWAINSession*>(UT_TWAIN::CreateInstance()); }
    // Runs the session's event loop until the source is disabled, closing it
    // (as its window would) once the pages are gone.
    int Acquire(UT_TWAINSession* session, Listener& listener)
    {
        manager.enableRaisesTransfer = true;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            // State 5 means enabled with no transfer under way. Waiting for it as well as for the
            // empty list keeps the close request from arriving while the last page is still being
            // finished.
            if (session->GetState() == 5 && manager.pages.empty())
                manager.Send(MSG_CLOSEDSREQ);
        });
        closer.start(20);
        // Blocks until the source is disabled, so the timer above fires inside this call and its
        // references to local objects stay valid.
        return session->enableDS(&listener);
    }

    ScriptedManager manager;
    Messages messages;
};

} // namespace

TEST_F(TWAINSession, OneSessionRegisteredOnceStandingWithTheManagerOpen)
{
    UT_TWAINSession* session = Make();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(Make(), session);
    EXPECT_EQ(session->GetState(), 3);
    // Checked after the second Make, so it also proves that asking again opens and registers
    // nothing twice.
    EXPECT_EQ(manager.requests, (std::vector<Request>{{DAT_PARENT, MSG_OPENDSM, false},
                                                      {DAT_CALLBACK, MSG_REGISTER_CALLBACK, false}}));
    const TW_IDENTITY& app = session->GetAppIdentity();
    EXPECT_EQ(app.Version.MajorNum, 3);
    EXPECT_EQ(app.Version.MinorNum, 5);
    EXPECT_EQ(app.Version.Language, TWLG_USA);
    EXPECT_EQ(app.ProtocolMinor, 9);
    EXPECT_EQ(app.SupportedGroups, 3u);
    EXPECT_EQ(TW_GetStr32(app.Manufacturer), "Vorl Zask Animation inc.");
    EXPECT_EQ(TW_GetStr32(app.ProductName), "Vorl Zask Studio Mac");
    EXPECT_EQ(TW_GetStr32(app.Version.Info), "3.5");
    // Wrong states send nothing.
    const size_t before = manager.requests.size();
    // The manager is already open, and no source is open or enabled. -1 is the session's own
    // refusal, as opposed to a result code from the manager.
    EXPECT_EQ(session->openDSM(), -1);
    EXPECT_EQ(session->closeDS(), -1);
    EXPECT_EQ(session->disableDS(), -1);
    EXPECT_EQ(manager.requests.size(), before);
}

TEST_F(TWAINSession, ClosingFromEachStateGoesDownInOrder)
{
    UT_TWAINSession* session = Make();
    ASSERT_EQ(session->openDS(), TWRC_SUCCESS);
    EXPECT_EQ(session->GetState(), 4);
    // No source chosen: the default (the manager's last) is opened.
    EXPECT_EQ(manager.opened.Id, 9u);
    size_t from = manager.requests.size();
    session->closeCurrentState();
    EXPECT_EQ(session->GetState(), 2);
    // A status query goes before each closing request, and the source is closed before the
    // manager. Both are addressed to the manager, hence no destination.
    EXPECT_EQ(manager.Since(from), (std::vector<Request>{{DAT_STATUS, MSG_GET, false},
                                                         {DAT_IDENTITY, MSG_CLOSEDS, false},
                                                         {DAT_STATUS, MSG_GET, false},
                                                         {DAT_PARENT, MSG_CLOSEDSM, false}}));
    // From state 3 only the manager closes.
    ASSERT_EQ(session->openDSM(), TWRC_SUCCESS);
    from = manager.requests.size();
    session->closeCurrentState();
    EXPECT_EQ(manager.Since(from),
              (std::vector<Request>{{DAT_STATUS, MSG_GET, false}, {DAT_PARENT, MSG_CLOSEDSM, false}}));
}

TEST_F(TWAINSession, AnOfflineDeviceKeepsTheStateAndGetsNoClosingRequest)
{
    UT_TWAINSession* session = Make();
    ASSERT_EQ(session->openDS(), TWRC_SUCCESS);
    manager.condition = TWCC_CHECKDEVICEONLINE;
    const size_t from = manager.requests.size();
    EXPECT_EQ(session->closeDS(), -1);
    EXPECT_EQ(session->GetState(), 4);
    // The status query is the only request: its answer stops the close before MSG_CLOSEDS is sent.
    EXPECT_EQ(manager.Since(from), (std::vector<Request>{{DAT_STATUS, MSG_GET, false}}));
    EXPECT_NE(session->Trace().find("The device went offline"), std::string::npos);
    manager.condition = TWCC_SUCCESS;
    // Because state 4 was kept, the same call can simply be repeated once the device is back.
    EXPECT_EQ(session->closeDS(), TWRC_SUCCESS);
    EXPECT_EQ(session->GetState(), 3);
}

TEST_F(TWAINSession, ChoosingKeepsTheSourceUnlessTheUserChoseAndRenumberedSourcesAreFoundByName)
{
    UT_TWAINSession* session = Make();
    // Cancelled: nothing chosen stays nothing.
    EXPECT_EQ(session->selectDS(), TWRC_SUCCESS); // the default request's result
    EXPECT_EQ(session->GetDSIdentity().Id, 0u);
    // A copy, so the choice keeps the id 4 when the list entry is renumbered later.
    const TW_IDENTITY first = manager.sources[0];
    manager.chosen = &first;
    session->selectDS();
    EXPECT_EQ(session->GetDSIdentity().Id, 4u);
    manager.chosen = nullptr;
    session->selectDS();
    EXPECT_EQ(session->GetDSIdentity().Id, 4u);
    // The manager renumbered its sources: the same names are found again.
    manager.sources[0].Id = 12;
    // The session still holds id 4, which no longer exists in the list. Opening id 12 shows that
    // it went by the names, and not to the default with id 9.
    ASSERT_EQ(session->openDS(), TWRC_SUCCESS);
    EXPECT_EQ(manager.opened.Id, 12u);
    EXPECT_EQ(TW_GetStr32(manager.opened.ProductName), "first");
}

TEST_F(TWAINSession, AFailingOpenTellsTheUserAndStaysWithTheManagerOpen)
{
    UT_TWAINSession* session = Make();
    manager.openResult = TWRC_FAILURE;
    EXPECT_EQ(session->openDS(), TWRC_FAILURE);
    EXPECT_EQ(session->GetState(), 3);
    EXPECT_EQ(messages.texts,
              (std::vector<std::string>{"Can't establish connection. Your TWAIN device might not be ready."}));
    Listener listener;
    // With no source open, enabling is refused before the listener hears even a start, so it isn't
    // left waiting for an end.
    EXPECT_EQ(session->enableDS(&listener), -1);
    EXPECT_TRUE(listener.events.empty());
}

TEST_F(TWAINSession, PagesArriveInStripsUntilNoneIsPending)
{
    UT_TWAINSession* session = Make();
    // An unknown count keeps the loop going until a count of 0 comes back.
    manager.pages = {GreyPage(5, 7, 0xFFFF, 0), GreyPage(4, 3, 0xFFFF, 100), GreyPage(3, 2, 0, 200)};
    Listener listener;
    ASSERT_EQ(Acquire(session, listener), TWRC_SUCCESS);
    EXPECT_EQ(session->GetState(), 4);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"start", "image", "image", "image", "end"}));
    ASSERT_EQ(listener.images.size(), 3u);
    const int sizes[][2] = {{5, 7}, {4, 3}, {3, 2}};
    // The expected value is first + y * width + x: in the second page, column 2 of row 1 is 100 +
    // 1 * 4 + 2 = 106.
    const unsigned char firsts[] = {0, 100, 200};
    for (size_t i = 0; i < 3; ++i) {
        BM_UncompressedBitmap& image = *listener.images[i];
        ASSERT_EQ(image.GetPixelFormat(), BM_PixelGray8::kFormat);
        ASSERT_EQ(int(image.GetWidth()), sizes[i][0]);
        ASSERT_EQ(int(image.GetHeight()), sizes[i][1]);
        EXPECT_FALSE(image.GetBuffer().IsPersistent());
        for (int y = 0; y < sizes[i][1]; ++y)
            for (int x = 0; x < sizes[i][0]; ++x)
                ASSERT_EQ(*image.GetPixelAddressAt(unsigned(x), unsigned(y)),
                          static_cast<unsigned char>(firsts[i] + y * sizes[i][0] + x))
                    << i << ":" << x << "," << y;
    }
    session->closeCurrentState();
    EXPECT_EQ(session->GetState(), 2);
}

TEST_F(TWAINSession, ATooLargeImageIsRefusedAndThePendingPagesReset)
{
    UT_TWAINSession* session = Make();
    // One byte of data is enough, since the announced 4501 by 4500 pixels, 20,254,500 in all, are
    // refused before a strip is requested.
    Page big = GreyPage(1, 1, 0xFFFF);
    big.info.ImageWidth = 4501;
    big.info.ImageLength = 4500;
    manager.pages = {big, GreyPage(2, 2, 0)};
    Listener listener;
    ASSERT_EQ(Acquire(session, listener), TWRC_SUCCESS);
    // The listener still gets its start and end as a pair, just without an image between them.
    EXPECT_EQ(listener.events, (std::vector<std::string>{"start", "end"}));
    EXPECT_EQ(messages.texts, (std::vector<std::string>{"Not enough memory. Try to reduce image size or dpi."}));
    const std::vector<Request> all = manager.requests;
    const auto reset = std::find(all.begin(), all.end(), Request{DAT_PENDINGXFERS, MSG_RESET, true});
    ASSERT_NE(reset, all.end());
    // Nothing was transferred: the second page never came.
    EXPECT_EQ(std::count(all.begin(), all.end(), Request{DAT_IMAGEMEMXFER, MSG_GET, true}), 0);
    // The single set-up belongs to the refused page; the reset emptied the list, and the session
    // didn't try for another.
    EXPECT_EQ(std::count(all.begin(), all.end(), Request{DAT_SETUPMEMXFER, MSG_GET, true}), 1);
}

TEST_F(TWAINSession, AOneBitPageStaysOneBitUnlessTheListenerWantsGrey)
{
    // The second pass begins with the manager closed by the first one, so it also covers a full
    // scan after closing down to state 2.
    for (bool grey : {false, true}) {
        SCOPED_TRACE(grey);
        UT_TWAINSession* session = Make();
        Page page;
        page.info.ImageWidth = 8;
        page.info.ImageLength = 2;
        page.info.SamplesPerPixel = 1;
        page.info.BitsPerPixel = 1;
        page.info.BitsPerSample[0] = 1;
        page.bytesPerRow = 1;
        page.bytes = {0x81, 0x0F};
        page.pendingAfter = 0;
        manager.pages = {page};
        Listener listener;
        listener.grey = grey;
        ASSERT_EQ(Acquire(session, listener), TWRC_SUCCESS);
        ASSERT_EQ(listener.images.size(), 1u);
        BM_UncompressedBitmap& image = *listener.images[0];
        if (grey) {
            ASSERT_EQ(image.GetPixelFormat(), BM_PixelGray8::kFormat);
            const unsigned char* row = image.GetPixelAddressAt(0, 1);
            // 0x0F is 00001111 in binary. The highest bit is the leftmost pixel and a set bit
            // becomes 255, which gives four zeros and then four times 255.
            EXPECT_EQ(std::vector<unsigned char>(row, row + 8),
                      (std::vector<unsigned char>{0, 0, 0, 0, 255, 255, 255, 255}));
        } else {
            ASSERT_EQ(image.GetPixelFormat(), BM_Pixel1::kFormat);
            EXPECT_EQ(*image.GetPixelAddressAt(0, 0), 0x81);
            EXPECT_EQ(*image.GetPixelAddressAt(0, 1), 0x0F);
        }
        session->closeCurrentState();
    }
}

TEST_F(TWAINSession, TheAccumulatorKeepsABgraCopyOfEveryPage)
{
    UT_TWAINSession* session = Make();
    Page colour;
    colour.info.ImageWidth = 2;
    colour.info.ImageLength = 1;
    colour.info.SamplesPerPixel = 3;
    colour.info.BitsPerPixel = 24;
    colour.info.BitsPerSample[0] = colour.info.BitsPerSample[1] = colour.info.BitsPerSample[2] = 8;
    colour.bytesPerRow = 6;
    colour.bytes = {10, 20, 30, 40, 50, 60};
    colour.pendingAfter = 0;
    manager.pages = {colour};
    // This listener isn't the recording one that Acquire takes, so the closing timer is set up
    // again here.
    UT_BitmapAccumulator pages;
    manager.enableRaisesTransfer = true;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (session->GetState() == 5 && manager.pages.empty())
            manager.Send(MSG_CLOSEDSREQ);
    });
    closer.start(20);
    ASSERT_EQ(session->enableDS(&pages), TWRC_SUCCESS);
    ASSERT_EQ(pages.GetBitmaps().size(), 1u);
    auto* copy = dynamic_cast<BM_PixelMap<BM_PixelBgra32>*>(pages.GetBitmaps()[0]);
    ASSERT_NE(copy, nullptr);
    // The second pixel's source bytes are 40, 50, 60 in red, green, blue order. Reading them back
    // by channel name proves that the copy reordered them and didn't just take the bytes over.
    const BM_PixelBgra32* p = copy->GetPixelAt(1, 0);
    EXPECT_EQ(p->r, 40);
    EXPECT_EQ(p->g, 50);
    EXPECT_EQ(p->b, 60);
}

TEST_F(TWAINSession, AFeederRunningDryEndsTheScanForTheListener)
{
    UT_TWAINSession* session = Make();
    // The source never says how many pages follow; after the second the set-up fails.
    manager.pages = {GreyPage(2, 2, 0xFFFF, 0), GreyPage(3, 1, 0xFFFF, 50)};
    Listener listener;
    manager.enableRaisesTransfer = true;
    // No timer sends a close request here, so this call returns only if the session ends the scan
    // by itself when the third set-up fails.
    ASSERT_EQ(session->enableDS(&listener), TWRC_SUCCESS);
    EXPECT_EQ(session->GetState(), 4);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"start", "image", "image", "end"}));
    // The source was disabled by the session, not asked to close.
    const std::vector<Request> all = manager.requests;
    EXPECT_EQ(std::count(all.begin(), all.end(), Request{DAT_USERINTERFACE, MSG_DISABLEDS, true}), 1);
    session->closeCurrentState();
    EXPECT_EQ(session->GetState(), 2);
}
