/*
 * Keeps a set of keyed values and byte blocks, and converts each value on reading to the kind the
 * caller asks for. The typed setters wrap their argument in a variant and end in one setValue,
 * which decides between a single value and a vector; most typed getters fetch through getValue and
 * hand the result to a converter that may refuse it, which reads as 0 or null. Byte blocks sit in
 * a separate list, with a marker among the values. Text and streams are returned as pointers into
 * two buffers of the set, so a later call can end an earlier pointer.
 */
#include "acquisition/IMA_ParametersImpl.h"

#include "acquisition/IMA_ParameterStream.h"

#include <QStringList>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Both limits are powers of two and therefore exact as doubles. The largest signed value, 2^63 -
// 1, is not, so the range checks compare with "below 2^63" instead of "at most the maximum".
constexpr double kTwo63 = 9223372036854775808.0;
constexpr double kTwo64 = 18446744073709551616.0;

QString keyOf(char const* key) { return QString::fromUtf8(key); }

// The value inside a variant already known to hold a T.
template <class T>
const T& held(const QVariant& v)
{
    // The cast checks nothing, so typeId() must have been compared first. The reference points
    // into the variant and ends when that variant is changed or destroyed.
    return *static_cast<const T*>(v.constData());
}

// A double rounded to the nearest integer as the toolkit rounds it, or false
// when the result has no 64-bit form (signed below 2^63, else unsigned).
bool roundDouble(double d, double& rounded)
{
    if (!std::isfinite(d))
        return false;
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The range is tested after rounding,
    // because the rounded number is the one that gets cast.
    rounded = std::round(d);
    return rounded >= -kTwo63 && rounded < kTwo64;
}

// False means there is no integer to give, and getInteger turns that into 0. The kinds are listed
// one by one so that lists, maps and empty values fall to the default.
bool toSigned(const QVariant& v, long long& out)
{
    bool ok = true;
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        out = v.toLongLong();
        return true;
    case QMetaType::ULongLong:
        // Wraps: an unsigned value with all bits set reads as -1 (a refusal).
        out = static_cast<long long>(v.toULongLong());
        return true;
    case QMetaType::ULong:
        out = static_cast<long long>(v.value<unsigned long>());
        return true;
    case QMetaType::QChar:
        // A character reads as its code, so 'A' gives 65 here, while toText gives the letter
        // itself.
        out = v.value<QChar>().unicode();
        return true;
    case QMetaType::Double:
    case QMetaType::Float: {
        double r;
        // roundDouble lets through values up to 2^64 for the unsigned reader, so the upper signed
        // half is refused here; casting such a double to a signed integer would be undefined.
        if (!roundDouble(v.toDouble(), r) || r >= kTwo63)
            return false;
        out = static_cast<long long>(r);
        return true;
    }
    case QMetaType::QString:
        // Text must be a whole decimal number: "12" gives 12, but "12.7" is refused, although the
        // double 12.7 reads as 13.
        out = v.toString().toLongLong(&ok);
        return ok;
    case QMetaType::QByteArray:
        out = v.toByteArray().toLongLong(&ok);
        return ok;
    default:
        return false;
    }
}

bool toUnsigned(const QVariant& v, unsigned long long& out)
{
    bool ok = true;
    switch (v.typeId()) {
    // The unsigned 64-bit kinds are taken directly; the smaller integers go through toSigned in
    // the default branch.
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        out = v.toULongLong();
        return true;
    case QMetaType::Double:
    case QMetaType::Float: {
        double r;
        if (!roundDouble(v.toDouble(), r))
            return false;
        // Casting a negative double straight to an unsigned type is undefined, so it passes
        // through the signed type and wraps: -1.0 becomes 18446744073709551615, the same as the
        // integer -1.
        out = r < 0 ? static_cast<unsigned long long>(static_cast<long long>(r)) : static_cast<unsigned long long>(r);
        return true;
    }
    case QMetaType::QString:
        out = v.toString().toULongLong(&ok);
        return ok;
    case QMetaType::QByteArray:
        out = v.toByteArray().toULongLong(&ok);
        return ok;
    default: {
        long long s;
        if (!toSigned(v, s))
            return false;
        // Negative integers wrap modulo 2^64, so a stored -1 reads as 18446744073709551615.
        out = static_cast<unsigned long long>(s);
        return true;
    }
    }
}

