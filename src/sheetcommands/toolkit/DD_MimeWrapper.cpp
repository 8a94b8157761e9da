/*
 * Turns a drag payload into a byte array for the system's drag data and back. The stream holds the
 * drop mode, the data version, an optional bitmap list, six preview values, an id, the descriptor
 * and last the data object. Reading is split: the header can be had alone, while the data object
 * is fetched by a second call that reads the header again to reach it. Writer and reader must keep
 * the same order and switch the store's version at the same point.
 */
#include "sheetcommands/toolkit/DD_MimeWrapper.h"

#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"
#include "core/store/CPersistentStore.h"
#include "core/store/DB_Exception.h"
#include "core/store/DB_MemFile.h"
#include "document/payloads/DD_DragDataStore.h"
#include "document/payloads/DD_DragFileDescriptor.h"
#include "document/payloads/DD_DragLevel.h"
#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DragObjectDescriptor.h"

#include <new>

namespace {

// Takes a loaded object as T, or refuses it like damage.
template <class T>
std::unique_ptr<T> take(CPersistentObjBase* loaded, bool (*accept)(const CPersistentObjBase*))
{
    // Owned from the first line, so a refused object is deleted when the exception leaves.
    // Ownership is released only after both the check and the cast have succeeded.
    std::unique_ptr<CPersistentObjBase> object(loaded);
    if (!object || !accept(object.get()))
        throw DB_Exception("The drag data holds an object that is not part of a payload");
    T* typed = dynamic_cast<T*>(object.get());
    if (!typed)
        throw DB_Exception("The drag data holds an object that is not part of a payload");
    object.release();
    return std::unique_ptr<T>(typed);
}

bool isBitmapList(const CPersistentObjBase* object) { return dynamic_cast<const DD_DragBmpList*>(object); }

// Fields 1 to 7 from a store positioned at the start.
void readHeader(CPersistentStore& store, DD_MimeHeader& header)
{
    // The mode is read before the version is known, so it relies on the version the caller set on
    // the store, which matches what Write uses for it.
    store >> header.m_mode;
    int32_t version = 0;
    store >> version;
    if (!DD_MimeWrapper::IsReadableVersion(version))
        throw DB_Exception("The drag data was written by an unknown version");
    header.m_dataVersion = version;
    // Everything after this point is read in the layout of the data's own version, so the range
    // check has to come before it.
    store.SetFileVersion(version);
    // Data of version 57 has no bitmap flag and goes straight on to the preview; from 58 on the
    // flag is there, and a list follows only if it is true.
    if (static_cast<unsigned>(version) > 57) {
        bool hasBitmaps = false;
        store >> hasBitmaps;
        if (hasBitmaps)
            header.m_bitmaps = take<DD_DragBmpList>(store.LoadDynamic(), &isBitmapList);
    }
    // The preview travels as doubles and is narrowed to float again here; reading floats directly
    // would shift all later fields.
    for (float& value : header.m_preview) {
        double wide = 0;
        store >> wide;
        value = static_cast<float>(wide);
    }
    store >> header.m_id;
    header.m_descriptor = take<DD_DragObjectDescriptor>(store.LoadDynamic(), &DD_MimeWrapper::IsPayloadDescriptor);
}

void noteError(UT_String* error, const UT_String& text)
{
    if (error)
        *error = text;
}

} // namespace

DD_MimeHeader::DD_MimeHeader() = default;
DD_MimeHeader::~DD_MimeHeader() = default;
DD_MimeHeader::DD_MimeHeader(DD_MimeHeader&&) noexcept = default;
DD_MimeHeader& DD_MimeHeader::operator=(DD_MimeHeader&&) noexcept = default;

QString DD_MimeWrapper::MimeType()
{
    const UT_String configured = UT_Config<UT_ConfigCore>::GetConfig(UT_ConfigCore::kString19_DragMimeType);
    return configured.empty() ? QStringLiteral("application/vzs.dd") : QString::fromUtf8(configured.utf8().c_str());
}

bool DD_MimeWrapper::IsPayloadDescriptor(const CPersistentObjBase* object)
{
    return dynamic_cast<const DD_DragObjectDescriptor*>(object) != nullptr;
}

bool DD_MimeWrapper::IsPayloadData(const CPersistentObjBase* object)
{
    return dynamic_cast<const DD_DragLevelList*>(object) || dynamic_cast<const DD_DragObjectDataList*>(object) ||
           dynamic_cast<const DD_DragFile*>(object);
}

