#pragma once
// Small helpers shared by the XMLA tests.
#include "app/ui/dialogs/MDXProgressScreen.h"
#include "olap/engine/OlapError.h"

#include <QApplication>
#include <QWidget>

#include <functional>
#include <string>

namespace cbtest::xmla {

// The message of the EOlapError f throws; "no error" when it throws none.
inline std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const cb::olap::EOlapError& e) {
        return e.what();
    }
    return "no error";
}

// A wait's "Loading ..." window stands.
inline bool LoadingWindowShown() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (dynamic_cast<cb::app::TfrmMDXProgressScreen*>(top) && top->isVisible()) return true;
    return false;
}

}  // namespace cbtest::xmla
