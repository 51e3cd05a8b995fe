// What the quiz screen keeps between frames, and its decisions apart from drawing.
#pragma once

struct QuizState {
  int user_answer = -1;  // -1 while no answer is chosen, else the chosen index 0..3
};

QuizState& quiz_state();
void reset_quiz_state();

enum class LabelColour { kWhite, kGreen, kRed };
// The colour of answer label k: the right answer green and a wrong pick red once chosen.
LabelColour answer_label_colour(int k, int user_answer, int right_answer);
// The owl's reaction when the quiz closes after an answer: right.wav, or one of four
// reactions to a wrong answer drawn with rand() % 4 (a laugh or one of three sounds). The
// sounds play here; a laugh is returned for the owl to do.
enum class OwlReaction { kNone, kLaugh };
OwlReaction react_to_answer(int user_answer, int right_answer);
