#pragma once

#include <QString>
#include <string>

#include "measured/LoadNote.h"

// The words of the load note in Polish; English ones are PFNoteWords' own.
const PFNoteWords& PolishNoteWords();
// The English words, the way to a circle's family named as the window offers it.
const PFNoteWords& EnglishNoteWords();

// A line of what a load corrected in a figure ("(111): background from file, per second,
// defocusing from random_111.nja") in the window's language.
QString CorrectedLine(const std::string& line, bool english);
