// Reading the instrument samples (X'Pert text, Bruker UXD, Rigaku ASC) from memory into figures
// as their files give them. Goal: at most 1 ms per file.
// Reading and correcting (counting time, the file's background; defocusing where named) the
// samples of Seifert, LaboTex PPF, X'Pert binary, Bruker GADDS and Rigaku RAS. Goal: at most
// 1 ms a file of a 5 degree grid, 5 ms for a GADDS picture or a RAS file.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "formats/BrukerUxd.h"
#include "formats/Corrections.h"
#include "formats/GaddsPole.h"
#include "formats/LaboTexPpf.h"
#include "formats/RigakuAsc.h"
#include "formats/RigakuRas.h"
#include "formats/SeifertNja.h"
#include "formats/XpertBinary.h"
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

template <RawReadResult (*Read)(const uint8_t*, size_t)>
void Read_And_Correct(benchmark::State& state, const char* name, const PFCorrections& c = {}) {
  const std::string bytes = Sample(name);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  std::vector<std::string> applied;
  for (auto _ : state) {
    RawReadResult r = Read(data, bytes.size());
    const std::string why = Correct_Figures(r.figures, name, c, applied);
    if (r.figures.empty() || !why.empty()) {
      state.SkipWithError("the sample did not read or correct");
      break;
    }
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_Correct_Seifert_Nja(benchmark::State& state) {
  Read_And_Correct<Read_Seifert_Nja>(state, "seifert-111.nja");
}
// With itself as the random sample's measurement: the defocusing file read and averaged too.
void BM_Correct_Seifert_Nja_Defocus(benchmark::State& state) {
  PFCorrections c;
  c.defocusPath = std::string(POLE_TEST_DATA) + "/formats/seifert-111.nja";
  Read_And_Correct<Read_Seifert_Nja>(state, "seifert-111.nja", c);
}
void BM_Correct_LaboTex_Ppf(benchmark::State& state) {
  Read_And_Correct<Read_LaboTex_Ppf>(state, "LaboTEX.PPF");
}
void BM_Correct_Xpert_Binary(benchmark::State& state) {
  Read_And_Correct<Read_Xpert_Binary>(state, "philipsXpert.rw1");
}
void BM_Correct_Gadds_Pole(benchmark::State& state) {
  Read_And_Correct<Read_Gadds_Pole>(state, "Al_111.gpol");
}
void BM_Correct_Rigaku_Ras(benchmark::State& state) {
  Read_And_Correct<Read_Rigaku_Ras>(state, "Bruker_xrd_10-10.ras");
}

}  // namespace

BENCHMARK(BM_Correct_Seifert_Nja)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Correct_Seifert_Nja_Defocus)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Correct_LaboTex_Ppf)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Correct_Xpert_Binary)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Correct_Gadds_Pole)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Correct_Rigaku_Ras)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Read_Xpert_Text)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Read_Bruker_Uxd)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Read_Rigaku_Asc)->Unit(benchmark::kMicrosecond);
