// Start-up: the sounds checked, graphics state, the fixed table of 35 textures, effects,
// questions and events.
#include <GL/gl.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/desktop_start.h"
#include "audio/audio_engine.h"
#include "calendar/calendar.h"
#include "calendar/other_calendars.h"
#include "cli/user_folders.h"
#include "engine/engine.h"
#include "engine/texture.h"
#include "fx/vortex_fx.h"
#include "platform/program_settings.h"
#include "platform/runtime_files.h"
#include "quiz/question.h"
#include "shared/state.h"

constexpr TextureKeeps kLayer = TextureKeeps::kVisiblePart;

// Each row ties a picture's name to the global handle that load_textures fills. In owl and owl_ce
// the same index is the same pose with eyes open and closed, 2 being sleep. The size is fixed: a
// 36th row would not compile, while a missing one would leave an entry with no picture to load.
const TextureEntry kTextureTable[35] = {
    {"font", &font},
    {"background", &background},
    {"eye_left", &eye_l, kLayer},
    {"eye_right", &eye_r, kLayer},
    {"hat", &hat, kLayer},
    {"sleep", &owl[2], kLayer},
    {"sleep_close_eyes", &owl_ce[2], kLayer},
    {"stand_01", &owl[0], kLayer},
    {"stand_01_close_eyes", &owl_ce[0], kLayer},
    {"stand_02", &owl[1], kLayer},
    {"stand_02_close_eyes", &owl_ce[1], kLayer},
    {"tree", &tree},
    {"cloud", &cloud, kLayer},
    {"circle", &circle, kLayer},
    {"button_uncheck", &button[0]},
    {"button_check", &button[1]},
    {"close", &button_close},
    {"add", &button_add},
    {"trash", &button_trash},
    {"check", &button_check},
    {"arrow_up", &button_arrow_u},
    {"arrow_down", &button_arrow_d},
    {"ic1", &icns[0]},
    {"ic2", &icns[1]},
    {"ic3", &icns[2]},
    {"ic4", &icns[3]},
    {"ic5", &icns[4]},
    {"ic6", &icns[5]},
    {"ic7", &icns[6]},
    {"ic8", &icns[7]},
    {"ic9", &icns[8]},
    {"GUI_01", &list_backdrop},
    {"GUI_02", &editor_backdrop},
    {"GUI_03", &quiz_backdrop},
    {"notify", &notify_circle},
};

namespace {

void set_graphics_state() {
  // Each primitive takes a single vertex's colour, so colours set per vertex do not blend across
  // it.
  glShadeModel(GL_FLAT);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glEnable(GL_TEXTURE_2D);
}

void load_textures() {
  for (const TextureEntry& entry : kTextureTable) {
    // The font is recognised by its handle's address, so rows can be reordered freely.
    LoadTexture(picture_path(entry.file).c_str(), *entry.handle, entry.handle == &font, entry.keeps);
  }
}

// The other calendars of the settings file and the command line ("~/" is the home folder);
// what was dismissed of them is kept beside the owl's own calendar.
void start_other_calendars() {
  const std::vector<std::string> paths = other_calendar_paths(command_line_calendars());
  if (paths.empty()) return;
  // A database at /a/b/events, say, puts the file at /a/b/other-calendars-told.
  const std::filesystem::path beside = std::filesystem::path(database_file()).parent_path();
  other_calendars().start(paths, (beside / "other-calendars-told").string());
  calendar().set_other_entries(&other_calendars());
  // Exit handlers run in reverse order of registration: main registers leave_at_exit after init(),
  // so the last saves finish before this stop.
  std::atexit([] { other_calendars().stop(); });
}

}  // namespace

// Needs a current GL context for the textures, and claim_calendar done, which finds the runtime
// files and the calendar read here.
void init() {
  check_sound_files();
  set_graphics_state();
  load_textures();
  sleep_fx.load(asset_path("sleep.vfx").c_str());
  smoke_fx.load(asset_path("smoke.vfx").c_str());
  GenQuestions();
  calendar().load(database_file());
  start_other_calendars();
}
