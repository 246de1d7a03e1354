#pragma once

#include "AsFound.h"
#include "CaptureReader.h"
#include "NumbersNotes.h"

#include <QString>

namespace corvane::ui {

// A note on the numbers as the window says it in its strip, and a record saved from it below
// the results: a sentence.
QString noteText(const corvane::NumbersNote& note);

// The line beside the results on the table compared with (`number`, counted from 1; `table`,
// its reader's result): its Average Delta over the slots ticked in the table shown and the New
// Value from it, or why it has none, and the ticked slots it lacks.
QString asFoundText(std::size_t number, const corvane::LoadResult& table,
                    const std::optional<corvane::AsFound>& found);

// A text of the program's own (a few words, lower case) as a sentence.
QString sentence(const char* text);

} // namespace corvane::ui
