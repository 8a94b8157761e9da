#pragma once
// Spectrum fixtures written pixel by pixel in ImageMagick's text format and
// turned into PNG files by ImageMagick itself, and a recorder of what the
// spectrum sampler signals.

#include "colour/favourites/CUI_ColorSampling.h"
#include "core/settings/UT_Config.h"
#include "core/settings/UT_ConfigCore.h"
#include "support/RunQueueClock.h"

#include <QImage>
#include <QProcess>
#include <QRgb>
#include <QString>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace favouritetest {

// The skin images are found in the product's default skin, as in the program.
inline void UseDefaultSkin()
{
    UT_Config<UT_ConfigCore>::_stringConfigs[UT_ConfigCore::kString22_DefaultSkin] = UT_String("Default_mac");
}

// A width × height picture from rows of pixels, through `convert txt:`.
inline QImage MagickImage(const std::vector<std::vector<QRgb>>& rows)
{
    QTemporaryDir dir;
    const QString txt = dir.filePath("in.txt");
    const QString png = dir.filePath("out.png");
    {
        QFile f(txt);
        if (!f.open(QIODevice::WriteOnly))
            return QImage();
        QTextStream out(&f);
        const int h = static_cast<int>(rows.size());
        const int w = h ? static_cast<int>(rows[0].size()) : 0;
        out << "# ImageMagick pixel enumeration: " << w << "," << h << ",255,srgba\n";
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QRgb c = rows[size_t(y)][size_t(x)];
                out << x << "," << y << ": (" << qRed(c) << "," << qGreen(c) << "," << qBlue(c) << ","
                    << qAlpha(c) << ")\n";
            }
    }
    QProcess magick;
    magick.start("convert", {"txt:" + txt, "PNG32:" + png});
    if (!vztest::WaitForFinished(magick, 30000) || magick.exitCode() != 0) {
        ADD_FAILURE() << "convert failed: " << magick.readAllStandardError().toStdString();
        return QImage();
    }
    return QImage(png).convertToFormat(QImage::Format_ARGB32);
}

// What the sampler said, with its selection at that moment.
struct SamplerLog {
    struct Entry {
        char kind; // 'F' final, 'I' intermediate, 'A' advanced
        QPoint at;
        QRgb colour;
        bool operator==(const Entry& o) const { return kind == o.kind && at == o.at && colour == o.colour; }
    };
    explicit SamplerLog(CUI_ColorSampling& s)
    {
        QObject::connect(&s, &CUI_ColorSampling::ColorSelected, &m_context, [this, &s] { Add('F', s); });
        QObject::connect(&s, &CUI_ColorSampling::IntermediateColorSelected, &m_context, [this, &s] { Add('I', s); });
        QObject::connect(&s, &CUI_ColorSampling::AdvancedColorSelected, &m_context, [this, &s] { Add('A', s); });
    }
    void Add(char k, const CUI_ColorSampling& s) { entries.push_back({k, s.GetSelectedColorPos(), s.GetSelectedColor()}); }
    std::vector<Entry> entries;

private:
    QObject m_context; // ends the connections with the log
};

inline std::ostream& operator<<(std::ostream& o, const SamplerLog::Entry& e)
{
    return o << e.kind << "(" << e.at.x() << "," << e.at.y() << ")#" << std::hex << e.colour << std::dec;
}

// Every pixel equal; the first differences are reported.
inline int CountDifferences(const QImage& a, const QImage& b, const char* what)
{
    if (a.size() != b.size()) {
        ADD_FAILURE() << what << ": sizes differ";
        return -1;
    }
    int wrong = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && ++wrong <= 3)
                ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << std::hex << a.pixel(x, y)
                              << " not " << b.pixel(x, y);
    return wrong;
}

} // namespace favouritetest
