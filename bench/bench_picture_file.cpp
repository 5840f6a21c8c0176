#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/PictureFile.h"

namespace {

// One picture file of a usual size (a contour picture is about 30 KB): new, or written over the
// last one as a batch into a folder of earlier pictures does (the unnamed temporary, its link
// and the rename), against a plain write of the same bytes in place, which an interrupted run
// could leave half written.
struct Folder {
  Folder() {
    char name[] = "/tmp/bench-picture-file-XXXXXX";
    path = ::mkdtemp(name);
  }
  ~Folder() { std::filesystem::remove_all(path); }
  std::string path;
};

const std::vector<uint8_t> kBytes(30 * 1024, 0x5a);

void BM_WritePictureFile(benchmark::State& state) {
  Folder folder;
  const std::string out = folder.path + "/picture.png";
  std::string error;
  for (auto _ : state)
    if (!Write_Picture_File(out, kBytes.data(), kBytes.size(), error))
      state.SkipWithError(error.c_str());
}
BENCHMARK(BM_WritePictureFile);

// The usual batch: each picture a new file in the folder.
void BM_WriteNewPictureFile(benchmark::State& state) {
  Folder folder;
  std::string error;
  size_t n = 0;
  for (auto _ : state) {
    const std::string out = folder.path + "/" + std::to_string(n++ % 2000) + ".png";
    if (!Write_Picture_File(out, kBytes.data(), kBytes.size(), error))
      state.SkipWithError(error.c_str());
    if (n % 2000 == 0) {
      state.PauseTiming();
      std::filesystem::remove_all(folder.path);
      std::filesystem::create_directory(folder.path);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_WriteNewPictureFile);

void BM_WriteInPlace(benchmark::State& state) {
  Folder folder;
  const std::string out = folder.path + "/picture.png";
  for (auto _ : state) {
    FILE* f = std::fopen(out.c_str(), "wb");
    std::fwrite(kBytes.data(), 1, kBytes.size(), f);
    std::fclose(f);
  }
}
BENCHMARK(BM_WriteInPlace);

}  // namespace
