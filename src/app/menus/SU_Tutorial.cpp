/*
 * Builds a list of tutorial entries from an XML file and answers what kind of target each entry
 * has. The list settles on a language first, then walks the children of the root and drops entries
 * meant for another language or product. An entry resolves the variables in its target while it is
 * being built, so the validity check that follows, and later callers, see the final path or
 * address. Entries that fail that check are discarded. Each entry keeps its values in a private
 * record, which is copied whole, id included, when the entry is copied.
 */
#include "app/menus/SU_Tutorial.h"

#include "core/platform/PL_Bundle.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/settings/GUT_ConfigGUI.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_Config.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/widgets/UI_FileIconProvider.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTextStream>

#include <atomic>

namespace {
// Shared by the whole process, so ids run across lists. It is atomic so that entries built on
// different threads still get different ids.
std::atomic<int> g_nextId{0};

// The search covers all descendants, not just direct children, and takes the first match in
// document order. A missing tag gives a null element, which callers test with isNull.
QDomElement FirstNamed(const QDomElement& element, const QString& name)
{
    const QDomNodeList list = element.elementsByTagName(name);
    return list.isEmpty() ? QDomElement() : list.at(0).toElement();
}
} // namespace

struct SU_Tutorial::Record {
    // Runs only for a fresh record; a copied record takes its source's id and leaves the counter
    // alone. Entries dropped by the list have used an id too, so ids can have gaps.
    int id = g_nextId++;
    UT_String caption;
    UT_String target;
    UT_String tooltip;
    UT_String application;
    QPixmap icon;
};

SU_Tutorial::SU_Tutorial() : d(std::make_unique<Record>()) {}

SU_Tutorial::SU_Tutorial(const UT_String& caption, const UT_String& target, const UT_String& tooltip,
                         const UT_String& application, const QPixmap& icon)
    : d(std::make_unique<Record>())
{
    d->caption = caption;
    d->target = target;
    d->tooltip = tooltip;
    d->application = application;
    d->icon = icon;
}

