#include "sheetcommands/dragdrop/DD_CanvasDropGlue.h"

#include "sheetcommands/dragdrop/DD_CellItrDragAdapter.h"
#include "sheetcommands/dragdrop/DD_DragUtilCmd.h"
#include "sheetcommands/dragdrop/DD_FileDragAdapter.h"
#include "sheetcommands/toolkit/DD_DropReceiver.h"

namespace {

class Receiver : public DD_DropReceiver, public DT_DropConnection {
public:
    Receiver(DT_DropTarget& target, QWidget* widget, const std::vector<const DD_DragObjectType*>& types)
        : m_target(target)
    {
        for (const DD_DragObjectType* type : types)
            if (type)
                AddSupportedObject(*type);
        ConnectTo(DD_QtComponent(widget));
    }
    DD_DropMode DragEnter(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor) override
    {
        return m_target.DragEnter(message, descriptor);
    }
    DD_DropMode DragOver(const DD_DragMessage& message, const DD_DragObjectDescriptor& descriptor) override
    {
        return m_target.DragOver(message, descriptor);
    }
    void DragLeave() override { m_target.DragLeave(); }
    bool DropObject(const DD_DropMode& mode, DD_DragObject& object) override
    {
        return m_target.DropObject(mode, object);
    }

private:
    DT_DropTarget& m_target;
};

// Hands the borrowed parts back before the adapter deletes them.
template <class Adapter>
void GiveBack(Adapter& adapter)
{
    adapter.ReleaseDragDataObject();
    adapter.ReleaseDragObjectDescriptor();
    adapter.ReleaseDragBmpList();
}

class CellItrDropAdapter : public DT_DropAdapter {
public:
    CellItrDropAdapter(DD_DragLevelList* levels, DD_DragLevelDescriptorList* descriptors, DD_DragBmpList* bitmaps)
        : m_adapter(levels, descriptors, bitmaps)
    {
    }
    ~CellItrDropAdapter() override { GiveBack(m_adapter); }
    UT_Command* DropToDopsheetObject(CAnimationSetObj* project, CDopeSheetObj& scene, AS_SPCompositionOrder& order,
                                     const DD_DropMode& mode, bool newElements, const AS_COVisIdx& column,
                                     int frame) override
    {
        return m_adapter.DropToDopsheetObject(project, scene, order, mode, newElements, column, frame, false);
    }

private:
    DD_CellItrDragAdapter m_adapter;
};

class FileDropAdapter : public DT_DropAdapter {
public:
    template <class... Args>
    explicit FileDropAdapter(Args... args) : m_adapter(args...)
    {
    }
    ~FileDropAdapter() override { GiveBack(m_adapter); }
    UT_Command* DropToDopsheetObject(CAnimationSetObj* project, CDopeSheetObj& scene, AS_SPCompositionOrder& order,
                                     const DD_DropMode& mode, bool newElements, const AS_COVisIdx& column,
                                     int frame) override
    {
        return m_adapter.DropToDopsheetObject(scene, order, mode, newElements, column, frame, false, project, true);
    }

private:
    DD_FileDragAdapter m_adapter;
};

} // namespace

namespace DD_CanvasDropGlue {

std::unique_ptr<DT_DropConnection> Connect(DT_DropTarget& target, QWidget* widget,
                                           const std::vector<const DD_DragObjectType*>& types)
{
    if (!widget)
        return nullptr;
    return std::make_unique<Receiver>(target, widget, types);
}

std::unique_ptr<DT_DropAdapter> CellItrAdapter(DD_DragLevelList* levels, DD_DragLevelDescriptorList* descriptors,
                                               DD_DragBmpList* bitmaps)
{
    if (!levels || !descriptors)
        return nullptr;
    return std::make_unique<CellItrDropAdapter>(levels, descriptors, bitmaps);
}

std::unique_ptr<DT_DropAdapter> FileAdapter(DD_DragFile* file, DD_DragFileDescriptor* descriptor,
                                            DD_DragBmpList* bitmaps, UT_ImportOptionDlg* importOptions,
                                            UT_Progress* progress)
{
    if (!file || !descriptor)
        return nullptr;
    return std::make_unique<FileDropAdapter>(file, descriptor, bitmaps, importOptions, progress);
}

std::unique_ptr<DT_DropAdapter> ExternalFileAdapter(DD_DragObjectDataList* data,
                                                    DD_DragExternalFileDescriptor* descriptor,
                                                    UT_ImportOptionDlg* importOptions, UT_Progress* progress)
{
    if (!data || !descriptor)
        return nullptr;
    return std::make_unique<FileDropAdapter>(data, descriptor, importOptions, progress);
}

bool ContainsObjectWithTypeID(uint16_t typeId, const DD_DragLevelList* levels,
                              const DD_DragLevelDescriptorList* descriptors)
{
    return DD_DragUtilCmd::ContainsObjectWithTypeID(typeId, levels, descriptors);
}

} // namespace DD_CanvasDropGlue
