// The upload clients' pieces that need no server and no window: the streamed
// body, the form encoding, the call signature and call ids, the sign-in
// token and the category list.
#include "export/web/EX_FacebookExporter.h"
#include "export/web/EX_UploadBody.h"
#include "export/web/EX_YouTubeExporter.h"
#include "export/web/UploadTestSupport.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

TEST(UploadBody, JoinsHeaderFileAndFooterUnchangedAndRewinds)
{
    QTemporaryDir dir;
    const QString movie = uptest::WriteMovie(dir, "walk.mp4", 100000);
    QFile f(movie);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EX_UploadBody body("HEAD\r\n", movie, "\r\nFOOT");
    EXPECT_EQ(body.size(), 6 + 100000 + 6);
    EXPECT_EQ(body.readAllBytes(), "HEAD\r\n" + bytes + "\r\nFOOT");
    // Reads in odd pieces across the joins, then again after a rewind.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(body.seek(round ? 3 : 0));
        QByteArray got;
        char chunk[997];
        qint64 n;
        while ((n = body.read(chunk, sizeof chunk)) > 0)
            got.append(chunk, n);
        EXPECT_EQ(got, QByteArray("HEAD\r\n" + bytes + "\r\nFOOT").mid(round ? 3 : 0));
    }
    // Peeked, then skipped, as the network layer reads it.
    ASSERT_TRUE(body.seek(0));
    QByteArray peeked;
    while (!body.atEnd()) {
        const QByteArray piece = body.peek(32768);
        ASSERT_FALSE(piece.isEmpty());
        peeked += piece;
        ASSERT_EQ(body.skip(piece.size()), piece.size());
    }
    EXPECT_TRUE(peeked == "HEAD\r\n" + bytes + "\r\nFOOT");
    // An unreadable movie is an empty part.
    EX_UploadBody missing("H", dir.path() + "/none.mp4", "F");
    EXPECT_EQ(missing.readAllBytes(), "HF");
}

TEST(UploadForm, EncodesEveryReservedByteSoValuesArriveAsTyped)
{
    EXPECT_EQ(EX_WebExporter::FormEncode({{"Email", "anne@example.org"},
                                          {"Passwd", "p+ss &=w%rd é"},
                                          {"source", "Ravlo Quicky"}}),
              "Email=anne%40example.org&Passwd=p%2Bss%20%26%3Dw%25rd%20%C3%A9&source=Ravlo%20Quicky");
}

TEST(UploadFacebook, SignatureSortsPairsByCodeUnitsAndAppendsTheSecret)
{
    const QString secret = QStringLiteral("fedcba9876543210fedcba9876543210");
    auto md5 = [](const QString& s) {
        return QString::fromLatin1(QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Md5).toHex());
    };
    struct Case {
        EX_FacebookExporter::Pairs pairs;
        QString signedText;
    } cases[] = {
        {{{"method", "facebook.auth.createToken"}, {"api_key", "0123abcd"}, {"v", "1.0"}},
         "api_key=0123abcdmethod=facebook.auth.createTokenv=1.0"},
        // Upper case sorts before every lower-case name.
        {{{"method", "Auth.getSession"}, {"Zeta", "1"}, {"auth_token", "t"}}, "Zeta=1auth_token=tmethod=Auth.getSession"},
        {{{"title", "Tom & Jérôme"}}, "title=Tom & Jérôme"},
    };
    for (const Case& c : cases) {
        const QString sig = EX_FacebookExporter::generateSignature(EX_FacebookExporter::convert(c.pairs), secret);
        EXPECT_EQ(sig, md5(c.signedText + secret)) << c.signedText.toStdString();
        EXPECT_EQ(sig.size(), 32);
    }
}

TEST(UploadFacebook, CallIdsOnlyGoUp)
{
    qint64 last = 0;
    for (int i = 0; i < 2000; ++i) {
        bool ok = false;
        const qint64 id = EX_FacebookExporter::GetTimeMsec().toLongLong(&ok);
        ASSERT_TRUE(ok);
        ASSERT_GT(id, last);
        last = id;
    }
    EXPECT_GE(last, QDateTime::currentMSecsSinceEpoch() - 1000);
}

TEST(UploadYouTube, TokenIsTheAuthLineWherever)
{
    struct Case {
        QByteArray reply, token;
    } cases[] = {
        {"Auth=DQAAAGgA7Zg\nSID=1\n", "DQAAAGgA7Zg"},
        {"SID=DQAAAGg\nLSID=DQAAAGs\nAuth=DQAAAGsA-x_9\n", "DQAAAGsA-x_9"},
        {"Auth=abc\r\n", "abc"},
        {"Auth=bad token\n", ""},       // could not go into a header
        {"Auth=evil\rX-Extra: 1\n", ""}, // nor smuggle one
        {"Error=BadAuthentication\n", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EX_YouTubeExporter::ExtractToken(c.reply), c.token) << c.reply.toStdString();
}

TEST(UploadYouTube, AssignableCategoriesInDocumentOrder)
{
    uptest::Unconfigure();
    uptest::Messages messages;
    UT_MsgHandlerSetter handler(&messages);
    const QByteArray head = "<?xml version='1.0' encoding='UTF-8'?>";
    const QByteArray ns = " xmlns:app='http://www.w3.org/2007/app' xmlns:atom='http://www.w3.org/2005/Atom'"
                          " xmlns:yt='urn:test:yt'";
    struct Case {
        QByteArray doc;
        QStringList terms, labels;
    } cases[] = {
        {head + "<app:categories" + ns + ">"
                "<atom:category term='Film' label='Film &amp; Animation'><yt:assignable/></atom:category>"
                "<atom:category term='Autos' label='Autos'><yt:deprecated/></atom:category>"
                "<app:other/>"
                "<atom:category term='Comedy' label='Comedy'><yt:browsable/><yt:assignable/></atom:category>"
                "</app:categories>",
         {"Film", "Comedy"}, {"Film & Animation", "Comedy"}},
        // Another root gives none.
        {head + "<app:service" + ns + "><atom:category term='Film' label='F'><yt:assignable/></atom:category>"
                "</app:service>",
         {}, {}},
        // Names are compared with their prefixes.
        {head + "<c:categories xmlns:c='http://www.w3.org/2007/app' xmlns:atom='http://www.w3.org/2005/Atom'"
                " xmlns:yt='urn:test:yt'><atom:category term='Film'><yt:assignable/></atom:category></c:categories>",
         {}, {}},
        {"not xml atom:category", {}, {}},
    };
    for (const Case& c : cases) {
        EX_YouTubeExporter client{PL_FileSpec(UT_String("/nowhere/walk.mp4"))};
        client.ExtractCategories(c.doc);
        QStringList terms, labels;
        for (const auto& cat : client.CategoryList()) {
            terms << cat.term;
            labels << cat.label;
        }
        EXPECT_EQ(terms, c.terms) << c.doc.toStdString();
        EXPECT_EQ(labels, c.labels);
    }
    // Not configured: the user was told, and nothing else happened.
    ASSERT_FALSE(messages.shown.isEmpty());
    EXPECT_TRUE(messages.shown.front().startsWith("The upload to YouTube is not configured"));
}
