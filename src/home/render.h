// The home scene: backdrop, tree, owl, hat, thought cloud, menu, watcher and badge.
#pragma once

#include <ctime>

// One frame of the home scene; the frame loop calls it while menu_case_id < 0.
void Render();

// The home scene's work without its picture (the window is not drawn): the due-event watcher
// (reminders advanced by reminder_dt seconds) and the notification sound (dt seconds on).
void home_tick(const std::tm& now, float reminder_dt, float dt);
