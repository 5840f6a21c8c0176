#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "files/FileNames.h"
#include "files/PictureFile.h"

namespace fs = std::filesystem;

namespace {

TEST(ShownName, InvalidBytesAndControlsAreEscaped) {
  struct Case {
    std::string bytes, shown;
  };
  const Case cases[] = {
      {"plain/name.pf", "plain/name.pf"},
      {"pr\xc3\xb3\x62ka \xce\xb1.pf", "pr\xc3\xb3\x62ka \xce\xb1.pf"},  // Polish and Greek stay
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},                          // four bytes, valid
      {"\xff\xfe bad.pf", "\\xFF\\xFE bad.pf"},
      {"cut \xc3", "cut \\xC3"},                     // a character cut off at the end
      {"\xc3(", "\\xC3("},                           // a lead byte without its follower
      {"\xc0\xaf", "\\xC0\\xAF"},                    // an overlong '/'
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
      {"line\nbreak\x1b[2J\x7f", "line\\x0Abreak\\x1B[2J\\x7F"},
      {std::string("nul\0in", 6), "nul\\x00in"},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown_Name(c.bytes), c.shown) << c.shown;
}

class PictureFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/picture-file-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    dir = name;
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Path(const std::string& name) const { return dir + "/" + name; }
  static std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }
  bool Write(const std::string& path, const std::string& bytes, std::string& error) const {
    return Write_Picture_File(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                              error);
  }
  std::string dir;
};

// A replaced file keeps its permissions; through a link, the linked file is replaced and the link
// stays; a name in a missing folder fails naming the folder and the reason; nothing else is left.
TEST_F(PictureFile, ReplacesWholeAndKeepsWhatTheUserSet) {
  std::string error;
  std::ofstream(Path("kept.png")) << "old";
  ASSERT_EQ(::chmod(Path("kept.png").c_str(), 0640), 0);
  ASSERT_TRUE(Write(Path("kept.png"), "new picture", error)) << error;
  EXPECT_EQ(Read(Path("kept.png")), "new picture");
  struct stat st;
  ASSERT_EQ(::stat(Path("kept.png").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  ASSERT_EQ(::symlink("kept.png", Path("link.png").c_str()), 0);
  ASSERT_TRUE(Write(Path("link.png"), "through the link", error)) << error;
  EXPECT_TRUE(fs::is_symlink(Path("link.png")));
  EXPECT_EQ(Read(Path("kept.png")), "through the link");

  EXPECT_FALSE(Write(Path("nowhere/x.png"), "x", error));
  EXPECT_EQ(error, "cannot create a file in " + Path("nowhere") + ": No such file or directory");

  EXPECT_EQ(Output_Refusal(Path(".")), "is a folder; not replaced");
  EXPECT_FALSE(Write(Path("."), "x", error));
  EXPECT_EQ(error, "is a folder; not replaced");

  // A link that names nothing would be replaced by a regular file: it is refused and stays.
  ASSERT_EQ(::symlink("gone.png", Path("dangling.png").c_str()), 0);
  EXPECT_FALSE(Write(Path("dangling.png"), "x", error));
  EXPECT_EQ(error, "a link that leads nowhere; not replaced");
  EXPECT_TRUE(fs::is_symlink(Path("dangling.png")));

  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);
}

TEST(PictureTemporary, NamesAreRecognised) {
  struct Case {
    const char* name;
    bool temporary;
    long pid;
  };
  const Case cases[] = {
      {".a.png.part-123-0", true, 123}, {".x.part-1.png.part-77-12", true, 77},
      {"a.png.part-123-0", false, 0},   {".a.png.part-123", false, 0},
      {".a.png.part--0", false, 0},     {".a.png.part-12x-0", false, 0},
      {".a.png.part-123-", false, 0},   {".part-5-1", false, 0},
      {".a.png.part-0-1", false, 0},    {".a.png.part-12345678901-1", false, 0},
  };
  for (const Case& c : cases) {
    long pid = 0;
    EXPECT_EQ(Is_Picture_Temporary(c.name, pid), c.temporary) << c.name;
    if (c.temporary) {
      EXPECT_EQ(pid, c.pid) << c.name;
    }
  }
}

// The next writer into a folder removes the temporaries of writers that are gone, and only those.
TEST_F(PictureFile, StaleTemporariesGoWithTheNextWrite) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  const std::string dead = ".a.png.part-" + std::to_string(child) + "-0";
  const std::string alive = ".b.png.part-" + std::to_string(::getpid()) + "-4";
  for (const std::string& name : {dead, alive, std::string(".c.png.part-x-1"), std::string("d")})
    std::ofstream(Path(name)) << "left";
  std::string error;
  ASSERT_TRUE(Write(Path("e.png"), "picture", error)) << error;
  EXPECT_FALSE(fs::exists(Path(dead)));
  for (const char* kept : {"e.png", "d", ".c.png.part-x-1"}) EXPECT_TRUE(fs::exists(Path(kept)));
  EXPECT_TRUE(fs::exists(Path(alive)));
}

TEST_F(PictureFile, FoldersAreMadeOrTheReasonGiven) {
  std::string error;
  EXPECT_TRUE(Make_Folders(Path("a/b/c"), error)) << error;
  EXPECT_TRUE(fs::is_directory(Path("a/b/c")));
  EXPECT_TRUE(Make_Folders(Path("a/b/c/"), error)) << error;  // already there
  std::ofstream(Path("file")) << "x";
  EXPECT_FALSE(Make_Folders(Path("file/sub"), error));
  EXPECT_EQ(error, "Not a directory");
}

}  // namespace
