/*
 * Describes openable targets and reads lists of them from an XML file. An SU_Tutorial keeps its
 * data in a Record, which copying and assignment duplicate whole, id included, as the QObject part
 * cannot be copied. SU_Tutorials does its reading in the constructor: it walks the root's
 * children, filters them by language and product, builds an entry from each element left and keeps
 * the valid ones. After that the list does not change.
 */
#include "app/startup/SU_Tutorial.h"

#include "core/platform/PL_Bundle.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/settings/GUT_ConfigGUI.h"
#include "core/settings/RM_CoreResource.h"
#include "core/settings/UT_Config.h"
#include "gui/resource/RM_GuiResource.h"
#include "gui/widgets/UI_FileIconProvider.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTextStream>

#include <atomic>

namespace {

// Every constructor but the copying one takes a number, so entries later dropped as invalid leave
// gaps.
std::atomic<int> s_nextId{0};

// The first element of that name at any depth below element.
QDomElement FirstNamed(const QDomElement& element, const QString& name)
{
    // With no match a null element comes back, whose text() is empty.
    const QDomNodeList found = element.elementsByTagName(name);
    return found.isEmpty() ? QDomElement() : found.at(0).toElement();
}

// Small icons are 16 x 16; anything else is fitted into that square.
QPixmap FittedIcon(const QString& path)
{
    QImage image(path);
    if (image.isNull())
        return QPixmap();
    // A 64 x 32 picture becomes 16 x 8: the proportions win over filling the square.
    if (image.width() != 16 || image.height() != 16)
        image = image.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QPixmap::fromImage(image);
}

} // namespace

struct SU_Tutorial::Record {
    int id = 0;
    UT_String caption;
    UT_String target;
    UT_String tooltip;
    UT_String application;
    QPixmap icon;
};

SU_Tutorial::SU_Tutorial() : d(std::make_unique<Record>())
{
    d->id = s_nextId++;
}

SU_Tutorial::SU_Tutorial(const UT_String& caption, const UT_String& target, const UT_String& tooltip,
                         const UT_String& application, const QPixmap& icon)
    : SU_Tutorial()
{
    d->caption = caption;
    d->target = target;
    d->tooltip = tooltip;
    d->application = application;
    d->icon = icon;
}

SU_Tutorial::SU_Tutorial(const QDomElement& element) : SU_Tutorial()
{
    d->caption = UT_String(FirstNamed(element, "caption").text());
    // Resolved before the icon and the tool tip, which both fall back on the target.
    d->target = ResolveVariables(UT_String(FirstNamed(element, "target").text()));
    d->application = UT_String(FirstNamed(element, "application").text());

    // An icon element settles the matter even when its picture cannot be read: the icon is then
    // null and the desktop's one is not tried.
    const QDomElement icon = FirstNamed(element, "icon");
    if (!icon.isNull()) {
        d->icon = FittedIcon(ResolveVariables(UT_String(icon.text())).ToQString());
    } else {
        UI_FileIconProvider provider;
        const QPixmap* desktop = isTargetURL() ? provider.webPagePixmap()
                                               : provider.pixmap(QFileInfo(d->target.ToQString()));
        if (desktop != nullptr && !desktop->isNull())
            d->icon = *desktop;
    }

    const QDomElement tooltip = FirstNamed(element, "tooltip");
    // Only a missing element falls back on the target; an empty one gives an empty tool tip.
    if (tooltip.isNull()) {
        d->tooltip = d->target;
    } else {
        // The markup inside stays: the tool tip is shown as rich text.
        QString text;
        QTextStream stream(&text);
        // Saving the child nodes keeps their tags, which text() would strip; an indent of -1 adds
        // no white space.
        for (QDomNode child = tooltip.firstChild(); !child.isNull(); child = child.nextSibling())
            child.save(stream, -1);
        stream.flush();
        d->tooltip = UT_String(text.trimmed());
    }
}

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
    // The endings have no dot, so "page.xhtml" counts too, while "page.HTML" does not.
    const QString target = d->target.ToQString();
    return target.startsWith(QLatin1String("http://")) || target.startsWith(QLatin1String("https://")) ||
           target.endsWith(QLatin1String("html")) || target.endsWith(QLatin1String("htm"));
}

bool SU_Tutorial::isTargetAppFile() const
{
    const QString extension = PL_FileSpec(d->target).GetExtension().ToQString();
    if (extension.isEmpty())
        return false;
    const QString list = UT_Config<GUT_ConfigGUI>::GetConfig(GUT_ConfigGUI::ProjectExtensions).ToQString();
    // With a list of "abc;def" the extension "ABC" matches; empty parts are skipped.
    for (const QString& known : list.split(';', Qt::SkipEmptyParts))
        if (known.compare(extension, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool SU_Tutorial::isValid() const
{
    if (isTargetURL())
        return true;
    const QString target = d->target.ToQString();
    return !target.isEmpty() && QFileInfo::exists(target);
}

// $TUTO is replaced wherever it stands. $RES is removed and the whole remaining text is looked up
// as a resource name, so "$RESicons/a.png" asks for "icons/a.png". $HELP comes last and replaces
// the entire text, whatever stood around it.
UT_String SU_Tutorial::ResolveVariables(const UT_String& value)
{
    QString text = value.ToQString();
    text.replace(QLatin1String("$TUTO"), RM_CoreResource::RM_TutorialPath().ToQString());
    if (text.contains(QLatin1String("$RES"))) {
        text.remove(QLatin1String("$RES"));
        text = RM_CoreResource::RM_GetResourcePath(UT_String(text)).ToQString();
    }
    if (text.contains(QLatin1String("$HELP")))
        text = RM_CoreResource::RM_GetResourcePath(UT_String(kHelpStartPage)).ToQString();
    return UT_String(text);
}

// ---------------------------------------------------------------- the file

UT_String SU_Tutorials::LanguageCode()
{
    const std::vector<std::string> langs = PL_Bundle::PreferredLocalizations();
    if (!langs.empty() && (langs.front() == "French" || langs.front() == "fr"))
        return UT_String("fr");
    return UT_String("en");
}

SU_Tutorials::SU_Tutorials(const UT_String& path) : m_language(LanguageCode())
{
    QDomDocument document;
    QFile file(path.ToQString());
    // A damaged file gives nothing, not what was read before the damage.
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        document = QDomDocument();
    const QString language = m_language.ToQString();
    const QDomElement root = document.documentElement();
    // Comments and text nodes turn into null elements and are skipped; with an empty document the
    // root is null and the loop does not run.
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement element = node.toElement();
        if (element.isNull() || element.tagName() != QLatin1String("tutorial"))
            continue;
        // An entry without lang suits every language; when the language is "en", an entry marked
        // "fr" is dropped.
        const QString lang = element.attribute(QStringLiteral("lang"));
        if (!lang.isEmpty() && lang != language)
            continue;
        if (!RM_GuiResource::RM_IsValidProduct(element))
            continue;
        SU_Tutorial entry(element);
        if (entry.isValid())
            m_entries.push_back(entry);
    }
}

SU_Tutorials::~SU_Tutorials() = default;

int SU_Tutorials::count() const { return static_cast<int>(m_entries.size()); }

const SU_Tutorial* SU_Tutorials::tutorial(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    // The vector grows only in the constructor, so the pointer stays valid as long as the list
    // lives.
    return &m_entries[static_cast<size_t>(index)];
}
