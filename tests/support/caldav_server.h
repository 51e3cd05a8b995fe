// A real CalDAV server for the tests: Radicale on 127.0.0.1 (a free port, no authentication,
// its collections in a folder of the test's) with one calendar, and vdirsyncer set up to keep
// that calendar in a local folder (a vdir), as the README tells users to; and, on asking, a
// second calendar that vdirsyncer fills one way from a folder the owl publishes to.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

extern char** environ;

class CaldavServer {
 public:
  // Starts the server with its files under `root`; ready() tells whether it answered.
  explicit CaldavServer(const std::filesystem::path& root) : root_(root) {
    port_ = std::atoi(output("python3 -c 'import socket; s=socket.socket(); s.bind((\"127.0.0.1\",0)); "
                             "print(s.getsockname()[1])'")
                          .c_str());
    std::filesystem::create_directories(root_ / "vdir");
    std::ofstream(root_ / "radicale.conf") << "[server]\nhosts = 127.0.0.1:" << port_
                                           << "\n[auth]\ntype = none\n[rights]\ntype = authenticated\n"
                                              "[storage]\nfilesystem_folder = "
                                           << (root_ / "collections").string() << "\n[logging]\nlevel = warning\n";
    std::ofstream(root_ / "vdirsyncer.conf")
        << "[general]\nstatus_path = \"" << (root_ / "status").string() << "/\"\n\n[pair owl]\na = \"owl_local\"\n"
        << "b = \"owl_remote\"\ncollections = null\n\n[storage owl_local]\ntype = \"filesystem\"\npath = \""
        << vdir().string() << "/\"\nfileext = \".ics\"\n\n[storage owl_remote]\ntype = \"caldav\"\nurl = \"" << url()
        << "\"\n";
    const std::string conf = (root_ / "radicale.conf").string();
    const char* argv[] = {"radicale", "--config", conf.c_str(), nullptr};
    if (posix_spawnp(&pid_, "radicale", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
    const std::string owner = "http://127.0.0.1:" + std::to_string(port_) + "/owl/";
    for (int i = 0; i < 100 && pid_ > 0 && http("MKCOL", owner) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ready_ = pid_ > 0 && http("MKCALENDAR", url()) == 201;
  }
  ~CaldavServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  CaldavServer(const CaldavServer&) = delete;
  CaldavServer& operator=(const CaldavServer&) = delete;

  static bool installed() {
    return std::system("command -v radicale >/dev/null && command -v vdirsyncer >/dev/null") == 0;
  }
  bool ready() const { return ready_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/owl/calendar/"; }
  // The folder vdirsyncer keeps the calendar in.
  std::filesystem::path vdir() const { return root_ / "vdir"; }

  // Puts an iCalendar item on the server (created or replaced); the HTTP status.
  int put(const std::string& uid, const std::string& ics) {
    const std::filesystem::path body = root_ / "put.ics";
    std::ofstream(body, std::ios::binary) << ics;
    return http("PUT", url() + uid + ".ics", body.string());
  }
  int remove(const std::string& uid) { return http("DELETE", url() + uid + ".ics"); }
  // vdirsyncer discover and sync, as a user runs them; whether both succeeded.
  bool sync() const { return run_vdirsyncer(root_ / "vdirsyncer.conf"); }

  // The calendar the owl's published folder goes to.
  std::string published_url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/owl/published/"; }
  // Makes that calendar and syncs `folder` into it as the README's publishing pair does (the
  // folder as `a`, the server as `b`, "a wins"); whether the calendar was there and both steps
  // succeeded.
  bool sync_published(const std::filesystem::path& folder) {
    if (!published_made_) published_made_ = http("MKCALENDAR", published_url()) == 201;
    const std::filesystem::path conf = root_ / "vdirsyncer-publish.conf";
    std::ofstream(conf) << "[general]\nstatus_path = \"" << (root_ / "publish-status").string()
                        << "/\"\n\n[pair owl_publish]\na = \"owl_folder\"\nb = \"owl_server\"\ncollections = null\n"
                        << "conflict_resolution = \"a wins\"\n\n[storage owl_folder]\ntype = \"filesystem\"\npath = \""
                        << folder.string() << "/\"\nfileext = \".ics\"\n\n[storage owl_server]\ntype = \"caldav\"\n"
                        << "url = \"" << published_url() << "\"\n";
    return published_made_ && run_vdirsyncer(conf);
  }
  // The body of a GET (a calendar collection answers with all its items as one VCALENDAR).
  std::string get(const std::string& url) const {
    return output(
        "python3 -c 'import sys,urllib.request as u; "
        "sys.stdout.write(u.urlopen(sys.argv[1],timeout=10).read().decode())' '" +
        url + "' 2>/dev/null");
  }

 private:
  static std::string output(const std::string& command) {
    std::string out;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[256];
      while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
      pclose(pipe);
    }
    return out;
  }
  static bool run_vdirsyncer(const std::filesystem::path& conf_path) {
    const std::string conf = conf_path.string();
    return std::system(("yes | vdirsyncer -c '" + conf + "' discover >/dev/null 2>&1 && vdirsyncer -c '" + conf +
                        "' sync >/dev/null 2>&1")
                           .c_str()) == 0;
  }
  int http(const std::string& method, const std::string& url, const std::string& body_file = "") const {
    // Not "http.py": that name would hide the standard library's http module.
    const std::filesystem::path script = root_ / "owl_http.py";
    std::ofstream(script) << "import sys,urllib.request as u\n"
                             "d=open(sys.argv[3],'rb').read() if len(sys.argv)>3 else None\n"
                             "r=u.Request(sys.argv[2],data=d,method=sys.argv[1],"
                             "headers={'Content-Type':'text/calendar; charset=utf-8'})\n"
                             "try: print(u.urlopen(r,timeout=10).status)\n"
                             "except u.HTTPError as e: print(e.code)\n";
    return std::atoi(
        output("python3 '" + script.string() + "' " + method + " '" + url + "' " + body_file + " 2>/dev/null").c_str());
  }

  std::filesystem::path root_;
  int port_ = 0;
  pid_t pid_ = -1;
  bool ready_ = false;
  bool published_made_ = false;
};
