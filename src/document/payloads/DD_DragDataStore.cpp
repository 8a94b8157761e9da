/*
 * Carries the content of a drag through a persistent store as byte boxes, frames, sequences, lists
 * and bitmap path tables. Containers can borrow objects or own them, but what they read back from
 * a stream they own. A byte box starts as plain bytes and becomes a memory file with its own store
 * when GetStore is first called, so its size, buffer and clone calls check which form is live.
 * Each Store writes its fields in the order that the matching Load expects, and offsets are
 * present only from version 54.
 */
#include "document/payloads/DD_DragDataStore.h"

#include "core/store/CPersistentStore.h"
#include "core/store/CPersistentType.h"
#include "core/store/DB_Exception.h"
#include "core/store/DB_MemFile.h"
#include "core/platform/PL_FileSpecs.h"

#include <cstring>

VZ_PERSISTENT_TYPE(DD_DragDataStore, 50, "DragDataStore");
VZ_PERSISTENT_TYPE(DD_DragFrame, 51, "DragFrame");
VZ_PERSISTENT_TYPE(DD_DragSequence, 52, "DragSequence");
VZ_PERSISTENT_TYPE(DD_DragObjectDataList, 70, "DragObjectDataList");
VZ_PERSISTENT_TYPE(DD_DragOffset, 75, "DragOffset");
VZ_PERSISTENT_TYPE(DD_DragBmpList, 77, "DragBmpList");

namespace {

// The has-offset flag and offset object that data stores and sequences carry
// from version 54. A flag without an object is written as false.
void storeOffset(CPersistentStore& store, bool hasOffset, const CPersistentObjBase* offset)
{
    // Older streams have no place for the flag, so nothing is written. loadOffset makes the same
    // test; if the two differed, the next field would be read from the wrong position.
    if (store.GetFileVersion() < 54)
        return;
    const bool present = hasOffset && offset;
    store << present;
    if (present)
        store.StoreObject(offset);
}

void loadOffset(CPersistentStore& store, bool& hasOffset, std::unique_ptr<CPersistentObjBase>& offset)
{
    // Cleared before the version test, so an older stream leaves no offset behind from the
    // target's previous content.
    offset.reset();
    hasOffset = false;
    if (store.GetFileVersion() < 54)
        return;
    bool present = false;
    store >> present;
    if (present) {
        offset.reset(store.LoadDynamic());
        hasOffset = true;
    }
}

// Entries of a list: null (bool), then the entry as a tagged object.
void storeEntries(CPersistentStore& store, const DD_OwnedList<CPersistentObjBase>& list)
{
    // Null entries keep their place: A, null, B is written as 3, false, A, true, false, B. Whether
    // the list owned an entry is not recorded.
    store << list.Count();
    for (CPersistentObjBase* entry : list.Items()) {
        store << (entry == nullptr);
        if (entry)
            store.StoreObject(entry);
    }
}

void loadEntries(CPersistentStore& store, DD_OwnedList<CPersistentObjBase>& list)
{
    list.Clear();
    const uint32_t count = store.ReadCount(1);
    for (uint32_t i = 0; i < count; ++i) {
        bool isNull = true;
        store >> isNull;
        // Nulls are added as well, so indexes match the stored list, and the list owns each object
        // it reads.
        list.Add(isNull ? nullptr : store.LoadDynamic(), true);
    }
}

} // namespace

// ---- DD_DragDataStore ----

DD_DragDataStore::DD_DragDataStore() : m_version(CPersistentStore::kCurrentVersion) {}

DD_DragDataStore::DD_DragDataStore(unsigned char* bytes, unsigned long length)
    : m_version(CPersistentStore::kCurrentVersion)
{
    // Takes over the array at once, so it is freed even when the length is refused or zero. It
    // must come from new[].
    std::unique_ptr<unsigned char[]> owned(bytes);
    if (bytes && length > 0) {
        // The record's length field has 32 bits; 4294967296 would wrap to 0.
        if (length > UINT32_MAX)
            throw DB_Exception("Unable to write to mem file");
        m_bytes = std::move(owned);
        m_length = static_cast<uint32_t>(length);
    }
}

