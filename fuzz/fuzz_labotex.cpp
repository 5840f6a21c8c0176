// libFuzzer target for the LaboTex EPF reader and the resampling onto the store's grid.

#include "formats/LaboTex.h"
#include "fuzz/FuzzLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Looks_Like_LaboTex(data, size);
  Fuzz_Layout(Read_LaboTex, data, size);
  return 0;
}
