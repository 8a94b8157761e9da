#pragma once
// The tutorials reader the goodies menu needs, standing in until the start
// page's (app/startup, same interface) is merged; then this pair goes.
//
// Tutorial entries: something the user can open from a list (a web page, a
// local page, a project or any file the desktop opens), read from small
// tutorials files filtered by language and product. An entry only describes
// its target; opening it is the caller's business, guided by isTargetURL and
// isTargetAppFile.

#include "core/strings/UT_String.h"

#include <QObject>
#include <QPixmap>

#include <memory>
#include <vector>

class QDomElement;

class SU_Tutorial : public QObject {
    Q_OBJECT
public:
    SU_Tutorial();
    SU_Tutorial(const UT_String& caption, const UT_String& target, const UT_String& tooltip,
                const UT_String& application, const QPixmap& icon);
    explicit SU_Tutorial(const QDomElement& element);
    // Copies keep the id of their source.
    SU_Tutorial(const SU_Tutorial& other);
    SU_Tutorial& operator=(const SU_Tutorial& other);
    ~SU_Tutorial() override;

    int tutorialID() const;
    UT_String caption() const;
    UT_String target() const;
    UT_String tooltip() const;
    UT_String application() const;
    QPixmap icon() const;

    // A target starting with "http://" or "https://", or ending in "html" or
    // "htm" (a local page counts too).
    bool isTargetURL() const;
    // A target whose extension is one of the product's project extensions.
    bool isTargetAppFile() const;
    // A web target, or a target naming an existing file or folder.
    bool isValid() const;

    // The tutorials folder, "$TUTO", "$RES" and "$HELP" resolved.
    static UT_String ResolveVariables(const UT_String& value);

private:
    struct Record;
    std::unique_ptr<Record> d;
};

class SU_Tutorials : public QObject {
    Q_OBJECT
public:
    // Reads the tutorials file at path; a missing or malformed file gives no entry.
    explicit SU_Tutorials(const UT_String& path);
    ~SU_Tutorials() override;

    int count() const { return static_cast<int>(m_entries.size()); }
    // Owned by the list; null for an index outside it.
    const SU_Tutorial* tutorial(int index) const;
    const UT_String& language() const { return m_language; }

    // "fr" when the first preferred localisation is French, else "en".
    static UT_String LanguageCode();

private:
    std::vector<std::unique_ptr<SU_Tutorial>> m_entries;
    UT_String m_language;
};
