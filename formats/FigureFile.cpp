#include "formats/FigureFile.h"

#include <algorithm>

#include "formats/Layouts.h"
#include "formats/PopLA.h"
#include "formats/Resample.h"
#include "geometry/PlaneFamily.h"

namespace {

void Clear_Slots(PoleFigureStore& store) {
  store.PFLoaded.fill(0);
  store.PFMax.fill(0.0);
  for (auto& label : store.PFLabel) label.clear();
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

// Places the figures one layout's reader gave, by family, as the popLA reader places its own.
FigureLoad Place_Raw(PoleFigureStore& store, FigureLoad load, const RawReadResult& raw,
                     const std::string& path, int family) {
  const std::string fromName = Hkl_From_File_Name(path);
  int number = 0;
  for (const RawFigure& fig : raw.figures) {
    ++number;
    std::string label = fig.label;
    PlaneFamily f = Family_Of_Label(label);
    int slot = Family_Slot(f);
    if (f == PlaneFamily::Unreadable) {
      if (!fromName.empty()) {
        label = fromName;
        slot = Family_Slot(Family_Of_Label(label));
      } else if (family >= 0 && family < 3) {
        slot = family;
      } else {
        load.needsFamily = true;
        return Fail(store, load, "no (hkl) in the file or its name");
      }
    }
    const std::string shown = PF_Note_Label(label, number);
    if (slot < 0) {
      load.note.otherFamily.push_back(shown);
      continue;
    }
    if (load.note.filled[slot]) {
      load.note.repeated.push_back({shown, slot});
      continue;
    }
    std::string why;
    if (!Store_Raw_Figure(store, slot, fig, why))
      return Fail(store, load, load.layout + ": " + shown + ": " + why);
    store.PFLabel[slot] = label;
    load.note.Place(slot, shown);
  }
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

int Family_Option_Slot(std::string_view option) {
  return Family_Slot(Family_Of_Label(option));
}

bool Corrections_Asked(const PFCorrections& corrections) {
  return corrections.background != PFCorrections::Background::FromFile ||
         !corrections.defocusPath.empty();
}

FigureLoad Load_Figure_Bytes(PoleFigureStore& store, const uint8_t* data, size_t size,
                             const std::string& path, int family,
                             const PFCorrections& corrections) {
  FigureLoad load;
  load.opened = true;
  load.fileSize = static_cast<long long>(size);
  Clear_Slots(store);
  if (const char* utf16 = Utf16_Name(data, size)) {
    load.error = std::string("the file is ") + utf16 + " text; save it as UTF-8 or ASCII";
    return load;
  }
  const PFLayout* layout = PF_Layout_Of(data, size);
  if (!layout) {
    load.layout = "popLA";
    if (Corrections_Asked(corrections)) return Fail(store, load, kCorrectedLayoutRefusal);
    load.note = Load_PF_Bytes(store, data, size);
    if (!Any_PF_Loaded(store)) {
      load.nothingDrawable = true;
      load.error = "no pole figure could be read (layouts tried: " + PF_Layout_Names() + ")";
    }
    return load;
  }
  load.layout = layout->name;
  RawReadResult raw = layout->read(data, size);
  if (!raw.error.empty()) return Fail(store, load, load.layout + ": " + raw.error);
  const std::string why = Correct_Figures(raw.figures, path, corrections, load.corrected);
  if (!why.empty()) return Fail(store, load, why);
  load = Place_Raw(store, load, raw, path, family);
  if (load.error.empty() && !Any_PF_Loaded(store)) {
    load.nothingDrawable = true;
    load.error = "no pole figure could be read";
  }
  return load;
}

FigureLoad Load_Figure_File(PoleFigureStore& store, const std::string& path, int family,
                            const PFCorrections& corrections) {
  Clear_Slots(store);  // even a file that cannot be read must leave no figure shown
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
  FigureLoad load = Load_Figure_Bytes(store, bytes.data(), bytes.size(), path, family, corrections);
  load.fileSize = read.fileSize;
  if (!load.error.empty()) load.errorFile = path;
  return load;
}

FigureLoad Load_Figure_Files(PoleFigureStore& store, const std::vector<std::string>& paths,
                             int family, const PFCorrections& corrections) {
  if (paths.size() == 1) return Load_Figure_File(store, paths[0], family, corrections);
  Clear_Slots(store);
  FigureLoad all;
  all.opened = true;
  std::string from[3];  // the file that fills each slot
  PoleFigureStore one;
  for (const std::string& path : paths) {
    FigureLoad load = Load_Figure_File(one, path, family, corrections);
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
        all.error =
            from[s] + " and " + path + " both give " + Slot_Family_Name(s) + "; load only one";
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
    append(all.note.repeated, load.note.repeated);
    append(all.note.cutOff, load.note.cutOff);
    append(all.note.damaged, load.note.damaged);
    append(all.corrected, load.corrected);
    append(all.note.notNumbers, load.note.notNumbers);
    all.fileSize += load.fileSize;
  }
  if (!Any_PF_Loaded(store)) {
    all.nothingDrawable = true;
    all.error = "no pole figure could be read";
    for (const std::string& path : paths)
      all.errorFile += (all.errorFile.empty() ? "" : ", ") + path;
  }
  return all;
}
