#pragma once

#include "measured/LoadNote.h"

// The words of the load note in Polish; English ones are PFNoteWords' own.
const PFNoteWords& PolishNoteWords();
