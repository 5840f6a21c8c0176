#include "cli/RenderMain.h"

#include <png.h>
#include <signal.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "cli/Arguments.h"
#include "cli/FitMain.h"
#include "cli/PaperModule.h"
#include "cli/RenderOptions.h"
#include "compose/Compose.h"
#include "files/FileNames.h"
#include "files/PictureFile.h"
#include "formats/FigureFile.h"
#include "measured/PoleFigureStore.h"
#include "publish/PaperFigure.h"

namespace fs = std::filesystem;

namespace {

// The palette of a picture when it has at most 256 colours: the greys by level, the few other
// colours (range circles, poles, mirror images) in a short list. False when there are more.
bool Palette_Of(const Picture& pic, std::vector<uint8_t>& palette, std::vector<uint8_t>& index) {
  std::array<int, 256> greyIndex;
  greyIndex.fill(-1);
  std::vector<std::pair<uint32_t, int>> others;
  palette.clear();
  // The bounds in locals: the byte stores below may alias anything, the picture's size too.
  const int width = pic.Width(), height = pic.Height();
  index.resize(static_cast<size_t>(width) * height);
  uint8_t* out = index.data();
  for (int y = 0; y < height; ++y) {
    const uint8_t* p = pic.ScanLines[y];
    const uint8_t* const end = p + 3 * static_cast<size_t>(width);
    int last = -1;  // the index of the pixel before, for the runs of one colour
    for (; p != end; p += 3) {
      if (last >= 0) {
        // The rest of a run of one colour in a tight loop: most of a picture is such runs.
        const uint8_t b0 = p[-3], g0 = p[-2], r0 = p[-1];
        const uint8_t k0 = static_cast<uint8_t>(last);
        while (p != end && p[0] == b0 && p[1] == g0 && p[2] == r0) {
          *out++ = k0;
          p += 3;
        }
        if (p == end) break;
      }
      const uint8_t b = p[0], g = p[1], r = p[2];
      int k;
      if (r == g && g == b) {
        k = greyIndex[r];
        if (k >= 0) {
          *out++ = static_cast<uint8_t>(last = k);
          continue;
        }
        k = greyIndex[r] = static_cast<int>(palette.size() / 3);
      } else {
        const uint32_t c = (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
        const auto found =
            std::find_if(others.begin(), others.end(),
                         [c](const std::pair<uint32_t, int>& e) { return e.first == c; });
        if (found != others.end()) {
          *out++ = static_cast<uint8_t>(last = found->second);
          continue;
        }
        k = static_cast<int>(palette.size() / 3);
        others.emplace_back(c, k);
      }
      if (k > 255) {
        palette.clear();
        return false;
      }
      palette.insert(palette.end(), {r, g, b});
      *out++ = static_cast<uint8_t>(last = k);
    }
  }
  return true;
}

// Where libpng writes the encoded file; its errors come back through the jump buffer.
struct PngSink {
  std::vector<uint8_t> bytes;
  std::string error;
};

void Png_Write(png_structp png, png_bytep data, size_t length) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  sink->bytes.insert(sink->bytes.end(), data, data + length);
}

void Png_Flush(png_structp) {}

[[noreturn]] void Png_Error(png_structp png, png_const_charp message) {
  auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  sink->error = message ? message : "libpng error";
  png_longjmp(png, 1);
}

void Png_Warning(png_structp, png_const_charp) {}

// The bits a pixel of the image takes in the file: a contour picture has a handful of greys, and
// half a byte a pixel is half the bytes to compress.
int Png_Depth(const PngImage& image) {
  if (!image.Indexed()) return 8;
  const size_t colours = image.palette.size() / 3;
  return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
}

// Encodes the image, its rows already at `depth` bits a pixel, into sink->bytes; false with
// sink->error set when libpng refused. Nothing with a destructor lives in this frame, so the jump
// back from an error skips nothing.
bool Encode_Png(const PngImage& image, int depth, const png_bytep* rows, PngSink* sink) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, Png_Error, Png_Warning);
  if (!png) {
    sink->error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    sink->error = "out of memory";
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, sink, Png_Write, Png_Flush);
  // zlib's fastest level: compressing harder took most of the time of a picture, for files
  // hardly smaller. A picture of few colours (contours) is long runs of one colour: looking for
  // runs alone is faster and even smaller there, though not for the greys of a shading.
  png_set_compression_level(png, 1);
  if (depth < 8) png_set_compression_strategy(png, Z_RLE);
  if (image.Indexed()) {
    const int colours = static_cast<int>(image.palette.size() / 3);
    png_set_IHDR(png, info, image.width, image.height, depth, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::array<png_color, 256> entries;
    for (int k = 0; k < colours; ++k)
      entries[k] = {image.palette[3 * k], image.palette[3 * k + 1], image.palette[3 * k + 2]};
    png_set_PLTE(png, info, entries.data(), colours);
  } else {
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  }
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(rows));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

