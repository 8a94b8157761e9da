#pragma once
// The widget-kit builders of the favourite-colour panel, registered under
// "favoriteColor", "colorPreview" and "colorSampling" when the library
// loads. The form loader polishes every CUI_FavoriteColor of a form with the
// first one: its dynamic properties "image", "imageSelected" and "colorMask"
// (skin images, all three needed), then "rgb" (its colour) or else "posX"
// and "posY" (its spectrum position).

#include "gui/kit/DUV_BuilderFactory.h"

class CUI_FavoriteColorBuilder : public DUV_WidgetBuilder {
public:
    static void registerBuilder();
    void polish(QWidget* widget) override;

protected:
    QWidget* _build(const QDomNode& node, const QDomElement& element, QWidget* owner, QWidget* parent,
                    const QString& name, Qt::WindowFlags flags, DUV_Style* style) override;
};

// A floating preview: "image" its background, "colorMask" the mask's image.
class CUI_ColorPreviewBuilder : public DUV_WidgetBuilder {
public:
    static void registerBuilder();

protected:
    QWidget* _build(const QDomNode& node, const QDomElement& element, QWidget* owner, QWidget* parent,
                    const QString& name, Qt::WindowFlags flags, DUV_Style* style) override;
};

// A sampler: "image" the spectrum, "indicator" the indicator image.
class CUI_ColorSamplingBuilder : public DUV_WidgetBuilder {
public:
    static void registerBuilder();

protected:
    QWidget* _build(const QDomNode& node, const QDomElement& element, QWidget* owner, QWidget* parent,
                    const QString& name, Qt::WindowFlags flags, DUV_Style* style) override;
};
