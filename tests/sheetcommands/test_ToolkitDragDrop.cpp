// The toolkit drag and drop without a display: the drag data's bytes, the
// acceptance count, the action chosen from keys and modes, the local paths
// of a URI list, and drag events handed to a receiver's widget.

#include "ImageFormatsDouble.h"

#include "core/settings/UT_ConfigCore.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_MemFile.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragLevelDescriptor.h"
#include "document/payloads/DD_DragObject.h"
#include "sheetcommands/toolkit/DD_MimeWrapper.h"
#include "sheetcommands/toolkit/DD_QtDragSource.h"
#include "sheetcommands/toolkit/DD_QtDropReceiver.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

// A payload of two vector level descriptors over a data list.
std::unique_ptr<DD_DragObject> Payload(int version, bool withBitmaps)
{
    // A null bitmap list stands for a payload without bitmaps. The tests below expect the wrapper
    // to write a flag byte of 0 for it, and 1 when there is a list.
    auto* descriptors = new DD_DragObjectDescriptorList;
    descriptors->AddObjectDescriptor(new DD_DragVectorLevelDescriptor, true);
    descriptors->AddObjectDescriptor(new DD_DragVectorLevelDescriptor, true);
    DD_DragBmpList* bitmaps = nullptr;
    if (withBitmaps) {
        bitmaps = new DD_DragBmpList;
        bitmaps->AddBmpPath(UT_String("a.png"), UT_String("/b/a.png"));
        bitmaps->SetTemplatePath(UT_String("/t/x.tpl"));
    }
    return std::make_unique<DD_DragObject>(new DD_DragObjectDataList, descriptors, bitmaps, version);
}

// Reads a little-endian integer by starting at the highest byte and shifting down: the bytes 40 00
// 00 00 give 64. The caller must see to it that four bytes exist from that position. The cast to
// unsigned char matters where char is signed, as a byte of 0x80 or more would otherwise set all
// the higher bits too.
int32_t Int32At(const QByteArray& bytes, int at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return static_cast<int32_t>(v);
}

// Puts the eight bytes together as in Int32At, lowest byte first, whatever the byte order of the
// machine.
double DoubleAt(const QByteArray& bytes, int at)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    double d;
    // Copying the bits keeps the value exact and avoids reading an integer through a double
    // pointer, which the language does not allow.
    std::memcpy(&d, &v, sizeof d);
    return d;
}

// Values that show a loss on the way: 0.1f has no exact binary form, -0.0f differs from zero only
// in its sign bit, and the last is the largest float. 16777217 is one above 2^24, which a float
// cannot hold, so the array really contains 16777216.
const float kPreview[6] = {0.1f, -3.25e7f, 1e-30f, 16777217.0f, -0.0f, 3.4028235e38f};
// Length of the drop mode at the start of the bytes. The four-byte version field begins here, so
// what follows it, a bitmap flag or the preview, begins at 50.
constexpr int kModeBytes = 46;

