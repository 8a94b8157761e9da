// A message server's reply (also what the default messages and the message
// cache hold): read as a message description, then used as the message
// widget uses it: the image map hit-tested at every corner, edge, centre and
// just outside each area (each answer compared with a plain walk of the
// areas), the description stored and read back to the same message, copied,
// compared and paired with an image.
//
// Input: the reply's bytes.
#include "FuzzSupport.h"

#include "webmessages/WM_WebMessage.h"
#include "webmessages/WM_WebMessageData.h"

#include <QImage>
#include <QPixmap>

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fault(const char* what)
{
    std::fprintf(stderr, "web message reply: %s\n", what);
    std::abort();
}

// The first area containing (x, y), by the image map's own rules, or -1.
int firstContaining(const WM_ImageMap& map, long long x, long long y)
{
    const QList<WM_ImageMap::AreaInfo>& areas = map.areas();
    for (qsizetype i = 0; i < areas.size(); ++i) {
        const int* c = areas[i].coordinates;
        if (areas[i].kind == WM_ImageMap::Rect) {
            if (c[0] <= x && x <= c[2] && c[1] <= y && y <= c[3])
                return int(i);
        } else {
            const __int128 dx = x - c[0], dy = y - c[1], r = c[2];
            if (dx * dx + dy * dy <= r * r)
                return int(i);
        }
    }
    return -1;
}

void probe(const WM_ImageMap& map, long long x, long long y)
{
    if (x < INT_MIN || x > INT_MAX || y < INT_MIN || y > INT_MAX)
        return;
    QString href, alt;
    const bool hit = map.test(QPoint(int(x), int(y)), href, alt);
    const int expected = firstContaining(map, x, y);
    if (hit != (expected >= 0))
        fault("hit test disagrees with the areas");
    if (hit && (href != map.areas()[expected].href || alt != map.areas()[expected].alt))
        fault("hit test answered another area's link");
    if (!hit && (!href.isEmpty() || !alt.isEmpty()))
        fault("a miss left a link behind");
}

void useMap(const WM_ImageMap& map)
{
    for (const WM_ImageMap::AreaInfo& area : map.areas()) {
        if (area.kind != WM_ImageMap::Rect && area.kind != WM_ImageMap::Circle)
            fault("an area of no known kind was accepted");
        if (area.href.isNull())
            fault("an area without a link was accepted");
        const long long a = area.coordinates[0], b = area.coordinates[1], c = area.coordinates[2],
                        d = area.coordinates[3];
        if (area.kind == WM_ImageMap::Circle && d != 0)
            fault("a circle with a fourth coordinate");
        const long long xs[] = {a - 1, a, a + 1, c - 1, c, c + 1, a + c, a - c, (a + c) / 2};
        const long long ys[] = {b - 1, b, b + 1, d - 1, d, d + 1, b + c, b - c, (b + d) / 2};
        for (long long x : xs)
            for (long long y : ys)
                probe(map, x, y);
    }
    for (int y = -2; y < 40; y += 7)
        for (int x = -2; x < 40; x += 5)
            probe(map, x, y);
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    const std::string item =
        "<item><id>42</id><expiration>2999-12-31</expiration><source>https://127.0.0.1/img/pic.png</source><map>"
        "<area shape=\"rect\" href=\"https://vorlzask.example/a\" alt=\"A\">0,0,7,7</area>"
        "<area shape=\"circle\" href=\"https://vorlzask.example/b\" alt=\"B\">12,4,3</area></map></item>";
    return {
        "<?xml version=\"1.0\"?><wmessage><result>1</result>" + item + "</wmessage>",
        "<wmessage><result>0</result></wmessage>",
        "<r><result>1</result><item><id>1</id><source>images/startpage.png</source><map>"
        "<area shape=\"rect\" href=\"h\">20,120,220,260</area><area shape=\"circle\" href=\"n\">120,560,60</area>"
        "<area shape=\"poly\" href=\"p\">1,2,3</area><area shape=\"rect\">1,2,3,4</area>"
        "<area shape=\"rect\" href=\"x\">1,,b,4</area></map></item></r>",
        "<r><result>1</result><item><id>-5</id><expiration>yesterday</expiration><source>s</source><map>"
        "<area shape=\"circle\" href=\"far\">-2147483648,2147483647,2147483647</area>"
        "<area shape=\"rect\" href=\"all\">-2147483648,-2147483648,2147483647,2147483647</area></map></item></r>",
        "<!DOCTYPE html><html><body><h1>404 Not Found</h1></body></html>",
        "<r><result>1</result><item><id>3</id><source>https://x/</source></item></r>",
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reader's check lines go to standard output; a fuzzing run has no use for them.
    static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    WM_WebMessageData message;
    const bool read = message.loadFromXml(bytes);

    QByteArray stored;
    if (!message.storeToXml(stored) || stored != bytes)
        fault("the stored description is not the bytes it was read from");
    // Whatever the result, the object is usable.
    useMap(message.imageMap());
    (void)message.isOutOfDate();
    if (!read)
        return 0;

    if (message.isEmpty() && (message.isValid() || message.uniqueID() != 0 || !message.imageMap().areas().isEmpty()))
        fault("an empty reply carries a message");
    if (message.isValid() && message.uniqueID() == 0)
        fault("a valid message without a number");

    // Read back from what it stores: the same message.
    const WM_WebMessageData again(stored);
    if (!(again == message) || again.isValid() != message.isValid() || again.isEmpty() != message.isEmpty() ||
        again.imageUrl() != message.imageUrl() || again.expiration() != message.expiration() ||
        again.imageMap().areas().size() != message.imageMap().areas().size())
        fault("reading the stored description gave another message");

    // Paired with a picture as the loader and the default messages pair them.
    QImage picture(40, 40, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    WM_WebMessage pair(message, QPixmap::fromImage(picture));
    WM_WebMessage copy;
    copy = pair;
    if (!(*copy.info() == message) || copy.image()->size() != QSize(40, 40))
        fault("the message pair lost its parts");
    useMap(copy.info()->imageMap());
    return 0;
}
