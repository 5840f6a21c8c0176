// libFuzzer target for the X'Pert binary .rw1 reader: any bytes must read without a crash, a hang
// or a broken promise about the figures it gives, and every figure must go onto the store's grid.

#include <cstdint>

#include "formats/XpertBinary.h"
#include "fuzz/FuzzLayout.h"
#include "fuzz/RawFigureCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  raw_figure_check::Run<Looks_Like_Xpert_Binary, Read_Xpert_Binary>(data, size, "X'Pert");
  Fuzz_Layout(Read_Xpert_Binary, data, size);
  return 0;
}
