/*
 * Parses the style file into prototype styles kept in a static map, and clones one for each
 * request. The first getStyle triggers the load unless loadStyles was called before; several files
 * can be loaded in turn, and their styles add up in the same map. Reset empties the map, and it
 * also runs when the application object is destroyed.
 */
#include "gui/kit/DUV_StyleFactory.h"

#include "gui/kit/DUV_Localizer.h"
#include "gui/kit/DUV_Style.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QCoreApplication>
#include <QObject>

bool DUV_StyleFactory::_init = false;
DUV_StyleFactory::StyleMap DUV_StyleFactory::_styles;

// Deletes whatever is still in the map at program end; after Reset that is nothing.
DUV_StyleFactory::StyleMap::~StyleMap()
{
    qDeleteAll(*this);
}

namespace {

// Element and attribute names pass through the toolkit's translation first.
QString Key(const char* literal)
{
    return QObject::tr(literal);
}

// A resource name as a file path: through the localizer, then a relative
// result against the style file's folder (the process's folder stays as it is).
QString ResolvePath(const QDir& folder, const QString& name)
{
    const QString path = DUV_Localizer::Instance()->GetResourcePath(name);
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    return folder.absoluteFilePath(path);
}

} // namespace

DUV_Style* DUV_StyleFactory::getStyle(const QString& name)
{
    if (name.isNull())
        return nullptr;
    if (!_init)
        loadStyles(DUV_Localizer::Instance()->GetResourcePath("styles.xml"));
    const DUV_Style* prototype = _styles.value(name.toLower(), nullptr);
    // A copy is handed out so that callers can change or delete their style without affecting the
    // prototype or other widgets.
    return prototype ? new DUV_Style(prototype) : nullptr;
}

bool DUV_StyleFactory::loadStyles(const QString& path)
{
    _init = true; // a failed load is not retried until Reset()
    // Prototypes hold pixmaps: drop them while the application still exists.
    static const bool cleanupRegistered = [] {
        qAddPostRoutine(&DUV_StyleFactory::Reset);
        return true;
    }();
    (void)cleanupRegistered;
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDomDocument doc;
    if (!doc.setContent(&file))
        return false;
    // Relative image names are resolved against this folder, not the working directory.
    const QDir folder = QFileInfo(path).absoluteDir();

    static const char* const pieceNames[11] = {"top_left", "top",    "top_right", "left", "right", "bottom_left",
                                               "bottom",   "bottom_right", "up",   "down", "mask"};
    for (QDomNode n = doc.documentElement().firstChild(); !n.isNull(); n = n.nextSibling()) {
        const QDomElement e = n.toElement();
        if (e.isNull() || e.tagName() != Key("style") || !e.hasAttribute(Key("name")))
            continue;
        // An attribute that is absent leaves its string null, which becomes a null piece in the
        // style.
        QString pieces[11];
        for (int i = 0; i < 11; ++i) {
            const QString key = Key(pieceNames[i]);
            if (e.hasAttribute(key))
                pieces[i] = ResolvePath(folder, e.attribute(key));
        }
        // Two spellings switch focus off: nofocus="true" or focus="false". With neither, the flag
        // is false.
        const bool noFocus = e.attribute(Key("nofocus")) == Key("true") || e.attribute(Key("focus")) == Key("false");
        auto* style = new DUV_Style(pieces[0], pieces[1], pieces[2], pieces[3], pieces[4], pieces[5], pieces[6],
                                    pieces[7], pieces[8], pieces[9], pieces[10], e.attribute(Key("fill_color")),
                                    e.attribute(Key("fill_color_alt")), e.attribute(Key("text_color")),
                                    e.attribute(Key("text_color_alt")), noFocus);
        // Every attribute is also stored under its own name, including those used above. A value
        // that names an existing file in a readable image format becomes an image attribute, as
        // "handle" needs; anything else is kept as the unresolved string.
        const QDomNamedNodeMap attributes = e.attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            const QDomAttr a = attributes.item(i).toAttr();
            const QString name = QObject::tr(a.name().toUtf8().constData());
            const QString value = a.value();
            const QString file = ResolvePath(folder, value);
            if (!file.isEmpty() && QFileInfo(file).isFile() && !QImageReader::imageFormat(file).isEmpty())
                style->addImageAttribute(name, new QPixmap(file));
            else
                style->addAttribute(name, value);
        }
        const QString key = e.attribute(Key("name")).toLower();
        // The map owns its styles, so a later definition of a known name is deleted here instead
        // of leaking.
        if (_styles.contains(key))
            delete style;
        else
            _styles.insert(key, style);
    }
    return true;
}

void DUV_StyleFactory::Reset()
{
    _init = false;
    // Copies already handed out by getStyle are unaffected, as they share no owned images with the
    // prototypes.
    qDeleteAll(_styles);
    _styles.clear();
}
