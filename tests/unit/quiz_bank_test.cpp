// The question bank: its size, its fixed rows, the spread of right answers and text limits.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "quiz/question.h"

namespace {

class QuestionBank : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    questions.clear();
    GenQuestions();
  }
};

bool terminated_within(const char* field, std::size_t size) { return std::memchr(field, '\0', size) != nullptr; }

TEST_F(QuestionBank, HoldsTheWholeBankWithItsFixedRows) {
  ASSERT_EQ(questions.size(), 108u);
  const Question& whale = questions[0];
  EXPECT_STREQ(whale.text, "Quale di queste affermazioni sulla balena e' sbagliata?");
  EXPECT_STREQ(whale.answers[0], "possiede i fanoni");
  EXPECT_STREQ(whale.answers[1], "e' un cetaceo");
  EXPECT_STREQ(whale.answers[2], "ha 2 piccoli alla volta");
  EXPECT_STREQ(whale.answers[3], "si nutre di krill");
  EXPECT_EQ(whale.right_answer, 2);
  const Question& avocado = questions[106];
  EXPECT_STREQ(avocado.text,
               "Non puo' maturare sull'albero, si acquista quando e' ancora duro e si fa maturare a casa...");
  EXPECT_STREQ(avocado.answers[0], "L'avocado");
  EXPECT_STREQ(avocado.answers[1], "Il mango");
  EXPECT_STREQ(avocado.answers[2], "Il fico");
  EXPECT_STREQ(avocado.answers[3], "Il caco");
  EXPECT_EQ(avocado.right_answer, 0);
}

TEST_F(QuestionBank, RightAnswersAreSpreadAsDesigned) {
  int at[4] = {};
  for (const Question& q : questions) {
    ASSERT_GE(q.right_answer, 0);
    ASSERT_LE(q.right_answer, 3);
    ++at[q.right_answer];
  }
  EXPECT_EQ(at[0], 35);
  EXPECT_EQ(at[1], 31);
  EXPECT_EQ(at[2], 26);
  EXPECT_EQ(at[3], 16);
}

TEST_F(QuestionBank, EveryTextFitsItsBoxAndButtonAndNoQuestionRepeats) {
  std::set<std::string> seen;
  for (const Question& q : questions) {
    ASSERT_TRUE(terminated_within(q.text, sizeof q.text));
    EXPECT_LE(std::strlen(q.text), 118u) << q.text;
    EXPECT_TRUE(seen.insert(q.text).second) << "repeated: " << q.text;
    std::set<std::string> answers;
    for (const auto& answer : q.answers) {
      ASSERT_TRUE(terminated_within(answer, sizeof answer));
      EXPECT_GT(std::strlen(answer), 0u) << q.text;
      EXPECT_LE(std::strlen(answer), 25u) << answer;
      answers.insert(answer);
    }
    EXPECT_EQ(answers.size(), 4u) << "two equal answers: " << q.text;
  }
}

TEST(QuestionRecord, CopiesItsTextsAndCutsWhatDoesNotFit) {
  char source[] = "Domanda";
  const std::string long_answer(300, 'a');
  const std::string long_text(900, 'q');
  Question q(source, "uno", long_answer.c_str(), "tre", "quattro", 3);
  source[0] = 'X';
  EXPECT_STREQ(q.text, "Domanda");
  EXPECT_EQ(std::strlen(q.answers[1]), 127u);
  EXPECT_EQ(q.right_answer, 3);
  Question cut(long_text.c_str(), "", "", "", "", 0);
  EXPECT_EQ(std::strlen(cut.text), 511u);
  q.Reset();
  EXPECT_STREQ(q.text, "");
  EXPECT_STREQ(q.answers[3], "");
  EXPECT_EQ(q.right_answer, 0);
}

}  // namespace
