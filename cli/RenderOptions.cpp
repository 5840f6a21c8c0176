/*
 * Turns the words after "render" into one checked set of options, a help request or a message
 * about wrong usage, before anything is drawn or created. A single pass over the words stores each
 * option's value; checks that involve several options wait until the pass is over, because options
 * may come in any order. A refusal is thrown as Usage from wherever it is found and becomes a
 * UsageError result at the public entry. The later steps build on each other: Miller indices
 * become Euler angles, the angles become poles, the picture's format settles the style and the
 * file extension, and the list of outputs limits the jobs.
 */
#include "cli/RenderOptions.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "cli/Arguments.h"
#include "publish/ColorMap.h"

namespace fs = std::filesystem;

namespace {

// Limits what --jobs accepts. The default comes from the core count instead, and both are cut to
// the number of pictures at the end of Parse.
constexpr int kMaxJobs = 256;

// The options that take a value, by every spelling.
const std::map<std::string, std::string>& ValueOptions() {
  // The mapped value is the long spelling, and the branches in Parse compare against that alone,
  // so a short form needs nothing but its row here. An option added to this table also needs its
  // branch in Parse: the chain of branches has no final else, and without one the option's value
  // would be swallowed without effect.
  static const std::map<std::string, std::string> names{{"-o", "--output"},
                                                        {"--output", "--output"},
                                                        {"-d", "--output-dir"},
                                                        {"--output-dir", "--output-dir"},
                                                        {"--mode", "--mode"},
                                                        {"--levels", "--levels"},
                                                        {"--euler", "--euler"},
                                                        {"--miller", "--miller"},
                                                        {"--scale", "--scale"},
                                                        {"-j", "--jobs"},
                                                        {"--jobs", "--jobs"},
                                                        {"--format", "--format"},
                                                        {"--style", "--style"},
                                                        {"--colormap", "--colormap"},
                                                        {"--title", "--title"},
                                                        {"--width", "--width"},
                                                        {"--dpi", "--dpi"},
                                                        {"--resolution", "--resolution"},
                                                        {"--sample-symmetry", "--sample-symmetry"},
                                                        {"--max-memory", "--max-memory"},
                                                        {"--columns", "--columns"},
                                                        {"--levels-at", "--levels-at"},
                                                        {"--range", "--range"},
                                                        {"--projection", "--projection"},
                                                        {"--axes", "--axes"},
                                                        {"--x-direction", "--x-direction"}};
  return names;
}

// Changes ASCII letters only and does not depend on the locale, so the bytes of a UTF-8 name pass
// through untouched.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Matches lower-case names exactly. A file extension is lower-cased before it gets here but the
// value of --format is not, so fig.SVG is accepted while "--format SVG" is refused. An empty name
// gives nullopt, which Parse uses for an output without an extension.
std::optional<PaperFormat> FormatNamed(const std::string& name) {
  if (name == "png") return PaperFormat::Png;
  if (name == "svg") return PaperFormat::Svg;
  if (name == "pdf") return PaperFormat::Pdf;
  return std::nullopt;
}

// Throws Usage at the first thing it refuses, so a partly filled cmd never leaves this function
// through an error. The loop only records what was given; conflicts, defaults and output names are
// settled after it.
RenderCommand Parse(const std::vector<std::string>& args, int cores) {
  RenderCommand cmd;
  RenderOptions& o = cmd.options;
  // The default until --jobs replaces it; a core count of 0 or less still gives one job.
  o.jobs = std::max(1, cores);
  std::string output, outputDir;
  std::optional<EulerAngles> euler;
  std::optional<std::vector<int32_t>> miller;
  // A reference and not a copy: o.cell can be filled while the loop runs, and the checks and the
  // poles after the loop have to see that value.
  const std::optional<CellOrientation>& cell = o.cell;
  // Kept apart from o until the loop is over, because the pole settings they belong to are built
  // only once an orientation or --fit is known.
  bool lower = false, mirror = false, onlyFiles = false;
  // The optionals keep "not given" apart from a value equal to the default. That is what lets
  // "--style window" be refused for an SVG while no --style at all is accepted, and "--scale 1" be
  // refused for a paper figure.
  std::optional<PaperFormat> format;
  std::optional<bool> paperStyle;
  std::optional<int> scale;
  std::vector<std::string> paperOnly;  // paper options given, to refuse with the window style
  std::vector<std::string> odfOnly;    // ODF options given, to refuse without an ODF

  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-" && !onlyFiles)
      throw Usage{
          "-: reading standard input is not supported; name the file (./- for a file "
          "called -)"};
    // An empty argument counts as a file name. Where a picture's name has to be taken from it, the
    // check of the stem further down refuses it.
    if (onlyFiles || arg.empty() || arg[0] != '-') {
      o.inputs.push_back(arg);
      continue;
    }
    // Everything after this is a file, so "-- -x.epf" reads a file whose name begins with a dash.
    if (arg == "--") {
      onlyFiles = true;
      continue;
    }
    // Returns at once: words after it are not looked at and the checks below the loop are skipped.
    // A wrong option standing before it has already thrown.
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
    if (arg == "--fit") {
      o.fit = true;
      continue;
    }
    // Both flags can be set by the time the loop ends; the conflict is refused afterwards.
    if (arg == "--recalculated" || arg == "--difference") {
      (arg == "--recalculated" ? o.recalculated : o.difference) = true;
      // "--difference abs": its size alone, as the window's grey shows it.
      if (arg == "--difference" && i + 1 < args.size() && args[i + 1] == "abs") {
        // The next word is consumed only when it is exactly "abs"; anything else stays for the
        // next turn of the loop as an option or a file. A file called abs directly after
        // --difference therefore has to be written ./abs.
        o.differenceSize = true;
        ++i;
      }
      continue;
    }
    if (arg == "--difference=abs") {
      o.difference = o.differenceSize = true;
      continue;
    }
    if (arg == "--reverse" || arg == "--pole-labels" || arg == "--no-scale" || arg == "--raw" ||
        arg == "--label-levels") {
      // These switches are stored straight away although the style is not known yet. The spelling
      // is kept in paperOnly so that, if the picture turns out to be in the window style, the
      // refusal can name the option.
      if (arg == "--reverse") o.paperSettings.reverse = true;
      if (arg == "--pole-labels") o.paperSettings.poleLabels = true;
      if (arg == "--no-scale") o.paperSettings.scale = false;
      if (arg == "--raw") o.paperSettings.raw = true;
      if (arg == "--label-levels") o.paperSettings.labelLevels = true;
      paperOnly.push_back(arg);
      continue;
    }
    // A value: "--name value", "--name=value", "-x value" or "-xvalue".
    std::string name = arg, value;
    // Tells "--title=" (an empty value) from "--title" (the value is the next argument). Testing
    // value.empty() instead would make the first form swallow the following word.
    bool inlineValue = false;
    if (arg.rfind("--", 0) == 0) {
      // Splits at the first equals sign, so the value may contain more of them: "--title=a=b"
      // gives the title "a=b".
      const size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
        inlineValue = true;
      }
    } else if (arg.size() > 2) {
      // A short option is one dash and one letter, and the rest is its value: "-j4" becomes "-j"
      // and "4". Several short options cannot be joined in one word.
      name = arg.substr(0, 2);
      value = arg.substr(2);
      inlineValue = true;
    }
    if (name == "--laue") {
      if (!inlineValue) {
        if (i + 1 >= args.size()) throw Usage{name + " needs a value"};
        value = args[++i];
      }
      Parse_Laue_Option(value, o);
      continue;
    }
    // The placing, correction, --combine and --normalise options, as every command reads them.
    if (Figure_Option_Takes_Value(name) || (arg == "--combine")) {
      // --combine also enters this block but takes no value: it has to leave the next argument
      // alone, and value stays empty for it.
      if (Figure_Option_Takes_Value(name) && !inlineValue) {
        if (i + 1 >= args.size()) throw Usage{name + " needs a value"};
        value = args[++i];
      }
      Parse_Figure_Option(name, value, o);
      continue;
    }
    const auto known = ValueOptions().find(name);
    // Quotes the whole argument, including any value joined to it, so the user sees what was typed
    // and not the shortened name.
    if (known == ValueOptions().end()) throw Usage{"unknown option '" + arg + "'"};
    // The long spelling, whichever was typed: "-o" at the end of the line is reported as "--output
    // needs a value". The reference stays valid because the table is static and not changed after
    // it is built.
    const std::string& option = known->second;
    if (!inlineValue) {
      if (i + 1 >= args.size()) throw Usage{option + " needs a value"};
      // The next argument is taken whatever it begins with, so that a negative value such as
      // "--range -2,2" reaches its parser. For the same reason "--title --raw" makes a title of
      // the second word.
      value = args[++i];
    }

