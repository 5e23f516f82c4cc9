// CLOUD.COM: the program on DOS.
#include "dos/dos_pc.h"
#include "driver/demo.h"

extern "C" int DosMain() {
  cloudplane::dos::ShrinkToImage();
  cloudplane::dos::DosPc pc;
  return cloudplane::RunDemo(pc);
}
