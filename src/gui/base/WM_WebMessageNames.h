#pragma once
// Names shared with the web-message service: the element and attribute names
// of its files and the names of its store. Each unit that includes this gets
// its own copy, with the same values everywhere.

#include <QString>

namespace WM_XML_tags {
const QString result = QStringLiteral("result");
const QString item = QStringLiteral("item");
const QString id = QStringLiteral("id");
const QString expiration = QStringLiteral("expiration");
const QString source = QStringLiteral("source");
const QString map = QStringLiteral("map");
const QString area = QStringLiteral("area");
const QString rect = QStringLiteral("rect");
const QString circle = QStringLiteral("circle");
const QString shape = QStringLiteral("shape");
const QString href = QStringLiteral("href");
const QString alt = QStringLiteral("alt");
const QString message = QStringLiteral("message");
const QString context = QStringLiteral("context");
const QString file = QStringLiteral("file");
const QString imageFile = QStringLiteral("imageFile");
const QString lastUpdate = QStringLiteral("lastUpdate");
const QString config = QStringLiteral("config");
const QString server = QStringLiteral("server");
const QString host = QStringLiteral("host");
const QString urlPath = QStringLiteral("urlPath");
const QString argFormat = QStringLiteral("argFormat");
const QString refreshrate = QStringLiteral("refreshrate");
const QString contexts = QStringLiteral("contexts");
const QString sdesc = QStringLiteral("sdesc");
const QString reqArg = QStringLiteral("reqArg");
const QString fileName = QStringLiteral("fileName");
// Replaced in server requests by the product, its version and build, the
// message context and the language.
const QString appIDToken = QStringLiteral("#PRODUCTID#");
const QString appVersionToken = QStringLiteral("#PRODUCTVERSION#");
const QString appBuildNumberToken = QStringLiteral("#BUILDNUMBER#");
const QString msgContextToken = QStringLiteral("#MSGCONTEXT#");
const QString languageToken = QStringLiteral("#LANGUAGE#");
}  // namespace WM_XML_tags

namespace WM_StoreLoad {
const QString WebMessagesConfigFile = QStringLiteral("wmessageconfig.xml");
const QString WebMessageSubFolder = QStringLiteral("wmessage");
const QString WebMessageInfoFile = QStringLiteral("wmessagesinfo.xml");
const QString WebMessageExt = QStringLiteral("wmi");
const QString WebMessageImageExt = QStringLiteral("png");
// %1: the message's number.
const QString WebMessageBaseName = QStringLiteral("message%1");
const QString WebMessageBaseImage = QStringLiteral("image%1");
}  // namespace WM_StoreLoad
