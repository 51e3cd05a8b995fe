// Whether the home scene shows nothing but slow motions: no laugh, question offer, smoke or
// sound (the z's of sleep, a due event's cloud and badge are slow). The frame pacing then
// draws fewer frames.
#pragma once

bool home_scene_calm();
// Whether the calm home scene shows the owl asleep: then nothing moves but its z's and its
// breath, slow enough for fewer frames still.
bool home_scene_asleep();