    if (option == "--output") {
      // An empty output means "not given" in every check after the loop, so an empty path must not
      // get that far. The same holds for the folder below.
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
      o.compose.levels = Parse_Whole(option, value, 5, 8);
    } else if (option == "--scale" && (value == "shared" || value == "each")) {
      // --scale has two meanings, told apart by its value: a word belongs to the paper style, a
      // number to the window style. This branch must stand before the numeric one, which would
      // refuse the words. The word is recorded with the option so that a refusal names the meaning
      // the user chose.
      o.paperSettings.scaleEach = value == "each";
      paperOnly.push_back("--scale " + value);
    } else if (option == "--scale") {
      int k = 0;
      if (!Parse_Number(value, k) || k < 1 || k > 8)
        throw Usage{
            "--scale needs a whole number from 1 to 8 (window style) or shared or each "
            "(paper style), not '" +
            value + "'"};
      // The local copy remembers that a number was given at all; o.scale alone could not show it
      // once it holds the default value.
      scale = o.scale = k;
    } else if (option == "--columns") {
      o.paperSettings.columns = Parse_Whole(option, value, 1, static_cast<int>(kMaxFamilies));
      paperOnly.push_back(option);
    } else if (option == "--levels-at") {
      const std::vector<std::string> parts = Split_Commas(value);
      std::vector<double> levels;
      for (const std::string& part : parts) {
        double v = 0;
        // Infinity and NaN are refused here because the levels are sorted below: NaN compares
        // false with everything and would break the ordering that std::sort requires.
        if (!Parse_Number(part, v) || !std::isfinite(v))
          throw Usage{
              "--levels-at needs contour levels in mrd separated by commas, such as "
              "1,2,4,8, not '" +
              value + "'"};
        levels.push_back(v);
      }
      // Counts the levels as typed, before repeats are dropped, so 21 values are refused even when
      // some are equal.
      if (levels.size() > 20) throw Usage{"--levels-at takes at most 20 levels"};
      // std::unique removes only equal neighbours, so the sort has to come first: 4,1,2,2 becomes
      // 1,2,2,4 and then 1,2,4.
      std::sort(levels.begin(), levels.end());
      levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
      o.paperSettings.levelsAt = levels;
      paperOnly.push_back(option);
    } else if (option == "--range") {
      const std::vector<double> v = Parse_Reals(option, value, 2);
      // Written as "not below" so that equal ends are refused and so is NaN, for which every
      // comparison is false.
      if (!(v[0] < v[1]))
        throw Usage{"--range needs MIN,MAX in mrd with MIN below MAX, not '" + value + "'"};
      o.paperSettings.rangeMin = v[0];
      o.paperSettings.rangeMax = v[1];
      paperOnly.push_back(option);
    } else if (option == "--projection") {
      if (value == "stereographic")
        o.compose.projection = Projection::Stereographic;
      else if (value == "equal-area")
        o.compose.projection = Projection::EqualArea;
      else
        throw Usage{"--projection is stereographic or equal-area, not '" + value + "'"};
    } else if (option == "--axes") {
      const std::vector<std::string> parts = Split_Commas(value);
      const bool ok =
          (parts.size() == 2 || parts.size() == 3) &&
          std::none_of(parts.begin(), parts.end(), [](const std::string& p) { return p.empty(); });
      if (!ok)
        throw Usage{
            "--axes needs the names of the first and second sample axes, and optionally "
            "the normal, such as RD,TD or RD,TD,ND, not '" +
            value + "'"};
      o.paperSettings.axes[0] = parts[0];
      o.paperSettings.axes[1] = parts[1];
      // The normal: ND of a sheet's RD and TD, Z of X and Y, else named by the user or "normal".
      const std::string a = Lower(parts[0]), b = Lower(parts[1]);
      // Only the comparison ignores case; the names themselves are stored as typed. "td,RD" gives
      // td, RD and ND, "X,Y" gives X, Y and Z, and a mixed pair such as "X,TD" gives "normal". A
      // third name given by the user wins over all of these.
      o.paperSettings.axes[2] = parts.size() == 3                                      ? parts[2]
                                : (a == "rd" && b == "td") || (a == "td" && b == "rd") ? "ND"
                                : (a == "x" && b == "y") || (a == "y" && b == "x")     ? "Z"
                                                                                       : "normal";
      paperOnly.push_back(option);
    } else if (option == "--x-direction") {
      if (value == "south")
        o.paperSettings.xDirection = SampleDirection::South;
      else if (value == "north")
        o.paperSettings.xDirection = SampleDirection::North;
      else if (value == "east")
        o.paperSettings.xDirection = SampleDirection::East;
      else if (value == "west")
        o.paperSettings.xDirection = SampleDirection::West;
      else
        throw Usage{"--x-direction is south, north, east or west, not '" + value + "'"};
      paperOnly.push_back(option);
    } else if (option == "--format") {
      // Only noted here. Whether it agrees with the extension of --output can be checked once both
      // are known.
      format = FormatNamed(value);
      if (!format) throw Usage{"--format is png, svg or pdf, not '" + value + "'"};
    } else if (option == "--style") {
      if (value != "window" && value != "paper")
        throw Usage{"--style is window or paper, not '" + value + "'"};
      paperStyle = value == "paper";
    } else if (option == "--colormap") {
      const auto& names = Color_Map_Names();
      if (std::find(names.begin(), names.end(), value) == names.end()) {
        // The separator goes before each name but the first, and is " or " before the last: three
        // names a, b, c read "a, b or c".
        std::string list;
        for (size_t k = 0; k < names.size(); ++k)
          list += (k == 0 ? "" : k + 1 == names.size() ? " or " : ", ") + names[k];
        throw Usage{"--colormap is " + list + ", not '" + value + "'"};
      }
      o.paperSettings.colorMap = value;
      paperOnly.push_back(option);
    } else if (option == "--title") {
      o.paperSettings.title = value;
      paperOnly.push_back(option);
    } else if (option == "--width") {
      double mm = 0;
      // The range is tested for being met and then negated, so NaN, which meets neither bound, is
      // refused as well.
      if (!Parse_Number(value, mm) || !(mm >= 40 && mm <= 1000))
        throw Usage{"--width needs a width in millimetres from 40 to 1000, not '" + value + "'"};
      o.paperSettings.widthMm = mm;
      paperOnly.push_back(option);
    } else if (option == "--dpi") {
      o.paperSettings.dpi = Parse_Whole(option, value, 50, 1200);
      paperOnly.push_back(option);
    } else if (option == "--jobs") {
      o.jobs = Parse_Whole(option, value, 1, kMaxJobs);
    } else if (option == "--euler") {
      euler = Parse_Euler(option, value);
    } else if (option == "--miller") {
      const std::vector<std::string> parts = Split_Commas(value);
      std::vector<int32_t> v(parts.size());
      // The count is checked before any number is read; the loop then stops at the first part that
      // is not a whole number. Miller_Orientation later gets a bare pointer, so these six values
      // are what it relies on.
      bool ok = parts.size() == 6;
      for (size_t k = 0; ok && k < parts.size(); ++k) ok = Parse_Number(parts[k], v[k]);
      if (!ok) throw Usage{"--miller needs six whole numbers H,K,L,U,V,W, not '" + value + "'"};
      // Converted only after the loop, so that --euler together with --miller is reported as a
      // conflict whichever came first.
      miller = v;
    } else if (option == "--resolution") {
      double r = 0;
      // Comparing doubles exactly is sound here because 2.5, 5, 7.5 and 10 are all exact in
      // binary. NaN differs from each of them and is refused.
      if (!Parse_Number(value, r) || (r != 2.5 && r != 5 && r != 7.5 && r != 10))
        throw Usage{"--resolution is 2.5, 5, 7.5 or 10 (degrees), not '" + value + "'"};
      o.odf.resolution = r;
      odfOnly.push_back(option);
    } else if (option == "--sample-symmetry") {
      if (value == "triclinic")
        o.odf.sample = SampleSymmetry::Triclinic;
      else if (value == "orthorhombic")
        o.odf.sample = SampleSymmetry::Orthorhombic;
      else
        throw Usage{"--sample-symmetry is triclinic or orthorhombic, not '" + value + "'"};
      odfOnly.push_back(option);
    } else if (option == "--max-memory") {
      // From 16 MB to 1048576 MB for the whole run. Replace_By_Odf divides it among the pictures
      // drawn at once: 1024 with four jobs and at least four pictures leaves 256 MB for each.
      o.odf.maxMemoryMb = Parse_Whole(option, value, 16, 1 << 20);
      odfOnly.push_back(option);
    }
  }

  if (o.recalculated && o.difference)
    throw Usage{"--recalculated and --difference draw different figures; use one"};
  if ((o.recalculated || o.difference) && o.inputs.empty())
    throw Usage{std::string(o.recalculated ? "--recalculated" : "--difference") +
                " needs pole-figure files to compute the ODF from"};
  if (!odfOnly.empty() && !o.recalculated && !o.difference)
    throw Usage{odfOnly.front() + " is for the ODF of --recalculated or --difference"};

  // The poles.
  if (euler && miller) throw Usage{"--euler and --miller both give the orientation; use one"};
  if (miller) {
    EulerAngles whole;
    // -1 and -2 mean there is no orientation to draw and end the parse. With -3 the angles are
    // still used, and the warning travels in cmd for RenderMain to print before it starts drawing.
    const int status = Miller_Orientation(miller->data(), whole);
    if (status == -1) throw Usage{"--miller: the plane (HKL) has length 0"};
    if (status == -2) throw Usage{"--miller: the direction [UVW] has length 0"};
    if (status == -3)
      cmd.warnings.push_back(
          "--miller: (HKL) and [UVW] are not perpendicular; the poles are drawn for the angles "
          "they convert to");
    // From here on Miller indices are simply Euler angles, so the checks below that test euler
    // cover both options.
    euler = whole;
  }
  if (o.fit && euler)
    throw Usage{"--fit finds the orientation; give no --euler or --miller with it"};
  if (o.fit && o.inputs.empty()) throw Usage{"--fit needs pole-figure files to fit"};
  // The cell places the figures by family too, so it needs no orientation when files are given.
  if (!euler && !o.fit && ((cell && o.inputs.empty()) || lower || mirror))
    throw Usage{std::string(cell    ? "--cell"
                            : lower ? "--lower"
                                    : "--mirror") +
                " needs an orientation (--euler, --miller or --fit)"};
  // Has to run before the poles are built, since they read the cell and the families from
  // o.placing. It gets kMaxFamilies because the style is not settled yet; the window style's limit
  // of three is checked further down.
  Finish_Figure_Options(o, kMaxFamilies);
  // With --fit the poles are set up here without angles. Fit_Poles returns at once when it finds
  // no pole settings; otherwise it writes the fitted angles into them, or drops them when the fit
  // finds no orientation.
  if (euler || o.fit) {
    PoleSettings poles;
    if (cell) poles.cell = *cell;
    // Without --cell, the lattice of --material or --lattice is the cell of the poles.
    if (!cell) {
      const UnitCell& u = o.placing.placing.cell;
      poles.cell.a = u.a, poles.cell.b = u.b, poles.cell.c = u.c;
      poles.cell.alpha = u.alpha, poles.cell.beta = u.beta, poles.cell.gamma = u.gamma;
    }
    // A starting value: for a window-style picture with files, Render_One replaces these with the
    // families its circles hold after loading.
    poles.families = o.placing.placing.families;
    if (euler) {
      poles.cell.phi1 = euler->phi1;
      poles.cell.Phi = euler->Phi;
      poles.cell.phi2 = euler->phi2;
    }
    poles.lowerHemisphere = lower;
    poles.mirror = mirror;
    o.compose.poles = poles;
  }
  // --fit without files was refused above, so an orientation given by the user is the only thing
  // left that could be drawn without them.
  if (o.inputs.empty() && !euler)
    throw Usage{"nothing to draw: give pole-figure files, an orientation, or both"};

  // The kind of picture: from the output's name, else --format; SVG and PDF are paper figures.
  if (!output.empty()) {
    const std::string ext = Lower(fs::path(output).extension().string());
    // The leading dot is cut off before the lookup: "fig.SVG" gives ".svg", then "svg". Without
    // the test for an empty extension, substr(1) would throw out_of_range for a name such as "fig"
    // or "-". An extension that names no format, as in "fig.v2", gives nullopt and leaves the
    // choice to --format or the PNG default.
    const std::optional<PaperFormat> named = FormatNamed(ext.empty() ? ext : ext.substr(1));
    if (named && format && *named != *format)
      throw Usage{"--format does not match the extension of '" + output + "'"};
    // Reached only when --format was absent or agrees, so the extension never overrides a
    // different wish silently.
    if (named) format = named;
  }
  o.format = format.value_or(PaperFormat::Png);
  if (o.format != PaperFormat::Png) {
    // True only when "--style window" was given: an empty optional does not compare equal to
    // false. Testing !paperStyle instead would also refuse every SVG and PDF for which no style
    // was named.
    if (paperStyle == false) throw Usage{"SVG and PDF pictures are always in the paper style"};
    o.paper = true;
  } else {
    o.paper = paperStyle.value_or(false);
  }
  // The style is final only now, so this is the first point where the collected paper options can
  // be judged. The first one given is named.
  if (!o.paper && !paperOnly.empty())
    throw Usage{paperOnly.front() + " is for the paper style (--style paper, or an SVG or PDF)"};
  if (o.paper && scale) throw Usage{"--scale is for the window style; a paper PNG takes --dpi"};
  // Checked here and not where the list is read, because -o and --format can still turn the
  // picture into a paper figure.
  if (!o.paper && o.placing.familyList.size() > 3)
    throw Usage{"--families: the window style shows three circles; " +
                std::to_string(o.placing.familyList.size()) +
                " families are for the paper style (--style paper, or an SVG or PDF)"};
  if (o.paper) {
    // DifferenceSize has to be tested before Difference, since "--difference abs" sets both flags.
    o.paperSettings.kind = o.recalculated                     ? PaperKind::Recalculated
                           : o.difference && o.differenceSize ? PaperKind::DifferenceSize
                           : o.difference                     ? PaperKind::Difference
                                                              : PaperKind::Measured;
  }
  const std::string extension = o.format == PaperFormat::Svg   ? ".svg"
                                : o.format == PaperFormat::Pdf ? ".pdf"
                                                               : ".png";

  // The outputs.
  if (!output.empty() && !outputDir.empty()) throw Usage{"use either --output or --output-dir"};
  if (o.combine && o.inputs.empty()) throw Usage{"--combine needs the files to combine"};
  // Past this check, a given --output stands for exactly one picture: that of one file, of
  // combined files or of the poles alone.
  if (!output.empty() && o.inputs.size() > 1 && !o.combine)
    throw Usage{"--output names one picture; use --output-dir for several files"};
  // Passed to the filesystem queries so that they report failure instead of throwing.
  // Parse_Render_Args catches only Usage, and a filesystem_error would pass through it. A query
  // that fails returns false and so counts as "not a folder".
  std::error_code ec;
  // The trailing slash is tested as well because a folder that does not exist yet is not found by
  // is_directory.
  if (!output.empty() && output != "-" && (output.back() == '/' || fs::is_directory(output, ec)))
    throw Usage{output + " is a folder; use -d " + output + " for a folder of pictures"};
  // A folder that is missing is accepted: RenderMain creates it before the first picture is drawn.
  if (!outputDir.empty() && fs::exists(outputDir, ec) && !fs::is_directory(outputDir, ec)) {
    // status follows symbolic links, so the message describes what the link leads to and not the
    // link.
    const fs::file_type type = fs::status(outputDir, ec).type();
    const char* kind = type == fs::file_type::regular     ? "a file"
                       : type == fs::file_type::fifo      ? "a named pipe (FIFO)"
                       : type == fs::file_type::character ? "a character device"
                       : type == fs::file_type::block     ? "a block device"
                       : type == fs::file_type::socket    ? "a socket"
                                                          : "something else";
    throw Usage{"-d " + outputDir + ": is " + kind + ", not a folder"};
  }
  // Joining an empty path with a name leaves the name as it is, which puts the pictures into the
  // current folder when no --output-dir is given.
  const fs::path dir = outputDir.empty() ? fs::path() : fs::path(outputDir);
  if (o.inputs.empty()) {
    o.outputs.push_back(!output.empty() ? output : (dir / ("poles" + extension)).string());
  } else {
    // Combined files make one picture, named after the first.
    const size_t pictures = o.combine ? 1 : o.inputs.size();
    // Keeps outputs[k] in step with inputs[k]; RenderMain pairs them by index when the files are
    // not combined.
    for (size_t k = 0; k < pictures; ++k) {
      const std::string& input = o.inputs[k];
      if (!output.empty()) {
        o.outputs.push_back(output);
        continue;
      }
      const fs::path stem = fs::path(input).stem();
      // A path ending in a slash has an empty stem, and "." and ".." are their own stems; with an
      // extension added these would make hidden or misleading names.
      if (stem.empty() || stem == "." || stem == "..")
        throw Usage{"'" + input + "' names no file to take a picture name from"};
      // The extension is appended, not replaced: "scan.1.epf" has the stem "scan.1" and becomes
      // "scan.1.png". replace_extension would take ".1" for an extension and give "scan.png", so
      // scan.1 and scan.2 would collide.
      o.outputs.push_back((dir / stem).concat(extension).string());
    }
  }
  std::set<std::string> inputs, outputs;
  for (const std::string& input : o.inputs) inputs.insert(File_Key(input));
  // The correction files are read too, so no picture may replace them either. "auto" is a keyword
  // and not a path, and is left out.
  for (const std::string* file : {&o.corrections.backgroundPath, &o.corrections.defocusPath})
    if (!file->empty() && *file != "auto") inputs.insert(File_Key(*file));
  for (size_t k = 0; k < o.outputs.size(); ++k) {
    if (o.outputs[k] == "-") continue;  // standard output
    const std::string out = File_Key(o.outputs[k]);
    // Compares keys from File_Key for both sides, so inputs and outputs have to go through the
    // same function.
    if (inputs.count(out)) throw Usage{"the picture '" + o.outputs[k] + "' would replace an input"};
    // insert reports whether the key was new. "a/x.epf" and "b/x.epf" with one output folder both
    // lead to x.png, and without this the later job would replace the picture of the earlier one.
    if (!outputs.insert(out).second)
      throw Usage{"two inputs would both be written to '" + o.outputs[k] + "'"};
  }
  // At least one output exists here. With 16 cores and 3 files this gives 3 jobs, and a single
  // picture gives 1, for which Replace_By_Odf does not hold the ODF to one thread.
  o.jobs = std::min<int>(o.jobs, std::max<size_t>(1, o.outputs.size()));
  return cmd;
}

}  // namespace

