// vovsim in CI: --list names the scenarios without running them, -k keeps those whose file
// or name holds a text, a folder stands for its scenario files; failures become GitHub
// Actions error lines on their file and line; JUnit carries each failure's file and line,
// the shard, the time and the host, and a refused scenario as an error; TAP version 14 is
// read by a TAP parser; the progress line shows on a terminal only; `params --json`.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runner_fixture.h"

namespace runnertest {
namespace {

const char FAILING[] =
    "name: failing, with a comma\n"
    "clock: {date: 2013-02-25, time: \"12:00\"}\n"
    "steps:\n"
    "  - power: on\n"
    "  - wait: 5s\n"
    "  - expect-display: \"9999\"\n";

const char SHORT[] =
    "name: Short One\n"
    "steps:\n"
    "  - power: on\n"
    "  - wait: 1s\n";

const char REFUSED[] =
    "name: refused\n"
    "steps:\n"
    "  - power: on\n"
    "  - expect-lamp: {Heater: dim}\n"
    "  - jump: high\n";

// Without GitHub's nor CI's variables, whatever the test runs under.
const fwtest::EnvChanges PLAIN = {{"GITHUB_ACTIONS", std::nullopt}, {"CI", std::nullopt}};

class CiTest : public RunnerTest {
 protected:
  Outcome Run(const std::vector<std::string> &args, fwtest::EnvChanges env = PLAIN) const {
    fwtest::Command c = VovsimCommand(args);
    c.env = std::move(env);
    return fwtest::RunCommand(c);
  }
  Outcome Python(const std::string &script) const {
    Write("check.py", script);
    return Tool("python3", {"check.py"});
  }
  // A folder of scenarios: two of them, a file that is none, a hidden one, a subfolder.
  void Folder() const {
    ASSERT_EQ(mkdir(Path("set").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(Path("set/sub.yaml").c_str(), 0700), 0);
    Write("set/b_short.yaml", SHORT);
    Write("set/a_fail.yml", FAILING);
    Write("set/notes.txt", "not a scenario");
    Write("set/.hidden.yaml", REFUSED);
  }
};

TEST_F(CiTest, ListFilterAndFoldersSelectTheScenarios) {
  Folder();
  Write("known.yaml", KNOWN_SCENARIO);
  struct Case {
    std::vector<std::string> args;
    int status;
    const char *out;  // the whole standard output (or, with status 2, a part of stderr)
  } cases[] = {
      {{"set", "known.yaml"},
       0,
       "set/a_fail.yml  failing, with a comma  (3 steps)\nset/b_short.yaml  Short One  (2 steps)\n"
       "known.yaml  known  (7 steps)\nvovsim: 3 scenarios\n"},
      {{"set/", "-k", "SHORT"}, 0, "set/b_short.yaml  Short One  (2 steps)\nvovsim: 1 scenario\n"},
      {{"set", "known.yaml", "--filter=a_"},
       0,
       "set/a_fail.yml  failing, with a comma  (3 steps)\nvovsim: 1 scenario\n"},
      {{"set", "known.yaml", "-kO", "--shard", "2/2"},
       0,
       "set/b_short.yaml  Short One  (2 steps)\nvovsim: 1 scenario\n"},
      {{"set", "-k", "nothing"}, 2, "-k nothing selects none of the 2 scenarios; nothing was run"},
      {{"set/sub.yaml"}, 2, "set/sub.yaml: a folder without scenarios (*.yaml, *.yml)"},
  };
  for (const Case &c : cases) {
    std::vector<std::string> args = {"run", "--list"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    const Outcome o = Run(args);
    EXPECT_EQ(o.status, c.status) << o.err;
    if (c.status == 0)
      EXPECT_EQ(o.out, c.out);
    else
      EXPECT_TRUE(Contains(o.err, c.out)) << o.err;
  }
  // -k runs only what it keeps; the output names come from every file.
  const Outcome run = Run({"run", "set", "known.yaml", "-k", "short", "--log", "run.log"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Contains(run.out, "vovsim: 1 scenario: 1 passed")) << run.out;
  EXPECT_FALSE(Read("run.b_short.log").empty());
}

TEST_F(CiTest, FailuresBecomeGitHubErrorLinesOnTheirLine) {
  Write("failing.yaml", FAILING);
  Write("short.yaml", SHORT);
  const char *expected =
      "::error file=failing.yaml,line=6,title=vovsim%3A failing%2C with a comma::failing.yaml:6: "
      "expect-display: \"9999\"%0A  expected \"9999\", seen ";
  const Outcome github =
      Run({"run", "failing.yaml", "short.yaml"}, {{"GITHUB_ACTIONS", "true"}, {"CI", "true"}});
  EXPECT_EQ(github.status, 1);
  EXPECT_TRUE(Contains(github.out, std::string("\n") + expected)) << github.out;
  EXPECT_EQ(github.out.find("::error"), github.out.rfind("::error")) << "one line, for the failure";
  EXPECT_TRUE(Contains(Run({"run", "failing.yaml", "--annotations", "github"}).out, expected));
  EXPECT_FALSE(Contains(Run({"run", "failing.yaml"}).out, "::error"));
  EXPECT_FALSE(Contains(
      Run({"run", "failing.yaml", "--annotations", "none"}, {{"GITHUB_ACTIONS", "true"}}).out,
      "::error"));
  // A refused scenario: one line per problem, each on its own line of the file.
  Write("refused.yaml", REFUSED);
  const Outcome refused = Run({"run", "refused.yaml", "--annotations", "github"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_TRUE(Contains(refused.out,
                       "::error file=refused.yaml,line=4,title=vovsim%3A refused::"
                       "Heater: `dim` is not on, off, blinking, flashing or blipping\n"))
      << refused.out;
  EXPECT_TRUE(Contains(refused.out,
                       "::error file=refused.yaml,line=5,title=vovsim%3A refused::"
                       "unknown step `jump`"))
      << refused.out;
}

TEST_F(CiTest, JUnitCarriesFileLineShardTimeHostAndRefusals) {
  Write("failing.yaml", FAILING);
  Write("short.yaml", SHORT);
  Write("refused.yaml", REFUSED);
  EXPECT_EQ(
      Run({"run", "short.yaml", "failing.yaml", "--shard", "2/2", "--junit", "run.xml"}).status, 1);
  EXPECT_EQ(Run({"run", "short.yaml", "refused.yaml", "--junit", "refused.xml"}).status, 2);
  if (!fwtest::HaveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
  const Outcome check = Python(
      "import re, socket, xml.etree.ElementTree as E\n"
      "run = E.parse('run.xml').getroot()\n"
      "suite = run.find('testsuite')\n"
      "assert suite.get('name') == 'vovsim shard 2/2', suite.attrib\n"
      "assert re.fullmatch(r'\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d', suite.get('timestamp')), "
      "suite.attrib\n"
      "assert suite.get('hostname') == socket.gethostname(), suite.attrib\n"
      "cases = suite.findall('testcase')\n"
      "assert len(cases) == 1, len(cases)\n"
      "c = cases[0]\n"
      "assert (c.get('file'), c.get('line')) == ('failing.yaml', '6'), c.attrib\n"
      "assert 'expected \"9999\"' in c.find('failure').text\n"
      "r = E.parse('refused.xml').getroot().find('testsuite')\n"
      "assert (r.get('tests'), r.get('errors'), r.get('skipped')) == ('2', '1', '1'), r.attrib\n"
      "error = r.find('testcase/error')\n"
      "assert error is not None and error.get('type') == 'refused'\n"
      "assert 'unknown step `jump`' in error.text, error.text\n"
      "bad = [t for t in r.findall('testcase') if t.find('error') is not None][0]\n"
      "assert (bad.get('file'), bad.get('line')) == ('refused.yaml', '4'), bad.attrib\n"
      "skipped = [t for t in r.findall('testcase') if t.find('skipped') is not None][0]\n"
      "assert skipped.get('file') == 'short.yaml', skipped.attrib\n"
      "print('ok')\n");
  EXPECT_EQ(check.status, 0) << check.out;
}

// TAP version 14, as node-tap's parser reads it: a plan, a point per scenario, the failure's
// diagnostics in YAML, no parse error.
TEST_F(CiTest, TapIsReadByATapParser) {
  Write("failing.yaml", FAILING);
  Write("short.yaml", SHORT);
  EXPECT_EQ(Run({"run", "short.yaml", "failing.yaml", "--tap", "run.tap"}).status, 1);
  const std::string tap = Read("run.tap");
  EXPECT_EQ(tap.rfind("TAP version 14\n1..2\n", 0), 0u) << tap;
  const std::string parser =
      std::string(VOVSIM_SOURCE_DIR) + "/tests/editors/node_modules/tap-parser/dist/esm/index.js";
  if (!fwtest::HaveProgram("node") || !std::filesystem::exists(parser))
    GTEST_SKIP() << "node or tap-parser (scripts/setup.sh installs it into tests/editors) is "
                    "missing";
  Write("check.mjs",
        "import { Parser } from '" + parser +
            "';\n"
            "import fs from 'fs';\n"
            "const failures = [];\n"
            "const p = new Parser(r => {\n"
            "  const f = failures[0];\n"
            "  const ok = r.count === 2 && r.pass === 1 && r.fail === 1 && !r.bailout &&\n"
            "    (r.failures || []).filter(x => x.tapError).length === 0 &&\n"
            "    f && f.diag && f.diag.at.file === 'failing.yaml' && f.diag.at.line === 6 &&\n"
            "    f.diag.severity === 'fail' && f.diag.output.includes('expected \"9999\"');\n"
            "  console.log(ok ? 'ok' : JSON.stringify(r));\n"
            "  process.exit(ok ? 0 : 1);\n"
            "});\n"
            "p.on('assert', a => { if (!a.ok) failures.push(a); });\n"
            "p.end(fs.readFileSync('run.tap'));\n");
  const Outcome check = Tool("node", {"check.mjs"});
  EXPECT_EQ(check.status, 0) << check.out;
}

// On a terminal a run of more than about two seconds shows its progress on stderr; with CI
// set, or stderr in a pipe, it does not. The three runs start together and are ended once
// the terminal's has shown its line: by then every one has run for over two seconds.
TEST_F(CiTest, ProgressShowsOnATerminalOnly) {
  Write("long.yaml",
        "name: long\n"
        "steps:\n"
        "  - power: on\n"
        "  - wait: 30d\n");
  if (!fwtest::HaveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
  const Outcome check = Python(
      "import os, pty, subprocess, threading, time\n"
      "runs = {}\n"
      "def start(name, ci, tty):\n"
      "    env = dict(os.environ)\n"
      "    env.pop('GITHUB_ACTIONS', None)\n"
      "    env.pop('CI', None)\n"
      "    if ci: env['CI'] = 'true'\n"
      "    master, slave = pty.openpty() if tty else os.pipe()\n"
      "    p = subprocess.Popen(['" VOVSIM_PROGRAM
      "', 'run', 'long.yaml'], env=env,\n"
      "                         stdout=subprocess.DEVNULL, stderr=slave)\n"
      "    os.close(slave)\n"
      "    runs[name] = [p, b'']\n"
      "    def read():\n"
      "        while True:\n"
      "            try: chunk = os.read(master, 4096)\n"
      "            except OSError: break\n"
      "            if not chunk: break\n"
      "            runs[name][1] += chunk\n"
      "    t = threading.Thread(target=read)\n"
      "    t.start()\n"
      "    runs[name].append(t)\n"
      "start('tty', False, True)\n"
      "start('ci', True, True)\n"
      "start('pipe', False, False)\n"
      "deadline = time.time() + 120\n"
      "while b'scenarios done' not in runs['tty'][1] and time.time() < deadline:\n"
      "    time.sleep(0.05)\n"
      "time.sleep(0.3)\n"
      "for p, _, t in runs.values(): p.terminate()\n"
      "for p, _, t in runs.values(): p.wait(); t.join()\n"
      "err = runs['tty'][1].decode()\n"
      "assert '\\rvovsim: 0 of 1 scenarios done; long at ' in err, repr(err)\n"
      "assert '\\r\\x1b[Kvovsim: interrupted' in err, repr(err[-200:])\n"
      "for name in ('ci', 'pipe'):\n"
      "    assert b'scenarios done' not in runs[name][1], (name, runs[name][1])\n"
      "    assert b'interrupted' in runs[name][1], (name, runs[name][1])\n"
      "print('ok')\n");
  EXPECT_EQ(check.status, 0) << check.out;
}

TEST_F(CiTest, ParamsAsJsonForPrograms) {
  Write("short.yaml", SHORT);
  ASSERT_EQ(Run({"run", "short.yaml", "--config", "kept.cfg"}).status, 0);
  const Outcome o = Run({"params", "--config", "kept.cfg", "--json"});
  ASSERT_EQ(o.status, 0) << o.err;
  Write("params.json", o.out);
  if (!fwtest::HaveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
  const Outcome check = Python(
      "import json\n"
      "d = json.load(open('params.json'))\n"
      "assert d['file'] == 'kept.cfg' and d['erased'] is False, d['file']\n"
      "p = d['parameters']\n"
      "assert len(p) == 97 and [x['index'] for x in p] == list(range(97))\n"
      "v = p[0]\n"
      "assert v['name'] == 'EE_ID_EE_VERSION' and v['value'] == '5' and v['raw'] == 5, v\n"
      "assert all(x['in_range'] for x in p if x['name'] == 'EE_ID_TARGET_AQUA_TEMP')\n"
      "t = [x for x in p if x['name'] == 'EE_ID_TARGET_AQUA_TEMP'][0]\n"
      "assert t['kind'] == 'temperature' and t['value'] == '26.0', t\n"
      "print('ok')\n");
  EXPECT_EQ(check.status, 0) << check.out;
}

}  // namespace
}  // namespace runnertest
