#include "grid/edit/LookupCompletion.h"

namespace cb::grid {

QString CompleteFromItems(const QString& prefix, const QStringList& items, bool caseSensitive, int* index) {
    if (index) *index = -1;
    if (prefix.isEmpty()) return {};
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int i = 0; i < items.size(); ++i) {
        const QString& item = items[i];
        // An item that is the prefix itself is the first match too: it
        // completes with nothing, so no longer item comes after it.
        if (!item.startsWith(prefix, cs)) continue;
        if (index) *index = i;
        // At most 255 further units, and never half a character above
        // U+FFFF: a pair the cut would split stays out whole.
        qsizetype take = 255;
        if (item.size() - prefix.size() > take && item[prefix.size() + take - 1].isHighSurrogate()) --take;
        return prefix + item.mid(prefix.size(), take);
    }
    return {};
}

}  // namespace cb::grid