PngImage Picture_To_Image(const Picture& pic, int scale) {
  scale = std::max(1, scale);
  const int width = pic.Width(), height = pic.Height();
  PngImage image;
  image.width = width * scale;
  image.height = height * scale;
  // A picture of few colours (every picture but a rare shading) is written with a palette: a
  // third of the bytes to compress.
  std::vector<uint8_t> index;
  if (Palette_Of(pic, image.palette, index)) {
    if (scale == 1) {
      image.pixels = std::move(index);
      return image;
    }
    const size_t rowBytes = static_cast<size_t>(image.width);
    image.pixels.resize(rowBytes * image.height);
    for (int y = 0; y < height; ++y) {
      const uint8_t* src = index.data() + static_cast<size_t>(y) * width;
      uint8_t* row = image.pixels.data() + rowBytes * y * scale;
      for (int x = 0; x < width; ++x) std::memset(row + x * scale, src[x], scale);
      for (int k = 1; k < scale; ++k) std::memcpy(row + rowBytes * k, row, rowBytes);
    }
    return image;
  }
  const size_t rowBytes = static_cast<size_t>(3) * image.width;
  image.pixels.resize(rowBytes * image.height);
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = pic.ScanLines[y];
    uint8_t* row = image.pixels.data() + rowBytes * y * scale;
    for (int x = 0; x < width; ++x) {
      const uint8_t b = src[3 * x], g = src[3 * x + 1], r = src[3 * x + 2];
      for (int k = 0; k < scale; ++k) {
        uint8_t* p = row + 3 * (x * scale + k);
        p[0] = r;
        p[1] = g;
        p[2] = b;
      }
    }
    for (int k = 1; k < scale; ++k) std::memcpy(row + rowBytes * k, row, rowBytes);
  }
  return image;
}

bool Write_Png(const PngImage& image, const std::string& path, std::string& error) {
  const int depth = Png_Depth(image);
  const size_t rowBytes = static_cast<size_t>(image.width) * (image.Indexed() ? 1 : 3);
  // Indices of fewer bits are packed here, the first pixel in the high bits of its byte, in one
  // pass instead of libpng's pixel by pixel.
  std::vector<uint8_t> packed;
  size_t packedBytes = rowBytes;
  if (depth < 8) {
    const int perByte = 8 / depth;
    packedBytes = (static_cast<size_t>(image.width) + perByte - 1) / perByte;
    packed.resize(packedBytes * image.height);
    uint8_t* dst = packed.data();
    for (int y = 0; y < image.height; ++y) {
      const uint8_t* src = image.pixels.data() + rowBytes * y;
      for (int x = 0; x < image.width;) {
        unsigned byte = 0;
        for (int i = 0; i < perByte; ++i, ++x)
          byte = (byte << depth) | (x < image.width ? src[x] : 0u);
        *dst++ = static_cast<uint8_t>(byte);
      }
    }
  }
  const uint8_t* base = depth < 8 ? packed.data() : image.pixels.data();
  std::vector<png_bytep> rows(static_cast<size_t>(image.height));
  for (int y = 0; y < image.height; ++y) rows[y] = const_cast<png_bytep>(base + packedBytes * y);
  PngSink sink;
  if (!Encode_Png(image, depth, rows.data(), &sink)) {
    error = "the picture could not be encoded as PNG";
    return false;
  }
  // No flush to the disk: a batch would wait on the disk for every file, and after a crash of
  // the machine a picture is cheap to draw again.
  return Write_Picture_File(path, sink.bytes.data(), sink.bytes.size(), error);
}

