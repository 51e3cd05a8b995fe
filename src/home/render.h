// The home scene: backdrop, tree, owl, hat, thought cloud, menu, watcher and badge.
#pragma once

// One frame of the home scene; the frame loop calls it while menu_case_id < 0.
void Render();
