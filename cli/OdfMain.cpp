/*
 * Runs the odf command: Parse makes an OdfCommand of the arguments, then OdfMain checks sections,
 * fibres and output paths, reads the files as one measurement, computes a single ODF and derives
 * an OdfAnswer from it. Odf_Table and Odf_Json render that same result and answer, one for people
 * and one for scripts. The cheap checks stand before the long computation, and output files are
 * written only after the ODF and its tables are complete. Stop_Signal ties the phases together:
 * the computation is given it to watch, and OdfMain asks it again before the outputs.
 */
#include "cli/OdfMain.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "cli/Arguments.h"
#include "cli/OdfPaperOut.h"
#include "cli/StopSignal.h"
#include "cli/TextOut.h"
#include "files/FileNames.h"
#include "files/PictureFile.h"
#include "formats/FigureFile.h"
#include "formats/Layouts.h"
#include "geometry/Materials.h"
#include "odf/OdfGridText.h"
#include "publish/OdfSections.h"
#include "texture/Components.h"

namespace {

// The placing, correction and --combine options as every command reads them (the files always
// make one measurement), and the ODF's own.
struct OdfCommand : FigureOptions {
  enum class Kind { Run, Help };
  Kind kind = Kind::Run;
  std::vector<std::string> inputs;
  OdfOptions options;
  // Orientations given with --component, in the order of the command line; repeats add up and do
  // not replace.
  std::vector<EulerAngles> user;
  std::vector<std::string> fibres;  // "0001:ND", read once the cell is known
  bool json = false;
  // Half-width in degrees of the volume round each component, kept between kOdfWithinMin and
  // kOdfWithinMax by Parse.
  double within = kOdfWithin;
  std::optional<CubicFibres> structure;  // --structure, else from --material
  // An empty path means that the output was not asked for; OdfMain tests for it before each check
  // and each write.
  std::string sectionsFile, fibresFile, exportFile, ipfFile;
  OdfSectionsRequest sections;  // which sections, levels, columns, width, components
  bool sectionsGiven = false;   // --sections, else the default ones within the ODF's range
};

// One bad part refuses the whole list, and the message quotes the full text. Infinite and NaN
// values are refused here because later tests of the form "l <= 0" would let them through.
std::vector<double> Parse_List(const std::string& option, const std::string& text) {
  std::vector<double> out;
  for (const std::string& part : Split_Commas(text)) {
    double v;
    if (!Parse_Number(part, v) || !std::isfinite(v))
      throw Usage{option + " takes numbers separated by commas, not '" + text + "'"};
    out.push_back(v);
  }
  if (out.empty()) throw Usage{option + " needs at least one number"};
  return out;
}

// --sections: angles, or runs FROM:TO:STEP ("0:90:5", nineteen sections), at most
// OdfMaxSections in all; each from 0 to 360 (the ODF's own range is checked against it).
std::vector<double> Parse_Sections(const std::string& text) {
  // Single angles and runs may be mixed, as in "0,45:90:15", which gives 0, 45, 60, 75 and 90. The
  // order given is kept and duplicates stay.
  std::vector<double> out;
  for (const std::string& part : Split_Commas(text)) {
    const size_t colon = part.find(':');
    if (colon == std::string::npos) {
      // The part holds no comma any more, so Parse_List gives one value here; it is used for its
      // checks and its message.
      for (double v : Parse_List("--sections", part)) out.push_back(v);
    } else {
      const std::string rest = part.substr(colon + 1);
      const size_t second = rest.find(':');
      double from = 0, to = 0, step = 0;
      // The test for the second colon must come first: for "0:90" second is npos, second + 1 wraps
      // to 0, and "90" would be read both as the end and as the step. The negated comparisons also
      // refuse NaN, for which every comparison is false.
      if (second == std::string::npos || !Parse_Number(part.substr(0, colon), from) ||
          !Parse_Number(rest.substr(0, second), to) ||
          !Parse_Number(rest.substr(second + 1), step) || !(step > 0) || !(to >= from))
        throw Usage{"--sections takes angles and runs FROM:TO:STEP such as 0:90:5, not '" + part +
                    "'"};
      // Each angle is computed from k and not by adding the step repeatedly, so rounding errors do
      // not build up. The 1e-9 keeps the end of the run: in 0:0.3:0.1 the last value is 3 * 0.1,
      // which in doubles lies just above 0.3. For 0:90:5 k runs from 0 to 18.
      for (int k = 0; from + k * step <= to + 1e-9; ++k) {
        out.push_back(from + k * step);
        // Leaves the run at the first value too many, so a tiny step such as 0.000001 cannot fill
        // the memory before the check below throws.
        if (out.size() > OdfMaxSections) break;
      }
    }
    if (out.size() > OdfMaxSections)
      throw Usage{"--sections: at most " + std::to_string(OdfMaxSections) +
                  " sections fit one figure (0 to 90 by 2.5)"};
  }
  for (double s : out)
    if (!(s >= 0 && s <= 360)) throw Usage{"--sections are angles from 0 to 360 degrees"};
  return out;
}

// Reads the arguments in one pass, then makes the checks that need all of them: the inputs, the
// cell with its class, the structure, and the outputs against the files read. Throws Usage at the
// first fault.
OdfCommand Parse(const std::vector<std::string>& args) {
  OdfCommand cmd;
  bool onlyFiles = false;
  // The options with a value that this command handles itself; those shared with other commands
  // are known to Figure_Option_Takes_Value. A new one needs an entry here and a branch in the
  // chain below.
  static const std::vector<std::string> valued{"--resolution", "--sample-symmetry", "--component",
                                               "-o",           "--output",          "--sections",
                                               "--levels-at",  "--fibres",          "--export",
                                               "--laue",       "--fibre",           "--ipf",
                                               "--columns",    "--sections-of",     "--width",
                                               "--within",     "--structure",       "--max-memory"};
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Files may stand between options. "-" and an empty argument are files too, and so is
    // everything after "--".
    if (onlyFiles || arg == "-" || arg.empty() || arg[0] != '-') {
      cmd.inputs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      onlyFiles = true;
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      cmd.kind = OdfCommand::Kind::Help;
      // Returns before the checks after the loop, so --help works without any file named.
      return cmd;
    }
    if (arg == "--json") {
      cmd.json = true;
      continue;
    }
    if (arg == "--combine") {
      Parse_Figure_Option(arg, "", cmd);
      continue;
    }
    if (arg == "--no-components") {
      cmd.sections.components = false;
      continue;
    }
    const size_t eq = arg.find('=');
    // With no "=" in the argument eq is npos and the name is the whole of it.
    const std::string name = arg.substr(0, eq);
    if (std::find(valued.begin(), valued.end(), name) == valued.end() &&
        !Figure_Option_Takes_Value(name))
      throw Usage{"unknown option '" + arg + "'"};
    std::string value;
    if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else {
      if (i + 1 >= args.size()) throw Usage{name + " needs a value"};
      // Taken whatever it begins with, so a value such as "-30,45,0" is not mistaken for an
      // option; the option's own reader judges it.
      value = args[++i];
    }
    // The empty branch is meant: true says that the shared reader has taken the option and stored
    // it in cmd. Names it does not take go on down the chain.
    if (Parse_Figure_Option(name, value, cmd)) {
    } else if (name == "--resolution") {
      double r = 0;
      // Comparing doubles for equality is exact here, since 2.5, 5, 7.5 and 10 have exact binary
      // forms; "5.0" is therefore accepted as well as "5".
      if (!Parse_Number(value, r) || (r != 2.5 && r != 5 && r != 7.5 && r != 10))
        throw Usage{"--resolution is 2.5, 5, 7.5 or 10 (degrees), not '" + value + "'"};
      cmd.options.resolution = r;
    } else if (name == "--max-memory") {
      // From 16 MB to 1 << 20 = 1048576 MB, which is one terabyte.
      cmd.options.maxMemoryMb = Parse_Whole(name, value, 16, 1 << 20);
    } else if (name == "--sample-symmetry") {
      if (value == "triclinic")
        cmd.options.sample = SampleSymmetry::Triclinic;
      else if (value == "monoclinic")
        cmd.options.sample = SampleSymmetry::Monoclinic;
      else if (value == "orthorhombic")
        cmd.options.sample = SampleSymmetry::Orthorhombic;
      else
        throw Usage{"--sample-symmetry is triclinic, monoclinic or orthorhombic, not '" + value +
                    "'"};
    } else if (name == "--laue") {
      Parse_Laue_Option(value, cmd);
    } else if (name == "--fibre") {
      // Kept as text: the direction can be read only against the cell, which options later on the
      // line may still change.
      cmd.fibres.push_back(value);
    } else if (name == "--ipf") {
      cmd.ipfFile = value;
    } else if (name == "--component") {
      cmd.user.push_back(Parse_Euler(name, value));
    } else if (name == "-o" || name == "--output") {
      cmd.sectionsFile = value;
    } else if (name == "--sections") {
      // A second --sections replaces the first, unlike --fibre and --component, which add. The
      // flag tells OdfMain to refuse angles out of range, where it would quietly drop default
      // ones.
      cmd.sections.values = Parse_Sections(value);
      cmd.sectionsGiven = true;
    } else if (name == "--sections-of") {
      if (value != "phi1" && value != "phi2")
        throw Usage{"--sections-of is phi1 or phi2, not '" + value + "'"};
      cmd.sections.ofPhi1 = value == "phi1";
    } else if (name == "--columns") {
      cmd.sections.columns = Parse_Whole(name, value, 1, static_cast<int>(OdfMaxSections));
    } else if (name == "--width") {
      double mm = 0;
      // Written as a negated range so that NaN is refused too; "width < 40 || width > 1000" would
      // be false for it and let it pass.
      if (!Parse_Number(value, mm) || !(mm >= 40 && mm <= 1000))
        throw Usage{"--width needs a width in millimetres from 40 to 1000, not '" + value + "'"};
      cmd.sections.widthMm = mm;
    } else if (name == "--levels-at") {
      cmd.sections.levels = Parse_List(name, value);
      // Zero and negative levels are refused; the default levels 1, 2, 4, 8 rise by doubling and
      // have no zero either.
      for (double l : cmd.sections.levels)
        if (l <= 0) throw Usage{"--levels-at takes levels above 0 (mrd)"};
    } else if (name == "--within") {
      double deg = 0;
      // The limits in the message are formatted from the same constants as the test, so the two
      // cannot disagree.
      if (!Parse_Number(value, deg) || !(deg >= kOdfWithinMin && deg <= kOdfWithinMax))
        throw Usage{"--within is an angle in degrees from " + Format("%g", kOdfWithinMin) + " to " +
                    Format("%g", kOdfWithinMax) + ", not '" + value + "'"};
      cmd.within = deg;
    } else if (name == "--structure") {
      if (value == "fcc")
        cmd.structure = CubicFibres::Fcc;
      else if (value == "bcc")
        cmd.structure = CubicFibres::Bcc;
      else
        throw Usage{"--structure is fcc or bcc, not '" + value + "'"};
    } else if (name == "--fibres") {
      cmd.fibresFile = value;
    } else {
      // Only --export is left of the valued list. A name added there without a branch of its own
      // would end here and be taken as the export path.
      cmd.exportFile = value;
    }
  }
  if (cmd.inputs.empty()) throw Usage{"no pole-figure file"};
  // The ODF finds each figure's normalisation itself.
  if (!cmd.normaliseGiven.empty())
    throw Usage{cmd.normaliseGiven + ": the ODF solves each figure's normalisation itself"};
  // The class, checked against the cell's lattice, goes with the cell into the placing: it decides
  // which figures are one family.
  Finish_Figure_Options(cmd);
  // The fibres of a cubic metal are named by its structure, given or the material's.
  const bool cubic = Crystal_System_Of(cmd.placing.placing.cell) == CrystalSystem::Cubic;
  // Can be tested only after Finish_Figure_Options, when the cell is settled; --structure may
  // stand before the option that gives the cell.
  if (cmd.structure && !cubic)
    throw Usage{std::string("--structure names the fibres of a cubic metal, not of a ") +
                Crystal_System_Name(Crystal_System_Of(cmd.placing.placing.cell)) + " cell"};
  // An explicit --structure wins over the material's. A material of another structure, or none at
  // all, leaves the field empty, and OdfMain then passes CubicFibres::Unnamed.
  if (const Material* m = cmd.placing.placing.material; !cmd.structure && cubic && m) {
    if (m->structure == Structure::Fcc) cmd.structure = CubicFibres::Fcc;
    if (m->structure == Structure::Bcc) cmd.structure = CubicFibres::Bcc;
  }
  // The background and defocus files are read as well, so they join the inputs in the list that
  // the output paths are compared with. "auto" is a keyword there and not a path.
  std::vector<std::string> read = cmd.inputs;
  for (const std::string* file : {&cmd.corrections.backgroundPath, &cmd.corrections.defocusPath})
    if (!file->empty() && *file != "auto") read.push_back(*file);
  // Each output goes in with its option's name beside it; paths not asked for are passed as empty
  // strings.
  Check_Outputs_Apart(read, {{"-o", cmd.sectionsFile},
                             {"--fibres", cmd.fibresFile},
                             {"--export", cmd.exportFile},
                             {"--ipf", cmd.ipfFile}});
  return cmd;
}

