#include "cli/RenderMain.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <vector>

#include "cli/Arguments.h"
#include "cli/FitMain.h"
#include "cli/OdfMain.h"
#include "cli/PaperModule.h"
#include "cli/RenderOptions.h"
#include "cli/StopSignal.h"
#include "compose/Compose.h"
#include "files/FileNames.h"
#include "files/PictureFile.h"
#include "formats/FigureFile.h"
#include "formats/Resample.h"
#include "measured/PoleFigureStore.h"
#include "publish/PaperFigure.h"

namespace fs = std::filesystem;

bool Write_Png(const PngImage& image, const std::string& path, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!Encode_Png(image, bytes, error)) return false;
  // No flush to the disk: a batch would wait on the disk for every file, and after a crash of
  // the machine a picture is cheap to draw again.
  return Write_Picture_File(path, bytes.data(), bytes.size(), error);
}

namespace {

// What one job keeps between its files: nothing of one file's picture reaches the next.
struct Worker {
  PoleFigureStore store;
  ContourWork contours;
  Picture picture;
};

std::atomic<int>& stopSignal = Stop_Signal();

// Loads, composes and writes one picture. False with the message for the user when it fails
// ("FILE: reason", or a sentence naming the files); also false, with no message, when the batch
// was stopped before the picture was written. `notes` gets the lines worth telling: what went
// into which circle, and a fit that found nothing. No input is the picture of the poles alone.
// The poles of the store's best fit, as if its angles had been given with --euler; none, with a
// note saying why, when the fit finds no orientation.
void Fit_Poles(const PoleFigureStore& store, const std::string& names, ComposeSettings& settings,
               std::optional<LaueClass> laue, std::vector<std::string>& notes) {
  if (!settings.poles) return;
  FitOptions options;
  options.top = 1;
  const FitResult fit = Fit_Orientations(store, Fit_Cell(settings.poles->cell, laue), options);
  if (fit.orientations.empty()) {
    const std::string why =
        fit.free.kind != FreeTurn::None
            ? "the measured range cannot fix the orientation: " + Free_Turn_Text(fit.free)
            : No_Component_Text(fit.bestScore);
    notes.push_back(names + ": " + why + "; drawn without poles");
    settings.poles.reset();
    return;
  }
  settings.poles->cell.phi1 = fit.orientations.front().angles.phi1;
  settings.poles->cell.Phi = fit.orientations.front().angles.Phi;
  settings.poles->cell.phi2 = fit.orientations.front().angles.phi2;
}

// The stores' figures replaced by the ODF's: recalculated, or measured minus recalculated (its size
// alone when `size` is set). rp gets the RP error of the measured figure of each family used.
bool Replace_By_Odf(const std::vector<std::string>& inputs, const RenderOptions& o,
                    const std::vector<PoleFigureStore*>& stores, bool size, std::string& error,
                    std::vector<std::string>& notes, std::vector<OdfFigureUsed>* used = nullptr) {
  std::vector<RawFigure> figures;
  const FigureLoad read = Read_Placed_Figures(inputs, o.placing.placing, o.corrections, figures);
  if (!read.error.empty()) {
    error = read.error;  // the caller names the files
    return false;
  }
  OdfOptions options = o.odf;
  options.stop = &stopSignal;
  // Jobs that run side by side share the memory bound.
  options.maxMemoryMb =
      o.odf.maxMemoryMb / std::max(1, std::min<int>(o.jobs, int(o.outputs.size())));
  options.threads = o.jobs > 1 ? 1 : 0;  // the jobs already keep every core busy
  const OdfResult r = Compute_Odf(figures, o.placing.placing.cell, options);
  if (r.interrupted) return false;  // the batch says it was stopped
  if (!r.error.empty()) {
    error = r.error;
    return false;
  }
  if (used) *used = r.figures;
  std::string rp;
  for (const OdfFigureUsed& f : r.figures) {
    char t[64];
    std::snprintf(t, sizeof t, "%s%s %.1f %%", rp.empty() ? "" : ", ", f.label.c_str(), f.rp);
    rp += t;
  }
  std::string names;
  for (const std::string& input : inputs) names += (names.empty() ? "" : ", ") + input;
  notes.push_back(names + ": " + (o.recalculated ? "recalculated" : "measured minus recalculated") +
                  " from the ODF (RP " + rp + ")");
  for (PoleFigureStore* store : stores) {
    if (o.recalculated) {
      if (!Store_Recalculated_Figures(r.odf, *store, error)) return false;
      continue;
    }
    for (int slot = 0; slot < 3; ++slot) {
      RawFigure calc = Recalculated_Figure(r.odf, Circle_Family(*store, slot));
      if (!store->PFLoaded[slot]) continue;
      // Measured (in mrd, by the factor the reconstruction found for it) against recalculated,
      // at the measured figure's own points.
      const std::string label = store->PFLabel[slot];
      double factor = 0;
      for (const OdfFigureUsed& f : r.figures)
        if (f.label == label && Label_Indices(f.label)) {
          const std::array<int, 3> a = *Label_Indices(f.label);
          if (Same_Family({a[0], a[1], a[2]}, store->SlotFamily[slot],
                          CrystalSymmetry::Of(o.placing.placing.cell)))
            factor = f.normalisation;
        }
      if (factor <= 0) {
        store->PFLoaded[slot] = 0;  // left out of the ODF: nothing to compare
        continue;
      }
      RawFigure measured = Store_Slot_Figure(*store, slot);
      const double step = calc.tilts.size() > 1 ? calc.tilts[1] : 5;
      for (size_t i = 0; i < measured.tilts.size(); ++i)
        for (size_t j = 0; j < measured.azimuths.size(); ++j) {
          // Bilinear in the recalculated figure's grid, round the circle.
          const double a = measured.tilts[i] / step, b = measured.azimuths[j] / step;
          const size_t k0 = std::min(size_t(a), calc.tilts.size() - 1);
          const size_t k1 = std::min(k0 + 1, calc.tilts.size() - 1);
          const size_t n = calc.azimuths.size();
          const size_t j0 = size_t(b) % n, j1 = (j0 + 1) % n;
          const double u = std::clamp(a - double(k0), 0.0, 1.0), v = b - std::floor(b);
          const double c = (1 - u) * ((1 - v) * calc.values[k0][j0] + v * calc.values[k0][j1]) +
                           u * ((1 - v) * calc.values[k1][j0] + v * calc.values[k1][j1]);
          // Signed on a paper figure's diverging map; the window's grey and |Δ| run from 0.
          const double delta = factor * measured.values[i][j] - c;
          measured.values[i][j] = size ? std::fabs(delta) : delta;
        }
      measured.label = label;
      if (!Store_Raw_Figure(*store, slot, measured, error)) return false;
    }
  }
  return true;
}

// The note of a load into several stores, three circles each: where each figure went, and what of
// the files no circle shows, as one line.
std::string Circles_Note(const std::string& names, const std::vector<FigureLoad>& loads,
                         const std::vector<PaperCircle>& circles,
                         const std::vector<PoleFigureStore>& stores) {
  if (loads.size() == 1 && circles.size() == 3) return PF_Load_Note_Text(names, loads[0].note);
  std::string placed, empty;
  std::set<std::string> drawn;
  for (const PaperCircle& c : circles) {
    const size_t group = static_cast<size_t>(c.store - stores.data());
    const PFLoadNote& n = loads[group].note;
    const std::string family = Family_Text(c.family, n.cell);
    if (n.filled[c.slot]) {
      placed += (placed.empty() ? "" : ", ") + n.placed[c.slot] + " in " + family;
      drawn.insert(n.placed[c.slot]);
    } else {
      empty += (empty.empty() ? "" : ", ") + family;
    }
  }
  // What the first load says beyond its circles, less the figures other circles drew.
  PFLoadNote rest = loads[0].note;
  rest.filled = {};
  rest.repeated.clear();
  std::vector<std::string> other;
  for (const std::string& label : rest.otherFamily)
    if (!drawn.count(label)) other.push_back(label);
  rest.otherFamily = other;
  std::vector<PlaneHkl> noCircle;
  const CrystalSymmetry system = CrystalSymmetry::Of(rest.cell);
  for (const PlaneHkl& f : rest.noCircle) {
    bool shown = false;
    for (const PaperCircle& c : circles) shown = shown || Same_Family(c.family, f, system);
    if (!shown) noCircle.push_back(f);
  }
  rest.noCircle = noCircle;
  std::string text = PF_Load_Note_Text("", rest);  // ": nothing drawn; ..."
  const std::string nothing = ": " + std::string(PFNoteWords{}.nothingDrawn);
  if (text.rfind(nothing, 0) == 0) text = text.substr(nothing.size());
  return names + ": " + (placed.empty() ? std::string(PFNoteWords{}.nothingDrawn) : placed) + text +
         (empty.empty() || placed.empty() ? "" : "; " + empty + " empty");
}

// The circles of a paper figure: the families given (--families, 1 to 12), every family the files
// hold (auto), or the circles' own that a figure fills; each circle's figure in one of `stores`,
// three circles a store.
bool Load_Paper_Circles(const std::vector<std::string>& inputs, const RenderOptions& o,
                        std::vector<PoleFigureStore>& stores, std::vector<PaperCircle>& circles,
                        std::string& error, std::vector<std::string>& notes) {
  std::string names;
  for (const std::string& input : inputs) names += (names.empty() ? "" : ", ") + input;
  PlacingArgs placing = o.placing;
  std::vector<PlaneHkl> families = placing.familyList;
  std::vector<FigureLoad> loads;
  stores.clear();
  stores.reserve(kMaxFamilies / 3 + 1);
  auto load = [&](const PlacingArgs& args) {
    stores.emplace_back();
    PlacingArgs a = args;
    loads.push_back(Load_Placed(stores.back(), inputs, a, o.corrections));
    const FigureLoad& loaded = loads.back();
    if (loaded.error.empty()) return a;
    error = loaded.errorFile.empty() ? loaded.error : loaded.errorFile + ": " + loaded.error;
    if (loaded.needsFamily) error += Needs_Family_Text(loaded);
    return a;
  };
  if (placing.familiesAuto || families.empty()) {
    // The circles' own (or the first three held); then every family held, for auto.
    const PlacingArgs first = load(placing);
    if (!error.empty()) return false;
    if (placing.familiesAuto) {
      families = first.familyList;
    } else {
      for (int k = 0; k < 3; ++k)
        if (loads[0].note.filled[k]) families.push_back(first.placing.families[k]);
      if (families.empty())
        families.assign(first.placing.families.begin(), first.placing.families.end());
    }
    stores.clear();
    loads.clear();
  }
  placing.familiesAuto = false;
  for (size_t g = 0; g < families.size(); g += 3) {
    PlacingArgs group = placing;
    // A short last group repeats its first family: the repeat takes no figure of its own.
    for (size_t k = 0; k < 3; ++k)
      group.placing.families[k] = families[g + k < families.size() ? g + k : g];
    load(group);
    if (!error.empty()) return false;
  }
  circles.clear();
  for (size_t k = 0; k < families.size(); ++k)
    circles.push_back({families[k], &stores[k / 3], static_cast<int>(k % 3)});
  notes.push_back(Circles_Note(names, loads, circles, stores));
  for (const std::string& line : loads[0].corrected) notes.push_back(names + ": " + line);
  return true;
}

// A paper figure of the inputs (or of the poles alone) with the settings; the picture's bytes
// or pixels in paper. False with the message for the user, or with drawing set and the reason
// when the picture could not be drawn.
bool Draw_Paper(const std::vector<std::string>& inputs, const RenderOptions& o,
                ComposeSettings settings, PaperOutput& paper, std::string& error,
                std::vector<std::string>& notes, bool& drawing) {
  drawing = false;
  std::string names;
  for (const std::string& input : inputs) names += (names.empty() ? "" : ", ") + input;
  std::vector<PoleFigureStore> stores;
  std::vector<PaperCircle> circles;
  if (!inputs.empty()) {
    if (!Load_Paper_Circles(inputs, o, stores, circles, error, notes)) return false;
  } else {
    const std::vector<PlaneHkl> own =
        o.placing.familyList.empty() ? std::vector<PlaneHkl>(o.placing.placing.families.begin(),
                                                             o.placing.placing.families.end())
                                     : o.placing.familyList;
    for (const PlaneHkl& f : own) circles.push_back({f});
  }
  if (!stores.empty() && (o.recalculated || o.difference)) {
    std::vector<PoleFigureStore*> all;
    for (PoleFigureStore& s : stores) all.push_back(&s);
    std::vector<OdfFigureUsed> used;
    std::string why;
    if (!Replace_By_Odf(inputs, o, all, o.differenceSize, why, notes, &used)) {
      error = names + ": " + why;
      return false;
    }
    // Each circle's RP: that of the measured figure of its family.
    for (PaperCircle& c : circles)
      for (const OdfFigureUsed& f : used)
        if (Same_Family({f.hkl[0], f.hkl[1], f.hkl[2]}, c.family,
                        CrystalSymmetry::Of(o.placing.placing.cell)))
          c.rp = f.rp;
  }
  std::vector<PlaneHkl> families;
  for (const PaperCircle& c : circles) families.push_back(c.family);
  if (o.fit && !stores.empty())
    Fit_Poles(stores[0], names, settings, o.placing.placing.cell.laue, notes);
  PaperSettings paperSettings = o.paperSettings;
  paperSettings.stop = &stopSignal;  // a stop ends the drawing in flight
  // The drawing's module and its libraries load while the contour lines are found. (Loading on a
  // thread of its own would hold up the start of those threads: glibc makes a new thread wait
  // for a library being loaded.)
  const PaperScene scene =
      Build_Paper_Circles(circles, o.placing.placing.cell, settings,
                          Paper_Circle_Poles(settings, families), paperSettings, Load_Paper_Module);
  drawing = true;
  return Draw_Paper_In_Module(o.format, nullptr, settings, scene, paperSettings, paper, error);
}

bool Render_One(const std::vector<std::string>& inputs, const std::string& output,
                const RenderOptions& o, Worker& w, std::string& error,
                std::vector<std::string>& notes) {
  // An output that must not be replaced is refused before the work of drawing it.
  if (output != "-") {
    const std::string refused = Output_Refusal(output);
    if (!refused.empty()) {
      error = output + ": " + refused;
      return false;
    }
  }
  const PoleFigureStore* store = nullptr;
  std::string names;
  for (const std::string& input : inputs) names += (names.empty() ? "" : ", ") + input;
  if (o.paper) {
    PaperOutput paper;
    std::string why;
    bool drawing = false;
    bool ok = Draw_Paper(inputs, o, o.compose, paper, why, notes, drawing);
    if (stopSignal.load() != 0) return false;  // not started: nothing of it reaches the disk
    if (!ok && !drawing) {
      error = why;  // a load's or the ODF's reason, naming the files
      return false;
    }
    if (ok && o.format == PaperFormat::Png) {
      PngImage image;
      image.width = paper.width;
      image.height = paper.height;
      image.pixels = std::move(paper.rgb);
      ok = Write_Png(image, output, why);
    } else if (ok) {
      ok = Write_Picture_File(output, paper.bytes.data(), paper.bytes.size(), why);
    }
    if (!ok) error = (output != "-" || names.empty() ? output : names) + ": " + why;
    return ok;
  }
  if (!inputs.empty()) {
    PlacingArgs placing = o.placing;
    const FigureLoad loaded = Load_Placed(w.store, inputs, placing, o.corrections);
    if (!loaded.error.empty()) {
      error = loaded.errorFile.empty() ? loaded.error : loaded.errorFile + ": " + loaded.error;
      if (loaded.needsFamily) error += Needs_Family_Text(loaded);
      return false;
    }
    notes.push_back(PF_Load_Note_Text(names, loaded.note));
    for (const std::string& line : loaded.corrected) notes.push_back(names + ": " + line);
    if (!Normalise_Figures(w.store, inputs, o, error, notes)) return false;
    store = &w.store;
  }
  if (store && (o.recalculated || o.difference)) {
    std::string why;
    // The window's grey runs from 0: the size of the difference.
    if (!Replace_By_Odf(inputs, o, {&w.store}, true, why, notes)) {
      error = names + ": " + why;
      return false;
    }
  }
  ComposeSettings settings = o.compose;
  // The poles follow the circles' families, which --families auto takes from the files.
  if (settings.poles && store) settings.poles->families = store->SlotFamily;
  if (o.fit && store) Fit_Poles(*store, names, settings, o.placing.placing.cell.laue, notes);
  std::string why;
  // A fresh contour grid, as in a window just started: the smoothing reads the grid's margins,
  // which would otherwise carry the previous file's lines.
  std::fill(w.contours.ContourGrid.begin(), w.contours.ContourGrid.end(), 0);
  w.contours.ContourLevels.fill(0.0f);
  CountingGauge gauge;
  Compose_Picture(w.picture, store, settings, w.contours, gauge);
  if (stopSignal.load() != 0) return false;  // not started: nothing of it reaches the disk
  if (!Write_Png(Picture_To_Image(w.picture, o.scale), output, why)) {
    error = (output != "-" || names.empty() ? output : names) + ": " + why;
    return false;
  }
  return true;
}

// Errors and the progress line share stderr.
class Report {
 public:
  explicit Report(size_t total) : total_(total), progress_(total > 1 && isatty(STDERR_FILENO)) {}

