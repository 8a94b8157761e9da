#pragma once
// The palette manager lent to importer plug-ins: palettes by name, solid
// colours by their bytes, gradients by their stops and textures from pixels,
// all in the current project of the framework. During one import run it
// reuses what it made, finds solid colours already in existing palettes, and
// leaves undo steps so that undoing the import takes out what it added:
// - a colour, gradient or texture added to a palette that existed before the
//   run: a step removing that colour;
// - a palette made during the run: one step removing the whole palette. It is
//   registered when the run ends (ResetUndoRedo), and only for a palette that
//   received colours; an empty one is taken out of the list then and leaves
//   no step behind that would find nothing.
// Handles given out are the project's CM_Palette and CM_BaseColorObj.

#include "import/sdk/SDK_Importer.h"

#include <map>
#include <tuple>
#include <utility>
#include <vector>

class CM_BaseColorObj;
class CM_Palette;
class IM_FrameworkImpl;

class IM_PaletteManagerImpl : public SDK_PaletteManager {
public:
    enum UndoRedoType { kPaletteAdded = 0, kColorAdded = 1 };

    IM_PaletteManagerImpl() = default;
    ~IM_PaletteManagerImpl() override;
    IM_PaletteManagerImpl(const IM_PaletteManagerImpl&) = delete;
    IM_PaletteManagerImpl& operator=(const IM_PaletteManagerImpl&) = delete;

    // The framework whose current project the manager works on.
    void SetFramework(IM_FrameworkImpl* framework) { m_framework = framework; }

    SDK_Palette* FindOrAddPalette(const char* name) override;
    SDK_Palette* AddPalette(const char* name) override;
    SDK_ColorID* FindOrAddColor(SDK_Palette* palette, const SDK_RGBA_Base<unsigned char>& rgba) override;
    SDK_ColorID* AddColor(SDK_Palette* palette, const SDK_RGBA_Base<unsigned char>& rgba) override;
    SDK_GradientID* FindOrAddGradient(SDK_Palette* palette, const SDK_Gradient& gradient) override;
    SDK_GradientID* AddGradient(SDK_Palette* palette, const SDK_Gradient& gradient) override;
    SDK_TextureID* AddTexture(SDK_Palette* palette, int width, int height, const SDK_RGBA_Base<unsigned char>* pixels,
                              bool tiled) override;

    // Registers the undo step of the kind with the project's undo manager.
    void AddUndoRedo(UndoRedoType kind, CM_Palette* palette, CM_BaseColorObj* colour);
    // Ends a file: palettes made in it are announced (kind 8) and get their
    // undo step, or are removed when they stayed empty; the maps are emptied.
    void ResetUndoRedo();

    const std::vector<CM_Palette*>& GetNewPalettes() const { return m_newPalettes; }

    static CM_Palette* ToPalette(SDK_Palette* p) { return reinterpret_cast<CM_Palette*>(p); }
    static CM_BaseColorObj* ToColor(const void* c) { return const_cast<CM_BaseColorObj*>(static_cast<const CM_BaseColorObj*>(c)); }

private:
    struct RgbaLess {
        bool operator()(const std::pair<CM_Palette*, SDK_RGBA_Base<unsigned char>>& a,
                        const std::pair<CM_Palette*, SDK_RGBA_Base<unsigned char>>& b) const
        {
            if (a.first != b.first)
                return std::less<CM_Palette*>()(a.first, b.first);
            return std::tie(a.second.red, a.second.green, a.second.blue, a.second.alpha) <
                   std::tie(b.second.red, b.second.green, b.second.blue, b.second.alpha);
        }
    };
    struct GradientLess {
        bool operator()(const std::pair<CM_Palette*, SDK_Gradient>& a,
                        const std::pair<CM_Palette*, SDK_Gradient>& b) const
        {
            if (a.first != b.first)
                return std::less<CM_Palette*>()(a.first, b.first);
            return a.second < b.second;
        }
    };

    bool isNew(CM_Palette* palette) const;

    IM_FrameworkImpl* m_framework = nullptr;
    // In the order they were made: the run's announcements and undo steps
    // follow it.
    std::vector<CM_Palette*> m_newPalettes;
    std::map<std::pair<CM_Palette*, SDK_RGBA_Base<unsigned char>>, CM_BaseColorObj*, RgbaLess> m_colors;
    std::map<std::pair<CM_Palette*, SDK_Gradient>, CM_BaseColorObj*, GradientLess> m_gradients;
};
