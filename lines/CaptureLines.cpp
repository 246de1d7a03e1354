/*
 * Finds the last line holding each text. Texts with a break or without characters are answered
 * here, and the rest go to the derived class in one call. `placeOf` then leads each answer back to
 * its text's place.
 */
#include "CaptureLines.h"

namespace corvane {

std::optional<std::size_t> CaptureLines::lastLineContaining(std::string_view text) const
{
    return lastLinesContaining({&text, 1}).front();
}

std::vector<std::optional<std::size_t>>
CaptureLines::lastLinesContaining(std::span<const std::string_view> texts) const
{
    std::vector<std::optional<std::size_t>> found(texts.size());
    // Without lines, `lineCount() - 1` below would wrap to a huge index.
    if (empty())
        return found;
    std::vector<std::string_view> searched;
    std::vector<std::size_t> placeOf; // where each searched text stands in `texts`
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].find_first_of("\r\n") != std::string_view::npos)
            continue; // no line holds a break
        if (texts[i].empty()) {
            found[i] = lineCount() - 1;
        } else {
            searched.push_back(texts[i]);
            placeOf.push_back(i);
        }
    }
    // Spares the derived class a search for nothing.
    if (searched.empty())
        return found;
    const std::vector<std::optional<std::size_t>> lines = lastLinesHolding(searched);
    for (std::size_t k = 0; k < searched.size(); ++k)
        found[placeOf[k]] = lines[k];
    return found;
}

} // namespace corvane
