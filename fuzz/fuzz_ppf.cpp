// libFuzzer target for the LaboTex PPF reader: any bytes must read without a crash, a hang or a
// broken promise about the figures it gives, and every figure must go onto the store's grid.

#include <cstdint>

#include "formats/LaboTexPpf.h"
#include "fuzz/FuzzLayout.h"
#include "fuzz/RawFigureCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  raw_figure_check::Run<Looks_Like_LaboTex_Ppf, Read_LaboTex_Ppf>(data, size, "LaboTex");
  Fuzz_Layout(Read_LaboTex_Ppf, data, size);
  return 0;
}
