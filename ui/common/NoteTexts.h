#pragma once

#include "NumbersNotes.h"

#include <QString>

namespace corvane::ui {

// A note on the numbers as the window says it in its strip, and a record saved from it below
// the results: a sentence.
QString noteText(const corvane::NumbersNote& note);

// A text of the program's own (a few words, lower case) as a sentence.
QString sentence(const char* text);

} // namespace corvane::ui
