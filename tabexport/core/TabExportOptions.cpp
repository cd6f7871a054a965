/*
 * Saves and loads an exporter's options to an INI-style store. Each exporter class writes its
 * base's options first and then its own, so the GENERAL, FIELDS, HEADER, FOOTER, CAPTIONS, FORMATS
 * and USER_FORMATS sections fill in layers. Line lists take one numbered key per line and are read
 * back in section order. Each load passes the current value as the default, so a key missing from
 * the store leaves that option unchanged.
 */
#include "tabexport/core/TabExportOptions.h"

#include "platform/rtl/IniFile.h"
#include "tabexport/core/TabExport.h"

namespace cb::tabexport {

namespace {
const char* const kGeneral = "GENERAL";
const char* const kLine = "line";
}  // namespace

void SaveLinesSection(cb::rtl::TCustomIniFile& store, const std::string& section, const std::string& prefix,
                      const cb::rtl::TStringList& lines) {
    // Erasing first drops keys left by a longer earlier list, e.g. saving 2 lines over 5 leaves
    // only the keys numbered 0 and 1.
    store.EraseSection(section);
    for (int i = 0; i < lines.Count(); ++i) store.WriteText(section, prefix + std::to_string(i), lines[i]);
}

void LoadLinesSection(const cb::rtl::TCustomIniFile& store, const std::string& section, cb::rtl::TStringList& lines) {
    lines.Clear();
    // Key names are not checked; lines come back in the order ReadSection returns the keys.
    for (const std::string& key : store.ReadSection(section)) lines.Add(store.ReadText(section, key, ""));
}

int ReadItemCount(const cb::rtl::TCustomIniFile& store, const std::string& section, const std::string& ident) {
    const int n = store.ReadInteger(section, ident, 0);
    // Clamped into 0 .. kMaxStoredItems, e.g. -3 gives 0.
    return n < 0 ? 0 : (n > kMaxStoredItems ? kMaxStoredItems : n);
}

void EraseItemSections(cb::rtl::TCustomIniFile& store, const std::string& prefix, int count) {
    // Erases numbered sections from count upward until the first one missing, e.g. count 2 with
    // prefix2 .. prefix4 present removes those three; a gap stops it.
    for (int i = count; store.SectionExists(prefix + std::to_string(i)); ++i)
        store.EraseSection(prefix + std::to_string(i));
}

void TTabExport::SaveOptions(cb::rtl::TCustomIniFile& store) {
    store.WriteBool(kGeneral, "GoToFirstRecord", GoToFirstRecord);
    store.WriteBool(kGeneral, "ExportEmpty", ExportEmpty);
    store.WriteBool(kGeneral, "CurrentRecordOnly", CurrentRecordOnly);
    store.WriteInteger(kGeneral, "ExportRecCount", ExportRecCount);
    store.WriteInteger(kGeneral, "SkipRecCount", SkipRecCount);
    store.WriteBool(kGeneral, "OnlyVisibleFields", OnlyVisibleFields);
    store.WriteBool(kGeneral, "AutocalcStrType", AutoCalcStrType);
    store.WriteInteger(kGeneral, "CaptionRow", CaptionRow);
    // Exported field names go out as field0, field1, and so on.
    SaveLinesSection(store, "FIELDS", "field", ExportedFields);
}

void TTabExport::LoadOptions(const cb::rtl::TCustomIniFile& store) {
    GoToFirstRecord = store.ReadBool(kGeneral, "GoToFirstRecord", GoToFirstRecord);
    ExportEmpty = store.ReadBool(kGeneral, "ExportEmpty", ExportEmpty);
    CurrentRecordOnly = store.ReadBool(kGeneral, "CurrentRecordOnly", CurrentRecordOnly);
    ExportRecCount = store.ReadInteger(kGeneral, "ExportRecCount", ExportRecCount);
    SkipRecCount = store.ReadInteger(kGeneral, "SkipRecCount", SkipRecCount);
    OnlyVisibleFields = store.ReadBool(kGeneral, "OnlyVisibleFields", OnlyVisibleFields);
    AutoCalcStrType = store.ReadBool(kGeneral, "AutocalcStrType", AutoCalcStrType);
    CaptionRow = store.ReadInteger(kGeneral, "CaptionRow", CaptionRow);
    LoadLinesSection(store, "FIELDS", ExportedFields);
}

void TTabExportText::SaveOptions(cb::rtl::TCustomIniFile& store) {
    // The base options go first, and LoadOptions reads in the same order.
    TTabExport::SaveOptions(store);
    store.WriteText(kGeneral, "FileName", FileName);
    store.WriteBool(kGeneral, "ShowFile", ShowFile);
    store.WriteBool(kGeneral, "PrintFile", PrintFile);
}

void TTabExportText::LoadOptions(const cb::rtl::TCustomIniFile& store) {
    TTabExport::LoadOptions(store);
    FileName = store.ReadText(kGeneral, "FileName", FileName);
    ShowFile = store.ReadBool(kGeneral, "ShowFile", ShowFile);
    PrintFile = store.ReadBool(kGeneral, "PrintFile", PrintFile);
}

void TTabExportAdvancedText::SaveOptions(cb::rtl::TCustomIniFile& store) {
    TTabExportText::SaveOptions(store);
    SaveLinesSection(store, "HEADER", kLine, Header);
    SaveLinesSection(store, "FOOTER", kLine, Footer);
}

void TTabExportAdvancedText::LoadOptions(const cb::rtl::TCustomIniFile& store) {
    TTabExportText::LoadOptions(store);
    LoadLinesSection(store, "HEADER", Header);
    LoadLinesSection(store, "FOOTER", Footer);
}

void TTabExportFormatText::SaveOptions(cb::rtl::TCustomIniFile& store) {
    TTabExportAdvancedText::SaveOptions(store);
    store.WriteBool(kGeneral, "AllowCaptions", AllowCaptions);
    SaveLinesSection(store, "CAPTIONS", kLine, Captions);
    // The formats are written as they stand, so a default currency format that is empty is stored
    // empty.
    const TTabExportFormats& f = Formats();
    store.WriteText("FORMATS", "Integer", f.IntegerFormat());
    store.WriteText("FORMATS", "Float", f.FloatFormat());
    store.WriteText("FORMATS", "Date", f.DateFormat());
    store.WriteText("FORMATS", "Time", f.TimeFormat());
    store.WriteText("FORMATS", "DateTime", f.DateTimeFormat());
    store.WriteText("FORMATS", "Currency", f.CurrencyFormat());
    store.WriteText("FORMATS", "BooleanTrue", f.BooleanTrue());
    store.WriteText("FORMATS", "BooleanFalse", f.BooleanFalse());
    store.WriteText("FORMATS", "NullString", f.NullString());
    SaveLinesSection(store, "USER_FORMATS", kLine, UserFormats);
}

void TTabExportFormatText::LoadOptions(const cb::rtl::TCustomIniFile& store) {
    TTabExportAdvancedText::LoadOptions(store);
    AllowCaptions = store.ReadBool(kGeneral, "AllowCaptions", AllowCaptions);
    LoadLinesSection(store, "CAPTIONS", Captions);
    TTabExportFormats& f = Formats();
    // Through the setters: an empty stored format gives the default.
    f.SetIntegerFormat(store.ReadText("FORMATS", "Integer", f.IntegerFormat()));
    f.SetFloatFormat(store.ReadText("FORMATS", "Float", f.FloatFormat()));
    f.SetDateFormat(store.ReadText("FORMATS", "Date", f.DateFormat()));
    f.SetTimeFormat(store.ReadText("FORMATS", "Time", f.TimeFormat()));
    f.SetDateTimeFormat(store.ReadText("FORMATS", "DateTime", f.DateTimeFormat()));
    f.SetCurrencyFormat(store.ReadText("FORMATS", "Currency", f.CurrencyFormat()));
    f.SetBooleanTrue(store.ReadText("FORMATS", "BooleanTrue", f.BooleanTrue()));
    f.SetBooleanFalse(store.ReadText("FORMATS", "BooleanFalse", f.BooleanFalse()));
    // Through its setter the null text is stored trimmed.
    f.SetNullString(store.ReadText("FORMATS", "NullString", f.NullString()));
    LoadLinesSection(store, "USER_FORMATS", UserFormats);
}

}  // namespace cb::tabexport
