// libFuzzer target for the Bruker UXD reader: any bytes must read without a crash, a hang or a
// broken promise about the figures it gives.

#include <cstdint>

#include "formats/BrukerUxd.h"
#include "fuzz/RawFigureCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  raw_figure_check::Run<Looks_Like_Bruker_Uxd, Read_Bruker_Uxd>(data, size, "UXD");
  return 0;
}
