// The question bank: its size, its fixed rows, the spread of right answers and text limits.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include "engine/engine.h"
#include "quiz/question.h"

namespace {

class QuestionBank : public testing::Test {
 protected:
  // Runs once, before the first test of the suite, and the tests then only read the bank. It is
  // emptied first so that the count doesn't depend on what the shared list held before.
  static void SetUpTestSuite() {
    questions.clear();
    GenQuestions();
  }
};

// Looks no further than the field itself, where strlen on an unterminated text would run past its
// end.
bool terminated_within(const char* field, std::size_t size) { return std::memchr(field, '\0', size) != nullptr; }

TEST_F(QuestionBank, HoldsTheWholeBankWithItsFixedRows) {
  // Stops here on a wrong size, since rows 0 and 106 are read below.
  ASSERT_EQ(questions.size(), 108u);
  const Question& whale = questions[0];
  EXPECT_STREQ(whale.text, "Quale di queste affermazioni sulla balena \xE8 sbagliata?");
  EXPECT_STREQ(whale.answers[0], "possiede i fanoni");
  EXPECT_STREQ(whale.answers[1], "\xE8 un cetaceo");
  EXPECT_STREQ(whale.answers[2], "ha 2 piccoli alla volta");
  EXPECT_STREQ(whale.answers[3], "si nutre di krill");
  EXPECT_EQ(whale.right_answer, 2);
  const Question& avocado = questions[106];
  EXPECT_STREQ(avocado.text,
               "Non pu\xF2 maturare sull'albero, si acquista quando \xE8 ancora duro e si fa maturare a casa...");
  EXPECT_STREQ(avocado.answers[0], "L'avocado");
  EXPECT_STREQ(avocado.answers[1], "Il mango");
  EXPECT_STREQ(avocado.answers[2], "Il fico");
  EXPECT_STREQ(avocado.answers[3], "Il caco");
  EXPECT_EQ(avocado.right_answer, 0);
}

TEST_F(QuestionBank, RightAnswersAreSpreadAsDesigned) {
  int at[4] = {};
  for (const Question& q : questions) {
    // These two limits must hold before the value is used as an index into the four counters.
    ASSERT_GE(q.right_answer, 0);
    ASSERT_LE(q.right_answer, 3);
    ++at[q.right_answer];
  }
  // The four counts add up to the bank's 108 questions, so adding a question or moving a right
  // answer means changing them here.
  EXPECT_EQ(at[0], 35);
  EXPECT_EQ(at[1], 31);
  EXPECT_EQ(at[2], 26);
  EXPECT_EQ(at[3], 16);
}

// The quiz shows a question in three lines of 43 characters and an answer centred on its
// 210-unit button at size 8 (an advance of 8.2 units).
constexpr int kQuestionLines = 3, kQuestionLineWidth = 43;
// 25 characters take 25 * 8.2 = 205 units; a 26th would need 213.2 and overrun the 210-unit
// button.
constexpr std::size_t kAnswerChars = 25;

TEST_F(QuestionBank, EveryTextFitsItsBoxAndButtonAndNoQuestionRepeats) {
  std::set<std::string> seen;
  for (const Question& q : questions) {
    // Must come first: the wrapping and the set below read the text up to its zero byte.
    ASSERT_TRUE(terminated_within(q.text, sizeof q.text));
    EXPECT_LE(wrap_lines(q.text, kQuestionLineWidth).size(), static_cast<std::size_t>(kQuestionLines)) << q.text;
    EXPECT_TRUE(seen.insert(q.text).second) << "repeated: " << q.text;
    std::set<std::string> answers;
    // Taken by reference to keep the array type, so that sizeof gives the field's size and not a
    // pointer's.
    for (const auto& answer : q.answers) {
      ASSERT_TRUE(terminated_within(answer, sizeof answer));
      EXPECT_GT(std::strlen(answer), 0u) << q.text;
      EXPECT_LE(std::strlen(answer), kAnswerChars) << answer;
      answers.insert(answer);
    }
    // A set keeps equal texts once, so a repeated answer leaves fewer than four.
    EXPECT_EQ(answers.size(), 4u) << "two equal answers: " << q.text;
  }
}

// Every byte is printable ASCII or one of the Latin-1 characters the bank means to use: a
// UTF-8 sequence or an escape that swallowed a letter would show up here.
bool expected_byte(unsigned char c) {
  static const std::string latin1 = "\xE0\xE8\xE9\xEC\xF2\xF9\xC8\xB0\xAB\xBB";
  // The byte comes in unsigned, so the values above 127 aren't negative in the range check. It
  // goes back to char for the search in the string.
  return (c >= 32 && c < 127) || latin1.find(static_cast<char>(c)) != std::string::npos;
}

// Searches the questions and not their answers, byte for byte, so the needle must be in Latin-1
// and in the right case.
bool any_of_texts(const std::string& needle) {
  for (const Question& q : questions)
    if (std::strstr(q.text, needle.c_str())) return true;
  return false;
}

TEST_F(QuestionBank, TextsAreLatin1WithRealAccentsAndNoApostropheAccents) {
  for (const Question& q : questions) {
    for (const char* text : {q.text, q.answers[0], q.answers[1], q.answers[2], q.answers[3]}) {
      for (const char* c = text; *c; ++c) EXPECT_TRUE(expected_byte(static_cast<unsigned char>(*c))) << text;
      // A vowel and an apostrophe not followed by a letter is an accent written the old way.
      for (const char* c = text; *c; ++c)
        if (c[0] == '\'' && c > text && std::strchr("aeiouAEIOU", c[-1]) &&
            !std::isalpha(static_cast<unsigned char>(c[1])))
          ADD_FAILURE() << "apostrophe accent in: " << text;
    }
  }
  // The checks above would also pass on a bank with no accents left at all, so some accented words
  // must really be found.
  for (const char* word : {"\xE8 ", "pi\xF9 ", "citt\xE0", "pu\xF2 "}) EXPECT_TRUE(any_of_texts(word)) << word;
}

TEST_F(QuestionBank, RowsReadAsANativeSpeakerWritesThem) {
  EXPECT_TRUE(any_of_texts("Chi \xE8 l'autore delle Avventure di Pinocchio?"));
  EXPECT_TRUE(any_of_texts("Quale punto cardinale indica l'ago della bussola?"));
  EXPECT_TRUE(any_of_texts("Nella scala musicale, salendo, quale nota viene subito dopo il sol?"));
  EXPECT_FALSE(any_of_texts("Verso quale punto cardinale indica"));
}

TEST(QuestionRecord, CopiesItsTextsAndCutsWhatDoesNotFit) {
  char source[] = "Domanda";
  const std::string long_answer(300, 'a');
  const std::string long_text(900, 'q');
  Question q(source, "uno", long_answer.c_str(), "tre", "quattro", 3);
  // Changing the caller's buffer after construction shows that the record holds its own copy.
  source[0] = 'X';
  EXPECT_STREQ(q.text, "Domanda");
  // Of 300 letters 127 are kept, which leaves room for the closing zero; the question's text is
  // cut in the same way from 900 to 511.
  EXPECT_EQ(std::strlen(q.answers[1]), 127u);
  EXPECT_EQ(q.right_answer, 3);
  Question cut(long_text.c_str(), "", "", "", "", 0);
  EXPECT_EQ(std::strlen(cut.text), 511u);
  q.Reset();
  EXPECT_STREQ(q.text, "");
  EXPECT_STREQ(q.answers[3], "");
  // Zero is also a valid answer index, so it is the empty texts that mark a record as reset.
  EXPECT_EQ(q.right_answer, 0);
}

}  // namespace
