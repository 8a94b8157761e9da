#pragma once
// AS_MediaName: the names of one exposure column's content as the exposure
// sheet lists them: the element or media name, the names of its drawings
// or frames, and the media object they come from (media link elements only;
// held through its shared base until the media classes need more).

#include "core/base/UT_SharedPtr.h"
#include "core/strings/UT_String.h"

#include <vector>

class AS_MediaName {
public:
    void Reset()
    {
        m_name.clear();
        m_labels.clear();
        m_media = nullptr;
    }
    const UT_String& GetName() const { return m_name; }
    void SetName(const UT_String& name) { m_name = name; }
    const std::vector<UT_String>& GetLabels() const { return m_labels; }
    std::vector<UT_String>& GetLabels() { return m_labels; }
    void AddLabel(const UT_String& label) { m_labels.push_back(label); }
    // The index-th label, empty past the end.
    UT_String GetLabel(int index) const
    {
        return index >= 0 && static_cast<size_t>(index) < m_labels.size() ? m_labels[index] : UT_String();
    }
    const UT_SharedPtr<UT_ShareBase>& GetMedia() const { return m_media; }
    void SetMedia(UT_ShareBase* media) { m_media = media; }

private:
    UT_String m_name;
    std::vector<UT_String> m_labels;
    UT_SharedPtr<UT_ShareBase> m_media;
};
