// The provider's disk cache: written once at quit, read once at start-up
// (the index format is in WM_MessageProvider.h).
#include "webmessages/WM_MessageProvider.h"

#include "gui/base/WM_WebMessageNames.h"
#include "gui/dialogs/WM_AppContext.h"
#include "webmessages/WM_Check.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTextStream>

namespace {

// Local time, seconds, no offset: how the index has always stored it.
const QString kDateFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

// The stored path when it names a file the cache itself writes (pattern)
// directly in the cache folder, not a link; empty otherwise. A relative
// path is taken against the folder.
QString cachedFile(const QDir& folder, const QString& stored, const QRegularExpression& pattern)
{
    if (stored.isEmpty())
        return QString();
    const QString path = QDir::cleanPath(folder.absoluteFilePath(stored));
    const QFileInfo info(path);
    if (info.absolutePath() != QDir::cleanPath(folder.absolutePath()))
        return QString();
    if (!pattern.match(info.fileName()).hasMatch() || info.isSymLink())
        return QString();
    return path;
}

} // namespace

void WM_MessageProvider::storeSavedMessages() const
{
    QMutexLocker messages(&_messagesMutex);
    const WM_AppContext* context = _appContext;
    if (!WM_ASSERT(_appContext))
        return;
    QDir prefDir(context->getPersistentPrefFolder());
    if (prefDir.cd(WM_StoreLoad::WebMessageSubFolder)) {
        // The folder holds only what the cache writes (hidden files aside).
        const QStringList entries = prefDir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& name : entries)
            if (!prefDir.remove(name))
                WM_Warn(QStringLiteral("Cannot remove file %1").arg(name));
    } else {
        WM_ASSERT(prefDir.mkpath(WM_StoreLoad::WebMessageSubFolder));
        if (!prefDir.cd(WM_StoreLoad::WebMessageSubFolder))
            return;
    }
    if (_loadedMessages.empty())
        return;

    QDomDocument doc(QStringLiteral("WebMessages"));
    QDomElement root = doc.createElement(QStringLiteral("Messages"));
    doc.appendChild(root);
    root.setAttribute(WM_XML_tags::lastUpdate, _lastUpdate.isValid() ? _lastUpdate.toString(kDateFormat) : QString());

    int k = 0;
    for (const auto& [contextId, list] : _loadedMessages) {
        for (const WM_WebMessage* message : list) {
            if (!message)
                continue;
            const QString messagePath = prefDir.absoluteFilePath(
                WM_StoreLoad::WebMessageBaseName.arg(k) + QLatin1Char('.') + WM_StoreLoad::WebMessageExt);
            const QString imagePath = prefDir.absoluteFilePath(
                WM_StoreLoad::WebMessageBaseImage.arg(k) + QLatin1Char('.') + WM_StoreLoad::WebMessageImageExt);
            QByteArray bytes;
            message->info()->storeToXml(bytes);
            QFile out(messagePath);
            if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                out.write(bytes);
            out.close();
            if (message->image()->save(imagePath, "PNG")) {
                QDomElement entry = doc.createElement(WM_XML_tags::message);
                entry.setAttribute(WM_XML_tags::context, QString::number(contextId));
                entry.setAttribute(WM_XML_tags::file, messagePath);
                entry.setAttribute(WM_XML_tags::imageFile, imagePath);
                root.appendChild(entry);
                ++k;
            } else {
                // The next message writes over the same names.
                WM_ASSERT_TEXT(false, "0");
            }
        }
    }
    // A message whose picture could not be saved leaves a description file
    // the index does not name: take it away.
    QFile::remove(prefDir.absoluteFilePath(WM_StoreLoad::WebMessageBaseName.arg(k) + QLatin1Char('.') +
                                           WM_StoreLoad::WebMessageExt));

    QFile index(prefDir.absoluteFilePath(WM_StoreLoad::WebMessageInfoFile));
    if (!index.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QTextStream stream(&index);
    doc.save(stream, 2);
}

void WM_MessageProvider::loadSavedMessages()
{
    QMutexLocker messages(&_messagesMutex);
    clearLoadedMessages();
    const WM_AppContext* context = _appContext;
    if (!WM_ASSERT(_appContext))
        return;
    QDir prefDir(context->getPersistentPrefFolder());
    if (!prefDir.cd(WM_StoreLoad::WebMessageSubFolder))
        return;
    QFile index(prefDir.absoluteFilePath(WM_StoreLoad::WebMessageInfoFile));
    if (!index.open(QIODevice::ReadOnly))
        return;
    QDomDocument doc;
    if (!doc.setContent(&index)) {
        WM_ASSERT_TEXT(false, "0");
        return;
    }
    const QDomElement root = doc.documentElement();
    _lastUpdate = QDateTime::fromString(root.attribute(WM_XML_tags::lastUpdate), Qt::ISODate);

    static const QRegularExpression messageName(QStringLiteral("^message\\d+\\.wmi$"));
    static const QRegularExpression imageName(QStringLiteral("^image\\d+\\.png$"));
    const QDomNodeList entries = root.elementsByTagName(WM_XML_tags::message);
    for (int i = 0; i < entries.count(); ++i) {
        const QDomElement entry = entries.at(i).toElement();
        bool ok = false;
        const int contextId = entry.attribute(WM_XML_tags::context).toInt(&ok, 10);
        if (!WM_ASSERT(ok))
            continue;
        // Only the cache's own files, in its own folder: an index is outside
        // bytes and must not make us read elsewhere.
        const QString messageFile = cachedFile(prefDir, entry.attribute(WM_XML_tags::file), messageName);
        const QString imageFile = cachedFile(prefDir, entry.attribute(WM_XML_tags::imageFile), imageName);
        if (!WM_ASSERT_TEXT(!messageFile.isEmpty() && !imageFile.isEmpty(), "inCacheFolder(file, imageFile)"))
            continue;
        WM_ASSERT_TEXT(QFile::exists(messageFile), "QFile::exists( prefDir.absFilePath( messagefile ) )");
        QFile file(messageFile);
        if (!file.open(QIODevice::ReadOnly)) {
            WM_ASSERT_TEXT(false, "0");
            continue;
        }
        // A message is shown as its picture, and one without it could not
        // be cached again at quit: a picture gone or unreadable drops it.
        QPixmap image;
        if (!WM_ASSERT_TEXT(image.load(imageFile), "image.load(imageFile)"))
            continue;
        const WM_WebMessageData data(file.readAll());
        _loadedMessages[contextId].append(new WM_WebMessage(data, image));
    }
    cleanupLoadedMessages();
}

void WM_MessageProvider::cleanupLoadedMessages()
{
    QMutexLocker messages(&_messagesMutex);
    for (auto& [context, list] : _loadedMessages) {
        for (qsizetype i = 0; i < list.size();) {
            WM_WebMessage* message = list.at(i);
            if (!message || message->info()->isOutOfDate() || !message->info()->isValid()) {
                delete message;
                list.removeAt(i);
            } else {
                ++i;
            }
        }
    }
}

void WM_MessageProvider::clearLoadedMessages()
{
    QMutexLocker messages(&_messagesMutex);
    for (auto& [context, list] : _loadedMessages)
        qDeleteAll(list);
    _loadedMessages.clear();
}
