#include "app/Document.h"

#include <utility>

#include "app/AppState.h"
#include "odf/OdfFigures.h"

PoleFigureStore& WindowDocument::Store() {
  return Process.Store;
}

const PoleFigureStore& WindowDocument::Store() const {
  return Process.Store;
}

void WindowDocument::Set_Shown(Files files) {
  files_ = std::move(files);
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
