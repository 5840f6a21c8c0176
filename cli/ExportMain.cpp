/*
 * Turns a command line naming pole-figure files into one data file of figures in mrd. ExportMain
 * runs the steps in order: parse, check the output path, read the figures, scale or recalculate
 * them, format everything in memory, then write once. Parse settles every option before any figure
 * is read, so later steps can rely on a consistent command. The ODF is computed only when the
 * figures come from it or take their factors from it. Messages go to standard error, and the exit
 * status tells a usage error, a failure and a stop by signal apart.
 */
#include "cli/ExportMain.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/Arguments.h"
#include "cli/StopSignal.h"
#include "cli/TextOut.h"
#include "files/FileNames.h"
#include "files/PictureFile.h"
#include "formats/FigureWriters.h"
#include "formats/Layouts.h"
#include "formats/Resample.h"
#include "geometry/PlaneFamily.h"
#include "measured/Normalise.h"
#include "odf/Odf.h"
#include "odf/OdfFigures.h"

namespace {

// The placing, correction and --normalise options as every command reads them (the files always
// make one measurement), and the export's own.
struct ExportCommand : FigureOptions {
  enum class Kind { Run, Help };
  Kind kind = Kind::Run;
  std::vector<std::string> inputs;
  std::string output;
  bool text = false;          // .txt: text columns; else popLA's layout
  bool recalculated = false;  // the ODF's complete figures of the circles' families
  OdfOptions odf;
  // Kept apart from the values in odf, because a default given explicitly must still be refused
  // when no ODF will be computed.
  bool odfGiven = false;  // --resolution or --sample-symmetry
};

// Only A to Z change, whatever the locale, so ".EPF" becomes ".epf" and the bytes of a UTF-8 name
// pass through untouched.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Throws Usage at the first problem. Help returns at once, before the checks that need every
// option, so it works without inputs or an output; an error in an earlier argument is still
// reported first.
ExportCommand Parse(const std::vector<std::string>& args) {
  ExportCommand cmd;
  bool onlyFiles = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // After "--" every argument is a file, even "-" or one that looks like an option. An empty
    // argument also lands here, which keeps arg[0] from being tested on an empty string.
    if (onlyFiles || arg.empty() || arg[0] != '-') {
      cmd.inputs.push_back(arg);
      continue;
    }
    if (arg == "-")
      throw Usage{
          "-: reading standard input is not supported; name the file (./- for a file "
          "called -)"};
    if (arg == "--") {
      onlyFiles = true;
    } else if (arg == "-h" || arg == "--help") {
      cmd.kind = ExportCommand::Kind::Help;
      return cmd;
    } else if (arg == "--recalculated") {
      cmd.recalculated = true;
    } else if (arg == "--combine") {
      Parse_Figure_Option(arg, "", cmd);
    } else {
      // Both "--cell=V" and "--cell V" are taken. The split is at the first '=', so a value may
      // itself contain one; without any '=', substr(0, npos) is the whole argument.
      const size_t eq = arg.find('=');
      const std::string name = arg.substr(0, eq);
      const bool own = name == "-o" || name == "--output" || name == "--resolution" ||
                       name == "--sample-symmetry" || name == "--laue";
      // Tested before a value is sought, so a mistyped last option is called unknown rather than
      // said to need a value.
      if (!own && !Figure_Option_Takes_Value(name)) throw Usage{"unknown option '" + arg + "'"};
      std::string value;
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
      } else {
        if (i + 1 >= args.size()) throw Usage{name + " needs a value"};
        // The next argument is the value even when it begins with '-'. Advancing i here keeps the
        // loop from reading it again as a file or an option.
        value = args[++i];
      }
      if (name == "-o" || name == "--output") {
        cmd.output = value;
      } else if (name == "--resolution") {
        double r = 0;
        // Comparing doubles exactly works because these four values have exact binary forms; "5"
        // and "5.0" both pass.
        if (!Parse_Number(value, r) || (r != 2.5 && r != 5 && r != 7.5 && r != 10))
          throw Usage{"--resolution is 2.5, 5, 7.5 or 10 (degrees), not '" + value + "'"};
        cmd.odf.resolution = r;
        cmd.odfGiven = true;
      } else if (name == "--sample-symmetry") {
        if (value == "triclinic")
          cmd.odf.sample = SampleSymmetry::Triclinic;
        else if (value == "monoclinic")
          cmd.odf.sample = SampleSymmetry::Monoclinic;
        else if (value == "orthorhombic")
          cmd.odf.sample = SampleSymmetry::Orthorhombic;
        else
          throw Usage{"--sample-symmetry is triclinic, monoclinic or orthorhombic, not '" + value +
                      "'"};
        cmd.odfGiven = true;
      } else if (name == "--laue") {
        Parse_Laue_Option(value, cmd);
      } else {
        // The result can be ignored: any name reaching this branch was accepted by
        // Figure_Option_Takes_Value above.
        Parse_Figure_Option(name, value, cmd);
      }
    }
  }
  if (cmd.inputs.empty()) throw Usage{"no pole-figure file to export"};
  if (cmd.output.empty()) throw Usage{"-o OUT.epf or -o OUT.txt names the file to write"};
  // Only the last extension counts: "a.b.TXT" gives ".txt". A file called just ".epf" has no
  // extension by the library's rule and is refused.
  const std::string ext = Lower(std::filesystem::path(cmd.output).extension().string());
  if (ext != ".epf" && ext != ".txt")
    throw Usage{"-o " + cmd.output +
                ": the file's name ends in .epf (popLA's layout) or .txt (text columns)"};
  cmd.text = ext == ".txt";
  // Looks at the text given, not at cmd.normalise, whose default cannot be told from the same
  // choice made explicitly.
  if (cmd.recalculated && !cmd.normaliseGiven.empty())
    throw Usage{cmd.normaliseGiven + ": --recalculated writes the ODF's figures, in mrd already"};
  if (cmd.odfGiven && !cmd.recalculated && cmd.normalise != PFNormalise::Odf)
    throw Usage{
        "--resolution and --sample-symmetry are for the ODF of --recalculated or "
        "--normalise odf"};
  // Waits until the loop is over because the cell and the families may come in either order on the
  // command line.
  Finish_Figure_Options(cmd);
  // The correction files are read too, so naming one of them as the output must be refused like
  // naming a figure file. The word "auto" stands for no file and is left out.
  std::vector<std::string> read = cmd.inputs;
  for (const std::string* file : {&cmd.corrections.backgroundPath, &cmd.corrections.defocusPath})
    if (!file->empty() && *file != "auto") read.push_back(*file);
  Check_Outputs_Apart(read, {{"-o", cmd.output}});
  return cmd;
}

