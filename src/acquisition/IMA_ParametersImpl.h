#pragma once
// The program's parameter set: every argument, result and callback payload
// that crosses to or from a capture plug-in. One variant per key; a vector is
// a variant list (a string list is read the same way). Byte blocks live beside
// the values, found by exactly the key and index they were stored under; the
// values hold an empty byte array at that position as a marker.
//
// How values are held: setInteger a signed 64-bit integer, setUInteger an
// unsigned one, setDouble a double, setString/setStringW a string (a null text
// a null string), setUIntegerPair a map of "pair_first" and "pair_second"
// (unsigned 64-bit each). Program code may store any variant through setValue;
// the stream carries the kinds listed in IMA_ParameterStream.h.
//
// Reading converts between kinds as the toolkit's variants do (a number's
// decimal text, a text's number), except that a double outside the range of
// the asked integer, or not a number, reads as the empty result instead of an
// undefined value.
//
// A set belongs to one thread at a time. clone(false) copies share the byte
// blocks' data, which carries an atomic count: the copies may live on other
// threads and be dropped there. A set that nobody changes may be cloned from
// several threads at once.

#include "acquisition/IMA_Interfaces.h"
#include "core/base/UT_SharedPtr.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <vector>

// The bytes of one block, shared between a set and its clone(false) copies.
class IMA_ParametersImpl_MemoryBlockData {
public:
    // Bytes from the C heap; bytes() is null when they could not be had.
    explicit IMA_ParametersImpl_MemoryBlockData(unsigned long long size);
    virtual ~IMA_ParametersImpl_MemoryBlockData();
    IMA_ParametersImpl_MemoryBlockData(const IMA_ParametersImpl_MemoryBlockData&) = delete;
    IMA_ParametersImpl_MemoryBlockData& operator=(const IMA_ParametersImpl_MemoryBlockData&) = delete;

    void* bytes() const { return m_bytes; }
    unsigned long long size() const { return m_size; }

    // Atomic: copies holding the block may be dropped on other threads.
    std::atomic<int32_t> m_refCount{0};

private:
    void* m_bytes = nullptr;
    unsigned long long m_size = 0;
};

struct IMA_ParametersImpl_MemoryBlock {
    UT_SharedPtr<IMA_ParametersImpl_MemoryBlockData> data;
    QString key;
    uint32_t index = 0;
};

class IMA_ParametersImpl : public IMA_Parameters {
public:
    // The largest byte block a set makes; larger asks get null.
    static constexpr unsigned long long kMaxBlockSize = 1ull << 30;

    IMA_ParametersImpl();
    // The copy of clone(): the values always, the block entries unless
    // withoutBinaryData; the returned-text buffers start empty.
    IMA_ParametersImpl(const IMA_ParametersImpl& other, bool withoutBinaryData);
    IMA_ParametersImpl(const IMA_ParametersImpl&) = delete;
    IMA_ParametersImpl& operator=(const IMA_ParametersImpl&) = delete;
    ~IMA_ParametersImpl() override;

    int parameterType(char const* key, unsigned int index) const override;
    long long getInteger(char const* key, unsigned int index) const override;
    unsigned long long getUInteger(char const* key, unsigned int index) const override;
    double getDouble(char const* key, unsigned int index) const override;
    char const* getString(char const* key, unsigned int index) const override;
    IMAPair<unsigned long long, unsigned long long> getUIntegerPair(char const* key,
                                                                    unsigned int index) const override;
    unsigned int getVectorSize(char const* key) const override;
    void setInteger(char const* key, long long value, unsigned int index) override;
    void setUInteger(char const* key, unsigned long long value, unsigned int index) override;
    void setDouble(char const* key, double value, unsigned int index) override;
    void setString(char const* key, char const* utf8, unsigned int index) override;
    void setUIntegerPair(char const* key, IMAPair<unsigned long long, unsigned long long> const& value,
                         unsigned int index) override;
    IMA_Parameters* clone(bool withoutBinaryData) const override;
    unsigned short const* getStringW(char const* key, unsigned int index) const override;
    void setStringW(char const* key, unsigned short const* utf16, unsigned int index) override;
    // No platform object framework here: always null.
    void* getNSString(char const* key, unsigned int index) const override;
    void* getNSObject(char const* key) const override;
    void const* getBinaryData(char const* key, unsigned long long* size, unsigned int index) const override;
    // Null bytes with a size above 0 store nothing.
    void setBinaryData(char const* key, void const* bytes, unsigned long long size, unsigned int index) override;
    // Null, and nothing stored, above kMaxBlockSize or when memory runs out.
    void* createBinaryData(char const* key, unsigned long long size, unsigned int index) override;
    // The bytes are untrusted: a stream that does not decode in full leaves
    // no values. Block entries stay as they are.
    void load(void const* bytes, unsigned long long size) override;
    void const* save(unsigned long long& size) const override;

    // The program's own way in.
    QVariant getValue(const QString& key) const;
    QVariant getValue(const QString& key, unsigned int index) const;
    QVariant getValue(char const* key, unsigned int index) const;
    void setValue(const QString& key, const QVariant& value, unsigned int index);
    void setValue(char const* key, const QVariant& value, unsigned int index);
    const IMA_ParametersImpl_MemoryBlock* binaryValue(const QString& key, unsigned int index) const;
    const QVariantMap& values() const { return m_values; }

    // A null text or byte array, or no value: what setters leave out.
    static bool isNullValue(const QVariant& value);

private:
    void* makeBlock(char const* key, unsigned long long size, unsigned int index);

    QVariantMap m_values;
    std::vector<IMA_ParametersImpl_MemoryBlock> m_blocks;
    mutable QByteArray m_byteBuffer; // the last getString text or save stream
    mutable QString m_textBuffer;    // the last getStringW text
};
