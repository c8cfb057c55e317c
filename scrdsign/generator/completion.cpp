// The completion message's lines (completion.h).
#include "completion.h"

namespace completion {

// Place alone decides the line breaks; the words are then appended to the lines it assigned.
std::vector<std::string> Lines(const std::vector<const char*>& names) {
    // One slot beyond the names holds the line of "generated !", or of kNothing when there are
    // none.
    std::vector<size_t> lineOf(names.size() + 1);
    const Extent extent = Place(names.data(), names.size(), lineOf.data());
    std::vector<std::string> lines(extent.lines);
    if (names.empty()) {
        lines[0] = kNothing;
        return lines;
    }
    for (size_t i = 0; i <= names.size(); ++i) {
        std::string& line = lines[lineOf[i]];
        if (!line.empty()) line += ' ';
        if (i == names.size()) {
            line += kGenerated;
        } else {
            line += names[i];
            // Place counts these two characters in the name's width, so both conditions must stay
            // alike.
            if (i + 1 < names.size()) line += " &";
        }
    }
    return lines;
}

}  // namespace completion
