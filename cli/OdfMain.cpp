#include "cli/OdfMain.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "cli/Arguments.h"
#include "cli/OdfPaperOut.h"
#include "cli/TextOut.h"
#include "files/FileNames.h"
#include "files/PictureFile.h"
#include "formats/FigureFile.h"
#include "formats/Layouts.h"
#include "publish/OdfSections.h"
#include "texture/Components.h"

namespace {

struct OdfCommand {
  enum class Kind { Run, Help };
  Kind kind = Kind::Run;
  std::vector<std::string> inputs;
  CellOrientation cell;
  OdfOptions options;
  std::vector<EulerAngles> user;
  bool json = false;
  std::string sectionsFile, fibresFile, exportFile;
  OdfSectionsRequest sections;  // which sections, levels, columns, width, components
  PFCorrections corrections;    // of each instrument measurement before the ODF is computed
};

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
  std::vector<double> out;
  for (const std::string& part : Split_Commas(text)) {
    const size_t colon = part.find(':');
    if (colon == std::string::npos) {
      for (double v : Parse_List("--sections", part)) out.push_back(v);
    } else {
      const std::string rest = part.substr(colon + 1);
      const size_t second = rest.find(':');
      double from = 0, to = 0, step = 0;
      if (second == std::string::npos || !Parse_Number(part.substr(0, colon), from) ||
          !Parse_Number(rest.substr(0, second), to) ||
          !Parse_Number(rest.substr(second + 1), step) || !(step > 0) || !(to >= from))
        throw Usage{"--sections takes angles and runs FROM:TO:STEP such as 0:90:5, not '" + part +
                    "'"};
      for (int k = 0; from + k * step <= to + 1e-9; ++k) {
        out.push_back(from + k * step);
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

OdfCommand Parse(const std::vector<std::string>& args) {
  OdfCommand cmd;
  bool onlyFiles = false;
  static const std::vector<std::string> valued{
      "--resolution", "--sample-symmetry", "--component", "--cell",        "-o",
      "--output",     "--sections",        "--levels-at", "--fibres",      "--export",
      "--background", "--defocus",         "--columns",   "--sections-of", "--width"};
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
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
      return cmd;
    }
    if (arg == "--json") {
      cmd.json = true;
      continue;
    }
    if (arg == "--no-components") {
      cmd.sections.components = false;
      continue;
    }
    const size_t eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    if (std::find(valued.begin(), valued.end(), name) == valued.end())
      throw Usage{"unknown option '" + arg + "'"};
    std::string value;
    if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else {
      if (i + 1 >= args.size()) throw Usage{name + " needs a value"};
      value = args[++i];
    }
    if (name == "--resolution") {
      double r = 0;
      if (!Parse_Number(value, r) || (r != 2.5 && r != 5 && r != 7.5 && r != 10))
        throw Usage{"--resolution is 2.5, 5, 7.5 or 10 (degrees), not '" + value + "'"};
      cmd.options.resolution = r;
    } else if (name == "--sample-symmetry") {
      if (value == "triclinic")
        cmd.options.sample = SampleSymmetry::Triclinic;
      else if (value == "orthorhombic")
        cmd.options.sample = SampleSymmetry::Orthorhombic;
      else
        throw Usage{"--sample-symmetry is triclinic or orthorhombic, not '" + value + "'"};
    } else if (name == "--component") {
      const std::vector<double> e = Parse_Reals(name, value, 3);
      cmd.user.push_back({e[0], e[1], e[2]});
    } else if (name == "--cell") {
      cmd.cell = Parse_Cell(value);
    } else if (name == "-o" || name == "--output") {
      cmd.sectionsFile = value;
    } else if (name == "--sections") {
      cmd.sections.values = Parse_Sections(value);
    } else if (name == "--sections-of") {
      if (value != "phi1" && value != "phi2")
        throw Usage{"--sections-of is phi1 or phi2, not '" + value + "'"};
      cmd.sections.ofPhi1 = value == "phi1";
    } else if (name == "--columns") {
      cmd.sections.columns = Parse_Whole(name, value, 1, static_cast<int>(OdfMaxSections));
    } else if (name == "--width") {
      double mm = 0;
      if (!Parse_Number(value, mm) || !(mm >= 40 && mm <= 1000))
        throw Usage{"--width needs a width in millimetres from 40 to 1000, not '" + value + "'"};
      cmd.sections.widthMm = mm;
    } else if (name == "--levels-at") {
      cmd.sections.levels = Parse_List(name, value);
      for (double l : cmd.sections.levels)
        if (l <= 0) throw Usage{"--levels-at takes levels above 0 (mrd)"};
    } else if (name == "--fibres") {
      cmd.fibresFile = value;
    } else if (name == "--background" || name == "--defocus") {
      Parse_Correction(name, value, cmd.corrections);
    } else {
      cmd.exportFile = value;
    }
  }
  if (cmd.inputs.empty()) throw Usage{"no pole-figure file"};
  // The sections' angle runs over the range the ODF's grid gives it, which its symmetry decides.
  const OrientationGrid grid(cmd.options.resolution, cmd.options.sample);
  const double most = cmd.sections.ofPhi1 ? Odf_Ranges(grid).phi1 : Odf_Ranges(grid).phi2;
  for (double s : cmd.sections.values)
    if (s < 0 || s > most + 1e-9)
      throw Usage{std::string("--sections are ") + (cmd.sections.ofPhi1 ? "phi1" : "phi2") +
                  " values from 0 to " + Format("%g", most)};
  std::vector<std::string> read = cmd.inputs;
  for (const std::string* file : {&cmd.corrections.backgroundPath, &cmd.corrections.defocusPath})
    if (!file->empty() && *file != "auto") read.push_back(*file);
  Check_Outputs_Apart(
      read, {{"-o", cmd.sectionsFile}, {"--fibres", cmd.fibresFile}, {"--export", cmd.exportFile}});
  return cmd;
}

// A number for JSON: never NaN or infinite (0 stands in, though none is expected).
std::string Json_Number(const char* format, double v) {
  return Format(format, std::isfinite(v) ? v : 0.0);
}

}  // namespace

std::string Odf_Table(const OdfResult& r, const std::vector<OdfComponentRow>& components,
                      const std::vector<std::string>& corrected) {
  std::string out = "figures used:";
  for (const OdfFigureUsed& f : r.figures)
    out +=
        " " + f.label + " (to " + Format("%g", f.maxTilt) + "°, RP " + Format("%.1f", f.rp) + " %)";
  out += "\n";
  for (const std::string& line : corrected) out += "corrected: " + line + "\n";
  for (const std::string& note : r.notes) out += "note: " + note + "\n";
  out += "ODF: cubic crystal, " + std::string(Sample_Symmetry_Name(r.odf.grid.Sample())) +
         " sample, " + Format("%g", r.odf.grid.Resolution()) + "° cells, WIMV, " +
         std::to_string(r.iterations) + " iterations\n";
  out += "texture index J = " + Format("%.2f", r.textureIndex) + "\n";
  out += "maximum f = " + Format("%.2f", r.maxF) + " mrd at φ1 = " + Format("%.1f", r.maxAt.phi1) +
         "°, Φ = " + Format("%.1f", r.maxAt.Phi) + "°, φ2 = " + Format("%.1f", r.maxAt.phi2) +
         "°\n";
  out += "volume within 15°:\n";
  out += Left("component", 30) + Left("{hkl}<uvw>", 19) + Right("φ1", 6) + Right("Φ", 6) +
         Right("φ2", 6) + Right("fraction", 10) + "\n";
  for (const OdfComponentRow& c : components)
    out += Left(c.name, 30) + Left(c.miller.empty() ? "-" : c.miller, 19) +
           Right(Format("%.1f", c.at.phi1), 6) + Right(Format("%.1f", c.at.Phi), 6) +
           Right(Format("%.1f", c.at.phi2), 6) + Right(Format("%.1f %%", 100 * c.fraction), 10) +
           "\n";
  return out;
}

std::string Odf_Json(const OdfResult& r, const std::vector<OdfComponentRow>& components,
                     const std::vector<FibreProfile>& fibres,
                     const std::vector<std::string>& corrected) {
  std::string out = "{\"figures\":[";
  for (size_t k = 0; k < r.figures.size(); ++k)
    out += (k ? "," : "") + Json_String(r.figures[k].label);
  out += "],\"rp\":{";
  for (size_t k = 0; k < r.figures.size(); ++k)
    out += (k ? "," : "") + Json_String(r.figures[k].label) + ":" +
           Json_Number("%.2f", r.figures[k].rp);
  out += "},\"notes\":[";
  for (size_t k = 0; k < r.notes.size(); ++k) out += (k ? "," : "") + Json_String(r.notes[k]);
  out += "],\"corrected\":[";
  for (size_t k = 0; k < corrected.size(); ++k) out += (k ? "," : "") + Json_String(corrected[k]);
  out += "],\"sample_symmetry\":" + Json_String(Sample_Symmetry_Name(r.odf.grid.Sample())) +
         ",\"resolution\":" + Json_Number("%g", r.odf.grid.Resolution()) +
         ",\"iterations\":" + std::to_string(r.iterations) +
         ",\"texture_index\":" + Json_Number("%.3f", r.textureIndex) +
         ",\"max\":{\"f\":" + Json_Number("%.3f", r.maxF) +
         ",\"phi1\":" + Json_Number("%.1f", r.maxAt.phi1) +
         ",\"Phi\":" + Json_Number("%.1f", r.maxAt.Phi) +
         ",\"phi2\":" + Json_Number("%.1f", r.maxAt.phi2) + "},\"components\":[";
  for (size_t k = 0; k < components.size(); ++k) {
    const OdfComponentRow& c = components[k];
    out += std::string(k ? "," : "") + "{\"name\":" + Json_String(c.name) +
           ",\"phi1\":" + Json_Number("%.1f", c.at.phi1) +
           ",\"Phi\":" + Json_Number("%.1f", c.at.Phi) +
           ",\"phi2\":" + Json_Number("%.1f", c.at.phi2) +
           ",\"fraction\":" + Json_Number("%.4f", c.fraction) + "}";
  }
  out += "],\"fibres\":{";
  for (size_t k = 0; k < fibres.size(); ++k) {
    out += (k ? "," : "") + Json_String(fibres[k].name) + ":[";
    for (size_t p = 0; p < fibres[k].points.size(); ++p)
      out += std::string(p ? "," : "") + "[" + Json_Number("%g", fibres[k].points[p].first) + "," +
             Json_Number("%.3f", fibres[k].points[p].second) + "]";
    out += "]";
  }
  return out + "}}\n";
}

std::string Odf_Export_Text(const Odf& odf) {
  const OrientationGrid& g = odf.grid;
  std::string out = "# ODF from pole-figures (WIMV)\n";
  out += "# crystal symmetry: cubic m-3m\n";
  out += "# sample symmetry: " + std::string(Sample_Symmetry_Name(g.Sample())) + "\n";
  out += "# resolution: " + Format("%g", g.Resolution()) + " degrees\n";
  out += "# Bunge Euler angles of the cell centres in degrees, phi1 0-" +
         Format("%g", g.Phi1_Range()) + ", Phi 0-90, phi2 0-90; f in mrd (random = 1)\n";
  out += "# phi1 Phi phi2 f\n";
  char line[96];
  for (size_t c = 0; c < g.Size(); ++c) {
    const EulerAngles e = g.Centre(c);
    std::snprintf(line, sizeof line, "%.2f %.2f %.2f %.5f\n", e.phi1, e.Phi, e.phi2,
                  std::isfinite(odf.f[c]) ? odf.f[c] : 0.0);
    out += line;
  }
  return out;
}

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
  // A mistyped output costs nothing: every path is checked before the work.
  for (const std::string* path : {&cmd.sectionsFile, &cmd.fibresFile, &cmd.exportFile}) {
    if (path->empty()) continue;
    std::string problem = Output_Path_Problem(*path);
    PaperFormat format;
    if (problem.empty() && path != &cmd.exportFile) Paper_Format_Of(*path, format, problem);
    if (!problem.empty()) {
      std::fprintf(stderr, "%s\n", Shown_Name(*path + ": " + problem).c_str());
      return 1;
    }
  }
  std::vector<RawFigure> figures;
  std::vector<std::string> corrected;  // "FILE: (111): background from file, ..."
  for (const std::string& input : cmd.inputs) {
    std::string error;
    std::vector<std::string> applied;
    if (!Read_Odf_Figures(input, figures, error, cmd.corrections, &applied)) {
      std::fprintf(stderr, "%s\n", Shown_Name(input + ": " + error).c_str());
      return 1;
    }
    for (const std::string& line : applied) corrected.push_back(Shown_Name(input + ": " + line));
  }
  // A progress line on a terminal, once the work has taken a second.
  const bool terminal = ::isatty(STDERR_FILENO);
  const auto start = std::chrono::steady_clock::now();
  bool progressShown = false;
  if (terminal)
    cmd.options.progress = [&](int iteration, double rp) {
      if (std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) return;
      std::fprintf(stderr, "\rODF: iteration %d, mean RP %.1f %%  ", iteration, rp);
      progressShown = true;
    };
  const UnitCell cell{cmd.cell.a,     cmd.cell.b,    cmd.cell.c,
                      cmd.cell.alpha, cmd.cell.beta, cmd.cell.gamma};
  const OdfResult r = Compute_Odf(figures, cell, cmd.options);
  if (progressShown) std::fputs("\r\033[K", stderr);
  if (!r.error.empty()) {
    for (const std::string& note : r.notes) std::fprintf(stderr, "note: %s\n", note.c_str());
    std::fprintf(stderr, "pole-figures odf: %s\n", r.error.c_str());
    return 1;
  }
  const std::vector<OdfComponentRow> components = Odf_Components(r.odf, cmd.user);
  const std::vector<FibreProfile> fibres = Fibre_Profiles(r.odf);

