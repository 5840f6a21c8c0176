#pragma once

#include "measured/LoadNote.h"

// The words of the load note in Polish; English ones are PFNoteWords' own.
const PFNoteWords& PolishNoteWords();
// The English words, the way to a circle's family named as the window offers it.
const PFNoteWords& EnglishNoteWords();
