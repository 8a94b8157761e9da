#include "export/web/EX_UploadBody.h"

#include <algorithm>
#include <cstring>

EX_UploadBody::EX_UploadBody(QByteArray header, const QString& moviePath, QByteArray footer, QObject* parent)
    : QIODevice(parent), m_header(std::move(header)), m_file(moviePath), m_footer(std::move(footer))
{
    if (m_file.open(QIODevice::ReadOnly))
        m_fileSize = std::max<qint64>(0, m_file.size());
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 EX_UploadBody::readData(char* data, qint64 maxSize)
{
    // The device's own position is where this read starts: peeking readers
    // (the network layer peeks, then skips) move it back without a seek.
    qint64 pos = this->pos();
    qint64 done = 0;
    const qint64 headerEnd = m_header.size();
    const qint64 fileEnd = headerEnd + m_fileSize;
    while (done < maxSize && pos < size()) {
        qint64 n = 0;
        if (pos < headerEnd) {
            n = std::min(maxSize - done, headerEnd - pos);
            std::memcpy(data + done, m_header.constData() + pos, size_t(n));
        } else if (pos < fileEnd) {
            const qint64 want = std::min(maxSize - done, fileEnd - pos);
            if (m_file.pos() != pos - headerEnd && !m_file.seek(pos - headerEnd))
                return done > 0 ? done : -1;
            n = m_file.read(data + done, want);
            // A movie that shrank or failed under us: the announced length can
            // no longer be kept, so the request fails rather than send other bytes.
            if (n <= 0)
                return done > 0 ? done : -1;
        } else {
            n = std::min(maxSize - done, size() - pos);
            std::memcpy(data + done, m_footer.constData() + (pos - fileEnd), size_t(n));
        }
        done += n;
        pos += n;
    }
    return done;
}

QByteArray EX_UploadBody::readAllBytes()
{
    seek(0);
    QByteArray all(size(), Qt::Uninitialized);
    qint64 got = 0;
    while (got < all.size()) {
        const qint64 n = read(all.data() + got, all.size() - got);
        if (n <= 0)
            break;
        got += n;
    }
    all.truncate(got);
    seek(0);
    return all;
}
