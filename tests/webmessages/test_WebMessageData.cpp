// Message descriptions as the server, the resources and the cache hold them,
// the image map's hit test, the message pair and the loader's error texts.
#include "WebMessageTestSupport.h"

#include "webmessages/WM_Error.h"
#include "webmessages/WM_WebMessage.h"
#include "webmessages/WM_WebMessageData.h"

#include <QDate>
#include <QDomDocument>
#include <QImage>

#include <climits>

using namespace wmtest;

namespace {

// Wraps an item the way the server does. Result 1 announces a message and 0 says there is none;
// the item may be left out or repeated, since it is inserted as plain text.
QByteArray reply(const QByteArray& item, const QByteArray& result = "1")
{
    return "<?xml version=\"1.0\"?><reply><result>" + result + "</result>" + item + "</reply>";
}

QByteArray item(const QByteArray& inner)
{
    return "<item>" + inner + "</item>";
}

// The id and source that make a message valid. An expected id of 7 in the tables below comes from
// here or from an item with the same id written out.
const QByteArray kSource = "<id>7</id><source>https://img.example/a.png</source>";
// An area that is accepted. Its href differs from the "h" used in the area table, so the test can
// recognise it.
const QByteArray kArea = "<area shape=\"rect\" href=\"https://x.example/\" alt=\"tip\">0,0,10,10</area>";

// Dates are counted from the current day, so the expiration cases do not go stale. The ISO form,
// such as 2001-02-03, is the one the reader takes; the 31/12/1999 case shows that another form is
// ignored.
QByteArray day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(Qt::ISODate).toUtf8();
}

// One server reply and the state after reading it. The four flags are listed separately because
// none of them can be derived from the load result alone.
struct ReplyCase {
    const char* name;
    QByteArray xml;
    bool loads;
    // Goes by the result element: true for 0 and also when the element is absent or unreadable,
    // but false once 1 was read, even if the item then turns out to be unusable.
    bool empty;
    // Independent of loads. WithoutMapFails has an id and a source and so counts as valid although
    // loading failed; IdZeroIsNotValid loads without being valid.
    bool valid;
    bool outOfDate;
    int id;
    int areas;
};

class Replies : public ::testing::TestWithParam<ReplyCase> {};

// Loads the same bytes through loadFromXml() and through the constructor. Only the former returns
// a result, so for the latter the outcome is judged by the validity and the id.
TEST_P(Replies, Load)
{
    const ReplyCase& c = GetParam();
    // Failing replies may print check lines. They are captured to keep the test output readable
    // and are not compared here.
    ConsoleCapture console;
    WM_WebMessageData data;
    EXPECT_EQ(data.loadFromXml(c.xml), c.loads);
    console.stop();
    EXPECT_EQ(data.isEmpty(), c.empty);
    EXPECT_EQ(data.isValid(), c.valid);
    EXPECT_EQ(data.isOutOfDate(), c.outOfDate);
    EXPECT_EQ(data.uniqueID(), c.id);
    EXPECT_EQ(data.imageMap().areas().size(), c.areas);
    // The raw bytes are kept whatever the outcome.
    QByteArray stored;
    EXPECT_TRUE(data.storeToXml(stored));
    EXPECT_EQ(stored, c.xml);
    // The constructor reads the same way.
    ConsoleCapture quiet;
    const WM_WebMessageData again(c.xml);
    EXPECT_EQ(again.isValid(), c.valid);
    EXPECT_EQ(again.uniqueID(), c.id);
}

