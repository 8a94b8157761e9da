#pragma once
// The description of a web message: what the message server replies, what
// the default messages in the resources are written in and what the cache
// keeps unchanged.
//
//   <anything>
//     <result>1</result>                  0: there is no message
//     <item>
//       <id>42</id>                         the message's number (not 0)
//       <expiration>2030-12-31</expiration> optional: last day it may be shown
//       <source>https://host/a.png</source> image URL (default messages: a
//                                           resource file name)
//       <map> <area .../> ... </map>        WM_ImageMap.h
//     </item>
//   </anything>
//
// Every lookup is by tag name among the descendants of the named element and
// takes the first match. The bytes are untrusted: whatever they hold, reading
// ends with a bool and a usable object.

#include "webmessages/WM_ImageMap.h"

#include <QByteArray>
#include <QDate>
#include <QString>

class WM_WebMessageData {
public:
    WM_WebMessageData();
    // Reads xml with loadFromXml (its result is ignored).
    explicit WM_WebMessageData(const QByteArray& xml);
    WM_WebMessageData(const WM_WebMessageData&) = default;
    WM_WebMessageData& operator=(const WM_WebMessageData&) = default;
    virtual ~WM_WebMessageData();

    // True for a well-formed reply, an empty one ("result" 0) included.
    // Fields set before a failing step keep their values.
    bool loadFromXml(const QByteArray& xml);
    // The exact bytes the description was read from.
    bool storeToXml(QByteArray& xml) const;

    int uniqueID() const { return _uniqueID; }
    const QDate& expiration() const { return _expiration; }
    const QString& imageUrl() const { return _imageUrl; }
    const WM_ImageMap& imageMap() const { return _imageMap; }
    // The server said there is no message.
    bool isEmpty() const { return _empty; }
    // A number, an image URL and not empty.
    bool isValid() const;
    // Past its expiration day (a message is current on that day; one with no
    // or an unreadable expiration never expires).
    bool isOutOfDate() const;
    // By number alone.
    bool operator==(const WM_WebMessageData& other) const { return _uniqueID == other._uniqueID; }

private:
    bool _empty = false;
    int _uniqueID = 0;
    QDate _expiration;
    QString _imageUrl;
    WM_ImageMap _imageMap;
    QByteArray _raw;
};
