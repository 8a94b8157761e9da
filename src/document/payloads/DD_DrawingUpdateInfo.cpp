/*
 * Keeps one entry per drawing concerned by an update and answers whether that drawing is
 * authorised. The entries sit in a collection ordered by operator<, so that operator also decides
 * which entries count as the same. AddInfo and SetAuthorisation fill it, and the GetAuthorisation
 * overloads read it according to m_byId and m_byName. Questions about a whole template go through
 * a map built on demand, which has to be invalidated whenever entries are added or removed.
 */
#include "document/payloads/DD_DrawingUpdateInfo.h"

#include <QString>

namespace {
// Used for drawing names, so "Bg_01" and "bg_01" match.
bool sameNoCase(const UT_String& a, const UT_String& b)
{
    return a.ToQString().compare(b.ToQString(), Qt::CaseInsensitive) == 0;
}
} // namespace

// The authorisation is not a parameter; SetAuthorisation sets it on an entry already in the
// collection.
DD_DrawingUpdateInfo::DD_DrawingUpdateInfo(AS_CommonLevelId commonId, DopeSheetDrawingId drawingId,
                                           const UT_Id& templateId, const UT_Id& templateVersionId,
                                           const UT_String& drawingName, const UT_String& templateDrawingName,
                                           const UT_Id& templateDrawingId, bool modified, bool isNew,
                                           bool sameElement)
    : m_commonId(commonId), m_drawingId(drawingId), m_templateDrawingId(templateDrawingId), m_templateId(templateId),
      m_templateVersionId(templateVersionId), m_drawingName(drawingName), m_templateDrawingName(templateDrawingName),
      m_modified(modified), m_new(isNew), m_sameElement(sameElement)
{
}

// The template drawing name counts only while the drawing id is -1. Two entries for element 3 and
// drawing 7 are the same entry whatever their names, while two for element 3 and drawing -1 named
// "a" and "b" are both kept. GetAuthorisation relies on this for its direct lookup.
bool DD_DrawingUpdateInfo::operator<(const DD_DrawingUpdateInfo& other) const
{
    if (m_commonId.GetId() != other.m_commonId.GetId())
        return m_commonId.GetId() < other.m_commonId.GetId();
    if (m_drawingId.GetId() != other.m_drawingId.GetId())
        return m_drawingId.GetId() < other.m_drawingId.GetId();
    if (m_drawingId.GetId() == -1)
        return m_templateDrawingName < other.m_templateDrawingName;
    return false;
}

bool DD_DrawingUpdateInfo::IsEqual(const AS_CommonLevelId& commonId, const UT_Id& templateId,
                                   const UT_Id& templateDrawingId) const
{
    return m_commonId == commonId && m_templateId == templateId && m_templateDrawingId == templateDrawingId;
}

bool DD_DrawingUpdateInfo::IsEqual(const AS_CommonLevelId& commonId, DopeSheetDrawingId drawingId) const
{
    return m_commonId == commonId && m_drawingId == drawingId;
}

bool DD_DrawingUpdateInfo::IsEqual(const AS_CommonLevelId& commonId, const UT_String& drawingName) const
{
    return m_commonId == commonId && sameNoCase(m_drawingName, drawingName);
}

void DD_DrawingUpdateInfoCol::AddInfo(const DD_DrawingUpdateInfo& info)
{
    // Inserting alone would leave an equivalent older entry in place, so it is erased first. Its
    // authorisation is dropped with it.
    m_infos.erase(info);
    m_infos.insert(info);
    m_firstOfReferenceKnown = false;
}

// Maps element and template to the m_sameElement flag of the first such entry. If two entries
// share the pair and hold true and then false, the map says true. It is rebuilt only after a
// change, so repeated queries do not walk the entries.
const std::map<std::pair<int32_t, UT_Id>, bool>& DD_DrawingUpdateInfoCol::FirstOfEachReference() const
{
    if (!m_firstOfReferenceKnown) {
        m_firstOfReference.clear();
        // In order, so the first entry of each pair stays.
        for (const DD_DrawingUpdateInfo& info : m_infos)
            m_firstOfReference.emplace(std::make_pair(info.m_commonId.GetId(), info.m_templateId), info.m_sameElement);
        m_firstOfReferenceKnown = true;
    }
    return m_firstOfReference;
}