// The families --recalculated writes: the circles', or with --families auto the first three the
// figures hold.
CircleFamilies Recalculated_Families(const ExportCommand& cmd,
                                     const std::vector<RawFigure>& figures) {
  CircleFamilies families = cmd.placing.placing.families;
  if (!cmd.placing.familiesAuto) return families;
  const CrystalSymmetry system = CrystalSymmetry::Of(cmd.placing.placing.cell);
  std::vector<PlaneHkl> held;
  for (const RawFigure& f : figures) {
    const auto plane = Read_Plane_Label(f.label);
    // A label that cannot be read counts as known. That skips the figure, and the short circuit
    // below then never dereferences an empty plane.
    bool known = !plane;
    // Families are compared under the cell's symmetry, so a repeated family does not use up a
    // second of the three places.
    for (const PlaneHkl& h : held) known = known || Same_Family(h, *plane, system);
    if (!known && held.size() < 3) held.push_back(*plane);
  }
  // Places not filled keep their earlier family: with two families held, families[2] stays as the
  // placing set it.
  for (size_t k = 0; k < held.size(); ++k) families[k] = held[k];
  return families;
}

// The figures to write, in mrd: each measured figure on the grid a picture puts it on, divided as
// --normalise says; or the ODF's complete figures.
bool Export_Figures(const ExportCommand& cmd, const std::vector<RawFigure>& figures,
                    std::vector<ExportFigure>& out, std::string& error,
                    std::vector<std::string>& notes) {
  // Stays empty when no ODF is needed, which also leaves the taken list below with no entries.
  OdfResult odf;
  if (cmd.recalculated || cmd.normalise == PFNormalise::Odf) {
    OdfOptions options = cmd.odf;
    // Lets SIGINT or SIGTERM end the long computation. An interrupted run returns false with no
    // error text; ExportMain looks at the signal first and so never prints that empty reason.
    options.stop = &Stop_Signal();
    odf = Compute_Odf(figures, cmd.placing.placing.cell, options);
    if (odf.interrupted) return false;
    if (!odf.error.empty()) {
      error = odf.error;
      return false;
    }
    for (const std::string& n : odf.notes) notes.push_back(n);
  }
  if (cmd.recalculated) {
    // One figure for each circle's family, whether or not that family was measured, since the
    // values come from the ODF and not from a file.
    for (const PlaneHkl& f : Recalculated_Families(cmd, figures)) {
      ExportFigure e;
      e.figure = Recalculated_Figure(odf.odf, {f.h, f.k, f.l});
      e.figure.label = Plane_Text(f, cmd.placing.placing.cell);
      e.normalisation = "the ODF (recalculated, complete to 90°)";
      out.push_back(std::move(e));
    }
    return true;
  }
  // Marks the ODF figures whose factor is already used, so that two measured figures with the same
  // label each get their own.
  std::vector<bool> taken(odf.figures.size(), false);
  const UnitCell& cell = cmd.placing.placing.cell;
  for (const RawFigure& f : figures) {
    // The grid every front end draws it on: from the centre by the file's steps.
    PoleFigureStore one;
    if (!Store_Raw_Figure(one, 0, f, error)) {
      error = f.label + ": " + error;
      return false;
    }
    ExportFigure e;
    e.figure = Store_Slot_Figure(one, 0);
    // A hexagonal cell's figures are written in four indices, whatever their file wrote.
    if (const auto plane = Read_Plane_Label(f.label); plane && Uses_Four_Indices(cell))
      e.figure.label = Plane_Text(*plane, cell);
    e.normalisation = PF_Normalise_Name(cmd.normalise);
    e.corrected = f.corrected;
    // With "file" the values are mrd already and keep their size. For "odf" this factor is only
    // provisional and is replaced below.
    double factor = cmd.normalise == PFNormalise::File ? 1.0 : PF_Mrd_Factor(one, 0);
    if (cmd.normalise == PFNormalise::Odf) {
      // The ODF's figures come in the order given, less those it left out.
      factor = 0;
      // Matches on the file's own label, not on e.figure.label, which may have been rewritten in
      // four indices. With two figures labelled (111), the first takes entry 0 and the second,
      // finding that taken, goes on to entry 1. Entries without a positive factor are passed over.
      for (size_t k = 0; k < odf.figures.size() && factor == 0; ++k)
        if (!taken[k] && odf.figures[k].label == f.label && odf.figures[k].normalisation > 0) {
          taken[k] = true;
          factor = odf.figures[k].normalisation;
        }
      if (factor == 0) {
        notes.push_back(f.label + ": left out of the ODF, so without its factor; not written");
        continue;
      }
    }
    // Written as a negation so that NaN is refused along with zero and negative factors.
    if (!(factor > 0)) {
      notes.push_back(f.label + ": no intensity to normalise; not written");
      continue;
    }
    // With a factor of 0.02, for example, a stored intensity of 50 becomes 1 mrd.
    for (auto& ring : e.figure.values)
      for (double& v : ring) v *= factor;
    out.push_back(std::move(e));
  }
  return true;
}

}  // namespace