bool toReal(const QVariant& v, double& out)
{
    bool ok = true;
    switch (v.typeId()) {
    case QMetaType::QString:
        out = v.toString().toDouble(&ok);
        return ok;
    case QMetaType::QByteArray:
        out = v.toByteArray().toDouble(&ok);
        return ok;
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        // Integers beyond 2^53 may lose their last digits: 9007199254740993 reads as
        // 9007199254740992.
        out = v.toDouble();
        return true;
    case QMetaType::QChar:
        out = v.value<QChar>().unicode();
        return true;
    default:
        return false;
    }
}

// Scalars read as their text (numbers in decimal); lists, maps and empty
// values have none.
bool toText(const QVariant& v, QString& out)
{
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        out = v.toString();
        return true;
    default:
        return false;
    }
}

// Names the stored kind, not what it could be converted to. A truth value, a float or a 16-bit
// integer reports IMA_TYPE_NONE even though the getters can read it; a null string still reports
// IMA_TYPE_STRING.
int typeCode(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
        return IMA_TYPE_INTEGER;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return IMA_TYPE_UINTEGER;
    case QMetaType::Double:
        return IMA_TYPE_DOUBLE;
    case QMetaType::QString:
        return IMA_TYPE_STRING;
    default:
        return IMA_TYPE_NONE;
    }
}

// The empty byte array that marks a block's position (not a null one, which
// the setters would leave out).
QVariant blockMarker() { return QVariant(QByteArray("", 0)); }

} // namespace

// ---- Blocks ---------------------------------------------------------------

IMA_ParametersImpl_MemoryBlockData::IMA_ParametersImpl_MemoryBlockData(unsigned long long size)
{
    // A refused size leaves bytes() null and size() 0, the same state as a failed allocation, so
    // makeBlock needs just one test.
    if (size > IMA_ParametersImpl::kMaxBlockSize)
        return;
    // At least one byte, so an empty block still has an address.
    m_bytes = std::malloc(size ? size_t(size) : 1);
    // The size is recorded only once there are bytes behind it. An empty block has an address and
    // size 0, which tells it apart from no block at all.
    if (m_bytes)
        m_size = size;
}

IMA_ParametersImpl_MemoryBlockData::~IMA_ParametersImpl_MemoryBlockData() { std::free(m_bytes); }

// ---- The set --------------------------------------------------------------

IMA_ParametersImpl::IMA_ParametersImpl() = default;

IMA_ParametersImpl::IMA_ParametersImpl(const IMA_ParametersImpl& other, bool withoutBinaryData)
    : m_values(other.m_values)
{
    // Copying the entries copies shared pointers, not bytes. Without them the markers still come
    // along in the values, so the key exists in the copy while getBinaryData finds nothing.
    if (!withoutBinaryData)
        m_blocks = other.m_blocks;
}

IMA_ParametersImpl::~IMA_ParametersImpl() = default;

// A variant can be valid and yet hold a null text, so the content is examined as well. Empty but
// non-null texts and byte arrays count as values; the block marker depends on this.
bool IMA_ParametersImpl::isNullValue(const QVariant& value)
{
    if (!value.isValid())
        return true;
    if (value.typeId() == QMetaType::QString)
        return held<QString>(value).isNull();
    if (value.typeId() == QMetaType::QByteArray)
        return held<QByteArray>(value).isNull();
    return false;
}

QVariant IMA_ParametersImpl::getValue(const QString& key) const { return m_values.value(key); }

