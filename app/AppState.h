#pragma once

#include <cstdint>

#include "geometry/CrystalState.h"
#include "measured/Contour.h"
#include "measured/PoleFigureStore.h"
#include "raster/Picture.h"

// Everything the program knows outside the window's controls, for the life of the process.
struct ProcessState {
  uint8_t FrameReady = 0;       // FigureBitmap holds a finished frame
  uint8_t ClearAlways = 0;      // each recomputation restores the clean picture first
  uint8_t RedrawAlways = 0;     // every input change recomputes at once
  uint8_t MeasuredShown = 0;    // a file was loaded once: compositions render measured figures
  uint8_t ShowSymmetric = 0;    // plot the mirror images of every pole
  uint8_t LanguageFlag = 0;     // 0 Polish, 1 English
  uint8_t EulerFromMiller = 0;  // the Euler scroll bars are being set from code
  uint8_t MillerFromEuler = 0;  // the Miller edits are being written from code

  Picture FigureBitmap;  // the three figures without poles; no size until the first paint
  CrystalState Crystal;
  PoleFigureStore Store;
  ContourWork Contours;
};

extern ProcessState Process;

// Back to the state at process start (for tests that open a fresh window).
void ResetProcessState();
