// libFuzzer target for the Rigaku ASC reader: any bytes must read without a crash, a hang or a
// broken promise about the figures it gives.

#include <cstdint>

#include "formats/RigakuAsc.h"
#include "fuzz/RawFigureCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  raw_figure_check::Run<Looks_Like_Rigaku_Asc, Read_Rigaku_Asc>(data, size, "ASC");
  return 0;
}
