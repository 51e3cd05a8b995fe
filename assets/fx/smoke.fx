# The smoke effect: a magical puff when the hat appears. A few quick bursts of soft grey-white
# puffs spread out from above the owl's eyes and fade within about a second; it does not loop.
# Played at size factor 45 with time five times faster than real time: offsets x90, speeds
# and sizes x45, accelerations x22.5; 5 units of effect time are 1 s of real time.
#
# Lines are the .vfx keys in their fixed order; "texture:" names a picture drawn by make_vfx:
#   texture: <shape> <width> <height> <blend> <red> <green> <blue>
emitter
texture: puff 32 32 1 246 244 250
particles_limit: 60
spawn_time: 0.08 0.12
spawn_particles: 4 7
spawn_position: -0.35 -0.18 0 0.35 0.22 0
spawn_direction: -1 -0.7 0 1 1 0
particles_acceleration: 0 0.03 0
particles_rotation: 0 360
particle_random_rot: 0
particles_speed: 0.3 0.6
particles_timelife: 2.5 4.5
particles_scale: 0.9 1.5
particles_color_start: 236 232 250 255 252 255
particles_color_end: 150 145 172 190 185 205
billboarding: 3
time_delay: 0
time_step: 0.6
loop: 0
