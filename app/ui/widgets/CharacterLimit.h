#pragma once
// A limit on the characters of a one-line edit. The edit's own length limit
// counts 16-bit units and cuts a character beyond that range in half (the
// half then reaches files as "?"); this one counts characters and cuts an
// insertion that goes past the limit at a whole character, keeping what
// fits, as the edit's own limit does.
#include <QLineEdit>
#include <QValidator>

namespace cb::app {

class TCharacterLimit : public QValidator {
public:
    TCharacterLimit(int limit, QObject* parent) : QValidator(parent), FLimit(limit) {}

    static int CountCharacters(const QString& text) {
        int count = 0;
        for (int i = 0; i < text.size(); ++i, ++count)
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
        return count;
    }

    State validate(QString& input, int& pos) const override {
        int excess = CountCharacters(input) - FLimit;
        if (excess <= 0) return Acceptable;
        // What was typed or pasted last ends at the cursor: its tail goes.
        int start = pos;
        while (excess > 0 && start > 0) {
            --start;
            if (start > 0 && input[start].isLowSurrogate() && input[start - 1].isHighSurrogate()) --start;
            --excess;
        }
        if (excess > 0) return Invalid;
        input.remove(start, pos - start);
        pos = start;
        return Acceptable;
    }

private:
    int FLimit;
};

// Limits the edit to limit characters typed or pasted.
inline void LimitCharacters(QLineEdit* edit, int limit) {
    // Room for limit characters of two units each; the validator holds the count.
    edit->setMaxLength(2 * limit);
    edit->setValidator(new TCharacterLimit(limit, edit));
}

}  // namespace cb::app
