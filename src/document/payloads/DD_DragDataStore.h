#pragma once
// The persistent pieces from which the cells of a payload are built.
//
// DD_DragDataStore (type 50): a sealed box of object-store bytes: a memory
// file with its own single-stream store, into which a drawing, a sound or an
// element's properties are written and carried as one opaque block.
//   Record: uint32 byte count, the bytes; from version 54 has-offset (bool)
//   and, when set, the offset object (tagged).
//   After a read (and after a write that had content) the inner store's
//   version is the outer store's, so the box is decoded with the version of
//   the payload or file that carried it.
// DD_DragFrame (51): one exposed cell: no-data (bool), the data (tagged) when
//   present, label, annotation. The drawing and template ids travel only in
//   memory: a frame read back has a new drawing id and zero template ids.
// DD_DragOffset (75): int32 start offset of the element's peg functions, or
//   the undo marker -1000000.
// DD_DragSequence (52): a run of cells: uint32 count, per cell null (bool,
//   true for an empty cell) and the frame (tagged); from version 54
//   has-offset (bool) and the offset (tagged).
// DD_DragObjectDataList (70): uint32 count, per entry null (bool) and the
//   object (tagged).
// DD_DragBmpList (77): int32 count, per entry key and value (strings, in key
//   order), the template path.
//
// Payloads come from other programs (clipboard, drag and drop): every count
// and length is checked against the bytes present before anything is
// allocated, and damage raises DB_Exception. Containers that own their
// entries are move-only.

#include "core/store/CPersistentObjBase.h"
#include "core/base/UT_Id.h"
#include "core/strings/UT_String.h"
#include "core/store/DB_MemFile.h"
#include "document/payloads/DD_OwnedList.h"

#include <map>
#include <memory>

class CPersistentStore;
class PL_FileSpec;

class DD_DragDataStore : public CPersistentObjBase {
public:
    // An empty box.
    DD_DragDataStore();
    // A box holding bytes; takes the buffer (allocated with new[]) and frees it.
    DD_DragDataStore(unsigned char* bytes, unsigned long length);
    DD_DragDataStore(const DD_DragDataStore&) = delete;
    DD_DragDataStore& operator=(const DD_DragDataStore&) = delete;
    DD_DragDataStore(DD_DragDataStore&&) noexcept;
    DD_DragDataStore& operator=(DD_DragDataStore&&) noexcept;
    ~DD_DragDataStore() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    // The inner store, to write objects into the box or read them out
    // (rewind it first). A payload holds one box per cell: the memory file
    // and its store are made on first use, the bytes alone are kept until.
    CPersistentStore* GetStore() const;
    unsigned long GetStoreSize() const;
    // The box's bytes (null when empty).
    const unsigned char* GetBuffer() const;
    // The version the box's bytes are decoded with (the inner store's).
    int GetVersion() const;
    // Rewinds the inner store, then reads all bytes into a new[] array the
    // caller frees with delete[]. Null for an empty box.
    unsigned char* CloneStoreBuffer() const;

    // Takes ownership of the offset object.
    void SetOffset(CPersistentObjBase* offset);
    CPersistentObjBase* GetOffset() const { return m_offset.get(); }
    bool HasOffset() const { return m_hasOffset; }

private:
    void setVersion(int version) const;

    // Until the store is made: the bytes (m_length of them) and the version.
    mutable std::unique_ptr<unsigned char[]> m_bytes;
    mutable uint32_t m_length = 0;
    mutable int m_version;
    // Declared in the order they are destroyed last to first: the offset
    // object first, then the memory file, then the store.
    mutable std::unique_ptr<CPersistentStore> m_store;
    mutable std::unique_ptr<DB_MemFile> m_file;
    bool m_hasOffset = false;
    std::unique_ptr<CPersistentObjBase> m_offset;
};

class DD_DragFrame : public CPersistentObjBase {
public:
    DD_DragFrame();
    DD_DragFrame(CPersistentObjBase* data, bool ownsData, const UT_String& label, const UT_Id& drawingId,
                 const UT_Id& templateId, const UT_Id& templateVersionId, const UT_String& annotation);
    DD_DragFrame(const DD_DragFrame&) = delete;
    DD_DragFrame& operator=(const DD_DragFrame&) = delete;
    DD_DragFrame(DD_DragFrame&& other) noexcept;
    DD_DragFrame& operator=(DD_DragFrame&& other) noexcept;
    ~DD_DragFrame() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    CPersistentObjBase* GetDataFrame() const { return m_data; }
    bool OwnsData() const { return m_ownsData; }
    // A receiver that keeps the data clears the flag first.
    void SetOwnsData(bool owns) { m_ownsData = owns && m_data; }
    UT_String GetLabel() const { return m_label; }
    UT_String GetAnnotation() const { return m_annotation; }
    const UT_Id& GetDrawingId() const { return m_drawingId; }
    const UT_Id& GetTemplateId() const { return m_templateId; }
    const UT_Id& GetTemplateVersionId() const { return m_templateVersionId; }

private:
    void releaseData();

