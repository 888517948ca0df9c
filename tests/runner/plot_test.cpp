// vovsim plot: a day's chart from an event log file of the window. A made log of known
// events gives known numbers of changes; lines not in the log's format are counted and
// named, never drawn; the SVG is well-formed XML that a real renderer draws, and the PNG
// shows the lamp where it was lit. Its input and output are checked and written as
// `vovsim run` checks and writes its own: nothing blocks, nothing else is overwritten,
// and a failed write leaves the old picture whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "runner_fixture.h"

#ifdef VOVSIM_HAVE_QTGUI
#include <QImage>
#endif

namespace runnertest {
namespace {

// An hour of a powered-on device as the window writes it: "LogON" stamped before the
// clock is set from the pickers, the parameter load's phase times, temperatures, the
// heater lit for twenty minutes, the moon ramping, an alarm raised and cleared, a phase
// time changed, and "LogOFF" stamped after the library put the clock's speed back to 1.
const char LOG[] =
    "2026.12.22\t11:51:50\tLogON\t1\t\n"
    "2013.02.04\t09:00:00\tEERD\t(6) EE_ID_MORNING_TIME_L\t0x1E\n"
    "2013.02.04\t09:00:00\tEERD\t(7) EE_ID_MORNING_TIME_H\t0x07\n"
    "2013.02.04\t09:00:00\tEERD\t(8) EE_ID_DAY_TIME_L\t0x00\n"
    "2013.02.04\t09:00:00\tEERD\t(9) EE_ID_DAY_TIME_H\t0x09\n"
    "2013.02.04\t09:00:00\tEERD\t(10) EE_ID_EVENING_TIME_L\t0x00\n"
    "2013.02.04\t09:00:00\tEERD\t(11) EE_ID_EVENING_TIME_H\t0x12\n"
    "2013.02.04\t09:00:00\tEERD\t(12) EE_ID_NIGHT_TIME_L\t0x00\n"
    "2013.02.04\t09:00:00\tEERD\t(13) EE_ID_NIGHT_TIME_H\t0x16\n"
    "2013.02.04\t09:00:00\tEERD\t(200) Addr200_L\t0xFF\n"
    "2013.02.04\t09:00:00\tAquaT\t25.0\t\n"
    "2013.02.04\t09:00:00\tAirT\t23.0\t\n"
    "2013.02.04\t09:00:05\tHeater\t1\t\n"
    "2013.02.04\t09:00:05\tState\t1\t\n"
    "2013.02.04\t09:10:00\tAquaT\t25.1\t\n"
    "2013.02.04\t09:20:00\tAquaT\t25.2\t\n"
    "2013.02.04\t09:20:00\tHeater\t0\t\n"
    "2013.02.04\t09:30:00\tMoon\t100\t\n"
    "2013.02.04\t09:30:01\tMoon\t105\t\n"
    "2013.02.04\t09:40:00\tAlarm\t0x0002\t\n"
    "2013.02.04\t09:40:00\tSensor1\t1\t\n"
    "2013.02.04\t09:50:00\tAlarm\t0x0000\t\n"
    "2013.02.04\t09:55:00\tEEWR\tEE_ID_DAY_TIME_H\t0x0A\n"
    "2013.02.04\t09:01:32\tLogOFF\t1\t\n";

// Lines the window never writes, each with the fault it probes.
const char *const BAD_LINES[] = {
    "2013.02.04 09:05:00 AquaT 25.3",                              // blanks for tabs
    "2013.02.04\t09:06:00\tAquaT\t25\t",                           // no tenth
    "2013.02.04\t09:07:00\tAlarm\t0x2\t",                          // not four digits
    "2013.02.04\t09:08:00\tEERD\t(7) EE_ID_MORNING_TIME_L\t0x07",  // odd address, _L
    "2013.13.04\t09:09:00\tHeater\t1\t",                           // month 13
    "2013.02.04\t09:09:00\tHeater\t1\tx",                          // a second column
    "2013.02.04\t09:09:00\tHeater\t1",                             // a tab short
    "2013.02.04\t09:09:00\tPump\t1\t",                             // no such event
    "",                                                            // empty
};

std::string WithBadLines() {
  std::string log;
  int bad = 0;
  for (const char *p = LOG; *p != '\0';) {
    const char *end = std::strchr(p, '\n');
    log.append(p, end + 1);
    p = end + 1;
    if (bad < static_cast<int>(std::size(BAD_LINES))) log += std::string(BAD_LINES[bad++]) + "\n";
  }
  return log;
}

bool XmlParses(const std::string &path) {
  return fwtest::RunCommand({.program = "python3",
                             .args = {"-c",
                                      "import sys, xml.etree.ElementTree as E; "
                                      "E.parse(sys.argv[1])",
                                      path}})
             .status == 0;
}

#ifdef VOVSIM_HAVE_QTGUI
// Pixels within a small distance of the lamps' yellow.
int LampPixels(const std::string &png) {
  QImage image;
  if (!image.load(QString::fromStdString(png))) return -1;
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      if (std::abs(qRed(c) - 247) + std::abs(qGreen(c) - 253) + std::abs(qBlue(c) - 15) < 12) ++n;
    }
  return n;
}
#endif

TEST_F(RunnerTest, PlotCountsTheChangesOfAKnownLog) {
  Write("day.txt", LOG);
  const Outcome o = Vovsim({"plot", "day.txt", "-o", "day.svg"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(Contains(o.out, "24 lines, 24 events, 0 unreadable")) << o.out;
  EXPECT_TRUE(Contains(o.out, "water 3, air 1, moon 2 changes")) << o.out;
  // Every lamp goes dark at power on; the heater then lights and goes dark again.
  EXPECT_TRUE(Contains(o.out, "Light 1 User 1 Heater 3 Fan 1 Filter 1 Air 1")) << o.out;
  EXPECT_TRUE(Contains(o.out, "mode 3; marks 2")) << o.out;
  EXPECT_EQ(o.err, "");

  const std::string svg = Read("day.svg");
  EXPECT_TRUE(Contains(svg, ">morning</text>") || Contains(svg, ">day</text>")) << "no day phase";
  EXPECT_TRUE(Contains(svg, "Alarm 0x0002 at 2013.02.04 09:40:00"));
  EXPECT_TRUE(XmlParses(Path("day.svg")));
}

TEST_F(RunnerTest, PlotCountsAndNamesUnreadableLinesWithoutDrawingThem) {
  Write("bad.txt", WithBadLines());
  const Outcome o = Vovsim({"plot", "bad.txt", "-o", "bad.svg"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(Contains(o.err, "9 of 33 lines unreadable (line 2, 4, 6, 8, 10, ...)")) << o.err;
  // The same changes as without them.
  EXPECT_TRUE(Contains(o.out, "24 events, 9 unreadable; water 3, air 1, moon 2 changes")) << o.out;
  EXPECT_TRUE(Contains(o.out, "Heater 3 ")) << o.out;

  // A log without the phase times draws no phase and says so; one without events is refused.
  Write("nophase.txt", "2013.02.04\t09:00:00\tLogON\t1\t\n2013.02.04\t09:00:00\tAquaT\t25.0\t\n");
  const Outcome np = Vovsim({"plot", "nophase.txt", "-o", "np.svg"});
  EXPECT_EQ(np.status, 0);
  EXPECT_TRUE(Contains(np.err, "no day phase drawn")) << np.err;
  Write("none.txt", "hello\n");
  const Outcome none = Vovsim({"plot", "none.txt", "-o", "none.svg"});
  EXPECT_EQ(none.status, 2);
  EXPECT_TRUE(Contains(none.err, "1 of 1 lines unreadable (line 1)")) << none.err;
  EXPECT_EQ(Vovsim({"plot", "day.txt", "-o", "day.gif"}).status, 2);
  EXPECT_EQ(Vovsim({"plot", "missing.txt", "-o", "m.svg"}).status, 2);
}

TEST_F(RunnerTest, PlotSvgIsDrawnByARealRendererAndThePngShowsTheLitLamp) {
  Write("day.txt", LOG);
  ASSERT_EQ(Vovsim({"plot", "day.txt", "-o", "day.svg"}).status, 0);
  const Outcome rsvg = Tool("rsvg-convert", {"-o", "rsvg.png", "day.svg"});
  ASSERT_EQ(rsvg.status, 0)
      << "rsvg-convert (Debian librsvg2-bin, scripts/setup.sh) could not draw the SVG\n"
      << rsvg.out;
  EXPECT_EQ(Read("rsvg.png").substr(1, 3), "PNG");
#ifdef VOVSIM_HAVE_QTGUI
  EXPECT_GT(LampPixels(Path("rsvg.png")), 100) << "the heater's lit span is not drawn";
  const Outcome png = Vovsim({"plot", "day.txt", "-o", "day.png", "--hour"});
  ASSERT_EQ(png.status, 0) << png.err;
  EXPECT_GT(LampPixels(Path("day.png")), 100) << "the heater's lit span is not drawn";
#endif
}

#ifdef VOVSIM_HAVE_QTGUI
// Without a session's runtime folder (root in a container) the PNG is drawn without the
// toolkit's complaint about it, and the private folder lent to it is gone afterwards.
TEST_F(RunnerTest, APngPlotWithoutARuntimeFolderSaysNothingOfItAndLeavesNothing) {
  Write("day.txt", LOG);
  std::filesystem::create_directories(Path("tmp"));
  fwtest::Command plot = VovsimCommand({"plot", "day.txt", "-o", "day.png"});
  plot.env = {{"XDG_RUNTIME_DIR", std::nullopt}, {"TMPDIR", Path("tmp")}};
  const Outcome png = fwtest::RunCommand(plot);
  ASSERT_EQ(png.status, 0) << png.err;
  EXPECT_EQ(png.err, "");
  EXPECT_GT(LampPixels(Path("day.png")), 100);
  EXPECT_TRUE(std::filesystem::is_empty(Path("tmp")));
}
#endif

// ---------------------------------------------------------------- hostile files

struct PlotFileCase {
  const char *name;
  const char *log, *picture;  // the arguments
  const char *seen;           // a part of the refusal
};

// Each names something made by the test below; none may block, be read or be written.
const PlotFileCase PLOT_FILES[] = {
    // outputs
    {"a dangling link", "day.txt", "dangling.svg",
     "-o dangling.svg: is a symbolic link to a missing file"},
    {"a link to the log", "day.txt", "back.svg", "-o back.svg: is the event log day.txt itself"},
    {"the log itself", "day.svg", "day.svg", "-o day.svg: is the event log day.svg itself"},
    {"a FIFO", "day.txt", "fifo.svg", "-o fifo.svg: is a FIFO (named pipe)"},
    {"a link to a FIFO", "day.txt", "to-fifo.svg", "-o to-fifo.svg: is a symbolic link to a FIFO"},
    {"a folder", "day.txt", "folder.svg", "-o folder.svg: is a directory"},
    {"a missing folder", "day.txt", "missing/day.svg", "the folder missing does not exist"},
    // inputs
    {"a FIFO as the log", "fifo.txt", "a.svg",
     "fifo.txt: is a FIFO (named pipe), not an event log"},
    {"a device as the log", "/dev/zero", "a.svg",
     "/dev/zero: is a character device, not an event log"},
    {"a folder as the log", "folder.txt", "a.svg", "folder.txt: is a directory, not an event log"},
    {"a log too large", "huge.txt", "a.svg",
     "huge.txt: the file has 257.0 MiB, more than the 256.0 MiB an event log may have"},
    {"a missing log", "missing.txt", "a.svg", "missing.txt: cannot read the event log"},
};

TEST_F(RunnerTest, PlotRefusesInputsAndOutputsThatAreNoFilesWithoutBlockingOrWriting) {
  using namespace std::chrono_literals;
  Write("day.txt", LOG);
  Write("day.svg", LOG);  // a log that happens to be named like a picture
  Write("victim", "precious\n");
  ASSERT_EQ(symlink("nowhere", Path("dangling.svg").c_str()), 0);
  ASSERT_EQ(symlink("day.txt", Path("back.svg").c_str()), 0);
  ASSERT_EQ(mkfifo(Path("fifo.svg").c_str(), 0600), 0);
  ASSERT_EQ(symlink("fifo.svg", Path("to-fifo.svg").c_str()), 0);
  ASSERT_EQ(mkfifo(Path("fifo.txt").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(Path("folder.svg").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(Path("folder.txt").c_str(), 0700), 0);
  // A sparse file: its size, not the disk, is over the limit.
  Write("huge.txt", "");
  ASSERT_EQ(truncate(Path("huge.txt").c_str(), 257L << 20), 0);
  const std::vector<std::string> before = fwtest::FolderNames(dir_.Path());
  for (const PlotFileCase &c : PLOT_FILES) {
    SCOPED_TRACE(c.name);
    fwtest::Child plot(VovsimCommand({"plot", c.log, "-o", c.picture}));
    const Outcome o = plot.Wait(30s);
    EXPECT_EQ(o.status, 2) << o.err;
    EXPECT_TRUE(Contains(o.err, c.seen)) << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(fwtest::FolderNames(dir_.Path()), before);
    EXPECT_EQ(Read("day.txt"), LOG);
    EXPECT_EQ(Read("day.svg"), LOG);
    EXPECT_EQ(Read("victim"), "precious\n");
  }
  // A link of the user's own to a picture is the picture: it is replaced, the link stays.
  ASSERT_EQ(symlink("victim", Path("link.svg").c_str()), 0);
  ASSERT_EQ(Vovsim({"plot", "day.txt", "-o", "link.svg"}).status, 0);
  EXPECT_TRUE(XmlParses(Path("victim")));
  struct stat st {};
  ASSERT_EQ(lstat(Path("link.svg").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// A picture that cannot be written whole (here a file size limit, as a full disk does)
// leaves the old one as it was and no temporary file behind.
TEST_F(RunnerTest, PlotKeepsTheOldPictureWholeWhenTheNewOneCannotBeWritten) {
  Write("day.txt", LOG);
  ASSERT_EQ(Vovsim({"plot", "day.txt", "-o", "day.svg"}).status, 0);
  const std::string old = Read("day.svg");
  ASSERT_GT(old.size(), 4096u);
  Write("day.txt", WithBadLines());  // a log that draws a picture of its own
  const std::vector<std::string> before = fwtest::FolderNames(dir_.Path());
  fwtest::Command command = VovsimCommand({"plot", "day.txt", "-o", "day.svg"});
  command.fileSizeLimit = 4096;
  const Outcome o = fwtest::RunCommand(command);
  EXPECT_EQ(o.status, 2);
  EXPECT_TRUE(Contains(o.err, "vovsim plot: ")) << o.err;
  EXPECT_TRUE(Contains(o.err, "writing failed")) << o.err;
  EXPECT_EQ(Read("day.svg"), old);
  EXPECT_EQ(fwtest::FolderNames(dir_.Path()), before);
}

}  // namespace
}  // namespace runnertest
