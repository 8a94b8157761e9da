// The scanner session's states as a table against a source manager that
// answers everything and records every request: each operation in each
// state that does not allow it returns -1 and sends nothing; closing from
// the enabled state goes down in order; a transfer announced after the
// source was disabled is dropped; a source asking for an absurd strip
// buffer still delivers. Strips crafted past the bitmap and past their
// buffer never write outside the bitmap (the address sanitizer watches);
// the accumulator keeps 32-bit copies in order and frees them.
#include "acquisition/TW_ImageStrip.h"
#include "acquisition/TW_SourceManager.h"
#include "acquisition/UT_TWAINSession.h"

#include "bitmap/BM_PixelMap.h"
#include "core/settings/UT_MessageHandler.h"
#include "sheetcommands/acquire/UT_BitmapAccumulator.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The fixture puts a fake source manager under a real session: each request the session makes
// lands in Entry, which logs it and fills in the answer, so a test can compare the log with what
// should have been asked. Events travel the other way, as Send calls the callback that the session
// registered through DAT_CALLBACK. Because enableDS returns only once the source is disabled, the
// tests queue their events in zero-length timers before calling it, and the event loop inside
// delivers them. Delivered pages end up in a Collect listener. Two further tests leave the session
// out and call the strip copying and the bitmap accumulator directly.
struct Sent {
    TW_UINT16 dat, msg;
    // True when the request named a source as its destination, false when it was meant for the
    // manager itself.
    bool toSource;
    bool operator==(const Sent&) const = default;
};

// Says yes to everything; one 3 x 2 grey page a transfer. Hooks run at the
// requests that mark states 6 (set-up) and 7 (strips).
class YesManager : public TW_SourceManager {
public:
    YesManager() { Install(this); }
    ~YesManager() override { Install(nullptr); }
    // The request is logged before it is answered, so those that end in a cancel or an end of list
    // count too. Anything the switch doesn't handle succeeds with its data left untouched.
    TW_UINT16 Entry(TW_IDENTITY*, TW_IDENTITY* dest, TW_UINT32, TW_UINT16 dat, TW_UINT16 msg, void* data) override
    {
        sent.push_back({dat, msg, dest != nullptr});
        switch (dat) {
        case DAT_CALLBACK:
            callback = static_cast<TW_CALLBACK*>(data)->CallBackProc;
            break;
        case DAT_STATUS:
            static_cast<TW_STATUS*>(data)->ConditionCode = TWCC_SUCCESS;
            break;
        case DAT_IDENTITY:
            // The first and the default source are the same one, and MSG_GETNEXT ends the list at
            // once, so the session sees exactly one source. Opening and closing it fall through to
            // the plain success below.
            if (msg == MSG_GETFIRST || msg == MSG_GETDEFAULT) {
                auto* id = static_cast<TW_IDENTITY*>(data);
                id->Id = 1;
                TW_SetStr32(id->ProductName, "yes");
            } else if (msg == MSG_GETNEXT) {
                return TWRC_ENDOFLIST;
            } else if (msg == MSG_USERSELECT) {
                return TWRC_CANCEL;
            }
            break;
        case DAT_SETUPMEMXFER:
            // The hook runs before the answer is written, while the session is still waiting
            // inside the request, so it can observe state 6.
            if (onSetup)
                onSetup();
            static_cast<TW_SETUPMEMXFER*>(data)->Preferred = preferred;
            break;
        case DAT_IMAGEINFO: {
            auto* info = static_cast<TW_IMAGEINFO*>(data);
            *info = TW_IMAGEINFO();
            // Three pixels of 8 bits make 3 bytes a row, and two rows make the 6 bytes that the
            // strip below delivers. The two must be changed together.
            info->ImageWidth = 3;
            info->ImageLength = 2;
            info->SamplesPerPixel = 1;
            info->BitsPerPixel = info->BitsPerSample[0] = 8;
            break;
        }
        case DAT_IMAGEMEMXFER: {
            if (onStrip)
                onStrip();
            auto* t = static_cast<TW_IMAGEMEMXFER*>(data);
            const unsigned char page[] = {1, 2, 3, 4, 5, 6};
            // The caller's buffer must hold at least these six bytes.
            std::copy_n(page, 6, static_cast<unsigned char*>(t->Memory.TheMem));
            t->BytesPerRow = 3;
            t->Rows = 2;
            t->YOffset = 0;
            t->BytesWritten = 6;
            // The first strip already reports the end of the page, so a page takes one strip
            // request.
            return TWRC_XFERDONE;
        }
        case DAT_PENDINGXFERS:
            // No further page is pending, so one announcement gives one page.
            static_cast<TW_PENDINGXFERS*>(data)->Count = 0;
            break;
        default:
            break;
        }
        return TWRC_SUCCESS;
    }
    // Calls straight into the session on the caller's stack. It is valid only after the session
    // has registered its callback.
    void Send(TW_UINT16 msg) { callback(nullptr, nullptr, DG_CONTROL, DAT_NULL, msg, nullptr); }

