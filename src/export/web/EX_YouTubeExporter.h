#pragma once
// The upload client of the video-sharing service: downloads the category
// list, shows the login form with it, signs in with the account's login and
// password and posts the movie with an Atom entry describing it as one
// multipart/related request (LF line ends). The password lives only in the
// form's field for the client's life.

#include "core/platform/PL_FileSpecs.h"
#include "export/web/EX_WebExporter.h"

#include <QString>

#include <vector>

class GUT_ProgressWnd;
class QComboBox;

class EX_YouTubeExporter : public EX_WebExporter {
    Q_OBJECT
public:
    struct Categories {
        QString term;
        QString label;
    };

    // Starts at once: the categories request (nothing when the service is not
    // configured, which the user is told).
    explicit EX_YouTubeExporter(const PL_FileSpec& movie);
    ~EX_YouTubeExporter() override;

    const std::vector<Categories>& CategoryList() const { return m_categories; }
    GUT_ProgressWnd* CategoriesWindow() const { return m_categoriesProgress; }

    // Parses a categories document into the list (the assignable categories
    // in document order); steps and hides the categories window.
    void ExtractCategories(const QByteArray& reply);
    // The token of a sign-in reply: the text after "Auth=" on its line;
    // empty when there is none or it could not go into a header.
    static QByteArray ExtractToken(const QByteArray& reply);

    QByteArray BuildHeader() override;
    QByteArray BuildFooter() override;

public slots:
    void OnReplyFinished(QNetworkReply* networkReply) override;

protected:
    QWidget* GetLoginDialog() override;
    void Authenticate() override;
    void UploadVideo() override;
    bool ValidateInfo() override;

private:
    void FillCategoriesList();
    QUrl CategoriesUrl() const;

    std::vector<Categories> m_categories;
    GUT_ProgressWnd* m_categoriesProgress = nullptr;
    QLineEdit* m_username = nullptr;
    QLineEdit* m_password = nullptr;
    QComboBox* m_category = nullptr;
    QLineEdit* m_tags = nullptr;
};