// A single value acts as a vector of one: index 0 gives it and a higher index gives an invalid
// variant, which the converters refuse.
QVariant IMA_ParametersImpl::getValue(const QString& key, unsigned int index) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return QVariant();
    const QVariant& v = it.value();
    if (v.typeId() == QMetaType::QVariantList) {
        const QVariantList& list = held<QVariantList>(v);
        return index < static_cast<unsigned long long>(list.size()) ? list.at(qsizetype(index)) : QVariant();
    }
    if (v.typeId() == QMetaType::QStringList) {
        const QStringList& list = held<QStringList>(v);
        return index < static_cast<unsigned long long>(list.size()) ? QVariant(list.at(qsizetype(index))) : QVariant();
    }
    return index == 0 ? v : QVariant();
}

QVariant IMA_ParametersImpl::getValue(char const* key, unsigned int index) const
{
    return key ? getValue(keyOf(key), index) : QVariant();
}

// Stores one value, growing a single into a vector when needed. An index past the end appends at
// the next free position and leaves no gap: on a single 5, storing 9 at index 4 gives the list 5,
// 9.
void IMA_ParametersImpl::setValue(const QString& key, const QVariant& value, unsigned int index)
{
    const bool valueIsNull = isNullValue(value);
    auto it = m_values.find(key);
    if (it == m_values.end()) {
        // The first value of a key is stored as a single whatever index was asked, so it is read
        // back at index 0. A null value does not create the key.
        if (!valueIsNull)
            m_values.insert(key, value);
        return;
    }
    QVariant& stored = it.value();
    const int storedType = stored.typeId();
    if (storedType != QMetaType::QVariantList && storedType != QMetaType::QStringList) {
        // A stored null holds no place, so the new value replaces it at any index. A null written
        // over a single at index 0 is kept as a null and the key remains.
        if (index == 0 || isNullValue(stored)) {
            stored = value;
            return;
        }
        // A second value under a single one: the single one becomes a vector.
        stored = QVariant(QVariantList{stored});
    }
    if (stored.typeId() == QMetaType::QStringList) {
        QStringList list = held<QStringList>(stored);
        QString text;
        // A string list holds text only, so the number 7 is stored in it as "7".
        toText(value, text);
        if (index < static_cast<unsigned long long>(list.size()))
            list[qsizetype(index)] = text;
        else if (!valueIsNull)
            list.append(text);
        stored = QVariant(list);
        return;
    }
    // The list is edited as a copy and written back, because held gives read-only access.
    QVariantList list = held<QVariantList>(stored);
    if (index < static_cast<unsigned long long>(list.size()))
        list[qsizetype(index)] = value;
    else if (!valueIsNull)
        list.append(value);
    stored = QVariant(list);
}

void IMA_ParametersImpl::setValue(char const* key, const QVariant& value, unsigned int index)
{
    if (key)
        setValue(keyOf(key), value, index);
}

// Both key and index must match exactly. The pointer goes into the block vector, so adding another
// block may invalidate it.
const IMA_ParametersImpl_MemoryBlock* IMA_ParametersImpl::binaryValue(const QString& key, unsigned int index) const
{
    for (const IMA_ParametersImpl_MemoryBlock& block : m_blocks)
        if (block.index == index && block.key == key)
            return &block;
    return nullptr;
}

int IMA_ParametersImpl::parameterType(char const* key, unsigned int index) const
{
    if (!key)
        return IMA_TYPE_NONE;
    // Works on the stored variant in place and follows the same index rules as getValue, without
    // copying the element.
    const auto it = m_values.constFind(keyOf(key));
    if (it == m_values.cend())
        return IMA_TYPE_NONE;
    const QVariant& v = it.value();
    if (v.typeId() == QMetaType::QVariantList) {
        const QVariantList& list = held<QVariantList>(v);
        return index < static_cast<unsigned long long>(list.size()) ? typeCode(list.at(qsizetype(index)))
                                                                     : IMA_TYPE_NONE;
    }
    if (v.typeId() == QMetaType::QStringList)
        return index < static_cast<unsigned long long>(held<QStringList>(v).size()) ? IMA_TYPE_STRING : IMA_TYPE_NONE;
    return index == 0 ? typeCode(v) : IMA_TYPE_NONE;
}

