#pragma once
// TTabExportRTF: the export as one RTF document: header lines, one table
// (caption row and data rows, one row definition for all) and footer lines,
// each kind of text in a style that an event may change per item.
#include "platform/gfx/Color.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/rtl/StringList.h"
#include "tabexport/core/TabExport.h"

#include <functional>
#include <string>
#include <vector>

namespace cb::rtl {
class TCustomIniFile;
}

namespace cb::tabexport {

class TTabRTFWriter;

enum TrtfTextAlignment {
    talLeft,
    talRight,
    talCenter,
    talFill
};

enum TrtfStripType {
    stNone,
    stCol,
    stRow
};

class TrtfStyle {
public:
    TrtfStyle() { SetDefault(); }
    TrtfStyle(const TrtfStyle& other) { Assign(other); }
    TrtfStyle& operator=(const TrtfStyle& other) {
        Assign(other);
        return *this;
    }
    virtual ~TrtfStyle() = default;

    // Arial 10, black, white background and highlight, background allowed,
    // left aligned.
    virtual void SetDefault();
    void Assign(const TrtfStyle& other);
    void SaveToIni(cb::rtl::TCustomIniFile& store, const std::string& section) const;
    // SetDefault, then every key with the current value as its default.
    void LoadFromIni(const cb::rtl::TCustomIniFile& store, const std::string& section);

    cb::gfx::TFont Font;
    cb::gfx::TColor BackgroundColor = 0xFFFFFF;
    cb::gfx::TColor HighlightColor = 0xFFFFFF;
    bool AllowHighlight = false;
    bool AllowBackground = true;
    TrtfTextAlignment Alignment = talLeft;
};

using TrtfStyles = std::vector<TrtfStyle>;

class TRTFOptions {
public:
    TRTFOptions();

    cb::rtl::TStringList CaptionAligns;  // column name=L|C|R
    TrtfStyle CaptionStyle;
    TrtfStyle DataStyle;
    TTabExportPageOrientation PageOrientation = poPortrait;
    TrtfStyles StripStyles;
    TrtfStripType StripType = stNone;
    TrtfStyle HeaderStyle;
    TrtfStyle FooterStyle;
};

// A style as RTF control words.
struct TrtfStyleText {
    std::string Alignment, Font, Color, Flags, Background, Highlight;
    // Font, colour and flags, followed by a blank when not empty.
    std::string Look() const;
};

class TTabExportRTF : public TTabExportFormatText {
public:
    TRTFOptions Options;

    std::function<void(TTabExportRTF&sender, TrtfStyle&style)> OnGetHeaderStyle, OnGetFooterStyle;
    std::function<void(TTabExportRTF& sender, int colNo, TrtfStyle& style)> OnGetCaptionStyle;
    // Per data cell: its colours and its alignment (talFill aligns left).
    std::function<void(TTabExportRTF& sender, int row, int col, TrtfStyle& style)> OnGetDataStyle;

    void SaveOptions(cb::rtl::TCustomIniFile& store) override;
    void LoadOptions(const cb::rtl::TCustomIniFile& store) override;

    // Registers the style's font and colours in the writer's tables.
    TrtfStyleText StyleToRTF(const TrtfStyle& style);

protected:
    std::unique_ptr<TTabExportWriter> CreateWriter(cb::rtl::TStream& stream) override;
    void BeginExport() override;
    void BeforeExport() override;
    void WriteCaptionRow() override;
    std::string GetColCaption(int index) override;
    void GetColData(TTabExportCol& col, std::string& text) override;
    void WriteDataRow() override;
    void EndExport() override;
    // "\", "{" and "}" escaped, non-ASCII as \'xx or \uN.
    std::string EscapeText(const std::string& text) override;

private:
    std::string FRowDefinition;  // "\trowd" and the cell boundaries, one per line
    TTabRTFWriter& W();
    // The block of header or footer lines in its style.
    void WriteLinesBlock(const cb::rtl::TStringList& lines, const TrtfStyleText& style, bool leading);
};

}  // namespace cb::tabexport