// Checks the layout twice: first by reading fields at fixed offsets, then through ReadHeader and
// ReadDataObject. A matching change to writer and reader would pass the second check but not the
// first.
TEST(MimeWrapper, VersionFieldBitmapFlagAndPreviewAsTheTableSays)
{
    struct Case {
        int dataVersion;
        bool bitmaps;
        int written;
        int flagAt; // -1: no bitmap flag
    };
    // 0 is the writing store's own version (a library item's payload).
    const Case cases[] = {{0, false, CPersistentStore::kCurrentVersion, kModeBytes + 4},
                          {31, false, CPersistentStore::kCurrentVersion, kModeBytes + 4},
                          {30, true, CPersistentStore::kCurrentVersion, kModeBytes + 4},
                          {57, false, 57, -1},
                          {57, true, 57, -1},
                          {58, false, 58, kModeBytes + 4},
                          {58, true, 58, kModeBytes + 4},
                          {64, false, 64, kModeBytes + 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "data version " << c.dataVersion << " bitmaps " << c.bitmaps);
        DD_DropMode mode(DD_DropMode::kMerge);
        mode.SetMove(true);
        const UT_Id id = UT_Id::FromInt64(0x1122334455667788LL);
        // The payload is a temporary that is gone at the end of this statement, so the checks
        // below work on the bytes alone.
        const QByteArray bytes = DD_MimeWrapper::Write(*Payload(c.dataVersion, c.bitmaps), mode, kPreview, id);
        EXPECT_EQ(Int32At(bytes, kModeBytes), c.written);
        // Without a flag the preview starts at 50. With one it moves up a byte, to 51.
        int previewAt = kModeBytes + 4;
        if (c.flagAt >= 0) {
            EXPECT_EQ(static_cast<int>(bytes[c.flagAt]), c.bitmaps ? 1 : 0);
            previewAt = c.flagAt + 1;
        }
        // Leaving the turn here also skips the header and data checks below for these rows. The
        // next test reads a bitmap list back through ReadHeader.
        if (c.flagAt >= 0 && c.bitmaps)
            continue; // the list's length sits between; read back below
        // The floats are stored as doubles, eight bytes apart, so with a flag the third one is at
        // 51 + 16 = 67. Widening a float to double is exact, which makes plain equality right
        // here.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(DoubleAt(bytes, previewAt + 8 * i), static_cast<double>(kPreview[i])) << i;

        DD_MimeHeader header;
        UT_String error;
        ASSERT_TRUE(DD_MimeWrapper::ReadHeader(bytes, header, &error)) << error.utf8();
        EXPECT_EQ(header.m_mode, mode);
        EXPECT_EQ(header.m_dataVersion, c.written);
        // Compares the bits, since == takes -0.0 and 0.0 as equal and would not notice a lost
        // sign.
        EXPECT_EQ(std::memcmp(header.m_preview, kPreview, sizeof kPreview), 0);
        EXPECT_EQ(header.m_id, id);
        ASSERT_TRUE(header.m_descriptor);
        EXPECT_EQ(static_cast<DD_DragObjectDescriptorList*>(header.m_descriptor.get())->CountObjectDescriptor(), 2u);
        // The version passed is the one found in the bytes and not the payload's own: for the
        // first row that is the current version, not 0. The caller owns the returned object, hence
        // the unique_ptr. A null result makes the cast null as well, and the error text is then
        // printed.
        std::unique_ptr<CPersistentObjBase> data(DD_MimeWrapper::ReadDataObject(bytes, c.written, &error));
        EXPECT_TRUE(dynamic_cast<DD_DragObjectDataList*>(data.get())) << error.utf8();
    }
}

// Takes the two versions on either side of the change with the same payload. The preview check in
// both turns shows that the reader finds its place with the flag and list present and without
// them.
TEST(MimeWrapper, TheBitmapListTravelsFromVersionFiftyEight)
{
    for (int version : {57, 58}) {
        const QByteArray bytes = DD_MimeWrapper::Write(*Payload(version, true), DD_DropMode(), kPreview, UT_Id(5));
        DD_MimeHeader header;
        ASSERT_TRUE(DD_MimeWrapper::ReadHeader(bytes, header));
        EXPECT_EQ(std::memcmp(header.m_preview, kPreview, sizeof kPreview), 0);
        if (version == 57) {
            EXPECT_FALSE(header.m_bitmaps);
        } else {
            ASSERT_TRUE(header.m_bitmaps);
            EXPECT_EQ(header.m_bitmaps->GetTemplatePath(), UT_String("/t/x.tpl"));
            EXPECT_EQ(header.m_bitmaps->GetBitmapPathList().at(UT_String("a.png")), UT_String("/b/a.png"));
        }
    }
}

