/*
 * Loads importer plug-ins, keeps the importers they register and finds the one for a file's
 * extension. GetInstance triggers a single folder scan; each library's entry function is handed
 * the framework, through which it can fill the registries that the look-ups and dialog filters
 * later walk. During an import the plug-in reaches the shared message handler and palette manager
 * the same way, working on the project set beforehand. The handler gathers features until the run
 * reads them with GetReport and clears them with Reset, so the two belong together, once per file.
 */
#include "import/plugins/IM_FrameworkImpl.h"

#include "import/plugins/IM_PaletteManagerImpl.h"

#include "core/base/UT_Logging.h"
#include "core/platform/PL_Bundle.h"
#include "core/platform/PL_FileSpecs.h"
#include "document/project/CAnimationSetObj.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <algorithm>
#include <sys/stat.h>

namespace {

// Not owned. It starts as a constant null, set before any dynamic initialisation, so an importer
// installing itself from another file's static initialiser is not overwritten later.
SDK_BitmapImporter* g_builtInBitmapImporter = nullptr;

// Ignores null and repeats, and a repeat keeps its first place: registering A, B, A leaves A, B.
// The list does not own the importers.
template <class T>
void registerOnce(std::vector<T*>& list, T* item)
{
    if (item && std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}

// Keeps the order of the remaining importers, and with it their precedence; an importer that is
// not listed changes nothing.
template <class T>
void unregister(std::vector<T*>& list, T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// Plug-in texts are UTF-8; a null pointer reads as empty.
QString fromPlugIn(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

std::string utf8(const char* text)
{
    return text ? std::string(text) : std::string();
}

// Refuses what others than its owner may replace: a plug-in folder or
// library writable by its group or by anybody.
bool writableByOthers(const std::string& path)
{
    // stat follows symbolic links, so the mode of the target decides. A path that cannot be
    // examined counts as writable and is refused.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return true;
    // Mode 0775 is refused for its group bit, 0755 passes.
    return (st.st_mode & (S_IWOTH | S_IWGRP)) != 0;
}

} // namespace

// ---- IM_MessageHandlerImpl ----

UT_String IM_MessageHandlerImpl::ReportLine(int feature)
{
    // Indexed by the feature's value, so the order must match the enumeration. A new entry also
    // needs the bound of 8 raised here and in HandleUnsupportedFeatureWarning. The same text is
    // used for the user's switched-off check, so rewording a line affects that too.
    static const char* const lines[] = {"Text\n",
                                        "Even-Odd Rule Clipping\n",
                                        "Even-Odd Rule Filling\n",
                                        "Set Line Join Type\n",
                                        "Set Line Cap Style\n",
                                        "Set Line Dash\n",
                                        "Shading Type\n",
                                        "Image Masking\n",
                                        "Other\n"};
    if (feature < 0 || feature > 8)
        return UT_String();
    return UT_String(lines[feature]);
}

void IM_MessageHandlerImpl::HandleMessage(MessageFlags flags, const unsigned short* text)
{
    // The set keeps one copy of each pair of flags and text; a null text is stored as an empty
    // one.
    m_messages.insert({flags, text ? UT_String(text) : UT_String()});
}

void IM_MessageHandlerImpl::HandleUnsupportedFeatureWarning(UnsupportedFeature feature)
{
    // Negative values are as meaningless as those above 8.
    if (static_cast<int>(feature) < 0 || static_cast<int>(feature) > 8)
        return;
    if (UT_ShouldShowThisAnnoyingMessage(ReportLine(feature)))
        m_features.insert(feature);
}

void IM_MessageHandlerImpl::GetReport(UT_String& out, int& count) const
{
    out = UT_String();
    // Counts features, not lines of text: two features give 2, although the heading and blank
    // lines are added as well. The import run charges this number against its message limit.
    count = static_cast<int>(m_features.size());
    if (m_features.empty())
        return;
    out = UT_LoadString(UT_String("\nUnsupported Features:\n"), nullptr);
    for (UnsupportedFeature f : m_features)
        out += ReportLine(f);
    out += "\n";
}

void IM_MessageHandlerImpl::Reset(std::set<UnsupportedFeature>& collected)
{
    // Adds to what the caller's set already holds, so one set passed in file after file ends up
    // with the union.
    collected.insert(m_features.begin(), m_features.end());
    m_features.clear();
    m_messages.clear();
}

// ---- IM_FrameworkImpl ----

IM_FrameworkImpl* IM_FrameworkImpl::GetInstance()
{
    // Made in this order, destroyed in the reverse one at exit.
    static IM_PaletteManagerImpl palettes;
    static IM_MessageHandlerImpl messages;
    // Made last and so destroyed first: its destructor still calls the palette manager.
    static IM_FrameworkImpl framework(&palettes, &messages);
    framework.ScanPlugins();
    return &framework;
}

IM_FrameworkImpl::IM_FrameworkImpl(IM_PaletteManagerImpl* palettes, IM_MessageHandlerImpl* messages)
    : m_palettes(palettes), m_messages(messages)
{
    // The palette manager gets a plain pointer back to this framework; the destructor clears it so
    // that it cannot dangle.
    if (m_palettes)
        m_palettes->SetFramework(this);
}

IM_FrameworkImpl::~IM_FrameworkImpl()
{
    // The libraries stay mapped: importer objects and their tables live in
    // them, and nothing calls them any more. Only our references go.
    m_modules.clear();
    m_drawing.clear();
    m_movie.clear();
    m_bitmap.clear();
    if (m_palettes)
        m_palettes->SetFramework(nullptr);
}

std::string IM_FrameworkImpl::PlugInFolder()
{
    return PL_Bundle::ExecutableFolder() + "/plugins";
}

void IM_FrameworkImpl::ScanPlugins()
{
    if (m_scanned)
        return;
    // Set before the scan, so a plug-in whose entry function leads back to GetInstance does not
    // start a second one. A missing or refused folder is not tried again either.
    m_scanned = true;
    ScanFolder(PlugInFolder());
}

void IM_FrameworkImpl::ScanFolder(const std::string& folder)
{
    const QFileInfo info(QString::fromStdString(folder));
    // Having no plug-in folder is a normal case and passes without a warning.
    if (!info.isDir())
        return;
    if (writableByOthers(folder)) {
        qCWarning(lcImport,
                  "Importer plug-ins: the folder %s may be written by others than its owner; nothing loaded from it",
                  folder.c_str());
        return;
    }
    const QDir dir(info.absoluteFilePath());
    // Libraries load in the order the folder lists them, which also sets the order in which their
    // entry functions can register importers.
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files, QDir::NoSort)) {
        // Only the part after the last dot counts: "x.so" and "x.SO" are taken, "x.so.1" is not.
        if (entry.suffix().compare(QLatin1String("so"), Qt::CaseInsensitive) != 0)
            continue;
        // With an absolute path the system loader opens exactly this file instead of searching its
        // library folders for the name.
        const std::string path = entry.absoluteFilePath().toStdString();
        // Has to precede the load, because opening a library already runs its static initialisers.
        if (writableByOthers(path)) {
            qCWarning(lcImport, "Importer plug-ins: %s may be written by others than its owner; skipped", path.c_str());
            continue;
        }
        std::unique_ptr<QLibrary> module = LoadModule(path);
        if (!module)
            continue;
        auto init = reinterpret_cast<SDK_ImporterInitProc>(GetModuleFunction(*module, "SDKImporterInit"));
        if (!init) {
            // Needs the explicit call: destroying a QLibrary object does not unload the library.
            module->unload();
            continue;
        }
        qCDebug(lcImport, "Importer plug-in loaded: %s", path.c_str());
        // Only the owning pointer moves; the library stays mapped, so init is still valid below.
        // From here on the module is kept whatever init registers.
        m_modules.push_back(std::move(module));
        init(this);
    }
}

std::unique_ptr<QLibrary> IM_FrameworkImpl::LoadModule(const std::string& path)
{
    auto module = std::make_unique<QLibrary>(QString::fromStdString(path));
    // Must be set before load(). A library with an unresolved symbol then fails here and is
    // skipped, instead of failing at a first call in the middle of an import.
    module->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!module->load())
        return nullptr;
    return module;
}

