#pragma once
// Making a scene the project's current scene from the scene list or the
// scene drop-down: not an undoable step. The project switches, the document
// channel says so (kind 5, preceded by 6, no sender) and, when the program
// has a timeline, its layer list rebuilds 55 ms later.

class CAnimationSetObj;
class CDopeSheetObj;

// Does nothing without a project or a scene.
void SQ_MakeSceneCurrent(CAnimationSetObj* project, CDopeSheetObj* scene);

// The delay of the timeline's rebuild after a switch, in milliseconds.
constexpr int kSQ_TimelineUpdateDelay = 55;