    std::vector<Sent> sent;
    TW_CALLBACKPROC callback = nullptr;
    // The buffer size suggested at set-up. 64 has room for the six-byte page; the capping test
    // raises it to the 32-bit maximum.
    TW_UINT32 preferred = 64;
    std::function<void()> onSetup, onStrip;
};

class Collect : public UT_TWAINListener {
public:
    void Start() override {}
    // The listener takes ownership of the image, which is freed with the vector.
    void AddImage(BM_UncompressedBitmap* image) override { images.emplace_back(image); }
    void End() override {}
    std::vector<std::unique_ptr<BM_UncompressedBitmap>> images;
};

class TWAINStates : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Messages are recorded instead of shown, so a test can assert that none was raised.
        UT_SetMessageHandler(&messages);
        UT_TWAIN::InstallMaker([]() -> UT_TWAIN* { return UT_TWAINSession::Create(); });
        session = dynamic_cast<UT_TWAINSession*>(UT_TWAIN::CreateInstance());
    }
    void TearDown() override
    {
        // The session goes first, while the manager and the message handler are still installed
        // for whatever it does on the way down.
        delete UT_TWAIN::Instance();
        UT_TWAIN::InstallMaker({});
        UT_SetMessageHandler(nullptr);
    }

    // Every operation a state does not allow: -1 and no request.
    void ExpectOnlyAllowed(int state)
    {
        SCOPED_TRACE(testing::Message() << "state " << state);
        ASSERT_EQ(session->GetState(), state);
        Collect listener;
        struct Operation {
            const char* name;
            // States in which the call is legitimate and therefore not tried here. openDS lists 2
            // as well as 3, and enableDS 2 and 3 as well as 4, because they climb the lower states
            // themselves.
            std::set<int> allowed;
            // xferReady has no result, so its wrapper supplies the -1; for that row only the log
            // size and the state tell anything.
            std::function<int()> call;
        } const operations[] = {
            {"openDSM", {2}, [&] { return session->openDSM(); }},
            {"closeDSM", {3}, [&] { return session->closeDSM(); }},
            {"openDS", {2, 3}, [&] { return session->openDS(); }},
            {"closeDS", {4}, [&] { return session->closeDS(); }},
            {"enableDS", {2, 3, 4}, [&] { return session->enableDS(&listener); }},
            {"disableDS", {5}, [&] { return session->disableDS(); }},
            {"xferReady", {5}, [&] { session->xferReady(); return -1; }},
        };
        // In state 5, for example, disableDS and xferReady are skipped and the other five are
        // called.
        for (const Operation& op : operations) {
            if (op.allowed.count(state))
                continue;
            SCOPED_TRACE(op.name);
            const size_t before = manager.sent.size();
            EXPECT_EQ(op.call(), -1);
            EXPECT_EQ(manager.sent.size(), before);
            EXPECT_EQ(session->GetState(), state);
        }
        // A failed state assertion above leaves only this function. As some calls come from hooks
        // and timers, the test compares this count to notice a check that never ran or stopped
        // early.
        ++checked;
    }

    // As a member it is built before SetUp creates the session and destroyed after TearDown has
    // deleted it.
    YesManager manager;
    UT_RecordingMessageHandler messages;
    UT_TWAINSession* session = nullptr;
    int checked = 0;
};

} // namespace

