// Vector-art files: byte 0 chooses the header (bit 0: FreeHand, else the
// drawing program of version 8; bit 1: CR line ends), the rest is the file
// after it (setup, gradient definitions, body). Read through the reader into
// a new cell of a sample scene's vector element as one undo step; the project
// is then undone, redone, walked and saved.
#include "FuzzProject.h"
#include "FuzzSupport.h"

#include "import/vectorart/IM_VectorArtReader.h"

#include "core/commands/UT_UndoRedoManager.h"
#include "core/settings/UT_MessageHandler.h"
#include "document/drawings/AS_CellIterator.h"
#include "document/drawings/AS_DrawingLevelKinds.h"
#include "document/project/AS_CompositionOrder.h"
#include "document/project/CAnimationSetObj.h"
#include "document/project/CDopeSheetObj.h"

#include <string>
#include <vector>

namespace {

// Only the two low bits matter, so 4 gives the same header as 0. Choice 3 gives the FreeHand
// creator line with a CR after each of the three lines. The line end chosen here covers the header
// alone; the input's own bytes keep whatever line ends they hold, so a file can mix both kinds.
std::string header(uint8_t choice)
{
    const char* eol = (choice & 2) ? "\r" : "\n";
    std::string h = std::string("%!PS-Adobe-3.0") + eol;
    h += (choice & 1) ? std::string("%%Creator: FreeHand 8.0") + eol + "%%EndSetup" + eol
                      : std::string("%%Creator: Adobe Illustrator(R) 8.0") + eol + "%%EndSetup" + eol;
    return h;
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    const std::string shapes = "%AI5_BeginLayer\n1 1 1 1 0 0 0 79 128 255 0 50 Lb\n(Layer 1) Ln\n"
                               "0.1 0.9 0.9 0 k\n0 0 0 1 K\n2 w\n120 520 m\n260 520 L\n300 600 320 620 260 660 C\n"
                               "200 700 v\n150 690 120 660 y\nb\n0.5 g\n0.25 G\n*u\n150 250 m\n450 250 l\n450 550 l\nf\n"
                               "250 350 m\n250 450 l\n350 450 l\nf\n*U\n0.2 0.6 0.9 Xa\n0.9 0.1 0.1 XA\n"
                               "0 0.8 0.8 0 (Custom) 0.5 x\n0 0 1 0 (Spot) 0 1 Xk\n300 500 m\n500 500 l\n400 600 l\ns\n"
                               "100 100 m 200 100 l n\nLB\n%AI5_EndLayer--\n%%PageTrailer\n";
    const std::string gradients =
        "%AI5_BeginGradient: (Sunset)\n(Sunset) 0 3 Bd\n0 0 50 0 Bs\n0 0.5 1 0 1 50 50 Bs\n"
        "0 0 0 0 1 0.9 0.2 2 50 100 Bs\nBD\n%AI5_EndGradient\n%AI5_BeginGradient: (Glow)\n(Glow) 1 2 Bd\n"
        "0 0 0 0 1 1 0 2 50 0 Bs\n0 0 0 0 0 0.3 1 2 50 100 Bs\nBD\n%AI5_EndGradient\n"
        "100 450 m\n500 450 l\n500 650 l\n100 650 l\nBb\n1 (Sunset) 100 550 0 400 1 0 0 1 0 0 Bg\nf\n"
        "200 150 m\n400 150 l\n300 350 l\nBb\n1 (Glow) 300 250 30 100 0.5 0.2 -0.1 1.5 3 4 Bg\nF\n"
        "%AI5_BeginRaster x\n% data\n%AI5_EndRaster\n(Swatch 1) [0 0 0 1] p\n0 Tr\n(Hello) Tx\n"
        "* skipped 1 0 0 0 k *\n--5 0 m 10 10 l S\n%%PageTrailer\n";
    // The header for choice 3 ends its lines with CR, so this copy of the gradient seed swaps its
    // line feeds to match and the whole file uses one kind of line end.
    std::string cr = gradients;
    for (char& c : cr)
        if (c == '\n')
            c = '\r';
    // The choice byte is built with the (count, char) constructor because a literal "\0" would be
    // read as an empty C string and the byte would be lost.
    return {std::string(1, '\0') + shapes, std::string(1, '\1') + gradients, std::string(1, '\3') + cr,
            std::string(1, '\0') + "%AI5_BeginLayer\n%%PageTrailer\n"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // There is no choice byte in an empty input, and size - 1 below would wrap round to a huge
    // length. An input of one byte is fine: it gives a file that is just the header.
    if (size == 0)
        return 0;
    const std::string file = vzfuzz::FreshFolder("vectorart") + "/in.ai";
    vzfuzz::WriteFile(file, header(data[0]) + std::string(reinterpret_cast<const char*>(data) + 1, size - 1));

    CAnimationSetObj* project = vzfuzz::NewProject();
    CDopeSheetObj* scene = project->GetCurrentDopeSheet();
    vzfuzz::FillScene(*scene);
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    // The import goes to the cell the iterator selects. The loop takes the first vector level in
    // the scene's list and turns its level id into an index, then that index into a visible
    // column, because SetSelection is given visible positions. Start and end column are the same.
    AS_CellIterator at(scene, order);
    for (const auto& entry : scene->GetLevelList()) {
        if (!dynamic_cast<AS_VectorGraphicLevelObj*>(entry.m_level))
            continue;
        const int column = order->GetVisIdxFromIdx(AS_COVisIdx::AllGroup, order->GetIdxFromLevelId(entry.m_level->GetLevelId()));
        at.SetSelection(AS_COVisIdx::AllGroup, 0, column, 0, column);
        break;
    }

    // Declared outside the block so that it outlives the setter, which is given its address.
    UT_RecordingMessageHandler messages;
    int read = 0;
    {
        UT_MsgHandlerSetter setter(&messages);
        IM_VectorArtReader reader(at, {PL_FileSpec(UT_String(file.c_str()))}, project);
        read = reader.Import(true, nullptr, false);
    }
    UT_UndoRedoManager* undo = project->GetUndoRedoManager();
    // Undo is called only when Import reports something read, so that a failed import does not
    // make it act on some other step. Redo puts the import back, so the walk below sees the
    // project with the new cell.
    if (read > 0) {
        undo->Undo();
        undo->Redo();
    }
    vzfuzz::Guard([&] { vzfuzz::UseProject(*project); });
    return 0;
}
