#pragma once
// A save dialog of the program looked at as its user sees it: the files it
// lists in a folder, and what it does with a name in a folder that is not
// there.
#include "tests/common/ModalSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

namespace cbtest {

struct TSaveDialogSeen {
    bool Shown = false;
    std::vector<std::string> Listed;  // the folder's names once expect shows, sorted
    std::string Refusal;              // the message a name in a missing folder met
    bool Reopened = false;            // the dialog came back after that message
};

// Clicks button, which opens a save dialog; in it, goes to folder, waits
// until expect is listed, then chooses missing (a name in a folder that is
// not there); a message that refuses it is read and closed, and the dialog,
// if it comes back, cancelled.
inline TSaveDialogSeen ProbeSaveDialog(QAbstractButton* button, const std::string& folder, const std::string& expect,
                                       const std::string& missing) {
    TSaveDialogSeen seen;
    OnNextModal<QFileDialog>([&seen, folder, expect, missing](QFileDialog* dialog) {
        seen.Shown = true;
        dialog->setDirectory(QString::fromStdString(folder));
        auto* view = dialog->findChild<QAbstractItemView*>("listView");
        const auto listed = [&] {
            std::vector<std::string> names;
            if (!view || !view->model()) return names;
            const QModelIndex root = view->rootIndex();
            for (int row = 0; row < view->model()->rowCount(root); ++row)
                names.push_back(view->model()->index(row, 0, root).data().toString().toStdString());
            return names;
        };
        QTest::qWaitFor(
            [&] {
                const auto names = listed();
                return std::find(names.begin(), names.end(), expect) != names.end();
            },
            5000);
        QTest::qWait(200);  // the rest of the folder's batch
        seen.Listed = listed();
        std::sort(seen.Listed.begin(), seen.Listed.end());
        OnNextModal<QMessageBox>([&seen](QMessageBox* box) {
            seen.Refusal = box->text().toStdString();
            WatchForWindow(
                10, [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); },
                [&seen](QFileDialog* again) {
                    seen.Reopened = true;
                    again->reject();
                });
            box->buttons().front()->click();
        });
        // Typed into the name field, as the user would, and confirmed.
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->setText(QString::fromStdString(missing));
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        // A dialog that neither takes the name nor says why is cancelled.
        QTimer::singleShot(3000, dialog, [dialog] {
            if (QApplication::activeModalWidget() == dialog) dialog->reject();
        });
    });
    button->click();
    EndPendingModalWatches();
    return seen;
}

}  // namespace cbtest
