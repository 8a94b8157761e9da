#pragma once
// DD_DragObject: one drag, paste or drop payload in memory: the descriptor
// (what travels), the data object (the thing itself), an optional list of
// bitmap files and the store version the data was written with. It owns all
// of them; a consumer that keeps a part takes it out with a Release call.
// A payload made from native drag data converts it on first use, once.
//
// Payload bytes come from other programs: DD_LoadPayloadObject reads one
// from bytes and turns damage into a null result with the error text, so a
// drop or paste that starts there never sees an exception.
//
// DD_DragMessage and DD_DragMode are the two small records that travel with
// drags.

#include "core/base/UT_Id.h"
#include "core/strings/UT_String.h"

#include <memory>

class CPersistentObjBase;
class DD_DragBmpList;
class DD_DragObjectDescriptor;

// The platform half of a payload received from a drag: builds the data
// object from the toolkit's drag data. Implemented by the widget glue.
class DD_NativeDragObject {
public:
    virtual ~DD_NativeDragObject();
    // A new data object (the caller owns it); may throw DB_Exception.
    virtual CPersistentObjBase* ConvertNativeData() = 0;
};

class DD_DragObject {
public:
    static constexpr int kDefaultDataVersion = 64;

    DD_DragObject();
    // Takes ownership of all three.
    DD_DragObject(CPersistentObjBase* data, DD_DragObjectDescriptor* descriptor, DD_DragBmpList* bitmaps,
                  int dataVersion);
    // Takes ownership of all three; the data comes from native on first use.
    DD_DragObject(DD_NativeDragObject* native, DD_DragObjectDescriptor* descriptor, DD_DragBmpList* bitmaps);
    DD_DragObject(const DD_DragObject&) = delete;
    DD_DragObject& operator=(const DD_DragObject&) = delete;
    DD_DragObject(DD_DragObject&&) noexcept;
    DD_DragObject& operator=(DD_DragObject&&) noexcept;
    // Deletes the data object, the descriptor, the native object and the
    // bitmap list, in that order.
    virtual ~DD_DragObject();

    DD_DragObjectDescriptor* GetDragObjectDescriptor() const { return m_descriptor; }
    DD_DragBmpList* GetDragBmpList() const { return m_bitmaps; }
    int GetDataVersion() const { return m_dataVersion; }

    // The data object, converted from the native object the first time; null
    // when there is neither. The drag object keeps ownership. A conversion
    // that throws leaves no data object and lets the exception pass.
    CPersistentObjBase* GetDragDataObject() const;
    // The same for the place where a drop or paste starts: damaged native
    // data gives null, with the reason in error (when given), never an
    // exception.
    CPersistentObjBase* TryGetDragDataObject(UT_String* error = nullptr) const noexcept;
    // Hand a part out: the caller owns it and the field becomes null.
    CPersistentObjBase* ReleaseDragDataObject();
    DD_DragObjectDescriptor* ReleaseDragObjectDescriptor();
    DD_DragBmpList* ReleaseDragBmpList();

private:
    void destroy() noexcept;

    int m_dataVersion = kDefaultDataVersion;
    DD_DragObjectDescriptor* m_descriptor = nullptr;
    DD_DragBmpList* m_bitmaps = nullptr;
    mutable CPersistentObjBase* m_data = nullptr;
    mutable DD_NativeDragObject* m_native = nullptr;
};

// Reads one tagged object from payload bytes with a single-stream store of
// the given version. Null, with the exception's text in error (when given),
// for damaged or foreign bytes; the caller owns the result.
CPersistentObjBase* DD_LoadPayloadObject(const unsigned char* bytes, unsigned long length, int version,
                                         UT_String* error = nullptr);

// What a drop receiver is told while a drag passes over it.
class DD_DragMessage {
public:
    DD_DragMessage();
    DD_DragMessage(const DD_DragMessage&) = default;
    DD_DragMessage& operator=(const DD_DragMessage&) = default;
    virtual ~DD_DragMessage();

    bool m_copyKey = false;
    bool m_linkKey = false;
    bool m_shiftKey = false;
    int m_x = -1;
    int m_y = -1;
    bool m_receiver = true;
    // The payload's drop mode has write mode 4 (merge).
    bool m_merge = false;
    // The drag's preview geometry, as the drag source wrote it.
    int32_t m_preview[6] = {0, 0, 0, 0, 0, 0};
    // The drag source's identifier.
    UT_Id m_sourceId;
};

// How cells are captured into a payload.
class DD_DragMode {
public:
    DD_DragMode() = default;
    explicit DD_DragMode(bool forUndo) : m_forUndo(forUndo) {}

    DD_DragMode& SetAllDrawings(bool all)
    {
        m_allDrawings = all;
        return *this;
    }
    bool IsForUndo() const { return m_forUndo; }
    bool IsAllDrawings() const { return m_allDrawings; }
    bool IsKeepOffset() const { return m_keepOffset; }
    void SetKeepOffset(bool keep) { m_keepOffset = keep; }

private:
    // The capture is made for an undo command.
    bool m_forUndo = false;
    // Every drawing of the element travels, not only the exposed ones.
    bool m_allDrawings = false;
    // With for-undo set, the peg start offset is still recorded.
    bool m_keepOffset = false;
};
