#pragma once
// File descriptors: a template-library entry dragged (a template, image,
// sound, movie or catalog) travels as a file descriptor of its kind with a
// DD_DragFile as data; files dragged in from outside travel as a
// DD_DragExternalFileDescriptor holding their paths (which are not stored:
// the descriptor means something only in the process that received the
// outside drag). Every descriptor record here is empty.
//
// DD_DragFile record (type 71): the library node's identifier (64-bit), the
// entry's name (string).

#include "core/base/UT_Id.h"
#include "document/payloads/DD_DragObjectDescriptor.h"

#include <vector>

class DD_DragFileDescriptor : public DD_DragObjectDescriptor {
    DD_DECLARE_DRAG_OBJECT_TYPE()
public:
    DD_DragFileDescriptor() = default;
    ~DD_DragFileDescriptor() override;

    virtual std::string GetDragCompareInfo() const;

    // A new descriptor of the kind a file with this extension gets (case
    // ignored): the template extension of the core configuration, then image,
    // movie ("swf" or one the import provider takes) and sound formats.
    // Null when nothing recognises it. The caller owns the result.
    static DD_DragFileDescriptor* CreateFileDescriptor(const UT_String& extension);
};

#define DD_DECLARE_FILE_DESCRIPTOR_KIND(Class)                   \
    class Class : public DD_DragFileDescriptor {                 \
        DD_DECLARE_DRAG_OBJECT_TYPE()                            \
    public:                                                      \
        Class() = default;                                       \
        ~Class() override;                                       \
        std::string GetDragCompareInfo() const override;         \
    };

DD_DECLARE_FILE_DESCRIPTOR_KIND(DD_DragTemplateFileDescriptor)
DD_DECLARE_FILE_DESCRIPTOR_KIND(DD_DragSoundFileDescriptor)
DD_DECLARE_FILE_DESCRIPTOR_KIND(DD_DragImageFileDescriptor)
DD_DECLARE_FILE_DESCRIPTOR_KIND(DD_DragMovieFileDescriptor)
DD_DECLARE_FILE_DESCRIPTOR_KIND(DD_DragCatalogFileDescriptor)

class DD_DragFile : public CPersistentObjBase {
public:
    // A new unique identifier and an empty name.
    DD_DragFile() = default;
    DD_DragFile(const UT_Id& guid, const UT_String& name) : m_guid(guid), m_name(name) {}

    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;

    const UT_Id& GetGuid() const { return m_guid; }
    UT_String GetName() const { return m_name; }

private:
    UT_Id m_guid;
    UT_String m_name;
};

// Rewrites one line of a "text/uri-list" into a file path: the line's end
// (CR or LF) is dropped, the text percent-decoded, parsed as a URL and
// printed without its scheme, and the leading "/" of the authority part
// removed ("file:///a%20b.png" gives "/a b.png").
struct DD_CleanExtFilePath {
    void operator()(UT_String& line) const;
};

class DD_DragExternalFileDescriptor : public DD_DragObjectDescriptor {
    DD_DECLARE_DRAG_OBJECT_TYPE()
public:
    DD_DragExternalFileDescriptor() = default;
    // With clean set every path goes through DD_CleanExtFilePath; then the
    // paths of image formats the bitmap system reads are kept in m_paths and
    // template files in m_templates, each in order; anything else is left out.
    DD_DragExternalFileDescriptor(std::vector<UT_String> paths, bool clean);
    ~DD_DragExternalFileDescriptor() override;

    virtual std::string GetDragCompareInfo() const;

    // Splits a "text/uri-list" at line feeds (empty lines skipped) and builds
    // the cleaned descriptor (images and templates) from the lines.
    static DD_DragExternalFileDescriptor* FromUriList(const std::string& uriList);

    std::vector<UT_String> m_paths;
    // Template files travel apart from the images: only a receiver that
    // reads templates (the exposure sheet) gets to see them.
    std::vector<UT_String> m_templates;
};
