#pragma once
// The playback pointer of the sound editor's strips: a red vertical line,
// with a head (a 20-pixel stem ending in a point) or without. Moving it puts
// back the pixels it covered and saves those under its new place, so a
// playing strip moves it without being drawn again. The pixels are read
// from the painter's device (an image or a pixmap); on another device the
// pointer is drawn but nothing is saved, and the caller repaints instead.

class PL_DeviceContext;
class QPixmap;

class SE_PlaybackPointerDisplay {
public:
    explicit SE_PlaybackPointerDisplay(bool head);
    SE_PlaybackPointerDisplay(const SE_PlaybackPointerDisplay&) = delete;
    SE_PlaybackPointerDisplay& operator=(const SE_PlaybackPointerDisplay&) = delete;
    ~SE_PlaybackPointerDisplay();

    // Draws the pointer at column x from top to bottom (exclusive); with
    // restore, first puts back the pixels saved at the previous place. The
    // saved strip keeps the height of the first call.
    void DrawPointer(PL_DeviceContext& dc, int top, int bottom, int x, bool restore);

    // -1 before the first drawing.
    int GetLastPosition() const { return m_last; }
    int GetWidth() const { return m_head ? 7 : 3; }

private:
    int halfWidth() const { return m_head ? 3 : 1; }

    int m_last = -1;
    QPixmap* m_saved = nullptr;
    bool m_head;
};
