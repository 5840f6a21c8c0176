// "Compute ODF" of the menus: the computation on a worker thread, its progress and its outcome.

#include "app/OdfAction.h"

#include <QLocale>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <new>

#include "app/Document.h"
#include "odf/OdfFigures.h"

struct OdfComputation::Job {
  std::vector<std::string> files;
  PFCorrections corrections;
  UnitCell cell;
  OdfOptions options;
  QString suggestedSave;
  unsigned generation = 0;
  // Out of the worker, read once it has finished.
  std::string readError;  // "file: reason" when a file could not be read again
  OdfResult result;
  OdfViews views;
  // Set from the window's thread: Cancel, or the figures it was computing for went away.
  std::atomic<int> stop{0};
};

QString Odf_Error_Text(const std::string& reason, bool english) {
  // The core's reasons in Polish; a reason without a translation is shown as the core words it.
  struct Words {
    const char* english;
    const char* polish;
  };
  static const Words table[] = {
      {"an ODF needs at least two pole figures of different families",
       "ODF wymaga co najmniej dwóch figur biegunowych różnych rodzin płaszczyzn"},
      {"an ODF is computed for cubic crystals only, and this cell is not cubic",
       "ODF liczy się tylko dla kryształów regularnych, a ta komórka nie jest regularna"},
  };
  QString text = QString::fromStdString(reason);
  if (!english)
    for (const Words& w : table)
      if (reason == w.english) text = QString::fromUtf8(w.polish);
  return (english ? QStringLiteral("Cannot compute the ODF: %1")
                  : QString::fromUtf8("Nie można obliczyć ODF: %1"))
      .arg(text);
}

std::optional<LaueClass> Laue_For(const UnitCell& cell, std::optional<LaueClass> chosen) {
  if (!chosen) return std::nullopt;
  const std::vector<LaueClass> allowed = Laue_Classes_Of(Crystal_System_Of(cell));
  if (std::find(allowed.begin(), allowed.end(), *chosen) == allowed.end()) return std::nullopt;
  return chosen;
}

OdfComputation::OdfComputation(ActionHost& host, WindowDocument& doc, QProgressBar* gauge)
    : host_(host), gauge_(gauge), doc_(doc) {
  connect(&doc, &WindowDocument::OdfDropped, this, &OdfComputation::Forget);
  // Cancel sits in the status bar, beside the picture's gauge, while a computation runs.
  if (auto* window = qobject_cast<QMainWindow*>(host.Action_Owner())) {
    cancel_ = new QPushButton(window->statusBar());
    cancel_->setObjectName(QStringLiteral("OdfCancel"));
    window->statusBar()->addPermanentWidget(cancel_);
    cancel_->hide();
    connect(cancel_, &QPushButton::clicked, this, &OdfComputation::Cancel);
  }
}

std::shared_ptr<const OdfResult> OdfComputation::Result() const {
  return doc_.Odf();
}

OdfComputation::~OdfComputation() {
  Cancel();
  if (thread_) {
    thread_->wait();
    delete thread_;
  }
  delete window_;
}

