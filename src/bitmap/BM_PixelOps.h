/*
 * Turns one pixel of any supported type into another, with the rule chosen at compile time from
 * the kinds of the two types. The traits give each type a kind and say whether it has alpha;
 * Sg_ConvertPixel branches on the kinds of source and destination. HSV meets the packed and 16-bit
 * types through BM_Rgba8 as a common middle form. Sub-byte sources must be widened to grey
 * beforehand, and 64-bit pixels are written only by BM_PixelFromBgra32. Nothing here keeps state.
 * Narrowing drops low bits without rounding, so a round trip can lose precision.
 */
#pragma once
// Per-pixel rules of the conversions: channels read and written by name, the
// channel width changes, grey, the packed 8-bit colour and the integer HSV
// conversions. Colour is always straight (never multiplied by alpha).

#include "bitmap/BM_Pixel.h"

#include <algorithm>
#include <type_traits>

// Types of one kind share their rules and differ only in channel order or bit position. SubByte
// and Wide are refused by Sg_ConvertPixel at compile time.
enum class BM_PixelKind { SubByte, Grey, Packed, Colour5, Colour8, Hsv, Wide };

// Left undefined on purpose of safety at compile time: a pixel type without a traits line below
// cannot be used in a conversion.
template <class P>
struct BM_PixelTraits;

#define BM_PIXEL_TRAITS(P, K, A)                                 \
    template <>                                                  \
    struct BM_PixelTraits<P> {                                   \
        static constexpr BM_PixelKind kind = BM_PixelKind::K;    \
        static constexpr bool hasAlpha = A;                      \
    };
BM_PIXEL_TRAITS(BM_Pixel1, SubByte, false)
BM_PIXEL_TRAITS(BM_Pixel2, SubByte, false)
BM_PIXEL_TRAITS(BM_Pixel4, SubByte, false)
BM_PIXEL_TRAITS(BM_Pixel8, Packed, false)
BM_PIXEL_TRAITS(BM_PixelGray8, Grey, false)
BM_PIXEL_TRAITS(BM_PixelArgb16, Colour5, true)
BM_PIXEL_TRAITS(BM_PixelBgra16, Colour5, true)
BM_PIXEL_TRAITS(BM_PixelRgb24, Colour8, false)
BM_PIXEL_TRAITS(BM_PixelBgr24, Colour8, false)
BM_PIXEL_TRAITS(BM_PixelHsv24, Hsv, false)
BM_PIXEL_TRAITS(BM_PixelArgb32, Colour8, true)
BM_PIXEL_TRAITS(BM_PixelBgra32, Colour8, true)
BM_PIXEL_TRAITS(BM_PixelRgba32, Colour8, true)
BM_PIXEL_TRAITS(BM_PixelGbar32, Colour8, true)
BM_PIXEL_TRAITS(BM_PixelHsva32, Hsv, true)
BM_PIXEL_TRAITS(BM_PixelRgba64, Wide, true)
#undef BM_PIXEL_TRAITS

template <class P>
constexpr BM_PixelKind BM_KindOf = BM_PixelTraits<P>::kind;
// For the Colour5 types this is true although they have no member a; their alpha is a bit of the
// word, reached through BM_GetColour5 and not BM_Alpha8.
template <class P>
constexpr bool BM_HasAlpha = BM_PixelTraits<P>::hasAlpha;

// 16-bit colour words: five bits per colour channel, a one-bit alpha.
struct BM_Colour5 {
    // Colours run from 0 to 31 and alpha is 0 or 1.
    unsigned r, g, b, a;
};

// The two overloads hide the different bit positions: opaque full red is 0x003F in this type and
// 0x801F in BM_PixelBgra16, and both read as r 31, a 1.
inline BM_Colour5 BM_GetColour5(const BM_PixelArgb16& p)
{
    return {(p.w >> 1) & 31u, (p.w >> 6) & 31u, (p.w >> 11) & 31u, p.w & 1u};
}
inline BM_Colour5 BM_GetColour5(const BM_PixelBgra16& p)
{
    return {p.w & 31u, (p.w >> 5) & 31u, (p.w >> 10) & 31u, (p.w >> 15) & 1u};
}
// The masks keep a channel out of its neighbours' bits, but they wrap and do not clamp: 32 would
// be stored as 0. Callers scale to five bits first.
inline void BM_SetColour5(BM_PixelArgb16& p, BM_Colour5 c)
{
    p.w = static_cast<uint16_t>((c.a & 1u) | ((c.r & 31u) << 1) | ((c.g & 31u) << 6) | ((c.b & 31u) << 11));
}
inline void BM_SetColour5(BM_PixelBgra16& p, BM_Colour5 c)
{
    p.w = static_cast<uint16_t>((c.r & 31u) | ((c.g & 31u) << 5) | ((c.b & 31u) << 10) | ((c.a & 1u) << 15));
}

