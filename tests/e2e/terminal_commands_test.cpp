// The owl's terminal commands on the real program: with no owl running they write the calendar
// themselves; with one running they hand it their events and wait for its answer, also while
// the user is typing in the editor, and the open list shows the new row at once. An owl that
// cannot answer, or ends meanwhile, never makes an event lost or doubled.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "e2e_calendar.h"
#include "e2e_screen.h"
#include "e2e_support.h"
#include "support/temp_dir.h"

// Runs the real program's command line against a working folder and checks its exit status, its
// two output streams and the calendar left on disk. The early and late tests have no owl running,
// so the commands do the whole job themselves. The tests between start an owl and run the command
// in that owl's own folder, where the two meet through request and answer files in
// `pennuzzo-inbox`. Stopping, resuming or killing the owl with signals picks which side must end
// up writing the event.
extern char** environ;

namespace {

// A status of -1 means there was no normal exit to report: the fork or the wait failed, or a
// signal ended the command. The child's own setup failures give 126 and a failed exec gives 127,
// so none of these can pass for the 0, 1 or 2 the tests expect.
struct TerminalRun {
  int status = -1;
  std::string out, err;
};

// Runs `pennuzzo ARGS` in `dir` (the owl's working folder, whose runtime files make it use the
// database.bin there) with the settings of `config`, and waits for it.
TerminalRun run_terminal(const std::filesystem::path& dir, const std::filesystem::path& config,
                         const std::vector<std::string>& args) {
  // Files rather than pipes, so the parent can simply wait first and read afterwards without the
  // child blocking on a full pipe. The names are fixed and truncated by each run, so two runs in
  // the same folder must not overlap.
  const std::filesystem::path out_path = dir / "terminal-out.txt", err_path = dir / "terminal-err.txt";
  std::vector<std::string> command = {program_binary()};
  command.insert(command.end(), args.begin(), args.end());
  std::vector<std::string> env;
  // Inherited values of the two folders are dropped before the test's own are added; otherwise the
  // environment would hold duplicates and the command might read the user's real settings. The
  // lengths 16 and 14 include the equals sign, so only these exact names match.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0 && std::strncmp(*e, "XDG_DATA_HOME=", 14) != 0)
      env.emplace_back(*e);
  env.push_back("XDG_CONFIG_HOME=" + config.string());
  // The data folder is a sibling of the settings folder: for `temp/config` it is `temp/data`.
  env.push_back("XDG_DATA_HOME=" + (config.parent_path() / "data").string());
  std::vector<char*> argv, envp;
  // These pointers borrow the strings' own buffers, so both vectors must be complete before this
  // point and outlive the exec. Building them before the fork also keeps allocation out of the
  // child, which matters because one test calls this from a second thread.
  for (std::string& a : command) argv.push_back(a.data());
  for (std::string& e : env) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // If the thread that forked dies while waiting, the kernel kills the command too, so an
    // aborted test leaves no stray process.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The output files are opened before the folder changes, so a relative `dir` still resolves
    // from the test's own folder.
    if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0 || chdir(dir.c_str()) != 0)
      _exit(126);
    execve(argv[0], argv.data(), envp.data());
    // Reached only when the exec fails. `_exit` skips the exit handlers and stream buffers copied
    // from the test process, which would otherwise run or be flushed twice.
    _exit(127);
  }
  TerminalRun run;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.out = file_text(out_path);
  run.err = file_text(err_path);
  return run;
}

// Counts newline characters, so a last line without one is not counted: "a\nb" gives 1.
std::size_t lines_in(const std::string& text) {
  std::size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

std::filesystem::path config_of(const ProgramUnderTest& app) { return app.dir().parent_path() / "XDG_CONFIG_HOME"; }

// A request counts under either extension, so an empty result means none is waiting and none is
// left half handled. Answer files are not counted. With the error code passed in, a missing inbox
// gives an empty list instead of an exception.
std::vector<std::string> inbox_requests(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "pennuzzo-inbox", error))
    if (entry.path().extension() == ".request" || entry.path().extension() == ".taken")
      names.push_back(entry.path().filename().string());
  return names;
}

