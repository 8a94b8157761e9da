// The colour-recovery undo record (type 123), which any store may name:
// read as a tagged object with a project's palette list as colour context,
// then used: stored again, and run as the undo step it is, putting its
// colours and palettes back into the list and taking them out again.
#include "FuzzSupport.h"

#include "core/store/DB_MemFile.h"
#include "document/colour/CM_Color.h"
#include "document/colour/CM_Palette.h"
#include "document/colour/CM_PaletteList.h"
#include "document/colour/CM_RecoverColors.h"
#include "document/colour/CM_Texture.h"

#include <QImage>

#include <memory>

namespace {

struct Project {
    Project()
    {
        list.AddNewScene(0);
        palette = list.CreateDefaultPalette();
        palette->Clone(UT_String("Night"));
    }
    CM_PaletteList list;
    CM_Palette* palette;
};

std::string Record(CM_RecoverColors& command)
{
    DB_MemFile* buffer = command.GetBuffer();
    return std::string(reinterpret_cast<const char*>(buffer->GetBuffer()), buffer->GetLength());
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    Project p;
    const CM_StyleId style = p.palette->GetCurrentStyleId();
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    auto* texture = new CM_Texture(style, UT_String("tex"), image, true);
    p.palette->AddColor(texture);
    auto* ramp = new CM_Color(style, UT_String("ramp"), CM_Color::LinearGradient, 0, false);
    ramp->AddColorMarker(style, CM_GradientData(0.0, CM_Rgba(1, 2, 3, 255)));
    p.palette->AddColor(ramp);
    CM_Palette* other = p.list.CreateNewPalette(UT_String("Skin"), UT_String("Day"));
    auto* corrected = new CM_CorrectedColor(1.0, 1.0, 1.0, 0.5, style, &p.list, ramp->GetColorId());
    other->AddColor(corrected);

    std::vector<CM_ColorRecoveryInfo> records{CM_ColorRecoveryInfo(p.palette, texture, style),
                                              CM_ColorRecoveryInfo(p.palette, ramp, style),
                                              CM_ColorRecoveryInfo(other, corrected, other->GetCurrentStyleId())};
    std::vector<CM_Palette*> palettes{other};
    CM_RecoverColors takeOut(&records, nullptr, true, &p.list, 0);
    CM_RecoverColors putBack(&records, &palettes, false, &p.list, 0);
    return {Record(takeOut), Record(putBack)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Project p;
    DB_MemFile file;
    if (size)
        file.Write(data, static_cast<unsigned long>(size));
    file.Reset();
    std::unique_ptr<CM_RecoverColors> loaded;
    {
        CPersistentStore store(&file, true);
        store.SetColorContext(&p.list, 0);
        if (!vzfuzz::Guard([&] { loaded.reset(store.LoadDynamicAs<CM_RecoverColors>()); }) || !loaded)
            return 0;
    }
    vzfuzz::Guard([&] { vzfuzz::Encode([&](CPersistentStore& s) { s.StoreObject(loaded.get()); }); });

    // The same records as an undo step of the list: put back, then taken out.
    std::vector<CM_ColorRecoveryInfo> records(*loaded->GetRecords());
    std::vector<CM_Palette*> palettes(*loaded->GetStoredPalettes());
    std::unique_ptr<CM_RecoverColors> putBack;
    vzfuzz::Guard([&] { putBack = std::make_unique<CM_RecoverColors>(&records, &palettes, false, &p.list, 0); });
    loaded.reset();
    if (!putBack)
        return 0;
    std::unique_ptr<UT_Command> takeOut(putBack->Execute());
    if (takeOut) {
        std::unique_ptr<UT_Command> again(takeOut->Execute());
        for (const CM_Palette* palette : p.list.GetPalettes())
            for (const CM_BaseColorObj* c : palette->GetColors())
                p.list.GetColor(0, c->GetColorId());
    }
    return 0;
}
