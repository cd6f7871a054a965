#pragma once
// Gestures of the program on a server's cube, as a person makes them:
// opening the cube, Copy Cube through its wizard, the member window of a
// dimension's header.
#include "app/core/cube/CubeConnection.h"
#include "app/ui/dialogs/CopyCubeWizard.h"
#include "app/ui/dialogs/SelectMembersForDisplay.h"
#include "extras/KitTreeView.h"
#include "tests/app/MainWindowTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cbtest::xmla {

// The catalog "Shop" of the server at the address.
inline std::unique_ptr<cb::app::TCubeConnectionString> ServerCube(const std::string& address) {
    auto description = std::make_unique<cb::app::TCubeConnectionString>();
    description->ConnectionType = cb::app::TConnectionType::ctAnalysisServer;
    description->ServerName = address;
    description->Catalog = "Shop";
    return description;
}

// Runs f on every modal window of type T that shows while it lives.
template <class T>
class TModalWatch {
public:
    explicit TModalWatch(std::function<void(T*)> f) : FOnWindow(std::move(f)) {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto* w = dynamic_cast<T*>(QApplication::activeModalWidget());
            if (!w || w == FLast) return;
            FLast = w;
            ++Shown;
            FOnWindow(w);
        });
        FTimer.start(10);
    }
    int Shown = 0;

private:
    std::function<void(T*)> FOnWindow;
    QPointer<QWidget> FLast;
    QTimer FTimer;
};

// Copy Cube from the main window, through the wizard as far as it goes: the
// page it ends on and what that page says.
struct TCopied {
    int Page = -1;
    std::string Error, Finished;
};

inline TCopied CopyCube(cbtest::TProgram& p, const std::string& target) {
    using cb::app::TfrmCopyCubeWizard;
    TCopied copied;
    TModalWatch<TfrmCopyCubeWizard> wizard([&](TfrmCopyCubeWizard* w) {
        w->TargetPage()->editCubeName->setText("Copy");
        w->TargetPage()->editLocalCubeFilename->setText(QString::fromStdString(target));
        QTest::mouseClick(w->btnNext, Qt::LeftButton);
        QTest::mouseClick(w->btnNext, Qt::LeftButton);
        copied.Page = w->CurrentPage();
        copied.Error = w->ErrorPage()->lblErrorMsg->text().toStdString();
        copied.Finished = w->FinishedPage()->lblFinished->text().toStdString();
        if (copied.Page == TfrmCopyCubeWizard::pgFinished) QTest::mouseClick(w->btnNext, Qt::LeftButton);
        if (w->isVisible()) w->done(QDialog::Rejected);
    });
    p.Window->mmiCopyCube->trigger();
    return copied;
}

// Double-clicks the dimension's header in the grid; the member window, if
// it shows, is read into shown (its nodes) and cancelled.
inline void OpenMemberWindow(cbtest::TProgram& p, const std::string& header,
                             std::vector<std::string>* shown = nullptr) {
    using cb::app::TfrmSelectMembersForDisplay;
    TModalWatch<TfrmSelectMembersForDisplay> window([&](TfrmSelectMembersForDisplay* w) {
        auto* tree = w->tvDimensionMembers;
        for (int i = 0; i < tree->NodeCount(); ++i)
            if (shown) shown->push_back(tree->Node(i)->Text());
        if (shown && shown->empty()) shown->push_back("(no node)");
        QTest::mouseClick(w->btnCancel, Qt::LeftButton);
    });
    const auto cell = p.Cell(header);
    ASSERT_NE(cell.first, -1) << testing::PrintToString(p.GridTexts());
    QTest::mouseDClick(p.Grid(), Qt::LeftButton, {}, p.Centre(cell.first, cell.second));
}

// Double-clicks the member's caption cell in the grid (a drill, or a fold).
inline void DoubleClickMember(cbtest::TProgram& p, const std::string& member) {
    const auto cell = p.Cell(member);
    ASSERT_NE(cell.first, -1) << member << " " << testing::PrintToString(p.GridTexts());
    QTest::mouseDClick(p.Grid(), Qt::LeftButton, {}, p.Centre(cell.first, cell.second));
}

// What the program told the person: its errors, then its information.
inline std::vector<std::string> Messages(const cbtest::TProgram& p) {
    std::vector<std::string> all = p.UI.Errors;
    all.insert(all.end(), p.UI.Informations.begin(), p.UI.Informations.end());
    return all;
}

inline void ClearMessages(cbtest::TProgram& p) {
    p.UI.Errors.clear();
    p.UI.Informations.clear();
    p.UI.Questions.clear();
}

}  // namespace cbtest::xmla