// The packed 8-bit colour: red in bits 7-6, green 5-3, blue 2-0.
inline unsigned char BM_Pack8(unsigned r2, unsigned g3, unsigned b3)
{
    // Arguments are already reduced to 2, 3 and 3 bits; larger ones wrap. For example 3, 4, 1
    // gives 192 + 32 + 1 = 225.
    return static_cast<unsigned char>(((r2 & 3u) << 6) | ((g3 & 7u) << 3) | (b3 & 7u));
}

template <class P>
inline unsigned char BM_Alpha8(const P& p)
{
    // A type without alpha counts as opaque. The test must be made at compile time, since p.a
    // would not compile for such a type.
    if constexpr (BM_HasAlpha<P>)
        return p.a;
    else
        return 255;
}

template <class P>
inline void BM_SetAlpha8(P& p, unsigned char a)
{
    if constexpr (BM_HasAlpha<P>)
        p.a = a;
    else
        (void)p, (void)a;
}

template <class P>
inline void BM_SetRgb8(P& p, unsigned r, unsigned g, unsigned b)
{
    p.r = static_cast<unsigned char>(r);
    p.g = static_cast<unsigned char>(g);
    p.b = static_cast<unsigned char>(b);
}

// Integer RGB to HSV; hue in 256 units per circle. Alpha is the caller's.
template <class H, class C>
inline void Sg_FastRgbToHsv(H& out, const C& in)
{
    // Taken as int because the channel differences below can be negative.
    int R = in.r, G = in.g, B = in.b;
    int V = std::max(R, std::max(G, B));
    int m = std::min(R, std::min(G, B));
    int d = V - m;
    int h = 0, s = 0;
    if (V != 0) {
        // Multiplied before dividing, as d / V alone would be 0 for nearly every colour. Black
        // skips this, which also avoids dividing by zero.
        s = d * 255 / V;
        if (d != 0) {
            // The largest channel picks the base hue 0, 85 or 170, and the other two shift it by
            // up to 42 either way. Orange 255, 128, 0 gives 128 * 128 / 765 = 21. On a tie red is
            // tried first, so yellow gives 42.
            if (V == R)
                h = (G - B) * 128 / (3 * d);
            else if (V == G)
                h = 85 + (B - R) * 128 / (3 * d);
            else
                h = 170 + (R - G) * 128 / (3 * d);
        }
    }
    // Hues just below red come out negative and wrap round the circle: 255, 0, 128 gives -21,
    // stored as 235.
    out.h = static_cast<unsigned char>(h & 255);
    out.s = static_cast<unsigned char>(s);
    out.v = static_cast<unsigned char>(V);
}

template <class C, class H>
inline void Sg_FastHsvToRgb(C& out, const H& in)
{
    // Tripling the hue makes each sixth of the circle 128 units long, so the sector and the
    // position in it come from whole-number division.
    int H3 = 3 * in.h, S = in.s, V = in.v;
    if (S == 0) {
        BM_SetRgb8(out, V, V, V);
        return;
    }
    int k = H3 / 128;
    int f = (H3 % 128) * 2;
    // p is the lowest channel, q falls and t rises across the sector. Hue 21 with S and V 255
    // gives sector 0, f 126, p 0, t 126, so 255, 126, 0: close to the orange that produced it, not
    // equal.
    int p = ((255 - S) * V) / 255;
    int q = ((255 - (f * S) / 255) * V) / 255;
    int t = ((255 - (S * (255 - f)) / 255) * V) / 255;
    switch (k) {
    case 0: BM_SetRgb8(out, V, t, p); break;
    case 1: BM_SetRgb8(out, q, V, p); break;
    case 2: BM_SetRgb8(out, p, V, t); break;
    case 3: BM_SetRgb8(out, p, q, V); break;
    case 4: BM_SetRgb8(out, t, p, V); break;
    // This is sector 5, the last one, as the largest hue 255 gives 765 / 128 = 5.
    default: BM_SetRgb8(out, V, p, q); break;
    }
}

