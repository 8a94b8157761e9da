/*
 * Puts a looping loading bar in front of the movie and tells where the body starts behind it.
 * FL_ExportPreloader adds each character definition ahead of the placement or tag that uses its
 * id, and LoaderScript builds the script that runs in the first frame. That script reaches the
 * drawn parts by name: it assigns percentLoaded, the variable the text field shows, and addresses
 * loaderBar, the name given to the bar's clip. A second script sends the movie back to the first
 * frame. FL_FirstBodyFrame reads the movie's m_preloader flag, so its answer counts only after
 * FL_ExportPreloader has run.
 */
#include "swf/export/FL_Preloader.h"

#include "swf/flaActions.h"
#include "swf/flaMovie.h"

namespace {

// The script's names, pushed by their index in the constant pool.
enum Name {
    // The order must match the names array in LoaderScript: kTotal is 2 and stands for names[2],
    // "TOTAL". A new name goes at the same place in both.
    kLoaded,
    kGetBytesLoaded,
    kTotal,
    kGetBytesTotal,
    kPercent,
    kPercentLoaded,
    kLoadingText,
    kMath,
    kRound,
    kPercentSign,
    kLoaderBar,
    kWidth,
};

// The names go on the stack in list order, so the last one ends on top.
flaActionPushData* Push(std::initializer_list<int> names)
{
    auto* push = new flaActionPushData;
    for (int name : names)
        push->LookUp(name);
    return push;
}

// A rectangle outline of four straight edges from the start point.
void Edges(flaDefineShape& shape, float width, float height)
{
    // Y grows downwards, so the path runs left, up, right and down and closes at its start point.
    const struct {
        float dx, dy;
    } edges[] = {{-width, 0}, {0, -height}, {width, 0}, {0, height}};
    for (const auto& e : edges) {
        flaLine* line = shape.AddLine();
        line->SetPoint(e.dx, e.dy);
        line->SetHasY(e.dx == 0);
    }
}

// translateBits counts only as zero or not: the writer works out the field width from x and y
// itself, and with 0 it writes no position, whatever x and y are.
flaActionPlaceObject2* Place(int id, int depth, int x, int y, int translateBits, const char* name = nullptr)
{
    auto* place = new flaActionPlaceObject2;
    place->SetLayer(static_cast<unsigned char>(depth));
    place->SetHasId(true);
    place->SetId(static_cast<uint16_t>(id));
    place->SetHasCoordTransform(true);
    place->GetCoordTransform().translateBits = static_cast<unsigned char>(translateBits);
    place->GetCoordTransform().x = static_cast<int16_t>(x);
    place->GetCoordTransform().y = static_cast<int16_t>(y);
    if (name) {
        place->SetHasName(true);
        place->SetName(name);
    }
    return place;
}

flaActionDoAction* LoaderScript()
{
    static char names[][16] = {"LOADED", "getBytesLoaded", "TOTAL",    "getBytesTotal", "PERCENT",   "percentLoaded",
                               "Loading ", "Math",         "round",    "%",             "loaderBar", "_width"};
    flaDictionaryEntryList pool;
    for (auto& name : names)
        pool.push_back(name);

    auto* script = new flaActionDoAction;
    // The dictionary comes first because the later pushes name their strings by index into it. It
    // copies the strings, so the local pool may go away.
    script->DeclareDictionary(&pool);

    // LOADED = getBytesLoaded()
    auto* push = Push({kLoaded});
    // The argument count of the call. The stack is then "LOADED", 0, "getBytesLoaded"; the call
    // replaces the upper two with its result, and SetVariable takes that value and the name below
    // it.
    push->PushDouble(0.0);
    push->LookUp(kGetBytesLoaded);
    script->AddActionRecord(push);
    script->CallFunction();
    script->SetVariable();
    // TOTAL = getBytesTotal()
    push = Push({kTotal});
    push->PushDouble(0.0);
    push->LookUp(kGetBytesTotal);
    script->AddActionRecord(push);
    script->CallFunction();
    script->SetVariable();
    // PERCENT = LOADED / TOTAL
    script->AddActionRecord(Push({kPercent, kLoaded}));
    // Replaces the name on top with its value and leaves "PERCENT" below as the target. LOADED
    // lies under TOTAL, which makes it the dividend.
    script->GetVariable();
    script->AddActionRecord(Push({kTotal}));
    script->GetVariable();
    script->Divide();
    script->SetVariable();
    // percentLoaded = "Loading " + Math.round(PERCENT * 100) + "%"
    script->AddActionRecord(Push({kPercentLoaded, kLoadingText, kPercent}));
    script->GetVariable();
    push = new flaActionPushData;
    push->PushInteger(100);
    script->AddActionRecord(push);
    script->Multiply();
    push = new flaActionPushData;
    // The argument count for round; its one argument, the product, lies just below.
    push->PushInteger(1);
    push->LookUp(kMath);
    script->AddActionRecord(push);
    script->GetVariable();
    script->AddActionRecord(Push({kRound}));
    script->CallMethod();
    // With PERCENT at 0.42 this gives "Loading 42", to which the next addition appends the sign.
    script->TypedAdd();
    script->AddActionRecord(Push({kPercentSign}));
    script->TypedAdd();
    script->SetVariable();
    // loaderBar._width = PERCENT * 200
    script->AddActionRecord(Push({kLoaderBar, kWidth, kPercent}));
    script->GetVariable();
    push = new flaActionPushData;
    // The factor is the width the bar is drawn with, so PERCENT 0.5 gives 100.
    push->PushInteger(200);
    script->AddActionRecord(push);
    script->Multiply();
    script->SetAttribute();
    // Everything loaded: on to the body; otherwise on to frame 1, which loops.
    script->AddActionRecord(Push({kLoaded}));
    script->GetVariable();
    script->AddActionRecord(Push({kTotal}));
    script->GetVariable();
    script->TypedEquals();
    script->Not();
    // Taken while the two sizes differ, landing on the end mark. The offset counts bytes from the
    // end of the branch record, so whatever is added between here and End has to be added to it.
    script->BranchIfTrue(6); // past GotoFrame (5 bytes) and Play (1)
    script->GoToFrame(2);
    script->Play();
    // The DoAction tag writes no end mark of its own, so each script adds one last.
    script->End();
    return script;
}

} // namespace