TEST(TerminalCommands, WithoutAnOwlAnAddIsWrittenAndListed) {
  ScopedTempDir temp;
  const std::filesystem::path dir = temp.file("work");
  std::filesystem::create_directory(dir);
  link_assets_into(dir);
  const std::filesystem::path config = temp.file("config");
  const TerminalRun add =
      run_terminal(dir, config, {"--add", "Dentista", "domani", "15:30", "--description", "Via Roma"});
  EXPECT_EQ(add.status, 0) << add.err;
  EXPECT_EQ(add.out, "aggiunto: Dentista, domani 15:30\n");
  EXPECT_EQ(add.err, "");
  EXPECT_EQ(read_calendar_names(dir), "Dentista\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "pennuzzo-inbox")) << "no owl: written directly";
  const TerminalRun reminder = run_terminal(dir, config, {"--add-reminder", "Caffè", "2"});
  EXPECT_EQ(reminder.status, 0) << reminder.err;
  const TerminalRun list = run_terminal(dir, config, {"--list"});
  EXPECT_EQ(list.status, 0) << list.err;
  // The reminder was added second but is listed first, ahead of the dated event.
  EXPECT_EQ(list.out, "ogni 2 ore: Caffè\ndomani 15:30  Dentista\n");
  // Bad arguments: status 2, one line on stderr, nothing written.
  const std::vector<std::vector<std::string>> bad = {{"--add", "Dentista", "2026-02-30", "15:30"},
                                                     {"--add", "Dentista", "domani", "25:00"},
                                                     {"--add-weekly", "Yoga", "festa", "9:00"},
                                                     {"--add-reminder", "Acqua", "5"},
                                                     {"--add", "Dentista", "domani"},
                                                     {"--list", "400"},
                                                     {"--add", "Euro €", "domani", "9:00"},
                                                     {"--description", "sola"}};
  // Each row has at least two elements, which the failure message relies on when it prints
  // `args[1]`. The reminder interval of 5 is refused here, while 2 and 3 are accepted elsewhere in
  // these tests.
  for (const std::vector<std::string>& args : bad) {
    const TerminalRun run = run_terminal(dir, config, args);
    EXPECT_EQ(run.status, 2) << args[0] << " " << args[1];
    EXPECT_EQ(lines_in(run.err), 1u) << run.err;
    EXPECT_EQ(run.out, "");
  }
  // The name typed as UTF-8 is stored with a single byte, E8, for the accented letter, as in
  // Latin-1. The euro sign has no place in Latin-1, and the row that uses it is among those
  // refused above.
  EXPECT_EQ(read_calendar_names(dir), "Dentista\nCaff\xe8\n") << "nothing added by the refused commands";
}

// The editor, driven as the user does: the menu's calendar entry, the list's "+", the name.
constexpr float kAddX = 447.12f, kAddY = 436.5f;
constexpr float kConfirmX = 476.62f, kConfirmY = 436.5f;
// Screen units, with y growing upwards, unlike the window pixels that `move_to` takes.
constexpr float kNameX = 120, kNameY = 220;

LaunchOptions owl_options(std::vector<std::string> env = {}) {
  LaunchOptions options;
  options.env = std::move(env);
  options.env.push_back("PENNUZZO_OPENER=true");
  options.report_progress = true;
  return options;
}

TEST(TerminalCommands, ARunningOwlTakesTheEventsWhileTheUserTypesAndKeepsBoth) {
  ProgramUnderTest app(owl_options());
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  ASSERT_TRUE(click_to_screen(app, 44.5f, 465, "event list")) << app.stderr_text();
  ASSERT_TRUE(click_to_screen(app, kAddX, kAddY, "event editor")) << app.stderr_text();
  click_screen(app, kNameX, kNameY, 0.1);
  app.type("Caffe");
  // Taken before the command runs, so the save awaited below is one that came after the hand-off
  // began.
  const std::size_t mark = app.stderr_mark();
  const auto started = std::chrono::steady_clock::now();
  const TerminalRun add = run_terminal(app.dir(), config_of(app), {"--add-weekly", "Yoga", "lunedì", "18:00"});
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(add.status, 0) << add.err << app.stderr_text();
  EXPECT_EQ(add.out, "aggiunto: Yoga, ogni lun 18:00\n");
  EXPECT_LT(waited, 5) << "the owl looks at its inbox once a second and answers after its save";
  EXPECT_TRUE(app.wait_for_save(mark, 1)) << "answered once saved\n" << app.stderr_text();
  // Read while the owl is still running, so the event cannot owe its place on disk to a save at
  // exit.
  EXPECT_EQ(read_calendar_names(app.dir()), "Yoga\n") << "on disk when the terminal returns";
  EXPECT_TRUE(inbox_requests(app.dir()).empty()) << "the request is gone";
  // Typing goes on without clicking the field again: the full name can only come out if the
  // hand-off left both the focus and the half-typed text alone.
  app.type(" al bar");
  ASSERT_TRUE(click_to_screen(app, kConfirmX, kConfirmY, "event list")) << app.stderr_text();
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
  const std::string saved = read_calendar_names(app.dir());
  EXPECT_NE(saved.find("Yoga"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Caffe al bar"), std::string::npos) << "the user's event, typed across the hand-off: " << saved;
  EXPECT_EQ(lines_in(saved), 2u) << saved;
}

// The list's first row, where the only event is drawn, as bytes to compare.
std::string first_row_pixels(const Screenshot& shot) {
  constexpr float kRowTop = 405, kRowBottom = 375;  // the first row's bar, screen units
  std::string pixels;
  // The top edge has the larger screen y but the smaller pixel row, so the loop runs from 405 to
  // 375 in screen units while the pixel rows increase.
  for (int y = window_py(kRowTop); y < window_py(kRowBottom); ++y)
    for (int x = 0; x < shot.width; ++x) {
      const Rgb p = shot.at(x, y);
      pixels.append({static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b)});
    }
  return pixels;
}

TEST(TerminalCommands, TheOpenListShowsTheAddedRowAtOnce) {
  ProgramUnderTest app(owl_options());
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  ASSERT_TRUE(click_to_screen(app, 44.5f, 465, "event list")) << app.stderr_text();
  app.move_to(290, 290);  // off the rows, so no hover changes them
  ASSERT_TRUE(app.wait_for_frames()) << app.stderr_text();
  // Lets the list settle, so that a late change from opening it is not taken for the new row.
  sleep_seconds(0.5);
  const std::string empty_row = first_row_pixels(app.screenshot());
  const TerminalRun add = run_terminal(app.dir(), config_of(app), {"--add", "Dentista", "domani", "15:30"});
  ASSERT_EQ(add.status, 0) << add.err << app.stderr_text();
  // The list sleeps between changes; the new row must wake it without any input.
  EXPECT_TRUE(wait_until([&] { return first_row_pixels(app.screenshot()) != empty_row; }, 3, 0.1))
      << "the added row is drawn at once";
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
}

// A stopped process still exists and keeps its lock, so the command sees a running owl and hands
// over the request, but no answer can come. It must give up with status 1, distinct from the 2
// used for bad arguments.
TEST(TerminalCommands, AnOwlThatDoesNotAnswerGetsTheRequestWithdrawn) {
  ProgramUnderTest app(owl_options());
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  ASSERT_EQ(kill(app.pid(), SIGSTOP), 0);
  const TerminalRun add = run_terminal(app.dir(), config_of(app), {"--add", "Dentista", "domani", "15:30"});
  EXPECT_EQ(add.status, 1) << add.err;
  EXPECT_EQ(lines_in(add.err), 1u) << add.err;
  EXPECT_NE(add.err.find("did not answer"), std::string::npos) << add.err;
  // Checked while the owl is still stopped, so it was the terminal that removed the request.
  EXPECT_TRUE(inbox_requests(app.dir()).empty()) << "withdrawn";
  ASSERT_EQ(kill(app.pid(), SIGCONT), 0);
  // Longer than the one-second interval between the owl's looks, so at least one falls within the
  // wait.
  sleep_seconds(1.5);  // the owl's next look at its inbox finds nothing
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
  EXPECT_EQ(read_calendar_names(app.dir()), "") << "a refused hand-off adds nothing later";
}

TEST(TerminalCommands, AnOwlEndingBeforeItAnswersLeavesTheWriteToTheTerminal) {
  ProgramUnderTest app(owl_options());
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  ASSERT_EQ(kill(app.pid(), SIGSTOP), 0);
  // `run_terminal` blocks until the command ends, so it needs its own thread while this one kills
  // the owl. If an assertion returns early, the future's destructor still waits for the command,
  // and it does so before `app`, declared earlier, is destroyed.
  auto add = std::async(std::launch::async, [&] {
    return run_terminal(app.dir(), config_of(app), {"--add", "Dentista", "domani", "15:30"});
  });
  // The kill must wait for the request to appear. Sooner, the command might find no owl at all and
  // write directly, which is the first test's case and not this one.
  ASSERT_TRUE(wait_until([&] { return !inbox_requests(app.dir()).empty(); }, 5)) << "the request is waiting";
  ASSERT_EQ(kill(app.pid(), SIGKILL), 0);  // the lock goes with the process
  const TerminalRun run = add.get();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "aggiunto: Dentista, domani 15:30\n");
  EXPECT_EQ(read_calendar_names(app.dir()), "Dentista\n");
  EXPECT_TRUE(inbox_requests(app.dir()).empty());
}

TEST(TerminalCommands, ADamagedRequestIsRefusedInOneLineAndAnswered) {
  ProgramUnderTest app(owl_options());
  ASSERT_TRUE(app.wait_for_window()) << app.stderr_text();
  const std::filesystem::path inbox = app.dir() / "pennuzzo-inbox";
  std::filesystem::create_directory(inbox);
  std::filesystem::permissions(inbox, std::filesystem::perms::owner_all);
  { std::ofstream(inbox / "broken.request") << "not a request at all"; }
  ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(inbox / "broken.answer"); }, 5)) << app.stderr_text();
  EXPECT_NE(file_text(inbox / "broken.answer").find("refused"), std::string::npos);
  // Exactly one line: a damaged request left in place would be refused again at each look.
  EXPECT_EQ(app.stderr_count("request broken refused"), 1u) << app.stderr_text();
  EXPECT_TRUE(inbox_requests(app.dir()).empty());
  EXPECT_EQ(app.stop(), 0) << app.stderr_text();
  EXPECT_EQ(read_calendar_names(app.dir()), "");
}