// 8-bit red, green, blue and alpha of any colour-like source (the form in
// which HSV meets the 16-bit and packed types).
struct BM_Rgba8 {
    // The member names let this type serve as the colour side of both HSV routines. It has no
    // traits entry, so its alpha is read directly.
    unsigned char r, g, b, a;
};

template <class S>
inline BM_Rgba8 BM_ToRgba8(const S& in)
{
    constexpr BM_PixelKind k = BM_KindOf<S>;
    // Opaque unless the source has alpha.
    BM_Rgba8 c{0, 0, 0, 255};
    if constexpr (k == BM_PixelKind::Grey) {
        c.r = c.g = c.b = in.v;
    } else if constexpr (k == BM_PixelKind::Packed) {
        // Scaling back does not fill the range: the brightest packed colour becomes 192, 224, 224.
        c.r = static_cast<unsigned char>((in.v >> 6) * 64);
        c.g = static_cast<unsigned char>(((in.v >> 3) & 7) * 32);
        c.b = static_cast<unsigned char>((in.v & 7) * 32);
    } else if constexpr (k == BM_PixelKind::Colour5) {
        BM_Colour5 f = BM_GetColour5(in);
        // Five bits times 8 tops out at 248, so white does not return to 255.
        c = {static_cast<unsigned char>(f.r * 8), static_cast<unsigned char>(f.g * 8),
             static_cast<unsigned char>(f.b * 8), static_cast<unsigned char>(f.a ? 255 : 0)};
    } else if constexpr (k == BM_PixelKind::Colour8) {
        c = {in.r, in.g, in.b, BM_Alpha8(in)};
    } else if constexpr (k == BM_PixelKind::Hsv) {
        Sg_FastHsvToRgb(c, in);
        // Set separately because the HSV routine writes only the three colour channels.
        c.a = BM_Alpha8(in);
    }
    return c;
}

