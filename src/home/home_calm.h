// Whether the home scene shows nothing but slow motions: no laugh, question offer, smoke or
// sound (the z's of sleep, a due event's cloud and badge are slow). The frame pacing then
// draws fewer frames.
#pragma once

bool home_scene_calm();
