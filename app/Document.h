#pragma once

// What the window shows, without a widget: the files shown and how their figures were placed,
// the corrections of the session, the orientation of the last recomputation, the ODF and its
// settings. The form and its rooms are views of it; they change it through the methods here and
// learn of every change through Changed.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "compose/Compose.h"
#include "formats/Corrections.h"
#include "formats/FigureFile.h"
#include "measured/LoadNote.h"
#include "measured/PoleFigureStore.h"
#include "odf/Odf.h"

class WindowDocument : public QObject {
  Q_OBJECT
 public:
  // The figures shown, as placed by the circles: the process-wide store.
  PoleFigureStore& Store();
  const PoleFigureStore& Store() const;

  // The files whose figures are shown, and what their load did.
  struct Files {
    QList<QByteArray> paths;             // as the system names them, to load them again
    QString names;                       // their file names, as the title and the notes show them
    PFPlacing placing;                   // how they were placed, the family the user gave included
    PFLoadNote note;                     // where their figures went
    QStringList corrected;               // what the load corrected, one line a figure
    std::vector<PlaneHkl> familiesHeld;  // every family they hold, file order
    // Why the session's corrections were not applied to them (empty when they were): the files
    // were loaded uncorrected rather than refused.
    QString uncorrectedBecause;
  };
  const Files& Shown() const { return files_; }
  bool Any_Files() const { return !files_.paths.isEmpty(); }
  // A load drew figures: they are the files shown now.
  void Set_Shown(Files files);
  // Nothing of the last files is shown any more.
  void Clear_Shown();

  // The corrections of raw counts every load of the session makes.
  const PFCorrections& Corrections() const { return corrections_; }
  // False when nothing changed.
  bool Set_Corrections(const PFCorrections& c);
  static bool Any_Correction(const PFCorrections& c);

  // The cell and orientation of the last recomputation of the poles; none before the first.
  const std::optional<CellOrientation>& Orientation() const { return orientation_; }
  void Set_Orientation(const CellOrientation& o) { orientation_ = o; }

  // The ODF of the files shown, and whether the figures shown are recalculated from it (the
  // measured ones kept aside meanwhile).
  const std::shared_ptr<const OdfResult>& Odf() const { return odf_; }
  void Set_Odf(std::shared_ptr<const OdfResult> odf);
  bool Recalculated() const { return measured_.has_value(); }
  // Puts the figures recalculated from the ODF in place of the measured ones; false with the
  // reason when the ODF gives none.
  bool Show_Recalculated(std::string& error);
  // The measured figures back; false when they were shown already.
  bool Show_Measured();
  // The files shown change: their ODF goes, the measured figures come back.
  void Drop_Odf();
  // A circle's family, in the figures shown and in the measured ones kept aside.
  void Set_Circle_Family(int circle, PlaneHkl family);

  // How the figures shown are taken to mrd; the choice holds for every load after it.
  PFNormalise Normalisation() const { return normalisation_; }
  // The figures shown normalised so; false with the reason when they cannot be (a file of raw
  // counts has no mrd of its own, an ODF not computed has no factors), the choice unchanged.
  bool Set_Normalisation(PFNormalise normalise, QString& error, bool english);

  // Says that something shown changed (the cell or the language, which live in the controls).
  void Touch() { emit Changed(); }

 signals:
  void Changed();
  // The ODF no longer belongs to the figures shown.
  void OdfDropped();

 private:
  Files files_;
  PFCorrections corrections_;
  std::optional<CellOrientation> orientation_;
  std::shared_ptr<const OdfResult> odf_;
  std::optional<PoleFigureStore> measured_;
  PFNormalise normalisation_ = PFNormalise::Range;
  // The choice applied to the store; false with the reason, the store normalised over the range.
  bool Apply_Normalisation(PFNormalise normalise, QString& error, bool english);
};
