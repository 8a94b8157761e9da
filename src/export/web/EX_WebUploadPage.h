#pragma once
// The "Uploads" page of the preferences dialog: where the YouTube and
// Facebook clients send a movie, with the application credentials the
// services issued. Addresses go to the preference group "WebUpload"; the
// developer key, the API key and the secret go to the desktop's secret
// store. A store that cannot be reached is said, and nothing is saved; a
// page whose secrets were not changed does not ask the store.

#include <QWidget>

#include <vector>

class QLineEdit;

class EX_WebUploadPage : public QWidget {
    Q_OBJECT
public:
    explicit EX_WebUploadPage(QWidget* parent = nullptr);
    // Writes every field; false (after saying why) when a secret could not be stored.
    bool Save();

private:
    struct Field {
        const char* key;
        bool secret;
        QLineEdit* edit;
        QString shown; // a secret as the page showed it: unchanged, the store is not asked again
    };
    std::vector<Field> m_fields;
};