  int status = 0;
  auto write = [&](const std::string& path, const std::string& text) {
    std::string error;
    if (!Write_Picture_File(path, reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                            error)) {
      std::fprintf(stderr, "%s\n", Shown_Name(path + ": " + error).c_str());
      status = 1;
    }
  };
  if (!cmd.exportFile.empty()) write(cmd.exportFile, Odf_Export_Text(r.odf));
  if (!cmd.sectionsFile.empty()) {
    std::string error;
    if (!Write_Odf_Sections(cmd.sectionsFile, r.odf, cmd.sections, error)) {
      std::fprintf(stderr, "%s\n", Shown_Name(cmd.sectionsFile + ": " + error).c_str());
      status = 1;
    }
  }
  if (!cmd.fibresFile.empty()) {
    std::string error;
    if (!Write_Odf_Fibres(cmd.fibresFile, fibres, error)) {
      std::fprintf(stderr, "%s\n", Shown_Name(cmd.fibresFile + ": " + error).c_str());
      status = 1;
    }
  }
  std::fputs(Odf_Table(r, components, corrected).c_str(), stdout);
  if (cmd.json) std::fputs(Odf_Json(r, components, fibres, corrected).c_str(), stdout);
  return status;
}

std::string Odf_Help() {
  return R"(Usage: pole-figures odf [options] FILE...

Computes the orientation distribution function (ODF) of a cubic crystal from
every pole figure of the files, which together make one measurement: all
figures whose label names a plane (hkl), (112), (103) and (311) included,
each on its own grid and to its own tilt. The method is WIMV (Matthies and
Vinel, 1982), a multiplicative iteration that keeps f non-negative; each
figure's normalisation is solved together with the ODF, so raw counts and
mrd files are used alike. It stops when the mean RP changes by less than
0.1 % (or after 60 iterations).

Prints the figures used with their RP error (mean of |Pobs - Pcalc| / Pobs
where Pobs >= 0.5 mrd, in per cent), the texture index J (integral of f
squared), the maximum of f and its Bunge angles, and the volume within 15
degrees of each named component of cubic metals (with the variants the
sheet's symmetry gives it, as {hkl}<uvw> names them all) and of each
orientation given with --component.

Options:
  --resolution R         cell size in degrees: 2.5, 5 (default), 7.5 or 10
  --sample-symmetry S    triclinic (default; phi1 0-360) or orthorhombic
                         (rolled sheet; phi1, Phi, phi2 in 0-90)
  --component P1,P,P2    the volume within 15 degrees of this orientation
                         (Bunge angles in degrees) as well; repeatable
  --cell A,B,C,ALPHA,BETA,GAMMA
                         the unit cell; only a cubic one is accepted for now
  -o FILE.pdf|svg|png    the ODF sections as a paper figure: a grid of maps,
                         phi1 across, Phi down, contour lines and shading in
                         mrd, each titled "phi2 = 45°", the named components
                         numbered with their names in a key, one colour bar
  --sections LIST        the angles of the sections (default 0,45,65), or
                         runs FROM:TO:STEP (0:90:5 gives nineteen); at most
                         37, within the ODF's range of the angle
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
                         the alpha, gamma and beta fibres: f against angle,
                         the named components along the alpha and gamma
                         fibres marked
  --export FILE.txt      the ODF grid as text, one cell a line:
                         phi1 Phi phi2 f, under a header naming the
                         symmetry and the resolution
  --json                 after the table, one line of JSON: figures, rp,
                         notes, corrected, texture_index, max, components,
                         fibres
  -h, --help             this text

)" + std::string(Corrections_Help()) +
         R"(
The note of each figure is a line "corrected: FILE: (hkl): ..." of the
table, and the JSON's "corrected".

Figures without contrast (all zero, or constant) or without (hkl) are left
out with a note. At least two figures of different families are needed.

Exit status: 0 answered; 1 a file could not be read, no ODF could be
computed, or an output could not be written; 2 a usage error.
)";
}