// A calendar moved out and into another owl: the same agenda there, nothing doubled by a
// second import, and what the owl's kinds cannot hold listed with the way to see it live.
TEST(TerminalCommands, AnExportImportedElsewhereGivesTheSameAgendaOnce) {
  ScopedTempDir temp;
  const std::filesystem::path first = temp.file("first"), second = temp.file("second");
  for (const std::filesystem::path& dir : {first, second}) {
    std::filesystem::create_directory(dir);
    link_assets_into(dir);
  }
  // Separate settings for each folder, so the two behave as different owls.
  const std::filesystem::path first_config = temp.file("first-config"), second_config = temp.file("second-config");
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--add", "Caffè con Zoë", "domani", "9:05", "--description", "«al bar»"},
                                             {"--add-weekly", "Yoga", "giovedì", "18:00"},
                                             {"--add-reminder", "Acqua", "3"}})
    ASSERT_EQ(run_terminal(first, first_config, args).status, 0);
  const std::filesystem::path exported = temp.file("owl.ics");
  const TerminalRun out = run_terminal(first, first_config, {"--export", exported.string()});
  ASSERT_EQ(out.status, 0) << out.err;
  // A monthly meeting beside the owl's events: left out, with its reason.
  std::string text = file_text(exported);
  const std::string monthly =
      "BEGIN:VEVENT\r\nUID:monthly-1\r\nDTSTAMP:20261201T080000Z\r\nSUMMARY:Riunione\r\n"
      "DTSTART:20301201T080000Z\r\nRRULE:FREQ=MONTHLY\r\nEND:VEVENT\r\n";
  // Inserted before the last closing line, so the meeting lies inside the calendar and not after
  // its end.
  text.insert(text.rfind("END:VCALENDAR"), monthly);
  // Binary mode writes the CRLF line ends unchanged. The unnamed stream closes at the end of this
  // statement, so the import below reads a complete file.
  std::ofstream(exported, std::ios::binary | std::ios::trunc) << text;

  const TerminalRun imported = run_terminal(second, second_config, {"--import", exported.string()});
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.out.find("Riunione"), std::string::npos) << imported.out;
  EXPECT_NE(imported.out.find("calendar = " + exported.string()), std::string::npos) << imported.out;
  // The file now holds four events; the monthly one is reported but not counted, which leaves 3.
  // The second import finds the same 3 already there and adds 0.
  EXPECT_NE(imported.out.find("aggiunti: 3, già presenti: 0"), std::string::npos) << imported.out;
  const TerminalRun again = run_terminal(second, second_config, {"--import", exported.string()});
  EXPECT_NE(again.out.find("aggiunti: 0, già presenti: 3"), std::string::npos) << again.out;

  const TerminalRun first_list = run_terminal(first, first_config, {"--list"});
  const TerminalRun second_list = run_terminal(second, second_config, {"--list"});
  EXPECT_EQ(lines_in(second_list.out), 3u) << second_list.out;
  // Comparing the two listings whole also covers the order, times and accented names, which the
  // line count alone would miss.
  EXPECT_EQ(second_list.out, first_list.out);
}

}  // namespace
