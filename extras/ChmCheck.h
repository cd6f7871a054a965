#pragma once
// The structure of a compiled help file checked before chmlib reads it.
// chmlib trusts the file: sizes from its headers are allocated as they
// stand, and a directory whose chunks link in a circle is walked for ever.
// This check reads the headers, walks the directory's chunk lists and tree
// once each, and checks the tables of the compressed section, so that
// chmlib is handed only a file whose directory is whole and bounded.
#include <string>

namespace cb::extras {

// What is wrong with the help file, or "" when chmlib may read it.
std::string ChmStructureFault(const std::string& fileName);

}  // namespace cb::extras
