// libFuzzer target for the Seifert .nja reader: any bytes must read without a crash, a hang or a
// broken promise about the figures it gives, and every figure must go onto the store's grid.

#include <cstdint>

#include "formats/SeifertNja.h"
#include "fuzz/FuzzLayout.h"
#include "fuzz/RawFigureCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  raw_figure_check::Run<Looks_Like_Seifert_Nja, Read_Seifert_Nja>(data, size, "Seifert");
  Fuzz_Layout(Read_Seifert_Nja, data, size);
  return 0;
}
