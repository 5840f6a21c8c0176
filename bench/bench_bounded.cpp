// Work bounded by the picture, not the file: the paper figure of the finest popLA figures a file
// under the size limit can hold, of a header whose tilt range runs past the equator, and the
// refusal of an XRDML scan far too long for a figure. The peak memory of the process so far is
// given as peak_MB.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "formats/FigureFile.h"
#include "formats/PopLA.h"
#include "measured/PoleFigureStore.h"
#include "publish/PaperFigure.h"

namespace {

double Peak_MB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

// A popLA file of three figures of the given header (steps and ranges in its columns' F5.1).
std::string Popla(const char* steps) {
  const char* const labels[] = {"(111)", "(110)", "(200)"};
  const std::string columns(steps);
  const double aStep = std::stod(columns.substr(0, 5)), aMax = std::stod(columns.substr(5, 5));
  const double bStep = std::stod(columns.substr(10, 5)), bMax = std::stod(columns.substr(15, 5));
  const long nA = std::lround(aMax / aStep), nB = std::lround(bMax / bStep);
  std::string text;
  for (const char* label : labels) {
    text += std::string("bench figure\r\n") + label + steps + " 1 1 2 1 3  100    0\r\n";
    for (long i = 0; i <= nA; ++i)
      for (long j = 0; j < nB; j += 18) {
        text += ' ';
        for (long k = j; k < j + 18 && k < nB; ++k) {
          char field[8];
          std::snprintf(field, sizeof field, "%4ld", (i * 37 + k * 11) % 900 + 50);
          text += field;
        }
        text += "\r\n";
      }
    text += "\r\n";
  }
  return text;
}

void PaperOf(benchmark::State& state, const char* steps, PaperFormat format, DisplayMode mode) {
  const std::string text = Popla(steps);
  PoleFigureStore store;
  Load_PF_Bytes(store, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  ComposeSettings s;
  s.mode = mode;
  size_t bytes = 0;
  for (auto _ : state) {
    PaperOutput out;
    std::string error;
    if (!Draw_Paper_Figure(format, &store, s, {}, PaperSettings{}, out, error))
      state.SkipWithError(error.c_str());
    bytes = out.bytes.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["input_MB"] = text.size() / 1048576.0;
  state.counters["file_MB"] = bytes / 1048576.0;
  state.counters["peak_MB"] = Peak_MB();
}

// Three figures of 0.5 by 0.1 degrees: about 8 MB of popLA, 650 000 cells a figure.
BENCHMARK_CAPTURE(PaperOf, fine_pdf_cells, "  0.5 90.0  0.1360.0", PaperFormat::Pdf,
                  DisplayMode::Cells)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PaperOf, fine_svg_cells, "  0.5 90.0  0.1360.0", PaperFormat::Svg,
                  DisplayMode::Cells)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PaperOf, fine_pdf_contours, "  0.5 90.0  0.1360.0", PaperFormat::Pdf,
                  DisplayMode::Contours)
    ->Unit(benchmark::kMillisecond);
// A header's tilt range of 175 degrees: drawn to the equator.
BENCHMARK_CAPTURE(PaperOf, tilt175_pdf_cells, "  5.0175.0  5.0360.0", PaperFormat::Pdf,
                  DisplayMode::Cells)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PaperOf, tilt175_pdf_shaded, "  5.0175.0  5.0360.0", PaperFormat::Pdf,
                  DisplayMode::Shaded)
    ->Unit(benchmark::kMillisecond);

// A 16 MB XRDML file of one scan of 8 million counts, refused.
void XrdmlRefusal(benchmark::State& state) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xrdMeasurements><xrdMeasurement "
      "measurementType=\"Texture pole figure\"><scan><dataPoints><positions axis=\"Psi\">"
      "<commonPosition>0</commonPosition></positions><positions axis=\"Phi\"><startPosition>0"
      "</startPosition><endPosition>360</endPosition></positions><intensities>";
  text.reserve(16 << 20);
  for (int k = 0; k < 8000000; ++k) text += "1 ";
  text += "</intensities></dataPoints></scan></xrdMeasurement></xrdMeasurements>\n";
  PoleFigureStore store;
  for (auto _ : state) {
    const FigureLoad load = Load_Figure_Bytes(store, reinterpret_cast<const uint8_t*>(text.data()),
                                              text.size(), "big.xrdml");
    if (load.error.empty()) state.SkipWithError("the file was not refused");
    benchmark::DoNotOptimize(load);
  }
  state.counters["input_MB"] = text.size() / 1048576.0;
  state.counters["peak_MB"] = Peak_MB();
}
BENCHMARK(XrdmlRefusal)->Unit(benchmark::kMillisecond);

}  // namespace
