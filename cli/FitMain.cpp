/*
 * Runs the fit command: the arguments become a FitCommand, the inputs are grouped into
 * measurements, and each measurement is loaded, normalised, fitted and printed before the next
 * begins. One PoleFigureStore serves them in turn, and the fit takes its figures from that store,
 * so loading and normalising must come before it. A usage error is thrown as Usage and ends the
 * run before any measurement is loaded, while a failing measurement is reported and the loop goes
 * on. Fit_Table and Fit_Json only build strings; FitMain sends answers to stdout, notes and
 * reasons to stderr.
 */
#include "cli/FitMain.h"

#include <cstdio>
#include <vector>

#include "cli/Arguments.h"
#include "cli/TextOut.h"
#include "files/FileNames.h"

namespace {

// A file whose figures hold no intensity (all zero, or headers the reader cannot lay out).
constexpr const char* kNothingToFit = "no pole figure holds intensities to fit";

// The placing, correction, --combine and --normalise options as every command reads them, and
// the fit's own.
struct FitCommand : FigureOptions {
  enum class Kind { Run, Help, UsageError };
  Kind kind = Kind::Run;
  std::vector<std::string> inputs;
  CellOrientation fitCell;  // the cell searched: --cell, else the lattice's
  // An upper bound: the fit lists fewer when fewer orientations score high enough.
  int top = 3;
  bool json = false;
  std::string error;
};

// Reads the arguments once, left to right, and throws Usage at the first bad one. --help returns
// at once, so nothing after it is checked, but a bad option before it still throws.
FitCommand Parse(const std::vector<std::string>& args) {
  FitCommand cmd;
  bool onlyFiles = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty argument count as files, and after "--" everything does, so "--
    // -a.txt" names the file "-a.txt".
    if (onlyFiles || arg == "-" || arg.empty() || arg[0] != '-') {
      cmd.inputs.push_back(arg);
    } else if (arg == "--") {
      onlyFiles = true;
    } else if (arg == "-h" || arg == "--help") {
      cmd.kind = FitCommand::Kind::Help;
      return cmd;
    } else if (arg == "--json") {
      cmd.json = true;
    } else if (arg == "--combine") {
      // A switch without a value, so it is taken here, before the branch that would demand one.
      Parse_Figure_Option(arg, "", cmd);
    } else {
      // "--top N", "--top=N", and the same for the placing and correction options.
      const size_t eq = arg.find('=');
      // Without "=" eq is npos, and substr then gives the whole argument as the name.
      const std::string name = arg.substr(0, eq);
      // Tested before the value is looked for, so an unknown option at the end of the line is
      // called unknown and not said to lack a value.
      if (name != "--top" && name != "--laue" && !Figure_Option_Takes_Value(name))
        throw Usage{"unknown option '" + arg + "'"};
      std::string value;
      if (eq != std::string::npos) {
        // Cut at the first "=", so a value may hold further ones; "--top=" gives an empty value
        // and does not take the next argument.
        value = arg.substr(eq + 1);
      } else {
        if (i + 1 >= args.size()) throw Usage{name + " needs a value"};
        // The next argument is the value whatever it looks like: "--top -5" hands "-5" to
        // Parse_Whole, which has to keep it within 1 to 20.
        value = args[++i];
      }
      if (name == "--top")
        cmd.top = Parse_Whole(name, value, 1, 20);
      else if (name == "--laue")
        Parse_Laue_Option(value, cmd);
      else
        Parse_Figure_Option(name, value, cmd);
    }
  }
  if (cmd.inputs.empty()) throw Usage{"no pole-figure file to fit"};
  // Called once all options are known, and before the cell is read below, because the placing
  // depends on several of them together and they may come in any order.
  Finish_Figure_Options(cmd);
  const UnitCell& u = cmd.placing.placing.cell;
  // The cell given with --cell goes first; without it the six lattice values are copied from the
  // placing. The Laue class is not part of a CellOrientation and is added in FitMain.
  cmd.fitCell = cmd.cell ? *cmd.cell : CellOrientation{u.a, u.b, u.c, u.alpha, u.beta, u.gamma};
  return cmd;
}

std::string Triple(const MillerTriple& t) {
  return std::to_string(t.p) + " " + std::to_string(t.q) + " " + std::to_string(t.r);
}

