// Drag data as another program on the desktop hands it over: the wrapper's
// header read while a drag passes, then its data object read on the drop,
// stored again and read back, and its cells dropped into a new scene.
//
// Input: the bytes under the program's drag MIME type.
#include "FuzzPayloads.h"
#include "FuzzSupport.h"

#include "document/payloads/DD_DragObject.h"
#include "document/payloads/DD_DragObjectDescriptor.h"
#include "document/payloads/DD_DropMode.h"
#include "document/project/CAnimationSetObj.h"
#include "sheetcommands/toolkit/DD_MimeWrapper.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const float kPreview[6] = {1, 2, 3, 4, 5, 6};

} // namespace

std::vector<std::string> FuzzSeeds()
{
    std::vector<std::string> seeds;
    // Data versions on both sides of the bitmap flag, and one the writer
    // replaces with its own.
    for (CDopeSheetObj* scene : vzfuzz::PayloadProject()->GetDopeSheetOrder())
        for (int version : {30, 57, 58, DD_DragObject::kDefaultDataVersion}) {
            std::unique_ptr<DD_DragObject> cells = vzfuzz::CaptureCells(*scene, version != 57);
            DD_DragObject object(cells->GetDragDataObject(), cells->GetDragObjectDescriptor(), nullptr, version);
            cells->ReleaseDragDataObject();
            cells->ReleaseDragObjectDescriptor();
            const QByteArray bytes = DD_MimeWrapper::Write(object, DD_DropMode(), kPreview, UT_Id(9));
            seeds.emplace_back(bytes.constData(), size_t(bytes.size()));
        }
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!vzfuzz::PayloadProject())
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    DD_MimeHeader header;
    if (!DD_MimeWrapper::ReadHeader(bytes, header))
        return 0;
    std::unique_ptr<CPersistentObjBase> payload(DD_MimeWrapper::ReadDataObject(bytes, header.m_dataVersion));
    if (!payload)
        return 0;
    DD_DragObject object(payload.release(), header.m_descriptor.release(), header.m_bitmaps.release(),
                         header.m_dataVersion);
    // What was accepted is stored again as a drag from here would store it,
    // and must read back.
    QByteArray again;
    vzfuzz::Guard([&] { again = DD_MimeWrapper::Write(object, header.m_mode, header.m_preview, header.m_id); });
    DD_MimeHeader back;
    if (!again.isEmpty() && !DD_MimeWrapper::ReadHeader(again, back)) {
        std::fprintf(stderr, "accepted drag data does not read back after storing\n");
        std::abort();
    }
    vzfuzz::DropCells(object);
    return 0;
}
