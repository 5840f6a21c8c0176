#pragma once

#include <QString>
#include <string>

#include "measured/LoadNote.h"

struct FigureLoad;
struct FormControls;
struct WindowActions;

// The window's title in its language.
QString Window_Title(bool english);

// The captions of the form and of the menus in the language; the form's own captions (at start)
// are the Polish ones.
void Apply_Captions(const FormControls& fc, const WindowActions& actions, bool english);

// Why a file was not read, in the window's language: its own words for the kinds of file the
// reader refuses and for the system's common answers, the system's text for the rest.
QString RefusalReason(const FigureLoad& result, bool english);

// The words of the load note in Polish; English ones are PFNoteWords' own.
const PFNoteWords& PolishNoteWords();
// The English words, the way to a circle's family named as the window offers it.
const PFNoteWords& EnglishNoteWords();

// A line of what a load corrected in a figure ("(111): background from file, per second,
// defocusing from random_111.nja") in the window's language.
QString CorrectedLine(const std::string& line, bool english);
