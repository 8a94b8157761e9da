// Palette files: header and palettes read into a project's palette list,
// then used (walked, stored, taken into the list under a unique name).
#include "FuzzSupport.h"

#include "core/platform/PL_FileSpecs.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteFile.h"
#include "document/colour/CM_PaletteList.h"
#include "document/colour/CM_Texture.h"

#include <QImage>

#include <list>
#include <memory>

namespace {

// The inner block destroys the writer before the file is read back. The ids choose which palettes
// of the list go into the file.
std::string exportPalettes(CM_PaletteList& list, const std::list<CM_ColorId_t>& ids)
{
    PL_FileSpec spec(UT_String((vzfuzz::FreshFolder("seed") + "/out.vzcp").c_str()));
    {
        CM_PaletteFileWriter writer(&list, ids, spec);
        writer.ExportInFile();
    }
    return vzfuzz::ReadFile(spec.GetUTF8Path());
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    // The default palette gets a texture and a linear gradient, the other one a radial gradient.
    // The first seed holds the default palette alone; the second holds both, with the default one
    // last.
    CM_PaletteList source;
    source.AddNewScene(0);
    CM_Palette* def = source.CreateDefaultPalette();
    def->Clone(UT_String("Night"));
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    def->AddColor(new CM_Texture(def->GetCurrentStyleId(), UT_String("tex"), image, true));
    def->AddColor(new CM_Color(def->GetCurrentStyleId(), UT_String("ramp"), CM_Color::LinearGradient, 0, false));
    CM_Palette* other = source.CreateNewPalette(UT_String("Other"), UT_String("s"));
    other->AddColor(new CM_Color(other->GetCurrentStyleId(), UT_String("round"), CM_Color::RadialGradient, 0, false));
    return {exportPalettes(source, {def->GetPaletteId()}), exportPalettes(source, {other->GetPaletteId(), def->GetPaletteId()})};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string file = vzfuzz::FreshFolder("palette") + "/in.vzcp";
    vzfuzz::WriteFile(file, std::string(reinterpret_cast<const char*>(data), size));
    CM_PaletteList project;
    project.AddNewScene(0);
    project.CreateDefaultPalette();
    // Kept outside the guarded call, so palettes that were read before a failure can still be
    // reached and freed.
    std::list<CM_Palette*> read;
    const bool ok = vzfuzz::Guard([&] {
        CM_PaletteFileReader reader(PL_FileSpec(UT_String(file.c_str())), &project);
        reader.GetPaletteList(read);
    });
    // Ownership is taken before the result is looked at, so the early return frees a partial list
    // too. Declared after the project, the owners are also destroyed before it.
    std::list<std::unique_ptr<CM_Palette>> owned;
    for (CM_Palette* p : read)
        owned.emplace_back(p);
    if (!ok)
        return 0;
    for (auto& p : owned) {
        // Each palette has its own guard, so a failure in one does not keep the next from being
        // tried.
        vzfuzz::Guard([&] {
            // Looks every colour up again through its id, which tests the lookup against the list
            // just read.
            for (CM_BaseColorObj* c : p->GetColors())
                p->GetColor(c->GetColorId());
            vzfuzz::Encode([&](CPersistentStore& s) { s.StoreObject(p.get()); });
            // The name is settled against the project just before inserting. If a file holds two
            // palettes called "A", the first is already in the project when the second asks for
            // its name.
            p->SetName(project.GetUniqueName(p->GetName()));
            // The index is the current count, which appends. Only a successful insert hands the
            // palette to the project, so only then is it released; after a refusal or an exception
            // it stays here and is freed.
            if (project.Insert(p.get(), int(project.GetNumberOfPalettes())))
                p.release();
        });
    }
    return 0;
}
