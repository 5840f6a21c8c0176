#pragma once

#include <string>

#include "compose/Compose.h"
#include "measured/PoleFigureStore.h"
#include "texture/Fit.h"

// `pole-figures fit [options] FILE...`: the orientations the pole figures of each file show.
// argv[1] is "fit". Returns the exit status: 0 every file answered (a file with no clear texture
// component included), 1 a file could not be read, 2 a usage error.
int FitMain(int argc, char** argv);

// The cell of the command-line options as the fit takes it, in the Laue class given (else the
// highest of its lattice).
UnitCell Fit_Cell(const CellOrientation& cell, std::optional<LaueClass> laue = std::nullopt);

// What is said of a file whose best orientation scores too little to be a texture component.
std::string No_Component_Text(double bestScore);

// The answer for one file: a table for people, or one line of JSON.
std::string Fit_Table(const std::string& file, const FitResult& fit);
std::string Fit_Json(const std::string& file, const FitResult& fit);

// The text of --help.
std::string Fit_Help();