long long IMA_ParametersImpl::getInteger(char const* key, unsigned int index) const
{
    long long out = 0;
    // A missing key, an index out of range and a refused conversion all read as 0, so the result
    // alone does not tell them from a stored 0; parameterType can help to.
    return toSigned(getValue(key, index), out) ? out : 0;
}

unsigned long long IMA_ParametersImpl::getUInteger(char const* key, unsigned int index) const
{
    unsigned long long out = 0;
    return toUnsigned(getValue(key, index), out) ? out : 0;
}

double IMA_ParametersImpl::getDouble(char const* key, unsigned int index) const
{
    double out = 0.0;
    return toReal(getValue(key, index), out) ? out : 0.0;
}

char const* IMA_ParametersImpl::getString(char const* key, unsigned int index) const
{
    QString text;
    if (!toText(getValue(key, index), text) || text.isNull())
        return nullptr;
    // The text must outlive this call, so it is kept in the set. The pointer holds until the next
    // getString that finds a text, or the next save or load, as they use the same buffer.
    m_byteBuffer = text.toUtf8();
    return m_byteBuffer.constData();
}

unsigned short const* IMA_ParametersImpl::getStringW(char const* key, unsigned int index) const
{
    QString text;
    if (!toText(getValue(key, index), text) || text.isNull())
        return nullptr;
    // This buffer is separate from the one of getString, so one result of each can be held at the
    // same time.
    m_textBuffer = text;
    return reinterpret_cast<unsigned short const*>(m_textBuffer.utf16());
}

IMAPair<unsigned long long, unsigned long long> IMA_ParametersImpl::getUIntegerPair(char const* key,
                                                                                    unsigned int index) const
{
    // The variant is kept in a local because the map reference below points into it.
    const QVariant v = getValue(key, index);
    if (v.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariantMap& map = held<QVariantMap>(v);
    unsigned long long first, second;
    // Both halves must convert; if either is missing or refused, the default pair is returned
    // rather than half a pair.
    if (!toUnsigned(map.value(QString::fromLatin1(IMA_KEY_PAIR_FIRST)), first) ||
        !toUnsigned(map.value(QString::fromLatin1(IMA_KEY_PAIR_SECOND)), second))
        return {};
    return {first, second};
}

unsigned int IMA_ParametersImpl::getVectorSize(char const* key) const
{
    if (!key)
        return 0;
    const auto it = m_values.constFind(keyOf(key));
    // A stored null counts as no value, though null elements inside a list are counted.
    if (it == m_values.cend() || isNullValue(it.value()))
        return 0;
    if (it->typeId() == QMetaType::QVariantList)
        return static_cast<unsigned int>(held<QVariantList>(it.value()).size());
    if (it->typeId() == QMetaType::QStringList)
        return static_cast<unsigned int>(held<QStringList>(it.value()).size());
    return 1;
}

void IMA_ParametersImpl::setInteger(char const* key, long long value, unsigned int index)
{
    setValue(key, QVariant(qlonglong(value)), index);
}

void IMA_ParametersImpl::setUInteger(char const* key, unsigned long long value, unsigned int index)
{
    setValue(key, QVariant(qulonglong(value)), index);
}

void IMA_ParametersImpl::setDouble(char const* key, double value, unsigned int index)
{
    setValue(key, QVariant(value), index);
}

void IMA_ParametersImpl::setString(char const* key, char const* utf8, unsigned int index)
{
    // A null pointer becomes a null string: it creates no key, but it does overwrite a value
    // already stored at that index.
    setValue(key, QVariant(utf8 ? QString::fromUtf8(utf8) : QString()), index);
}

void IMA_ParametersImpl::setStringW(char const* key, unsigned short const* utf16, unsigned int index)
{
    if (!utf16) {
        setValue(key, QVariant(QString()), index);
        return;
    }
    qsizetype length = 0;
    // The text must end with a 0 unit; the length counts UTF-16 units, not characters.
    while (utf16[length])
        ++length;
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16), length);
    if (text.isNull())
        text = QString::fromLatin1("", 0); // an empty text is a text
    setValue(key, QVariant(text), index);
}

