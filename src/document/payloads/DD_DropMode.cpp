#include "document/payloads/DD_DropMode.h"

#include "core/store/CPersistentStore.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"

DD_DropMode::DD_DropMode() = default;

DD_DropMode::DD_DropMode(WriteMode mode) : m_writeMode(mode) {}

DD_DropMode DD_DropMode::GetClipBoardDefault()
{
    DD_DropMode mode(kOverwrite);
    mode.m_copy = true;
    return mode;
}

DD_DropMode DD_DropMode::GetSPDefault()
{
    DD_DropMode mode(kOverwrite);
    const bool flags = UT_Config<UT_ConfigCore>::GetConfig(UT_ConfigCore::kBool3_SPPasteDropModeFlags);
    mode.m_autoExtend = flags;
    mode.m_keyFrameMode = flags;
    return mode;
}

void DD_DropMode::SetTemplateSource(const UT_Id& templateId, const UT_Id& versionId)
{
    m_templateId = templateId;
    m_templateVersionId = versionId;
    m_templateSource = kModeTemplate;
}

int32_t DD_DropMode::ReflectWrite(DD_DropMode& out) const
{
    out = *this;
    switch (m_writeMode) {
    case kInsert:
        out.m_writeMode = (m_autoExtend && m_keyFrameMode) ? kOverwrite : kKeepExposure;
        out.m_readMode = kRemove;
        break;
    case kOverwrite:
        out.m_writeMode = kOverwrite;
        out.m_readMode = kEmpty;
        break;
    case kKeepExposure:
        out.m_writeMode = kInsert;
        out.m_readMode = kEmptyKeepPegs;
        break;
    case kMerge:
        out.m_writeMode = kMerge;
        out.m_readMode = kMergeRead;
        break;
    default:
        break;
    }
    return out.m_writeMode;
}

void DD_DropMode::Reverse(DD_DropMode& out) const
{
    out = *this;
    switch (m_writeMode) {
    case kOverwrite: out.m_readMode = kEmpty; break;
    case kKeepExposure: out.m_readMode = kEmptyKeepPegs; break;
    case kMerge: out.m_readMode = kMergeRead; break;
    default: out.m_readMode = kRemove; break;
    }
    switch (m_readMode) {
    case kEmpty: out.m_writeMode = kOverwrite; break;
    case kEmptyKeepPegs: out.m_writeMode = kKeepExposure; break;
    case kMergeRead: out.m_writeMode = kMerge; break;
    default: out.m_writeMode = kInsert; break;
    }
}

CPersistentStore& operator<<(CPersistentStore& store, const DD_DropMode& m)
{
    store << m.m_copy << m.m_move << m.m_link;
    store << m.m_writeMode << m.m_readMode << m.m_drawingMode << m.m_templateSource;
    store << m.m_templateId << m.m_templateVersionId;
    store << m.m_velocity << m.m_motion << m.m_scaling << m.m_rotation << m.m_skew << m.m_pivotPath;
    store << m.m_createKeyframe << m.m_autoExtend << m.m_drawingTiming << m.m_keyFrameMode << m.m_updateColors;
    return store;
}

CPersistentStore& operator>>(CPersistentStore& store, DD_DropMode& m)
{
    store >> m.m_copy >> m.m_move >> m.m_link;
    store >> m.m_writeMode >> m.m_readMode >> m.m_drawingMode >> m.m_templateSource;
    store >> m.m_templateId >> m.m_templateVersionId;
    store >> m.m_velocity >> m.m_motion >> m.m_scaling >> m.m_rotation >> m.m_skew >> m.m_pivotPath;
    store >> m.m_createKeyframe >> m.m_autoExtend >> m.m_drawingTiming >> m.m_keyFrameMode >> m.m_updateColors;
    return store;
}
