// Reading the instrument samples (X'Pert text, Bruker UXD, Rigaku ASC) from memory into figures
// as their files give them. Goal: at most 1 ms per file.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "formats/BrukerUxd.h"
#include "formats/RigakuAsc.h"
#include "formats/XpertText.h"

namespace {

std::string Sample(const char* name) {
  std::ifstream in(std::string(POLE_TEST_DATA) + "/formats/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

template <RawReadResult (*Read)(const uint8_t*, size_t)>
void Read_Sample(benchmark::State& state, const char* name) {
  const std::string bytes = Sample(name);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  if (Read(data, bytes.size()).figures.empty()) state.SkipWithError("the sample did not read");
  for (auto _ : state) benchmark::DoNotOptimize(Read(data, bytes.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_Read_Xpert_Text(benchmark::State& state) {
  Read_Sample<Read_Xpert_Text>(state, "philips-111.txt");
}
void BM_Read_Bruker_Uxd(benchmark::State& state) {
  Read_Sample<Read_Bruker_Uxd>(state, "bruker.UXD");
}
void BM_Read_Rigaku_Asc(benchmark::State& state) {
  Read_Sample<Read_Rigaku_Asc>(state, "Rigaku_xrd_111.asc");
}

}  // namespace

BENCHMARK(BM_Read_Xpert_Text)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Read_Bruker_Uxd)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Read_Rigaku_Asc)->Unit(benchmark::kMicrosecond);
