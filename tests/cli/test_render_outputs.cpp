#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "RenderRun.h"

extern char** environ;

namespace {

using Args = std::vector<std::string>;

// The program run from a folder with arguments as bytes (a name need not be valid UTF-8, which a
// QString argument could not carry), with no display, its output and errors caught in files.
struct Started {
  pid_t pid = -1;
  std::string outPath, errPath;
};

struct Finished {
  int exitCode = -1;  // -1 when killed by a signal
  std::string out, err;
};

// Standard error without the load notes, the lines that say which figure went into which circle
// ("a.epf: (110) in {110}, (200) in {100}; {111} empty"): what is left are the failures.
std::string Without_Load_Notes(const std::string& err) {
  std::string kept, line;
  std::istringstream lines(err);
  while (std::getline(lines, line)) {
    const bool note = line.find(" in {1") != std::string::npos ||
                      (line.size() >= 6 && line.compare(line.size() - 6, 6, " empty") == 0);
    if (!note) kept += line + "\n";
  }
  return kept;
}

// argv[0] is looked up on the PATH; asUser, when not 0, is the user the program runs as;
// terminal, when given, is the terminal that stands for standard output.
Started Start(const Args& argv, const std::string& folder, const std::string& logs,
              uid_t asUser = 0, const char* terminal = nullptr) {
  static int serial = 0;
  Started s;
  s.outPath = logs + "/out" + std::to_string(serial);
  s.errPath = logs + "/err" + std::to_string(serial++);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0 &&
        std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
      env.push_back(*e);
  env.push_back(nullptr);
  s.pid = ::fork();
  if (s.pid == 0) {
    const int out = terminal ? ::open(terminal, O_WRONLY | O_NOCTTY)
                             : ::open(s.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(s.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    if (asUser != 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(asUser) != 0 || ::setuid(asUser) != 0))
      ::_exit(126);
    // The stop signals as an interactive shell leaves them, whatever this test was run under (a
    // program keeps a signal its caller ignores ignored).
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::signal(signal, SIG_DFL);
    ::execvpe(args[0], args.data(), env.data());
    ::_exit(127);
  }
  return s;
}

std::string Read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream text;
  text << f.rdbuf();
  return text.str();
}

Finished Finish(const Started& s) {
  int status = 0;
  ::waitpid(s.pid, &status, 0);
  Finished f;
  f.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  f.out = Read(s.outPath);
  f.err = Read(s.errPath);
  return f;
}

Args Render(const Args& args) {
  Args all{POLE_FIGURES_BIN, "render"};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

// A small complete popLA file of one {111} figure: three rings of 18 values.
std::string Tiny_Figure(int seed) {
  std::string text = "tiny\r\n(111)  5.0 10.0 20.0360.0 1 1 2 1 3    1    0\r\n";
  for (int ring = 0; ring < 3; ++ring) {
    text += ' ';
    for (int k = 0; k < 18; ++k) {
      char field[8];
      std::snprintf(field, sizeof field, "%4d", (seed * 7 + ring * 31 + k * 13) % 500);
      text += field;
    }
    text += "\r\n";
  }
  return text + "\r\n";
}

class RenderOutputs : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return folder + "/" + name; }
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  Finished Run(const Args& args, uid_t asUser = 0) const {
    return Finish(Start(Render(args), folder, logs.path().toStdString(), asUser));
  }
  // The names in a folder of this test's, as bytes.
  std::vector<std::string> Names(const std::string& sub) const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Path(sub)))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Whether the file is a whole picture of the window's size.
  static bool Whole(const std::string& path) {
    const QImage image = QImage::fromData(QByteArray::fromStdString(Read(path)));
    return image.width() == PictureWidth && image.height() == PictureHeight;
  }

  // The toolkit's own removal cannot name a file whose name is no valid UTF-8.
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  QTemporaryDir dir, logs;
  const std::string folder = dir.path().toStdString();
  const std::string real = Test_Data("popla.epf").toStdString();
};

