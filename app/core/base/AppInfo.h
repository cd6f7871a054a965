#pragma once
// The product's name.

namespace cb::app {

inline constexpr const char* kProductName = "Tavo Browser";

}  // namespace cb::app