// Builds a fresh command for the error, so no half-read options reach the caller. Other
// exceptions, such as running out of memory, are not caught here.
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

// The text is joined from raw literals and the help shared with other commands. The first shared
// piece is wrapped in std::string because two character pointers cannot be added. Inside a
// literal, a closing bracket directly followed by a double quote would end it. Limits in the text,
// such as 1 to 256 for --jobs, are written out by hand and have to be changed together with the
// checks in Parse.
std::string Render_Help() {
  return R"(Usage: pole-figures render [options] FILE...

Draws the {111}, {110} and {100} pole figures of each pole-figure file into a
680 x 220 PNG picture, exactly as the window shows them, without a display, or
into a figure for a paper as SVG, PDF or a print PNG with any number of
figures.

Output:
  -o, --output PATH      the picture of the one FILE (or of the poles alone);
                         - writes it to standard output (a pipe or a file,
                         not a terminal)
  -d, --output-dir DIR   pictures of several files, each as DIR/<FILE without
                         extension>.png (or .svg, .pdf with --format); DIR is
                         created when missing
                         Without either, pictures go to the current folder
                         (poles.png when no FILE is given). An existing
                         picture (a regular file, also through a link) is
                         replaced whole in one step; a folder, device, pipe
                         or socket is never replaced. An interrupted run
                         leaves no half picture and no temporary file.
  --scale K              each pixel becomes K x K pixels, K from 1 to 8
                         (default 1; window style only, which always shows
                         three circles)
  --format png|svg|pdf   the kind of picture when -o does not name it by its
                         extension (.png, .svg, .pdf), and for -d; default png

Paper figures (SVG and PDF always; PNG with --style paper):
  --style window|paper   a PNG as the window shows it (default) or as a figure
                         for print: true circles, labels, sample axes, a
                         colour scale, vector cells and contour lines
                         A paper figure shows the circles that hold a figure
                         (the three circles for poles alone), or those of
                         --families: 1 to 12 families, auto for every family
                         the files hold, in file order.
  --columns K            K figures a row (default: all in one row, wrapped
                         only where the circles would be too small to read)
  --levels-at L1,L2,...  contour levels in mrd, the same for every figure, and
                         the colour bar's ticks (default: 1, 2, 4, 8, ... mrd
                         below the largest value for a strong texture, evenly
                         spaced steps for a weak one; printed once, "levels
                         (mrd): 1 2 4 8")
  --range MIN,MAX        the colour scale from MIN to MAX mrd; values beyond
                         take its end colours and the bar says ">= MAX"
  --scale shared|each    one colour scale and one set of levels for every
                         figure (default), or each figure its own bar and
                         levels, and the legend says so
  --label-levels         each contour line's level written on it
  --axes NAME1,NAME2[,NAME3]
                         the names of the first and second sample axes and of
                         the normal at the centre (default X,Y,Z; RD,TD gives
                         ND)
  --x-direction DIR      where the first sample axis points: south (default,
                         as in the window), north, east or west; data and
                         poles turn with it
  --colormap NAME        grey (default, the window's scale), viridis, magma
                         or cividis
  --reverse              the colour map end for end
  --title TEXT           a title above the figures
  --pole-labels          the (hkl) of every simulated pole beside it
  --no-scale             no colour bar and no minimum and maximum
  --raw                  the file's own values, labelled "intensity", each
                         figure on its own colour scale (default: mrd, each
                         figure divided by its area-weighted mean, on one
                         scale)
  --width MM             width of the figure in millimetres, 40 to 1000
                         (default 170, a journal's two-column width)
  --dpi N                resolution of a paper PNG, and of the shading's image
                         in SVG and PDF, 50 to 1200 (default 300)
  Families of a hexagonal cell are written with four indices, {0002} or
  {10-10} with a bar over each negative index.

Projection (paper figures and window-style PNGs):
  --projection P         stereographic (default) or equal-area (Schmidt,
                         r = R sqrt(2) sin(alpha/2)), for cells, shading,
                         contours, poles and the measured range alike; the
                         paper figure's legend names it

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
)" + std::string(Cell_Help()) +
         Laue_Help() +
         R"(  --fit                  the orientation each file's figures show best, as
                         'pole-figures fit' finds it (with --cell when given);
                         a file with no clear texture component is drawn
                         without poles, with a note on stderr
  --lower                show the poles of the lower hemisphere as well
  --mirror               add the mirror images of every pole
  With no FILE and an orientation, the poles are drawn on empty frames.

Files of other layouts (LaboTex EPF and PPF, XRDML, X'Pert text and binary,
Bruker UXD and GADDS, Rigaku ASC and RAS, Seifert) are recognised by their
content.
)" + std::string(Placing_Help()) +
         R"(  --combine              all FILEs make one picture (instrument software writes
                         one figure per file); two files for one circle is an
                         error. The picture is named after the first FILE.

)" + std::string(Corrections_Help()) +
         Normalise_Help() +
         R"(
The orientation distribution (see 'pole-figures odf --help'):
  --recalculated         draw the figures of the circles' families of the ODF
                         computed from every figure of the file(s), complete
                         to 90 degrees, in mrd, in place of the measured ones;
                         a paper figure says "recalculated from the ODF" and
                         gives each figure's RP
  --difference [abs]     draw measured - recalculated (mrd) inside the
                         measured range: where the ODF does not explain the
                         measurement. A paper figure shows it signed, on a
                         blue-white-red scale centred on 0 mrd; abs, and the
                         window style, show its size |measured - recalculated|
  --resolution R         the ODF's cells: 2.5, 5 (default), 7.5 or 10 degrees
  --sample-symmetry S    triclinic (default) or orthorhombic
  --max-memory MB        refuse an ODF that would need more memory than this,
                         shared by the jobs that run at once (default 1024)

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
in which case nothing is written. On SIGINT, SIGTERM or SIGHUP the pictures
being written are finished, no other is started, 'interrupted: N of M
pictures written' is printed and the status is 130, 143 or 129.
)";
}
