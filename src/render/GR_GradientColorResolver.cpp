/*
 * Answers gradient queries from palette colours. A static object registers the one resolver at
 * load and withdraws it at unload; in between, colour and stop queries both settle the style
 * through StyleOf, so they read the same version of a colour.
 */
#include "render/GR_GradientColorResolver.h"

#include "document/colour/CM_Color.h"
#include "vector/graphics/CGraphicOps.h"

namespace {

CM_StyleId StyleOf(const CGraphicOps& ops, const CM_Color* colour)
{
    const CM_StylizedColor found = ops.GetColor(colour->GetColorId());
    if (found.m_color == colour)
        return found.m_style;
    // The lookup goes by id and may return another colour object, whose style need not exist in
    // this one. The colour's own first style is used then, unless it has no versions.
    if (!colour->GetVersions().empty())
        return colour->GetFirstStyle();
    return found.m_style;
}

// Installed while the library is loaded; a resolver installed by someone
// else meanwhile is left in place.
struct Installer {
    // Instance() completes its static before this constructor ends, so the resolver is destroyed
    // after the installer and the destructor can still compare with it.
    Installer() { VS_GradientColorResolver::SetInstance(&GR_GradientColorResolver::Instance()); }
    ~Installer()
    {
        if (VS_GradientColorResolver::GetInstance() == &GR_GradientColorResolver::Instance())
            VS_GradientColorResolver::SetInstance(nullptr);
    }
};
const Installer g_installer;

} // namespace

GR_GradientColorResolver& GR_GradientColorResolver::Instance()
{
    static GR_GradientColorResolver resolver;
    return resolver;
}

int GR_GradientColorResolver::GetColorType(const CM_Color* colour) const
{
    return colour ? static_cast<int>(colour->GetColorType()) : 0;
}

VS_RGBA GR_GradientColorResolver::GetColor(CGraphicOps& ops, const CM_Color* colour, double position) const
{
    if (!colour)
        return VS_RGBA(0, 0, 0, 255);
    return colour->GetColor(StyleOf(ops, colour), position);
}

void GR_GradientColorResolver::GetStops(CGraphicOps& ops, const CM_Color* colour,
                                        std::vector<VS_GradientStop>& stops) const
{
    stops.clear();
    if (!colour)
        return;
    const CM_StyleId style = StyleOf(ops, colour);
    for (CM_Color::const_iterator it = colour->Begin(style); it != colour->End(style); ++it) {
        const CM_GradientData stop = *it;
        stops.push_back(VS_GradientStop{stop.m_position, VS_RGBA(stop.m_color)});
    }
}
