#pragma once
// What the full export reads from its dialog once the user accepted: the
// file, the exporter and its format, the settings preset, the frames and the
// operations after the export. Results: 1 accepted, 0 cancelled, 3 still
// open (the export polls it while the dialog runs without being modal).

#include "core/platform/PL_FileSpecs.h"
#include "core/strings/UT_String.h"
#include "export/EX_ExporterBase.h"

#include <memory>
#include <utility>
#include <vector>

class AS_SceneExportIterator;
class CAnimationSetObj;
class SPO_SettingsMgr;

class EX_ExportDialogInterface {
public:
    enum ExportType : int { kWholeProject = 0, kTimelineScene = 1, kExposureSheetScene = 2 };
    enum RangeKind : int { kAllFrames = 0, kFrameRange = 1, kSelection = 2, kFreeRange = 3 };
    enum Result : int { kCancelled = 0, kAccepted = 1, kStillOpen = 3 };

    using ExporterFormats = std::vector<std::pair<EX_ExporterBase*, std::vector<EX_ExporterBase::FormatInfo>>>;

    // settings: the project's scene-planning settings (its playback range);
    // null gives a set of the interface's own (the current scene's range).
    EX_ExportDialogInterface(const std::vector<EX_ExporterBase*>& exporters, CAnimationSetObj* project,
                             SPO_SettingsMgr* settings);
    EX_ExportDialogInterface(const EX_ExportDialogInterface&) = delete;
    EX_ExportDialogInterface& operator=(const EX_ExportDialogInterface&) = delete;
    virtual ~EX_ExportDialogInterface();

    virtual bool Execute() = 0;
    virtual void Show() = 0;
    virtual void SetResult(int result) = 0;
    virtual int GetResult() = 0;
    // The export tests the file for overwriting itself.
    virtual bool FileAccessChecked() const { return false; }
    virtual UT_String GetTitle() { return UT_String(); }
    virtual UT_String GetAuthor() { return UT_String(); }
    virtual void initRange();
    virtual void validateRange();

    void GetFileSpec(PL_FileSpec& out) const { out = m_file; }
    bool GetLaunchPlayer() const { return m_launchPlayer; }
    EX_ExporterBase* GetExporter() const { return m_exporter; }
    unsigned long GetFormat() const { return m_format; }
    int GetPostExportationOp() const { return m_postExportOperations; }
    EX_ExporterBase::Settings GetExporterSettings() const;
    // The frames the choices name.
    void GetIterator(AS_SceneExportIterator& range) const;

    const ExporterFormats& GetExporterFormats() const { return m_exporterFormats; }
    int GetExportType() const { return m_exportType; }
    int GetRangeKind() const { return m_rangeKind; }
    int GetRangeStart() const { return m_rangeStart; }
    int GetRangeEnd() const { return m_rangeEnd; }

protected:
    // The frame count of the current scene's longest visible element, plus 1.
    int MaxRangeEnd() const;
    int PlaybackStart() const;
    int PlaybackEnd() const;

    PL_FileSpec m_file;
    ExporterFormats m_exporterFormats;
    CAnimationSetObj* m_project;
    int m_rangeStart = 1;
    int m_rangeEnd = 1;
    EX_ExporterBase* m_exporter = nullptr;
    unsigned long m_format = 0;
    int m_settingsChoice = 0;
    int m_exportType = kWholeProject;
    int m_rangeKind = kAllFrames;
    bool m_launchPlayer = true;
    int m_postExportOperations = 0;
    SPO_SettingsMgr* m_spSettings;
    std::unique_ptr<SPO_SettingsMgr> m_ownSettings;
};