void* IM_FrameworkImpl::GetModuleFunction(QLibrary& module, const char* name)
{
    if (!name)
        return nullptr;
    return reinterpret_cast<void*>(module.resolve(name));
}

std::vector<std::string> IM_FrameworkImpl::GetLoadedModules() const
{
    std::vector<std::string> out;
    for (const auto& m : m_modules)
        out.push_back(m->fileName().toStdString());
    return out;
}

void IM_FrameworkImpl::RegisterDrawingImporter(SDK_DrawingImporter* importer) { registerOnce(m_drawing, importer); }
void IM_FrameworkImpl::UnregisterDrawingImporter(SDK_DrawingImporter* importer) { unregister(m_drawing, importer); }
void IM_FrameworkImpl::RegisterMovieImporter(SDK_MovieImporter* importer) { registerOnce(m_movie, importer); }
void IM_FrameworkImpl::UnregisterMovieImporter(SDK_MovieImporter* importer) { unregister(m_movie, importer); }
void IM_FrameworkImpl::RegisterBitmapImporter(SDK_BitmapImporter* importer) { registerOnce(m_bitmap, importer); }
void IM_FrameworkImpl::UnregisterBitmapImporter(SDK_BitmapImporter* importer) { unregister(m_bitmap, importer); }

SDK_MessageHandler* IM_FrameworkImpl::GetMessageHandler() { return m_messages; }
SDK_PaletteManager* IM_FrameworkImpl::GetPaletteManager() { return m_palettes; }