// What each kind of existing output gets: a regular file (also through a link) is replaced by the
// picture; a folder is a usage error; a device, a pipe, a link to a pipe, a dangling link or a
// loop of links is refused for that file and left exactly as it was.
TEST_F(RenderOutputs, EachKindOfOutputGetsWhatItShould) {
  enum Kind {
    Missing,
    Regular,
    LinkToRegular,
    Folder,
    Device,
    Pipe,
    LinkToPipe,
    DanglingLink,
    LinkLoop
  };
  struct Case {
    const char* name;
    Kind kind;
    int exitCode;
    const char* message;  // after "OUT: "; "" for none
  };
  const Case cases[] = {
      {"missing", Missing, 0, ""},
      {"regular", Regular, 0, ""},
      {"link to regular", LinkToRegular, 0, ""},
      {"folder", Folder, 2, ""},
      {"character device", Device, 1, "is a character device; not replaced"},
      {"named pipe", Pipe, 1, "is a named pipe (FIFO); not replaced"},
      {"link to a named pipe", LinkToPipe, 1, "is a named pipe (FIFO); not replaced"},
      {"dangling link", DanglingLink, 1, "a link that leads nowhere; not replaced"},
      {"loop of links", LinkLoop, 1, "a link that leads nowhere; not replaced"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string sub = std::string("k") + std::to_string(c.kind);
    ASSERT_TRUE(std::filesystem::create_directory(Path(sub)));
    const std::string out = sub + "/out.png", target = sub + "/target";
    switch (c.kind) {
      case Missing:
        break;
      case Regular:
        Put(out, "old");
        break;
      case LinkToRegular:
        Put(target, "old");
        ASSERT_EQ(::symlink("target", Path(out).c_str()), 0);
        break;
      case Folder:
        ASSERT_EQ(::mkdir(Path(out).c_str(), 0755), 0);
        Put(out + "/inside", "kept");
        break;
      case Device:
        if (::mknod(Path(out).c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
          std::printf("no device nodes here (%s): the device row is skipped\n",
                      std::strerror(errno));
          continue;
        }
        break;
      case Pipe:
        ASSERT_EQ(::mkfifo(Path(out).c_str(), 0644), 0);
        break;
      case LinkToPipe:
        ASSERT_EQ(::mkfifo(Path(target).c_str(), 0644), 0);
        ASSERT_EQ(::symlink("target", Path(out).c_str()), 0);
        break;
      case DanglingLink:
        ASSERT_EQ(::symlink("target", Path(out).c_str()), 0);
        break;
      case LinkLoop:
        ASSERT_EQ(::symlink("target", Path(out).c_str()), 0);
        ASSERT_EQ(::symlink("out.png", Path(target).c_str()), 0);
        break;
    }
    struct stat before {};
    ::lstat(Path(out).c_str(), &before);
    const Finished r = Run({real, "-o", out});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    if (*c.message) {
      EXPECT_EQ(r.err, out + ": " + c.message + "\n");
    } else if (c.kind == Folder) {
      EXPECT_NE(r.err.find("use -d"), std::string::npos) << r.err;
    }

    struct stat after {
    }, followed{};
    ASSERT_EQ(::lstat(Path(out).c_str(), &after), 0);
    ::stat(Path(out).c_str(), &followed);
    switch (c.kind) {
      case Missing:
      case Regular:
        EXPECT_TRUE(S_ISREG(after.st_mode));
        EXPECT_TRUE(Whole(Path(out)));
        break;
      case LinkToRegular:  // the link stays and its file gets the picture
        EXPECT_TRUE(S_ISLNK(after.st_mode));
        EXPECT_TRUE(Whole(Path(target)));
        break;
      case Folder:
        EXPECT_EQ(Read(Path(out + "/inside")), "kept");
        break;
      case Device:
        EXPECT_TRUE(S_ISCHR(after.st_mode));
        EXPECT_EQ(after.st_rdev, before.st_rdev);
        EXPECT_EQ(after.st_ino, before.st_ino);
        break;
      case Pipe:
      case LinkToPipe:
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_TRUE(S_ISFIFO(followed.st_mode));
        break;
      case DanglingLink:
      case LinkLoop:
        EXPECT_TRUE(S_ISLNK(after.st_mode));
        EXPECT_EQ(after.st_ino, before.st_ino);
        break;
    }
    // Nothing else appeared beside it: no temporary, no picture under another name.
    const bool linkFile = c.kind == LinkToRegular || c.kind == LinkToPipe || c.kind == LinkLoop;
    const std::vector<std::string> expected = linkFile
                                                  ? std::vector<std::string>{"out.png", "target"}
                                                  : std::vector<std::string>{"out.png"};
    EXPECT_EQ(Names(sub), expected);
  }
}

// A refused output is that file's failure alone: the others of the batch are still drawn.
TEST_F(RenderOutputs, ARefusedOutputDoesNotStopTheBatch) {
  for (const char* name : {"a", "b", "c"}) Put(std::string(name) + ".epf", Read(real));
  ASSERT_TRUE(std::filesystem::create_directory(Path("out")));
  ASSERT_EQ(::mkfifo(Path("out/b.png").c_str(), 0644), 0);
  const Finished r = Run({"-j", "2", "-d", "out", "a.epf", "b.epf", "c.epf"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(Without_Load_Notes(r.err), "out/b.png: is a named pipe (FIFO); not replaced\n");
  EXPECT_TRUE(Whole(Path("out/a.png")));
  EXPECT_TRUE(Whole(Path("out/c.png")));
  EXPECT_EQ(Names("out"), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
}

// "-o -" writes to standard output the very bytes "-o FILE" writes to the file, and nothing else.
TEST_F(RenderOutputs, StandardOutputGetsTheSameBytesAsAFile) {
  for (const Args& args : {Args{real, "--mode", "contours"}, Args{"--euler", "10,20,30"}}) {
    Args toFile = args, toOut = args;
    toFile.insert(toFile.end(), {"-o", "file.png"});
    toOut.insert(toOut.end(), {"-o", "-"});
    ASSERT_EQ(Run(toFile).exitCode, 0);
    const Finished r = Run(toOut);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Without_Load_Notes(r.err), "");
    EXPECT_GT(r.out.size(), 100u);
    EXPECT_TRUE(r.out == Read(Path("file.png")));
    EXPECT_EQ(Names("."), std::vector<std::string>{"file.png"});
  }
  // Not into a terminal, though: that is a usage error, and the terminal gets nothing.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string terminal = ::ptsname(master);
  const Finished tty = Finish(
      Start(Render({real, "-o", "-"}), folder, logs.path().toStdString(), 0, terminal.c_str()));
  EXPECT_EQ(tty.exitCode, 2);
  EXPECT_NE(tty.err.find("standard output is a terminal"), std::string::npos) << tty.err;
  char byte;
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  EXPECT_LE(::read(master, &byte, 1), 0);
  ::close(master);
}

// Where the system refuses, its reason is said: a folder the user may not write in, a folder on
// a read-only file system. Each needs what this machine may not allow; such a row is skipped.
TEST_F(RenderOutputs, RefusalsNameTheSystemsReason) {
  ASSERT_EQ(::mkdir(Path("locked").c_str(), 0555), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  const uid_t nobody = ::geteuid() == 0 ? 65534 : 0;  // root writes anywhere: run as nobody
  Put("a.epf", Read(real));
  ::chmod(Path("a.epf").c_str(), 0644);
  const Finished denied = Run({"a.epf", "-o", "locked/a.png"}, nobody);
  if (denied.exitCode == 126 || denied.exitCode == 127) {  // cannot switch, or cannot run then
    std::printf("cannot run as another user here: the permission row is skipped\n");
  } else {
    EXPECT_EQ(denied.exitCode, 1);
    EXPECT_EQ(Without_Load_Notes(denied.err),
              "locked/a.png: cannot create a file in locked: Permission denied\n");
    EXPECT_TRUE(Names("locked").empty());
  }

  // A read-only file system mounted for this one run, in a namespace of its own.
  ASSERT_EQ(::mkdir(Path("ro").c_str(), 0755), 0);
  const Args wrapped{"unshare",
                     ::geteuid() == 0 ? "-m" : "-rm",
                     "sh",
                     "-c",
                     "mount -t tmpfs -o ro tmpfs ro || exit 125; exec \"$0\" render \"$@\"",
                     POLE_FIGURES_BIN,
                     real,
                     "-d",
                     "ro/sub"};
  const Finished ro = Finish(Start(wrapped, folder, logs.path().toStdString()));
  if (ro.exitCode == 125 || ro.exitCode == 127 || ro.exitCode == -1 ||
      ro.err.find("unshare") != std::string::npos) {
    std::printf("no private read-only mount here (%s): that row is skipped\n", ro.err.c_str());
  } else {
    EXPECT_EQ(ro.exitCode, 1);
    EXPECT_EQ(ro.err, "ro/sub: cannot create the folder: Read-only file system\n");
  }
}

// A name is the system's bytes: a file whose name is no valid UTF-8 is drawn into a picture of
// the same bytes, and a message shows such a name with those bytes escaped.
TEST_F(RenderOutputs, NamesAreBytes) {
  Put("\xff\xfe bad.epf", Read(real));
  const Finished r = Run({"\xff\xfe bad.epf", "\xff gone.epf", "-d", "out"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(Without_Load_Notes(r.err), "\\xFF gone.epf: No such file or directory\n");
  EXPECT_EQ(Names("out"), std::vector<std::string>{"\xff\xfe bad.png"});
  EXPECT_TRUE(Whole(Path("out/\xff\xfe bad.png")));
  const Finished usage = Run({"\xff\xfe bad.epf", "-o", "\xff/"});
  EXPECT_EQ(usage.exitCode, 2);
  EXPECT_EQ(usage.err.rfind("pole-figures render: \\xFF/ is a folder; use -d \\xFF/", 0), 0u)
      << usage.err;
}

class Interrupted : public RenderOutputs {
 protected:
  static constexpr int kFiles = 2000;

  void SetUp() override {
    ASSERT_TRUE(std::filesystem::create_directory(Path("in")));
    for (int k = 0; k < kFiles; ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "in/f%04d.pf", k);
      Put(name, Tiny_Figure(k));
      inputs.push_back(name);
    }
  }

  // Starts the batch into out and sends the signal at a random moment once it is under way.
  Finished Interrupt(const std::string& out, int signal) {
    Args args{"-j", "2", "-d", out};
    args.insert(args.end(), inputs.begin(), inputs.end());
    const Started s = Start(Render(args), folder, logs.path().toStdString());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline &&
           (!std::filesystem::exists(Path(out)) || std::filesystem::is_empty(Path(out))))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 300)(rng)));
    ::kill(s.pid, signal);
    return Finish(s);
  }

  // Every entry of the folder is a whole picture under its real name; their number.
  size_t WholePictures(const std::string& out) {
    size_t count = 0;
    for (const std::string& name : Names(out)) {
      EXPECT_NE(name[0], '.') << "a temporary stayed: " << name;
      EXPECT_TRUE(name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) << name;
      EXPECT_TRUE(Whole(Path(out + "/" + name))) << name;
      ++count;
    }
    return count;
  }

  Args inputs;
  std::mt19937 rng{std::random_device{}()};
};

TEST_F(Interrupted, ABatchStopsCleanlyOnEachStopSignal) {
  struct Case {
    int signal;
    int exitCode;
  };
  for (const Case c : {Case{SIGINT, 130}, Case{SIGTERM, 143}, Case{SIGHUP, 129}}) {
    SCOPED_TRACE(strsignal(c.signal));
    const std::string out = "out" + std::to_string(c.signal);
    const Finished r = Interrupt(out, c.signal);
    ASSERT_NE(r.exitCode, 0) << "the batch was over before the signal came";
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    const size_t written = WholePictures(out);
    EXPECT_LT(written, static_cast<size_t>(kFiles));
    EXPECT_EQ(Without_Load_Notes(r.err), "interrupted: " + std::to_string(written) + " of " +
                                             std::to_string(kFiles) + " pictures written\n");
  }
}

// A stop that comes while the program is still starting is a stop: nothing is drawn, and the
// batch says so. The signal is held back by the mask the program inherits, so it is there from
// the program's first instruction on, before any handler could be installed.
TEST_F(Interrupted, AStopWhileStartingIsAStop) {
  sigset_t term, before;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &term, &before), 0);
  Args args{"-d", "out"};
  args.insert(args.end(), inputs.begin(), inputs.end());
  const Started s = Start(Render(args), folder, logs.path().toStdString());
  ::kill(s.pid, SIGTERM);
  ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, &before, nullptr), 0);
  const Finished r = Finish(s);
  EXPECT_EQ(r.exitCode, 143) << r.err;
  EXPECT_EQ(r.err, "interrupted: 0 of " + std::to_string(kFiles) + " pictures written\n");
  EXPECT_TRUE(Names("out").empty());
}

// A killed batch cannot clean up. What it may leave (a temporary named after its process, as a
// file system without unnamed files makes them) goes with the next run into the folder; the
// temporary of a process still running stays.
TEST_F(Interrupted, AfterAKillTheNextRunLeavesNoTemporary) {
  const Finished killed = Interrupt("out", SIGKILL);
  ASSERT_EQ(killed.exitCode, -1) << "the batch was over before the signal came";
  std::string dead, alive;
  {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);  // its number now names no process
    dead = ".f0001.png.part-" + std::to_string(child) + "-3";
    alive = ".f0002.png.part-" + std::to_string(::getpid()) + "-0";
  }
  Put("out/" + dead, "half a picture");
  Put("out/" + alive, "being written");
  const Finished again = Run({"-d", "out", inputs[0]});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  ASSERT_EQ(::unlink(Path("out/" + alive).c_str()), 0);  // still there
  const size_t written = WholePictures("out");
  EXPECT_GT(written, 0u);
  EXPECT_TRUE(Whole(Path("out/f0000.png")));
}

}  // namespace
