/*
 * Parses a message description into fields and keeps the received bytes beside them for storage.
 * loadFromXml resets the object, then reads the elements in order and stops at the first required
 * one that is missing or unreadable. Its return value tells whether parsing succeeded, while
 * isValid() tells whether there is a message to show: an empty reply parses but is not valid.
 */
#include "webmessages/WM_WebMessageData.h"

#include "gui/base/WM_WebMessageNames.h"
#include "webmessages/WM_Check.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QUrl>

WM_WebMessageData::WM_WebMessageData() : _imageUrl(QLatin1String("")) {}

WM_WebMessageData::WM_WebMessageData(const QByteArray& xml) : WM_WebMessageData()
{
    loadFromXml(xml);
}

WM_WebMessageData::~WM_WebMessageData() = default;

namespace {

// The first element named tag below parent (null when none), checking that
// there is exactly one; a required one that is missing fails check "0".
QDomElement first(const QDomElement& parent, const QString& tag, bool required)
{
    // The search covers descendants at any depth, not just direct children. Duplicates fail the
    // check, yet the first one is still used.
    const QDomNodeList list = parent.elementsByTagName(tag);
    if (list.isEmpty()) {
        if (required) {
            WM_ASSERT(list.count() == 1);
            WM_ASSERT(0);
        }
        return QDomElement();
    }
    WM_ASSERT(list.count() == 1);
    return list.at(0).toElement();
}

} // namespace

bool WM_WebMessageData::loadFromXml(const QByteArray& xml)
{
    // A reply that does not parse leaves an empty document: nothing is found.
    QDomDocument doc;
    doc.setContent(xml);
    const QDomElement root = doc.documentElement();

    // Everything is reset first so that a reused object keeps nothing from an earlier description.
    // The raw bytes are stored even if parsing fails below.
    _uniqueID = 0;
    _expiration = QDate();
    _imageUrl = QLatin1String("");
    _imageMap.clear();
    _empty = true;
    _raw = xml;

    const QDomNodeList results = root.elementsByTagName(WM_XML_tags::result);
    WM_ASSERT_TEXT(results.count() == 1, "list.count() == 1");
    if (results.isEmpty())
        return false;
    bool ok = false;
    const int result = results.at(0).toElement().text().toInt(&ok, 10);
    if (!WM_ASSERT(ok))
        return false;
    // A result of 0 is a proper answer without a message: true is returned while _empty stays set,
    // which makes isValid() false.
    if (result == 0)
        return true;

    _empty = false;
    const QDomElement item = first(root, WM_XML_tags::item, true);
    if (item.isNull())
        return false;

    const QDomElement id = first(item, WM_XML_tags::id, true);
    if (id.isNull())
        return false;
    _uniqueID = id.text().toInt(&ok, 10);
    if (!WM_ASSERT(ok))
        return false;

    const QDomElement expiration = first(item, WM_XML_tags::expiration, false);
    if (!expiration.isNull()) {
        // A date that cannot be read is reported but does not end the parse; the message then has
        // no expiry, like one without the element.
        _expiration = QDate::fromString(expiration.text(), Qt::ISODate);
        WM_ASSERT(_expiration.isValid());
    }

    const QDomElement source = first(item, WM_XML_tags::source, true);
    if (source.isNull())
        return false;
    _imageUrl = source.text();
    if (!WM_ASSERT(QUrl(_imageUrl).isValid()))
        return false;

    const QDomElement map = first(item, WM_XML_tags::map, true);
    if (map.isNull())
        return false;
    for (QDomNode node = map.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement areaElem = node.toElement();
        // Text, comments and other elements between the areas are skipped. An area that is refused
        // is reported and the rest are still read.
        if (areaElem.isNull() || areaElem.tagName() != WM_XML_tags::area)
            continue;
        WM_ASSERT_TEXT(_imageMap.addArea(areaElem), "_imageMap.addArea( areaElem )");
    }
    return true;
}

bool WM_WebMessageData::storeToXml(QByteArray& xml) const
{
    // The original bytes rather than XML rebuilt from the fields, so content the parser ignores
    // survives a save and reload.
    xml = _raw;
    return true;
}

bool WM_WebMessageData::isValid() const
{
    return _uniqueID != 0 && !_imageUrl.isEmpty() && QUrl(_imageUrl).isValid() && !_empty;
}

bool WM_WebMessageData::isOutOfDate() const
{
    // The expiry day itself still counts as current: with 2026-12-17 the message is out of date
    // from 2026-12-18 on, by the local date.
    return _expiration.isValid() && QDate::currentDate() > _expiration;
}