// A direction as texture papers write it: "<111>", "<10-10>", with blanks between indices above 9.
std::string Direction_Text(const std::vector<int>& idx) {
  // One index of two digits sets blanks between all of them: 1, 1, 12 gives "<1 1 12>", where
  // "<1112>" could be read in several ways. The indices 1, 0, -1, 0 stay "<10-10>".
  const bool wide = std::any_of(idx.begin(), idx.end(), [](int x) { return std::abs(x) > 9; });
  std::string s = "<";
  for (size_t i = 0; i < idx.size(); ++i) s += (wide && i ? " " : "") + std::to_string(idx[i]);
  return s + ">";
}

// A number for JSON: never NaN or infinite (0 stands in, though none is expected).
std::string Json_Number(const char* format, double v) {
  // printf would write "nan" or "inf", which JSON has no form for, and one such value would make
  // the whole line unreadable to a script.
  return Format(format, std::isfinite(v) ? v : 0.0);
}

}  // namespace

// Builds the whole report as one string and prints nothing. The order is fixed: figures,
// corrections and notes, the ODF and its errors, warnings, the maximum, the component table, then
// the inverse pole figures.
std::string Odf_Table(const OdfResult& r, const OdfAnswer& answer) {
  std::string out = "figures used:";
  for (const OdfFigureUsed& f : r.figures)
    out +=
        " " + f.label + " (to " + Format("%g", f.maxTilt) + "°, RP " + Format("%.1f", f.rp) + " %)";
  out += "\n";
  for (const std::string& line : answer.corrected) out += "corrected: " + line + "\n";
  for (const std::string& note : r.notes) out += "note: " + note + "\n";
  const CrystalSymmetry& crystal = r.odf.grid.Crystal();
  out += "ODF: " + std::string(Crystal_System_Name(crystal.Lattice())) + " crystal " +
         crystal.Name() + ", " + Sample_Symmetry_Name(r.odf.grid.Sample()) + " sample, " +
         Format("%g", r.odf.grid.Resolution()) + "° cells, WIMV, " + std::to_string(r.iterations) +
         " iterations (" + r.stopReason + ")\n";
  out += "mean RP = " + Format("%.1f", r.meanRp) + " % (random ODF " + Format("%.1f", r.randomRp) +
         " %)\n";
  // The first warning is that of cells too coarse when there is one.
  for (size_t k = 0; k < r.warnings.size(); ++k)
    out += "warning: " + r.warnings[k] +
           (k == 0 && r.coarseCells && r.odf.grid.Resolution() > 2.5 ? " (--resolution 2.5)" : "") +
           "\n";
  out += "texture index J = " + Format("%.2f", r.textureIndex) + "\n";
  out += "maximum f = " + Format("%.2f", r.maxF) + " mrd at φ1 = " + Format("%.1f", r.maxAt.phi1) +
         "°, Φ = " + Format("%.1f", r.maxAt.Phi) + "°, φ2 = " + Format("%.1f", r.maxAt.phi2) +
         "°\n";
  out += "volume within " + Format("%g", answer.within) + "°:\n";
  out += Left("component", 30) + Left("{hkl}<uvw>", 19) + Right("φ1", 6) + Right("Φ", 6) +
         Right("φ2", 6) + Right("fraction", 10) + "\n";
  for (const OdfComponentRow& c : answer.components) {
    // A fibre is a line of orientations and has no single set of angles, so its three columns show
    // "-", in the same width of 6 as an angle.
    auto angle = [&](double v) { return Right(c.fibre ? "-" : Format("%.1f", v), 6); };
    // The fraction is kept from 0 to 1 and shown in per cent: 0.1234 becomes "12.3 %". The widths
    // 30, 19, 6, 6, 6 and 10 repeat those of the heading above.
    out += Left(c.name, 30) + Left(c.miller.empty() ? "-" : c.miller, 19) + angle(c.at.phi1) +
           angle(c.at.Phi) + angle(c.at.phi2) + Right(Format("%.1f %%", 100 * c.fraction), 10) +
           "\n";
  }
  if (!answer.ipf.empty()) out += "inverse pole figures:\n";
  for (const InversePoleFigure& p : answer.ipf) {
    // The maximum's direction is turned into indices of the ODF's own cell, so that the indices
    // match the lattice the figures were solved for.
    out += "  " + p.axis + ": maximum " + Format("%.2f", p.max) + " mrd at " +
           Direction_Text(Direction_Indices(p.maxAt, r.odf.cell)) + ", minimum " +
           Format("%.2f", p.min) + " mrd\n";
  }
  return out;
}