bool FL_ExportPreloader(flaMovie& movie, bool includePreloader)
{
    movie.m_preloader = includePreloader;
    if (!includePreloader)
        return false;
    movie.CreateFrameUpTo(2);
    flaFrame* first = movie.GetFrame(0);
    flaFrame* second = movie.GetFrame(1);

    auto* background = new flaActionSetBackgroundColor;
    background->SetColor(255, 255, 255, 255);
    first->PlaceNewActionInFrame(background);
    first->PlaceNewActionInFrame(LoaderScript());

    const int barId = movie.GetNewCharacterId();
    auto* bar = new flaDefineShape(barId);
    bar->GetBoundingBox().SetBounds(0, 200, -4, 4);
    bar->AddFillStyle(0)->SetColor(204, 204, 204);
    bar->SetHasAltFillStyle(true);
    bar->SetHasMove(true);
    // From the lower right corner the outline passes (0, 4), (0, -4) and (200, -4) and returns,
    // which fills the bounds set above.
    bar->SetMovePoint(200, 4);
    Edges(*bar, 200, 8);
    first->PlaceNewActionInFrame(bar);

    // The clip gives the bar an instance name. The bar's left edge lies at the clip's x 0, so it
    // stays put when the width changes.
    auto* clip = new flaDefineMovieClip;
    const int clipId = movie.GetNewCharacterId();
    clip->SetId(clipId);
    clip->SetFrameCount(1);
    clip->AddActionRecord(Place(barId, 1, 0, 0, 0));
    clip->AddActionRecord(new flaActionShowFrame);
    first->PlaceNewActionInFrame(clip);
    // The bar now covers x 199 to 399 and y 226 to 234, the same rectangle the outline below
    // traces.
    first->PlaceNewActionInFrame(Place(clipId, 1, 199, 230, 14, "loaderBar"));

    const int outlineId = movie.GetNewCharacterId();
    auto* outline = new flaDefineShape(outlineId);
    outline->GetBoundingBox().SetBounds(199, 400, 225, 235);
    // The shape writer selects the last pen added, here the one of width 1, so the order of the
    // widths decides which line is drawn.
    for (int width : {2, 1}) {
        flaLineStyle* pen = outline->AddLineStyle();
        pen->SetWidth(width);
        pen->SetColor(204, 204, 204);
    }
    outline->SetHasLineStyle(true);
    outline->SetHasMove(true);
    outline->SetMovePoint(399, 234);
    Edges(*outline, 200, 8);
    first->PlaceNewActionInFrame(outline);
    first->PlaceNewActionInFrame(Place(outlineId, 3, 0, 0, 0));

    auto* font = new flaActionDefineFont2;
    const int fontId = movie.GetNewCharacterId();
    font->SetId(fontId);
    font->SetHasWideCodes(true);
    font->SetIsBold(true);
    font->SetLanguage(1);
    // Without glyphs the offset table is empty, and the code table starts right after this 2-byte
    // offset field.
    font->SetCodeOffset(2);
    font->SetName("Verdana");
    font->SetGlyphCount(0);
    first->PlaceNewActionInFrame(font);

    auto* text = new flaActionDefineEditText;
    // Has to come before the setters, since it clears the flags and values they set.
    text->SetDefault();
    const int textId = movie.GetNewCharacterId();
    text->SetId(static_cast<uint16_t>(textId));
    text->GetBounds().SetBounds(-2, 107, -2, 19);
    text->SetHasText(true);
    text->SetIsReadOnly(true);
    text->SetHasColor(true);
    text->GetRGBAColor() = {204, 204, 204, 255};
    text->SetHasFont(true);
    text->SetFontId(static_cast<uint16_t>(fontId));
    text->SetFontHeight(10);
    text->SetHasLayout(true);
    text->SetAlignment(2);
    // Ties the field to the script's variable; the initial text below stands until the script
    // first assigns it.
    text->SetVarName("percentLoaded");
    text->SetInitialText("Loading 0 %");
    first->PlaceNewActionInFrame(text);
    first->PlaceNewActionInFrame(Place(textId, 4, 244, 207, 14));

    // Ends movie frame 0. The removals added after it take effect in movie frame 1, so the depths
    // are free again before frame 0 places the same objects once more.
    first->PlaceNewActionInFrame(new flaActionShowFrame);
    for (int depth : {1, 3, 4})
        first->PlaceNewActionInFrame(new flaActionRemoveObject2(depth));

    auto* loop = new flaActionDoAction;
    loop->GoToFrame(0);
    loop->Play();
    loop->End();
    second->PlaceNewActionInFrame(loop);
    second->PlaceNewActionInFrame(new flaActionShowFrame);
    return true;
}

int FL_FirstBodyFrame(const flaMovie& movie)
{
    return movie.m_preloader ? 2 : 0;
}
