# The sleep effect: soft "z" letters that rise up and to the right beside the sleeping owl's
# head, one every 0.8 s or so, each fading from white to pale lavender over about 3 s.
# Played at size factor 50: offsets x100, speeds and sizes x50, accelerations x25 (units of
# the 512-unit screen, seconds of real time).
#
# Lines are the .vfx keys in their fixed order; "texture:" names a picture drawn by make_vfx:
#   texture: <shape> <width> <height> <blend> <red> <green> <blue>
emitter
texture: letter_z 24 24 1 250 246 255
particles_limit: 6
spawn_time: 0.75 0.85
spawn_particles: 1 1
spawn_position: -0.04 -0.04 0 0.04 0.02 0
spawn_direction: 0.55 1 0 0.8 1 0
particles_acceleration: 0.25 0.1 0
particles_rotation: -14 8
particle_random_rot: 0
particles_speed: 1.05 1.2
particles_timelife: 2.0 2.3
particles_scale: 0.5 0.62
particles_color_start: 255 255 255 255 255 255
particles_color_end: 205 190 255 225 210 255
billboarding: 3
time_delay: 0
time_step: 0
loop: 1