TEST_F(TWAINStates, EveryOperationOutsideItsStatesReturnsMinusOneAndSendsNothing)
{
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(UT_TWAIN::CreateInstance(), session);
    // A new session has already opened the manager, hence 3 and not 2.
    ExpectOnlyAllowed(3);
    session->closeCurrentState();
    ExpectOnlyAllowed(2);
    ASSERT_EQ(session->openDS(), TWRC_SUCCESS);
    ExpectOnlyAllowed(4);
    // States 5 to 7 exist only while the source is enabled: checked from
    // inside, as the transfer reaches them, then the source is closed.
    manager.onSetup = [&] { ExpectOnlyAllowed(6); };
    manager.onStrip = [&] { ExpectOnlyAllowed(7); };
    // Fires only when the event loop inside enableDS runs, by which time the source is enabled.
    QTimer::singleShot(0, [&] {
        ExpectOnlyAllowed(5);
        manager.Send(MSG_XFERREADY);
        // A second timer puts the close request on a later pass of the loop, behind the transfer
        // just announced.
        QTimer::singleShot(0, [&] { manager.Send(MSG_CLOSEDSREQ); });
    });
    Collect listener;
    ASSERT_EQ(session->enableDS(&listener), TWRC_SUCCESS);
    // States 3, 2 and 4 before enabling, then 5, 6 and 7 from inside it. The last check of state 4
    // comes after this count.
    EXPECT_EQ(checked, 6);
    EXPECT_EQ(listener.images.size(), 1u);
    ExpectOnlyAllowed(4);
    EXPECT_TRUE(messages.records.empty());
}

TEST_F(TWAINStates, ClosingFromTheEnabledSourceDisablesClosesItAndTheManagerInThatOrder)
{
    ASSERT_EQ(session->openDS(), TWRC_SUCCESS);
    size_t from = 0;
    QTimer::singleShot(0, [&] {
        ASSERT_EQ(session->GetState(), 5);
        // Marks the end of the log so far, so that only the requests made by closing are compared.
        from = manager.sent.size();
        session->closeCurrentState();
    });
    Collect listener;
    ASSERT_EQ(session->enableDS(&listener), TWRC_SUCCESS);
    EXPECT_EQ(session->GetState(), 2);
    // Going from 5 to 2 takes three steps, each preceded by a status request. Only the disabling
    // is addressed to the source; closing the source and closing the manager are both asked of the
    // manager.
    EXPECT_EQ(std::vector<Sent>(manager.sent.begin() + long(from), manager.sent.end()),
              (std::vector<Sent>{{DAT_STATUS, MSG_GET, false},
                                 {DAT_USERINTERFACE, MSG_DISABLEDS, true},
                                 {DAT_STATUS, MSG_GET, false},
                                 {DAT_IDENTITY, MSG_CLOSEDS, false},
                                 {DAT_STATUS, MSG_GET, false},
                                 {DAT_PARENT, MSG_CLOSEDSM, false}}));
}

TEST_F(TWAINStates, ATransferAnnouncedAfterTheSourceWasDisabledIsDropped)
{
    ASSERT_EQ(session->openDS(), TWRC_SUCCESS);
    QTimer::singleShot(0, [&] {
        // Both arrive before the loop runs again: the close request first.
        manager.Send(MSG_CLOSEDSREQ);
        manager.Send(MSG_XFERREADY);
    });
    Collect listener;
    ASSERT_EQ(session->enableDS(&listener), TWRC_SUCCESS);
    // Runs whatever is still queued, so a transfer that was merely late would show up in the
    // checks below.
    QCoreApplication::processEvents();
    EXPECT_EQ(session->GetState(), 4);
    EXPECT_TRUE(listener.images.empty());
    // A transfer starts with the set-up request, so its absence from the whole log shows that none
    // was begun.
    for (const Sent& s : manager.sent)
        EXPECT_NE(s.dat, DAT_SETUPMEMXFER);
}

TEST_F(TWAINStates, AStripBufferAskedBeyondOneBitmapIsCappedAndThePageArrives)
{
    struct Row {
        // The second argument below is the cap. 0xFFFFFFFF and 0x7FFFFFFF are cut to it, a
        // preference of 6 is kept however small, 0 with a minimum of 200000 gives the minimum, and
        // 0 for both falls back to 65536.
        TW_UINT32 preferred, minimum;
        TW_UINT32 expected;
    } const rows[] = {{0xFFFFFFFF, 0, 81000001}, {0, 0, 65536}, {0, 200000, 200000}, {6, 0, 6}, {0x7FFFFFFF, 0, 81000001}};
    for (const Row& row : rows) {
        TW_SETUPMEMXFER setup;
        setup.Preferred = row.preferred;
        setup.MinBufSize = row.minimum;
        EXPECT_EQ(TW_StripBufferSize(setup, 81000001), row.expected) << row.preferred << " " << row.minimum;
    }
    manager.preferred = 0xFFFFFFFF;
    QTimer::singleShot(0, [&] {
        manager.Send(MSG_XFERREADY);
        QTimer::singleShot(0, [&] { manager.Send(MSG_CLOSEDSREQ); });
    });
    Collect listener;
    // Called from state 3 without openDS, so enabling opens the source as well.
    ASSERT_EQ(session->enableDS(&listener), TWRC_SUCCESS);
    ASSERT_EQ(listener.images.size(), 1u);
    // The last pixel of the page: byte 1 * 3 + 2 = 5 of the strip, which holds 6.
    EXPECT_EQ(*listener.images[0]->GetPixelAddressAt(2, 1), 6);
    EXPECT_TRUE(messages.records.empty());
}

