// Plain text another program put on the clipboard, pasted into a text layer
// by the text tool's paste (DT_TextAccess::PasteText): the layer must come
// out as typing the same text character by character would leave it, and
// is then laid out, edited, stored and read again.
//
// Input: one byte for where the paste goes (bit 0: into a formatted sample
// text rather than an empty one; bits 1-2: caret at the end, caret at the
// start, everything selected, three characters selected from the start),
// then the bytes under "text/plain" (UTF-8). Inputs above 4 KiB are passed
// over: one input must stay well inside the fuzzer's time limit.
#include "FuzzDrawing.h"
#include "FuzzSupport.h"

#include "drawtools/text/DT_TextAccess.h"
#include "vector/text/GR_TextLayer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr size_t kMaxInput = 4 * 1024;

void prepare(GR_TextLayer& layer, uint8_t where)
{
    if (where & 1)
        vzfuzz::FillSampleText(layer);
    switch ((where >> 1) & 3) {
    case 0:
        layer.goToLastChar();
        break;
    case 1:
        layer.goToFirstChar();
        break;
    case 2:
        layer.selectAll();
        break;
    default:
        layer.goToFirstChar();
        for (int i = 0; i < 3; ++i)
            layer.incrementSelection();
        break;
    }
}

std::string recordOf(const GR_TextLayer& layer)
{
    return vzfuzz::Encode([&](CPersistentStore& s) { layer.Store(s); });
}

std::string input(uint8_t where, const char* utf8)
{
    return std::string(1, char(where)) + utf8;
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    return {input(0, ""),
            input(0, "Hello"),
            input(1, "pasted\ttext\nover two lines"),
            input(5, "r\xc3\xa9sum\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 caf\xc3\xa9"),
            input(3, "\r\n\r\n"),
            input(7, std::string(300, 'w').c_str())};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > kMaxInput)
        return 0;
    const uint8_t where = data[0];
    auto* mime = new QMimeData;
    mime->setData("text/plain", QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    QGuiApplication::clipboard()->setMimeData(mime);

    GR_TextLayer pasted;
    prepare(pasted, where);
    DT_TextAccess access(nullptr);
    access.PasteText(&pasted);

    // The same text typed: every code unit through the key path's insert, the
    // first one replacing the selection.
    GR_TextLayer typed;
    prepare(typed, where);
    for (unsigned short c : UT_String(QGuiApplication::clipboard()->text()))
        if (!typed.insertCharacter(c))
            break;
    if (recordOf(pasted) != recordOf(typed) || pasted.getSelectionCnt() != typed.getSelectionCnt() ||
        pasted.getSelection().cursor().getCharPos() != typed.getSelection().cursor().getCharPos()) {
        std::fprintf(stderr, "text paste: the pasted text differs from the same text typed\n");
        std::abort();
    }
    vzfuzz::Guard([&] { vzfuzz::UseText(pasted); });
    return 0;
}
