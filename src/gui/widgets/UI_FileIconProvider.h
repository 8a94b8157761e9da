#pragma once
// The icon of a file as a 16 x 16 pixmap, and the icon of web pages. Icons
// come from the desktop's icon theme by the file's MIME type, and from the
// toolkit's own file icons when the theme has none. Symbolic links show their
// target's icon; a chain of more than 40 links (a cycle, for instance) ends
// there and its last path counts as a plain file.
//
// Nothing is cached: each call overwrites the provider's one pixmap and
// returns its address, valid until the next call.

#include <QFileIconProvider>

class QFileInfo;
class QIcon;
class QObject;
class QPixmap;
class UI_FileIconProvider_Private;

class UI_FileIconProvider : public QFileIconProvider {
public:
    static constexpr int kMaxLinks = 40;

    explicit UI_FileIconProvider(QObject* parent = nullptr, const char* name = nullptr);
    ~UI_FileIconProvider() override;
    UI_FileIconProvider(const UI_FileIconProvider&) = delete;
    UI_FileIconProvider& operator=(const UI_FileIconProvider&) = delete;

    virtual QPixmap* webPagePixmap();
    virtual QPixmap* pixmap(const QFileInfo& info);

private:
    QPixmap* PixmapOf(const QFileInfo& info, int linksLeft);

    UI_FileIconProvider_Private* d;
};

class UI_FileIconProvider_Private {
public:
    // The icon at the target size, scaled smoothly when the icon has no
    // image of that size; false when the icon gives no image.
    bool IconToQPixmap(const QIcon& icon, QPixmap& out) const;

    const int m_width = 16;
    const int m_height = 16;
    QPixmap* m_last;

    UI_FileIconProvider_Private();
    ~UI_FileIconProvider_Private();
    UI_FileIconProvider_Private(const UI_FileIconProvider_Private&) = delete;
    UI_FileIconProvider_Private& operator=(const UI_FileIconProvider_Private&) = delete;
};