// The rows show the order of reading: result, id, source and then the map. NoId stops with id 0,
// NoSource already has id 7, and WithoutMapFails has both id and source. In NestedAndRepeated the
// ids 8, 9 and 10 are met in document order and 8 wins, while the two identical areas are both
// kept, which gives 2.
INSTANTIATE_TEST_SUITE_P(
    WebMessageData, Replies,
    ::testing::Values(
        ReplyCase{"ResultZeroIsEmpty", reply("", "0"), true, true, false, false, 0, 0},
        ReplyCase{"ResultZeroIgnoresItem", reply(item(kSource + "<map/>"), "0"), true, true, false, false, 0, 0},
        ReplyCase{"Complete", reply(item(kSource + "<map>" + kArea + "</map>")), true, false, true, false, 7, 1},
        // Fields read before the failing step stay: the caller goes by the result.
        ReplyCase{"WithoutMapFails", reply(item(kSource)), false, false, true, false, 7, 0},
        ReplyCase{"EmptyMapLoads", reply(item(kSource + "<map/>")), true, false, true, false, 7, 0},
        ReplyCase{"BadExpirationNeverExpires",
                  reply(item(kSource + "<expiration>31/12/1999</expiration><map/>")), true, false, true, false, 7, 0},
        ReplyCase{"YesterdayIsOutOfDate",
                  reply(item(kSource + "<expiration>" + day(-1) + "</expiration><map/>")), true, false, true, true, 7, 0},
        ReplyCase{"TodayIsCurrent",
                  reply(item(kSource + "<expiration>" + day(0) + "</expiration><map/>")), true, false, true, false, 7, 0},
        ReplyCase{"NoResult", "<reply><item/></reply>", false, true, false, false, 0, 0},
        ReplyCase{"ResultNotANumber", reply("", "yes"), false, true, false, false, 0, 0},
        ReplyCase{"NoItem", reply(""), false, false, false, false, 0, 0},
        ReplyCase{"NoId", reply(item("<source>a.png</source><map/>")), false, false, false, false, 0, 0},
        ReplyCase{"IdNotANumber", reply(item("<id>seven</id><source>a.png</source><map/>")), false, false, false,
                  false, 0, 0},
        ReplyCase{"IdZeroIsNotValid", reply(item("<id>0</id><source>a.png</source><map/>")), true, false, false,
                  false, 0, 0},
        ReplyCase{"NoSource", reply(item("<id>7</id><map/>")), false, false, false, false, 7, 0},
        ReplyCase{"EmptySourceFails", reply(item("<id>7</id><source></source><map/>")), false, false, false, false,
                  7, 0},
        // Lookups are among all descendants: nested elements count, the first wins.
        ReplyCase{"NestedAndRepeated",
                  reply(item("<meta><id>8</id></meta><id>9</id><source>a.png</source><map>" + kArea + kArea + "</map>") +
                        item("<id>10</id>")),
                  true, false, true, false, 8, 2},
        ReplyCase{"HtmlPage", "<!DOCTYPE html><html><body><h1>404 Not Found</h1></body></html>", false, true, false,
                  false, 0, 0},
        ReplyCase{"NotXml", "\x89PNG\r\n\x1a\n garbage", false, true, false, false, 0, 0},
        ReplyCase{"Nothing", "", false, true, false, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// One area per row beside a good one: a refused area is skipped alone.
struct AreaCase {
    // One area element, whether it is taken, and the check that refuses it.
    const char* name;
    QByteArray area;
    bool added;
    // The line of the failing check inside addArea(); empty for an area that is taken.
    QString check;
};

class Areas : public ::testing::TestWithParam<AreaCase> {};

// The area under test comes before the good one. If a refusal ended the reading of the map, the
// good area would be missing, so its presence in last place proves that reading went on.
TEST_P(Areas, SkippedAlone)
{
    const AreaCase& c = GetParam();
    ConsoleCapture console;
    WM_WebMessageData data;
    // The load as a whole must succeed even when an area is refused.
    ASSERT_TRUE(data.loadFromXml(reply(item(kSource + "<map>" + c.area + kArea + "</map>"))));
    const QStringList lines = console.lines();
    ASSERT_EQ(data.imageMap().areas().size(), c.added ? 2 : 1);
    EXPECT_EQ(data.imageMap().areas().last().href, "https://x.example/");
    if (c.added) {
        EXPECT_EQ(lines, QStringList());
    } else {
        // A refusal prints two lines: first the check that failed inside addArea(), then the
        // caller's check on its return value.
        EXPECT_EQ(lines, QStringList({c.check, "WM_ASSERT: \"_imageMap.addArea( areaElem )\""}));
    }
}

// A rectangle takes four numbers and a circle three, counted after empty pieces are dropped:
// ",1,,2,3,4," splits into seven pieces, three of them empty, so four remain. An empty href is
// accepted where an absent one is refused. Shape names are case-sensitive, and 99999999999 fails
// because it does not fit into an int.
INSTANTIATE_TEST_SUITE_P(
    WebMessageData, Areas,
    ::testing::Values(
        AreaCase{"Rect", "<area shape=\"rect\" href=\"h\">1,2,3,4</area>", true, ""},
        AreaCase{"Circle", "<area shape=\"circle\" href=\"h\" alt=\"a\">5,6,7</area>", true, ""},
        AreaCase{"EmptyPiecesSkipped", "<area shape=\"rect\" href=\"h\">,1,,2,3,4,</area>", true, ""},
        AreaCase{"EmptyHrefIsPresent", "<area shape=\"rect\" href=\"\">1,2,3,4</area>", true, ""},
        AreaCase{"OtherShape", "<area shape=\"poly\" href=\"h\">1,2,3,4</area>", false,
                 "WM_ASSERT: \"shape == WM_XML_tags::rect || shape == WM_XML_tags::circle\""},
        AreaCase{"ShapeCase", "<area shape=\"RECT\" href=\"h\">1,2,3,4</area>", false,
                 "WM_ASSERT: \"shape == WM_XML_tags::rect || shape == WM_XML_tags::circle\""},
        AreaCase{"NoHref", "<area shape=\"rect\" alt=\"a\">1,2,3,4</area>", false,
                 "WM_ASSERT: \"href != QString::null\""},
        AreaCase{"RectThreeNumbers", "<area shape=\"rect\" href=\"h\">1,2,3</area>", false,
                 "WM_ASSERT: \"(shape == WM_XML_tags::rect && coords.size() == 4) || (shape == WM_XML_tags::circle && "
                 "coords.size() == 3)\""},
        AreaCase{"CircleFourNumbers", "<area shape=\"circle\" href=\"h\">1,2,3,4</area>", false,
                 "WM_ASSERT: \"(shape == WM_XML_tags::rect && coords.size() == 4) || (shape == WM_XML_tags::circle && "
                 "coords.size() == 3)\""},
        AreaCase{"NotANumber", "<area shape=\"rect\" href=\"h\">1,two,3,4</area>", false, "WM_ASSERT: \"ok\""},
        AreaCase{"TooBig", "<area shape=\"circle\" href=\"h\">1,2,99999999999</area>", false, "WM_ASSERT: \"ok\""}),
    [](const auto& info) { return std::string(info.param.name); });

// Fills a map directly from area elements, without a message around them. Elements are added in
// document order, which decides the winner where areas overlap. Failures are reported with EXPECT,
// since ASSERT cannot be used in a function that returns a value.
WM_ImageMap mapOf(const QByteArray& areas)
{
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent("<map>" + areas + "</map>"));
    WM_ImageMap map;
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        EXPECT_TRUE(map.addArea(e));
    return map;
}

TEST(WebMessageData, HitTest)
{
    // A rectangle, a circle over it and a rectangle over both.
    const WM_ImageMap map = mapOf("<area shape=\"rect\" href=\"r1\" alt=\"a1\">10,10,50,30</area>"
                                  "<area shape=\"circle\" href=\"c\" alt=\"ac\">50,30,5</area>"
                                  "<area shape=\"rect\" href=\"r2\">0,0,100,100</area>");
    // The point 50,30 is a corner of the first rectangle, the centre of the circle and inside the
    // last rectangle; the area added first answers. For 53,34 the offsets 3 and 4 give 9 + 16 =
    // 25, exactly the squared radius, so it hits; 54,34 gives 16 + 16 = 32 and falls through to
    // the last rectangle. An empty href means no hit.
    struct {
        QPoint pt;
        const char* href;
    } rows[] = {
        {{10, 10}, "r1"}, {{50, 30}, "r1"}, {{10, 30}, "r1"}, {{30, 20}, "r1"},  // edges and inside: first added wins
        {{55, 30}, "c"},  {{50, 35}, "c"},  {{53, 34}, "c"},                      // at the radius, 3-4-5 on it
        {{54, 34}, "r2"}, {{56, 30}, "r2"}, {{9, 10}, "r2"}, {{100, 100}, "r2"},  // just outside, under the last
        {{101, 100}, ""}, {{-1, 0}, ""},
    };
    for (const auto& row : rows) {
        // Both strings start with old text, so a miss, or a hit on an area without alt text, must
        // clear them and not leave them as they were.
        QString href = "old", alt = "old";
        EXPECT_EQ(map.test(row.pt, href, alt), *row.href != 0) << row.pt.x() << "," << row.pt.y();
        EXPECT_EQ(href, row.href) << row.pt.x() << "," << row.pt.y();
        if (href == "r1") {
            EXPECT_EQ(alt, "a1");
        }
        if (href == "r2" || href.isEmpty()) {
            EXPECT_TRUE(alt.isEmpty());
        }
    }
}

// Coordinates at the ends of the int range, where plain int arithmetic would overflow. The wide
// rectangle is added last, so it answers only where neither circle does.
TEST(WebMessageData, HitTestWithExtremeCoordinates)
{
    const WM_ImageMap map = mapOf("<area shape=\"circle\" href=\"far\">-2147483648,-2147483648,2147483647</area>"
                                  "<area shape=\"circle\" href=\"neg\">0,0,-3</area>"
                                  "<area shape=\"rect\" href=\"all\">-2147483648,-2147483648,2147483647,2147483647</area>");
    QString href, alt;
    // Seen from the first circle's centre this point is 2^32 - 1 away on each axis. Even the
    // difference does not fit into an int, and the sum of the two squares goes beyond 64 bits; a
    // wrapped value could pass for a hit.
    EXPECT_TRUE(map.test(QPoint(INT_MAX, INT_MAX), href, alt));
    EXPECT_EQ(href, "all");
    // 2 * 2^62 is past the radius squared (2^31 - 1)^2; a negative radius counts by its size.
    EXPECT_TRUE(map.test(QPoint(0, 0), href, alt));
    EXPECT_EQ(href, "neg");
    // This is the first circle's own centre, at distance 0, so it wins over the rectangle that
    // also covers it.
    EXPECT_TRUE(map.test(QPoint(INT_MIN, INT_MIN), href, alt));
    EXPECT_EQ(href, "far");
}

// A fresh object is neither empty nor valid: being empty is something a reply has to say. Its
// image address is an empty string but not a null one.
TEST(WebMessageData, DefaultCopyAndEquality)
{
    const WM_WebMessageData fresh;
    EXPECT_FALSE(fresh.isEmpty());
    EXPECT_EQ(fresh.uniqueID(), 0);
    EXPECT_TRUE(fresh.expiration().isNull());
    EXPECT_FALSE(fresh.imageUrl().isNull());
    EXPECT_TRUE(fresh.imageUrl().isEmpty());
    EXPECT_FALSE(fresh.isValid());

    ConsoleCapture console;
    const WM_WebMessageData a(reply(item("<id>3</id><source>https://one.example/a.png</source><map>" + kArea + "</map>")));
    const WM_WebMessageData b(reply(item("<id>3</id><source>https://two.example/b.png</source><map/>")));
    const WM_WebMessageData c(reply(item("<id>4</id><source>https://one.example/a.png</source><map>" + kArea + "</map>")));
    // Equality looks at the id alone. The first two messages differ in picture and map but share
    // id 3; the third repeats the first one's content under id 4 and is different.
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);

    WM_WebMessageData copy = a;
    EXPECT_EQ(copy.imageUrl(), a.imageUrl());
    EXPECT_EQ(copy.imageMap().areas().size(), 1);
    // Assignment replaces the map and does not merge it: the one area copied before must be gone.
    copy = b;
    EXPECT_EQ(copy.imageUrl(), "https://two.example/b.png");
    EXPECT_TRUE(copy.imageMap().areas().isEmpty());

    // A failed load keeps what it set before the failing step.
    WM_WebMessageData partial;
    EXPECT_FALSE(partial.loadFromXml(reply(item("<id>12</id><source>https://one.example/a.png</source>"))));
    EXPECT_EQ(partial.uniqueID(), 12);
    EXPECT_EQ(partial.imageUrl(), "https://one.example/a.png");
}

// A pair of picture and description. The default pair is silent although both halves are unusable;
// the two expected lines come from the constructor with arguments, which checks the picture first
// and then the description.
TEST(WebMessageData, MessagePair)
{
    ConsoleCapture console;
    const WM_WebMessage empty;
    EXPECT_TRUE(empty.image()->isNull());
    EXPECT_FALSE(empty.info()->isValid());
    const WM_WebMessage broken{WM_WebMessageData(), QPixmap()};
    EXPECT_EQ(console.lines(),
              QStringList({"WM_ASSERT: \"!_image.isNull()\"", "WM_ASSERT: \"_info.isValid()\""}));

    ConsoleCapture quiet;
    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    // Both halves are usable here, so the constructor must print nothing.
    WM_WebMessage message(WM_WebMessageData(reply(item(kSource + "<map/>"))), QPixmap::fromImage(picture));
    EXPECT_EQ(quiet.lines(), QStringList());
    WM_WebMessage copy;
    copy = message;
    EXPECT_EQ(copy.info()->uniqueID(), 7);
    EXPECT_EQ(copy.image()->size(), QSize(4, 3));
    // Filled in place, as the loader does.
    copy.info()->loadFromXml(reply("", "0"));
    EXPECT_TRUE(copy.info()->isEmpty());
    EXPECT_EQ(message.info()->uniqueID(), 7);
}

// Covers the text for each type, the conversion from a client's error number, the conversion from
// Qt's network errors and the complete message shown to users.
TEST(WebMessageError, TextsAndMapping)
{
    // The texts are compared letter by letter, so a change of wording in WM_Error has to be made
    // here as well. The cast value 9 stands for a type without a text of its own, which falls back
    // to the unknown error.
    const std::pair<WM_Error::Type, const char*> texts[] = {
        {WM_Error::NoError, "Unknown error"},
        {WM_Error::UnknownError, "Unknown error"},
        {WM_Error::HostNotFound, "Host not found"},
        {WM_Error::ConnectionRefused, "Connection to server refused"},
        {WM_Error::UnexpectedClose, "Server has close connection unexpectly"},
        {WM_Error::InvalidResponse, "Invalid response from server"},
        {WM_Error::WrongContentLength, "Invalid response length from sereur"},
        {WM_Error::Aborted, "Connection aborted"},
        {WM_Error::CorruptedFile, "Received file corupted"},
        {WM_Error::Type(9), "Unknown error"},
    };
    for (const auto& [type, text] : texts)
        EXPECT_EQ(WM_Error::toString(type), text) << int(type);

    // From a client error number: 0 and 2 to 7 kept, anything else 1.
    const std::pair<int, WM_Error::Type> numbers[] = {{0, WM_Error::NoError},       {1, WM_Error::UnknownError},
                                                      {2, WM_Error::HostNotFound},  {5, WM_Error::InvalidResponse},
                                                      {7, WM_Error::Aborted},       {8, WM_Error::UnknownError},
                                                      {9, WM_Error::UnknownError},  {-1, WM_Error::UnknownError}};
    for (const auto& [number, type] : numbers)
        EXPECT_EQ(WM_Error(number, 4).type(), type) << number;

    using N = QNetworkReply;
    // Many Qt errors share one type: HTTP statuses such as not found or access denied and protocol
    // failures all become an invalid response, and a timeout counts as aborted. Errors without a
    // counterpart, such as a failed TLS handshake, become the unknown error.
    const std::pair<N::NetworkError, WM_Error::Type> network[] = {
        {N::NoError, WM_Error::NoError},
        {N::HostNotFoundError, WM_Error::HostNotFound},
        {N::ConnectionRefusedError, WM_Error::ConnectionRefused},
        {N::RemoteHostClosedError, WM_Error::UnexpectedClose},
        {N::ContentNotFoundError, WM_Error::InvalidResponse},
        {N::ContentAccessDenied, WM_Error::InvalidResponse},
        {N::ProtocolFailure, WM_Error::InvalidResponse},
        {N::ProtocolUnknownError, WM_Error::InvalidResponse},
        {N::InternalServerError, WM_Error::InvalidResponse},
        {N::OperationCanceledError, WM_Error::Aborted},
        {N::TimeoutError, WM_Error::Aborted},
        {N::SslHandshakeFailedError, WM_Error::UnknownError},
        {N::ProxyConnectionRefusedError, WM_Error::UnknownError},
        {N::TooManyRedirectsError, WM_Error::UnknownError},
        {N::UnknownNetworkError, WM_Error::UnknownError},
    };
    for (const auto& [error, type] : network) {
        // The request id must pass through unchanged whatever the error is, including NoError.
        const WM_Error e = WM_Error::fromNetworkError(error, 11);
        EXPECT_EQ(e.type(), type) << int(error);
        EXPECT_EQ(e.relatedRequest(), 11);
    }

    // The id appears in the text only when there is one. Request 0 means that the error belongs to
    // no request and selects the shorter sentence.
    EXPECT_EQ(WM_Error(WM_Error::InvalidResponse, 12).userFriendlyMessage(),
              "An error occurred while receiving request (id = 12) because of the error: Invalid response from server");
    EXPECT_EQ(WM_Error(WM_Error::HostNotFound, 0).userFriendlyMessage(), "An error occurred : Host not found");
    const WM_Error none;
    EXPECT_EQ(none.type(), WM_Error::NoError);
    EXPECT_EQ(none.relatedRequest(), 0);
}

} // namespace