// Converts one pixel of S into one pixel of D by the channel rules.
template <class D, class S>
inline void Sg_ConvertPixel(D& out, const S& in)
{
    constexpr BM_PixelKind dk = BM_KindOf<D>;
    constexpr BM_PixelKind sk = BM_KindOf<S>;
    static_assert(dk != BM_PixelKind::SubByte && dk != BM_PixelKind::Wide, "no conversion into this type");
    static_assert(sk != BM_PixelKind::SubByte && sk != BM_PixelKind::Wide, "sub-byte sources expand to grey first");

    // Comes first so that equal types are copied exactly, without passing through a lossy middle
    // form.
    if constexpr (std::is_same_v<D, S>) {
        out = in;
    } else if constexpr (sk == BM_PixelKind::Grey) {
        unsigned char g = in.v;
        if constexpr (dk == BM_PixelKind::Grey || dk == BM_PixelKind::Packed)
            out.v = g;
        else if constexpr (dk == BM_PixelKind::Colour5)
            BM_SetColour5(out, {g / 8u, g / 8u, g / 8u, 1u});
        else if constexpr (dk == BM_PixelKind::Colour8) {
            BM_SetRgb8(out, g, g, g);
            BM_SetAlpha8(out, 255);
        } else {
            out.h = 0;
            out.s = 0;
            out.v = g;
            BM_SetAlpha8(out, 255);
        }
    } else if constexpr (sk == BM_PixelKind::Packed) {
        // The byte is copied as it stands and not read as a colour: 0xE1 becomes grey 225.
        if constexpr (dk == BM_PixelKind::Grey || dk == BM_PixelKind::Packed)
            out.v = in.v;
        else if constexpr (dk == BM_PixelKind::Colour5)
            BM_SetColour5(out, {(in.v >> 6) * 8u, ((in.v >> 3) & 7u) * 4u, (in.v & 7u) * 4u, 1u});
        else if constexpr (dk == BM_PixelKind::Colour8) {
            BM_Rgba8 c = BM_ToRgba8(in);
            BM_SetRgb8(out, c.r, c.g, c.b);
            BM_SetAlpha8(out, 255);
        } else {
            BM_Rgba8 c = BM_ToRgba8(in);
            Sg_FastRgbToHsv(out, c);
            BM_SetAlpha8(out, 255);
        }
    } else if constexpr (sk == BM_PixelKind::Colour5) {
        BM_Colour5 f = BM_GetColour5(in);
        // Grey is the largest channel, not a weighted brightness: 10, 20, 5 gives 20 * 8 = 160.
        if constexpr (dk == BM_PixelKind::Grey)
            out.v = static_cast<unsigned char>(std::max(f.r, std::max(f.g, f.b)) * 8);
        else if constexpr (dk == BM_PixelKind::Packed)
            out.v = BM_Pack8(f.r / 8, f.g / 4, f.b / 4);
        else if constexpr (dk == BM_PixelKind::Colour5)
            BM_SetColour5(out, f);
        else if constexpr (dk == BM_PixelKind::Colour8) {
            BM_SetRgb8(out, f.r * 8, f.g * 8, f.b * 8);
            BM_SetAlpha8(out, f.a ? 255 : 0);
        } else {
            BM_Rgba8 c = BM_ToRgba8(in);
            Sg_FastRgbToHsv(out, c);
            BM_SetAlpha8(out, c.a);
        }
    } else if constexpr (sk == BM_PixelKind::Colour8) {
        if constexpr (dk == BM_PixelKind::Grey)
            out.v = std::max(in.r, std::max(in.g, in.b));
        else if constexpr (dk == BM_PixelKind::Packed)
            out.v = BM_Pack8(in.r / 64u, in.g / 32u, in.b / 32u);
        else if constexpr (dk == BM_PixelKind::Colour5) {
            // One alpha bit remains, set from 16 upwards: 15 becomes transparent and 16 opaque.
            // Sources without alpha stay opaque.
            unsigned a = 1;
            if constexpr (BM_HasAlpha<S>)
                a = in.a >= 16 ? 1u : 0u;
            BM_SetColour5(out, {in.r / 8u, in.g / 8u, in.b / 8u, a});
        } else if constexpr (dk == BM_PixelKind::Colour8) {
            BM_SetRgb8(out, in.r, in.g, in.b);
            BM_SetAlpha8(out, BM_Alpha8(in));
        } else {
            Sg_FastRgbToHsv(out, in);
            BM_SetAlpha8(out, BM_Alpha8(in));
        }
    } else if constexpr (sk == BM_PixelKind::Hsv) {
        // V is already the largest channel, so this agrees with the grey rule for RGB sources.
        if constexpr (dk == BM_PixelKind::Grey) {
            out.v = in.v;
        } else if constexpr (dk == BM_PixelKind::Hsv) {
            out.h = in.h;
            out.s = in.s;
            out.v = in.v;
            BM_SetAlpha8(out, BM_Alpha8(in));
        } else {
            BM_Rgba8 c = BM_ToRgba8(in);
            if constexpr (dk == BM_PixelKind::Packed)
                out.v = BM_Pack8(c.r / 64u, c.g / 32u, c.b / 32u);
            else if constexpr (dk == BM_PixelKind::Colour5)
                BM_SetColour5(out, {c.r / 8u, c.g / 8u, c.b / 8u, c.a >= 16 ? 1u : 0u});
            else {
                BM_SetRgb8(out, c.r, c.g, c.b);
                BM_SetAlpha8(out, c.a);
            }
        }
    }
}

// A colour given as Bgra32, stored into a map of type P by SetPixelAt.
template <class P>
inline P BM_PixelFromBgra32(const BM_PixelBgra32& c)
{
    P p{};
    if constexpr (std::is_same_v<P, BM_PixelRgba64>) {
        // Widened by a shift of 7, so 255 becomes 32640 and not 65535.
        p.r = static_cast<uint16_t>(c.r << 7);
        p.g = static_cast<uint16_t>(c.g << 7);
        p.b = static_cast<uint16_t>(c.b << 7);
        p.a = static_cast<uint16_t>(c.a << 7);
    } else if constexpr (std::is_same_v<P, BM_Pixel1>) {
        // Any colour other than pure black sets the bit; alpha is ignored.
        p.v = (c.b || c.g || c.r) ? 1 : 0;
    } else if constexpr (BM_KindOf<P> == BM_PixelKind::SubByte || BM_KindOf<P> == BM_PixelKind::Grey ||
                         BM_KindOf<P> == BM_PixelKind::Packed) {
        p.v = 0; // grey and indexed maps take no colour this way
    } else if constexpr (BM_KindOf<P> == BM_PixelKind::Colour5) {
        // Here any non-zero alpha counts as opaque, unlike the threshold of 16 in Sg_ConvertPixel:
        // alpha 8 gives 1 here and 0 there.
        BM_SetColour5(p, {c.r / 8u, c.g / 8u, c.b / 8u, c.a != 0 ? 1u : 0u});
    } else {
        Sg_ConvertPixel(p, c);
    }
    return p;
}
