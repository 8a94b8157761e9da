// The favourite-colour panel's "colors" file: XML whose children give the
// pots their colours in order. Whatever is read leaves every pot with a
// colour it paints; the pots' colours written back as a file and read into
// fresh pots give the same colours; a file that does not parse changes
// nothing.
#include "FuzzSupport.h"

#include "colour/favourites/CUI_FavoriteColor.h"
#include "colour/favourites/CUI_MainColorPickerMgr.h"
#include "core/settings/UT_SkinsManager.h"
#include "gui/kit/DUV_BuilderFactory.h"

#include <QApplication>
#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

// The pots are widgets, and Qt needs a QApplication, not just a QCoreApplication, before a QWidget
// is made.
extern "C" QCoreApplication* VzFuzzMakeApplication(int& argc, char** argv) { return new QApplication(argc, argv); }

namespace {

constexpr int kPots = 8;
// The colour of each pot before a load. No seed contains it, so a pot that a seed's file changed
// can be told from an untouched one.
const CM_Rgba kStart(9, 9, 9, 255);

[[noreturn]] void fault(const char* what)
{
    std::fprintf(stderr, "favouritecolors: %s\n", what);
    std::abort();
}

// One panel's worth of pots with its manager. The manager is made last, from the full list, and is
// declared last so that it is destroyed before the list and the owner widget.
struct Pots {
    Pots()
    {
        for (int i = 0; i < kPots; ++i) {
            auto* pot = new CUI_FavoriteColor(&owner, "pot");
            pot->setProperty("image", "colorPalette/pot.png");
            pot->setProperty("imageSelected", "colorPalette/potSelected.png");
            pot->setProperty("colorMask", "colorPalette/potMask.png");
            // The three image names are set before the polish, and the start colour after it.
            DUV_BuilderFactory::polishWidget(pot, "favoriteColor");
            pot->InitColor(kStart);
            list.append(pot);
        }
        manager = std::make_unique<CUI_MainColorPickerMgr>(&owner, list);
    }
    std::vector<CM_Rgba> Colours() const
    {
        std::vector<CM_Rgba> out;
        for (const CUI_FavoriteColor* pot : list)
            out.push_back(pot->GetColor());
        return out;
    }
    QWidget owner;
    QList<CUI_FavoriteColor*> list;
    std::unique_ptr<CUI_MainColorPickerMgr> manager;
};

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray FileOf(const std::vector<CM_Rgba>& colours)
{
    QByteArray out = "<colors>";
    for (const CM_Rgba& c : colours)
        out += QString("<color r=\"%1\" g=\"%2\" b=\"%3\" a=\"%4\"/>").arg(c.r).arg(c.g).arg(c.b).arg(c.a).toUtf8();
    return out + "</colors>";
}

} // namespace

std::vector<std::string> FuzzSeeds()
{
    // In turn: two colours for eight pots; a foreign element, a comment and channels that are out
    // of range, not a number or empty; ten colours, two more than there are pots; and two texts
    // that do not parse.
    return {FileOf({{255, 0, 0, 255}, {0, 255, 0, 128}}).toStdString(),
            R"(<c><color r="1" g="2" b="3" a="4"/><other/><!-- x --><color r="300" g="x" b="" a="1"/></c>)",
            FileOf(std::vector<CM_Rgba>(10, CM_Rgba(1, 2, 3, 4))).toStdString(),
            "not xml at all", "<colors><color r=\"1\""};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vzfuzz::Init();
    // One folder serves the whole process. Both files in it are rewritten for each input, and
    // WriteOnly truncates, so no tail of a longer earlier input remains.
    static QTemporaryDir dir;
    const QString path = dir.filePath("colors");
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!Write(path, bytes))
        return 0;
    Pots pots;
    pots.manager->Load(UT_String(path.toUtf8().constData()));
    const std::vector<CM_Rgba> read = pots.Colours();
    QDomDocument check;
    // QDomDocument gives a second opinion on whether the bytes parse. If they do not, all eight
    // pots must still hold kStart.
    if (!check.setContent(bytes) && read != std::vector<CM_Rgba>(kPots, kStart))
        fault("a file that does not parse changed a pot");
    for (CUI_FavoriteColor* pot : pots.list) {
        if (!pot->Color().isValid() && pot->GetColor() != CM_Rgba(0, 0, 0, 255))
            fault("an invalid colour is not opaque black");
        // Grabbing makes the pot paint itself off screen. The image is measured in device pixels,
        // so the sizes agree at a pixel ratio of 1.
        const QImage shot = pot->grab().toImage();
        if (shot.size() != pot->size())
            fault("a pot does not paint");
    }
    const QString again = dir.filePath("colors-again");
    if (!Write(again, FileOf(read)))
        return 0;
    // New pots start at kStart again, so a colour lost on the way back shows as a difference
    // instead of being hidden by the first load.
    Pots fresh;
    fresh.manager->Load(UT_String(again.toUtf8().constData()));
    if (fresh.Colours() != read)
        fault("the colours written back read differently");
    return 0;
}
