#include "app/Document.h"

#include <utility>

#include "app/AppState.h"
#include "formats/FigureFile.h"
#include "measured/Normalise.h"
#include "odf/OdfFigures.h"

PoleFigureStore& WindowDocument::Store() {
  return Process.Store;
}

const PoleFigureStore& WindowDocument::Store() const {
  return Process.Store;
}

void WindowDocument::Set_Shown(Files files) {
  files_ = std::move(files);
  // A new file that cannot be taken so is shown over its measured range; the choice stays.
  QString ignored;
  Apply_Normalisation(normalisation_, ignored, false);
  emit Changed();
}

void WindowDocument::Clear_Shown() {
  files_ = Files{};
  emit Changed();
}

bool WindowDocument::Any_Correction(const PFCorrections& c) {
  return c.background != PFCorrections::Background::FromFile || !c.defocusPath.empty();
}

bool WindowDocument::Set_Corrections(const PFCorrections& c) {
  const bool same = c.background == corrections_.background &&
                    c.backgroundValue == corrections_.backgroundValue &&
                    c.backgroundPath == corrections_.backgroundPath &&
                    c.defocusPath == corrections_.defocusPath;
  corrections_ = c;
  if (!same) emit Changed();
  return !same;
}

void WindowDocument::Set_Odf(std::shared_ptr<const OdfResult> odf) {
  odf_ = std::move(odf);
  if (normalisation_ == PFNormalise::Odf && !measured_) {
    QString ignored;
    Apply_Normalisation(normalisation_, ignored, false);
  }
  emit Changed();
}

bool WindowDocument::Show_Recalculated(std::string& error) {
  if (!odf_ || measured_) return false;
  PoleFigureStore shown = Process.Store;
  if (!Store_Recalculated_Figures(odf_->odf, shown, error)) return false;
  measured_ = std::move(Process.Store);
  Process.Store = std::move(shown);
  emit Changed();
  return true;
}

bool WindowDocument::Show_Measured() {
  if (!measured_) return false;
  Process.Store = std::move(*measured_);
  measured_.reset();
  // The choice may have changed while the recalculated figures were shown.
  QString ignored;
  Apply_Normalisation(normalisation_, ignored, false);
  emit Changed();
  return true;
}

void WindowDocument::Drop_Odf() {
  if (measured_) {
    Process.Store = std::move(*measured_);
    measured_.reset();
  }
  odf_.reset();
  emit OdfDropped();
  emit Changed();
}

void WindowDocument::Set_Circle_Family(int circle, PlaneHkl family) {
  if (circle < 0 || circle > 2) return;
  Process.Store.SlotFamily[circle] = family;
  if (measured_) measured_->SlotFamily[circle] = family;
  emit Changed();
}

bool WindowDocument::Apply_Normalisation(PFNormalise normalise, QString& error, bool english) {
  PoleFigureStore& store = Store();
  PF_Normalise_By_Range(store);
  if (normalise == PFNormalise::Range) return true;
  if (normalise == PFNormalise::File) {
    std::vector<std::string> paths;
    for (const QByteArray& p : files_.paths) paths.push_back(p.toStdString());
    std::string layout;
    const std::string raw = First_Raw_Count_File(paths, layout);
    if (!raw.empty()) {
      const QString name = QString::fromStdString(raw);
      const QString kind = QString::fromStdString(layout);
      error = english ? QStringLiteral("%1: a %2 file holds raw counts, not mrd of its own.")
                            .arg(name, kind)
                      : QString::fromUtf8("%1: plik %2 zawiera surowe zliczenia, nie własne mrd.")
                            .arg(name, kind);
      return false;
    }
    for (int slot = 0; slot < 3; ++slot)
      if (store.PFLoaded[size_t(slot)]) PF_Normalise_By_File(store, slot, "popLA");
    return true;
  }
  if (!odf_) {
    error = english ? QStringLiteral("Compute the ODF first: its factors normalise the figures.")
                    : QString::fromUtf8("Najpierw oblicz ODF: jej czynniki normalizują figury.");
    return false;
  }
  if (const std::string left = Normalise_By_Odf(store, *odf_); !left.empty()) {
    PF_Normalise_By_Range(store);
    const QString label = QString::fromStdString(left);
    error = english ? QStringLiteral("%1 was left out of the ODF; it has no factor.").arg(label)
                    : QString::fromUtf8("%1 pominięto w ODF; nie ma czynnika.").arg(label);
    return false;
  }
  return true;
}

bool WindowDocument::Set_Normalisation(PFNormalise normalise, QString& error, bool english) {
  if (Recalculated()) {
    normalisation_ = normalise;  // applied to the measured figures when they come back
    return true;
  }
  if (!Apply_Normalisation(normalise, error, english)) {
    QString ignored;
    Apply_Normalisation(normalisation_, ignored, english);
    return false;
  }
  normalisation_ = normalise;
  emit Changed();
  return true;
}