int ExportMain(int argc, char** argv) {
  std::vector<std::string> args;
  // Starts at 2 because argv[0] is the program and argv[1] the command's name.
  for (int i = 2; i < argc; ++i) args.emplace_back(argv[i]);
  ExportCommand cmd;
  try {
    cmd = Parse(args);
  } catch (const Usage& u) {
    std::fprintf(stderr, "pole-figures export: %s\nTry 'pole-figures export --help' for more.\n",
                 Shown_Name(u.error).c_str());
    return 2;
  }
  if (cmd.kind == ExportCommand::Kind::Help) {
    std::fputs(Export_Help().c_str(), stdout);
    return 0;
  }
  // A path that cannot take the file costs nothing: it is checked before the work.
  if (const std::string problem = Output_Path_Problem(cmd.output); !problem.empty()) {
    std::fprintf(stderr, "%s\n", Shown_Name(cmd.output + ": " + problem).c_str());
    return 1;
  }
  // Checked before reading, so an unsuitable file is refused before any figure is loaded or
  // corrected.
  if (cmd.normalise == PFNormalise::File) {
    if (const std::string problem = File_Normalisation_Problem(cmd.inputs); !problem.empty()) {
      std::fprintf(stderr, "%s\n", Shown_Name(problem).c_str());
      return 1;
    }
  }
  std::vector<RawFigure> figures;
  std::vector<std::string> notes, corrected;
  std::string error;
  if (!Read_Figures(cmd.inputs, cmd, figures, error, notes, corrected)) {
    std::fprintf(stderr, "%s\n", Shown_Name(error).c_str());
    return 1;
  }
  for (const std::string& line : corrected) std::fprintf(stderr, "%s\n", Shown_Name(line).c_str());
  std::vector<ExportFigure> out;
  const bool made = Export_Figures(cmd, figures, out, error, notes);
  // A stop leaves the output as it was.
  if (Stop_Signal().load() != 0) {
    std::fputs("interrupted: no output written\n", stderr);
    return Stopped_Status();
  }
  // Printed before the failure below, so when every figure was skipped the reasons stand above "no
  // figure to write".
  for (const std::string& note : notes)
    std::fprintf(stderr, "note: %s\n", Shown_Name(note).c_str());
  if (!made || out.empty()) {
    std::fprintf(stderr, "pole-figures export: %s\n",
                 made ? "no figure to write" : Shown_Name(error).c_str());
    return 1;
  }
  std::string bytes;
  // The text form cannot fail here; popLA's layout can refuse the figures, and then nothing has
  // been written yet.
  if (cmd.text) {
    bytes = Write_Text_Figures(out);
  } else if (!Write_Popla_Figures(out, bytes, error)) {
    std::fprintf(stderr, "%s\n", Shown_Name(cmd.output + ": " + error).c_str());
    return 1;
  }
  // The bytes are complete before the output is touched, so a formatting failure leaves an
  // existing file as it was.
  if (!Write_Picture_File(cmd.output, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                          error)) {
    std::fprintf(stderr, "%s\n", Shown_Name(cmd.output + ": " + error).c_str());
    return 1;
  }
  // Naming the first figure's normalisation speaks for all, since one run gives every figure the
  // same one; out is known not to be empty here.
  std::string labels;
  for (const ExportFigure& e : out) labels += (labels.empty() ? "" : ", ") + e.figure.label;
  std::fprintf(stderr, "%s\n",
               Shown_Name(cmd.output + ": " + labels + " (mrd, normalised by " +
                          out.front().normalisation + ")")
                   .c_str());
  return 0;
}

