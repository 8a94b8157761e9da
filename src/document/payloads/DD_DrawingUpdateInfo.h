#pragma once
// What an update of drawings from a template may do: one entry per drawing
// of a receiving element that corresponds to a template drawing (or per
// template drawing the element lacks), with whether the user authorised the
// update. Entries order by common element, then drawing id; entries for
// missing drawings (drawing id -1) order by their template drawing names.

#include "core/base/UT_Id.h"
#include "core/strings/UT_String.h"
#include "document/elements/AS_LevelIds.h"

#include <map>
#include <set>
#include <utility>

class DD_DrawingUpdateInfo {
public:
    DD_DrawingUpdateInfo(AS_CommonLevelId commonId, DopeSheetDrawingId drawingId, const UT_Id& templateId,
                         const UT_Id& templateVersionId, const UT_String& drawingName,
                         const UT_String& templateDrawingName, const UT_Id& templateDrawingId, bool modified,
                         bool isNew, bool sameElement);

    bool operator<(const DD_DrawingUpdateInfo& other) const;

    bool IsEqual(const AS_CommonLevelId& commonId, const UT_Id& templateId, const UT_Id& templateDrawingId) const;
    bool IsEqual(const AS_CommonLevelId& commonId, DopeSheetDrawingId drawingId) const;
    // The drawing name compared without regard to case.
    bool IsEqual(const AS_CommonLevelId& commonId, const UT_String& drawingName) const;

    AS_CommonLevelId m_commonId;
    DopeSheetDrawingId m_drawingId;
    UT_Id m_templateDrawingId;
    UT_Id m_templateId;
    UT_Id m_templateVersionId;
    UT_String m_drawingName;
    UT_String m_templateDrawingName;
    bool m_modified = false;
    bool m_new = false;
    bool m_authorised = true;
    bool m_sameElement = false;
};

class DD_DrawingUpdateInfoCol {
public:
    using Set = std::set<DD_DrawingUpdateInfo>;

    DD_DrawingUpdateInfoCol() = default;

    // Inserts; an entry that orders equal is replaced by the new one.
    void AddInfo(const DD_DrawingUpdateInfo& info);
    Set::const_iterator Begin() const { return m_infos.begin(); }
    Set::const_iterator End() const { return m_infos.end(); }
    size_t Size() const { return m_infos.size(); }
    // The authorised flag of an entry (found by common element and drawing id).
    bool SetAuthorisation(AS_CommonLevelId commonId, DopeSheetDrawingId drawingId, const UT_String& templateName,
                          bool on);

    void SetTemplateLevelName(const UT_String& name) { m_templateLevelName = name; }
    const UT_String& GetTemplateLevelName() const { return m_templateLevelName; }
    bool IsDrawingName() const { return m_byName; }
    bool IsDrawingId() const { return m_byId; }
    void SetDrawingName(bool on) { m_byName = on; }
    void SetDrawingId(bool on) { m_byId = on; }

    // Some entry has this common element and template id.
    bool IsElementReference(AS_CommonLevelId commonId, const UT_Id& templateId) const;
    // The first such entry's same-element flag; false when there is none.
    bool IsElementName(AS_CommonLevelId commonId, const UT_Id& templateId, bool& sameElement) const;
    void DeleteAllReference(AS_CommonLevelId commonId, const UT_Id& templateId);
    bool GetAuthorisation(AS_CommonLevelId commonId, DopeSheetDrawingId drawingId, const UT_String& name) const;
    bool GetAuthorisation(AS_CommonLevelId commonId, const UT_Id& templateId, const UT_Id& templateDrawingId) const;

private:
    // The first entry (in order) of each element and template: its
    // same-element flag. Made when first asked, forgotten when entries come
    // or go (a change of authorisation keeps it).
    const std::map<std::pair<int32_t, UT_Id>, bool>& FirstOfEachReference() const;

    Set m_infos;
    mutable std::map<std::pair<int32_t, UT_Id>, bool> m_firstOfReference;
    mutable bool m_firstOfReferenceKnown = false;
    UT_String m_templateLevelName;
    bool m_byName = true;
    bool m_byId = true;
};
