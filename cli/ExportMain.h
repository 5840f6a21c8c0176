#pragma once

#include <string>

// `pole-figures export [options] FILE... -o OUT.epf|OUT.txt`: the figures of the files, corrected
// and normalised to mrd, or the complete figures the ODF gives, written as data other programs
// read: popLA's fixed-column layout (.epf) or text columns alpha beta mrd (.txt). argv[1] is
// "export". Returns the exit status: 0 written, 1 a file could not be read or the output not
// written, 2 a usage error (nothing is read or written then).
int ExportMain(int argc, char** argv);

std::string Export_Help();
