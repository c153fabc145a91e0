#pragma once

#include <QByteArray>
#include <QString>

namespace vantrel::platform {

// Loads a shared library that an ELF section of the running program's file carries and returns
// the address of its named function. The library is loaded from memory: the program stays one
// file that runs from wherever it is copied to. Its own libraries are found as the program's are.
// Null with the reason in *error when the section is missing or the library cannot be loaded.
void* LoadEmbeddedModule(const QByteArray& section, const char* function, QString* error);

} // namespace vantrel::platform
