#pragma once
// What the drop and import tests install: a general importer that makes an
// image element per image file (the cell's drawing made through the bitmap
// payload from the decoded file) and records every import it is asked for,
// an import options dialog that records its kinds and answers as told, and
// small image files written into a folder.

#include "bitmap/BM_PixelMap.h"
#include "bitmap/BM_Util.h"
#include "bitmap/BM_VZTBitmap.h"
#include "core/cache/UT_InstanceFile.h"
#include "core/commands/UT_Command.h"
#include "core/commands/UT_UndoRedoManager.h"
#include "core/platform/PL_FileSpecs.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_CellIteratorObservable.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/payloads/DD_DropMode.h"
#include "document/payloads/DD_FileFormatSupport.h"
#include "document/payloads/UT_ImportOptionDlg.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "gui/dialogs/GUT_ProgressWnd.h"
#include "sheetcommands/DC_AbstractFileImporter.h"
#include "sheetcommands/acquire/DC_ImportImageCommand.h"
#include "support/TempDir.h"

#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Extensions: png images, mov movies, svg vector art, psd plug-in formats.
// A file whose name starts with "bad" fails with its message in the errors;
// an image whose name starts with "throw" raises an error as damage does.
class RecordingImporter : public DC_AbstractFileImporter {
public:
    RecordingImporter() : m_previous(_instance) { _instance = this; }
    ~RecordingImporter() override { _instance = m_previous; }

    bool IsFormatSupported(const UT_String& extension, int kind) override
    {
        const std::string e = extension.utf8();
        switch (kind) {
        case kImage:
            return e == "png";
        case kMovie:
            return e == "mov";
        case kVectorArt:
            return e == "svg";
        case kPlugInFormats:
            return e == "psd";
        default:
            return false;
        }
    }
    bool IsFormatInSet(const UT_String& extension, int set) override
    {
        return set == kSetImages && extension.utf8() == "png";
    }

    // Each image becomes the first cell of the bitmap element at the iterator.
    bool ImportImageFile(const std::vector<PL_FileSpec>& files, AS_CellIterator& iterator, UT_ComplexCommand* command,
                         bool notify, UT_Progress*, bool) override
    {
        bool ok = true;
        for (const PL_FileSpec& file : files) {
            calls.push_back("image " + file.GetName(true).utf8());
            if (file.GetName(true).utf8().rfind("throw", 0) == 0)
                throw std::runtime_error("damaged image " + file.GetName(true).utf8());
            QImage image = QImageReader(QString::fromStdString(file.GetUTF8Path())).read();
            if (Bad(file) || image.isNull()) {
                AddError(UT_FormatMessage("Cannot import file %S", file.GetName(true).c_str()));
                ok = false;
                continue;
            }
            auto* pixels = new BM_PixelMap<BM_PixelRgb24>(unsigned(image.width()), unsigned(image.height()));
            BM_Util::Convert(image.convertToFormat(QImage::Format_RGB888), *pixels);
            DC_ImportImageCommand import(CAnimationSetObj::s_pAS, notify, iterator, new BM_VZTBitmap(pixels),
                                         DD_DropMode(DD_DropMode::kInsert), iterator.GetDopeSheet()->GetDopeSheetId());
            if (UT_Command* inverse = import.Execute())
                command->AddCommand(inverse);
            else
                ok = false;
        }
        return ok;
    }
    bool ImportSoundFile(const std::vector<PL_FileSpec>& files, AS_CellIterator&, UT_ComplexCommand*, bool,
                         UT_Progress*) override
    {
        for (const PL_FileSpec& file : files)
            calls.push_back("sound " + file.GetName(true).utf8());
        return false;
    }
    bool ImportFlashFile(const std::vector<PL_FileSpec>& files, AS_CellIterator&, UT_ComplexCommand*, bool,
                         UT_Progress*) override
    {
        for (const PL_FileSpec& file : files)
            calls.push_back("swf " + file.GetName(true).utf8());
        return false;
    }
    bool ImportMovieFile(const std::vector<PL_FileSpec>& files, AS_CellIterator&, UT_ComplexCommand*, float,
                         UT_Progress*, bool, bool, bool) override
    {
        for (const PL_FileSpec& file : files)
            calls.push_back("movie " + file.GetName(true).utf8());
        return false;
    }