// Writes one object on one line. Numbers held as doubles go through Json_Number and free text
// through Json_String, which keeps the line valid whatever a label or note contains. The values
// are those of Odf_Table, mostly with more decimals.
std::string Odf_Json(const OdfResult& r, const OdfAnswer& answer) {
  const std::vector<OdfComponentRow>& components = answer.components;
  const std::vector<std::string>& corrected = answer.corrected;
  const std::vector<InversePoleFigure>& ipf = answer.ipf;
  std::string out = "{\"figures\":[";
  for (size_t k = 0; k < r.figures.size(); ++k)
    out += (k ? "," : "") + Json_String(r.figures[k].label);
  out += "],\"rp\":{";
  // An object keyed by the figure's label, so a script looks up the error of one figure by name;
  // the order is that of "figures".
  for (size_t k = 0; k < r.figures.size(); ++k)
    out += (k ? "," : "") + Json_String(r.figures[k].label) + ":" +
           Json_Number("%.2f", r.figures[k].rp);
  out += "},\"notes\":[";
  for (size_t k = 0; k < r.notes.size(); ++k) out += (k ? "," : "") + Json_String(r.notes[k]);
  out += "],\"corrected\":[";
  for (size_t k = 0; k < corrected.size(); ++k) out += (k ? "," : "") + Json_String(corrected[k]);
  out += "],\"warnings\":[";
  for (size_t k = 0; k < r.warnings.size(); ++k) out += (k ? "," : "") + Json_String(r.warnings[k]);
  out += "],\"crystal_symmetry\":" + Json_String(r.odf.grid.Crystal().Name()) +
         ",\"sample_symmetry\":" + Json_String(Sample_Symmetry_Name(r.odf.grid.Sample())) +
         ",\"resolution\":" + Json_Number("%g", r.odf.grid.Resolution()) +
         ",\"iterations\":" + std::to_string(r.iterations) +
         ",\"stop\":" + Json_String(r.stopReason) +
         ",\"mean_rp\":" + Json_Number("%.2f", r.meanRp) +
         ",\"random_rp\":" + Json_Number("%.2f", r.randomRp) +
         ",\"texture_index\":" + Json_Number("%.3f", r.textureIndex) +
         ",\"max\":{\"f\":" + Json_Number("%.3f", r.maxF) +
         ",\"phi1\":" + Json_Number("%.1f", r.maxAt.phi1) +
         ",\"Phi\":" + Json_Number("%.1f", r.maxAt.Phi) +
         ",\"phi2\":" + Json_Number("%.1f", r.maxAt.phi2) +
         "},\"within\":" + Json_Number("%g", answer.within) + ",\"components\":[";
  for (size_t k = 0; k < components.size(); ++k) {
    const OdfComponentRow& c = components[k];
    out += std::string(k ? "," : "") + "{\"name\":" + Json_String(c.name);
    // The key is left out when a component has no indices, where the table shows "-".
    if (!c.miller.empty()) out += ",\"miller\":" + Json_String(c.miller);
    // A row has either "fibre":true or the three angles, not both, so a reader must look for
    // "fibre" before it asks for phi1.
    if (c.fibre)
      out += ",\"fibre\":true";
    else
      out += ",\"phi1\":" + Json_Number("%.1f", c.at.phi1) +
             ",\"Phi\":" + Json_Number("%.1f", c.at.Phi) +
             ",\"phi2\":" + Json_Number("%.1f", c.at.phi2);
    // A fraction from 0 to 1, not the per cent of the table: 0.1234 here is "12.3 %" there.
    out += ",\"fraction\":" + Json_Number("%.4f", c.fraction) + "}";
  }
  // One key a fibre: a fibre asked for that is also a named one is given once.
  std::vector<const FibreProfile*> keyed;
  // Keeps the first profile of each name, as a repeated key in a JSON object would leave it to the
  // parser which one counts. The pointers go into answer.fibres, which is const here and outlives
  // them.
  for (const FibreProfile& f : answer.fibres)
    if (std::none_of(keyed.begin(), keyed.end(),
                     [&](const FibreProfile* k) { return k->name == f.name; }))
      keyed.push_back(&f);
  out += "],\"fibres\":{";
  for (size_t k = 0; k < keyed.size(); ++k) {
    const FibreProfile& f = *keyed[k];
    out += (k ? "," : "") + Json_String(f.name) + ":[";
    // Each point is a pair, the angle along the fibre first and f second.
    for (size_t p = 0; p < f.points.size(); ++p)
      out += std::string(p ? "," : "") + "[" + Json_Number("%g", f.points[p].first) + "," +
             Json_Number("%.3f", f.points[p].second) + "]";
    out += "]";
  }
  // What each fibre is: its title and definition, the angle across, and whose convention.
  out += "},\"structure\":";
  out += answer.structure == CubicFibres::Fcc   ? "\"fcc\""
         : answer.structure == CubicFibres::Bcc ? "\"bcc\""
                                                : "null";
  out += ",\"fibre_lines\":{";
  for (size_t k = 0; k < keyed.size(); ++k) {
    const FibreProfile& f = *keyed[k];
    // Cuts a unit in brackets from the axis title: "φ1 (°)" becomes "φ1". Without " (" find gives
    // npos and the title stays whole.
    std::string across = f.axis.substr(0, f.axis.find(" ("));
    out += (k ? "," : "") + Json_String(f.name) + ":{\"title\":" + Json_String(f.title) +
           ",\"definition\":" + Json_String(f.definition) + ",\"across\":" + Json_String(across) +
           "}";
  }
  out += "}";
  // The key is absent when there are no inverse pole figures; a reader must not count on it.
  if (!ipf.empty()) {
    out += ",\"ipf\":{";
    for (size_t k = 0; k < ipf.size(); ++k) {
      const InversePoleFigure& p = ipf[k];
      std::string at;
      // The indices are written as a JSON array and not as "<uvw>" text, so three or four of them
      // need no further parsing.
      for (int i : Direction_Indices(p.maxAt, r.odf.cell))
        at += (at.empty() ? "" : ",") + std::to_string(i);
      out += (k ? "," : "") + Json_String(p.axis) + ":{\"max\":" + Json_Number("%.3f", p.max) +
             ",\"max_at\":[" + at + "],\"min\":" + Json_Number("%.3f", p.min) + "}";
    }
    out += "}";
  }
  return out + "}\n";
}

