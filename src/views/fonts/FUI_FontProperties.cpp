/*
 * Creates the shared font-property observable on first use and returns it.
 */
#include "views/fonts/FUI_FontProperties.h"

FUI_GlobalFontPropObservable& FUI_GlobalFontPropObservableInstance()
{
    static FUI_GlobalFontPropObservable observable;
    return observable;
}