// For the hexagonal cell's four indices; blanks keep signs and two-digit indices apart, as in "1 0
// -1 0".
std::string Quad(const std::array<int32_t, 4>& t) {
  return std::to_string(t[0]) + " " + std::to_string(t[1]) + " " + std::to_string(t[2]) + " " +
         std::to_string(t[3]);
}

std::string Json_Quad(const std::array<int32_t, 4>& t) {
  return "[" + std::to_string(t[0]) + "," + std::to_string(t[1]) + "," + std::to_string(t[2]) +
         "," + std::to_string(t[3]) + "]";
}

// The plane and direction a reader takes the orientation by, and how far they miss it: four
// indices in the hexagonal cell's own axes, three otherwise.
std::string Miller_Text(const FittedOrientation& o) {
  // Each notation has its own nearest small indices and so its own distance; the one that belongs
  // to the pair shown must be taken.
  const double miss = o.fourIndex ? o.hexMiss : o.millerMiss;
  const std::string pair = o.fourIndex ? "(" + Quad(o.hkil) + ")[" + Quad(o.uvtw) + "]"
                                       : "(" + Triple(o.hkl) + ")[" + Triple(o.uvw) + "]";
  // The test is on the unrounded angle: a miss of 0.9 is left out, one of 2.34 adds " (2.3°
  // apart)".
  return pair + (miss > 1.0 ? Format(" (%.1f° apart)", miss) : "");
}

std::string Joined(const std::vector<std::string>& labels) {
  std::string s;
  // The separator goes before every label but the first, so an empty list gives an empty string.
  for (size_t k = 0; k < labels.size(); ++k) s += (k ? ", " : "") + labels[k];
  return s;
}

std::string Json_Triple(const MillerTriple& t) {
  return "[" + std::to_string(t.p) + "," + std::to_string(t.q) + "," + std::to_string(t.r) + "]";
}

}  // namespace

// The braces fill UnitCell by position, so the order here must follow the order of its fields.
UnitCell Fit_Cell(const CellOrientation& cell, std::optional<LaueClass> laue) {
  return {cell.a, cell.b, cell.c, cell.alpha, cell.beta, cell.gamma, laue};
}

std::string No_Component_Text(double bestScore) {
  return "no clear texture component (best score " + Format("%.2f", bestScore) + ")";
}

// One of three answers, tested in this order: a free turn, no orientation good enough, or the
// table. The free turn comes first because angles must not be listed as found when the measured
// range leaves one of them open.
std::string Fit_Table(const std::string& file, const FitResult& fit) {
  std::string out = Shown_Name(file) + ": figures used " + Joined(fit.figuresUsed) + "\n";
  if (fit.free.kind != FreeTurn::None)
    return out + "the measured range cannot fix the orientation: " + Free_Turn_Text(fit.free) +
           "\n";
  if (fit.orientations.empty()) return out + No_Component_Text(fit.bestScore) + "\n";
  // The widths 4, 8, 7, 7, 32 and 6 and the two-blank gaps are repeated in the rows below; change
  // them in both places or the columns part.
  out += Right("rank", 4) + Right("φ1", 8) + Right("Φ", 7) + Right("φ2", 7) + "  " +
         Left(fit.hexagonal ? "(hkil)[uvtw]" : "(hkl)[uvw]", 32) + Right("score", 6) +
         "  component\n";
  for (size_t k = 0; k < fit.orientations.size(); ++k) {
    const FittedOrientation& o = fit.orientations[k];
    // The pair is the closest of small indices; how far it is from the angles when that shows.
    const std::string miller = Miller_Text(o);
    // Ranks count from 1. An orientation near no named component has a null component pointer, and
    // the column then shows "-".
    out += Right(std::to_string(k + 1), 4) + Right(Format("%.1f", o.angles.phi1), 8) +
           Right(Format("%.1f", o.angles.Phi), 7) + Right(Format("%.1f", o.angles.phi2), 7) + "  " +
           Left(miller, 32) + Right(Format("%.2f", o.score), 6) + "  " +
           (o.component ? std::string(o.component->name) + " " + o.component->miller + " (" +
                              Format("%.1f", o.componentDistance) + "°)"
                        : std::string("-")) +
           "\n";
  }
  return out;
}

