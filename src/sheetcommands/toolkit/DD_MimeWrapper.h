#pragma once
// The drag data of this program: one object-store stream placed in the
// toolkit's MIME data under "application/vzs.dd" (core string 19).
//
//   1 drop mode            under the store's current version
//   2 data version         int32; from here on the store runs under it
//   3 bitmap flag          bool, only when the version (unsigned) is above 57
//   4 bitmap list          tagged, only when the flag is true
//   5 preview geometry     six doubles (held as floats)
//   6 id                   UT_Id, the source's id
//   7 descriptor           tagged DD_DragObjectDescriptor
//   8 data object          tagged
//
// Writing: a drag object of data version 0, 30 or 31 is written with the store's
// own current version in field 2; any other version is written as it is and
// the store switches to it.
//
// The bytes come from any program on the desktop: they are read only through
// the object store (every count checked against the bytes present), the
// version must be one this program writes (1 to the current), and a
// descriptor or data object of a class that is not a payload class is
// refused like damage. Readers never throw: they give false or null and the
// reason.

#include "core/base/UT_Id.h"
#include "core/strings/UT_String.h"
#include "document/payloads/DD_DropMode.h"

#include <QByteArray>
#include <QString>

#include <memory>

class CPersistentObjBase;
class DD_DragBmpList;
class DD_DragObject;
class DD_DragObjectDescriptor;

// What a receiver learns of a payload while the drag passes: everything but
// the data object.
struct DD_MimeHeader {
    DD_MimeHeader();
    ~DD_MimeHeader();
    DD_MimeHeader(DD_MimeHeader&&) noexcept;
    DD_MimeHeader& operator=(DD_MimeHeader&&) noexcept;

    DD_DropMode m_mode;
    int32_t m_dataVersion = 0;
    std::unique_ptr<DD_DragBmpList> m_bitmaps;
    float m_preview[6] = {0, 0, 0, 0, 0, 0};
    UT_Id m_id = UT_Id(0);
    std::unique_ptr<DD_DragObjectDescriptor> m_descriptor;
};

class DD_MimeWrapper {
public:
    // The MIME type of the program's drag data, from core configuration
    // string 19 ("application/vzs.dd" when none is set).
    static QString MimeType();
    static QString UriListType() { return QStringLiteral("text/uri-list"); }

    // The wrapper's bytes. Raises DB_Exception for a payload without
    // descriptor or data, or of a class that cannot be stored.
    static QByteArray Write(const DD_DragObject& object, const DD_DropMode& mode, const float preview[6],
                            const UT_Id& id);

    // Fields 1 to 7. False, with the reason in error, for damaged or foreign
    // bytes; header is then left empty.
    static bool ReadHeader(const QByteArray& bytes, DD_MimeHeader& header, UT_String* error = nullptr) noexcept;
    // Field 8 (the fields before it read and discarded under dataVersion): a
    // new data object the caller owns, or null with the reason.
    static CPersistentObjBase* ReadDataObject(const QByteArray& bytes, int dataVersion,
                                              UT_String* error = nullptr) noexcept;

    // The classes a payload may carry: any descriptor class; as data a level
    // list, a data list or a library file.
    static bool IsPayloadDescriptor(const CPersistentObjBase* object);
    static bool IsPayloadData(const CPersistentObjBase* object);
    // The versions a payload may be read under.
    static bool IsReadableVersion(int version);
};
