#pragma once
// What the SWF exporter asks of its settings dialog: run it, and set and read
// the six SWF settings. The window implements it (EX_FlashSettingsDialog);
// tests use a double.

#include "core/commands/UT_Dialog.h"

class EX_FlashSettingsDialogIntrf : public UT_Dialog {
public:
    // Modal run: 1 when accepted.
    virtual int Exec() = 0;
    virtual int Result() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;

    virtual void SetJpegQuality(int quality) = 0;
    virtual void SetProtectMovie(bool on) = 0;
    virtual void SetExportClip(bool on) = 0;
    virtual void SetExportPalette(bool on) = 0;
    virtual void SetKompress(bool on) = 0;
    virtual void SetIncludePreloader(bool on) = 0;
    virtual int GetJpegQuality() const = 0;
    virtual bool GetProtectMovie() const = 0;
    virtual bool GetExportClip() const = 0;
    virtual bool GetExportPalette() const = 0;
    virtual bool GetKompress() const = 0;
    virtual bool GetIncludePreloader() const = 0;
};