  // One line on stderr: a file that failed, or a note worth telling.
  void Say(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (progress_) std::fputs("\r\x1b[K", stderr);
    std::fprintf(stderr, "%s\n", Shown_Name(line).c_str());
    if (progress_) Line();
  }
  void Done(bool written) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++done_;
    written_ += written;
    if (progress_) Line();
  }
  void Finish() {
    if (progress_) std::fputs("\n", stderr);
  }
  size_t Written() const { return written_; }

 private:
  void Line() {
    std::fprintf(stderr, "\r%zu/%zu files", done_, total_);
    std::fflush(stderr);
  }

  std::mutex mutex_;
  size_t total_, done_ = 0, written_ = 0;
  bool progress_;
};

}  // namespace

int RenderMain(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 2; i < argc; ++i) args.emplace_back(argv[i]);
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const RenderCommand cmd = Parse_Render_Args(args, cores);
  switch (cmd.kind) {
    case RenderCommand::Kind::Help:
      std::fputs(Render_Help().c_str(), stdout);
      return 0;
    case RenderCommand::Kind::UsageError:
      std::fprintf(stderr, "pole-figures render: %s\nTry 'pole-figures render --help' for more.\n",
                   Shown_Name(cmd.error).c_str());
      return 2;
    case RenderCommand::Kind::Run:
      break;
  }
  const RenderOptions& o = cmd.options;
  for (const std::string& w : cmd.warnings)
    std::fprintf(stderr, "pole-figures render: warning: %s\n", Shown_Name(w).c_str());

  // A picture is no text: a terminal would show it as noise and be left in a strange state.
  if (o.outputs.size() == 1 && o.outputs[0] == "-" && isatty(STDOUT_FILENO)) {
    std::fputs(
        "pole-figures render: standard output is a terminal; give -o FILE, or send the picture "
        "into a pipe or a file\n",
        stderr);
    return 2;
  }

  // Each output's folder (the --output-dir) is made before any picture is drawn.
  std::set<std::string> folders;
  for (const std::string& out : o.outputs) {
    if (out == "-") continue;
    const fs::path parent = fs::path(out).parent_path();
    if (!parent.empty()) folders.insert(parent.string());
  }
  for (const std::string& dir : folders) {
    std::string why;
    if (!Make_Folders(dir, why)) {
      std::fprintf(stderr, "%s\n", Shown_Name(dir + ": cannot create the folder: " + why).c_str());
      return 1;
    }
  }

  const size_t total = o.outputs.size();
  Report report(total);
  std::atomic<size_t> next{0};
  std::atomic<bool> anyFailed{false};
  auto work = [&] {
    auto w = std::make_unique<Worker>();
    for (size_t k = next++; k < total && stopSignal.load() == 0; k = next++) {
      std::vector<std::string> inputs;
      if (o.combine)
        inputs = o.inputs;
      else if (!o.inputs.empty())
        inputs = {o.inputs[k]};
      std::string error;
      std::vector<std::string> notes;
      bool written = false;
      try {
        written = Render_One(inputs, o.outputs[k], o, *w, error, notes);
      } catch (const std::bad_alloc&) {
        error = o.outputs[k] + ": out of memory";
      }
      for (const std::string& note : notes) report.Say(note);
      if (!written && !error.empty()) {
        anyFailed = true;
        report.Say(error);
      }
      report.Done(written);
    }
  };
  const int jobs = std::clamp(o.jobs, 1, static_cast<int>(total));
  std::vector<std::thread> threads;
  for (int j = 1; j < jobs; ++j) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
  report.Finish();
  if (const int signal = stopSignal.load()) {
    std::fprintf(stderr, "interrupted: %zu of %zu pictures written\n", report.Written(), total);
    return 128 + signal;
  }
  return anyFailed ? 1 : 0;
}