// Goes through the phases in a fixed order: parse, check, read, compute, derive the tables, write
// the files, print the answer. A usage error returns 2, a file, path or computation that fails
// returns 1, and a stop returns Stopped_Status().
int OdfMain(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 2; i < argc; ++i) args.emplace_back(argv[i]);
  OdfCommand cmd;
  try {
    cmd = Parse(args);
  } catch (const Usage& u) {
    std::fprintf(stderr, "pole-figures odf: %s\nTry 'pole-figures odf --help' for more.\n",
                 Shown_Name(u.error).c_str());
    return 2;
  }
  if (cmd.kind == OdfCommand::Kind::Help) {
    std::fputs(Odf_Help().c_str(), stdout);
    return 0;
  }
  const UnitCell& cell = cmd.placing.placing.cell;
  // The sections' angle runs over the range the ODF's grid gives it, which the crystal's and the
  // sample's symmetry decide: the default sections are those within it, the sections asked for
  // must lie in it.
  {
    // This grid serves only to learn the range of the angles. It is made from the same resolution,
    // sample symmetry and crystal symmetry as the computation is given, so the sections are
    // checked against the range the ODF will have.
    const OrientationGrid grid(cmd.options.resolution, cmd.options.sample,
                               CrystalSymmetry::Of(cell));
    const double most = cmd.sections.ofPhi1 ? Odf_Ranges(grid).phi1 : Odf_Ranges(grid).phi2;
    std::vector<double>& values = cmd.sections.values;
    // Default sections beyond the range are dropped. With the defaults 0, 45 and 65, a range up to
    // 90 keeps all three and one up to 60 keeps 0 and 45.
    if (!cmd.sectionsGiven) {
      values.erase(std::remove_if(values.begin(), values.end(),
                                  [most](double s) { return s > most + 1e-9; }),
                   values.end());
      // At least two sections are wanted: a range up to 30 keeps only 0 of the defaults, and 0 and
      // 15 are then used.
      if (values.size() < 2) values = {0, most / 2};
    }
    // The defaults have passed the filter above, so this refuses only angles that were asked for.
    // The tolerance is the one Parse_Sections allows at the end of a run.
    for (double s : values)
      if (s < 0 || s > most + 1e-9) {
        std::fprintf(stderr,
                     "pole-figures odf: --sections are %s values from 0 to %g\nTry 'pole-figures "
                     "odf --help' for more.\n",
                     cmd.sections.ofPhi1 ? "phi1" : "phi2", most);
        return 2;
      }
  }
  std::vector<FibreAxis> fibreAxes;
  for (const std::string& text : cmd.fibres) {
    std::string error;
    // Read here because the indices need the final cell. An empty result comes with its reason in
    // error and is a usage error, found before any pole figure is read.
    const std::optional<FibreAxis> f = Read_Fibre(text, cell, error);
    if (!f) {
      std::fprintf(stderr,
                   "pole-figures odf: --fibre %s: %s\nTry 'pole-figures odf --help' for more.\n",
                   Shown_Name(text).c_str(), error.c_str());
      return 2;
    }
    fibreAxes.push_back(*f);
  }
  // A mistyped output costs nothing: every path is checked before the work.
  for (const std::string* path :
       {&cmd.sectionsFile, &cmd.fibresFile, &cmd.exportFile, &cmd.ipfFile}) {
    if (path->empty()) continue;
    std::string problem = Output_Path_Problem(*path);
    PaperFormat format;
    // The format is looked up only to learn whether the name's ending is a known one; the value
    // itself is dropped. The export is plain text and is left out of this test.
    if (problem.empty() && path != &cmd.exportFile) Paper_Format_Of(*path, format, problem);
    if (!problem.empty()) {
      std::fprintf(stderr, "%s\n", Shown_Name(*path + ": " + problem).c_str());
      // An output that cannot be written returns 1 and not 2, as the command line itself was well
      // formed.
      return 1;
    }
  }
  // Every figure of the files, placed as a picture places them: by its (hkl), checked against its
  // 2-theta, or by its 2-theta indexed against the lattice given.
  std::vector<RawFigure> figures;
  // Both are filled by Read_Figures. Notes go to stderr below, while the corrected lines are kept
  // for the table and the JSON.
  std::vector<std::string> notes, corrected;  // corrected: "FILE: (111): background from file"
  std::string error;
  // One file that fails ends the command, because all files together make the one measurement; the
  // notes gathered so far are not printed then.
  if (!Read_Figures(cmd.inputs, cmd, figures, error, notes, corrected)) {
    std::fprintf(stderr, "%s\n", Shown_Name(error).c_str());
    return 1;
  }
  // Done once, in place, because the same lines are later given to both the table and the JSON.
  for (std::string& line : corrected) line = Shown_Name(line);
  for (const std::string& note : notes) std::fprintf(stderr, "note: %s\n", note.c_str());
  // A progress line on a terminal, once the work has taken a second.
  const bool terminal = ::isatty(STDERR_FILENO);
  // A steady clock, so a change of the system's time during the work cannot hide the progress line
  // or bring it up early.
  const auto start = std::chrono::steady_clock::now();
  bool progressShown = false;
  // Set only for a terminal, so a redirected stderr gets no carriage returns. The callback
  // captures locals by reference, which is sound as the computation ends before they do.
  if (terminal)
    cmd.options.progress = [&](int iteration, double rp) {
      if (std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) return;
      // The carriage return writes each iteration over the one before. The two blanks at the end
      // cover what is left of a longer line, as when "10.0 %" gives way to "9.9 %".
      std::fprintf(stderr, "\rODF: iteration %d, mean RP %.1f %%  ", iteration, rp);
      progressShown = true;
    };
  // Must be set before Compute_Odf, which gets the address and can thus see a signal while it
  // works.
  cmd.options.stop = &Stop_Signal();
  const OdfResult r = Compute_Odf(figures, cell, cmd.options);
  // Wipes the progress line, so that the next message starts on an empty one; without a progress
  // line no escape sequence is sent.
  if (progressShown) std::fputs("\r\033[K", stderr);
  // A stop leaves every output as it was: none is written before the ODF and its tables are done.
  auto stopped = [] {
    // Zero means no signal. Otherwise it also prints the message, so it must be followed at once
    // by the return and not asked twice.
    if (Stop_Signal().load() == 0) return false;
    std::fputs("interrupted: no output written\n", stderr);
    return true;
  };
  // Asked before r.error is looked at, so a computation cut short is reported as interrupted and
  // returns the signal's status.
  if (stopped()) return Stopped_Status();
  if (!r.error.empty()) {
    // The notes are normally part of the table or the JSON, and neither is printed on this path;
    // they may tell why figures were left out.
    for (const std::string& note : r.notes) std::fprintf(stderr, "note: %s\n", note.c_str());
    std::fprintf(stderr, "pole-figures odf: %s\n", r.error.c_str());
    return 1;
  }
  OdfAnswer answer;
  answer.within = cmd.within;
  // Without a structure, from the option or the material, the fibres get no convention of either
  // metal.
  answer.structure = cmd.structure.value_or(CubicFibres::Unnamed);
  answer.components = Odf_Components(r.odf, cmd.user, fibreAxes, cmd.within);
  // With true the profiles hold the named fibres besides those asked for, which is what the JSON
  // lists; the --fibres figure may need the other choice, below.
  answer.fibres = Odf_Fibres(r.odf, fibreAxes, true, answer.structure);
  // Moved, so the local vector must not be used after this line.
  answer.corrected = std::move(corrected);
  answer.ipf = Inverse_Pole_Figures(r.odf);
  const std::vector<FibreProfile>& fibres = answer.fibres;
  const std::vector<InversePoleFigure>& ipf = answer.ipf;
  // Asked again because deriving the tables takes time too; up to here nothing has been written.
  if (stopped()) return Stopped_Status();

  // A failed output sets this to 1 and the next ones are still tried, so one bad path does not
  // cost the rest of a long computation.
  int status = 0;
  // Each output is written whole or not at all; a stop between two writes no other.
  size_t outputs = 0, started = 0;
  // Each path that is not empty adds 1, which gives the total named in the interrupted message.
  for (const std::string* path :
       {&cmd.exportFile, &cmd.sectionsFile, &cmd.fibresFile, &cmd.ipfFile})
    outputs += !path->empty();
  // Called before each output. It counts the output as started only when work may go on: with
  // three asked for and a signal during the second, the third call prints "2 of 3" and returns
  // false.
  auto go_on = [&] {
    if (Stop_Signal().load() == 0) return ++started, true;
    std::fprintf(stderr, "interrupted: %zu of %zu outputs written\n", started, outputs);
    return false;
  };
  // For outputs that are text in memory, handed over as raw bytes with their length. It reports a
  // failure itself and returns nothing; the caller learns of it through status.
  auto write = [&](const std::string& path, const std::string& text) {
    std::string error;
    if (!Write_Picture_File(path, reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                            error)) {
      std::fprintf(stderr, "%s\n", Shown_Name(path + ": " + error).c_str());
      status = 1;
    }
  };
  // The export goes first, then sections, fibres and inverse pole figures, each with its own
  // question to go_on, so a stop is noticed between any two.
  if (!cmd.exportFile.empty()) {
    if (!go_on()) return Stopped_Status();
    write(cmd.exportFile, Odf_Grid_Text(r.odf));
  }
  if (!cmd.sectionsFile.empty()) {
    if (!go_on()) return Stopped_Status();
    std::string error;
    if (!Write_Odf_Sections(cmd.sectionsFile, r.odf, cmd.sections, error)) {
      std::fprintf(stderr, "%s\n", Shown_Name(cmd.sectionsFile + ": " + error).c_str());
      status = 1;
    }
  }
  // The profiles made earlier mix the named fibres with those asked for. When --fibre was given
  // they are computed anew without the named ones; otherwise the earlier ones serve as they are.
  if (!cmd.fibresFile.empty()) {
    if (!go_on()) return Stopped_Status();
    std::string error;
    // The figure shows the fibres asked for, or without them the lattice's named ones.
    const std::vector<FibreProfile> shown =
        fibreAxes.empty() ? fibres : Odf_Fibres(r.odf, fibreAxes, false, answer.structure);
    if (!Write_Odf_Fibres(cmd.fibresFile, shown, error)) {
      std::fprintf(stderr, "%s\n", Shown_Name(cmd.fibresFile + ": " + error).c_str());
      status = 1;
    }
  }
  if (!cmd.ipfFile.empty()) {
    if (!go_on()) return Stopped_Status();
    std::string error;
    if (!Write_Inverse_Pole_Figures(cmd.ipfFile, ipf, r.odf.cell, error)) {
      std::fprintf(stderr, "%s\n", Shown_Name(cmd.ipfFile + ": " + error).c_str());
      status = 1;
    }
  }
  // A script reads the JSON alone on standard output; what it must not miss goes to standard
  // error as the table would have said it.
  if (cmd.json) {
    // The notes went to stderr before the computation or stand in the JSON; the warnings are
    // repeated here because a script that reads only a few keys would pass over them.
    for (const std::string& w : r.warnings) std::fprintf(stderr, "warning: %s\n", w.c_str());
    std::fputs(Odf_Json(r, answer).c_str(), stdout);
  } else {
    std::fputs(Odf_Table(r, answer).c_str(), stdout);
  }
  // Still 1 after a failed output although the answer was printed, so a script must look at the
  // status as well as at the text.
  return status;
}