namespace {

// What one job keeps between its files: nothing of one file's picture reaches the next.
struct Worker {
  PoleFigureStore store;
  ContourWork contours;
  Picture picture;
};

// The signal that asked the batch to stop, 0 while none has.
std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

extern "C" void On_Stop_Signal(int signal) {
  stopSignal.store(signal);
}

// Loads, composes and writes one picture. False with the message for the user when it fails
// ("FILE: reason", or a sentence naming the files); also false, with no message, when the batch
// was stopped before the picture was written. `notes` gets the lines worth telling: what went
// into which circle, and a fit that found nothing. No input is the picture of the poles alone.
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
  if (!inputs.empty()) {
    const FigureLoad loaded = Load_Figure_Files(w.store, inputs, o.family);
    if (!loaded.error.empty()) {
      error = loaded.errorFile.empty() ? loaded.error : loaded.errorFile + ": " + loaded.error;
      if (loaded.needsFamily) error += "; give --family";
      return false;
    }
    notes.push_back(PF_Load_Note_Text(names, loaded.note));
    store = &w.store;
  }
  ComposeSettings settings = o.compose;
  if (o.fit && store && settings.poles) {
    // The poles of the best fit, as if its angles had been given with --euler.
    FitOptions options;
    options.top = 1;
    const FitResult fit = Fit_Orientations(*store, Fit_Cell(settings.poles->cell), options);
    if (fit.orientations.empty()) {
      notes.push_back(names + ": " + No_Component_Text(fit.bestScore) + "; drawn without poles");
      settings.poles.reset();
    } else {
      settings.poles->cell.phi1 = fit.orientations.front().angles.phi1;
      settings.poles->cell.Phi = fit.orientations.front().angles.Phi;
      settings.poles->cell.phi2 = fit.orientations.front().angles.phi2;
    }
  }
  std::string why;
  if (o.paper) {
    PaperOutput paper;
    PaperSettings paperSettings = o.paperSettings;
    paperSettings.stop = &stopSignal;  // a stop ends the drawing in flight
    // The drawing's module and its libraries load while the contour lines are found. (Loading
    // on a thread of its own would hold up the start of those threads: glibc makes a new
    // thread wait for a library being loaded.)
    const PaperScene scene =
        Build_Paper_Scene(store, settings, Paper_Poles(settings), paperSettings, Load_Paper_Module);
    bool ok = Draw_Paper_In_Module(o.format, store, settings, scene, paperSettings, paper, why);
    if (stopSignal.load() != 0) return false;  // not started: nothing of it reaches the disk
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

void Install_Stop_Handlers() {
  // An interrupted batch ends the pictures being drawn, writes none of them and starts no other,
  // so no temporary stays behind and every picture under its name is whole. The handler is reset
  // by its first signal: a second one ends the program at once.
  struct sigaction stop {};
  stop.sa_handler = On_Stop_Signal;
  stop.sa_flags = SA_RESETHAND;
  sigemptyset(&stop.sa_mask);
  sigset_t ours;
  sigemptyset(&ours);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal the caller ignores (nohup's SIGHUP, a background job's SIGINT) stays ignored.
    struct sigaction before {};
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &stop, nullptr);
    sigaddset(&ours, signal);
  }
  // One that came while the program started, held back by a mask it inherited, is a stop now.
  sigprocmask(SIG_UNBLOCK, &ours, nullptr);
}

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
      const bool written = Render_One(inputs, o.outputs[k], o, *w, error, notes);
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