// Bytes of the wrapper's shape whose descriptor or data is of another class.
QByteArray Foreign(bool badDescriptor, int version = 64)
{
    // Builds the bytes field by field, without DD_MimeWrapper::Write, so that classes and versions
    // can go in that a real payload would not have. The order of the writes must follow the
    // wrapper's layout: mode, version, bitmap flag, six preview values, id, descriptor, data.
    DB_MemFile file;
    {
        // The inner block ends the store before the buffer is copied, so the copy is taken from a
        // finished store.
        CPersistentStore store(&file, true);
        DD_DropMode mode;
        mode.SetCopy(true);
        mode.SetMove(true);
        // The flag goes in whatever the version is, which fits the layout from 58 on, including
        // the default of 64. The casts and the bool fix the width of each field.
        store << mode << int32_t(version) << false;
        // The literal has to be 0.0 and not 0, as the preview values are stored as doubles and an
        // int would take a different number of bytes.
        for (int i = 0; i < 6; ++i)
            store << 0.0;
        store << UT_Id(1);
        DD_DragVectorLevelDescriptor descriptors;
        DB_MemFile notPayload;
        DD_DragBmpList bitmaps;
        // A bitmap list is a persistent object that can be stored but is not a descriptor. The
        // cast gives both branches of the conditional a common pointer type.
        store.StoreObject(badDescriptor ? static_cast<CPersistentObjBase*>(&bitmaps) : &descriptors);
        // The data object is foreign in both variants. With a good descriptor the header can
        // therefore be read, and the refusal comes when the data object is read.
        store.StoreObject(&notPayload);
    }
    // This constructor copies the bytes, so the result stays valid after the local file is gone.
    return QByteArray(reinterpret_cast<const char*>(file.GetBuffer()), static_cast<qsizetype>(file.Size()));
}

// Feeds the readers cut, random and foreign bytes. An exception out of either reader would fail
// the test, so calls whose result is not checked still test something.
TEST(MimeWrapper, DamagedAndForeignBytesAreRefusedNeverThrown)
{
    const QByteArray good = DD_MimeWrapper::Write(*Payload(64, true), DD_DropMode(), kPreview, UT_Id(5));
    // Tries each proper prefix, from no bytes to one less than the whole. The data object comes
    // last and so can never be complete, but the header may well be when the cut falls behind it.
    // That is why the header checks apply only to a failed read.
    for (qsizetype n = 0; n < good.size(); ++n) {
        DD_MimeHeader header;
        UT_String error;
        const bool read = DD_MimeWrapper::ReadHeader(good.left(n), header, &error);
        std::unique_ptr<CPersistentObjBase> data(DD_MimeWrapper::ReadDataObject(good.left(n), 64, &error));
        EXPECT_FALSE(data) << n;
        if (!read) {
            // A failed read must leave no descriptor behind, even when the cut falls inside one,
            // and must give a reason.
            EXPECT_FALSE(header.m_descriptor);
            EXPECT_FALSE(error.empty());
        }
    }
    // The fixed seed makes each run use the same noise, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        // Gives lengths from 1 to 400. The bytes start uninitialised and are all set by the loop
        // that follows.
        QByteArray noise(1 + static_cast<int>(random() % 400), Qt::Uninitialized);
        for (char& b : noise)
            b = static_cast<char>(random());
        DD_MimeHeader header;
        // The result is ignored because noise could form a readable header by chance. What has to
        // hold is that nothing is thrown, and that an object read from noise is of a payload
        // class.
        DD_MimeWrapper::ReadHeader(noise, header);
        std::unique_ptr<CPersistentObjBase> data(DD_MimeWrapper::ReadDataObject(noise, 64));
        if (data)
            EXPECT_TRUE(DD_MimeWrapper::IsPayloadData(data.get()));
    }
    DD_MimeHeader header;
    UT_String error;
    EXPECT_FALSE(DD_MimeWrapper::ReadHeader(Foreign(true), header, &error));
    // The header of these bytes is sound, so it is accepted. ReadDataObject then refuses the
    // object behind it, with a message that tells the wrong class from damage.
    EXPECT_TRUE(DD_MimeWrapper::ReadHeader(Foreign(false), header));
    EXPECT_FALSE(DD_MimeWrapper::ReadDataObject(Foreign(false), 64, &error));
    EXPECT_NE(error.utf8().find("not part of a payload"), std::string::npos);
    // The numbers lie outside the accepted range on both sides: 65 is one above the 64 that was
    // read just before. A 0 is refused here although a payload may have it, because Write puts the
    // current version in its place.
    for (int version : {0, -1, 65, 1000})
        EXPECT_FALSE(DD_MimeWrapper::ReadHeader(Foreign(false, version), header)) << version;
}

// ---- acceptance ----