// The limits in this text repeat values held elsewhere: 37 is OdfMaxSections, 40 to 1000 and the
// four resolutions stand in Parse, 5 to 30 in the kOdfWithin constants. Change both together.
// --laue and --combine are described here and not by the shared Laue_Help and Combine_Help,
// because this command takes all files as one measurement and its class decides the families.
std::string Odf_Help() {
  return R"(Usage: pole-figures odf [options] FILE...

Computes the orientation distribution function (ODF) of a crystal of any
Laue class from every pole figure of the files, which together make one
measurement: all figures whose label names a plane (hkl) or (hkil), (112),
(103) and (311) included, each on its own grid and to its own tilt. The
method is WIMV (Matthies and Vinel, 1982), a multiplicative iteration that
keeps f non-negative; each figure's normalisation is solved together with
the ODF, so raw counts and mrd files are used alike. It stops when the mean
RP has fallen by less than 0.1 % in one iteration, from iteration 5 on (or
after 60 iterations), and says which. When the final mean RP is above the
random ODF's, the figures are sharper than the cells can hold: a warning
suggests --resolution 2.5. A figure whose RP is above 30 % is named in a
warning: the ODF does not explain it.

Prints the figures used with their RP error (mean of |Pobs - Pcalc| / Pobs
where Pobs >= 0.5 mrd, in per cent), the mean RP and the random ODF's, the
texture index J (integral of f squared), the maximum of f and its Bunge
angles, the volume within 15 degrees (or --within) of each named component
of the lattice (cubic metals' with the variants the sheet's symmetry gives
them, as {hkl}<uvw> names them all; hexagonal metals' basal and prismatic
fibres, basal splits and basal orientations; the c axis fibre of the others),
of each orientation given with --component and each fibre given with --fibre,
and the maximum and minimum of the inverse pole figures of ND, RD and TD
with the direction of the maximum.

Options:
  --resolution R         cell size in degrees: 2.5, 5 (default), 7.5 or 10
  --sample-symmetry S    triclinic (default; phi1 0-360), monoclinic (a
                         two-fold axis along ND; phi1 0-180) or orthorhombic
                         (rolled sheet; phi1 0-90 or 0-180)
  --max-memory MB        refuse, before any work, an ODF whose grid and tables
                         would need more memory than this (default 1024); the
                         message names the estimate and the cells that fit
  --component P1,P,P2    the volume round this orientation (Bunge angles in
                         degrees) as well; repeatable
  --fibre UVW:AXIS       the fibre of crystal direction [uvw] (or [uvtw] of
                         hexagonal axes) along the sample axis RD, TD or
                         ND, as 0001:ND, 111:ND or 110:RD: its volume, and
                         f along it in the JSON's fibres
                         and the --fibres figure; repeatable
  --laue CLASS           the Laue class among those of the cell's lattice:
                         m-3, m-3m (cubic); -3, -3m, 6/m, 6/mmm (a = b,
                         gamma 120: hexagonal axes, x along a1, z along c,
                         -3m's two-fold axes along a1, a2, a3); -3, -3m
                         (rhombohedral axes); 4/m, 4/mmm; mmm; 2/m (b
                         unique); -1. Default: the highest of the lattice.
                         The class decides which figures are one family
)" + std::string(Cell_Help()) +
         R"(  -o FILE.pdf|svg|png    the ODF sections as a paper figure: a grid of maps,
                         phi1 across, Phi down, contour lines and shading in
                         mrd, each titled "phi2 = 45°", the named components
                         numbered with their names in a key, one colour bar
  --sections LIST        the angles of the sections (default 0,45,65), or
                         runs FROM:TO:STEP (0:90:5 gives nineteen); at most
                         37, within the range the ODF's symmetry gives the
                         angle
  --sections-of phi2|phi1
                         sections of constant phi2 (default, phi1 across) or
                         of constant phi1 (phi2 across)
  --columns K            K maps a row (default: as many as leave each map
                         readable at the width)
  --width MM             width of the figure in millimetres, 40 to 1000
                         (default 170)
  --no-components        no markers of the named components
  --levels-at LIST       contour levels in mrd (default 1, 2, 4, 8, ...)
  --fibres FILE.pdf|svg|png
                         the fibres, f against the angle across them (named
                         on each axis), the named components along them
                         marked: of a cubic crystal those of its structure,
                         or without one bcc alpha and gamma and fcc beta,
                         each title naming its convention; those of
                         --fibre, or without them the named fibres of
                         another lattice
  --structure fcc|bcc    the structure whose fibres a cubic crystal's are
                         (default: the --material's, if fcc or bcc): fcc
                         alpha <110>||ND (Goss to Brass), beta (Copper, S,
                         Brass: the line of maxima), tau <110>||TD (Goss to
                         Copper); bcc alpha <110>||RD, gamma <111>||ND, eta
                         <001>||RD, epsilon <110>||TD
  --within DEG           the volume fractions within DEG degrees of each
                         component, 5 to 30 (default 15)
  --ipf FILE.pdf|svg|png
                         the inverse pole figures of ND, RD and TD in the
                         standard sector of the Laue class, in mrd on one
                         scale, the corners labelled
  --export FILE.txt      the ODF grid as text, one cell a line:
                         phi1 Phi phi2 f, under a header naming the
                         symmetry and the resolution
  --json                 one line of JSON on standard output instead of the
                         table (the warnings also on standard error):
                         figures, rp, notes, corrected, warnings,
                         crystal_symmetry, sample_symmetry, resolution,
                         iterations, stop, mean_rp, random_rp,
                         texture_index, max, within, components, fibres
                         (name: [[angle, f], ...]), structure ("fcc",
                         "bcc" or null), fibre_lines (per fibre its title,
                         definition and the angle across), ipf (per sample
                         axis its max, max_at as the direction's indices,
                         and min)
  -h, --help             this text

)" + std::string(Placing_Help()) +
         "  --combine              accepted for every command's sake: the files always\n"
         "                         make one measurement\n\n" +
         Corrections_Help() +
         R"(
The note of each figure is a line "corrected: FILE: (hkl): ..." of the
table, and the JSON's "corrected".

Figures without contrast (all zero, or constant) or without (hkl) are left
out with a note, and so is a figure of another plane of a family already
taken under the class ((01-11) after (10-11) under 6/mmm; under -3m they
are two families). At least two figures of different families are needed.

SIGINT, SIGTERM or SIGHUP ends the work within a fraction of a second with
"interrupted": no output is written until the ODF is complete, so none is
left half-written and a file at an output's name stays as it was.

Exit status: 0 answered; 1 a file could not be read, no ODF could be
computed (too little memory under --max-memory among the reasons), or an
output could not be written; 2 a usage error; 128 + the signal (130, 143)
when stopped.
)";
}