void IMA_ParametersImpl::setUIntegerPair(char const* key, IMAPair<unsigned long long, unsigned long long> const& value,
                                         unsigned int index)
{
    QVariantMap pair;
    pair.insert(QString::fromLatin1(IMA_KEY_PAIR_FIRST), QVariant(qulonglong(value.first)));
    pair.insert(QString::fromLatin1(IMA_KEY_PAIR_SECOND), QVariant(qulonglong(value.second)));
    // The map is one value to setValue, so several pairs under a key form a list of maps.
    setValue(key, QVariant(pair), index);
}

IMA_Parameters* IMA_ParametersImpl::clone(bool withoutBinaryData) const
{
    return new IMA_ParametersImpl(*this, withoutBinaryData);
}

void* IMA_ParametersImpl::getNSString(char const*, unsigned int) const { return nullptr; }

void* IMA_ParametersImpl::getNSObject(char const*) const { return nullptr; }

void const* IMA_ParametersImpl::getBinaryData(char const* key, unsigned long long* size, unsigned int index) const
{
    // Answers from the block list alone; a byte array stored through setValue is not found here.
    const IMA_ParametersImpl_MemoryBlock* block = key ? binaryValue(keyOf(key), index) : nullptr;
    if (size)
        *size = block ? block->data->size() : 0;
    return block ? block->data->bytes() : nullptr;
}

void* IMA_ParametersImpl::makeBlock(char const* key, unsigned long long size, unsigned int index)
{
    if (!key)
        return nullptr;
    UT_SharedPtr<IMA_ParametersImpl_MemoryBlockData> data(new IMA_ParametersImpl_MemoryBlockData(size));
    // Allocation comes before any change to the set, so a failure leaves the old value and the old
    // block in place.
    if (!data->bytes())
        return nullptr;
    const QString name = keyOf(key);
    setValue(name, blockMarker(), index);
    // One entry is kept per key and index. Replacing its data pointer, rather than writing into
    // the old bytes, keeps clones unaffected.
    for (IMA_ParametersImpl_MemoryBlock& block : m_blocks) {
        if (block.index == index && block.key == name) {
            // Copies that share the old bytes keep them.
            block.data = data;
            return data->bytes();
        }
    }
    m_blocks.push_back({data, name, index});
    return data->bytes();
}

void IMA_ParametersImpl::setBinaryData(char const* key, void const* bytes, unsigned long long size, unsigned int index)
{
    if (!bytes && size)
        return;
    void* block = makeBlock(key, size, index);
    if (block && size)
        std::memcpy(block, bytes, size_t(size));
}

void* IMA_ParametersImpl::createBinaryData(char const* key, unsigned long long size, unsigned int index)
{
    // The bytes are uninitialised and the caller fills them in. A clone(false) made meanwhile
    // shares them and sees later writes through this pointer.
    return makeBlock(key, size, index);
}

void IMA_ParametersImpl::load(void const* bytes, unsigned long long size)
{
    m_values.clear();
    // Clearing the buffers ends the pointers given out by getString, getStringW and save.
    m_byteBuffer.clear();
    m_textBuffer.clear();
    IMA_ParameterStream::read(bytes, size, m_values);
}

void const* IMA_ParametersImpl::save(unsigned long long& size) const
{
    // Only the values are written, so a block travels as its empty marker, without its bytes. The
    // returned pointer shares its buffer with getString and ends with the next use of it.
    m_byteBuffer = IMA_ParameterStream::write(m_values);
    size = static_cast<unsigned long long>(m_byteBuffer.size());
    return m_byteBuffer.constData();
}
