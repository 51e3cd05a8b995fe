// Whether the home scene shows nothing but breathing and blinking: no laugh, question offer,
// due event, particle effect or sound. The frame pacing then draws fewer frames.
#pragma once

bool home_scene_calm();