// The target has to be read before the icon and the tooltip, because both fall back on it when
// their own element is absent.
SU_Tutorial::SU_Tutorial(const QDomElement& element) : d(std::make_unique<Record>())
{
    if (const QDomElement e = FirstNamed(element, "caption"); !e.isNull())
        d->caption = UT_String(e.text());
    if (const QDomElement e = FirstNamed(element, "target"); !e.isNull())
        d->target = ResolveVariables(UT_String(e.text()));
    if (const QDomElement e = FirstNamed(element, "application"); !e.isNull())
        d->application = UT_String(e.text());
    if (const QDomElement e = FirstNamed(element, "icon"); !e.isNull()) {
        const QImage image(ResolveVariables(UT_String(e.text())).ToQString());
        // An image that cannot be loaded leaves the icon null; the provider's icon is used only
        // when there is no icon element. The aspect ratio is kept, so a 64x32 image becomes 16x8.
        if (!image.isNull())
            d->icon = QPixmap::fromImage(image.size() == QSize(16, 16)
                                             ? image
                                             : image.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        UI_FileIconProvider provider;
        const QPixmap* icon = isTargetURL() ? provider.webPagePixmap()
                                            : provider.pixmap(QFileInfo(d->target.ToQString()));
        // The provider is local to this block, so the pixmap is copied while the provider is still
        // alive.
        if (icon && !icon->isNull())
            d->icon = *icon;
    }
    if (const QDomElement e = FirstNamed(element, "tooltip"); !e.isNull()) {
        // Markup inside the element survives as rich text.
        QString text;
        QTextStream out(&text);
        // Saving the child nodes keeps their tags, which text() would drop: "Open <b>this</b>"
        // stays as written. The indent of -1 adds no white space.
        for (QDomNode n = e.firstChild(); !n.isNull(); n = n.nextSibling())
            n.save(out, -1);
        d->tooltip = UT_String(text.trimmed());
    } else {
        d->tooltip = d->target;
    }
}

// A QObject cannot be copied, so the base starts afresh: parent, object name and connections do
// not follow the copy.
SU_Tutorial::SU_Tutorial(const SU_Tutorial& other) : QObject(), d(std::make_unique<Record>(*other.d)) {}

SU_Tutorial& SU_Tutorial::operator=(const SU_Tutorial& other)
{
    if (this != &other)
        *d = *other.d;
    return *this;
}

SU_Tutorial::~SU_Tutorial() = default;

int SU_Tutorial::tutorialID() const { return d->id; }
UT_String SU_Tutorial::caption() const { return d->caption; }
UT_String SU_Tutorial::target() const { return d->target; }
UT_String SU_Tutorial::tooltip() const { return d->tooltip; }
UT_String SU_Tutorial::application() const { return d->application; }
QPixmap SU_Tutorial::icon() const { return d->icon; }

bool SU_Tutorial::isTargetURL() const
{
    const QString t = d->target.ToQString();
    return t.startsWith("http://") || t.startsWith("https://") || t.endsWith("html") || t.endsWith("htm");
}

bool SU_Tutorial::isTargetAppFile() const
{
    // Extensions are compared without regard to case, and empty parts of the ';' list are skipped,
    // so a trailing ';' adds no extension.
    const QString extension = PL_FileSpec(d->target).GetExtension().ToQString();
    const QStringList known = UT_Config<GUT_ConfigGUI>::GetConfig(GUT_ConfigGUI::ProjectExtensions)
                                  .ToQString()
                                  .split(';', Qt::SkipEmptyParts);
    for (const QString& k : known)
        if (k.compare(extension, Qt::CaseInsensitive) == 0)
            return !extension.isEmpty();
    return false;
}

bool SU_Tutorial::isValid() const
{
    // A target that counts as a URL is accepted without looking at the disk.
    return isTargetURL() || (!d->target.empty() && QFileInfo::exists(d->target.ToQString()));
}

UT_String SU_Tutorial::ResolveVariables(const UT_String& value)
{
    // The three variables act differently: "$TUTO" is replaced in place, "$RES" is cut out and all
    // the remaining text is looked up as a resource path, and "$HELP" replaces the entire value
    // with the help page.
    QString v = value.ToQString();
    v.replace("$TUTO", RM_CoreResource::RM_TutorialPath().ToQString());
    if (v.contains("$RES")) {
        v.remove("$RES");
        v = RM_CoreResource::RM_GetResourcePath(UT_String(v)).ToQString();
    }
    if (v.contains("$HELP"))
        v = RM_CoreResource::RM_GetResourcePath(UT_String("English.lproj/help/full/wwhelp.htm")).ToQString();
    return UT_String(v);
}

// ---- the list ----

UT_String SU_Tutorials::LanguageCode()
{
    // The first localisation of the resource folder in the user's order.
    const QString root = RM_CoreResource::RM_GetResourceFolderPath().ToQString();
    // The first language that has a folder decides, even if it is neither French nor English: with
    // German then French preferred, an existing German.lproj gives "en".
    for (const std::string& lang : PL_Bundle::PreferredLocalizations()) {
        const QString name = QString::fromStdString(lang);
        if (QFileInfo(root + "/" + name + ".lproj").isDir())
            return UT_String(name == "French" || name == "fr" ? "fr" : "en");
    }
    return UT_String("en");
}

SU_Tutorials::SU_Tutorials(const UT_String& path) : m_language(LanguageCode())
{
    QFile file(path.ToQString());
    QDomDocument doc;
    if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file))
        return;
    const QDomElement root = doc.documentElement();
    for (QDomNode n = root.firstChild(); !n.isNull(); n = n.nextSibling()) {
        // Comments and text between the entries are nodes too; they convert to a null element and
        // are skipped.
        const QDomElement e = n.toElement();
        if (e.isNull() || e.tagName() != "tutorial")
            continue;
        const QString lang = e.attribute("lang");
        // An entry without a lang attribute belongs to every language.
        if (!lang.isEmpty() && lang != m_language.ToQString())
            continue;
        if (!RM_GuiResource::RM_IsValidProduct(e))
            continue;
        auto entry = std::make_unique<SU_Tutorial>(e);
        if (entry->isValid())
            m_entries.push_back(std::move(entry));
    }
}

SU_Tutorials::~SU_Tutorials() = default;

const SU_Tutorial* SU_Tutorials::tutorial(int index) const
{
    // The range is tested before the cast, since a negative index would turn into a huge size_t.
    // Indexes count the kept entries, not their positions in the file.
    return index < 0 || index >= count() ? nullptr : m_entries[static_cast<size_t>(index)].get();
}
