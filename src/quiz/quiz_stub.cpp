// Placeholder until the quiz lands.
#include <cstring>

#include "quiz/question.h"
#include "quiz/quiz_screen.h"

// Holds an empty question bank: GenQuestions adds nothing, and the six-argument constructor
// ignores its arguments, so each Question comes out blank with right_answer 0.
std::vector<Question> questions;
int question_id = 0;

Question::Question() { Reset(); }
Question::Question(const char*, const char*, const char*, const char*, const char*, int) { Reset(); }
void Question::Reset() {
  std::memset(text, 0, sizeof text);
  std::memset(answers, 0, sizeof answers);
  right_answer = 0;
}
void GenQuestions() {}
void quiz_screen() {}
