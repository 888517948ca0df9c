// vovsim among hostile files and interruptions: outputs that are no files, links planted
// where outputs go, scenarios that are no files or too large, names that would break the
// terminal, the JUnit XML or the value change dump, time zones outside the zone folder,
// and runs ended by SIGINT, SIGTERM or the runner's death.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "RunFolders.h"
#include "SafeFiles.h"
#include "runner_fixture.h"

namespace runnertest {
namespace {

using namespace std::chrono_literals;
using Env = fwtest::EnvChanges;
using fwtest::FolderNames;

const char PASSING[] =
    "name: case\n"
    "clock: {date: 2013-02-25, time: \"12:00\"}\n"
    "steps:\n"
    "  - power: on\n"
    "  - wait: 5s\n";

// A year of virtual time: far longer than any test waits.
const char LONG[] =
    "name: long\n"
    "steps:\n"
    "  - power: on\n"
    "  - wait: 365d\n";

bool HasRawControl(const std::string &text) {
  for (const char c : text)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F) return true;
  return false;
}

class HostileRunnerTest : public RunnerTest {
 protected:
  // Starts vovsim in the test's folder with extra environment variables, in a process
  // group of its own. Its Wait(limit) kills a program still running at the limit and
  // reports status -1, so that a runner that blocks fails the test instead of hanging.
  fwtest::Child Start(const std::vector<std::string> &args, const Env &env = {}) const {
    fwtest::Command command = VovsimCommand(args);
    command.env = env;
    command.ownGroup = true;
    return fwtest::Child(command);
  }

  Outcome Run(const std::vector<std::string> &args, const Env &env = {}) const {
    return Start(args, env).Wait(60s);
  }

  // The test's folder (the captured output is not in it).
  std::vector<std::string> Listing() const { return FolderNames(dir_.Path()); }

  void Fifo(const std::string &name) const { ASSERT_EQ(mkfifo(Path(name).c_str(), 0600), 0); }
  void Link(const std::string &to, const std::string &name) const {
    ASSERT_EQ(symlink(to.c_str(), Path(name).c_str()), 0);
  }
};

// The children of `parent`, from /proc.
std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  std::error_code ec;
  for (const auto &e : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(e.path() / "stat");
    std::string stat;
    std::getline(in, stat);
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 2));
    char state = 0;
    pid_t ppid = 0;
    fields >> state >> ppid;
    if (ppid == parent) children.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return children;
}

