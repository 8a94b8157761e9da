#include "acquisition/IMA_ParameterStream.h"

#include <QBuffer>
#include <QChar>
#include <QDataStream>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <cstring>

namespace IMA_ParameterStream {

namespace {

// Type ids of stream version 11 (the toolkit renumbered some since).
enum : uint32_t {
    kInvalid = 0,
    kBool = 1,
    kInt = 2,
    kUInt = 3,
    kLongLong = 4,
    kULongLong = 5,
    kDouble = 6,
    kChar = 7,
    kMap = 8,
    kList = 9,
    kString = 10,
    kStringList = 11,
    kByteArray = 12,
    kLong = 129,
    kShort = 130,
    kSChar = 131,
    kULong = 132,
    kUShort = 133,
    kUChar = 134,
    kFloat = 135,
};

constexpr uint32_t kNullLength = 0xffffffffu;
// The fewest bytes an element can take: a variant's id and flag, a string's count.
constexpr size_t kMinVariant = 5;
constexpr size_t kMinString = 4;

class Reader {
public:
    Reader(const unsigned char* bytes, size_t size) : m_p(bytes), m_size(size) {}

    size_t left() const { return m_size - m_at; }
    bool atEnd() const { return m_at == m_size; }

    template <class T>
    bool number(T& out)
    {
        if (left() < sizeof(T))
            return false;
        uint64_t v = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            v = (v << 8) | m_p[m_at + i];
        m_at += sizeof(T);
        if constexpr (sizeof(T) == 8) {
            std::memcpy(&out, &v, 8);
        } else {
            using U = std::make_unsigned_t<T>;
            const U u = static_cast<U>(v);
            std::memcpy(&out, &u, sizeof(T));
        }
        return true;
    }

    bool string(QString& out)
    {
        uint32_t length;
        if (!number(length))
            return false;
        if (length == kNullLength) {
            out = QString();
            return true;
        }
        if (length % 2 || length > left())
            return false;
        const qsizetype units = length / 2;
        out = QString::fromLatin1("", 0); // empty, not null
        if (units) {
            out.resize(units);
            QChar* d = out.data();
            for (qsizetype i = 0; i < units; ++i)
                d[i] = QChar(char16_t((m_p[m_at + 2 * i] << 8) | m_p[m_at + 2 * i + 1]));
        }
        m_at += length;
        return true;
    }

    bool byteArray(QByteArray& out)
    {
        uint32_t length;
        if (!number(length))
            return false;
        if (length == kNullLength) {
            out = QByteArray();
            return true;
        }
        if (length > left())
            return false;
        out = QByteArray(reinterpret_cast<const char*>(m_p + m_at), qsizetype(length));
        m_at += length;
        return true;
    }

    // A count of elements each taking at least minSize bytes, checked against
    // what is left before anything is made for them.
    bool count(uint32_t& n, size_t minSize)
    {
        return number(n) && n != kNullLength && size_t(n) <= left() / minSize;
    }

    bool variant(QVariant& out, int depth)
    {
        if (depth > kMaxDepth)
            return false;
        uint32_t type;
        uint8_t nullFlag;
        if (!number(type) || !number(nullFlag) || nullFlag > 1)
            return false;
        switch (type) {
        case kInvalid: {
            QString ignored; // an empty variant is followed by a string
            if (!string(ignored))
                return false;
            out = QVariant();
            return true;
        }
        case kBool: {
            uint8_t v;
            if (!number(v))
                return false;
            out = QVariant(v != 0);
            return true;
        }
        case kInt: return scalar<int32_t, int>(out);
        case kUInt: return scalar<uint32_t, uint>(out);
        case kLongLong: return scalar<int64_t, qlonglong>(out);
        case kULongLong: return scalar<uint64_t, qulonglong>(out);
        case kLong: return scalar<int64_t, long>(out);
        case kULong: return scalar<uint64_t, unsigned long>(out);
        case kShort: return scalar<int16_t, short>(out);
        case kUShort: return scalar<uint16_t, ushort>(out);
        case kSChar: return scalar<int8_t, char>(out);
        case kUChar: return scalar<uint8_t, uchar>(out);
        case kDouble: {
            uint64_t bits;
            if (!number(bits))
                return false;
            double d;
            std::memcpy(&d, &bits, 8);
            out = QVariant(d);
            return true;
        }
        case kFloat: {
            uint32_t bits;
            if (!number(bits))
                return false;
            float f;
            std::memcpy(&f, &bits, 4);
            out = QVariant::fromValue(f);
            return true;
        }
        case kChar: {
            uint16_t unit;
            if (!number(unit))
                return false;
            out = QVariant::fromValue(QChar(char16_t(unit)));
            return true;
        }
        case kString: {
            QString s;
            if (!string(s))
                return false;
            out = QVariant(s);
            return true;
        }
        case kByteArray: {
            QByteArray b;
            if (!byteArray(b))
                return false;
            out = QVariant(b);
            return true;
        }
        case kStringList: {
            uint32_t n;
            if (!count(n, kMinString))
                return false;
            QStringList list;
            for (uint32_t i = 0; i < n; ++i) {
                QString s;
                if (!string(s))
                    return false;
                list.append(s);
            }
            out = QVariant(list);
            return true;
        }
        case kList: {
            uint32_t n;
            if (!count(n, kMinVariant))
                return false;
            QVariantList list;
            for (uint32_t i = 0; i < n; ++i) {
                QVariant element;
                if (!variant(element, depth + 1))
                    return false;
                list.append(element);
            }
            out = QVariant(list);
            return true;
        }
        case kMap: {
            QVariantMap map;
            if (!mapBody(map, depth))
                return false;
            out = QVariant(map);
            return true;
        }
        default:
            return false;
        }
    }

    bool mapBody(QVariantMap& map, int depth)
    {
        uint32_t n;
        if (!count(n, kMinString + kMinVariant))
            return false;
        for (uint32_t i = 0; i < n; ++i) {
            QString key;
            QVariant value;
            if (!string(key) || !variant(value, depth + 1))
                return false;
            map.insert(key, value);
        }
        return true;
    }

private:
    template <class Wire, class Held>
    bool scalar(QVariant& out)
    {
        Wire v;
        if (!number(v))
            return false;
        out = QVariant::fromValue(static_cast<Held>(v));
        return true;
    }

    const unsigned char* m_p;
    size_t m_size;
    size_t m_at = 0;
};

} // namespace

QByteArray write(const QVariantMap& values)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream out(&buffer);
    out.setVersion(QDataStream::Qt_4_5);
    out.setByteOrder(QDataStream::BigEndian);
    out << qint64(0);
    out << QVariant(values);
    const qint64 length = bytes.size();
    buffer.seek(0);
    out << length;
    buffer.close();
    return bytes;
}

bool read(const void* bytes, unsigned long long size, QVariantMap& values)
{
    values.clear();
    if (!bytes || size < 8)
        return false;
    Reader header(static_cast<const unsigned char*>(bytes), 8);
    int64_t length = 0;
    header.number(length);
    // The stated length must lie within the bytes given; what follows it is
    // not ours.
    if (length < 8 || static_cast<unsigned long long>(length) > size)
        return false;
    Reader body(static_cast<const unsigned char*>(bytes) + 8, size_t(length) - 8);
    uint32_t type;
    uint8_t nullFlag;
    if (!body.number(type) || type != kMap || !body.number(nullFlag) || nullFlag > 1)
        return false;
    QVariantMap map;
    if (!body.mapBody(map, 0) || !body.atEnd())
        return false;
    values = map;
    return true;
}

} // namespace IMA_ParameterStream
