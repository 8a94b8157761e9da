#pragma once
// The base of every palette entry, and the container that keeps one version
// of an entry per palette style.

#include "core/store/CPersistentStore.h"
#include "core/strings/UT_String.h"
#include "document/colour/CM_ColorDefs.h"

#include <list>
#include <stdexcept>
#include <map>
#include <vector>

// A palette entry: a name and a colour id.
class CM_BaseColorObj : public CPersistentObjBase {
public:
    // Empty name, colour id -1.
    CM_BaseColorObj() : m_id(-1) {}
    // The given id when keepId is true, a new unique id otherwise.
    CM_BaseColorObj(const UT_String& name, long long id, bool keepId) : m_name(name), m_id(CM_MakeId(id, keepId)) {}

    // The base part: name, then colour id.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    ~CM_BaseColorObj() override = default;
    // 0 for colours, 1 for textures.
    virtual int GetKindOfColor() const = 0;
    virtual bool IsOpaque(const CM_StyleId& style) const = 0;
    virtual bool IsCorrection() const { return false; }

    const UT_String& GetName() const { return m_name; }
    void SetName(const UT_String& name) { m_name = name; }
    const CM_ColorId_t& GetColorId() const { return m_id; }
    void SetColorId(const CM_ColorId_t& id) { m_id = id; }

protected:
    UT_String m_name;
    CM_ColorId_t m_id;
};

// Reads a tagged colour object (CM_Color, CM_CorrectedColor or CM_Texture);
// the caller owns it. Any other type id raises DB_Exception before anything
// of the record is read, so foreign objects cannot nest in colour lists.
CM_BaseColorObj* CM_LoadColorObject(CPersistentStore& store);

// One version (the data of one style) per style id, in ascending style id.
template <class T>
class CM_ColorVersion : public CM_BaseColorObj {
public:
    typedef std::map<CM_StyleId, T> VersionMap;

    CM_ColorVersion() = default;
    CM_ColorVersion(const UT_String& name, long long id, bool keepId) : CM_BaseColorObj(name, id, keepId) {}

    // Adds the version only when the style has none.
    void AddNewVersion(const CM_StyleId& style, const T& version) { m_versions.emplace(style, version); }
    // Sets the style's version, adding it when absent.
    void ModifyVersion(const CM_StyleId& style, const T& version) { m_versions[style] = version; }
    // The style must exist (std::out_of_range otherwise).
    T& GetVersion(const CM_StyleId& style) { return m_versions.at(style); }
    const T& GetVersion(const CM_StyleId& style) const { return m_versions.at(style); }
    bool HasStyle(const CM_StyleId& style) const { return m_versions.count(style) != 0; }
    // The smallest style id; the map must not be empty (std::out_of_range).
    const CM_StyleId& GetFirstStyle() const
    {
        if (m_versions.empty())
            throw std::out_of_range("colour without versions");
        return m_versions.begin()->first;
    }
    void DuplicateStyle(const CM_StyleId& from, const CM_StyleId& to)
    {
        T copy = GetVersion(from);
        AddNewVersion(to, copy);
    }
    void ChangeStyle(const CM_StyleId& from, const CM_StyleId& to)
    {
        if (from == to)
            return;
        auto it = m_versions.find(from);
        if (it != m_versions.end()) {
            T copy = it->second;
            AddNewVersion(to, copy);
        }
        RemoveVersion(from);
    }
    // A colour never loses its last version.
    void RemoveVersion(const CM_StyleId& style)
    {
        if (m_versions.size() > 1)
            m_versions.erase(style);
    }
    // Each listed style must exist (std::out_of_range, nothing changed).
    template <class Container>
    void RemoveValuesExcept(const Container& styles)
    {
        std::vector<std::pair<CM_StyleId, T>> kept;
        for (const CM_StyleId& s : styles)
            kept.emplace_back(s, GetVersion(s));
        m_versions.clear();
        for (auto& [s, v] : kept)
            AddNewVersion(s, v);
    }
    void RemoveValuesExcept(const CM_StyleId& style) { RemoveValuesExcept(std::vector<CM_StyleId>{style}); }
    void CopyAllVersion(const CM_ColorVersion& other)
    {
        if (&other == this)
            return;
        m_versions = other.m_versions;
    }

    const VersionMap& GetVersions() const { return m_versions; }
    // The style index such colours stored before styles had ids; a fresh id
    // for colours made since.
    const CM_StyleId& GetLegacyStyleId() const { return m_legacyStyle; }

    void Load(CPersistentStore& store) override
    {
        LoadVersions(store);
        CM_BaseColorObj::Load(store);
    }
    void Store(CPersistentStore& store) const override
    {
        StoreVersions(store);
        CM_BaseColorObj::Store(store);
    }

protected:
    void StoreVersions(CPersistentStore& store) const { store << m_versions; }
    // The versions read replace those the constructor made. Below version 55:
    // the legacy style index, then the versions as a list, version i under
    // style id i.
    void LoadVersions(CPersistentStore& store)
    {
        VersionMap read;
        if (store.GetFileVersion() < 55) {
            int legacy = 0;
            store >> legacy;
            std::vector<T> list;
            store >> list;
            for (size_t i = 0; i < list.size(); ++i)
                read.emplace(CM_StyleId(static_cast<int>(i)), list[i]);
            m_legacyStyle = CM_StyleId(legacy);
        } else {
            store >> read;
        }
        m_versions.swap(read);
    }

    VersionMap m_versions;
    CM_StyleId m_legacyStyle;
};
