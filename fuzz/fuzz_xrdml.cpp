// libFuzzer target for the XRDML reader (over the XML parser) and the resampling onto the
// store's grid.

#include "formats/Xrdml.h"
#include "fuzz/FuzzLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Looks_Like_Xrdml(data, size);
  Fuzz_Layout(Read_Xrdml, data, size);
  return 0;
}
