// libFuzzer target for the Rigaku SmartLab .ras reader: any bytes must read without a crash, a hang
// or a broken promise about the figures it gives, and every figure must go onto the store's grid.

#include <cstdint>

#include "formats/RigakuRas.h"
#include "fuzz/FuzzLayout.h"
#include "fuzz/RawFigureCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  raw_figure_check::Run<Looks_Like_Rigaku_Ras, Read_Rigaku_Ras>(data, size, "Rigaku");
  Fuzz_Layout(Read_Rigaku_Ras, data, size);
  return 0;
}