namespace {

// bitsPerPixel is not derived from the other two, so callers must keep it equal to samples times
// bitsPerSample, as in 3 * 16 = 48.
TW_IMAGEINFO Info(int width, int height, int samples, int bitsPerPixel, int bitsPerSample)
{
    TW_IMAGEINFO info;
    info.ImageWidth = width;
    info.ImageLength = height;
    info.SamplesPerPixel = static_cast<TW_INT16>(samples);
    info.BitsPerPixel = static_cast<TW_INT16>(bitsPerPixel);
    for (int s = 0; s < samples; ++s)
        info.BitsPerSample[s] = static_cast<TW_INT16>(bitsPerSample);
    return info;
}

} // namespace

TEST(TWAINStrips, CraftedStripsNeverWriteOutsideTheBitmapNorReadPastTheirBuffer)
{
    // Small bitmaps (their buffers are exact heap blocks the sanitizer
    // guards); transfers whose offsets, row counts and row widths come from
    // a source that lies. Rows outside the ones a strip may fill keep their
    // marker bytes.
    struct Layout {
        const char* name;
        TW_IMAGEINFO info;
        bool grey;
    } const layouts[] = {
        {"1-bit", Info(5, 3, 1, 1, 1), false},         {"1-bit into grey", Info(5, 3, 1, 1, 1), true},
        {"8-bit grey", Info(5, 3, 1, 8, 8), false},    {"16-bit grey", Info(5, 3, 1, 16, 16), false},
        {"16-bit into grey", Info(5, 3, 1, 16, 16), true}, {"24-bit", Info(5, 3, 3, 24, 8), false},
        {"24-bit into grey", Info(5, 3, 3, 24, 8), true}, {"48-bit", Info(5, 3, 3, 48, 16), false},
        {"48-bit into grey", Info(5, 3, 3, 48, 16), true},
    };
    struct Strip {
        const char* name;
        // What the source claims, which need not agree with the buffer: in "a buffer shorter than
        // the rows", 3 rows of 30 bytes claim 90 where 7 are held.
        TW_UINT32 bytesPerRow, yOffset, rows;
        size_t buffer; // bytes the buffer really holds
        int widthFactor; // the image info claims this many times the bitmap's width
    } const strips[] = {
        {"rows past the last", 30, 2, 50, 1500, 1},
        {"offset past the bitmap", 30, 3, 2, 60, 1},
        {"offset at the top of the range", 30, 0xFFFFFFFF, 0xFFFFFFFF, 60, 1},
        {"offset plus rows wrapping 32 bits", 30, 0xFFFFFFF0, 0x20, 960, 1},
        {"rows wider than the bitmap's", 4000, 0, 3, 12000, 1},
        {"a buffer shorter than the rows", 30, 0, 3, 7, 1},
        {"a buffer shorter than one row", 4000, 1, 2, 3, 1},
        {"an image wider than the bitmap", 4000, 0, 3, 12000, 100},
        {"no bytes a row", 0, 0, 3, 60, 1},
    };
    for (const Layout& layout : layouts)
        for (const Strip& strip : strips) {
            SCOPED_TRACE(testing::Message() << layout.name << ": " << strip.name);
            TW_BitmapChoice choice;
            // The bitmap is chosen from the honest layout. The width is multiplied only
            // afterwards, so with a factor of 100 the info claims 500 pixels for a bitmap of 5.
            std::unique_ptr<BM_UncompressedBitmap> bitmap(TW_ChooseBitmap(layout.info, layout.grey, choice));
            ASSERT_NE(bitmap, nullptr);
            const unsigned height = bitmap->GetHeight();
            const size_t rowBytes = bitmap->GetRowBytes();
            for (unsigned y = 0; y < height; ++y)
                std::fill_n(bitmap->GetPixelAddressAt(0, y), rowBytes, 0xEE);
            std::vector<unsigned char> buffer(strip.buffer);
            for (size_t i = 0; i < buffer.size(); ++i)
                buffer[i] = static_cast<unsigned char>(i * 7 + 1);
            TW_IMAGEINFO info = layout.info;
            info.ImageWidth *= strip.widthFactor;
            TW_IMAGEMEMXFER transfer;
            transfer.BytesPerRow = strip.bytesPerRow;
            transfer.YOffset = strip.yOffset;
            transfer.Rows = strip.rows;
            // A heap copy of exactly the bytes held: a read past them is caught.
            auto exact = std::make_unique<unsigned char[]>(std::max<size_t>(buffer.size(), 1));
            std::copy(buffer.begin(), buffer.end(), exact.get());
            // The size passed is the real one, the only figure here that the copying can rely on.
            TW_CopyImageData(info, transfer, *bitmap, exact.get(), buffer.size());
            // Worked out in 64 bits: 0xFFFFFFF0 + 0x20 gives 0x100000010, where 32 bits would wrap
            // to 0x10.
            const uint64_t first = strip.yOffset, end = uint64_t(strip.yOffset) + strip.rows;
            for (unsigned y = 0; y < height; ++y) {
                // Rows the strip may fill are not compared. With offset 2 and height 3, rows 0 and
                // 1 must keep their markers; with no bytes a row, all three must.
                if (y >= first && y < end && strip.bytesPerRow)
                    continue;
                const unsigned char* row = bitmap->GetPixelAddressAt(0, y);
                EXPECT_EQ(std::count(row, row + rowBytes, 0xEE), long(rowBytes)) << "row " << y;
            }
        }
}

