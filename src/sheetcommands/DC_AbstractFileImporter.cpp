/*
 * Provides what importers share: creating elements through an undoable command, and collecting
 * error messages to show in one warning. The import operations defined here are defaults that do
 * nothing and report failure, null or an empty string, so a derived importer overrides those it
 * supports. AddBitmapElement goes through AddElement, which also keeps the count of added elements
 * up to date.
 */
#include "sheetcommands/DC_AbstractFileImporter.h"

#include "core/commands/UT_Command.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"
#include "sheetcommands/DC_LevelCommands.h"

DC_AbstractFileImporter* DC_AbstractFileImporter::_instance = nullptr;

DC_AbstractFileImporter::~DC_AbstractFileImporter() = default;

// AddElement is virtual, so an importer that overrides it receives the bitmap requests too.
bool DC_AbstractFileImporter::AddBitmapElement(unsigned int count, const UT_String& name, int kindParameter,
                                               const AS_CellIterator& iterator, bool notify,
                                               UT_ComplexCommand* command, bool insertBefore)
{
    return AddElement(count, name, AS_DopeSheetLevelType(AS_DopeSheetLevelType::kBitmap), false, kindParameter,
                      iterator, notify, command, insertBefore);
}

bool DC_AbstractFileImporter::AddElement(unsigned int count, const UT_String& name, const AS_DopeSheetLevelType& kind,
                                         bool annotation, int kindParameter, const AS_CellIterator& iterator,
                                         bool notify, UT_ComplexCommand* command, bool insertBefore)
{
    // Reset first, so each failing return below leaves a count of 0 and not that of an earlier
    // call.
    SetNumberOfAddedLevels(0);
    CDopeSheetObj* scene = iterator.GetDopeSheet();
    if (!scene || !CAnimationSetObj::s_pAS)
        return false;
    // With an empty selection the current position is not read at all, and index 0 of AllGroup
    // stands in.
    const AS_COVisIdx column = iterator.IsEmptySelection()
                                   ? AS_COVisIdx(AS_COVisIdx::AllGroup, 0)
                                   : AS_COVisIdx(iterator.GetCurrentPos().m_visIdx.GetGroup(),
                                                 iterator.GetCurrentPos().m_visIdx.GetIndex());
    DC_CreateLevelCommand create(CAnimationSetObj::s_pAS, notify, count, name, kind, annotation, column,
                                 kindParameter, scene->GetDopeSheetId(), insertBefore);
    // The command lives on the stack and is gone after this call; what remains is the inverse it
    // returns, with null meaning failure.
    UT_Command* inverse = create.Execute();
    if (!inverse)
        return false;
    // The inverse is handed to the caller's command when there is one. Otherwise it is deleted
    // here, and the new elements stay without an undo step.
    if (command)
        command->AddCommand(inverse);
    else
        delete inverse;
    SetNumberOfAddedLevels(static_cast<int>(count));
    return true;
}

UT_ComplexCommand* DC_AbstractFileImporter::ScaleAndOffsetBitmapLevel(const AS_CellIterator&, CAnimationSetObj*, bool,
                                                                      double, double, double, double)
{
    return nullptr;
}

bool DC_AbstractFileImporter::IsFormatInSet(const UT_String&, int) { return false; }

// Leaves the complex command untouched, so AddAndInsertVectorArtFile, which calls this, then finds
// it empty and records no undo step.
bool DC_AbstractFileImporter::AddAndInsertIllustratorFile(int, const std::vector<PL_FileSpec>&, bool,
                                                          UT_ComplexCommand*, AS_CellIterator&, bool, UT_Progress*,
                                                          bool, bool, bool, bool)
{
    return false;
}

bool DC_AbstractFileImporter::ImportIllustratorFile(const std::vector<PL_FileSpec>&, AS_CellIterator&, bool, bool,
                                                    UT_Progress*)
{
    return false;
}

UT_String DC_AbstractFileImporter::GetAllDrawingImportersDialogFilter() { return UT_String(); }

bool DC_AbstractFileImporter::ImportImageFromBuffer(const BM_Bitmap&, AS_CellIterator&, bool, UT_Progress*)
{
    return false;
}

UT_String DC_AbstractFileImporter::FormatErrors(const UT_String& heading, const std::vector<UT_String>& messages)
{
    UT_String text = heading;
    int number = 0;
    // The heading "Failed" with messages "a" and "b" gives "Failed\n1- a\n2- b". Without messages
    // the heading comes back alone.
    for (const UT_String& message : messages)
        text += UT_FormatMessage(UT_String("\n%d- %S").c_str(), ++number, message.c_str());
    return text;
}

void DC_AbstractFileImporter::ShowError(const UT_String& heading)
{
    if (m_errors.empty())
        return;
    const UT_String text = FormatErrors(heading, m_errors);
    // The text has to be built before this, as it reads the list. Clearing before the warning
    // means that an error added while it is shown is kept for the next call.
    m_errors.clear();
    UT_WarningMessage(text);
}
