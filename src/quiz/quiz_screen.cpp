// Quiz screen: the question of question_id, four answer buttons, the colours of the answer,
// and the owl's reaction when the screen is closed.
#include "quiz/quiz_screen.h"

#include <GL/gl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "audio/audio_engine.h"
#include "engine/button.h"
#include "engine/engine.h"
#include "quiz/question.h"
#include "quiz/quiz_state.h"
#include "shared/layout.h"
#include "shared/navigation.h"
#include "shared/state.h"

namespace {

struct Place {
  float x, y;
};

// Centred on their buttons by their ink: a centred line's ink sits half a glyph right of x.
constexpr float kLabelInkShift = 4;      // a centred line's ink sits half a glyph right of its pen
constexpr float kMarkPenInset = -24;     // a mark's pen from its pill's left edge: the ink sits inside
constexpr float kMarkedLabelShift = 14;  // a marked pill's label moves right, clear of the mark
constexpr Place kQuestionText = {28, 420};
constexpr const char* kWrongSounds[3] = {"wrong_1.wav", "wrong_2.wav", "wrong_3.wav"};

QuizState state;

const Question& current_question() {
  // A question_id out of range can only come from outside the program's own choice;
  // fall back to the first question rather than read past the bank.
  const std::size_t id = static_cast<std::size_t>(static_cast<unsigned>(question_id));
  return questions[id < questions.size() ? id : 0];
}

void draw_tabs(const FrameInput& in) {
  for (const WidgetRect& tab : kTabRects) {
    Button face(in, button[0], tab.x, tab.y, tab.half_width, tab.half_height);
    face.Display(false);
  }
}

bool close_button(const FrameInput& in) {
  Button close(in, button_close, kCloseRect.x, kCloseRect.y, kCloseRect.half_width, kCloseRect.half_height);
  close.Display(true);
  return close.isClicked();
}

// A marked answer's whole pill turns dark green (right) or dark red (a wrong pick), dark
// enough for the white text; the marks tell them apart without colour.
constexpr float kRightPill[4] = {0.3f, 1, 0.35f, 1};
constexpr float kWrongPill[4] = {1, 0.3f, 0.25f, 1};
constexpr float kLabelSize = 10, kMarkSize = 44;  // labels as large as the home menu's; marks of 9 px and more
constexpr float kMarkPatchSize = 22;
constexpr float kMarkInkCentre = 41;    // the marks' ink is centred this far right of the pen
constexpr float kTwoLinePitch = 14;     // two lines of a long answer, within the pill's rim
constexpr int kLabelCharsPerLine = 19;  // a line clear of the mark at kLabelSize

void answer_buttons(const FrameInput& in, int right_answer) {
  for (int k = 0; k < 4; ++k) {
    const WidgetRect& place = kAnswerRects[k];
    const LabelColour colour = answer_label_colour(k, state.user_answer, right_answer);
    Button answer(in, button[0], place.x, place.y, place.half_width, place.half_height);
    if (colour != LabelColour::kWhite) glColor4fv(colour == LabelColour::kGreen ? kRightPill : kWrongPill);
    answer.Display(state.user_answer < 0);
    glColor4f(1, 1, 1, 1);
    if (state.user_answer < 0 && answer.isClicked()) state.user_answer = k;
  }
}

// The mark of a marked answer, white inside the left end of its pill.
void answer_mark(int k, int cell) {
  const WidgetRect& face = kAnswerRects[k];
  const float pen_x = face.x - face.half_width + kMarkPenInset;
  // A dark patch just behind the ink (the mark's middle), for contrast over the pill's rim.
  DrawTextBackdrop("  ", pen_x + kMarkInkCentre - kMarkPatchSize - text_advance(kMarkPatchSize) / 2,
                   face.y - kMarkPatchSize, kMarkPatchSize, false);
  glPrintMark(pen_x, face.y - kMarkSize, kMarkSize, cell);
}

// Centred on the pill, on one line or two broken at a space.
void answer_label(int k, const char* text, bool marked) {
  const WidgetRect& face = kAnswerRects[k];
  const float x = face.x - kLabelInkShift + (marked ? kMarkedLabelShift : 0);
  const std::vector<LineSpan> lines = wrap_lines(text, kLabelCharsPerLine);
  const float pitch = kTwoLinePitch;
  float y = face.y - kLabelSize + pitch * static_cast<float>(lines.size() - 1) / 2;
  for (const LineSpan& line : lines) {
    const std::string part(text + line.begin, text + line.end);
    glPrintText(x, y, kLabelSize, true, "%s", part.c_str());
    y -= pitch;
  }
}

void answer_labels(const Question& question) {
  for (int k = 0; k < 4; ++k) {
    const LabelColour colour = answer_label_colour(k, state.user_answer, question.right_answer);
    if (colour != LabelColour::kWhite) answer_mark(k, colour == LabelColour::kGreen ? kCheckMarkCell : kCrossMarkCell);
    answer_label(k, question.answers[k], colour != LabelColour::kWhite);
  }
}

}  // namespace

QuizState& quiz_state() { return state; }
void reset_quiz_state() { state = QuizState{}; }

LabelColour answer_label_colour(int k, int user_answer, int right_answer) {
  if (user_answer == -1) return LabelColour::kWhite;
  if (k == right_answer) return LabelColour::kGreen;
  if (k == user_answer) return LabelColour::kRed;
  return LabelColour::kWhite;
}

OwlReaction react_to_answer(int user_answer, int right_answer) {
  if (user_answer != right_answer) {
    const int reaction = std::rand() % 4;
    if (reaction == 0) return OwlReaction::kLaugh;
    if (enable_sfx) AudioEngine.spawn_static(0, kWrongSounds[reaction - 1], false);
    return OwlReaction::kNone;
  }
  if (enable_sfx) AudioEngine.spawn_static(0, "right.wav", false);
  return OwlReaction::kNone;
}

void enter_quiz() {
  state = QuizState{};
  question_id = static_cast<int>(static_cast<unsigned>(std::rand()) % static_cast<unsigned>(questions.size()));
}

OwlReaction leave_quiz() {
  const int answer = state.user_answer;
  state.user_answer = -1;
  if (answer == -1) return OwlReaction::kNone;
  return react_to_answer(answer, current_question().right_answer);
}

Transition quiz_screen(const FrameInput& in) {
  draw_tabs(in);
  if (close_button(in) || in.typed_key('\x1b')) return Transition::back();  // Escape closes too
  const Question& question = current_question();
  answer_buttons(in, question.right_answer);
  glPrintTextBox(kQuestionText.x, kQuestionText.y, 10, 43, "%s", question.text);
  answer_labels(question);
  return Transition::stay();
}
