// The home scene: backdrop, tree, owl, hat, thought cloud, menu, badge and effects.
#pragma once

#include "engine/frame_input.h"
#include "quiz/quiz_state.h"
#include "shared/navigation.h"

// One frame of the home scene; returns where a click on the menu or the bubble leads.
Transition Render(const FrameInput& input);
// Seconds of the scene's time, at most horizon_s, for which the picture of the last frame
// stays the same unless input, a notice or an exposure comes (the clock's seconds aside),
// with frames every frame_s; 0 while something on it moves every frame.
float home_seconds_quiet(float frame_s, float horizon_s);
// Leaving the scene ends a question offer (it was taken, or the user went elsewhere).
void leave_home();
// The quiz's reaction, done by the owl when the scene is next drawn.
void owl_react(OwlReaction reaction);
