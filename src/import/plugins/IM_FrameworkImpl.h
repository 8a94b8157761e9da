#pragma once
// The host side of the importer plug-in interface (import/sdk/SDK_Importer.h):
// the one framework with the plug-in scan and the importer registries, the
// collector of plug-in messages and unsupported-feature warnings, the message
// gateway used while a vector-art file is read, and the adapter that carries a
// progress window's cancel to a plug-in.
//
// Plug-ins are shared libraries (.so) in the folder "plugins" beside the
// program, and nowhere else: not the working folder, not a folder named by
// the environment or the user's settings. A folder or library that others than
// its owner may write to is refused. Each library is opened binding every symbol at
// once; one without "SDKImporterInit" is closed again. Each loaded plug-in is
// named on standard error.
//
// The registries keep registration order: where two importers claim one
// extension, the first registered wins the look-up (an order of addresses
// would change from run to run).

#include "import/sdk/SDK_Importer.h"

#include "core/base/UT_Progress.h"
#include "core/settings/UT_MessageHandler.h"
#include "core/strings/UT_String.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CAnimationSetObj;
class CM_PaletteList;
class IM_PaletteManagerImpl;
class PL_FileSpec;
class QLibrary;
class UT_UndoRedoManager;

class IM_MessageHandlerImpl : public SDK_MessageHandler {
public:
    IM_MessageHandlerImpl() = default;
    ~IM_MessageHandlerImpl() override = default;

    void HandleMessage(MessageFlags flags, const unsigned short* text) override;
    // Values above 8 are ignored, and so is a feature whose report line the
    // user has switched off.
    void HandleUnsupportedFeatureWarning(UnsupportedFeature feature) override;

    // Empty text and count 0 without features; otherwise the heading, one line
    // per feature in value order, then a line feed. Messages are not reported.
    void GetReport(UT_String& out, int& count) const;
    // Hands the features over to collected and forgets everything.
    void Reset(std::set<UnsupportedFeature>& collected);

    // The report line of a feature ("Text\n" ...); empty above 8.
    static UT_String ReportLine(int feature);

    const std::set<UnsupportedFeature>& GetFeatures() const { return m_features; }
    const std::set<std::pair<MessageFlags, UT_String>>& GetMessages() const { return m_messages; }

private:
    std::set<UnsupportedFeature> m_features;
    std::set<std::pair<MessageFlags, UT_String>> m_messages;
};

class IM_FrameworkImpl : public SDK_Framework {
public:
    // The framework of the program: made (with its palette manager and
    // message handler) on the first call; the plug-ins are scanned once.
    static IM_FrameworkImpl* GetInstance();

    // A framework of its own (tests); nothing is scanned until asked.
    IM_FrameworkImpl(IM_PaletteManagerImpl* palettes, IM_MessageHandlerImpl* messages);
    ~IM_FrameworkImpl() override;
    IM_FrameworkImpl(const IM_FrameworkImpl&) = delete;
    IM_FrameworkImpl& operator=(const IM_FrameworkImpl&) = delete;

    // Loads the plug-ins of PlugInFolder() the first time; later calls do nothing.
    void ScanPlugins();
    // "plugins" beside the running program.
    static std::string PlugInFolder();

    void RegisterDrawingImporter(SDK_DrawingImporter* importer) override;
    void UnregisterDrawingImporter(SDK_DrawingImporter* importer) override;
    void RegisterMovieImporter(SDK_MovieImporter* importer) override;
    void UnregisterMovieImporter(SDK_MovieImporter* importer) override;
    void RegisterBitmapImporter(SDK_BitmapImporter* importer) override;
    void UnregisterBitmapImporter(SDK_BitmapImporter* importer) override;
    SDK_MessageHandler* GetMessageHandler() override;
    SDK_PaletteManager* GetPaletteManager() override;

    IM_MessageHandlerImpl* GetMessageHandlerImpl() const { return m_messages; }
    IM_PaletteManagerImpl* GetPaletteManagerImpl() const { return m_palettes; }

    // The project the next plug-in call works on.
    void SetCurrentProject(CAnimationSetObj* project) { m_project = project; }
    CAnimationSetObj* GetCurrentProject() const { return m_project; }
    // Both need the current project (null without one).
    UT_UndoRedoManager* GetUndoRedoManager() const;
    CM_PaletteList* GetPaletteList() const;

    // The first registered drawing importer listing the file's extension
    // (case ignored), or null.
    SDK_DrawingImporter* GetDrawingImporterFor(const PL_FileSpec& file) const;
    SDK_DrawingImporter* GetDrawingImporterFor(const UT_String& extension) const;
    // The file dialog filter of every drawing importer, entries joined by ";;".
    void GetAllDrawingImportersDialogFilter(UT_String& out) const;
    // description -> extensions. Both return true.
    bool GetAllDrawingImportersDialogFilter(std::map<std::string, std::set<std::string>>& out) const;
    bool GetAllBitmapImportersDialogFilter(std::map<std::string, std::set<std::string>>& out) const;

    const std::vector<SDK_DrawingImporter*>& GetDrawingImporters() const { return m_drawing; }
    const std::vector<SDK_MovieImporter*>& GetMovieImporters() const { return m_movie; }
    const std::vector<SDK_BitmapImporter*>& GetBitmapImporters() const { return m_bitmap; }
    // The paths of the libraries kept loaded, in load order.
    std::vector<std::string> GetLoadedModules() const;

    // Opens the library binding every symbol at once; null when it cannot
    // be opened. The caller owns the result.
    static std::unique_ptr<QLibrary> LoadModule(const std::string& path);
    static void* GetModuleFunction(QLibrary& module, const char* name);
    // Loads every plug-in of the folder (folder order); used by ScanPlugins.
    void ScanFolder(const std::string& folder);

    // Where the built-in layered-image importer joins the bitmap filters; it
    // lives with its reader and installs itself when it loads.
    static void SetBuiltInBitmapImporter(SDK_BitmapImporter* importer);

private:
    CAnimationSetObj* m_project = nullptr;
    std::vector<SDK_DrawingImporter*> m_drawing;
    std::vector<SDK_MovieImporter*> m_movie;
    std::vector<SDK_BitmapImporter*> m_bitmap;
    IM_PaletteManagerImpl* m_palettes;
    IM_MessageHandlerImpl* m_messages;
    bool m_scanned = false;
    std::vector<std::unique_ptr<QLibrary>> m_modules;
};

// The record a plug-in gets for a file: the full path as UTF-16, cut to its
// first 1023 units and terminated.
SDK_FileSpec IM_MakeFileSpec(const UT_String& path);

// The message gateway while a vector-art file is read: warnings and errors
// are kept (each text once, in order of arrival), questions answered 0.
class Import_MessageHandler : public UT_MessageHandler {
public:
    int HandleMessage(MessageType type, const UT_String& title, const UT_String& text, const UT_String& button1,
                      const UT_String& button2, const UT_String& button3) override;
    // Each text and a line feed appended to out; true when out is not empty.
    bool GetMessages(UT_String& out, int& count) const;
    const std::vector<UT_String>& GetTexts() const { return m_texts; }

private:
    std::vector<UT_String> m_texts;
};

// Carries a progress window's cancel to a plug-in: false when made, true when
// the user cancels.
class IM_CancellationAdapter : public UT_CancelObserver {
public:
    IM_CancellationAdapter(SDK_CancellableInterface* target, UT_CancellerSubject* subject);
    ~IM_CancellationAdapter() override;
    void CancelCallBack() override;

private:
    SDK_CancellableInterface* m_target;
};
