/*
 * Makes the panel's widgets from element attributes and loads their skin images. A static object
 * registers the builders and the pot's class at load time, before any form is read. A pot's
 * attributes are first stored as dynamic properties and then applied by polish, so pots from this
 * builder and pots from a form go through the same code; the preview and the sampler take their
 * images directly.
 */
#include "colour/favourites/CUI_FavoriteColorBuilders.h"

#include "colour/favourites/CUI_ColorSampling.h"
#include "colour/favourites/CUI_FavoriteColor.h"
#include "core/settings/UT_SkinsManager.h"
#include "gui/forms/UI_WidgetFactory.h"

#include <QColor>
#include <QVariant>

namespace {

QPixmap Skin(const QString& name) { return UT_SkinsManager::GetInstance()->LoadPixmap(UT_String(name)); }

struct Registrations {
    Registrations()
    {
        CUI_FavoriteColorBuilder::registerBuilder();
        CUI_ColorPreviewBuilder::registerBuilder();
        CUI_ColorSamplingBuilder::registerBuilder();
        // Forms create pots by class name through this entry. The new pot has only its parent and
        // name; its images and colour come later, when polish reads its properties.
        UI_WidgetFactory::RegisterClass("CUI_FavoriteColor", [](QWidget* parent, const QString& name) -> QWidget* {
            return new CUI_FavoriteColor(parent, name.toUtf8().constData());
        });
    }
};

const Registrations g_registrations;

} // namespace

// ---------------------------------------------------------------- pots

void CUI_FavoriteColorBuilder::registerBuilder()
{
    DUV_BuilderFactory::registerBuilder("favoriteColor", new CUI_FavoriteColorBuilder);
}

void CUI_FavoriteColorBuilder::polish(QWidget* widget)
{
    // Widgets of other classes, and a null pointer, fail the cast and are left as they are.
    auto* pot = qobject_cast<CUI_FavoriteColor*>(widget);
    if (!pot)
        return;
    const QVariant image = pot->property("image");
    const QVariant selected = pot->property("imageSelected");
    const QVariant mask = pot->property("colorMask");
    const QVariant rgb = pot->property("rgb");
    // A missing property reads as 0, so a pot with neither "rgb" nor a position ends up at (0, 0),
    // not at the (-1, -1) it was constructed with.
    const int x = pot->property("posX").toInt();
    const int y = pot->property("posY").toInt();
    // The three images are taken together or not at all; when one is missing, the colour and the
    // position are not applied either.
    if (!image.isValid() || !selected.isValid() || !mask.isValid())
        return;
    pot->SetBackgroundImage(Skin(image.toString()));
    pot->SetSelectedBackgroundImage(Skin(selected.toString()));
    pot->SetColorMask(Skin(mask.toString()).mask());
    // The colour wins over the position: with "rgb" present, posX and posY are read but not used.
    if (rgb.isValid())
        pot->SetColor(rgb.value<QColor>());
    else
        pot->SetColorPos(UT_Point(x, y));
}

QWidget* CUI_FavoriteColorBuilder::_build(const QDomNode&, const QDomElement& e, QWidget*, QWidget* parent,
                                          const QString& name, Qt::WindowFlags, DUV_Style* style)
{
    auto* pot = new CUI_FavoriteColor(parent, name.toUtf8().constData());
    setCommonAttributes(pot, e);
    setStyleAttributes(pot, style);
    // Only attributes that are present become properties, since polish tells a missing image by
    // its invalid variant; an empty default would pass that test.
    for (const char* key : {"image", "imageSelected", "colorMask"})
        if (e.hasAttribute(key))
            pot->setProperty(key, e.attribute(key));
    if (e.hasAttribute("rgb"))
        pot->setProperty("rgb", QColor::fromString(e.attribute("rgb")));
    // Text that is not a number is stored as 0.
    for (const char* key : {"posX", "posY"})
        if (e.hasAttribute(key))
            pot->setProperty(key, e.attribute(key).toInt());
    // Comes last, as polish works from the properties set above.
    polish(pot);
    return pot;
}

// ---------------------------------------------------------------- preview

void CUI_ColorPreviewBuilder::registerBuilder()
{
    DUV_BuilderFactory::registerBuilder("colorPreview", new CUI_ColorPreviewBuilder);
}

QWidget* CUI_ColorPreviewBuilder::_build(const QDomNode&, const QDomElement& e, QWidget*, QWidget* parent,
                                         const QString& name, Qt::WindowFlags, DUV_Style* style)
{
    auto* preview = new CUI_ColorPreview(parent, name.toUtf8().constData());
    setCommonAttributes(preview, e);
    setStyleAttributes(preview, style);
    // Unlike a pot's images, the background and the mask are independent here, and either may be
    // left out.
    if (e.hasAttribute("image"))
        preview->SetBackgroundImage(Skin(e.attribute("image")));
    if (e.hasAttribute("colorMask"))
        preview->SetColorMask(Skin(e.attribute("colorMask")).mask());
    return preview;
}

// ---------------------------------------------------------------- sampler

void CUI_ColorSamplingBuilder::registerBuilder()
{
    DUV_BuilderFactory::registerBuilder("colorSampling", new CUI_ColorSamplingBuilder);
}

QWidget* CUI_ColorSamplingBuilder::_build(const QDomNode&, const QDomElement& e, QWidget*, QWidget* parent,
                                          const QString& name, Qt::WindowFlags, DUV_Style* style)
{
    auto* sampler = new CUI_ColorSampling(parent, name.toUtf8().constData());
    setCommonAttributes(sampler, e);
    setStyleAttributes(sampler, style);
    // The sampler takes the size of this image; without the attribute it has no spectrum to pick
    // from.
    if (e.hasAttribute("image"))
        sampler->SetColorSamplingImage(Skin(e.attribute("image")).toImage());
    if (e.hasAttribute("indicator"))
        sampler->SetColorIndicatorImage(Skin(e.attribute("indicator")).toImage());
    return sampler;
}
