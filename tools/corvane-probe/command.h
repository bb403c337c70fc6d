// A command of the probe: the word that names it and what it does with the
// line's fields (the word first). Windows only; depends on nothing of the
// program it probes.
#pragma once

#include <string>
#include <vector>

namespace probe {

using Fields = std::vector<std::string>;

struct Command {
    const char* name;
    void (*run)(const Fields& fields);
};

// The field at i, empty when the line has fewer.
inline std::string Field(const Fields& f, std::size_t i) { return i < f.size() ? f[i] : std::string(); }

}  // namespace probe
