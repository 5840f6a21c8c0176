#include "cli/RenderOptions.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr int kMaxJobs = 256;

struct Usage {
  std::string error;
};

// The whole text must be the number; a leading '+' is allowed as in the window's edits.
template <class T>
bool ParseNumber(const std::string& text, T& value) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+' && last - first > 1 && first[1] != '-') ++first;
  const auto [end, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && end == last && first != last;
}

std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

std::vector<double> Reals(const std::string& option, const std::string& text, size_t count) {
  const std::vector<std::string> parts = SplitCommas(text);
  std::vector<double> values(parts.size());
  bool ok = parts.size() == count;
  for (size_t i = 0; ok && i < parts.size(); ++i)
    ok = ParseNumber(parts[i], values[i]) && std::isfinite(values[i]);
  if (!ok)
    throw Usage{option + " needs " + std::to_string(count) + " numbers separated by commas, not '" +
                text + "'"};
  return values;
}

int WholeNumber(const std::string& option, const std::string& text, int lo, int hi) {
  int value = 0;
  if (!ParseNumber(text, value) || value < lo || value > hi)
    throw Usage{option + " needs a whole number from " + std::to_string(lo) + " to " +
                std::to_string(hi) + ", not '" + text + "'"};
  return value;
}

// The unit cell as the window's controls take it: each edge as its edit accepts it (up to four
// characters of digits and one decimal point, a positive length), each angle a whole degree
// from 1 to 90 as its scroll bar holds it.
CellOrientation Cell(const std::string& text) {
  const std::vector<std::string> parts = SplitCommas(text);
  if (parts.size() != 6)
    throw Usage{"--cell needs six values A,B,C,ALPHA,BETA,GAMMA, not '" + text + "'"};
  double v[6];
  for (int k = 0; k < 3; ++k) {
    const std::string& edge = parts[k];
    const bool digits = !edge.empty() && edge.size() <= 4 &&
                        edge.find_first_not_of("0123456789.") == std::string::npos &&
                        edge.find('.') == edge.rfind('.');
    if (!digits || !ParseNumber(edge, v[k]) || !(v[k] > 0))
      throw Usage{
          "--cell edge lengths are positive numbers of at most 4 characters (digits and "
          "one '.', such as 1 or 2.85), not '" +
          edge + "'"};
  }
  for (int k = 3; k < 6; ++k) {
    int degrees = 0;
    if (!ParseNumber(parts[k], degrees) || degrees < 1 || degrees > 90)
      throw Usage{"--cell angles are whole degrees from 1 to 90, not '" + parts[k] + "'"};
    v[k] = degrees;
  }
  return CellOrientation{v[0], v[1], v[2], v[3], v[4], v[5]};
}

// The same file whether or not it exists yet, however the path is spelled.
fs::path Identity(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) p = fs::absolute(path, ec).lexically_normal();
  return p;
}

// The options that take a value, by every spelling.
const std::map<std::string, std::string>& ValueOptions() {
  static const std::map<std::string, std::string> names{
      {"-o", "--output"},     {"--output", "--output"},
      {"-d", "--output-dir"}, {"--output-dir", "--output-dir"},
      {"--mode", "--mode"},   {"--levels", "--levels"},
      {"--euler", "--euler"}, {"--miller", "--miller"},
      {"--cell", "--cell"},   {"--scale", "--scale"},
      {"-j", "--jobs"},       {"--jobs", "--jobs"}};
  return names;
}

