/*
 * Shows the upload settings as a page of the preferences dialog and writes them back when it is
 * saved. A global installer registers the page with the component factory as a title, a function
 * that creates it and one that saves it. The constructor builds the fields from constant tables
 * and records each in m_fields, which Save walks twice: first for the secrets, then for the plain
 * preferences.
 */
#include "export/web/EX_WebUploadPage.h"

#include "app/shell/VZS_ComponentFactory.h"
#include "core/settings/PR_Preferences.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/strings/UT_String.h"
#include "export/web/EX_WebSecrets.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QString PageText(const char* text) { return UT_LoadString(UT_String(text), "Localizable").ToQString(); }

const UT_String kGroup("WebUpload");

struct Row {
    const char* key;
    const char* label;
    // Decides where the value lives: the secret store when true, the preference group when false.
    // It also hides the typed text.
    bool secret;
};
const Row kYouTube[] = {{"YouTubeSchemaHost", "Schema server", false},
                        {"YouTubeAccountsHost", "Accounts server", false},
                        {"YouTubeUploadHost", "Upload server", false},
                        {"YouTubeClientId", "Client ID", false},
                        {"YouTubeDeveloperKey", "Developer key", true}};
const Row kFacebook[] = {{"FacebookApiHost", "API server", false},
                         {"FacebookVideoHost", "Video server", false},
                         {"FacebookWebHost", "Web server", false},
                         {"FacebookApiKey", "API key", true},
                         {"FacebookSecret", "Application secret", true}};
const Row kShared[] = {{"TrustedCertificates", "Trusted certificates (PEM file)", false}};

// The preferences dialog shows the page after its own.
struct PageInstaller {
    PageInstaller()
    {
        VZS_ComponentFactory::Instance().preferencePages.push_back(VZS_ComponentFactory::PreferencePage{
            PageText("Uploads"), [](QWidget* parent) -> QWidget* { return new EX_WebUploadPage(parent); },
            [](QWidget* page) {
                // A page of another type counts as saved, so only a failed Save gives false.
                auto* uploads = qobject_cast<EX_WebUploadPage*>(page);
                return !uploads || uploads->Save();
            }});
    }
};
// Nothing refers to this object by name; its constructor does the registration when the program's
// globals are initialized.
const PageInstaller g_installer;

} // namespace

EX_WebUploadPage::EX_WebUploadPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EX_WebUploadPage"));
    auto* layout = new QVBoxLayout(this);
    // Builds one titled box from a table and adds its fields to m_fields. Qt's parent chain owns
    // the widgets, so the pointers kept there are valid as long as the page lives.
    const auto group = [&](const QString& title, const Row* rows, size_t count, const QString& prefix) {
        auto* box = new QGroupBox(title, this);
        auto* form = new QFormLayout(box);
        for (size_t i = 0; i < count; ++i) {
            auto* edit = new QLineEdit(box);
            edit->setObjectName(QString::fromLatin1(rows[i].key));
            const QString label = PageText(rows[i].label);
            // Screen readers name each field with its service.
            edit->setAccessibleName(prefix.isEmpty() ? label : prefix + QLatin1Char(' ') + label);
            QString shown;
            if (rows[i].secret) {
                edit->setEchoMode(QLineEdit::Password);
                // One still in the preference file (an older version's) shows, and moves on saving.
                const QString inFile =
                    PR_Preferences::LoadUserPref(kGroup, UT_String(rows[i].key), UT_String()).ToQString();
                // What Save compares with. A secret "abc" from the store gives shown "abc" and is
                // skipped unless edited. The same secret found in the preference file leaves shown
                // empty, so it differs and is moved. When the store gives nothing, both are empty,
                // and an untouched field does not remove a stored secret.
                shown = inFile.isEmpty() ? EX_WebSecrets::Read(QString::fromLatin1(rows[i].key)) : QString();
                edit->setText(inFile.isEmpty() ? shown : inFile);
            } else {
                edit->setText(PR_Preferences::LoadUserPref(kGroup, UT_String(rows[i].key), UT_String()).ToQString());
            }
            form->addRow(label, edit);
            // The key is kept as a bare pointer, which works because the tables are constants that
            // outlive the page.
            m_fields.push_back({rows[i].key, rows[i].secret, edit, shown});
        }
        layout->addWidget(box);
    };
    group(QStringLiteral("YouTube"), kYouTube, std::size(kYouTube), QStringLiteral("YouTube"));
    group(QStringLiteral("Facebook"), kFacebook, std::size(kFacebook), QStringLiteral("Facebook"));
    group(PageText("Both"), kShared, std::size(kShared), QString());
    auto* note = new QLabel(PageText("Keys and secrets are kept in the desktop's secret store."), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch(1);
}

bool EX_WebUploadPage::Save()
{
    // The secrets first: when the store refuses one, nothing is written.
    for (Field& f : m_fields) {
        if (!f.secret || f.edit->text().trimmed() == f.shown)
            continue;
        QString error;
        // A cleared field arrives here as an empty value, which removes the stored secret.
        if (!EX_WebSecrets::Write(QString::fromLatin1(f.key), f.edit->text().trimmed(), &error)) {
            UT_ErrorMessage(UT_String(PageText("The upload keys could not be kept in the desktop's secret store: %1")
                                          .arg(error.isEmpty() ? PageText("no secret store answers") : error)));
            return false;
        }
        // Updated for each secret as it is stored, so saving again after a later one was refused
        // does not write this one twice.
        f.shown = f.edit->text().trimmed();
        // Never beside the addresses, even from an older version.
        PR_Preferences::DeleteUserPref(kGroup, UT_String(f.key));
    }
    // Reached only when no secret was refused, so a failed save leaves the addresses as they were.
    for (const Field& f : m_fields)
        if (!f.secret)
            PR_Preferences::StoreUserPref(kGroup, UT_String(f.key), UT_String(f.edit->text().trimmed()));
    return true;
}