UT_UndoRedoManager* IM_FrameworkImpl::GetUndoRedoManager() const
{
    return m_project ? m_project->GetUndoRedoManager() : nullptr;
}

CM_PaletteList* IM_FrameworkImpl::GetPaletteList() const
{
    return m_project ? m_project->GetCurrentPaletteList() : nullptr;
}

SDK_DrawingImporter* IM_FrameworkImpl::GetDrawingImporterFor(const PL_FileSpec& file) const
{
    return GetDrawingImporterFor(file.GetExtension());
}

SDK_DrawingImporter* IM_FrameworkImpl::GetDrawingImporterFor(const UT_String& extension) const
{
    // The importers are asked anew on every look-up and nothing is cached, so registering or
    // unregistering takes effect at once.
    const QString wanted = extension.ToQString();
    for (SDK_DrawingImporter* importer : m_drawing) {
        const int n = importer->GetNumFileExtensions();
        for (int i = 0; i < n; ++i)
            if (fromPlugIn(importer->GetExtension(i)).compare(wanted, Qt::CaseInsensitive) == 0)
                return importer;
    }
    return nullptr;
}

void IM_FrameworkImpl::GetAllDrawingImportersDialogFilter(UT_String& out) const
{
    // One importer described as "Foo " with the extensions abc and ai gives "All Supported Types
    // (*.abc *.ai);;Illustrator Files (*.ai);;Foo (*.abc *.ai);;All Files (*)".
    QString patterns;
    for (SDK_DrawingImporter* importer : m_drawing) {
        const int n = importer->GetNumFileExtensions();
        for (int i = 0; i < n; ++i) {
            const QString e = fromPlugIn(importer->GetExtension(i));
            // Left out here because "*.ai" is appended once after the loop, whether or not a
            // plug-in claims it.
            if (e == QLatin1String("ai"))
                continue;
            patterns += QLatin1String("*.") + e + QLatin1Char(' ');
        }
    }
    patterns += QLatin1String("*.ai");
    QString text = QLatin1String("All Supported Types (") + patterns + QLatin1String(");;") +
                   QLatin1String("Illustrator Files (*.ai);;");
    for (SDK_DrawingImporter* importer : m_drawing) {
        text += fromPlugIn(importer->GetFileDescription()) + QLatin1Char('(');
        const int n = importer->GetNumFileExtensions();
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                text += QLatin1Char(' ');
            text += QLatin1String("*.") + fromPlugIn(importer->GetExtension(i));
        }
        text += QLatin1String(");;");
    }
    text += QLatin1String("All Files (*)");
    out = UT_String(text);
}

