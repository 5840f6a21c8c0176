#pragma once

// The figures going into an ODF and coming out of it: every figure of a file (the families the
// window has no circle for included), the store's figures as plain grids, and the store's three
// circles filled from an ODF.

#include <array>
#include <string>
#include <vector>

#include "formats/Corrections.h"
#include "formats/RawFigure.h"
#include "measured/PoleFigureStore.h"
#include "odf/Odf.h"

// Every figure of the file, each labelled with its (hkl) (from the file name where the file names
// none), an instrument's raw counts corrected as corrections asks (see Corrections.h); false with
// the reason ("cannot be opened", ...). What was corrected in each figure is added to corrected,
// one line a figure.
bool Read_Odf_Figures(const std::string& path, std::vector<RawFigure>& figures, std::string& error,
                      const PFCorrections& corrections = {},
                      std::vector<std::string>* corrected = nullptr);

// The store's figure in a slot as RawFigure: rings from tilt 0, values from azimuth 0.
RawFigure Store_Slot_Figure(const PoleFigureStore& store, int slot);

// The family of a store's circle as the ODF's cubic cell takes it: the circle's own (SlotFamily,
// {111}, {110}, {100} unless chosen otherwise).
std::array<int, 3> Circle_Family(const PoleFigureStore& store, int slot);

// The store's loaded figures normalised by the factors the ODF's reconstruction found for them
// (PFNormalise::Odf), each matched by its label: a figure cut short of 90 degrees is then in true
// mrd. Returns the label of a loaded figure the ODF left out (it has no factor), "" when every
// one has one; the store is left as it was then.
std::string Normalise_By_Odf(PoleFigureStore& store, const OdfResult& odf);

// The store's three circles filled with the ODF's figures of the circles' families, complete to
// 90 degrees; false with the reason when one cannot be stored.
bool Store_Recalculated_Figures(const Odf& odf, PoleFigureStore& store, std::string& error);