// Version 0 is refused, as are versions newer than this program's store. Write never puts 0 in the
// stream, since it replaces it with the store's version.
bool DD_MimeWrapper::IsReadableVersion(int version) { return version >= 1 && version <= CPersistentStore::kCurrentVersion; }

// Throws DB_Exception for an empty payload or one that cannot be stored, unlike the two readers,
// which report through their result.
QByteArray DD_MimeWrapper::Write(const DD_DragObject& object, const DD_DropMode& mode, const float preview[6],
                                 const UT_Id& id)
{
    DB_MemFile file;
    {
        CPersistentStore store(&file, true);
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        store << mode;
        const int dataVersion = object.GetDataVersion();
        // 0 stands for the writing store's own version (a library item
        // travels so); 30 and 31 are older than the header needs.
        if (dataVersion == 0 || dataVersion == 30 || dataVersion == 31) {
            store << static_cast<int32_t>(store.GetFileVersion());
        } else {
            // The store changes version before the number is written, and all later fields follow
            // that version. With 0, 30 or 31 it stays at the current version, and that number is
            // written instead.
            store.SetFileVersion(dataVersion);
            store << static_cast<int32_t>(dataVersion);
        }
        if (static_cast<unsigned>(store.GetFileVersion()) > 57) {
            DD_DragBmpList* bitmaps = object.GetDragBmpList();
            // The flag is written even when there is no list, because the reader expects it in
            // every version above 57.
            store << (bitmaps != nullptr);
            if (bitmaps && !store.StoreObject(bitmaps))
                throw DB_Exception("Unable to store the bitmap list of a payload");
        }
        for (int i = 0; i < 6; ++i)
            store << static_cast<double>(preview[i]);
        store << id;
        CPersistentObjBase* data = object.GetDragDataObject();
        if (!object.GetDragObjectDescriptor() || !data)
            throw DB_Exception("Unable to store an empty payload");
        if (!store.StoreObject(object.GetDragObjectDescriptor()) || !store.StoreObject(data))
            throw DB_Exception("Unable to store a payload of an unregistered class");
    }
    // The store's scope has ended before the buffer is read, and QByteArray copies the bytes, so
    // the result does not depend on the local file.
    return QByteArray(reinterpret_cast<const char*>(file.GetBuffer()), static_cast<qsizetype>(file.Size()));
}

// Reads into a local header and moves it out only when complete, so the caller never sees half a
// header. On failure the caller's header is reset to an empty one, and error, which may be null,
// gets the text; on success error is left as it was.
bool DD_MimeWrapper::ReadHeader(const QByteArray& bytes, DD_MimeHeader& header, UT_String* error) noexcept
{
    try {
        DD_MimeHeader read;
        DB_MemFile file;
        if (!bytes.isEmpty())
            file.Write(bytes.constData(), static_cast<unsigned long>(bytes.size()));
        CPersistentStore store(&file, true);
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        readHeader(store, read);
        header = std::move(read);
        return true;
    } catch (const DB_Exception& e) {
        noteError(error, e.GetMessage());
    } catch (const std::bad_alloc&) {
        noteError(error, UT_String("Not enough memory to read the drag data"));
    } catch (const std::exception& e) {
        noteError(error, UT_String(e.what()));
    }
    header = DD_MimeHeader();
    return false;
}

// The data object lies behind the header, so the header is read again and thrown away. The caller
// passes the version it got from ReadHeader, and owns the object returned; null means failure.
CPersistentObjBase* DD_MimeWrapper::ReadDataObject(const QByteArray& bytes, int dataVersion, UT_String* error) noexcept
{
    try {
        DB_MemFile file;
        if (!bytes.isEmpty())
            file.Write(bytes.constData(), static_cast<unsigned long>(bytes.size()));
        CPersistentStore store(&file, true);
        store.SetFileVersion(CPersistentStore::kCurrentVersion);
        DD_MimeHeader skipped;
        readHeader(store, skipped);
        // If the first read gave 60 and these bytes now say 58, the object would belong to other
        // data than the header already in use, so it is refused.
        if (skipped.m_dataVersion != dataVersion)
            throw DB_Exception("The drag data changed while it was dragged");
        return take<CPersistentObjBase>(store.LoadDynamic(), &DD_MimeWrapper::IsPayloadData).release();
    } catch (const DB_Exception& e) {
        noteError(error, e.GetMessage());
    } catch (const std::bad_alloc&) {
        noteError(error, UT_String("Not enough memory to read the drag data"));
    } catch (const std::exception& e) {
        noteError(error, UT_String(e.what()));
    }
    return nullptr;
}
