#include "cli/RenderMain.h"

#include <fcntl.h>
#include <unistd.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/RenderOptions.h"
#include "compose/Compose.h"
#include "measured/PoleFigureStore.h"

namespace fs = std::filesystem;

namespace {

// The palette of a picture when it has at most 256 colours: the greys by level, the few other
// colours (range circles, poles, mirror images) in a short list. False when there are more.
bool Palette_Of(const Picture& pic, std::vector<QRgb>& palette, std::vector<uchar>& index) {
  std::array<int, 256> greyIndex;
  greyIndex.fill(-1);
  std::vector<std::pair<QRgb, int>> others;
  palette.clear();
  index.resize(static_cast<size_t>(pic.Width()) * pic.Height());
  uchar* out = index.data();
  for (int y = 0; y < pic.Height(); ++y) {
    const uint8_t* p = pic.ScanLines[y];
    for (int x = 0; x < pic.Width(); ++x, p += 3) {
      const uint8_t b = p[0], g = p[1], r = p[2];
      int k;
      if (r == g && g == b) {
        k = greyIndex[r];
        if (k >= 0) {
          *out++ = static_cast<uchar>(k);
          continue;
        }
        k = greyIndex[r] = static_cast<int>(palette.size());
      } else {
        const QRgb c = qRgb(r, g, b);
        const auto found =
            std::find_if(others.begin(), others.end(),
                         [c](const std::pair<QRgb, int>& e) { return e.first == c; });
        if (found != others.end()) {
          *out++ = static_cast<uchar>(found->second);
          continue;
        }
        k = static_cast<int>(palette.size());
        others.emplace_back(c, k);
      }
      if (k > 255) return false;
      palette.push_back(qRgb(r, g, b));
      *out++ = static_cast<uchar>(k);
    }
  }
  return true;
}

}  // namespace

QImage Picture_To_Image(const Picture& pic, int scale) {
  scale = std::max(1, scale);
  const int width = pic.Width(), height = pic.Height();
  // A picture of few colours (every picture but a rare shading) is written with a palette: a
  // third of the bytes to compress.
  std::vector<QRgb> palette;
  std::vector<uchar> index;
  if (Palette_Of(pic, palette, index)) {
    QImage image(width * scale, height * scale, QImage::Format_Indexed8);
    image.setColorTable(QList<QRgb>(palette.begin(), palette.end()));
    for (int y = 0; y < height; ++y) {
      const uchar* src = index.data() + static_cast<size_t>(y) * width;
      uchar* row = image.scanLine(y * scale);
      for (int x = 0; x < width; ++x) std::memset(row + x * scale, src[x], scale);
      for (int k = 1; k < scale; ++k)
        std::memcpy(image.scanLine(y * scale + k), row, static_cast<size_t>(width) * scale);
    }
    return image;
  }
  QImage image(width * scale, height * scale, QImage::Format_RGB888);
  const qsizetype rowBytes = static_cast<qsizetype>(3) * width * scale;
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = pic.ScanLines[y];
    uchar* row = image.scanLine(y * scale);
    for (int x = 0; x < width; ++x) {
      const uint8_t b = src[3 * x], g = src[3 * x + 1], r = src[3 * x + 2];
      for (int k = 0; k < scale; ++k) {
        uchar* p = row + 3 * (x * scale + k);
        p[0] = r;
        p[1] = g;
        p[2] = b;
      }
    }
    for (int k = 1; k < scale; ++k) std::memcpy(image.scanLine(y * scale + k), row, rowBytes);
  }
  return image;
}

bool Write_Png(const QImage& image, const std::string& path, std::string& error) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Quality 80 is zlib's fastest level in Qt's PNG writer: compressing harder took most of the
  // time of a picture, for files hardly smaller.
  if (!image.save(&buffer, "PNG", 80)) {
    error = "the picture could not be encoded as PNG";
    return false;
  }
  // A hidden name of this process and picture beside the output, renamed over it once complete:
  // a reader never sees half a picture. No flush to the disk: a batch would wait on the disk for
  // every file, and after a crash of the machine a picture is cheap to draw again.
  static std::atomic<unsigned> serial{0};
  const fs::path out(path);
  const fs::path temp =
      out.parent_path() / ("." + out.filename().string() + ".part-" + std::to_string(getpid()) +
                           "-" + std::to_string(serial++));
  auto fail = [&](int code) {
    error = std::error_code(code, std::generic_category()).message();
    ::unlink(temp.c_str());
    return false;
  };
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = std::error_code(errno, std::generic_category()).message();
    return false;
  }
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int code = n < 0 ? errno : EIO;
      ::close(fd);
      return fail(code);
    }
    p += n;
    left -= n;
  }
  if (::close(fd) != 0) return fail(errno);
  if (::rename(temp.c_str(), out.c_str()) != 0) return fail(errno);
  return true;
}