void OdfComputation::Start(const std::vector<std::string>& files, const UnitCell& cell,
                           const QString& suggestedSave, const PFCorrections& corrections) {
  if (thread_) return;
  auto job = std::make_shared<Job>();
  job->files = files;
  job->corrections = corrections;
  job->cell = cell;
  job->cell.laue = Laue_For(cell, Laue);
  job->options = Options;
  job->options.stop = &job->stop;
  job->suggestedSave = suggestedSave;
  job->generation = generation_;
  // The gauge follows the iterations and names the last one's RP; the core calls back on the
  // worker, the gauge is set here.
  const int cap = std::max(1, job->options.maxIterations);
  QPointer<QProgressBar> gauge = gauge_;
  job->options.progress = [this, gauge, cap](int iteration, double rp) {
    QMetaObject::invokeMethod(
        this,
        [this, gauge, cap, iteration, rp] {
          if (!gauge || !thread_) return;
          const bool english = host_.Action_English();
          gauge->setFormat((english ? QStringLiteral("Iteration %1, RP %2 %")
                                    : QStringLiteral("Iteracja %1, RP %2 %"))
                               .arg(iteration)
                               .arg(QLocale().toString(rp, 'f', 1)));
          gauge->setValue(std::max(gauge->value(), std::clamp(100 * iteration / cap, 0, 100)));
        },
        Qt::QueuedConnection);
  };
  thread_ = QThread::create([job] {
    // An allocation that fails is the computation's error, said as any other, never an abort.
    try {
      std::vector<RawFigure> figures;
      for (const std::string& file : job->files) {
        std::string error;
        if (!Read_Odf_Figures(file, figures, error, job->corrections)) {
          job->readError = file + ": " + error;
          return;
        }
      }
      job->result = Compute_Odf(figures, job->cell, job->options);
      // The tables and the views too, off the window's thread: the inverse pole figures take a
      // while on fine cells.
      if (job->result.error.empty() && !job->result.interrupted && job->stop.load() == 0)
        job->views = Odf_Views(job->result.odf);
    } catch (const std::bad_alloc&) {
      job->result = OdfResult{};
      job->result.error = "out of memory";
    }
  });
  job_ = job;
  connect(thread_, &QThread::finished, this, [this, job] { Finish(job); });
  if (gauge_) {
    gauge_->setRange(0, 100);
    gauge_->setValue(0);
    gauge_->setFormat(host_.Action_English() ? QStringLiteral("Reading the figures")
                                             : QStringLiteral("Czytanie figur"));
    gauge_->show();
  }
  if (cancel_) {
    cancel_->setText(host_.Action_English() ? QStringLiteral("Cancel")
                                            : QStringLiteral("Przerwij"));
    cancel_->show();
  }
  host_.Action_Platform().SetHourglass(true);
  thread_->start();
  emit Changed();
}

void OdfComputation::Cancel() {
  if (job_) job_->stop.store(1);
}

void OdfComputation::Finish(const std::shared_ptr<Job>& job) {
  thread_->wait();
  delete thread_;
  thread_ = nullptr;
  job_.reset();
  if (gauge_) {
    gauge_->hide();
    gauge_->setFormat(QStringLiteral("%p%"));  // the redraws' gauge again
  }
  if (cancel_) cancel_->hide();
  PlatformServices& platform = host_.Action_Platform();
  platform.SetHourglass(false);
  // Computed for figures no longer shown, or cancelled: nothing to show or say.
  if (job->generation != generation_ || job->result.interrupted || job->stop.load() != 0) {
    emit Changed();
    return;
  }
  const bool english = host_.Action_English();
  QString error;
  if (!job->readError.empty())
    error = Odf_Error_Text(job->readError, english);
  else if (!job->result.error.empty())
    error = Odf_Error_Text(job->result.error, english);
  if (!error.isEmpty()) {
    for (const std::string& note : job->result.notes)
      error += QLatin1Char('\n') + QString::fromStdString(note);
    emit Changed();
    platform.MessageBox(host_.Action_Owner(), MsgIcon::Error, error, MsgButton::Ok);
    return;
  }
  auto result = std::make_shared<const OdfResult>(std::move(job->result));
  doc_.Set_Odf(result);
  if (!window_) window_ = new OdfWindow(platform, host_.Action_Owner());
  window_->Show_Result(result, std::move(job->views), job->suggestedSave, english);
  emit Changed();
}

void OdfComputation::Forget() {
  ++generation_;
  Cancel();  // its result would not be shown
  if (window_) window_->hide();
  emit Changed();
}

void OdfComputation::Set_Language(bool english) {
  if (window_) window_->Set_Language(english);
  if (cancel_) cancel_->setText(english ? QStringLiteral("Cancel") : QStringLiteral("Przerwij"));
}
