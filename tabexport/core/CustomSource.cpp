/*
 * Implements the columns and the record walk of a source an application feeds through events. The
 * source owns a list of named columns; a column's value comes from the source's value handler for
 * the current record number. Next asks the record handler whether the record just read was the
 * last before moving on, and First starts again at record 1. Handlers are called through local
 * copies, so a handler that frees the source or the column is not running inside a destroyed
 * std::function.
 */
#include "tabexport/core/CustomSource.h"

#include "platform/rtl/Event.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Strings.h"

#include <climits>

namespace cb::tabexport {

void TqeCustomColumn::SetColumnName(const std::string& name) {
    if (name.empty() || name == FColumnName) return;
    // IndexOfName ignores case, so a name another column has in different case is refused too; a
    // column without a source skips this check.
    if (FSource && FSource->Columns().IndexOfName(name) >= 0) return;
    FColumnName = name;
}

std::string TqeCustomColumn::GetValue() {
    std::string value;
    if (FSource && FSource->OnGetColumnValue) {
        // through a copy: the handler may free the source, and this column
        const auto getValue = FSource->OnGetColumnValue;
        cb::rtl::CallOut(getValue, *FSource, FSource->RecNo(), *this, value);
    }
    return value;
}

TqeCustomColumn& TqeCustomColumns::Add() {
    int n = 0;
    while (IndexOfName("Column" + std::to_string(n)) >= 0) ++n;
    auto column = std::make_unique<TqeCustomColumn>(FSource);
    column->FColumnName = "Column" + std::to_string(n);
    column->Caption = column->FColumnName;
    FItems.push_back(std::move(column));
    return *FItems.back();
}

namespace {

void CheckIndex(int index, size_t count) {
    if (index < 0 || size_t(index) >= count)
        throw cb::rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace

TqeCustomColumn& TqeCustomColumns::Items(int index) const {
    CheckIndex(index, FItems.size());
    return *FItems[size_t(index)];
}

void TqeCustomColumns::Delete(int index) {
    CheckIndex(index, FItems.size());
    FItems.erase(FItems.begin() + index);
}

int TqeCustomColumns::IndexOfName(const std::string& name) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (cb::rtl::SameText(FItems[i]->ColumnName(), name)) return int(i);
    return -1;
}

TqeCustomColumn* TqeCustomSource::FindColumn(const std::string& name) {
    int i = FColumns.IndexOfName(name);
    return i < 0 ? nullptr : &FColumns.Items(i);
}

void TqeCustomSource::First() {
    FRecNo = 1;
    FEof = false;
}

void TqeCustomSource::Next() {
    if (FEof) return;
    bool end = false;
    if (OnGetNextRecord) {
        // through a copy: the handler may free the source
        const cb::rtl::TObjectRef<TqeCustomSource> self(this);
        const auto handler = OnGetNextRecord;
        handler(*this, FRecNo, end);
        if (!self) return;
    }
    // A record number past the last an int holds is no record.
    if (end || FRecNo == INT_MAX)
        FEof = true;
    else
        ++FRecNo;
}

}  // namespace cb::tabexport
