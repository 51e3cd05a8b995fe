// The quiz screen (screen 3): one question, four answers, the owl's reaction on closing.
#pragma once

void quiz_screen();