class CountingReceiver : public DD_DropReceiver {
public:
    // Counts the call, then returns the preset answer if that is a drop. Otherwise the base class
    // decides, so a receiver left as constructed shows the default behaviour.
    DD_DropMode DragEnter(const DD_DragMessage& message, const DD_DragObjectDescriptor& d) override
    {
        ++enters;
        // Kept at enter but not in DragOver, so after a whole drag this still holds the position
        // of the enter event.
        lastMessage = message;
        return answer.IsDrop() ? answer : DD_DropReceiver::DragEnter(message, d);
    }
    DD_DropMode DragOver(const DD_DragMessage& message, const DD_DragObjectDescriptor& d) override
    {
        ++overs;
        return answer.IsDrop() ? answer : DD_DropReceiver::DragOver(message, d);
    }
    void DragLeave() override { ++leaves; }
    bool DropObject(const DD_DropMode& mode, DD_DragObject& object) override
    {
        ++drops;
        dropMode = mode;
        data = object.GetDragDataObject() != nullptr;
        // The paths are copied out because the object is only lent for this call. For other
        // descriptors both lists stay as they were, so a test with several drags must clear them
        // itself.
        if (auto* files = dynamic_cast<DD_DragExternalFileDescriptor*>(object.GetDragObjectDescriptor())) {
            paths = files->m_paths;
            templates = files->m_templates;
        }
        // Reports a drop without a data object as not taken, which is what a payload with an
        // unreadable data object leads to.
        return data;
    }
    bool TakesOutsideTemplates() const override { return takesTemplates; }
    bool takesTemplates = false;
    std::vector<UT_String> templates;
    int enters = 0, overs = 0, leaves = 0, drops = 0;
    bool data = false;
    DD_DropMode answer;
    DD_DropMode dropMode;
    DD_DragMessage lastMessage;
    std::vector<UT_String> paths;
};

// CanRenderWith grades the match. It gives 1 when each descriptor's own type is registered, 2 when
// the match is looser, and 0 when nothing fits. With vector and general level types registered, a
// vector and a bitmap give 2, because the bitmap is taken only through the general type. A bitmap
// receiver gets 2 for the same pair, as one of the two fits.
TEST(DropAcceptanceCount, ExactCompatibleAndNone)
{
    struct Case {
        std::vector<const DD_DragObjectType*> accepted;
        bool secondIsBitmap;
        int expected;
    };
    const DD_DragObjectType* vec = DD_DragVectorLevelDescriptor::s_pObjectType;
    const DD_DragObjectType* bmp = DD_DragBitmapLevelDescriptor::s_pObjectType;
    const DD_DragObjectType* level = DD_DragLevelDescriptor::s_pObjectType;
    const DD_DragObjectType* files = DD_DragExternalFileDescriptor::s_pObjectType;
    const Case cases[] = {
        {{vec}, false, 1},      {{vec, bmp}, true, 1}, {{vec, level}, true, 2}, {{level}, false, 2},
        {{files}, false, 0},    {{}, false, 0},        {{bmp}, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.accepted.size() << " types, bitmap " << c.secondIsBitmap);
        CountingReceiver receiver;
        for (const DD_DragObjectType* type : c.accepted)
            receiver.AddSupportedObject(*type);
        DD_DragObjectDescriptorList list;
        list.AddObjectDescriptor(new DD_DragVectorLevelDescriptor, true);
        // The two new expressions have different types, so one is cast to the common base for the
        // conditional to compile.
        list.AddObjectDescriptor(c.secondIsBitmap ? static_cast<DD_DragObjectDescriptor*>(new DD_DragBitmapLevelDescriptor)
                                                  : new DD_DragVectorLevelDescriptor,
                                 true);
        EXPECT_EQ(receiver.CanRenderWith(list), c.expected);
    }
    // A descriptor that stands alone, outside a list, is graded by the same call.
    CountingReceiver fileReceiver;
    fileReceiver.AddSupportedObject(*files);
    EXPECT_EQ(fileReceiver.CanRenderWith(DD_DragExternalFileDescriptor()), 1);
}

