#include "formats/FigureFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "formats/Layouts.h"
#include "formats/PopLA.h"
#include "formats/Resample.h"
#include "geometry/PlaneFamily.h"
#include "measured/Normalise.h"

namespace {

void Clear_Slots(PoleFigureStore& store) {
  store.PFLoaded.fill(0);
  store.PFMax.fill(0.0);
  for (auto& label : store.PFLabel) label.clear();
  PF_Normalise_By_Range(store);
}

std::string Base_Name(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool Is_Digit(char c) {
  return c >= '0' && c <= '9';
}

// Text of two bytes a character: a byte order mark, or the zero high bytes of plain ASCII at
// every other place of the first line. No layout is written so; without saying so, such a file
// would only be "no pole figure".
const char* Utf16_Name(const uint8_t* data, size_t size) {
  if (!data || size < 2) return nullptr;
  if (data[0] == 0xFF && data[1] == 0xFE) return "UTF-16LE";
  if (data[0] == 0xFE && data[1] == 0xFF) return "UTF-16BE";
  const size_t n = std::min<size_t>(size & ~size_t{1}, 64);
  if (n < 8) return nullptr;
  size_t evenZeros = 0, oddZeros = 0;
  for (size_t i = 0; i < n; i += 2) {
    evenZeros += data[i] == 0 && data[i + 1] != 0;
    oddZeros += data[i + 1] == 0 && data[i] != 0;
  }
  if (oddZeros == n / 2) return "UTF-16LE";
  if (evenZeros == n / 2) return "UTF-16BE";
  return nullptr;
}

FigureLoad Fail(PoleFigureStore& store, FigureLoad load, const std::string& error) {
  Clear_Slots(store);
  load.error = error;
  return load;
}

void Hold_Family(FigureLoad& load, PlaneHkl plane, const UnitCell& cell) {
  const CrystalSymmetry symmetry = CrystalSymmetry::Of(cell);
  for (const PlaneHkl& f : load.familiesHeld)
    if (Same_Family(f, plane, symmetry)) return;
  load.familiesHeld.push_back(plane);
}

// Whether placing's cell, given by the user, is the lattice: a cubic or hexagonal one whose edges
// are lattice parameters in Angstrom (1.5 to 50; the window's unit cell 1, 1, 1 only says the
// shape), without a material or lattice that names it better.
bool Cell_Is_Lattice(const PFPlacing& placing) {
  if (!placing.cellGiven || placing.material || placing.latticeA > 0) return false;
  const UnitCell& c = placing.cell;
  for (double edge : {c.a, c.b, c.c})
    if (!(edge >= 1.5 && edge <= 50)) return false;
  return Crystal_System_Of(c) == CrystalSystem::Cubic || Uses_Four_Indices(c);
}

// The lattice placing indexes 2-theta against, and the reflections its structure allows; false
// without one.
bool Lattice_Of(const PFPlacing& placing, UnitCell& cell, Structure& structure) {
  if (placing.material) {
    cell = Material_Cell(*placing.material);
    structure = placing.material->structure;
    return true;
  }
  if (Cell_Is_Lattice(placing)) {
    // A cell without a structure: every reflection of it is allowed.
    cell = placing.cell;
    structure = Uses_Four_Indices(cell) ? Structure::AnyHexagonal : Structure::SimpleCubic;
    return true;
  }
  if (!(placing.latticeA > 0)) return false;
  // A lattice without a structure: every reflection of the cell is allowed.
  const bool hexagonal = placing.latticeC > 0;
  cell = {placing.latticeA,
          placing.latticeA,
          hexagonal ? placing.latticeC : placing.latticeA,
          90,
          90,
          hexagonal ? 120.0 : 90.0};
  structure = hexagonal ? Structure::AnyHexagonal : Structure::SimpleCubic;
  return true;
}

std::string Lattice_Name(const PFPlacing& placing) {
  if (placing.material) return placing.material->name;
  char text[120];
  if (Cell_Is_Lattice(placing)) {
    const UnitCell& c = placing.cell;
    if (Uses_Four_Indices(c))
      std::snprintf(text, sizeof text, "the cell a = %g Å, c = %g Å", c.a, c.c);
    else
      std::snprintf(text, sizeof text, "the cell a = %g Å", c.a);
    return text;
  }
  if (placing.latticeC > 0)
    std::snprintf(text, sizeof text, "the lattice a = %g Å, c = %g Å", placing.latticeA,
                  placing.latticeC);
  else
    std::snprintf(text, sizeof text, "the lattice a = %g Å", placing.latticeA);
  return text;
}

std::string Two_Theta_Text(double twoTheta) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", twoTheta);
  return text;
}

// Three digits standing alone anywhere in a file's name ("AcAR110p.rw1"), as "(110)": looser
// than Hkl_From_File_Name, only to mention a name that contradicts its file's label. "" when there
// is no such group or more than one.
std::string Hkl_Anywhere_In_Name(std::string_view path) {
  const std::string name = Base_Name(path);
  std::string found;
  for (size_t i = 0; i < name.size();) {
    if (!Is_Digit(name[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < name.size() && Is_Digit(name[end])) ++end;
    if (end - i == 3) {
      if (!found.empty()) return "";
      found = "(" + name.substr(i, 3) + ")";
    }
    i = end;
  }
  return found;
}

std::string D_Text(double d) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", d);
  return text;
}

// A figure whose file gives both a (hkl) and a 2-theta: the label's d-spacing against the
// 2-theta's, under placing's lattice (0.5 %). When they disagree and exactly one family of the
// lattice matches the 2-theta, the figure is that family; otherwise it keeps its label. Either
// way the note names both. Without a lattice, a file name that names another family than the
// label is mentioned.
void Check_Label_By_Two_Theta(FigureLoad& load, const RawFigure& fig, const std::string& path,
                              const PFPlacing& placing, std::optional<PlaneHkl>& plane,
                              std::string& label, bool& fourIndex) {
  const std::string shown = label;
  UnitCell lattice;
  Structure structure;
  if (!Lattice_Of(placing, lattice, structure)) {
    const std::string named = Hkl_Anywhere_In_Name(path);
    const auto namePlane = Read_Plane_Label(named);
    if (namePlane && !Same_Family(*namePlane, *plane, CrystalSymmetry::Of(placing.cell)))
      load.note.remarks.push_back(shown + ": the file name says " + named);
    return;
  }
  const double wavelength = fig.wavelength > 0 ? fig.wavelength : kCuKAlpha1;
  const double d = D_From_Two_Theta(fig.twoTheta, wavelength);
  const double dLabel = D_Spacing(lattice, *plane);
  if (!(d > 0) || !(dLabel > 0) || std::abs(dLabel - d) <= kIndexTolerance * d) return;
  const std::string what = shown + ": 2θ " + Two_Theta_Text(fig.twoTheta) + "° (d " + D_Text(d) +
                           " Å) is not " + Family_Text(*plane, lattice) + " of " +
                           Lattice_Name(placing) + " (d " + D_Text(dLabel) + " Å)";
  const std::optional<PlaneHkl> byD = Index_By_D(d, structure, lattice, kIndexTolerance);
  if (byD) {
    plane = byD;
    label = Plane_Text(*byD, lattice);
    fourIndex = Uses_Four_Indices(lattice);
    load.note.remarks.push_back(what + " but " + Family_Text(*byD, lattice) + " (d " +
                                D_Text(D_Spacing(lattice, *byD)) + " Å); placed by its 2θ");
  } else {
    load.note.remarks.push_back(what + ", nor any family within 0.5 %; placed by its label");
  }
}

// The family of one figure of a file (number 1 = the file's first), and the label it is shown
// by: from its (hkl) (checked against its 2-theta), else its 2-theta indexed against placing's
// lattice, else placing.family, else the file name. What was done goes into the load's note;
// a figure none of these names goes into load.unnamed and gets none.
std::optional<PlaneHkl> Figure_Family(FigureLoad& load, const RawFigure& fig, int number,
                                      const std::string& path, const PFPlacing& placing,
                                      std::string& label, bool& fourIndex) {
  const UnitCell& cell = placing.cell;
  const std::string nameLabel = Hkl_From_File_Name(path);
  const std::optional<PlaneHkl> fromName = Read_Plane_Label(nameLabel);
  label = fig.label;
  std::optional<PlaneHkl> plane = Read_Plane_Label(label);
  fourIndex = plane && Four_Index_Label(label);
  if (plane && fig.twoTheta > 0)
    Check_Label_By_Two_Theta(load, fig, path, placing, plane, label, fourIndex);
  if (!plane && fig.twoTheta > 0) {
    UnitCell lattice;
    const double wavelength = fig.wavelength > 0 ? fig.wavelength : kCuKAlpha1;
    plane = Index_Figure(placing, fig.twoTheta, wavelength, &lattice);
    if (plane) {
      label = Plane_Text(*plane, lattice);
      fourIndex = Uses_Four_Indices(lattice);
      load.note.indexed.push_back({PF_Note_Label("", number), fig.twoTheta, label});
    }
  }
  if (!plane && placing.family) {
    plane = placing.family;
    label = Plane_Text(*plane, cell);
    if (fromName) {
      if (load.note.nameReplaced.empty()) {
        load.note.nameReplaced = nameLabel;
        load.note.familyGiven = Family_Text(*plane, cell);
      }
    } else if (fig.twoTheta > 0) {
      // A figure of a 2-theta the lattice has no reflection at, placed as the user said.
      load.note.given.push_back({PF_Note_Label("", number), fig.twoTheta, label});
    }
  } else if (!plane && fromName) {
    plane = fromName;
    label = nameLabel;
  }
  if (!plane) {
    const double wavelength = fig.wavelength > 0 ? fig.wavelength : kCuKAlpha1;
    FigureLoad::Unnamed u;
    u.number = number;
    u.twoTheta = fig.twoTheta;
    u.d = fig.twoTheta > 0 ? D_From_Two_Theta(fig.twoTheta, wavelength) : 0;
    // What the lattice comes closest with, so that the user sees how far off the figure is.
    UnitCell lattice;
    Structure structure;
    if (u.d > 0 && Lattice_Of(placing, lattice, structure))
      if (const auto near = Nearest_Reflection(u.d, structure, lattice)) {
        u.nearest = Family_Text(near->family, lattice, false);
        u.nearestD = near->d;
        u.mismatch = std::abs(u.d - near->d) / u.d;
      }
    load.unnamed.push_back(u);
  }
  return plane;
}

// Refuses a load whose figures could not all be given a family, naming each with its 2-theta
// and, with a lattice, its nearest family; without one, the cubic structure that two or more
// spacings suggest.
FigureLoad Refuse_Unnamed(PoleFigureStore& store, FigureLoad load, const PFPlacing& placing) {
  load.needsFamily = true;
  const bool lattice = placing.material || placing.latticeA > 0 || Cell_Is_Lattice(placing);
  if (lattice) load.lattice = Lattice_Name(placing);
  std::vector<double> d;
  std::string which;
  for (const auto& u : load.unnamed) {
    which += (which.empty() ? "" : ", ") + PF_Note_Label("", u.number);
    if (u.twoTheta > 0) {
      which += " (2θ " + Two_Theta_Text(u.twoTheta) + "°";
      if (!u.nearest.empty()) {
        char text[96];
        std::snprintf(text, sizeof text, ", d %.3f Å; nearest {%s}, d %.3f Å, %.1f %% apart", u.d,
                      u.nearest.c_str(), u.nearestD, 100 * u.mismatch);
        which += text;
      }
      which += ")";
    }
    if (u.d > 0) d.push_back(u.d);
  }
  // A cubic structure guessed from the spacings would only contradict the lattice given; one
  // spacing fits every structure, so it suggests none.
  if (!lattice && d.size() == load.unnamed.size() && d.size() >= 2)
    load.suggestion = Suggest_Cubic(d);
  return Fail(store, load,
              which + ": no (hkl) in the file or its name" +
                  (lattice ? ", and no reflection of " + load.lattice + " within 0.5 % in d"
                           : std::string()));
}

// Places the figures one layout's reader gave, by family, as the popLA reader places its own.
FigureLoad Place_Raw(PoleFigureStore& store, FigureLoad load, const RawReadResult& raw,
                     const std::string& path, const PFPlacing& placing) {
  const UnitCell& cell = placing.cell;
  int number = 0;
  for (const RawFigure& fig : raw.figures) {
    ++number;
    std::string label;
    bool fourIndex = false;
    const std::optional<PlaneHkl> plane =
        Figure_Family(load, fig, number, path, placing, label, fourIndex);
    if (!plane) continue;
    const std::string shown = PF_Note_Label(label, number);
    if (fourIndex && !Uses_Four_Indices(cell)) {
      load.note.fourIndex.push_back(shown);
      continue;
    }
    Hold_Family(load, *plane, cell);
    const int slot = Family_Circle(*plane, placing.families, cell);
    if (slot < 0) {
      load.note.No_Circle(shown, plane);
      continue;
    }
    if (load.note.filled[slot]) {
      // A figure the file names no plane for is told apart from the one drawn by its number.
      const bool own = Read_Plane_Label(fig.label).has_value();
      load.note.repeated.push_back({own ? shown : PF_Note_Label("", number) + " " + label, slot});
      continue;
    }
    std::string why;
    if (!Store_Raw_Figure(store, slot, fig, why))
      return Fail(store, load, load.layout + ": " + shown + ": " + why);
    store.PFLabel[slot] = label;
    load.note.Place(slot, shown);
    for (const std::string& change : fig.notes) load.note.remarks.push_back(shown + ": " + change);
  }
  if (!load.unnamed.empty()) return Refuse_Unnamed(store, load, placing);
  return load;
}

}  // namespace

std::string Hkl_From_File_Name(std::string_view path) {
  const std::string name = Base_Name(path);
  auto boundary = [](char c) { return c == '_' || c == '-' || c == ' ' || c == '.'; };
  std::string found;
  for (size_t i = 0; i + 3 <= name.size(); ++i) {
    if (!(Is_Digit(name[i]) && Is_Digit(name[i + 1]) && Is_Digit(name[i + 2]))) continue;
    const bool before = i == 0 || (name[i - 1] != '.' && boundary(name[i - 1]));
    const bool after = i + 3 == name.size() || boundary(name[i + 3]);
    if (before && after) found = "(" + name.substr(i, 3) + ")";
  }
  return found;
}

std::optional<PlaneHkl> Index_Figure(const PFPlacing& placing, double twoTheta, double wavelength,
                                     UnitCell* latticeCell) {
  UnitCell cell;
  Structure structure;
  if (!Lattice_Of(placing, cell, structure)) return std::nullopt;
  if (latticeCell) *latticeCell = cell;
  const double d = D_From_Two_Theta(twoTheta, wavelength);
  if (d <= 0) return std::nullopt;
  return Index_By_D(d, structure, cell);
}

FigureLoad Read_Placed_Figures(const std::vector<std::string>& paths, const PFPlacing& placing,
                               const PFCorrections& corrections, std::vector<RawFigure>& figures) {
  FigureLoad all;
  all.opened = true;
  all.note.families = placing.families;
  all.note.cell = placing.cell;
  PoleFigureStore unused;
  for (const std::string& path : paths) {
    FigureLoad load;
    load.note.families = placing.families;
    load.note.cell = placing.cell;
    RawFileRead read = Read_Raw_Figure_File(path);
    load.layout = read.layout;
    all.layout = read.layout;
    auto failed = [&](FigureLoad why) {
      why.errorFile = path;
      why.opened = read.file.opened;
      why.refusal = read.file.refusal;
      why.errorNumber = read.file.errorNumber;
      return why;
    };
    if (!read.file.opened) {
      load.error = read.file.error.empty() ? "cannot be opened" : read.file.error;
      return failed(load);
    }
    if (!read.raw.error.empty()) {
      load.error = read.layout + ": " + read.raw.error;
      return failed(load);
    }
    // A popLA file stays as it is unless corrections are asked of it (raw figures, .raw).
    if (read.layout != "popLA" || Corrections_Asked(corrections)) {
      const std::string why = Correct_Figures(read.raw.figures, path, corrections, load.corrected);
      if (!why.empty()) {
        load.error = why;
        return failed(load);
      }
    }
    load.note.remarks = read.raw.notes;  // the figures its reader left out
    int number = 0;
    for (RawFigure& fig : read.raw.figures) {
      ++number;
      std::string label;
      bool fourIndex = false;
      const std::optional<PlaneHkl> plane =
          Figure_Family(load, fig, number, path, placing, label, fourIndex);
      if (!plane) continue;
      const std::string shown = PF_Note_Label(label, number);
      for (const std::string& change : fig.notes)
        load.note.remarks.push_back(shown + ": " + change);
      Hold_Family(load, *plane, placing.cell);
      fig.label = label;
      figures.push_back(std::move(fig));
    }
    if (!load.unnamed.empty()) return failed(Refuse_Unnamed(unused, load, placing));
    auto append = [](auto& to, const auto& more) { to.insert(to.end(), more.begin(), more.end()); };
    append(all.note.indexed, load.note.indexed);
    append(all.note.given, load.note.given);
    append(all.note.remarks, load.note.remarks);
    for (std::string& line : load.corrected) all.corrected.push_back(path + ": " + line);
    for (const PlaneHkl& f : load.familiesHeld) Hold_Family(all, f, placing.cell);
    if (all.note.nameReplaced.empty()) {
      all.note.nameReplaced = load.note.nameReplaced;
      all.note.familyGiven = load.note.familyGiven;
    }
  }
  return all;
}

bool Holds_Own_Mrd(const std::string& path, const std::string& layout) {
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return layout == "popLA" && ext != ".raw";
}

bool Corrections_Asked(const PFCorrections& corrections) {
  return corrections.background != PFCorrections::Background::FromFile ||
         !corrections.defocusPath.empty();
}

FigureLoad Load_Figure_Bytes(PoleFigureStore& store, const uint8_t* data, size_t size,
                             const std::string& path, const PFPlacing& placing,
                             const PFCorrections& corrections) {
  FigureLoad load;
  load.opened = true;
  load.fileSize = static_cast<long long>(size);
  Clear_Slots(store);
  store.SlotFamily = placing.families;
  load.note.families = placing.families;
  load.note.cell = placing.cell;
  if (const char* utf16 = Utf16_Name(data, size)) {
    load.error = std::string("the file is ") + utf16 + " text; save it as UTF-8 or ASCII";
    return load;
  }
  const PFLayout* layout = PF_Layout_Of(data, size);
  if (!layout && !Corrections_Asked(corrections)) {
    load.layout = "popLA";
    // The families the popLA figures name, for the circles' menu, found in the same pass.
    std::vector<PlaneHkl> whole;
    load.note = Load_PF_Bytes(store, data, size, placing.cell, &whole);
    if (!load.note.refused.empty()) return Fail(store, load, "popLA: " + load.note.refused);
    for (const PlaneHkl& plane : whole) Hold_Family(load, plane, placing.cell);
    if (!Any_PF_Loaded(store) && (!load.note.otherFamily.empty() || !load.note.fourIndex.empty())) {
      load.noCircle = true;
    } else if (!Any_PF_Loaded(store)) {
      load.nothingDrawable = true;
      load.error = "no pole figure could be read (layouts tried: " + PF_Layout_Names() + ")";
    }
    return load;
  }
  // An instrument's figures, or popLA's raw figures (.raw) when corrections are asked of them,
  // as popLA's own correction step takes them.
  load.layout = layout ? layout->name : "popLA";
  RawReadResult raw = layout ? layout->read(data, size) : Read_PopLA(data, size);
  if (!raw.error.empty()) return Fail(store, load, load.layout + ": " + raw.error);
  const std::string why = Correct_Figures(raw.figures, path, corrections, load.corrected);
  if (!why.empty()) return Fail(store, load, why);
  load = Place_Raw(store, load, raw, path, placing);
  if (load.error.empty() && !Any_PF_Loaded(store) &&
      (!load.note.otherFamily.empty() || !load.note.fourIndex.empty())) {
    load.noCircle = true;
  } else if (load.error.empty() && !Any_PF_Loaded(store)) {
    load.nothingDrawable = true;
    load.error = "no pole figure could be read";
  }
  return load;
}

FigureLoad Load_Figure_File(PoleFigureStore& store, const std::string& path,
                            const PFPlacing& placing, const PFCorrections& corrections) {
  Clear_Slots(store);  // even a file that cannot be read must leave no figure shown
  store.SlotFamily = placing.families;
  std::vector<uint8_t> bytes;
  const PFFileRead read = Read_PF_File_Bytes(path, bytes);
  if (!read.opened) {
    FigureLoad load;
    load.error = read.error.empty() ? "cannot be opened" : read.error;
    load.errorFile = path;
    load.refusal = read.refusal;
    load.errorNumber = read.errorNumber;
    load.fileSize = read.fileSize;
    return load;
  }
  FigureLoad load =
      Load_Figure_Bytes(store, bytes.data(), bytes.size(), path, placing, corrections);
  load.fileSize = read.fileSize;
  if (!load.error.empty()) load.errorFile = path;
  return load;
}

FigureLoad Load_Figure_Files(PoleFigureStore& store, const std::vector<std::string>& paths,
                             const PFPlacing& placing, const PFCorrections& corrections) {
  if (paths.size() == 1) return Load_Figure_File(store, paths[0], placing, corrections);
  Clear_Slots(store);
  store.SlotFamily = placing.families;
  FigureLoad all;
  all.opened = true;
  all.note.families = placing.families;
  all.note.cell = placing.cell;
  std::string from[3];  // the file that fills each slot
  PoleFigureStore one;
  for (const std::string& path : paths) {
    FigureLoad load = Load_Figure_File(one, path, placing, corrections);
    all.layout = load.layout;
    // A file whose figures all have no circle still counts: the others may fill the picture.
    if (!load.error.empty() && !load.nothingDrawable) {
      load.opened = load.opened && all.opened;
      return Fail(store, load, load.error);
    }
    for (int s = 0; s < 3; ++s) {
      if (!one.PFLoaded[s]) continue;
      if (!from[s].empty()) {
        Clear_Slots(store);
        all.error = from[s] + " and " + path + " both give " +
                    Family_Text(placing.families[s], placing.cell) + "; load only one";
        return all;
      }
      from[s] = path;
      store.AlphaStep[s] = one.AlphaStep[s];
      store.AlphaMax[s] = one.AlphaMax[s];
      store.BetaStep[s] = one.BetaStep[s];
      store.BetaMax[s] = one.BetaMax[s];
      store.PFDivisor[s] = one.PFDivisor[s];
      store.PFMax[s] = one.PFMax[s];
      store.PFData[s].swap(one.PFData[s]);
      store.PFLabel[s] = one.PFLabel[s];
      store.PFLoaded[s] = 1;
      all.note.Place(s, load.note.placed[s]);
    }
    auto append = [](auto& to, const auto& more) { to.insert(to.end(), more.begin(), more.end()); };
    append(all.note.otherFamily, load.note.otherFamily);
    append(all.note.fourIndex, load.note.fourIndex);
    append(all.note.indexed, load.note.indexed);
    append(all.note.given, load.note.given);
    for (const PlaneHkl& f : load.note.noCircle) all.note.Keep_No_Circle(f);
    for (const PlaneHkl& f : load.familiesHeld) Hold_Family(all, f, placing.cell);
    if (all.note.nameReplaced.empty()) {
      all.note.nameReplaced = load.note.nameReplaced;
      all.note.familyGiven = load.note.familyGiven;
    }
    append(all.note.repeated, load.note.repeated);
    append(all.note.cutOff, load.note.cutOff);
    append(all.note.damaged, load.note.damaged);
    append(all.corrected, load.corrected);
    append(all.note.notNumbers, load.note.notNumbers);
    append(all.note.remarks, load.note.remarks);
    all.fileSize += load.fileSize;
  }
  if (!Any_PF_Loaded(store) && (!all.note.otherFamily.empty() || !all.note.fourIndex.empty())) {
    all.noCircle = true;
  } else if (!Any_PF_Loaded(store)) {
    all.nothingDrawable = true;
    all.error = "no pole figure could be read";
    for (const std::string& path : paths)
      all.errorFile += (all.errorFile.empty() ? "" : ", ") + path;
  }
  return all;
}

std::string First_Raw_Count_File(const std::vector<std::string>& paths, std::string& layout) {
  for (const std::string& path : paths) {
    const RawFileRead read = Read_Raw_Figure_File(path);
    if (read.file.opened && !Holds_Own_Mrd(path, read.layout)) {
      layout = read.layout + (read.layout == "popLA" ? " .raw" : "");
      return path;
    }
  }
  return {};
}
