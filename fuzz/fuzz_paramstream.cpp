// Parameter-set streams: loaded into a set, every key read at every index by
// every getter, copied, changed, and written and read back to the same values.
#include "FuzzSupport.h"

#include "acquisition/IMA_ParametersImpl.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

std::string Saved(const IMA_Parameters& p)
{
    unsigned long long size = 0;
    const void* bytes = p.save(size);
    return std::string(static_cast<const char*>(bytes), size_t(size));
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
    IMA_ParametersImpl empty;
    seeds.push_back(Saved(empty));

    // A device's answer, a session's properties, a capture's result.
    IMA_ParametersImpl device;
    device.setString(IMA_KEY_DEVICE_ID, "usb:046d:0825", 0);
    device.setString(IMA_KEY_DEVICE_NAME, "Caméra USB", 0);
    device.setString(IMA_KEY_DEVICE_TYPE, IMA_DEVICE_TYPE_MOTION_CAMERA, 0);
    for (const char* name : {IMA_KEY_DEVICE_ID, IMA_KEY_DEVICE_NAME, IMA_KEY_DEVICE_TYPE})
        device.setString(IMA_KEY_PROPERTIES, name, IMA_APPEND);
    seeds.push_back(Saved(device));

    IMA_ParametersImpl session;
    session.setUIntegerPair(IMA_KEY_SIZE_PX, {640, 480}, 0);
    session.setUIntegerPair(IMA_KEY_SIZES_PX, {320, 240}, IMA_APPEND);
    session.setUIntegerPair(IMA_KEY_SIZES_PX, {1920, 1080}, IMA_APPEND);
    for (double r : {75.0, 150.0, 300.0, 600.0})
        session.setDouble(IMA_KEY_RESOLUTIONS, r, IMA_APPEND);
    session.setString(IMA_KEY_SOURCES, "Flatbed", IMA_APPEND);
    session.setString(IMA_KEY_SOURCES, "Feeder", IMA_APPEND);
    session.setInteger(IMA_KEY_MAX_DEPTH, 32, 0);
    session.setUInteger(IMA_KEY_MAX_WIDTH_PX, 2592, 0);
    session.setDouble(IMA_KEY_MAX_FPS, 29.97, 0);
    session.setValue(QString("flags"), QVariant(QVariantList{QVariant(true), QVariant(int(-1)), QVariant(uint(2)),
                                                              QVariant::fromValue(float(0.25f)), QVariant(),
                                                              QVariant(QStringList{"a", "b"})}),
                     0);
    seeds.push_back(Saved(session));

    IMA_ParametersImpl result;
    result.setInteger(IMA_KEY_TYPE, IMA_CAPTURE_TYPE_PREVIEW, 0);
    result.setDouble(IMA_KEY_COMPLETION, 0.5, 0);
    result.setBinaryData("thumbnail", "abc", 3, 0);
    result.setString(IMA_KEY_ERROR_INFO, nullptr, 0);
    result.setUInteger("refused", ~0ull, 0);
    seeds.push_back(Saved(result));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IMA_ParametersImpl p;
    p.setInteger("before", 1, 0);
    p.load(data, size);
    const QStringList keys = p.values().keys();
    if (keys.isEmpty())
        return 0; // refused (or an empty set): nothing else to use

    for (const QString& key : keys) {
        const QByteArray k = key.toUtf8();
        const char* name = k.constData();
        const unsigned count = p.getVectorSize(name);
        for (unsigned i = 0; i <= count; ++i) {
            (void)p.parameterType(name, i);
            (void)p.getInteger(name, i);
            (void)p.getUInteger(name, i);
            (void)p.getDouble(name, i);
            (void)p.getUIntegerPair(name, i);
            if (const char* text = p.getString(name, i))
                (void)std::strlen(text);
            if (const unsigned short* wide = p.getStringW(name, i))
                while (*wide)
                    ++wide;
            Check(p.getBinaryData(name, nullptr, i) == nullptr); // blocks never travel
        }
        (void)p.parameterType(name, IMA_APPEND);
    }

    // What was accepted writes and reads back to the same values (compared
    // as written: a double that is not a number equals nothing).
    const std::string again = Saved(p);
    IMA_ParametersImpl reloaded;
    reloaded.load(again.data(), again.size());
    Check(reloaded.values().keys() == keys);
    Check(Saved(reloaded) == again);

    // Copies, then changes by the index rules on every key.
    std::unique_ptr<IMA_Parameters> copy(p.clone(false));
    for (const QString& key : keys) {
        const QByteArray k = key.toUtf8();
        // A key with a NUL or a lone surrogate has no exact UTF-8 C form: the
        // plug-ins cannot name it, the program's own way in can.
        if (QString::fromUtf8(k.constData()) != key) {
            static_cast<IMA_ParametersImpl&>(*copy).setValue(key, QVariant(qlonglong(7)), IMA_APPEND);
            continue;
        }
        copy->setInteger(k.constData(), 7, IMA_APPEND);
        copy->setString(k.constData(), "x", 0);
        copy->setBinaryData(k.constData(), "yz", 2, 1);
        Check(copy->getBinaryData(k.constData(), nullptr, 1) != nullptr);
    }
    Check(static_cast<IMA_ParametersImpl&>(*copy).values().size() == p.values().size());
    const std::string changed = Saved(*copy);
    IMA_ParametersImpl changedBack;
    changedBack.load(changed.data(), changed.size());
    Check(Saved(changedBack) == changed);
    return 0;
}