namespace {

// What one job keeps between its files: nothing of one file's picture reaches the next.
struct Worker {
  PoleFigureStore store;
  ContourWork contours;
  Picture picture;
};

// Loads, composes and writes one picture; the reason when it fails. An empty input is the
// picture of the poles alone.
bool Render_One(const std::string& input, const std::string& output, const RenderOptions& o,
                Worker& w, std::string& error) {
  const PoleFigureStore* store = nullptr;
  if (!input.empty()) {
    const PFLoadResult loaded = Load_PF_File(w.store, input);
    if (!loaded.opened) {
      error = loaded.error.empty() ? "cannot be opened" : loaded.error;
      return false;
    }
    if (std::none_of(w.store.PFLoaded.begin(), w.store.PFLoaded.end(),
                     [](uint8_t f) { return f == 1; })) {
      error = "no pole figure could be read";
      return false;
    }
    store = &w.store;
  }
  // A fresh contour grid, as in a window just started: the smoothing reads the grid's margins,
  // which would otherwise carry the previous file's lines.
  std::fill(w.contours.ContourGrid.begin(), w.contours.ContourGrid.end(), 0);
  w.contours.ContourLevels.fill(0.0f);
  CountingGauge gauge;
  Compose_Picture(w.picture, store, o.compose, w.contours, gauge);
  std::string why;
  if (!Write_Png(Picture_To_Image(w.picture, o.scale), output, why)) {
    error = "cannot write " + output + ": " + why;
    return false;
  }
  return true;
}

// Errors and the progress line share stderr.
class Report {
 public:
  explicit Report(size_t total) : total_(total), progress_(total > 1 && isatty(STDERR_FILENO)) {}

  void Failed(const std::string& name, const std::string& reason) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (progress_) std::fputs("\r\x1b[K", stderr);
    std::fprintf(stderr, "%s: %s\n", name.c_str(), reason.c_str());
    if (progress_) Line();
  }
  void Done() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++done_;
    if (progress_) Line();
  }
  void Finish() {
    if (progress_) std::fputs("\n", stderr);
  }

 private:
  void Line() {
    std::fprintf(stderr, "\r%zu/%zu files", done_, total_);
    std::fflush(stderr);
  }

  std::mutex mutex_;
  size_t total_, done_ = 0;
  bool progress_;
};

}  // namespace

int RenderMain(int argc, char** argv) {
  // PNG is built into Qt; looking through the image plugins (and loading some) only costs time.
  QCoreApplication::setLibraryPaths({});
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
                   cmd.error.c_str());
      return 2;
    case RenderCommand::Kind::Run:
      break;
  }
  const RenderOptions& o = cmd.options;
  for (const std::string& w : cmd.warnings)
    std::fprintf(stderr, "pole-figures render: warning: %s\n", w.c_str());

  // Each output's folder (the --output-dir) is made before any picture is drawn.
  std::set<QString> folders;
  for (const std::string& out : o.outputs)
    folders.insert(QFileInfo(QFile::decodeName(out.c_str())).path());
  for (const QString& dir : folders) {
    if (!QDir().mkpath(dir)) {
      std::fprintf(stderr, "%s: cannot create the folder\n", QFile::encodeName(dir).constData());
      return 1;
    }
  }

  const size_t total = o.inputs.empty() ? 1 : o.inputs.size();
  Report report(total);
  std::atomic<size_t> next{0};
  std::atomic<bool> anyFailed{false};
  auto work = [&] {
    auto w = std::make_unique<Worker>();
    for (size_t k = next++; k < total; k = next++) {
      const std::string input = o.inputs.empty() ? std::string() : o.inputs[k];
      std::string error;
      if (!Render_One(input, o.outputs[k], o, *w, error)) {
        anyFailed = true;
        report.Failed(input.empty() ? o.outputs[k] : input, error);
      }
      report.Done();
    }
  };
  const int jobs = std::clamp(o.jobs, 1, static_cast<int>(total));
  std::vector<std::thread> threads;
  for (int j = 1; j < jobs; ++j) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
  report.Finish();
  return anyFailed ? 1 : 0;
}
