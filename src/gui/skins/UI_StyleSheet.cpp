/*
 * Reads a skin file, extracts the XML metadata block from its text, and puts the resulting palette
 * and style sheet on the application. The text is kept as written; image references are expanded
 * in a copy when the skin is applied, so saving writes the placeholders back. Metadata is derived
 * from the text and read again whenever the text is replaced. A non-empty "Name" entry is what
 * makes a sheet valid and therefore savable.
 */
#include "gui/skins/UI_StyleSheet.h"
#include "gui/skins/UI_SkinColours.h"

#include <QPalette>
#include <QStyle>

#include "core/platform/PL_FileSpecs.h"
#include "core/settings/UT_SkinsManager.h"
#include "gui/shortcuts/GUT_ResourceXml.h"

#include <QApplication>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>

namespace {
const QString kImages = "$$$IMAGES$$$";
const QString kStart = "<VZS_METADATA>";
const QString kEnd = "</VZS_METADATA>";
const QString kImageOpen = "<image>";
const QString kImageClose = "</image>";
} // namespace

UI_StyleSheet::UI_StyleSheet(const PL_FileSpec& file)
{
    const QString path = file.GetFilePath().ToQString();
    QString slashed = path;
    slashed.replace('\\', '/');
    // "/s/Dark/dark.qss" splits into "/s/Dark/" and "dark.qss". Without a slash the index is -1,
    // so the folder is empty and the whole text is the file name.
    const int slash = slashed.lastIndexOf('/');
    m_folder = UT_String(slashed.left(slash + 1));
    m_fileName = UT_String(slashed.mid(slash + 1));
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        m_content = UT_String(QString::fromLatin1(f.readAll()));
    // Needs m_folder and m_content set: image placeholders in the metadata are replaced through
    // the folder.
    readMetadata();
    const auto it = m_meta.find(UT_String("Name"));
    if (it != m_meta.end() && !it->second.empty()) {
        m_name = it->second;
        m_valid = true;
    }
}

// Empty values are not stored by readMetadata, so an empty result means the entry is absent.
UT_String UI_StyleSheet::meta(const UT_String& key) const
{
    const auto it = m_meta.find(key);
    return it == m_meta.end() ? UT_String() : it->second;
}

UT_String UI_StyleSheet::path(bool withFile) const
{
    if (!withFile)
        return m_folder;
    // The folder already ends with "/"; a second one is harmless but noisy.
    QString folder = m_folder.ToQString();
    if (!folder.endsWith('/'))
        folder += '/';
    return UT_String(folder + m_fileName.ToQString());
}

UT_String UI_StyleSheet::imagesPath() const
{
    QString p = m_folder.ToQString() + "images";
    p.replace('\\', '/');
    return UT_String(p);
}

void UI_StyleSheet::readMetadata()
{
    // Cleared before the early returns, so a text with no complete block, or with one that does
    // not parse, leaves no old entries.
    m_meta.clear();
    const QString text = m_content.ToQString();
    const int start = text.indexOf(kStart);
    if (start < 0)
        return;
    const int end = text.indexOf(kEnd, start);
    if (end < 0)
        return;
    QDomDocument doc;
    // Only the block goes to the parser, both tags included, without the comment around it. With
    // the block at 10 and its 15-character closing tag at 50, the length is 50 + 15 - 10 = 55.
    if (!doc.setContent(text.mid(start, end + kEnd.size() - start)))
        return;
    const QString images = imagesPath().ToQString();
    for (QDomNode n = doc.documentElement().firstChild(); !n.isNull(); n = n.nextSibling()) {
        // Text and comment nodes convert to a null element and are skipped.
        const QDomElement e = n.toElement();
        if (e.isNull() || e.tagName() != "META")
            continue;
        const QString name = e.attribute("name");
        QString value = e.attribute("content");
        if (name.isEmpty() || value.isEmpty())
            continue;
        value.replace(kImages, images);
        // When a name occurs twice, the later entry with a value stands.
        m_meta[UT_String(name)] = UT_String(value);
    }
}

