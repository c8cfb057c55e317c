// The one way table tests name a failing case: SCOPED_TRACE with a Case that
// lists the case's inputs, so every table prints them alike, e.g.
//   SCOPED_TRACE(support::Case(c.name).With("at ms", c.at_ms));
// reads `case "Down twice": at ms = 120` above the failure; Below adds a
// picture of the pixels under that line.
#pragma once

#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>

namespace support {

class Case {
  public:
    Case() : text_("case") {}
    explicit Case(const std::string& name) : text_("case \"" + name + "\"") {}

    // Adds an input and its value; texts are quoted, characters too.
    template <class T>
    Case& With(const std::string& input, const T& value) {
        std::ostringstream shown;
        if constexpr (std::is_same_v<T, char>) {
            shown << '\'' << value << '\'';
        } else if constexpr (std::is_same_v<T, bool>) {
            shown << (value ? "true" : "false");
        } else if constexpr (std::is_convertible_v<const T&, std::string>) {
            shown << '"' << std::string(value) << '"';
        } else {
            shown << value;
        }
        text_ += (inputs_++ == 0 ? ": " : ", ") + input + " = " + shown.str();
        return *this;
    }

    // Adds lines shown under the inputs, e.g. a dump of the pixels drawn.
    Case& Below(const std::string& lines) {
        below_ += "\n" + lines;
        return *this;
    }

    std::string text() const { return text_ + below_; }

  private:
    std::string text_;
    std::string below_;
    int inputs_ = 0;
};

// A value that a Case shows in hexadecimal, e.g. modifier bits.
struct Hex {
    unsigned long value;
};
inline std::ostream& operator<<(std::ostream& out, Hex h) {
    return out << "0x" << std::hex << h.value << std::dec;
}

inline std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.text();
}

}  // namespace support
