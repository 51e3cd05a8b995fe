// The question record and the built-in bank of 108 Italian trivia questions.
#pragma once

#include <vector>

struct Question {
  Question();
  // Copies each text into its field, cutting any text too long to fit.
  Question(const char* text, const char* a0, const char* a1, const char* a2, const char* a3, int right_answer);
  void Reset();

  char text[512];
  char answers[4][128];
  int right_answer;
};

extern std::vector<Question> questions;
extern int question_id;

// Appends the whole bank to `questions`.
void GenQuestions();
