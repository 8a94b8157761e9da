/*
 * Draws the samples of one sound frame as bars stacked down the picture, the first pair at the
 * top. GetPixmap unpacks the colour and fetches the pairs; DrawWaveform paints them and needs no
 * sound object. A bar is mirrored about a vertical axis, with one axis for mono and two for
 * stereo.
 */
#include "exposuresheet/thumbnails/DS_SoundThumbnailMgr.h"

#include "document/sound/AS_SoundLevel.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

// Outline covering exactly w by h pixels from (left, top).
void Outline(QPainter& p, int left, int top, int w, int h)
{
    const QColor black(Qt::black);
    p.fillRect(left, top, w, 1, black);
    p.fillRect(left, top + h - 1, w, 1, black);
    p.fillRect(left, top, 1, h, black);
    p.fillRect(left + w - 1, top, 1, h, black);
}

void Axis(QPainter& p, int x) { p.fillRect(x, 0, 1, DS_SoundThumbnailMgr::kHeight, Qt::black); }

} // namespace

QImage DS_SoundThumbnailMgr::DrawWaveform(const SE_WaveForm& pairs, bool stereo, const QColor& background)
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter p(&image);
    // Mono uses only the first entry, x = 32; stereo puts its channels at 16 and 48.
    const int axes[2] = {stereo ? kWidth / 4 : kWidth / 2, 3 * kWidth / 4};
    const int channels = stereo ? 2 : 1;
    for (int c = 0; c < channels; ++c)
        Axis(p, axes[c]);
    // A frame without samples would divide by zero: it keeps the axes alone.
    if (pairs.empty())
        return image;
    // 25 pairs give a step of 2 and bars 2 pixels high. 100 pairs give a step of 0.5; the bars
    // stay 1 pixel high and two neighbours share a row.
    const float step = static_cast<float>(kHeight) / static_cast<float>(pairs.size());
    const int barHeight = static_cast<int>(std::max(1.0f, step));
    // A value of 64 reaches 16 pixels to either side of the axis in mono and 8 in stereo.
    const float scale = stereo ? kWidth / 512.0f : kWidth / 256.0f;
    for (int c = 0; c < channels; ++c) {
        float y = 0.0f;
        for (const auto& pair : pairs) {
            const int value = static_cast<signed char>(c == 0 ? pair.first : pair.second);
            const int a = std::abs(static_cast<int>(static_cast<float>(value) * scale));
            Outline(p, axes[c] - a, static_cast<int>(y), 2 * a + 1, barHeight);
            y += step;
        }
    }
    return image;
}

QPixmap DS_SoundThumbnailMgr::GetPixmap(const AS_SoundLevel* sound, int frame, unsigned long colour)
{
    const QColor background(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                            static_cast<int>((colour >> 16) & 0xFF));
    SE_WaveForm pairs;
    bool stereo = false;
    // Without a sound the pairs stay empty and stereo false, which draws one axis on the
    // background.
    if (sound)
        sound->GetWaveFormAmplitude(frame, frame, pairs, stereo);
    return QPixmap::fromImage(DrawWaveform(pairs, stereo, background));
}