// The numbers are those of Qt's drop actions: 1 copy, 2 move, 4 link. The action asked for by the
// keys wins if source and receiver both allow it. Otherwise the first one that both allow is
// taken, in the order move, copy, link, and 0 means that they share none.
TEST(DropActionChoice, KeysAgainstWhatBothModesAllow)
{
    auto modeOf = [](bool copy, bool move, bool link) {
        DD_DropMode m;
        m.SetCopy(copy);
        m.SetMove(move);
        m.SetLink(link);
        return m;
    };
    const DD_DropMode all = modeOf(true, true, true);
    struct Case {
        int key;
        DD_DropMode source, receiver;
        int expected;
    };
    // In the fifth row the source allows copy and link and the receiver copy and move. Link is
    // asked for but refused by the receiver, move by the source, so copy remains and the result is
    // 1. The last row shows that a mode as constructed allows no action.
    const Case cases[] = {
        {2, all, all, 2},
        {1, all, all, 1},
        {4, all, all, 4},
        {4, all, modeOf(true, true, false), 2},      // link refused: move first
        {4, modeOf(true, false, true), modeOf(true, true, false), 1},
        {1, modeOf(false, true, true), all, 2},      // copy refused by the source
        {2, modeOf(true, false, false), modeOf(true, true, false), 1}, // outside files: copy only
        {2, modeOf(false, false, true), all, 4},
        {1, modeOf(true, false, false), modeOf(false, true, true), 0},
        {2, DD_DropMode(), all, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DD_QtDropReceiver::ChooseAction(c.key, c.source, c.receiver), c.expected) << c.key;
}

TEST(UriList, OnlyLocalFilesArriveAsTheyAreNamed)
{
    // Seven lines, of which three are kept. The comment, the http address and the file on another
    // host are dropped, while localhost counts as this machine. The path with %00 is dropped too,
    // since a zero byte would end it early as a C string. The last line has no line end and must
    // still be read.
    const char* list = "file:///tmp/x%20y.png\r\n"
                       "# a comment line\r\n"
                       "http://example.invalid/z.png\r\n"
                       "file://localhost/tmp/h%23.png\r\n"
                       "file://otherhost/tmp/far.png\r\n"
                       "file:///tmp/nul%00.png\r\n"
                       "file:///tmp/%C3%A9t%C3%A9%25.png";
    QMimeData data;
    data.setData(DD_MimeWrapper::UriListType(), QByteArray(list));
    const std::vector<UT_String> paths = DD_QtDropReceiver::LocalPathsFromUris(data);
    // Has to stop the test on a wrong count, because the lines below index the vector.
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0].utf8(), "/tmp/x y.png");
    EXPECT_EQ(paths[1].utf8(), "/tmp/h#.png");
    // The escapes are the UTF-8 bytes of an accented e. A hex escape runs on over all hex digits
    // that follow, and here t and % end it.
    EXPECT_EQ(paths[2].utf8(), "/tmp/\xC3\xA9t\xC3\xA9%.png");
}

// ---- drag events on a widget ----