RenderCommand Parse(const std::vector<std::string>& args, int cores) {
  RenderCommand cmd;
  RenderOptions& o = cmd.options;
  o.jobs = std::max(1, cores);
  std::string output, outputDir;
  std::optional<EulerAngles> euler;
  std::optional<std::vector<int32_t>> miller;
  std::optional<CellOrientation> cell;
  bool lower = false, mirror = false, onlyFiles = false;

  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-" && !onlyFiles)
      throw Usage{
          "-: reading standard input is not supported; name the file (./- for a file "
          "called -)"};
    if (onlyFiles || arg.empty() || arg[0] != '-') {
      o.inputs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyFiles = true;
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      cmd.kind = RenderCommand::Kind::Help;
      return cmd;
    }
    if (arg == "--smooth") {
      o.compose.smooth = true;
      continue;
    }
    if (arg == "--lower") {
      lower = true;
      continue;
    }
    if (arg == "--mirror") {
      mirror = true;
      continue;
    }
    // A value: "--name value", "--name=value", "-x value" or "-xvalue".
    std::string name = arg, value;
    bool inlineValue = false;
    if (arg.rfind("--", 0) == 0) {
      const size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
        inlineValue = true;
      }
    } else if (arg.size() > 2) {
      name = arg.substr(0, 2);
      value = arg.substr(2);
      inlineValue = true;
    }
    const auto known = ValueOptions().find(name);
    if (known == ValueOptions().end()) throw Usage{"unknown option '" + arg + "'"};
    const std::string& option = known->second;
    if (!inlineValue) {
      if (i + 1 >= args.size()) throw Usage{option + " needs a value"};
      value = args[++i];
    }

    if (option == "--output") {
      if (value.empty()) throw Usage{"--output needs a path"};
      output = value;
    } else if (option == "--output-dir") {
      if (value.empty()) throw Usage{"--output-dir needs a folder"};
      outputDir = value;
    } else if (option == "--mode") {
      if (value == "cells")
        o.compose.mode = DisplayMode::Cells;
      else if (value == "shaded")
        o.compose.mode = DisplayMode::Shaded;
      else if (value == "contours")
        o.compose.mode = DisplayMode::Contours;
      else
        throw Usage{"--mode is cells, shaded or contours, not '" + value + "'"};
    } else if (option == "--levels") {
      o.compose.levels = WholeNumber(option, value, 5, 8);
    } else if (option == "--scale") {
      o.scale = WholeNumber(option, value, 1, 8);
    } else if (option == "--jobs") {
      o.jobs = WholeNumber(option, value, 1, kMaxJobs);
    } else if (option == "--euler") {
      const std::vector<double> v = Reals(option, value, 3);
      euler = EulerAngles{v[0], v[1], v[2]};
    } else if (option == "--miller") {
      const std::vector<std::string> parts = SplitCommas(value);
      std::vector<int32_t> v(parts.size());
      bool ok = parts.size() == 6;
      for (size_t k = 0; ok && k < parts.size(); ++k) ok = ParseNumber(parts[k], v[k]);
      if (!ok) throw Usage{"--miller needs six whole numbers H,K,L,U,V,W, not '" + value + "'"};
      miller = v;
    } else if (option == "--cell") {
      cell = Cell(value);
    }
  }

  // The poles.
  if (euler && miller) throw Usage{"--euler and --miller both give the orientation; use one"};
  if (miller) {
    EulerAngles whole;
    const int status = Miller_Orientation(miller->data(), whole);
    if (status == -1) throw Usage{"--miller: the plane (HKL) has length 0"};
    if (status == -2) throw Usage{"--miller: the direction [UVW] has length 0"};
    if (status == -3)
      cmd.warnings.push_back(
          "--miller: (HKL) and [UVW] are not perpendicular; the poles are drawn for the angles "
          "they convert to");
    euler = whole;
  }
  if (!euler && (cell || lower || mirror))
    throw Usage{std::string(cell    ? "--cell"
                            : lower ? "--lower"
                                    : "--mirror") +
                " needs an orientation (--euler or --miller)"};
  if (euler) {
    PoleSettings poles;
    if (cell) poles.cell = *cell;
    poles.cell.phi1 = euler->phi1;
    poles.cell.Phi = euler->Phi;
    poles.cell.phi2 = euler->phi2;
    poles.lowerHemisphere = lower;
    poles.mirror = mirror;
    o.compose.poles = poles;
  }
  if (o.inputs.empty() && !euler)
    throw Usage{"nothing to draw: give pole-figure files, an orientation, or both"};

  // The outputs.
  if (!output.empty() && !outputDir.empty()) throw Usage{"use either --output or --output-dir"};
  if (!output.empty() && o.inputs.size() > 1)
    throw Usage{"--output names one picture; use --output-dir for several files"};
  const fs::path dir = outputDir.empty() ? fs::path() : fs::path(outputDir);
  if (o.inputs.empty()) {
    o.outputs.push_back(!output.empty() ? output : (dir / "poles.png").string());
  } else {
    for (const std::string& input : o.inputs) {
      if (!output.empty()) {
        o.outputs.push_back(output);
        continue;
      }
      const fs::path stem = fs::path(input).stem();
      if (stem.empty() || stem == "." || stem == "..")
        throw Usage{"'" + input + "' names no file to take a picture name from"};
      o.outputs.push_back((dir / stem).concat(".png").string());
    }
  }
  std::set<fs::path> inputs, outputs;
  for (const std::string& input : o.inputs) inputs.insert(Identity(input));
  for (size_t k = 0; k < o.outputs.size(); ++k) {
    const fs::path out = Identity(o.outputs[k]);
    if (inputs.count(out)) throw Usage{"the picture '" + o.outputs[k] + "' would replace an input"};
    if (!outputs.insert(out).second)
      throw Usage{"two inputs would both be written to '" + o.outputs[k] + "'"};
  }
  o.jobs = std::min<int>(o.jobs, std::max<size_t>(1, o.inputs.size()));
  return cmd;
}

}  // namespace