TEST(TWAINAccumulator, KeepsABgraCopyOfEachPageInOrderAndFreesThem)
{
    UT_BitmapAccumulator pages;
    pages.Start();
    // Three pages of three kinds, each marked by its first pixel.
    auto* grey = new BM_PixelMap<BM_PixelGray8>(4, 2, BM_PixelMap<BM_PixelGray8>::OwnerPersData(true, false));
    *grey->GetPixelAddressAt(0, 0) = 77;
    // The three bytes differ so that swapped channels would show: the first must come out as red,
    // the last as blue.
    auto* colour = new BM_PixelMap<BM_PixelRgb24>(3, 5, BM_PixelMap<BM_PixelRgb24>::OwnerPersData(true, false));
    unsigned char* c = colour->GetPixelAddressAt(0, 0);
    c[0] = 10;
    c[1] = 20;
    c[2] = 30;
    auto* bits = new BM_PixelMap<BM_Pixel1>(9, 1, BM_PixelMap<BM_Pixel1>::OwnerPersData(true, false));
    *bits->GetPixelAddressAt(0, 0) = 0x80;
    // Ownership passes with each call; the test never deletes the pages itself.
    pages.AddImage(grey);
    pages.AddImage(colour);
    pages.AddImage(bits);
    pages.AddImage(nullptr); // nothing to keep
    pages.End();
    ASSERT_EQ(pages.GetBitmaps().size(), 3u);
    struct Expect {
        unsigned width, height;
        // Grey 77 must appear in all three channels, and the set top bit, which is the leftmost
        // pixel of the 1-bit page, must become white.
        int r, g, b;
    } const expected[] = {{4, 2, 77, 77, 77}, {3, 5, 10, 20, 30}, {9, 1, 255, 255, 255}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The cast fails for any other pixel format, so it checks that the copy was really
        // converted to 32 bits.
        auto* copy = dynamic_cast<BM_PixelMap<BM_PixelBgra32>*>(pages.GetBitmaps()[i]);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetWidth(), expected[i].width);
        EXPECT_EQ(copy->GetHeight(), expected[i].height);
        const BM_PixelBgra32* p = copy->GetPixelAt(0, 0);
        EXPECT_EQ(p->r, expected[i].r);
        EXPECT_EQ(p->g, expected[i].g);
        EXPECT_EQ(p->b, expected[i].b);
    }
    // A second acquisition into the same accumulator frees the first's
    // copies (the leak checker would name them otherwise) and starts empty.
    pages.Start();
    EXPECT_TRUE(pages.GetBitmaps().empty());
    pages.AddImage(new BM_PixelMap<BM_PixelGray8>(1, 1, BM_PixelMap<BM_PixelGray8>::OwnerPersData(true, false)));
    EXPECT_EQ(pages.GetBitmaps().size(), 1u);
    // The destructor frees what is left.
}