class WidgetDrops : public ::testing::Test {
protected:
    WidgetDrops()
    {
        // The widget is never shown, so its size is set by hand to have the event positions at 10
        // and 20 fall inside it.
        widget.resize(100, 100);
        receiver.ConnectTo(DD_QtComponent(&widget));
    }
    // sendEvent delivers the event before it returns, so events may live on the stack and their
    // accepted state can be read straight afterwards.
    bool Send(QEvent& event) { return QCoreApplication::sendEvent(&widget, &event); }
    // Enter, move, drop with the data; whether enter and drop were accepted.
    std::pair<bool, bool> Drag(QMimeData& data)
    {
        // The three events are sent whatever the answer to the first one was. Qt itself would not
        // go on to a drop after a refused enter, so the receiver has to remember its refusal for
        // the tests to pass.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        Send(enter);
        QDragMoveEvent move(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        Send(move);
        // Link is not among the offered actions and no modifier key is held, so the choice is
        // between copy and move.
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        Send(drop);
        // A drop counts as accepted only if an action was recorded as well. That record is static
        // and outlives a drag, so it can hold the value of an earlier one.
        return {enter.isAccepted(), drop.isAccepted() && DD_QtDragSource::m_actionTaken != 0};
    }
    // Declared before the receiver, so it is destroyed after it and the receiver never outlasts
    // the widget it is connected to.
    QWidget widget;
    CountingReceiver receiver;
};

// The receiver has only outside files registered and the payload holds vector levels, so the match
// is 0. The refusal must hold for the events after enter too, the leave event included.
TEST_F(WidgetDrops, AReceiverThatCannotRenderNeverHearsOfTheDrag)
{
    receiver.AddSupportedObject(*DD_DragExternalFileDescriptor::s_pObjectType);
    QMimeData data;
    data.setData(DD_MimeWrapper::MimeType(), DD_MimeWrapper::Write(*Payload(64, false), DD_DropMode(), kPreview, UT_Id(1)));
    const auto accepted = Drag(data);
    QDragLeaveEvent leave;
    Send(leave);
    EXPECT_FALSE(accepted.first);
    EXPECT_FALSE(accepted.second);
    // The counters only go up, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(receiver.enters + receiver.overs + receiver.leaves + receiver.drops, 0);
    EXPECT_EQ(static_cast<DD_QtDropReceiver*>(receiver.GetNativeReceiver())->GetRenderResult(), 0);
}

TEST_F(WidgetDrops, ACellsPayloadIsTakenWithTheMessageAndModeItCarries)
{
    receiver.AddSupportedObject(*DD_DragVectorLevelDescriptor::s_pObjectType);
    DD_DropMode source(DD_DropMode::kMerge);
    source.SetCopy(true);
    source.SetMove(true);
    // Drawing mode and skew are set apart from copy and move to show that they travel with the
    // payload and are not lost when an action is chosen.
    source.SetDrawingMode(3);
    source.SetSkew(false);
    QMimeData data;
    data.setData(DD_MimeWrapper::MimeType(), DD_MimeWrapper::Write(*Payload(64, false), source, kPreview, UT_Id(77)));
    const auto accepted = Drag(data);
    EXPECT_TRUE(accepted.first);
    EXPECT_TRUE(accepted.second);
    EXPECT_EQ(receiver.enters, 1);
    EXPECT_EQ(receiver.overs, 1);
    EXPECT_EQ(receiver.drops, 1);
    EXPECT_TRUE(receiver.data);
    EXPECT_TRUE(receiver.lastMessage.m_merge);
    EXPECT_FALSE(receiver.lastMessage.m_receiver);
    EXPECT_EQ(receiver.lastMessage.m_sourceId, UT_Id(77));
    // The fourth preview value is written as 16777217 but was already rounded to 16777216 as a
    // float.
    EXPECT_EQ(receiver.lastMessage.m_preview[3], 16777216);
    // The message was kept at enter, at 10, and not at the later move to 20.
    EXPECT_EQ(receiver.lastMessage.m_x, 10);
    EXPECT_TRUE(receiver.dropMode.IsMove());
    // The source allowed copy as well. The mode handed to the drop is narrowed to the chosen
    // action, here move, as both sides allow it and no key asks for anything else.
    EXPECT_FALSE(receiver.dropMode.IsCopy());
    EXPECT_EQ(receiver.dropMode.GetDrawingMode(), 3);
    EXPECT_FALSE(receiver.dropMode.IsSkew());
    EXPECT_TRUE(receiver.dropMode.IsMotion());
    EXPECT_EQ(DD_QtDragSource::m_actionTaken, 2);
}

TEST_F(WidgetDrops, DamagedDataIsRefusedAtEnterOrReportedOnDrop)
{
    receiver.AddSupportedObject(*DD_DragVectorLevelDescriptor::s_pObjectType);
    UT_RecordingMessageHandler messages;
    // Routes messages to the recorder for the rest of the test. The recorder is declared first so
    // that it outlives the setter that refers to it.
    UT_MsgHandlerSetter setter(&messages);
    const QByteArray good = DD_MimeWrapper::Write(*Payload(64, false), DD_DropMode(), kPreview, UT_Id(1));
    // A header cut short: refused at enter.
    QMimeData cut;
    // Forty bytes end inside the 46 bytes of the mode, before the version field is reached.
    cut.setData(DD_MimeWrapper::MimeType(), good.left(40));
    EXPECT_FALSE(Drag(cut).first);
    EXPECT_EQ(receiver.enters + receiver.drops, 0);
    EXPECT_FALSE(static_cast<DD_QtDropReceiver*>(receiver.GetNativeReceiver())->GetLastRefusal().empty());
    // A whole header whose data object is foreign: the drop is reported and takes nothing.
    QMimeData foreign;
    foreign.setData(DD_MimeWrapper::MimeType(), Foreign(false));
    // A value that is not an action, so that the 0 found afterwards proves that the failed drop
    // wrote it.
    DD_QtDragSource::m_actionTaken = 9;
    const auto accepted = Drag(foreign);
    EXPECT_FALSE(accepted.second);
    EXPECT_EQ(DD_QtDragSource::m_actionTaken, 0);
    // The receiver is still asked once, but with an object that has no data. Its answer of false
    // is what makes the drop fail.
    EXPECT_EQ(receiver.drops, 1);
    EXPECT_FALSE(receiver.data);
    // One record for both drags together: the cut header is refused without a message, and the
    // failed drop reports an error.
    ASSERT_EQ(messages.records.size(), 1u);
    EXPECT_EQ(messages.records[0].type, UT_MessageHandler::kError);
}

// The events offer copy and move, and without a key move would be preferred. The result is copy
// because the mode for outside files allows nothing else.
TEST_F(WidgetDrops, FilesFromOutsideAllowCopyOnly)
{
    ImageFormatsDouble formats;
    receiver.AddSupportedObject(*DD_DragExternalFileDescriptor::s_pObjectType);
    QMimeData data;
    data.setData(DD_MimeWrapper::UriListType(), QByteArray("file:///a/one.png\r\nfile:///a/two.png\r\nfile:///a/three.png"));
    const auto accepted = Drag(data);
    EXPECT_TRUE(accepted.first);
    EXPECT_TRUE(accepted.second);
    EXPECT_TRUE(receiver.dropMode.IsCopy());
    EXPECT_FALSE(receiver.dropMode.IsMove());
    ASSERT_EQ(receiver.paths.size(), 3u);
    EXPECT_EQ(receiver.paths[2].utf8(), "/a/three.png");
    EXPECT_EQ(DD_QtDragSource::m_actionTaken, 1);
}

// Template files from a file manager reach only a receiver that reads them;
// others see the images of the drag alone, or no drag at all.
TEST_F(WidgetDrops, TemplateFilesReachOnlyAReceiverThatTakesThem)
{
    ImageFormatsDouble formats;
    // Config strings are shared by the whole process, so they are saved here and put back in the
    // last line. The checks in between are EXPECTs, which carry on after a failure. An ASSERT
    // would return early and leave the changed extension to later tests.
    const auto savedStrings = UT_Config<UT_ConfigCore>::_stringConfigs;
    UT_Config<UT_ConfigCore>::_stringConfigs[UT_ConfigCore::kString8_TemplateExtension] = UT_String("vzt");
    receiver.AddSupportedObject(*DD_DragExternalFileDescriptor::s_pObjectType);
    struct Row {
        const char* uris;
        bool takes;
        bool accepted;
        std::vector<std::string> images, templates;
    };
    // A lone template is refused without the receiver's consent, and beside an image it is left
    // out silently. Walk.VZT matches the configured vzt, so case does not count in the extension.
    // The text file in the last row is neither image nor template and goes missing from both lists
    // without spoiling the drop.
    const Row rows[] = {
        {"file:///a/walk.vzt", false, false, {}, {}},
        {"file:///a/walk.vzt", true, true, {}, {"/a/walk.vzt"}},
        {"file:///a/one.png\r\nfile:///a/Walk.VZT", false, true, {"/a/one.png"}, {}},
        {"file:///a/one.png\r\nfile:///a/Walk.VZT\r\nfile:///a/notes.txt", true, true, {"/a/one.png"},
         {"/a/Walk.VZT"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.uris);
        receiver.takesTemplates = row.takes;
        // A refused drag does not reach DropObject, so without clearing, the lists of the row
        // before would be compared again.
        receiver.paths.clear();
        receiver.templates.clear();
        QMimeData data;
        data.setData(DD_MimeWrapper::UriListType(), QByteArray(row.uris));
        EXPECT_EQ(Drag(data).second, row.accepted) << "dropped";
        std::vector<std::string> images, templates;
        for (const UT_String& p : receiver.paths)
            images.push_back(p.utf8());
        for (const UT_String& p : receiver.templates)
            templates.push_back(p.utf8());
        EXPECT_EQ(images, row.images);
        EXPECT_EQ(templates, row.templates);
    }
    UT_Config<UT_ConfigCore>::_stringConfigs = savedStrings;
}

} // namespace
