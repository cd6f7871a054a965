/*
 * Setters for the floating footer. Visibility, style and height notify OnLayoutChange, while
 * colour, column and template notify OnChange. Only the height is held, by HoldExtent.
 */
#include "grid/settings/FloatingFooter.h"

#include "grid/util/GridLimits.h"

namespace cb::grid {

using cb::rtl::SetProperty;

void TFloatingFooter::SetVisible(bool value) {
    SetProperty(FVisible, value, OnLayoutChange);
}

void TFloatingFooter::SetFooterStyle(TFooterStyle value) {
    SetProperty(FFooterStyle, value, OnLayoutChange);
}

void TFloatingFooter::SetColor(TColor value) {
    SetProperty(FColor, value, OnChange);
}

void TFloatingFooter::SetColumn(int value) {
    // The column is stored as given.
    SetProperty(FColumn, value, OnChange);
}

void TFloatingFooter::SetCustomTemplate(const std::string& value) {
    SetProperty(FCustomTemplate, value, OnChange);
}

void TFloatingFooter::SetFooterHeight(int value) {
    SetProperty(FFooterHeight, HoldExtent(value), OnLayoutChange);
}

}  // namespace cb::grid
