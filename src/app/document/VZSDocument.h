#pragma once
// VZSDocument: the one open project of the application and everything that
// creates, opens, saves and closes it.
//
// Opening: native main files ("*.vzp" in a "*.vzpd" folder), and the zipped
// project files of the sibling products and documents of the other animation
// product, which are unpacked afresh into a new cache folder each time and
// opened as a converted project without a folder until it is saved.
//
// Saving never loses or damages a project:
//   - a save writes temporaries through the shared save log and moves them
//     into place only when everything was written (a refused save leaves the
//     folder as it was; even other main files are deleted only at commit);
//   - Save As compares canonical paths, so the project's own folder spelled
//     otherwise is saved in place and a destination inside or around the
//     project is refused; the copy is built under a temporary name beside the
//     destination, saved there, and only after that save committed replaces
//     an existing destination;
//   - a failed copy or save reports failure (false), and the close question
//     then stops.
// Every file operation of a save and of Save As goes through
// DB_FileOperations::Current().

#include "gui/panels/TUI_DocumentInterface.h"
#include "core/platform/PL_FileSpecs.h"
#include "core/strings/UT_String.h"

#include <functional>
#include <memory>

class GUT_AdvancedProgress;
class GUT_ProgressWnd;

class VZSDocument : public TUI_DocumentInterface {
    Q_OBJECT
public:
    explicit VZSDocument(QObject* parent = nullptr);
    // Tells the application first (its views go while the project still
    // exists), then deletes the project, its settings and closes every library.
    ~VZSDocument() override;

    void InitDocument() override;
    void InitDocument(const PL_FileSpec& file) override;
    CAnimationSetObj* GetAnimationSet() override { return m_project; }
    const CAnimationSetObj* GetAnimationSet() const override { return m_project; }
    SPO_SettingsMgr* GetSPOSettingMgr() override { return m_settings; }
    bool DoFileSave(bool globalsOnly, bool force) override;
    bool CanCloseDocument(bool quitting) override;
    bool IsDocumentDirty() const override;

    // False only when the user refused converting the project to this version.
    bool UpgradeWantedOrNotNeeded() const;

    const PL_FileSpec& ProjectFolder() const { return m_folder; }
    bool IsConverted() const { return m_converted; }
    // The project folder joined with the project name, extension "vzp".
    PL_FileSpec MainFile() const;

    // Unpacks a sibling-product archive (path changed in place to the
    // unpacked main file); native files are left alone. False when the
    // archive is empty, refused or holds no project file.
    static bool ExtractProjectFromConsumerProductFile(PL_FileSpec& path);

    // The path with "." and ".." resolved and every link followed, also
    // through the parts that do not exist yet; compares folders however the
    // user spelled them.
    static UT_String CanonicalPath(const PL_FileSpec& item);

    // Copies the content of source into destination (an existing folder)
    // through DB_FileOperations: folders are made, files copied, links
    // recreated as links. False at the first failure.
    static bool CopyFolderContent(const PL_FileSpec& source, const PL_FileSpec& destination,
                                  GUT_ProgressWnd* progress);

public slots:
    bool save() override;
    void updateSave(GUT_CmdUI* cmd) const override;
    bool saveAs() override;
    void undo() override;
    void updateUndo(GUT_CmdUI* cmd) const override;
    void redo() override;
    void updateRedo(GUT_CmdUI* cmd) const override;

protected:
    // The Save As dialog: the chosen path, invalid when cancelled.
    virtual PL_FileSpec AskSaveAsPath();
    // The step window of an open or a save; null shows none.
    virtual std::unique_ptr<GUT_AdvancedProgress> ShowProgress(const char* picture, const UT_String& title,
                                                               const UT_String& mainText);
    // The window over the folder copy of Save As; null shows none.
    virtual std::unique_ptr<GUT_ProgressWnd> ShowCopyProgress();

private:
    void InitTemplateManager();
    void PointCellIteratorAtCurrentScene();
    // The save engine; afterCommit runs once the save log committed and
    // before anything is marked saved; false from it fails the save.
    bool Save(bool globalsOnly, bool force, const std::function<bool()>& afterCommit);
    // Save As into a destination that is not the project's own folder.
    bool SaveAsInto(const PL_FileSpec& destination, bool replaceExisting);

    CAnimationSetObj* m_project = nullptr;
    SPO_SettingsMgr* m_settings = nullptr;
    PL_FileSpec m_folder;
    bool m_converted = false;
};

// The application's one working document, reached by the shell through the
// component factory's working-document kind.
namespace VZSWorkingDocument {
// The open working document, or null.
VZSDocument* Get();
// Makes document (owned from now on) the working document and the command
// router's active document; a previous one is deleted.
void Set(VZSDocument* document);
// Forgets the working document without deleting it (the application's
// tear-down, run from the document's destructor).
void Release();
// The application's set-up around document, or its tear-down, when it is the
// working document (a views kind installed in the factory stands in for both).
void SetUpViews(VZSDocument* document);
void TearDownViews(VZSDocument* document);
// Installs the factory's working-document kind over Get().
void Install();
} // namespace VZSWorkingDocument