RenderCommand Parse_Render_Args(const std::vector<std::string>& args, int cores) {
  try {
    return Parse(args, cores);
  } catch (const Usage& u) {
    RenderCommand cmd;
    cmd.kind = RenderCommand::Kind::UsageError;
    cmd.error = u.error;
    return cmd;
  }
}

std::string Render_Help() {
  return R"(Usage: pole-figures render [options] FILE...

Draws the {111}, {110} and {100} pole figures of each pole-figure file into a
680 x 220 PNG picture, exactly as the window shows them, without a display.

Output:
  -o, --output PATH      the picture of the one FILE (or of the poles alone)
  -d, --output-dir DIR   pictures of several files, each as DIR/<FILE without
                         extension>.png; DIR is created when missing
                         Without either, pictures go to the current folder
                         (poles.png when no FILE is given). A picture is
                         written under a temporary name and then renamed, so
                         an interrupted run leaves no half picture; an
                         existing picture is replaced.
  --scale K              each pixel becomes K x K pixels, K from 1 to 8
                         (default 1)

Measured figures:
  --mode MODE            cells, shaded or contours (default cells)
  --levels N             contour levels, 5 to 8 (default 5)
  --smooth               smooth the contour lines

Simulated poles, drawn over the figures as after "Przerysuj":
  --euler PHI1,PHI,PHI2  the orientation as Bunge Euler angles in degrees
  --miller H,K,L,U,V,W   the orientation as (hkl)[uvw], converted to whole
                         degrees as "<-- Euler" does; a zero (hkl) or [uvw] is
                         refused, a pair that is not perpendicular is drawn
                         with a warning
  --cell A,B,C,ALPHA,BETA,GAMMA
                         the unit cell as the window takes it: edge lengths
                         of up to 4 characters (such as 1 or 2.85), angles
                         in whole degrees from 1 to 90 (default
                         1,1,1,90,90,90)
  --lower                show the poles of the lower hemisphere as well
  --mirror               add the mirror images of every pole
  With no FILE and an orientation, the poles are drawn on empty frames.

Batch:
  -j, --jobs N           files rendered at once, 1 to 256 (default: the number
                         of cores)
                         With more than one file and stderr a terminal, one
                         line 'N/M files' shows the progress.

  -h, --help             this text

A file that cannot be opened, or from which no pole figure could be read, is
reported on stderr as 'FILE: reason' and gets no picture; the other files are
still drawn.

Exit status: 0 all pictures written; 1 a file failed; 2 a usage error (bad
option or number, --output with several files, an output equal to an input),
in which case nothing is written.
)";
}
