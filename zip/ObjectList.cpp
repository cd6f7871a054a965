/*
 * Turns a type's mangled name into its bare class name for messages, demangling through the
 * Itanium C++ ABI and falling back to the raw name when that fails.
 */
#include "zip/ObjectList.h"

#include <cstdlib>
#include <cxxabi.h>

namespace cb::zip {

std::string ClassNameOf(const char* mangledName) {
    int status = -1;
    char* demangled = abi::__cxa_demangle(mangledName, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangledName;
    std::free(demangled);
    // Template arguments go (they may hold "::" themselves), then the scopes.
    std::string plain;
    int depth = 0;
    for (const char c : name) {
        if (c == '<') ++depth;
        if (depth == 0) plain += c;
        if (c == '>' && depth > 0) --depth;
    }
    const auto scope = plain.rfind("::");
    // For example, "cb::zip::TObjectList<cb::zip::TFoo>" loses its template arguments, then its
    // scopes, leaving "TObjectList".
    return scope == std::string::npos ? plain : plain.substr(scope + 2);
}

}  // namespace cb::zip
