#include "export/dialogs/EX_ExportDialogInterface.h"

#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_SceneExportIterator.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "motion/SPO_Settings.h"

EX_ExportDialogInterface::EX_ExportDialogInterface(const std::vector<EX_ExporterBase*>& exporters,
                                                   CAnimationSetObj* project, SPO_SettingsMgr* settings)
    : m_project(project), m_spSettings(settings)
{
    if (!m_spSettings) {
        m_ownSettings = std::make_unique<SPO_SettingsMgr>(project);
        m_spSettings = m_ownSettings.get();
    }
    for (EX_ExporterBase* exporter : exporters) {
        std::vector<EX_ExporterBase::FormatInfo> formats;
        if (exporter)
            exporter->GetFormatsInfo(formats);
        m_exporterFormats.emplace_back(exporter, std::move(formats));
    }
    m_rangeStart = std::max(1, PlaybackStart() + 1);
}

EX_ExportDialogInterface::~EX_ExportDialogInterface() = default;

int EX_ExportDialogInterface::PlaybackStart() const { return m_spSettings->GetPlaybackStartFrame(); }

int EX_ExportDialogInterface::PlaybackEnd() const { return m_spSettings->GetPlaybackEndFrame(); }

int EX_ExportDialogInterface::MaxRangeEnd() const
{
    CDopeSheetObj* scene = m_project ? m_project->GetCurrentDopeSheet() : nullptr;
    if (!scene)
        return 1;
    AS_CellIterator it(scene, scene->GetSPCompositionOrder());
    return it.GetMaxVisibleRange() + 1;
}

void EX_ExportDialogInterface::initRange()
{
    m_rangeStart = PlaybackStart() + 1;
    m_rangeEnd = PlaybackEnd() + 1;
}

void EX_ExportDialogInterface::validateRange()
{
    const int last = MaxRangeEnd();
    // Compared as unsigned: a negative end lies beyond the scene too.
    if (unsigned(m_rangeEnd) > unsigned(last))
        m_rangeEnd = last;
    if (m_rangeStart <= 0)
        m_rangeStart = 1;
    if (m_rangeEnd <= 0)
        m_rangeEnd = 1;
    if (m_rangeStart > m_rangeEnd)
        m_rangeStart = m_rangeEnd;
}

EX_ExporterBase::Settings EX_ExportDialogInterface::GetExporterSettings() const
{
    switch (m_settingsChoice) {
    case 1: return EX_ExporterBase::kStoredSettings;
    case 2: return EX_ExporterBase::kCustomizationDialog;
    default: return EX_ExporterBase::kDefaultSettings;
    }
}

void EX_ExportDialogInterface::GetIterator(AS_SceneExportIterator& range) const
{
    switch (m_exportType) {
    case kWholeProject: range.InitIterator(m_project, AS_SceneExportIterator::kNoData); break;
    case kTimelineScene:
        if (m_rangeKind == kAllFrames)
            range.InitIterator(m_project, true, -1, -1);
        else if (m_rangeKind == kFrameRange)
            range.InitIterator(m_project, true, m_rangeStart, m_rangeEnd);
        else
            range.InitIterator(m_project, true, PlaybackStart() + 1, PlaybackEnd() + 1);
        break;
    case kExposureSheetScene:
        if (m_rangeKind == kAllFrames)
            range.InitIterator(m_project, false, -1, -1);
        else if (m_rangeKind == kFrameRange)
            range.InitIterator(m_project, false, m_rangeStart, m_rangeEnd);
        else // the exposure sheet's selection, every frame when it is empty
            range.InitIterator(m_project, false, 0, -1);
        break;
    default: break;
    }
}
