// libFuzzer target for the X'Pert text reader: any bytes must read without a crash, a hang or a
// broken promise about the figures it gives.

#include <cstdint>

#include "formats/XpertText.h"
#include "fuzz/RawFigureCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  raw_figure_check::Run<Looks_Like_Xpert_Text, Read_Xpert_Text>(data, size, "X'Pert");
  return 0;
}
