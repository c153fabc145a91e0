#pragma once

#include <cstdio>
#include <string>

namespace vantrel::platform {

// Loads a shared library that an ELF section of the running program's file carries and returns
// the address of its named function. The library is loaded from memory: the program stays one
// file that runs from wherever it is copied to. Its own libraries are found as the program's are.
// Null with the reason in *error when the section is missing or the library cannot be loaded.
void* LoadEmbeddedModule(const char* section, const char* function, std::string* error);

// The same as a function of that type; when it cannot be loaded, null after a line on standard
// error that begins with `failure` ("The program's windows cannot be loaded").
template <typename Function>
Function* LoadModuleEntry(const char* section, const char* function, const char* failure) {
    std::string error;
    auto* entry = reinterpret_cast<Function*>(LoadEmbeddedModule(section, function, &error));
    if (!entry) {
        std::fprintf(stderr, "%s: %s\n", failure, error.c_str());
    }
    return entry;
}

} // namespace vantrel::platform
