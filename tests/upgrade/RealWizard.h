#pragma once
// The upgrade's real windows, answered as a person answers them: the
// upgrade question as told (Yes unless AnswerUpgrade is false), every Yes/No
// with Yes, OK pressed on the wizard's last page (after BeforeOK, what the
// person or another program does while the page waits); every text
// recorded.
#include "tests/upgrade/UpgradeFixture.h"
#include "upgrade/UpgraderMessages.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace cb::upgrade::test {

struct TRealWizard : TNetUpgraderUI {
    std::unique_ptr<TNetUpgraderUI> Real = MakeUpgraderDialogs();
    std::vector<std::string> Texts;
    bool WizardShown = false;
    bool AnswerUpgrade = true;
    int Asked = 0;  // upgrade questions
    std::function<void()> BeforeOK;
    bool AskUpgrade(TNetUpgrader&, const std::string&) override {
        ++Asked;
        return AnswerUpgrade;
    }
    void ShowWizard(TNetUpgrader& upgrader) override {
        WizardShown = true;
        Real->ShowWizard(upgrader);
    }
    void WizardFile(const std::string& url, const std::string& counter) override { Real->WizardFile(url, counter); }
    void WizardSize(const std::string& text) override { Real->WizardSize(text); }
    void WizardProgress(int current, int total, const std::string& rate, const std::string& time) override {
        Real->WizardProgress(current, total, rate, time);
    }
    void WizardFinished(TNetUpgrader& upgrader, std::function<void(bool)> closed) override {
        Real->WizardFinished(upgrader, std::move(closed));
        if (BeforeOK) BeforeOK();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QString::fromStdString(LoadMessage(0)))
                for (QPushButton* b : w->findChildren<QPushButton*>())
                    if (b->isEnabled() && b->text() == QString::fromStdString(LoadMessage(16))) {
                        QTest::mouseClick(b, Qt::LeftButton);
                        return;
                    }
        ADD_FAILURE() << "no OK on the last page";
    }
    void CloseWindows() override { Real->CloseWindows(); }
    bool AskPassword(TNetUpgrader&, const std::string&) override { return false; }
    void ShowError(TNetUpgrader&, const std::string& text) override { Texts.push_back(text); }
    bool AskYesNo(TNetUpgrader&, const std::string&, const std::string& text) override {
        Texts.push_back(text);
        return true;
    }
};

inline TRealWizard& UseRealWizard(TFixture& f) {
    auto ui = std::make_unique<TRealWizard>();
    TRealWizard& wizard = *ui;
    f.Upgrader.UI = std::move(ui);
    return wizard;
}

}  // namespace cb::upgrade::test
