// The quiz screen (screen 3): one question, four answers, the owl's reaction on closing.
#pragma once

#include "engine/frame_input.h"
#include "quiz/quiz_state.h"
#include "shared/navigation.h"

// The quiz on a question drawn from the bank with rand(), no answer chosen.
void enter_quiz();
Transition quiz_screen(const FrameInput& input);
// Every way out of the quiz: an answer given gets the owl's reaction, and is forgotten.
OwlReaction leave_quiz();