// Moving leaves the memory file object where it is, so the store that was built on its address
// stays valid.
DD_DragDataStore::DD_DragDataStore(DD_DragDataStore&&) noexcept = default;
DD_DragDataStore& DD_DragDataStore::operator=(DD_DragDataStore&&) noexcept = default;

DD_DragDataStore::~DD_DragDataStore()
{
    m_offset.reset();
    m_file.reset();
    m_store.reset();
}

CPersistentStore* DD_DragDataStore::GetStore() const
{
    // Built once and then reused, so callers share one store and its position. An empty box yields
    // an empty store that can be written to.
    if (!m_store) {
        auto file = std::make_unique<DB_MemFile>();
        if (m_length > 0)
            file->Write(m_bytes.get(), m_length);
        file->Reset();
        auto store = std::make_unique<CPersistentStore>(file.get(), true);
        // The content must be read by the rules of the version it came with, not by the current
        // one.
        store->SetFileVersion(m_version);
        // The members change only after everything is built, so an exception before this point
        // leaves the box with its bytes.
        m_file = std::move(file);
        m_store = std::move(store);
        // The memory file holds the bytes from now on.
        m_bytes.reset();
        m_length = 0;
    }
    return m_store.get();
}

void DD_DragDataStore::setVersion(int version) const
{
    // The version is set in both places because GetVersion asks the store once there is one.
    m_version = version;
    if (m_store)
        m_store->SetFileVersion(version);
}

// A caller can change the version on the store itself, so the store's answer wins.
int DD_DragDataStore::GetVersion() const { return m_store ? m_store->GetFileVersion() : m_version; }

void DD_DragDataStore::Store(CPersistentStore& store) const
{
    const uint32_t length = static_cast<uint32_t>(GetStoreSize());
    store << length;
    if (length > 0) {
        store.StoreBuffer(GetBuffer(), length);
        // The record holds no version of its own, and Load takes that of the stream it reads.
        // Giving the box the target's version keeps both sides equal; an empty box keeps the
        // version it had.
        setVersion(store.GetFileVersion());
    }
    storeOffset(store, m_hasOffset, m_offset.get());
}

void DD_DragDataStore::Load(CPersistentStore& store)
{
    // The count is checked against what the stream holds before the box
    // takes any memory; the bytes are kept as read, the memory file and its
    // store come when someone asks for them.
    const uint32_t length = store.ReadCount(1);
    // Old content is dropped only after the count has been accepted, so a refused count leaves the
    // box as it was.
    m_store.reset();
    m_file.reset();
    m_bytes.reset();
    m_length = 0;
    if (length > 0) {
        // Read into a local first: if the read throws, the box is empty, not half filled.
        std::unique_ptr<unsigned char[]> bytes(new unsigned char[length]);
        store.LoadBuffer(bytes.get(), length);
        m_bytes = std::move(bytes);
        m_length = length;
    }
    loadOffset(store, m_hasOffset, m_offset);
    // GetStore passes this on to the store it builds later; there is none at this point, so
    // setting the field is enough.
    m_version = store.GetFileVersion();
}

unsigned long DD_DragDataStore::GetStoreSize() const { return m_file ? m_file->GetLength() : m_length; }

// The pointer belongs to the box. The first GetStore call frees the plain bytes, so a pointer
// taken before it must not be used afterwards.
const unsigned char* DD_DragDataStore::GetBuffer() const { return m_file ? m_file->GetBuffer() : m_bytes.get(); }

// Returns a new[] copy that the caller must free with delete[], or null for an empty box. Once a
// store exists the copy is read through it from the start, so the store's read position moves and
// a reader in the middle of it loses its place.
unsigned char* DD_DragDataStore::CloneStoreBuffer() const
{
    if (m_store)
        m_store->Rewind();
    const uint32_t length = static_cast<uint32_t>(GetStoreSize());
    if (length == 0)
        return nullptr;
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[length]);
    if (m_store)
        m_store->LoadBuffer(bytes.get(), length);
    else
        std::memcpy(bytes.get(), m_bytes.get(), length);
    return bytes.release();
}

