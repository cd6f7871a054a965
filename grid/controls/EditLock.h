#pragma once
// TEditLock: keeps the user's edits out of a line edit while it is locked.
// A QLineEdit made read-only still takes a paste() or insert() called on
// it; this undoes every user edit (typing, paste, cut, a drop: what
// QLineEdit reports as textEdited) while locked, and lets setText through.
// It lives as a child of the edit.
#include <QLineEdit>
#include <QObject>

#include <functional>

namespace cb::grid {

class TEditLock : public QObject {
public:
    TEditLock(QLineEdit& edit, std::function<bool()> locked) : QObject(&edit), FLocked(std::move(locked)) {
        FKept = edit.text();
        // textEdited comes before textChanged: the text kept is the last
        // one the edit had.
        connect(&edit, &QLineEdit::textEdited, this, [this, &edit] {
            if (FLocked()) edit.setText(FKept);
        });
        connect(&edit, &QLineEdit::textChanged, this, [this, &edit] { FKept = edit.text(); });
    }

private:
    std::function<bool()> FLocked;
    QString FKept;
};

}  // namespace cb::grid
