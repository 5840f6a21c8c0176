// libFuzzer target for the Bruker GADDS .gpol reader: any bytes must read without a crash, a hang
// or a broken promise about the figures it gives, and every figure must go onto the store's grid.

#include <cstdint>

#include "formats/GaddsPole.h"
#include "fuzz/FuzzLayout.h"
#include "fuzz/RawFigureCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  raw_figure_check::Run<Looks_Like_Gadds_Pole, Read_Gadds_Pole>(data, size, "GADDS");
  Fuzz_Layout(Read_Gadds_Pole, data, size);
  return 0;
}