// One object on one line, ended by a newline, so a script can read the output line by line. Unlike
// the table it keeps every key in each case: cannot_fix and free_turn stand beside whatever
// orientations the fit returned.
std::string Fit_Json(const std::string& file, const FitResult& fit) {
  std::string out = "{\"file\":" + Json_String(file) + ",\"figures\":[";
  for (size_t k = 0; k < fit.figuresUsed.size(); ++k)
    out += (k ? "," : "") + Json_String(fit.figuresUsed[k]);
  out += "],\"cubic\":" + std::string(fit.cubic ? "true" : "false") +
         ",\"hexagonal\":" + (fit.hexagonal ? "true" : "false") +
         ",\"best_score\":" + Format("%.3f", fit.bestScore) +
         ",\"cannot_fix\":" + (fit.free.kind != FreeTurn::None ? "true" : "false") +
         ",\"free_turn\":" +
         (fit.free.kind != FreeTurn::None ? Json_String(Free_Turn_Text(fit.free)) : "null") +
         ",\"orientations\":[";
  for (size_t k = 0; k < fit.orientations.size(); ++k) {
    const FittedOrientation& o = fit.orientations[k];
    // The std::string begins the chain because two character pointers cannot be joined with +.
    // Component and distance are null together when no named component is near.
    out +=
        std::string(k ? "," : "") + "{\"rank\":" + std::to_string(k + 1) +
        ",\"phi1\":" + Format("%.1f", o.angles.phi1) + ",\"Phi\":" + Format("%.1f", o.angles.Phi) +
        ",\"phi2\":" + Format("%.1f", o.angles.phi2) + ",\"whole\":[" + std::to_string(o.whole[0]) +
        "," + std::to_string(o.whole[1]) + "," + std::to_string(o.whole[2]) + "]," +
        (o.fourIndex ? "\"hkil\":" + Json_Quad(o.hkil) + ",\"uvtw\":" + Json_Quad(o.uvtw)
                     : "\"hkl\":" + Json_Triple(o.hkl) + ",\"uvw\":" + Json_Triple(o.uvw)) +
        ",\"miller_miss\":" + Format("%.1f", o.fourIndex ? o.hexMiss : o.millerMiss) +
        ",\"score\":" + Format("%.3f", o.score) +
        ",\"component\":" + (o.component ? Json_String(o.component->name) : "null") +
        ",\"distance\":" + (o.component ? Format("%.1f", o.componentDistance) : "null") + "}";
  }
  return out + "]}\n";
}

int FitMain(int argc, char** argv) {
  std::vector<std::string> args;
  // Starts at 2, after the program's name and the command word "fit".
  for (int i = 2; i < argc; ++i) args.emplace_back(argv[i]);
  FitCommand cmd;
  try {
    cmd = Parse(args);
  } catch (const Usage& u) {
    std::fprintf(stderr, "pole-figures fit: %s\nTry 'pole-figures fit --help' for more.\n",
                 Shown_Name(u.error).c_str());
    return 2;
  }
  if (cmd.kind == FitCommand::Kind::Help) {
    std::fputs(Fit_Help().c_str(), stdout);
    return 0;
  }
  FitOptions options;
  options.top = cmd.top;
  bool anyFailed = false, first = true;
  PoleFigureStore store;
  // Each file alone, or with --combine all of them as one measurement, fitted by one orientation.
  std::vector<std::vector<std::string>> measurements;
  if (cmd.combine)
    measurements.push_back(cmd.inputs);
  else
    for (const std::string& input : cmd.inputs) measurements.push_back({input});
  for (const std::vector<std::string>& inputs : measurements) {
    std::string input;
    // The joined names, such as "a.epf, b.epf", stand for the measurement in the table's heading,
    // the JSON's "file" and the messages.
    for (const std::string& name : inputs) input += (input.empty() ? "" : ", ") + name;
    std::vector<std::string> notes;
    PlacingArgs placing = cmd.placing;  // --families auto chooses for each file
    const FigureLoad loaded = Load_Placed(store, inputs, placing, cmd.corrections);
    std::string error = loaded.error;
    if (loaded.needsFamily) error += Needs_Family_Text(loaded);
    // Tested last because it replaces any reason set above, while needsFamily only adds to it. The
    // first two characters of the note made for an empty name are dropped, as the file and ": "
    // are put in front below.
    if (loaded.noCircle) error = PF_Load_Note_Text("", loaded.note).substr(2);
    if (!error.empty()) {
      // A file's own reason is named by the file; one of several files by that file.
      const std::string file = inputs.size() > 1 ? loaded.errorFile : input;
      if (!file.empty()) error = file + ": " + error;
    } else {
      // Notes are only gathered here and printed after the error test, so a measurement that fails
      // shows its reason alone.
      for (const std::string& line : loaded.corrected) notes.push_back(input + ": " + line);
      Normalise_Figures(store, inputs, cmd, error, notes);  // its reason names the files
    }
    if (!error.empty()) {
      std::fflush(stdout);  // the answers before it stay before it
      std::fprintf(stderr, "%s\n", Shown_Name(error).c_str());
      // Remembered for the exit status only; the remaining measurements are still answered.
      anyFailed = true;
      continue;
    }
    for (const std::string& line : notes) std::fprintf(stderr, "%s\n", Shown_Name(line).c_str());
    // The class comes from the placing's cell, since cmd.fitCell carries lengths and angles alone.
    const FitResult fit =
        Fit_Orientations(store, Fit_Cell(cmd.fitCell, cmd.placing.placing.cell.laue), options);
    // No usable figure counts as a failure. Usable figures without a clear component are an
    // answer, printed below, and leave the exit status at 0.
    if (fit.figuresUsed.empty()) {
      std::fflush(stdout);
      std::fprintf(stderr, "%s\n", Shown_Name(input + ": " + kNothingToFit).c_str());
      anyFailed = true;
      continue;
    }
    if (cmd.json) {
      std::fputs(Fit_Json(input, fit).c_str(), stdout);
    } else {
      // A blank line between two tables. As first changes only after an answer was printed, a
      // failed first file leaves no blank line at the top.
      if (!first) std::fputs("\n", stdout);
      std::fputs(Fit_Table(input, fit).c_str(), stdout);
    }
    first = false;
  }
  return anyFailed ? 1 : 0;
}

