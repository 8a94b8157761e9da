// Text layers: the rich-text record of a drawing's text, then laid out,
// edited and stored again.
#include "FuzzDrawing.h"
#include "FuzzSupport.h"

#include "vector/text/GR_TextLayer.h"

std::vector<std::string> FuzzSeeds()
{
    GR_TextLayer empty, sample, plain;
    vzfuzz::FillSampleText(sample);
    plain.insertString(UT_String("one line"));
    std::vector<std::string> seeds;
    for (GR_TextLayer* t : {&empty, &sample, &plain})
        seeds.push_back(vzfuzz::Encode([&](CPersistentStore& s) { t->Store(s); }));
    return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DB_MemFile in;
    if (size)
        in.Write(data, size);
    in.Reset();
    CPersistentStore store(&in, true);
    GR_TextLayer text;
    if (vzfuzz::Guard([&] { text.Load(store); }))
        vzfuzz::Guard([&] { vzfuzz::UseText(text); });
    return 0;
}
