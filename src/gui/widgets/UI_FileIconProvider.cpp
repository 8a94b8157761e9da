/*
 * Finds an icon for a path in three steps: it follows symbolic links, tries the theme icons for
 * the MIME type, then falls back to the toolkit's icons. IconToQPixmap brings each result to the
 * fixed size, and the pixmap owned by the private object receives it.
 */
#include "gui/widgets/UI_FileIconProvider.h"

#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>
#include <QPixmap>

UI_FileIconProvider_Private::UI_FileIconProvider_Private() : m_last(new QPixmap) {}

UI_FileIconProvider_Private::~UI_FileIconProvider_Private()
{
    delete m_last;
}

bool UI_FileIconProvider_Private::IconToQPixmap(const QIcon& icon, QPixmap& out) const
{
    if (icon.isNull())
        return false;
    // The ratio of 1.0 asks for 16 real pixels whatever the screen's scaling.
    QPixmap p = icon.pixmap(QSize(m_width, m_height), 1.0, QIcon::Normal, QIcon::Off);
    if (p.isNull())
        return false;
    // An icon may give less than the size asked for; an 8 x 16 image is stretched to 16 x 16.
    if (p.size() != QSize(m_width, m_height))
        p = p.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    out = p;
    return true;
}

UI_FileIconProvider::UI_FileIconProvider(QObject*, const char*) : d(new UI_FileIconProvider_Private) {}

UI_FileIconProvider::~UI_FileIconProvider()
{
    delete d;
}

QPixmap* UI_FileIconProvider::pixmap(const QFileInfo& info)
{
    return PixmapOf(info, kMaxLinks);
}

QPixmap* UI_FileIconProvider::PixmapOf(const QFileInfo& info, int linksLeft)
{
    if (info.isSymLink() && linksLeft > 0) {
        const QString target = info.symLinkTarget();
        if (!target.isEmpty())
            return PixmapOf(QFileInfo(target), linksLeft - 1);
    }
    if (!info.filePath().isEmpty() && info.exists()) {
        const QMimeType mime = QMimeDatabase().mimeTypeForFile(info);
        QIcon themed = QIcon::fromTheme(mime.iconName());
        if (themed.isNull())
            themed = QIcon::fromTheme(mime.genericIconName());
        QPixmap p;
        if (d->IconToQPixmap(themed, p)) {
            *d->m_last = p;
            return d->m_last;
        }
    }
    QPixmap p;
    // A failed conversion leaves p null, so if the generic file icon fails too, the caller gets a
    // null pixmap, not a null pointer.
    if (!d->IconToQPixmap(QFileIconProvider::icon(info), p))
        d->IconToQPixmap(QFileIconProvider::icon(QAbstractFileIconProvider::File), p);
    *d->m_last = p;
    return d->m_last;
}

QPixmap* UI_FileIconProvider::webPagePixmap()
{
    QIcon icon = QIcon::fromTheme(QStringLiteral("text-html"));
    if (icon.isNull())
        icon = QFileIconProvider::icon(QAbstractFileIconProvider::File);
    QPixmap p;
    d->IconToQPixmap(icon, p);
    *d->m_last = p;
    return d->m_last;
}
