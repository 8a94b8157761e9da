#pragma once
// The waveform picture of one frame of a sound element, drawn anew at every
// call (sound pictures are not cached).

#include "document/sound/SE_SoundData.h"

#include <QColor>
#include <QImage>
#include <QPixmap>

class AS_SoundLevel;

class DS_SoundThumbnailMgr {
public:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 50;

    // 64 by 50 on the background colour (0x00BBGGRR).
    static QPixmap GetPixmap(const AS_SoundLevel* sound, int frame, unsigned long colour);
    // The drawing itself: axis lines and one outlined bar per (left, right)
    // pair. Without pairs only the background and the axes are drawn.
    static QImage DrawWaveform(const SE_WaveForm& pairs, bool stereo, const QColor& background);
};
