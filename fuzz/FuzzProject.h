#pragma once
// Whole projects for the harnesses: a sample project with a drawing in every
// drawing element, opening a project folder, and the use an opened project
// gets (every scene, element, cell and drawing walked, drawings loaded and
// used, one cell edit, the project saved again).

#include <string>

class CAnimationSetObj;
class CDopeSheetObj;

namespace vzfuzz {

// A new open project whose scenes hold a vector, a bitmap and a page
// element with drawings, and a camera; two scenes.
CAnimationSetObj* SampleProject();
// Gives every drawing element of the scene a drawing of its kind (vector,
// bitmap, page) exposed at frames 0 and 1.
void FillScene(CDopeSheetObj& scene);
// Opens folder/name.vzp as the open project; null when refused.
CAnimationSetObj* OpenProject(const std::string& folder, const std::string& name = "Untitled");
// Walks the scene: elements, cells, drawings (loaded and used).
void UseScene(CDopeSheetObj& scene);
// Walks every scene, then saves the project into a fresh folder.
void UseProject(CAnimationSetObj& project);

} // namespace vzfuzz
