#pragma once
// Something the user opens from a list: a tutorial, a recent project or a
// browsed file. An entry only describes its target; opening it is the
// caller's business, guided by isTargetURL and isTargetAppFile.
//
// Tutorials files list entries as "tutorial" elements under any root, kept
// when their "lang" matches the user's language ("en" or "fr"), their
// "product" is "full" (or absent) and their target is usable. "$TUTO",
// "$RES" and "$HELP" in targets and icon paths name the tutorials folder, a
// resource and the help start page.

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

    // "http://" or "https://" first, or "html"/"htm" last (case counts): a
    // local page counts as a web target.
    bool isTargetURL() const;
    // The target's extension is one of the product's project extensions.
    bool isTargetAppFile() const;
    // A web target, or a target naming an existing file or folder.
    bool isValid() const;

    // The value of a target or icon element with its variables resolved.
    static UT_String ResolveVariables(const UT_String& value);
    // The help start page's resource name ("$HELP").
    static constexpr const char* kHelpStartPage = "English.lproj/help/full/wwhelp.htm";

private:
    struct Record;
    std::unique_ptr<Record> d;
};

class SU_Tutorials : public QObject {
    Q_OBJECT
public:
    // Reads the file; a missing or malformed file gives no entries.
    explicit SU_Tutorials(const UT_String& path);
    ~SU_Tutorials() override;

    int count() const;
    // Owned by the list; null out of range.
    const SU_Tutorial* tutorial(int index) const;
    const UT_String& language() const { return m_language; }

    // "fr" when the first preferred localisation is French ("French" or
    // "fr"), else "en".
    static UT_String LanguageCode();

private:
    std::vector<SU_Tutorial> m_entries;
    UT_String m_language;
};