void DD_DragDataStore::SetOffset(CPersistentObjBase* offset)
{
    // Takes ownership and deletes the previous offset. Null still sets the flag, but storeOffset
    // then writes false.
    m_offset.reset(offset);
    m_hasOffset = true;
}

// ---- DD_DragFrame ----

DD_DragFrame::DD_DragFrame() = default;

// Ownership is claimed only when there is data. When the frame does not own it, the caller must
// keep the data alive as long as the frame uses it.
DD_DragFrame::DD_DragFrame(CPersistentObjBase* data, bool ownsData, const UT_String& label,
                           const UT_Id& drawingId, const UT_Id& templateId, const UT_Id& templateVersionId,
                           const UT_String& annotation)
    : m_label(label),
      m_annotation(annotation),
      m_drawingId(drawingId),
      m_templateId(templateId),
      m_templateVersionId(templateVersionId),
      m_data(data),
      m_ownsData(ownsData && data)
{
}

DD_DragFrame::DD_DragFrame(DD_DragFrame&& other) noexcept
    : m_label(std::move(other.m_label)),
      m_annotation(std::move(other.m_annotation)),
      m_drawingId(other.m_drawingId),
      m_templateId(other.m_templateId),
      m_templateVersionId(other.m_templateVersionId),
      m_data(other.m_data),
      m_ownsData(other.m_ownsData)
{
    // Both frames hold the same pointer at this point; clearing the source leaves one owner, so
    // the data is deleted once.
    other.m_data = nullptr;
    other.m_ownsData = false;
}

DD_DragFrame& DD_DragFrame::operator=(DD_DragFrame&& other) noexcept
{
    // On self-assignment releaseData would delete the very data that is being moved.
    if (this != &other) {
        releaseData();
        m_label = std::move(other.m_label);
        m_annotation = std::move(other.m_annotation);
        m_drawingId = other.m_drawingId;
        m_templateId = other.m_templateId;
        m_templateVersionId = other.m_templateVersionId;
        m_data = other.m_data;
        m_ownsData = other.m_ownsData;
        other.m_data = nullptr;
        other.m_ownsData = false;
    }
    return *this;
}

DD_DragFrame::~DD_DragFrame() { releaseData(); }

void DD_DragFrame::releaseData()
{
    if (m_ownsData)
        delete m_data;
    // Clearing pointer and flag makes a second call harmless, which matters since Load and move
    // assignment release the data long before the destructor does.
    m_data = nullptr;
    m_ownsData = false;
}

void DD_DragFrame::Store(CPersistentStore& store) const
{
    // True means that no object follows, the same sense as the null flag of list entries.
    store << (m_data == nullptr);
    if (m_data)
        store.StoreObject(m_data);
    store << m_label << m_annotation;
}

void DD_DragFrame::Load(CPersistentStore& store)
{
    releaseData();
    // The ids never travel through a store.
    m_drawingId = UT_Id();
    m_templateId = UT_Id(0);
    m_templateVersionId = UT_Id(0);
    bool noData = true;
    store >> noData;
    if (!noData) {
        m_data = store.LoadDynamic();
        // Whatever the stored frame did, the loaded one owns its data. The flag follows the read,
        // so a read that throws leaves an empty frame.
        m_ownsData = true;
    }
    store >> m_label >> m_annotation;
}

// ---- DD_DragOffset ----

void DD_DragOffset::Store(CPersistentStore& store) const { store << m_startOffset; }

void DD_DragOffset::Load(CPersistentStore& store) { store >> m_startOffset; }

// ---- DD_DragSequence ----

DD_DragSequence::~DD_DragSequence() = default;

void DD_DragSequence::Store(CPersistentStore& store) const
{
    // Frames come first and the offset last, so a sequence older than version 54 simply ends after
    // its frames.
    storeEntries(store, m_frames);
    storeOffset(store, m_hasOffset, m_offset.get());
}