bool IM_FrameworkImpl::GetAllDrawingImportersDialogFilter(std::map<std::string, std::set<std::string>>& out) const
{
    out.clear();
    for (SDK_DrawingImporter* importer : m_drawing) {
        // Importers with the same description share one entry and their extensions merge; an
        // importer without extensions still gets an empty entry.
        std::set<std::string>& set = out[utf8(importer->GetFileDescription())];
        const int n = importer->GetNumFileExtensions();
        for (int i = 0; i < n; ++i)
            set.insert(utf8(importer->GetExtension(i)));
    }
    return true;
}

bool IM_FrameworkImpl::GetAllBitmapImportersDialogFilter(std::map<std::string, std::set<std::string>>& out) const
{
    out.clear();
    // A copy, so that adding the built-in importer for this filter leaves the registry of plug-ins
    // unchanged.
    std::vector<SDK_BitmapImporter*> all = m_bitmap;
    if (g_builtInBitmapImporter)
        all.push_back(g_builtInBitmapImporter);
    for (SDK_BitmapImporter* importer : all) {
        std::set<std::string>& set = out[utf8(importer->GetFileDescription())];
        const int n = importer->GetNumFileExtensions();
        for (int i = 0; i < n; ++i)
            set.insert(utf8(importer->GetExtension(i)));
    }
    return true;
}

void IM_FrameworkImpl::SetBuiltInBitmapImporter(SDK_BitmapImporter* importer)
{
    // Replaces the one set before; null takes the built-in importer out of the filters.
    g_builtInBitmapImporter = importer;
}

SDK_FileSpec IM_MakeFileSpec(const UT_String& path)
{
    SDK_FileSpec spec{};
    // One unit is reserved for the terminator: a path of 2000 units gives n = 1023 and the zero
    // goes to index 1023.
    const size_t n = std::min<size_t>(path.size(), SDK_FileSpec::kMaxUnits - 1);
    std::copy(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(n), spec.path);
    spec.path[n] = 0;
    return spec;
}

// ---- Import_MessageHandler ----

int Import_MessageHandler::HandleMessage(MessageType, const UT_String&, const UT_String& text,
                                         const UT_String& button1, const UT_String&, const UT_String&)
{
    // A first button text marks a question; it is answered 0 at once and not kept for the report.
    if (!button1.empty())
        return 0;
    // A linear search instead of a set, because the texts are reported in order of arrival.
    if (std::find(m_texts.begin(), m_texts.end(), text) == m_texts.end())
        m_texts.push_back(text);
    return 1;
}

bool Import_MessageHandler::GetMessages(UT_String& out, int& count) const
{
    for (const UT_String& t : m_texts) {
        out += t;
        out += static_cast<unsigned short>('\n');
    }
    // Overwrites the caller's count, while the texts are appended to out. A text of several lines
    // counts as one.
    count = static_cast<int>(m_texts.size());
    return !out.empty();
}

// ---- IM_CancellationAdapter ----

IM_CancellationAdapter::IM_CancellationAdapter(SDK_CancellableInterface* target, UT_CancellerSubject* subject)
    : UT_CancelObserver(subject), m_target(target)
{
    // An importer object serves many files, so a cancel left over from an earlier import has to be
    // cleared before the next one starts.
    if (m_target)
        m_target->SetCancelled(false);
}

IM_CancellationAdapter::~IM_CancellationAdapter() = default;

void IM_CancellationAdapter::CancelCallBack()
{
    // Only passes the request on; the import ends when the plug-in itself returns from Import.
    if (m_target)
        m_target->SetCancelled(true);
}
