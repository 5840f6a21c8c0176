#pragma once

// The command line of `pole-figures render`: options, inputs and the output of each input.

#include <string>
#include <vector>

#include "cli/Arguments.h"
#include "compose/Compose.h"
#include "formats/Corrections.h"
#include "odf/Odf.h"
#include "publish/PaperFigure.h"

// The placing, correction, --combine and --normalise options (FigureOptions), shared with the
// other commands, and those of the picture.
struct RenderOptions : FigureOptions {
  std::vector<std::string> inputs;   // pole-figure files, as given
  std::vector<std::string> outputs;  // one picture per input; the one picture when there is none
  ComposeSettings compose;           // display mode, levels, smoothing and the poles, if any
  int scale = 1;                     // each picture pixel becomes scale x scale
  int jobs = 1;                      // files rendered at once
  bool fit = false;                  // compose.poles takes the angles of each file's best fit
  PaperFormat format = PaperFormat::Png;  // of every output
  bool paper = false;                     // the paper style, not the window's picture
  PaperSettings paperSettings;            // colour map, size, title, labels, scale
  // In place of the measured figures: the figures of the circles' families ({111}, {110}, {100}
  // unless chosen otherwise) of the ODF computed from all of them, complete to 90 degrees; or, with
  // difference, measured minus recalculated (mrd) inside the measured range.
  bool recalculated = false;
  bool difference = false;
  bool differenceSize = false;  // --difference abs: |measured - recalculated|
  OdfOptions odf;               // resolution and sample symmetry
};

struct RenderCommand {
  enum class Kind { Run, Help, UsageError };
  Kind kind = Kind::Run;
  RenderOptions options;
  std::string error;                  // why the command line was refused
  std::vector<std::string> warnings;  // accepted, but worth telling (a skew Miller pair)
};

// Reads the arguments that follow "render". `cores` is the default number of jobs. Checks
// everything that can be checked before a file is touched, so a refused command line writes
// nothing.
RenderCommand Parse_Render_Args(const std::vector<std::string>& args, int cores);

// The text of --help.
std::string Render_Help();