void DD_DragSequence::Load(CPersistentStore& store)
{
    loadEntries(store, m_frames);
    loadOffset(store, m_hasOffset, m_offset);
}

// With owned false the caller remains responsible for the frame and must keep it alive while the
// sequence refers to it.
void DD_DragSequence::AddFrame(CPersistentObjBase* frame, bool owned) { m_frames.Add(frame, owned); }

unsigned int DD_DragSequence::CountFrames() const { return m_frames.Count(); }

CPersistentObjBase* DD_DragSequence::GetFrame(unsigned int index) const { return m_frames.Get(index); }

CPersistentObjBase* DD_DragSequence::ChangeFrameOwnership(unsigned int index, bool owned)
{
    return m_frames.ChangeOwnership(index, owned);
}

void DD_DragSequence::SetOffset(CPersistentObjBase* offset)
{
    m_offset.reset(offset);
    m_hasOffset = true;
}

// ---- DD_DragObjectDataList ----

DD_DragObjectDataList::~DD_DragObjectDataList() = default;

void DD_DragObjectDataList::Store(CPersistentStore& store) const { storeEntries(store, m_data); }

void DD_DragObjectDataList::Load(CPersistentStore& store) { loadEntries(store, m_data); }

void DD_DragObjectDataList::AddData(CPersistentObjBase* data, bool owned) { m_data.Add(data, owned); }

unsigned int DD_DragObjectDataList::CountData() const { return m_data.Count(); }

CPersistentObjBase* DD_DragObjectDataList::GetData(unsigned int index) const { return m_data.Get(index); }

CPersistentObjBase* DD_DragObjectDataList::ChangeOwnership(unsigned int index, bool owned)
{
    return m_data.ChangeOwnership(index, owned);
}

// ---- DD_DragBmpList ----

DD_DragBmpList::~DD_DragBmpList() = default;

void DD_DragBmpList::Store(CPersistentStore& store) const
{
    // The count covers pairs, not strings: two bitmaps write 2 followed by four strings, and the
    // template path closes the record.
    store << static_cast<int32_t>(m_paths.size());
    for (const auto& [path, original] : m_paths)
        store << path << original;
    store << m_templatePath;
}

void DD_DragBmpList::Load(CPersistentStore& store)
{
    m_paths.clear();
    // A negative int32 count reads as a huge unsigned one and is refused.
    const uint32_t count = store.ReadCount(8);
    for (uint32_t i = 0; i < count; ++i) {
        UT_String path, original;
        store >> path >> original;
        // A path that occurs twice keeps the later original: a with x, then a with y, leaves a
        // with y.
        m_paths[path] = original;
    }
    store >> m_templatePath;
}

void DD_DragBmpList::AddBmpPath(const UT_String& path, const UT_String& originalPath)
{
    // Adding a known path again replaces its original.
    m_paths[path] = originalPath;
}

// Places a label's file name inside the folder, discarding any directories the label names. The
// target is written only on success, so on false the caller still has its old value.
bool DD_DragBmpList::ResolveLabelIn(const UT_String& label, const PL_FileSpec& folder, PL_FileSpec& target)
{
    if (!folder.IsValid())
        return false;
    size_t start = 0;
    // Both separators count on every platform, and the last one wins: "art/old\walk.bmp" gives
    // "walk.bmp", while "art/" leaves an empty name and is refused below.
    for (size_t i = 0; i < label.size(); ++i)
        if (label[i] == '/' || label[i] == '\\')
            start = i + 1;
    const UT_String name = label.substr(start);
    // The two dot names stand for the folder itself and its parent, not for a file in it.
    if (name.empty() || name == "." || name == "..")
        return false;
    // A string can hold a zero unit in the middle, and an interface that takes zero-terminated
    // names would cut the name off there.
    for (unsigned short unit : name)
        if (unit == 0)
            return false;
    // Works on a copy, so a failed Add changes neither the folder nor the target.
    PL_FileSpec place(folder);
    if (place.Add(name) != 0)
        return false;
    target = place;
    return true;
}
