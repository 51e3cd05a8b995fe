// The question record and the bank built at start-up from question_bank.inc.
#include "quiz/question.h"

#include <cstring>

std::vector<Question> questions;
int question_id = 0;

namespace {

struct BankRow {
  const char* text;
  const char* answer0;
  const char* answer1;
  const char* answer2;
  const char* answer3;
  int right_answer;
};

constexpr BankRow kBank[] = {
#include "quiz/question_bank.inc"
};

// Copies src into a field of `size` bytes, cutting it so the terminating zero always fits.
template <std::size_t N>
void copy_field(char (&field)[N], const char* src) {
  if (!src) return;
  std::strncpy(field, src, N - 1);
  field[N - 1] = '\0';
}

}  // namespace

Question::Question() { Reset(); }

Question::Question(const char* text_, const char* a0, const char* a1, const char* a2, const char* a3, int right) {
  Reset();
  copy_field(text, text_);
  copy_field(answers[0], a0);
  copy_field(answers[1], a1);
  copy_field(answers[2], a2);
  copy_field(answers[3], a3);
  right_answer = right;
}

void Question::Reset() {
  std::memset(text, 0, sizeof text);
  std::memset(answers, 0, sizeof answers);
  right_answer = 0;
}

void GenQuestions() {
  questions.reserve(questions.size() + std::size(kBank));
  for (const BankRow& row : kBank)
    questions.emplace_back(row.text, row.answer0, row.answer1, row.answer2, row.answer3, row.right_answer);
}