// The shared option texts are joined in from their own functions, so they read alike in each
// command that uses them. Cell_Help is wrapped in std::string because two plain character pointers
// cannot be added.
std::string Export_Help() {
  return R"(Usage: pole-figures export [options] FILE... -o OUT.epf|OUT.txt

Writes the pole figures of the files (one measurement), corrected and
normalised to multiples of a random distribution (mrd), or with --recalculated
the complete figures the ODF gives, as data other programs read:

  OUT.epf   popLA's fixed-column layout (popLA, LaboTex and MTEX read it, and
            so does this program): one block per figure, values mrd x 100,
            each figure on its own grid where the header can state its steps,
            else resampled onto 5 degrees; four-index labels without their
            parentheses (10-11)
  OUT.txt   text columns: for each figure a line '# (hkl) ...' naming its
            grid, normalisation and corrections, then one line 'alpha beta
            mrd' a value, tilt and azimuth in degrees (MTEX's generic loader,
            a spreadsheet)

Every figure whose family the placing finds is written, the families without
a circle included.

Options:
  -o, --output OUT       the file to write (.epf or .txt); replaced whole in
                         one step, never an input
  --recalculated         the ODF's figures (WIMV, the cell's Laue class) of the
                         circles' families ({111}, {110}, {100} unless
                         --families says otherwise), complete to 90 degrees
  --resolution R         the ODF's cells: 2.5, 5 (default), 7.5 or 10 degrees
  --sample-symmetry S    triclinic (default), monoclinic (a two-fold axis
                         along ND) or orthorhombic
  -h, --help             this text

)" + std::string(Cell_Help()) +
         Laue_Help() + Placing_Help() +
         "  --combine              accepted for every command's sake: the files always\n"
         "                         make one measurement\n\n" +
         Corrections_Help() + Normalise_Help() + R"(
Exit status: 0 written; 1 a file could not be read, no ODF could be computed
or the output could not be written; 2 a usage error; 128 + the signal (130,
143) when SIGINT or SIGTERM stopped it, with nothing written.
)";
}