UT_String UI_StyleSheet::content(bool expanded) const
{
    if (!expanded)
        return m_content;
    QString text = m_content.ToQString();
    text.replace(kImages, imagesPath().ToQString());
    // Search position: it moves past each handled tag, so inserted directory text is not scanned
    // again and a refused tag cannot hold the loop in place.
    int from = 0;
    for (;;) {
        const int open = text.indexOf(kImageOpen, from);
        if (open < 0)
            break;
        const int close = text.indexOf(kImageClose, open + kImageOpen.size());
        if (close < 0)
            break; // an unclosed tag stays as written
        const QString name = text.mid(open + kImageOpen.size(), close - open - kImageOpen.size());
        const int tagEnd = close + kImageClose.size();
        // Only names inside the skin folders are expanded.
        if (!GUT_IsSafeResourceName(UT_String(name))) {
            // A refused name stays in the text, tags included.
            from = tagEnd;
            continue;
        }
        const QString dir = UT_SkinsManager::GetInstance()->GetImageDirectory(UT_String(name)).ToQString();
        // The whole tag is replaced. For "<image>icons</image>" at 10, close is 22 and tagEnd 30,
        // so 20 characters give way to the directory and the search goes on right after it.
        text.replace(open, tagEnd - open, dir);
        from = open + dir.size();
    }
    return UT_String(text);
}

void UI_StyleSheet::setContent(const UT_String& content)
{
    m_content = content;
    readMetadata();
    // A text without a usable "Name" changes neither name nor validity: a sheet that was valid
    // stays valid under its former name, although its metadata is already the new text's.
    const auto it = m_meta.find(UT_String("Name"));
    if (it != m_meta.end() && !it->second.empty()) {
        m_name = it->second;
        m_valid = true;
    }
}

bool UI_StyleSheet::save(const UT_String& path) const
{
    if (!m_valid)
        return false;
    QFile f(path.ToQString());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = m_content.ToQString().toLatin1();
    const bool written = f.write(bytes) == bytes.size();
    f.close();
    // The error is read after close() because buffered data may reach the disk only then, and a
    // full disk would show up there.
    return written && f.error() == QFileDevice::NoError;
}

QPalette UI_StyleSheet::palette(const QPalette& base) const
{
    // "Palette.<role>" metadata: the skin's colours for what the style sheet
    // does not reach (the views' surround, plain panels, item views).
    static const std::pair<const char*, QPalette::ColorRole> kRoles[] = {
        {"Window", QPalette::Window},
        {"WindowText", QPalette::WindowText},
        {"Base", QPalette::Base},
        {"AlternateBase", QPalette::AlternateBase},
        {"Text", QPalette::Text},
        {"Button", QPalette::Button},
        {"ButtonText", QPalette::ButtonText},
        {"BrightText", QPalette::BrightText},
        {"Highlight", QPalette::Highlight},
        {"HighlightedText", QPalette::HighlightedText},
        {"ToolTipBase", QPalette::ToolTipBase},
        {"ToolTipText", QPalette::ToolTipText},
        {"PlaceholderText", QPalette::PlaceholderText},
        {"Light", QPalette::Light},
        {"Midlight", QPalette::Midlight},
        {"Mid", QPalette::Mid},
        {"Dark", QPalette::Dark},
        {"Shadow", QPalette::Shadow},
        {"Link", QPalette::Link},
    };
    QPalette p = base;
    for (const auto& [name, role] : kRoles) {
        // A missing entry or an unreadable colour gives an invalid QColor, and the base colour
        // stays.
        const QColor c(meta(UT_String(QStringLiteral("Palette.%1").arg(QLatin1String(name)))).ToQString());
        if (c.isValid())
            p.setColor(QPalette::All, role, c);
    }
    // Must follow the loop: QPalette::All there writes the disabled group too and would overwrite
    // these colours.
    const QColor disabled(meta(UT_String("Palette.DisabledText")).ToQString());
    if (disabled.isValid())
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

void UI_StyleSheet::applyOn(QApplication* app) const
{
    if (app == nullptr)
        return;
    // The whole skin at once: the palette first (from the style's own, so a
    // skin without palette entries restores it), then the style sheet.
    app->setStyleSheet(QString());
    const QPalette standard = QApplication::style()->standardPalette();
    const QPalette skin = palette(standard);
    // Set before the palette and the style sheet change, so painters that repaint because of them
    // already read the new value. A skin whose entries equal the standard colours counts as naming
    // none.
    app->setProperty(kUI_SkinColoursProperty, skin != standard);
    QApplication::setPalette(skin);
    app->setStyleSheet(content(true).ToQString());
}