// The shared help pieces are joined in a fixed order: the text after Laue_Help and after
// Combine_Help continues their last entries, indented to the same column. The default 3 and the
// range 1 to 20 repeat FitCommand::top and the bounds in Parse, and must change with them.
std::string Fit_Help() {
  return R"(Usage: pole-figures fit [options] FILE...

Finds the crystal orientations that the measured pole figures of each file
show: the orientations whose {111}, {110} and {100} poles (as the window plots
them, upper hemisphere) sit on the strongest intensities. Every figure of the
file takes part in the circle of its family.

For each file, a table of up to N orientations, strongest first: the Bunge
Euler angles phi1, Phi, phi2 in degrees, the plane (hkl) and the direction
[uvw] in it of coprime indices up to 12 closest to those angles (with the
angle between the two when it is more than 1 degree; for a hexagonal cell
the four indices (hkil)[uvtw] in its own axes, x along a1 and z along c),
the score in multiples of a random texture (the mean normalised intensity at
the poles), and the nearest named texture component of cubic metals within
10 degrees (Cube, Goss, Brass, Copper, S, ...) with its distance. Orientations are at
least 15 degrees apart and score at least 1.5; a file whose best orientation
scores less says 'no clear texture component (best score S)'. Where the
poles inside the measured ranges cannot fix all three angles (fewer than two
of them that are not parallel, or a ridge of equal scores), the file says 'the
measured range cannot fix the orientation' and which turn is free, and names
no component.

Options:
  --top N                at most N orientations a file, 1 to 20 (default 3)
)" + std::string(Cell_Help()) +
         Laue_Help() +
         R"(                         Components are named for a cubic cell only.
  --json                 one line of JSON a file, for scripts: file, figures,
                         cubic, hexagonal, best_score, cannot_fix,
                         free_turn and orientations (rank, phi1, Phi, phi2,
                         whole, hkl and uvw, or hkil and uvtw for a
                         hexagonal cell, miller_miss, score, component,
                         distance)
  -h, --help             this text

A file that cannot be opened, from which no pole figure could be read, or whose
figures hold no intensity, is reported on stderr as 'FILE: reason'; the other
files are still answered.

)" + std::string(Placing_Help()) +
         Combine_Help() + "                         (one table for all of them)\n\n" +
         Corrections_Help() + Normalise_Help() +
         R"(
Exit status: 0 every file answered; 1 a file could not be read; 2 a usage
error.
)";
}