bool DD_DrawingUpdateInfoCol::SetAuthorisation(AS_CommonLevelId commonId, DopeSheetDrawingId drawingId,
                                               const UT_String& templateName, bool on)
{
    for (auto it = m_infos.begin(); it != m_infos.end(); ++it) {
        if (!it->IsEqual(commonId, drawingId))
            continue;
        // With drawing id -1 several entries can match the ids, and the template drawing name
        // picks the right one.
        if (drawingId.GetId() == -1 && it->m_templateDrawingName != templateName)
            continue;
        // The entry is replaced by a changed copy. The flag plays no part in the ordering or in
        // the cached map, so the cache stays valid. The erase invalidates the iterator, hence the
        // immediate return.
        DD_DrawingUpdateInfo changed = *it;
        changed.m_authorised = on;
        m_infos.erase(it);
        m_infos.insert(changed);
        return true;
    }
    return false;
}

bool DD_DrawingUpdateInfoCol::IsElementReference(AS_CommonLevelId commonId, const UT_Id& templateId) const
{
    return FirstOfEachReference().count(std::make_pair(commonId.GetId(), templateId)) != 0;
}

bool DD_DrawingUpdateInfoCol::IsElementName(AS_CommonLevelId commonId, const UT_Id& templateId,
                                            bool& sameElement) const
{
    // An update asks for each drawing it meets by name, of any template.
    const auto& first = FirstOfEachReference();
    const auto it = first.find(std::make_pair(commonId.GetId(), templateId));
    // sameElement is left untouched when the pair is unknown.
    if (it == first.end())
        return false;
    sameElement = it->second;
    return true;
}

void DD_DrawingUpdateInfoCol::DeleteAllReference(AS_CommonLevelId commonId, const UT_Id& templateId)
{
    // erase returns the following entry, so the iterator advances only when nothing was removed.
    for (auto it = m_infos.begin(); it != m_infos.end();)
        if (it->m_commonId == commonId && it->m_templateId == templateId)
            it = m_infos.erase(it);
        else
            ++it;
    m_firstOfReferenceKnown = false;
}

bool DD_DrawingUpdateInfoCol::GetAuthorisation(AS_CommonLevelId commonId, DopeSheetDrawingId drawingId,
                                               const UT_String& name) const
{
    // With neither criterion switched on, nothing is authorised.
    if (!m_byId && !m_byName)
        return false;
    if (m_byId && drawingId.GetId() != -1) {
        // Entries order by element and drawing id, so at most one has both:
        // found without walking the others (an update asks once per drawing).
        const auto it = m_infos.find(DD_DrawingUpdateInfo(commonId, drawingId, UT_Id(0), UT_Id(0), UT_String(),
                                                          UT_String(), UT_Id(0), false, false, false));
        if (it == m_infos.end() || !it->IsEqual(commonId, drawingId))
            return false;
        return (!m_byName || it->IsEqual(commonId, name)) && it->m_authorised;
    }
    // Reached when ids are not compared or the drawing id is -1, where several entries may share
    // the ids. The first one that meets the active criteria decides, even if a later match has a
    // different flag.
    for (const DD_DrawingUpdateInfo& info : m_infos) {
        if (m_byId && !info.IsEqual(commonId, drawingId))
            continue;
        if (!m_byName)
            return info.m_authorised;
        if (info.IsEqual(commonId, name))
            return info.m_authorised;
    }
    return false;
}

// Template ids are not part of the ordering, so a match by them needs a walk instead of a direct
// lookup.
bool DD_DrawingUpdateInfoCol::GetAuthorisation(AS_CommonLevelId commonId, const UT_Id& templateId,
                                               const UT_Id& templateDrawingId) const
{
    if (!m_byId && !m_byName)
        return false;
    for (const DD_DrawingUpdateInfo& info : m_infos)
        if (!m_byId || info.IsEqual(commonId, templateId, templateDrawingId))
            return info.m_authorised;
    return false;
}