// Whether the process is gone (or a zombie waiting for its parent), within `limit`.
bool Ends(pid_t pid, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  do {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return true;
    const size_t close = stat.rfind(')');
    if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z')
      return true;
    std::this_thread::sleep_for(10ms);
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

// ---------------------------------------------------------------- outputs

struct OutputCase {
  const char *name;
  const char *target;  // what is made at the output's name
  const char *seen;    // a part of the refusal
};

// What sits at the output's name when the run starts.
const OutputCase OUTPUTS[] = {
    {"a folder", "folder", "is a directory"},
    {"a FIFO", "fifo", "is a FIFO"},
    {"a link to a FIFO", "link-to-fifo", "is a symbolic link to a FIFO"},
    {"a link to a folder", "link-to-folder", "is a symbolic link to a directory"},
    {"a dangling link", "dangling", "is a symbolic link to a missing file"},
    {"the scenario file", "case.yaml", "is the scenario file case.yaml itself"},
    {"a link to the scenario file", "link-to-scenario", "is the scenario file case.yaml itself"},
    {"a missing folder", "missing/out", "the folder missing does not exist"},
};

TEST_F(HostileRunnerTest, OutputThatIsNoFileIsRefusedBeforeAnythingRunsAndNothingIsLeft) {
  Write("case.yaml", PASSING);
  ASSERT_EQ(mkdir(Path("folder").c_str(), 0700), 0);
  Fifo("fifo");
  Link("fifo", "link-to-fifo");
  Link("folder", "link-to-folder");
  Link("nowhere", "dangling");
  Link("case.yaml", "link-to-scenario");
  const std::vector<std::string> before = Listing();
  for (const char *option : {"--config", "--log", "--vcd", "--junit"}) {
    for (const OutputCase &c : OUTPUTS) {
      SCOPED_TRACE(std::string(option) + " " + c.name);
      const Outcome o = Run({"run", "case.yaml", option, c.target});
      EXPECT_EQ(o.status, 2) << o.err;
      EXPECT_TRUE(Contains(o.err, std::string(option) + " " + c.target + ": " + c.seen)) << o.err;
      EXPECT_TRUE(Contains(o.err, "nothing was run")) << o.err;
      EXPECT_EQ(o.out, "");
      EXPECT_EQ(Listing(), before);
      EXPECT_TRUE(FolderNames(Path("folder")).empty());
      EXPECT_EQ(Read("case.yaml"), PASSING);
    }
  }
  const Outcome same = Run({"run", "case.yaml", "--log", "out.txt", "--vcd", "./out.txt"});
  EXPECT_EQ(same.status, 2);
  EXPECT_TRUE(Contains(same.err, "--vcd ./out.txt: names the same file as --log out.txt"))
      << same.err;
  Write("file", "x");
  const Outcome shots = Run({"run", "case.yaml", "--shots", "file"});
  EXPECT_EQ(shots.status, 2);
  EXPECT_TRUE(Contains(shots.err, "--shots file: is a regular file, not a folder")) << shots.err;
}

// The old fixed temporary name, taken by a link to another file, must not be written
// through; a link of the user's own to a regular file has its target replaced.
TEST_F(HostileRunnerTest, OutputsNeverWriteThroughAPlantedLinkAndLinksToFilesKeepPointing) {
  Write("case.yaml", PASSING);
  Write("victim", "precious\n");
  for (const char *name :
       {"kept.cfg.vovsim-new", "run.log.vovsim-new", "run.vcd.vovsim-new", "report.xml.vovsim-new"})
    Link("victim", name);
  Write("real.cfg", "old\n");
  ASSERT_EQ(chmod(Path("real.cfg").c_str(), 0640), 0);
  Link("real.cfg", "link.cfg");
  const Outcome o = Run({"run", "case.yaml", "--config", "kept.cfg", "--log", "run.log", "--vcd",
                         "run.vcd", "--junit", "report.xml"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(Read("victim"), "precious\n");
  EXPECT_TRUE(Contains(Read("kept.cfg"), "[EEProm]"));
  EXPECT_TRUE(Contains(Read("run.log"), "\tLogON\t"));
  EXPECT_TRUE(Contains(Read("run.vcd"), "$enddefinitions"));
  EXPECT_TRUE(Contains(Read("report.xml"), "<testsuites"));
  for (const std::string &name : Listing())
    EXPECT_EQ(name.find(".vovsim-"), name.find(".vovsim-new")) << "a temporary file: " << name;

  ASSERT_EQ(Run({"run", "case.yaml", "--config", "link.cfg"}).status, 0);
  struct stat st {};
  ASSERT_EQ(lstat(Path("link.cfg").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
  EXPECT_TRUE(Contains(Read("real.cfg"), "[EEProm]"));
  ASSERT_EQ(stat(Path("real.cfg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "the replaced file keeps its permissions";
}

TEST_F(HostileRunnerTest, ParamsCreatesNothingAndSaysWhatAFolderIs) {
  const std::string home = Path("home");
  ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
  const Env env = {{"XDG_CONFIG_HOME", home + "/config"}, {"HOME", home}};
  const Outcome o = Run({"params"}, env);
  EXPECT_EQ(o.status, 2);
  EXPECT_TRUE(Contains(o.err, "no such configuration file")) << o.err;
  EXPECT_TRUE(FolderNames(home).empty()) << "params created " << *FolderNames(home).begin();

  ASSERT_EQ(mkdir(Path("folder").c_str(), 0700), 0);
  Fifo("fifo");
  const std::pair<const char *, const char *> cases[] = {
      {"folder", "folder: is a directory, not a configuration file"},
      {"fifo", "fifo: is a FIFO (named pipe), not a configuration file"},
      {"absent", "absent: no such configuration file"},
  };
  for (const auto &[path, seen] : cases) {
    SCOPED_TRACE(path);
    const Outcome p = Run({"params", "--config", path}, env);
    EXPECT_EQ(p.status, 2);
    EXPECT_TRUE(Contains(p.err, seen)) << p.err;
  }
}

// ---------------------------------------------------------------- scenarios that are no files

TEST_F(HostileRunnerTest, ScenarioThatIsNoRegularFileOrTooLargeIsRefusedWithoutBlocking) {
  Fifo("fifo.yaml");
  ASSERT_EQ(mkdir(Path("folder.yaml").c_str(), 0700), 0);
  Link("fifo.yaml", "link.yaml");
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string sockPath = Path("socket.yaml");
  ASSERT_LT(sockPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, sockPath.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
  // A sparse file past the limit, with a valid start.
  Write("huge.yaml", PASSING);
  ASSERT_EQ(truncate(Path("huge.yaml").c_str(), 9 << 20), 0);

  const std::pair<const char *, const char *> cases[] = {
      {"fifo.yaml", "fifo.yaml: is a FIFO (named pipe), not a scenario file"},
      {"link.yaml", "link.yaml: is a FIFO (named pipe), not a scenario file"},
      {"/dev/zero", "/dev/zero: is a character device, not a scenario file"},
      // A folder stands for its scenarios, and this one has none.
      {"folder.yaml", "folder.yaml: a folder without scenarios (*.yaml, *.yml)"},
      {"socket.yaml", "socket.yaml: is a socket, not a scenario file"},
      {"huge.yaml",
       "huge.yaml: the file has 9.0 MiB, more than the 8.0 MiB a scenario file may have"},
  };
  for (const auto &[file, seen] : cases) {
    SCOPED_TRACE(file);
    const Outcome o = Start({"run", file}).Wait(20s);
    EXPECT_EQ(o.status, 2) << o.err;
    EXPECT_TRUE(Contains(o.err, seen)) << o.err;
    EXPECT_TRUE(Contains(o.err, "nothing was run")) << o.err;
  }
  close(sock);
}

// ---------------------------------------------------------------- reports

// A file name with invalid UTF-8, ESC, BEL and a line feed, and a name with invalid
// UTF-8, markup and an XML-forbidden control character: the JUnit file stays well-formed
// XML (read back by Python's parser) and the terminal gets \xHH.
TEST_F(HostileRunnerTest, ReportsStayWellFormedWhateverTheNamesHold) {
  const std::string file = "bad\xFF\xC3(\x1B[31m\x07\n.yaml";
  const std::string text =
      "name: \"<b>&\\x01\\x1B</b> \xFE\"\n"
      "steps:\n"
      "  - power: on\n"
      "  - wait: 5s\n"
      "  - expect-display: \"9999\"\n";
  Write(file, text);
  Write("plain.yaml", PASSING);
  const Outcome o = Run({"run", file, "plain.yaml", "--junit", "report.xml"});
  EXPECT_EQ(o.status, 1) << o.err;
  EXPECT_FALSE(HasRawControl(o.out)) << o.out;
  EXPECT_FALSE(HasRawControl(o.err)) << o.err;
  EXPECT_TRUE(Contains(o.out, "FAIL  bad\\xFF\\xC3(\\x1B[31m\\x07\\x0A.yaml")) << o.out;
  EXPECT_TRUE(Contains(o.err, "bad\\xFF\\xC3(\\x1B[31m\\x07\\x0A.yaml:5: expect-display")) << o.err;
  const std::string xml = Read("report.xml");
  ASSERT_TRUE(Contains(xml, "<testsuites")) << xml;
  if (!fwtest::HaveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
  const Outcome check =
      Tool("python3", {"-c",
                       "import xml.etree.ElementTree as E; r = E.parse('report.xml').getroot(); "
                       "c = r.findall('.//testcase'); assert len(c) == 2, c; "
                       "assert '<b>&' in c[0].get('name'), c[0].get('name'); "
                       "assert c[0].find('failure') is not None"});
  EXPECT_EQ(check.status, 0) << xml << check.out;
}

// A name that would end the dump's comment and declare signals of its own.
TEST_F(HostileRunnerTest, ScenarioNameCannotInjectIntoTheValueChangeDump) {
  Write("case.yaml",
        "name: \"x $end $var wire 1 @ evil $end $comment\"\n"
        "steps:\n  - power: on\n  - wait: 2s\n");
  ASSERT_EQ(Run({"run", "case.yaml", "--vcd", "run.vcd"}).status, 0);
  const std::string vcd = Read("run.vcd");
  size_t vars = 0;
  for (size_t at = vcd.find("$var"); at != std::string::npos; at = vcd.find("$var", at + 1)) ++vars;
  EXPECT_EQ(vars, 28u) << vcd.substr(0, 600);  // 6 raw signals and 22 decoded ones
  EXPECT_FALSE(Contains(vcd, "evil $end")) << vcd.substr(0, 600);
  if (!fwtest::HaveProgram("vcd2fst")) GTEST_SKIP() << "vcd2fst (gtkwave) is not installed";
  const Outcome convert = Tool("vcd2fst", {"run.vcd", "run.fst"});
  ASSERT_EQ(convert.status, 0) << convert.out;
  const std::string said = convert.out;
  EXPECT_FALSE(Contains(said, "arning")) << said;
  EXPECT_FALSE(Contains(said, "rror")) << said;
}

// ---------------------------------------------------------------- time zones

TEST_F(HostileRunnerTest, TimeZoneMustBeAZoneFileOfTheZoneFolder) {
  const char *refused[] = {"zone.tab",      "tzdata.zi", "../../../etc/passwd", "/etc/passwd",
                           "Europe/../UTC", "Europe/",   "NoSuch/Zone_XY",      "Europe"};
  for (const char *zone : refused) {
    SCOPED_TRACE(zone);
    Write("case.yaml", std::string("name: tz\ntimezone: \"") + zone + "\"\nsteps: []\n");
    const Outcome o = Run({"run", "case.yaml"});
    EXPECT_EQ(o.status, 2) << o.err;
    EXPECT_TRUE(Contains(o.err, "case.yaml:2: timezone: ")) << o.err;
  }
  if (access("/usr/share/zoneinfo/Europe/Berlin", R_OK) != 0)
    GTEST_SKIP() << "no zone data installed (tzdata)";
  Write("case.yaml", "name: tz\ntimezone: Europe/Berlin\nsteps: []\n");
  EXPECT_EQ(Run({"run", "case.yaml"}).status, 0);
  // $TZDIR names the zone folder.
  const Outcome o = Run({"run", "case.yaml"}, {{"TZDIR", dir_.Path()}});
  EXPECT_EQ(o.status, 2);
  EXPECT_TRUE(Contains(o.err, "no time zone named Europe/Berlin in " + dir_.Path())) << o.err;
}

// ---------------------------------------------------------------- configuration files

// A scenario's `config:` names a file in its own folder or below it: one elsewhere, or a
// link to one, would carry that file's lines into the run and into `--config`.
TEST_F(HostileRunnerTest, ConfigOfAScenarioStaysInItsFolderAndTheKeptCopyIsPrivate) {
  ASSERT_EQ(mkdir(Path("suite").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(Path("suite/configs").c_str(), 0700), 0);
  Write("secret.txt", "[UserData]\nsecret=1\n");
  Write("suite/configs/kept.cfg", "[UserData]\nAquaTemp=260\n");
  ASSERT_EQ(chmod(Path("suite/configs/kept.cfg").c_str(), 0600), 0);
  Link("../secret.txt", "suite/out.cfg");
  Link("configs/kept.cfg", "suite/in.cfg");
  const char *refused[] = {"../secret.txt", "/etc/passwd", "out.cfg", "configs/../../secret.txt"};
  for (const char *config : refused) {
    SCOPED_TRACE(config);
    Write("suite/case.yaml", std::string("name: c\nconfig: \"") + config + "\"\nsteps: []\n");
    const Outcome o = Run({"run", "suite/case.yaml", "--config", "kept.cfg"});
    EXPECT_EQ(o.status, 2) << o.err;
    EXPECT_TRUE(
        Contains(o.err, "suite/case.yaml:2: config: `" + std::string(config) + "` leads to "))
        << o.err;
    EXPECT_TRUE(Contains(o.err, "outside the scenario's folder")) << o.err;
    EXPECT_FALSE(std::filesystem::exists(Path("kept.cfg")));
  }
  const mode_t umaskBefore = umask(022);
  for (const char *config : {"configs/kept.cfg", "in.cfg"}) {
    SCOPED_TRACE(config);
    Write("suite/case.yaml", std::string("name: c\nconfig: ") + config + "\nsteps: []\n");
    const Outcome o = Run({"run", "suite/case.yaml", "--config", "kept.cfg"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(Contains(Read("kept.cfg"), "AquaTemp=260")) << Read("kept.cfg");
    struct stat st {};
    ASSERT_EQ(stat(Path("kept.cfg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "a new --config file is as private as the window's";
    ASSERT_EQ(unlink(Path("kept.cfg").c_str()), 0);
  }
  umask(umaskBefore);
}

// A file written only where no file has its name (the window's configuration copy beside
// a recording): a name taken even after the check is left as it is.
TEST_F(HostileRunnerTest, NewFileNeverReplacesOneOfTheSameName) {
  Write("taken.cfg", "precious\n");
  Link("taken.cfg", "link.cfg");
  const std::vector<std::string> before = Listing();
  for (const char *name : {"taken.cfg", "link.cfg"}) {
    SCOPED_TRACE(name);
    std::string error;
    bool taken = false;
    EXPECT_FALSE(vovsim::WriteNewOutput(Path(name), "new\n", &error, &taken));
    EXPECT_TRUE(taken) << error;
    EXPECT_EQ(Read("taken.cfg"), "precious\n");
    EXPECT_EQ(Listing(), before);
  }
  std::string error;
  bool taken = true;
  const mode_t umaskBefore = umask(022);
  EXPECT_TRUE(
      vovsim::WriteNewOutput(Path("free.cfg"), "new\n", &error, &taken, vovsim::PRIVATE_FILE_MODE))
      << error;
  umask(umaskBefore);
  EXPECT_FALSE(taken);
  EXPECT_EQ(Read("free.cfg"), "new\n");
  struct stat st {};
  ASSERT_EQ(stat(Path("free.cfg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// ---------------------------------------------------------------- interrupted runs

struct Interruption {
  const char *name;
  int signal;
  bool group;  // to the process group (Ctrl-C) or to the runner alone
  int status;
};

TEST_F(HostileRunnerTest, SignalEndsTheRunPromptlyWithoutLeftoversOrOrphans) {
  const Interruption cases[] = {
      {"SIGINT to the group", SIGINT, true, 130},
      {"SIGINT to the runner", SIGINT, false, 130},
      {"SIGTERM to the runner", SIGTERM, false, 143},
      {"SIGTERM to the group", SIGTERM, true, 143},
  };
  Write("long.yaml", LONG);
  const std::string tmp = Path("tmp");
  ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
  for (const Interruption &c : cases) {
    SCOPED_TRACE(c.name);
    fwtest::Child runner = Start({"run", "long.yaml", "--config", "out.cfg", "--log", "out.log",
                                  "--vcd", "out.vcd", "--junit", "out.xml"},
                                 {{"TMPDIR", tmp}});
    ASSERT_TRUE(runner.Started()) << runner.Wait().err;
    // The scenario runs once the runner has a child and the child its private folder.
    std::vector<pid_t> children;
    const auto end = std::chrono::steady_clock::now() + 20s;
    while ((children.empty() || FolderNames(tmp).empty()) &&
           std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(10ms);
      children = ChildrenOf(runner.Pid());
    }
    ASSERT_EQ(children.size(), 1u);
    std::this_thread::sleep_for(300ms);
    const auto sent = std::chrono::steady_clock::now();
    runner.Signal(c.signal, c.group);
    const Outcome o = runner.Wait(10s);
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 5s);
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_TRUE(Ends(children[0], 5000ms)) << "the scenario's process outlived the runner";
    EXPECT_TRUE(FolderNames(tmp).empty()) << *FolderNames(tmp).begin();
    // The run was cut short: no output is there, not even a part of one.
    for (const std::string &name : Listing())
      EXPECT_TRUE(name == "long.yaml" || name == "tmp") << "left behind: " << name;
  }
}

// With several scenario processes at once a signal ends every one of them.
TEST_F(HostileRunnerTest, SignalEndsEveryParallelScenarioProcess) {
  for (const char *name : {"a.yaml", "b.yaml", "c.yaml"}) Write(name, LONG);
  const std::string tmp = Path("tmp");
  ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
  fwtest::Child runner = Start({"run", "a.yaml", "b.yaml", "c.yaml", "-j", "3", "--log", "out.log"},
                               {{"TMPDIR", tmp}});
  ASSERT_TRUE(runner.Started()) << runner.Wait().err;
  std::vector<pid_t> children;
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (children.size() < 3 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(10ms);
    children = ChildrenOf(runner.Pid());
  }
  ASSERT_EQ(children.size(), 3u);
  std::this_thread::sleep_for(300ms);
  runner.Signal(SIGTERM);
  const Outcome o = runner.Wait(10s);
  EXPECT_EQ(o.status, 143) << o.err;
  for (const pid_t child : children)
    EXPECT_TRUE(Ends(child, 5000ms)) << "a scenario's process outlived the runner";
  EXPECT_TRUE(FolderNames(tmp).empty()) << *FolderNames(tmp).begin();
  for (const std::string &name : Listing())
    EXPECT_TRUE(name == "a.yaml" || name == "b.yaml" || name == "c.yaml" || name == "tmp")
        << "left behind: " << name;
}

// SIGKILL leaves the runner's private folder behind, as nothing can clean after it; the
// next run removes it, and only folders like it: its own user's, private, no links, of a
// process that has ended.
TEST_F(HostileRunnerTest, ScenarioProcessEndsWhenTheRunnerDiesAndTheNextRunRemovesItsFolder) {
  Write("long.yaml", LONG);
  const std::string tmp = Path("tmp");
  ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
  fwtest::Child runner = Start({"run", "long.yaml", "--log", "out.log"}, {{"TMPDIR", tmp}});
  std::vector<pid_t> children;
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (children.empty() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(10ms);
    children = ChildrenOf(runner.Pid());
  }
  ASSERT_EQ(children.size(), 1u);
  std::this_thread::sleep_for(300ms);
  runner.Signal(SIGKILL);
  runner.Wait(10s);
  EXPECT_TRUE(Ends(children[0], 5000ms)) << "the scenario's process outlived the runner";
  const std::vector<std::string> names = Listing();
  EXPECT_EQ(std::count(names.begin(), names.end(), "out.log"), 0);
  for (const std::string &name : names)
    EXPECT_EQ(name.find(".vovsim-"), std::string::npos) << "left behind: " << name;

  const std::vector<std::string> stale = FolderNames(tmp);
  ASSERT_EQ(stale.size(), 1u);
  const std::string dead = fwtest::ReadText(tmp + "/" + stale[0] + "/.owner");
  ASSERT_FALSE(dead.empty());
  // Folders the next run must leave: a live owner (this test), a mode that is not the
  // runner's, a link to a stale folder, no record, and a name of another pattern; and one
  // whose owner's id is now another process's (this test's, started at another time).
  std::string alive, error;
  const char *before = std::getenv("TMPDIR");
  const std::string saved = before != nullptr ? before : "";
  setenv("TMPDIR", tmp.c_str(), 1);
  const bool made = vovsim::MakeRunFolder("vovsim", &alive, &error);
  if (before != nullptr)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");
  ASSERT_TRUE(made) << error;
  const std::string mine = fwtest::ReadText(alive + "/.owner");
  const std::string reused =
      mine.substr(0, mine.find(' ')) + " 1" + mine.substr(mine.find(' ', mine.find(' ') + 1));
  for (const char *name :
       {"vovsim-Mode00", "vovsim-NoRec0", "elsewhere", "vovsim-TooLong0", "vovsim-Reuse0"}) {
    ASSERT_EQ(mkdir((tmp + "/" + name).c_str(), 0700), 0);
    if (std::string(name) != "vovsim-NoRec0")
      fwtest::WriteText(tmp + "/" + name + "/.owner",
                        std::string(name) == "vovsim-Reuse0" ? reused : dead);
  }
  ASSERT_EQ(chmod((tmp + "/vovsim-Mode00").c_str(), 0755), 0);
  ASSERT_EQ(symlink("elsewhere", (tmp + "/vovsim-Link00").c_str()), 0);
  const std::vector<std::string> kept = FolderNames(tmp);
  Write("case.yaml", PASSING);
  const Outcome next = Run({"run", "case.yaml"}, {{"TMPDIR", tmp}});
  EXPECT_EQ(next.status, 0) << next.err;
  std::vector<std::string> left = kept;
  for (const std::string &gone : {stale[0], std::string("vovsim-Reuse0")})
    left.erase(std::find(left.begin(), left.end(), gone));
  EXPECT_EQ(FolderNames(tmp), left);
  EXPECT_EQ(FolderNames(tmp + "/elsewhere"), std::vector<std::string>{".owner"});
}

}  // namespace
}  // namespace runnertest
