#pragma once
// Breaking the selected text objects of the current drawing apart: a text
// of several characters becomes one text object per visible character,
// placed where the character was and keeping its format; a one-character
// text becomes its glyph outlines in a new layer, placed as the text was.
// The sources are deleted; one undo step "Break Text Apart". The new
// objects and layers end up selected.

class DT_ToolContext;

class DT_TextBreaker {
public:
    static void BreakTextApart(DT_ToolContext& context);
};
