#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ActionHost.h"
#include "app/OdfWindow.h"
#include "formats/Corrections.h"
#include "odf/Odf.h"

class QProgressBar;
class QPushButton;
class QThread;
class WindowDocument;

// "Compute ODF" of the menus: the ODF of every figure of the files shown (the families
// without a circle included), computed on a worker thread while the window stays responsive,
// then shown in its own window. The gauge shows the iteration and its RP, and a Cancel button in
// the status bar ends the work without a result. Errors (too few families, a file that cannot be
// read again) are a message box naming the reason.
class OdfComputation : public QObject {
  Q_OBJECT
 public:
  OdfComputation(ActionHost& host, WindowDocument& doc, QProgressBar* gauge);
  ~OdfComputation() override;  // waits for a computation still running

  // Starts the computation for the files, their raw counts corrected as the loads of the window
  // correct them; nothing while one is running.
  void Start(const std::vector<std::string>& files, const UnitCell& cell,
             const QString& suggestedSave, const PFCorrections& corrections = {});
  bool Running() const { return thread_ != nullptr; }
  // The ODF of the files shown, null before one was computed or once they changed.
  std::shared_ptr<const OdfResult> Result() const;
  OdfWindow* Window() const { return window_; }
  void Set_Language(bool english);

  // Resolution and sample symmetry of the ODFs computed, and the Laue class chosen (used where
  // the cell's lattice allows it).
  OdfOptions Options;
  std::optional<LaueClass> Laue;
  // Ends the computation running, if any: no result, no message.
  void Cancel();
  QPushButton* CancelButton() const { return cancel_; }

 signals:
  // Started, ended or dropped: the menu follows.
  void Changed();

 private:
  struct Job;
  void Finish(const std::shared_ptr<Job>& job);

  ActionHost& host_;
  QProgressBar* gauge_;
  QPushButton* cancel_ = nullptr;
  QThread* thread_ = nullptr;
  std::shared_ptr<Job> job_;  // the one running
  // The figures shown changed: the ODF no longer belongs to them, and a computation still
  // running for them is forgotten when it ends.
  void Forget();

  WindowDocument& doc_;
  unsigned generation_ = 0;  // raised by Forget: a job of an older one is stale
  QPointer<OdfWindow> window_;
};

// The Laue class the ODF is computed under for the cell: the one chosen when its lattice has it,
// otherwise none (the lattice's highest).
std::optional<LaueClass> Laue_For(const UnitCell& cell, std::optional<LaueClass> chosen);

// The reason an ODF could not be computed, in the window's language.
QString Odf_Error_Text(const std::string& reason, bool english);
