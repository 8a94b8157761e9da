#pragma once
// The progress window of a lip-sync computation: one bar over all chunks,
// each chunk taking 100 steps whatever its length, with a Cancel button.
// Events are processed at every frame step so the window repaints and
// Cancel works while the recogniser runs on the GUI thread.

#include "document/sound/SE_SoundBuffer.h"

#include <memory>

class GUT_ProgressWnd;
class QWidget;

class CLipSyncProgress : public SE_SoundConverterProgressIntrf {
public:
    // Callers pass 0 chunks: the computation sets the real count.
    CLipSyncProgress(int chunkCount, QWidget* parent);
    ~CLipSyncProgress() override;
    CLipSyncProgress(const CLipSyncProgress&) = delete;
    CLipSyncProgress& operator=(const CLipSyncProgress&) = delete;

    void Show() override;
    void Hide() override;
    // Range 0 .. 100 x chunks.
    void SetBuffNumber(int chunks) override;
    // Starts the next chunk.
    void SetMax(int frames) override;
    // Bar at 100 x chunk + frame x 100 / frames (held at the range's end
    // when a run takes more chunks than it expected); false once cancelled.
    bool StepTo(int frame) override;

    GUT_ProgressWnd* Window() const { return m_window.get(); }
    int ChunkIndex() const { return m_chunkIndex; }

private:
    int m_chunkCount = 0;
    int m_chunkIndex = -1;
    int m_frameCount = -1;
    std::unique_ptr<GUT_ProgressWnd> m_window;
};
