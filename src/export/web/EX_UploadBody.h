#pragma once
// The body of an upload: the multipart header, the movie file and the
// footer, read one after the other straight from the file, so a movie of any
// size goes out without being held in memory. Random access, so the network
// layer can rewind it when it has to send the request again. A movie that
// cannot be opened is an empty part.

#include <QByteArray>
#include <QFile>
#include <QIODevice>

class EX_UploadBody : public QIODevice {
    Q_OBJECT
public:
    EX_UploadBody(QByteArray header, const QString& moviePath, QByteArray footer, QObject* parent = nullptr);

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_header.size() + m_fileSize + m_footer.size(); }

    // The whole body in memory (small bodies, tests).
    QByteArray readAllBytes();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_header;
    QFile m_file;
    qint64 m_fileSize = 0;
    QByteArray m_footer;
};