    UT_String m_label;
    UT_String m_annotation;
    UT_Id m_drawingId;
    UT_Id m_templateId = UT_Id(0);
    UT_Id m_templateVersionId = UT_Id(0);
    CPersistentObjBase* m_data = nullptr;
    bool m_ownsData = false;
};

class DD_DragOffset : public CPersistentObjBase {
public:
    DD_DragOffset() = default;
    explicit DD_DragOffset(int startOffset) : m_startOffset(startOffset) {}

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    void SetStartOffset(int offset) { m_startOffset = offset; }
    int GetStartOffset() const { return m_startOffset; }

private:
    int32_t m_startOffset = 0;
};

class DD_DragSequence : public CPersistentObjBase {
public:
    DD_DragSequence() = default;
    DD_DragSequence(const DD_DragSequence&) = delete;
    DD_DragSequence& operator=(const DD_DragSequence&) = delete;
    DD_DragSequence(DD_DragSequence&&) noexcept = default;
    DD_DragSequence& operator=(DD_DragSequence&&) noexcept = default;
    ~DD_DragSequence() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    // A null frame (an empty cell) is recorded as not owned.
    virtual void AddFrame(CPersistentObjBase* frame, bool owned);
    virtual unsigned int CountFrames() const;
    virtual CPersistentObjBase* GetFrame(unsigned int index) const;
    // Changes the flag of a non-null frame; returns the frame.
    virtual CPersistentObjBase* ChangeFrameOwnership(unsigned int index, bool owned);

    // Takes ownership of the offset object.
    void SetOffset(CPersistentObjBase* offset);
    CPersistentObjBase* GetOffset() const { return m_offset.get(); }
    bool HasOffset() const { return m_hasOffset; }

private:
    DD_OwnedList<CPersistentObjBase> m_frames;
    bool m_hasOffset = false;
    std::unique_ptr<CPersistentObjBase> m_offset;
};

class DD_DragObjectDataList : public CPersistentObjBase {
public:
    DD_DragObjectDataList() = default;
    DD_DragObjectDataList(const DD_DragObjectDataList&) = delete;
    DD_DragObjectDataList& operator=(const DD_DragObjectDataList&) = delete;
    DD_DragObjectDataList(DD_DragObjectDataList&&) noexcept = default;
    DD_DragObjectDataList& operator=(DD_DragObjectDataList&&) noexcept = default;
    ~DD_DragObjectDataList() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    virtual void AddData(CPersistentObjBase* data, bool owned);
    virtual unsigned int CountData() const;
    virtual CPersistentObjBase* GetData(unsigned int index) const;
    virtual CPersistentObjBase* ChangeOwnership(unsigned int index, bool owned);

private:
    DD_OwnedList<CPersistentObjBase> m_data;
};

// The bitmap files that travel beside a payload: the path a drawing refers
// to, mapped to the path it came from; and the template file the payload was
// read from. These paths come from whoever made the payload: they are labels
// to look files up by, never places to write to. A receiver that must place
// a bitmap uses ResolveLabelIn, which keeps only the file name.
class DD_DragBmpList : public CPersistentObjBase {
public:
    DD_DragBmpList() = default;
    ~DD_DragBmpList() override;

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    // Inserts or replaces the entry.
    void AddBmpPath(const UT_String& path, const UT_String& originalPath);
    std::map<UT_String, UT_String> GetBitmapPathList() const { return m_paths; }
    void SetTemplatePath(const UT_String& path) { m_templatePath = path; }
    const UT_String& GetTemplatePath() const { return m_templatePath; }

    // The place inside folder for the file a label names: folder + the
    // label's last path component. False (target untouched) when that
    // component is empty, "." or "..", or the folder is empty.
    static bool ResolveLabelIn(const UT_String& label, const PL_FileSpec& folder, PL_FileSpec& target);

private:
    std::map<UT_String, UT_String> m_paths;
    UT_String m_templatePath;
};