    // Vector art and plug-in files: one vector element per file, recorded on
    // the project's undo manager; what it was called with is recorded.
    bool AddAndInsertVectorArtFile(int kind, const std::vector<PL_FileSpec>& files, bool keepLayers,
                                   UT_Progress* progress, bool stepsLogged, bool newElements,
                                   bool scaleImages) override
    {
        std::string line = kind == kVectorArt ? "vector-art" : kind == kPlugInFormats ? "plug-in" : "kind?";
        for (const PL_FileSpec& file : files)
            line += " " + file.GetName(true).utf8();
        line += std::string(keepLayers ? " keep" : " flat") + (stepsLogged ? " logged" : "") +
                (newElements ? " new" : "") + (scaleImages ? " scaled" : "");
        auto* advanced = dynamic_cast<GUT_AdvancedProgress*>(progress);
        if (advanced)
            line += advanced->Window() && advanced->Window()->isVisible() ? " picture-window" : " picture-hidden";
        calls.push_back(line);
        bool ok = true;
        for (const PL_FileSpec& file : files) {
            if (Bad(file)) {
                AddError(UT_FormatMessage("Cannot import file %S", file.GetName(true).c_str()));
                ok = false;
                continue;
            }
            auto complex = std::make_unique<UT_ComplexCommand>();
            if (AddElement(1, file.GetName(false), AS_DopeSheetLevelType(AS_DopeSheetLevelType::kVectorDrawing),
                           false, 0, AS_GlobalCellIteratorObservable, true, complex.get(), true))
                CAnimationSetObj::s_pAS->GetUndoRedoManager()->AddUndo(complex.release(), UT_String("Element"));
        }
        return ok;
    }

    static bool Bad(const PL_FileSpec& file) { return file.GetName(true).utf8().rfind("bad", 0) == 0; }

    std::vector<std::string> calls;

private:
    DC_AbstractFileImporter* m_previous;
};

// The import options dialog: records the kinds it was shown for and answers
// with accept (and the values below) or a refusal.
class RecordingOptions {
public:
    struct Dialog : UT_ImportOptionDlg {
        RecordingOptions& owner;
        explicit Dialog(RecordingOptions& o) : owner(o) {}
        void SetEnabled(int kinds) override { owner.kinds.push_back(kinds); }
        bool ExecOverriden() override { return owner.accept; }
        float GetAlphaScale() const override { return owner.alpha; }
        bool GetIllustratorLayerPreserve() const override { return owner.keepVectorArt; }
        bool GetPsdLayerPreserve() const override { return owner.keepPlugIn; }
        bool GetIfImageScaled() const override { return owner.scale; }
    };
    RecordingOptions()
    {
        UT_ImportOptionDlg::Install([this](int made, QWidget*) {
            madeWith.push_back(made);
            return std::make_unique<Dialog>(*this);
        });
    }
    ~RecordingOptions() { UT_ImportOptionDlg::Install({}); }

    std::vector<int> kinds;
    std::vector<int> madeWith;
    bool accept = true;
    float alpha = 100.0f;
    bool keepVectorArt = false;
    bool keepPlugIn = true;
    bool scale = false;
};

// A small PNG of one colour at path.
inline bool WritePng(const std::string& path, QColor colour = QColor(200, 40, 40))
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(QString::fromStdString(path), "PNG");
}

// Imported images are kept in the project's cache: a private folder for it.
class CacheFolder {
public:
    CacheFolder() { UT_TempFolder::SetOverride(UT_String(m_dir.path().c_str())); }
    ~CacheFolder() { UT_TempFolder::SetOverride(UT_String()); }

private:
    TestTempDir m_dir;
};

// The formats a drop of outside files keeps, as the installed importer
// answers them (the import subsystem installs its own list).
class ImporterFormats : public DD_FileFormatSupport {
public:
    ImporterFormats() : m_previous(SetInstance(this)) {}
    ~ImporterFormats() override { SetInstance(m_previous); }
    bool IsImageFormatSupported(const UT_String& extension) const override
    {
        return Importer() && Importer()->IsFormatSupported(extension, DC_AbstractFileImporter::kImage);
    }
    bool IsMovieFormatSupported(const UT_String& extension) const override
    {
        return Importer() && Importer()->IsFormatSupported(extension, DC_AbstractFileImporter::kMovie);
    }
    bool IsSoundFormatSupported(const UT_String& extension) const override
    {
        return Importer() && Importer()->IsFormatSupported(extension, DC_AbstractFileImporter::kSound);
    }

private:
    static DC_AbstractFileImporter* Importer() { return DC_AbstractFileImporter::_instance; }
    DD_FileFormatSupport* m_previous;
};
