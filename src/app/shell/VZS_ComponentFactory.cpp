/*
 * Keeps the one registry of components and fills the kinds still empty with the shell's defaults.
 * InstallShellDefaults tests each member first, so an earlier registration wins and a repeated
 * call leaves it alone. The lambdas installed here capture nothing and look up their singletons or
 * the current project when called, so they follow later changes of either.
 */
#include "app/shell/VZS_ComponentFactory.h"

#include "app/commands/VZS_RecentFileList.h"
#include "app/preferences/PR_PrefsGUI.h"
#include "app/document/VZSDocument.h"
#include "app/document/VZS_NewProjectDlg.h"
#include "canvas/opengl/VS_GLHost.h"
#include "core/settings/PR_Preferences.h"
#include "document/project/AS_DopeSheetObservable.h"
#include "document/project/CAnimationSetObj.h"

#include <QImageReader>
#include <QImageWriter>
#include <QStringList>

namespace {

// The image formats the program cannot work without beyond the toolkit's
// built-in ones: GIF and JPEG in imports, TGA and TIFF in imports and
// exports. They come as image-format plug-ins.
struct NeededFormat {
    // Lower case, as Qt lists its formats; the comparison in MissingFormats is exact.
    const char* format;
    // Whether a writer is required as well as a reader.
    bool write;
};
constexpr NeededFormat kNeededFormats[] = {{"jpeg", true}, {"gif", false}, {"tga", false}, {"tiff", true}};

// Asks Qt afresh on each call. A format is listed once whether its reader, its writer or both are
// absent: with TIFF readable but not writable, and the others complete, the result is "TIFF".
QStringList MissingFormats()
{
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    QStringList missing;
    for (const NeededFormat& f : kNeededFormats)
        if (!readable.contains(f.format) || (f.write && !writable.contains(f.format)))
            missing << QString::fromLatin1(f.format).toUpper();
    return missing;
}

} // namespace

VZS_ComponentFactory& VZS_ComponentFactory::Instance()
{
    // Built on first use, so a library's static object can register from its constructor whatever
    // the order in which static objects are initialised.
    static VZS_ComponentFactory factory;
    return factory;
}

// Assigns a fresh object over the existing one: references from Instance() stay valid, but
// pointers or references to a registration's contents do not.
void VZS_ComponentFactory::Reset()
{
    *this = VZS_ComponentFactory();
}

// A kind is kept or filled as a whole: a registration that leaves one of its functions empty is
// not completed from the defaults.
void VZS_ComponentFactory::InstallShellDefaults()
{
    if (!mediaCheck) {
        MediaCheck check;
        // Nothing needs starting for the image plug-ins, so this reports success at once and
        // installedCheck gives the real verdict.
        check.initialise = [] { return 0; };
        check.installedCheck = [] { return MissingFormats().isEmpty(); };
        check.missing = [] {
            return QStringLiteral("the image format plug-ins for %1 (Debian package qt6-image-formats-plugins)")
                .arg(MissingFormats().join(", "));
        };
        mediaCheck = check;
    }
    if (!sharedGLContext) {
        SharedGLContext gl;
        gl.create = [] { return VS_GLHost::ShareContext() != nullptr; };
        gl.destroy = [] { VS_GLHost::ReleaseShared(); };
        sharedGLContext = gl;
    }
    if (!guiPreferences) {
        GuiPreferences gui;
        gui.load = [] { PR_PrefsGUI::GetInstance()->LoadAllPreferences(); };
        gui.store = [] { PR_PrefsGUI::GetInstance()->StoreAllPreferences(); };
        guiPreferences = gui;
    }
    if (!workingDocument)
        VZSWorkingDocument::Install();
    if (!recentFiles)
        VZS_RecentFileList::Install();
    if (!editorStatus)
        InstallEditorStatus();
    if (!projectSettings) {
        // Without an open project the animation settings are those new
        // projects start with: the preferences' frame rate and camera size.
        ProjectSettings settings;
        // On false the three outputs are left untouched, so the caller must not read them as
        // settings.
        settings.animationProperties = [](int& frameRate, int& width, int& height) {
            const PR_Preferences* prefs = PR_Preferences::GetInstance();
            if (!prefs)
                return false;
            frameRate = static_cast<int>(prefs->GetAnimFrameRate());
            width = prefs->GetAnimCameraWidth();
            height = prefs->GetAnimCameraHeight();
            return true;
        };
        // Writes straight to the preferences, so the undo label is ignored. One value that is not
        // positive rejects the whole change: 24, 0, 1080 sets nothing. The test also protects the
        // unsigned cast below, where -1 would turn into a huge frame rate.
        settings.changeAnimationProperties = [](int frameRate, int width, int height, const QString&) {
            PR_Preferences* prefs = PR_Preferences::GetInstance();
            if (!prefs || frameRate <= 0 || width <= 0 || height <= 0)
                return;
            prefs->SetAnimFrameRate(static_cast<unsigned int>(frameRate));
            prefs->m_cameraWidth = width;
            prefs->m_cameraHeight = height;
        };
        // Does nothing while no project is open or the project has no notification proxy.
        settings.notifyPreferences = [] {
            CAnimationSetObj* project = CAnimationSetObj::s_pAS;
            if (project && project->GetDopeSheetNotifProxy())
                project->GetDopeSheetNotifProxy()->NotifyPreferences(nullptr);
        };
        projectSettings = settings;
    }
    if (!newProjectDialog) {
        NewProjectDialog dialog;
        dialog.run = [](QWidget* parent, bool show, VZS_NewProjectParams& params) {
            return VZS_NewProjectDlg::Ask(parent, show, params.name, params.frameRate, params.width, params.height);
        };
        newProjectDialog = dialog;
    }
}
