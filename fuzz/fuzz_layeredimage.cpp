// The layered-image reader and the bitmap factory: the bytes as a PSD file,
// checked and imported layer by layer into a bitmap element of a new
// project's scene (the order flag from the input's length), every layer
// placed, scaled and offset through the general importer; the scene walked
// and the project saved, then the import undone; the same bytes read again
// as a flattened image.
#include "FuzzProject.h"
#include "FuzzSupport.h"

#include "core/commands/UT_Command.h"
#include "core/platform/PL_FileSpecs.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "import/layered/PSD_DrawingImporter.h"
#include "import/plugins/IM_BitmapFactoryImpl.h"
#include "import/plugins/IM_FrameworkImpl.h"
#include "scenetools/DC_UpdateElementCommand.h"
#include "sheetcommands/DC_AbstractFileImporter.h"

#include <memory>

namespace {

// Runs one input through the PSD code along two paths. The bytes go to a file in a fresh folder;
// PSD_DrawingImporter first reads it flattened into a CountingFactory, before a project exists,
// then ImportFiles reads it layer by layer at one cell of a new scene. Importer sets the shared
// importer instance ahead of that, since scaling and offsetting go through it. The commands the
// layered import collects are what takes it back at the end. Both readings get this same limit, 16
// << 20 = 16,777,216.
constexpr unsigned long kLimit = 16ul << 20;

// Elements made by the base class; bitmap elements scaled and offset by
// element updates, as the general importer does.
class ScalingImporter : public DC_AbstractFileImporter {
public:
    bool IsFormatSupported(const UT_String&, int) override { return false; }
    bool ImportImageFile(const std::vector<PL_FileSpec>&, AS_CellIterator&, UT_ComplexCommand*, bool, UT_Progress*,
                         bool) override
    {
        return false;
    }
    bool ImportSoundFile(const std::vector<PL_FileSpec>&, AS_CellIterator&, UT_ComplexCommand*, bool,
                         UT_Progress*) override
    {
        return false;
    }
    bool ImportFlashFile(const std::vector<PL_FileSpec>&, AS_CellIterator&, UT_ComplexCommand*, bool,
                         UT_Progress*) override
    {
        return false;
    }
    bool ImportMovieFile(const std::vector<PL_FileSpec>&, AS_CellIterator&, UT_ComplexCommand*, float, UT_Progress*,
                         bool, bool, bool) override
    {
        return false;
    }
    // Applies four edits at once to the element under the iterator and returns, in one command
    // that the caller owns, what each Execute gave back. Returns null, with nothing changed, when
    // the iterator has no bitmap element or no scene.
    UT_ComplexCommand* ScaleAndOffsetBitmapLevel(const AS_CellIterator& it, CAnimationSetObj* project, bool,
                                                 double offsetX, double offsetY, double scaleX,
                                                 double scaleY) override
    {
        if (!it.GetCurrentBitmapLevelPtr() || !it.GetDopeSheet())
            return nullptr;
        auto inverses = std::make_unique<UT_ComplexCommand>();
        const auto edit = [&](DC_UpdateElementCommand::enElementDataType kind,
                              const DC_UpdateElementCommand::stElementData_t& d) {
            DC_UpdateElementCommand command(project, it.GetCurrentLevelId(), kind, d,
                                            it.GetDopeSheet()->GetDopeSheetId());
            inverses->AddCommand(command.Execute());
        };
        // One record serves all the edits, so fields keep their last value: the offset edit still
        // carries scaleY in value.
        DC_UpdateElementCommand::stElementData_t d;
        edit(DC_UpdateElementCommand::eElementKeepProportions, d);
        d.value = scaleX;
        edit(DC_UpdateElementCommand::eElementScaleEW, d);
        d.value = scaleY;
        edit(DC_UpdateElementCommand::eElementScaleNS, d);
        d.x = offsetX;
        d.y = offsetY;
        edit(DC_UpdateElementCommand::eElementOffset, d);
        return inverses.release();
    }
};

ScalingImporter& Importer()
{
    // Built at the first call and kept until the process ends, so the pointer set below stays
    // valid from one input to the next.
    static ScalingImporter importer;
    DC_AbstractFileImporter::_instance = &importer;
    return importer;
}

// Accepts and drops what the reader hands over, after touching every pixel.
class CountingFactory : public SDK_BitmapFactory {
public:
    SDK_Framework* GetFramework() override { return nullptr; }
    bool CancelImport() override { return false; }
    void AddBitmap(const unsigned short*, int w, int h, std::vector<double> values, bool,
                   const SDK_RGBA_Base<unsigned char>* pixels) override
    {
        unsigned sum = 0;
        // Widened before multiplying, as 65536 * 65536 does not fit an int. Neither size may be
        // negative: the cast would make it huge and the loop would run past the buffer.
        for (size_t i = 0; i < size_t(w) * size_t(h); ++i)
            sum += pixels[i].alpha;
        checksum += sum + unsigned(values.size());
    }
    void AddBitmap(const unsigned short*, int, int, std::vector<double>, bool, const SDK_RGBA_Base<short>*) override {}
    unsigned checksum = 0;
};

// High byte first and always two bytes, zeros included: 0x0102 gives 01 02. Bits above the low
// sixteen are dropped.
std::string Be16(unsigned v) { return {char(v >> 8), char(v)}; }
std::string Be32(uint32_t v) { return Be16(v >> 16) + Be16(v & 0xffff); }

// A small document: header, the given layer section and composite.
std::string Document(uint32_t w, uint32_t h, unsigned channels, unsigned mode, const std::string& layers,
                     const std::string& composite)
{
    // Height goes before width, the reverse of the parameters. The two Be32(0) are empty
    // colour-mode and image-resource sections; the layer section follows its own length, which is
    // zero when there are no layers.
    return "8BPS" + Be16(1) + std::string(6, '\0') + Be16(channels) + Be32(h) + Be32(w) + Be16(8) + Be16(mode) +
           Be32(0) + Be32(0) + Be32(uint32_t(layers.size())) + layers + composite;
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
    // Grey composite, raw and run-length.
    seeds.push_back(Document(4, 2, 1, 1, "", Be16(0) + std::string(8, 'A')));
    // Two row lengths of 2 bytes, then the rows. 0xfd is -3 as a signed byte and repeats the next
    // byte 1 + 3 = 4 times, one full row of width 4.
    seeds.push_back(Document(4, 2, 1, 1, "", Be16(1) + Be16(2) + Be16(2) + "\xfd\x10\xfd\x20"));
    // One RGB layer with a transparency mask, raw, at an offset.
    std::string info = Be16(1) + Be32(1) + Be32(2) + Be32(3) + Be32(5) + Be16(4);
    // The bounds above are top 1, left 2, bottom 3, right 5, so each channel holds 2 * 3 = 6
    // pixels after a 2-byte compression code. Id -1 is the transparency, stored as 0xffff.
    for (int id : {-1, 0, 1, 2})
        info += Be16(unsigned(id) & 0xffff) + Be32(2 + 6);
    info += "8BIMnorm" + std::string("\x80\0\0\0", 4) + Be32(12) + Be32(0) + Be32(0) + "\x01L\0\0";
    for (int c = 0; c < 4; ++c)
        info += Be16(0) + std::string(6, char(0x30 + 0x20 * c));
    seeds.push_back(Document(4, 4, 3, 3, Be32(uint32_t(info.size())) + info, Be16(0) + std::string(48, 'B')));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Importer();
    const std::string file = vzfuzz::FreshFolder("layered") + "/in.psd";
    vzfuzz::WriteFile(file, std::string(reinterpret_cast<const char*>(data), size));
    const SDK_FileSpec spec = IM_MakeFileSpec(UT_String(file.c_str()));

    // Flattened, through a factory of its own.
    {
        PSD_DrawingImporter reader(kLimit);
        CountingFactory factory;
        reader.Import(spec, factory, false);
    }

    CAnimationSetObj* project = vzfuzz::NewProject();
    CDopeSheetObj* scene = project->GetCurrentDopeSheet();
    AS_BitmapLevelObj* element = AS_BitmapLevelObj::BuildLevel(UT_String("Layers"), scene->GetNextLevelId());
    scene->AddLevel(element, false);
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    AS_CellIterator at(scene, order);
    // Works only once the element is in the scene: its id gives an index in the composition order,
    // and that gives the visible column the iterator needs.
    const int column =
        order->GetVisIdxFromIdx(AS_COVisIdx::AllGroup, order->GetIdxFromLevelId(element->GetLevelId()));
    at.SetSelection(AS_COVisIdx::AllGroup, 0, column, 0, column);
    at.SetCurrentPos(0, AS_COVisIdx(AS_COVisIdx::AllGroup, column));

    UT_ComplexCommand command;
    UT_String errors, unsupportedList, tooLargeList;
    std::vector<PL_FileSpec> unsupported;
    vzfuzz::Guard([&] {
        // The low two bits of the length pick two flags: size 5 sets the first and clears the
        // second. Four successive lengths cover every pair.
        IM_BitmapFactoryImpl::ImportFiles(at, {PL_FileSpec(UT_String(file.c_str()))}, project, &command, errors,
                                          (size & 1) != 0, true, unsupported, unsupportedList, tooLargeList,
                                          (size & 2) != 0, kLimit, nullptr);
    });
    vzfuzz::Guard([&] { vzfuzz::UseScene(*scene); });
    vzfuzz::SaveProject(*project, vzfuzz::FreshFolder("saved"));
    // Runs the commands collected by the import, after the save, so the saved project still has
    // the layers. The result is only owned here, never executed.
    std::unique_ptr<UT_Command> redo(command.Execute());
    vzfuzz::Guard([&] { vzfuzz::UseScene(*scene); });
    return 0;
}
