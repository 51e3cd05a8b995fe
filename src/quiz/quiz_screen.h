// The quiz screen (screen 3): one question, four answers, the owl's reaction on closing.
#pragma once

void quiz_screen();
// Opens the quiz on a question drawn from the bank with rand().
void start_quiz_on_random_question();
