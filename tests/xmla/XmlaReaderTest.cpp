// Reading XMLA answers, without a server: data sets, rowsets, faults and
// what a hostile answer may try.
#include "olap/xmla/XmlaReader.h"
#include "tests/xmla/XmlaTestSupport.h"

#include <QString>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace cb::olap;
using namespace cb::olap::xmla;
using cbtest::xmla::ErrorOf;

namespace {

std::string Envelope(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body>" +
           body + "</S:Body></S:Envelope>";
}

// Result puts a data set's parts inside ExecuteResponse, return and root in the mddataset
// namespace. It also declares the xsi prefix, so cell values can carry xsi:type.
std::string Result(const std::string& root) {
    return Envelope("<ExecuteResponse xmlns=\"urn:schemas-microsoft-com:xml-analysis\"><return>"
                    "<root xmlns=\"urn:schemas-microsoft-com:xml-analysis:mddataset\" "
                    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">" +
                    root + "</root></return></ExecuteResponse>");
}

// Each member has hierarchy "H" and the same caption, level and level number, so only the unique
// name tells two members apart. AxisXml passes only the unique name, so DisplayInfo is 0 in every
// axis built here.
std::string Member(const std::string& unique, int displayInfo = 0) {
    return "<Member Hierarchy=\"H\"><UName>" + unique +
           "</UName><Caption>c</Caption><LName>[H].[L]</LName>"
           "<LNum>1</LNum><DisplayInfo>" +
           std::to_string(displayInfo) + "</DisplayInfo></Member>";
}

// An axis in tuple format named "Axis<n>", with one Tuple per inner vector and its members in the
// given order. The reader takes the member count of the first tuple as the axis's dims.
std::string AxisXml(int n, const std::vector<std::vector<std::string>>& tuples) {
    std::string s = "<Axis name=\"Axis" + std::to_string(n) + "\"><Tuples>";
    for (const auto& t : tuples) {
        s += "<Tuple>";
        for (const auto& u : t) s += Member(u);
        s += "</Tuple>";
    }
    return s + "</Tuples></Axis>";
}

}  // namespace

// Two axes of two positions span 2 * 2 = 4 cells. Ordinals 0, 1 and 3 are given out of order and 2
// is absent, so the cells are sparse. The SlicerAxis is not counted among the axes.
TEST(XmlaReader, ReadsTuplesAndSparseCells) {
    const std::string body = Result(
        "<OlapInfo><AxesInfo/></OlapInfo><Axes>" + AxisXml(0, {{"[M].[a]"}, {"[M].[b]"}}) +
        AxisXml(1, {{"[X].[p]", "[Y].[q]"}, {"[X].[p]", "[Y].[r]"}}) +
        "<Axis name=\"SlicerAxis\"><Tuples><Tuple/></Tuples></Axis></Axes><CellData>"
        "<Cell CellOrdinal=\"3\"><Value xsi:type=\"xsd:string\">n/a</Value><FmtValue>n/a</FmtValue></Cell>"
        "<Cell CellOrdinal=\"0\"><Value xsi:type=\"xsd:double\">1.5E3</Value><FmtValue>1,500.0</FmtValue></Cell>"
        "<Cell CellOrdinal=\"1\"><Value><Error><ErrorCode>1</ErrorCode></Error></Value><FmtValue>#ERR</FmtValue></Cell>"
        "</CellData>");
    // The answer is read whole from one string.
    DataSet d = ReadDataSet(body);
    ASSERT_EQ(d.axes.size(), 2u);
    EXPECT_EQ(d.axes[0].dims, 1);
    EXPECT_EQ(d.axes[0].positions, 2u);
    EXPECT_EQ(d.axes[1].dims, 2);
    EXPECT_EQ(d.axes[1].positions, 2u);
    // The same member in two tuples is one entry.
    EXPECT_EQ(d.memberTable.size(), 5u);
    // An axis's members are stored flat, dims per position. Index 2 is position 1's first member,
    // the same [X].[p] as index 0, so both hold one table index.
    EXPECT_EQ(d.axes[1].members[0], d.axes[1].members[2]);
    EXPECT_EQ(d.memberTable[d.axes[1].members[3]].uniqueName, "[Y].[r]");
    ASSERT_EQ(d.cells.size(), 3u);  // sorted by ordinal
    EXPECT_EQ(d.cells[0].ordinal, 0u);
    // With xsd:double, "1.5E3" becomes the number 1500. FmtValue is kept as the text the server
    // sent.
    EXPECT_EQ(d.cells[0].value, Variant(1500.0));
    EXPECT_EQ(d.cells[0].formatted, "1,500.0");
    EXPECT_TRUE(d.cells[1].value.IsEmpty());  // an error in place of a value
    // An Error element in place of a value leaves the value empty, and its ErrorCode goes into
    // problem.
    EXPECT_EQ(d.cells[1].problem, "an error (code 1)");
    // An xsd:string value stays text, and no problem is recorded.
    EXPECT_EQ(d.cells[2].value, Variant("n/a"));
    EXPECT_EQ(d.cells[2].problem, "");
}

TEST(XmlaReader, NumbersAsXmlSchemaWritesThem) {
    const double max = std::numeric_limits<double>::max();
    struct Case {
        const char* text;
        bool number;
        double value;
    } cases[] = {
        {" +7.25 ", true, 7.25}, {"1.5E3", true, 1500},  {"-.5", true, -0.5}, {"40", true, 40},
        {"1e999", true, max},    {"-1e999", true, -max}, {"1e-999", true, 0}, {"0.0000", true, 0},
        {"1,5", false, 0},       {"0x10", false, 0},     {"inf", false, 0},   {"infinity", false, 0},
        {"", false, 0},          {"+", false, 0},        {"1e", false, 0},    {"12 5", false, 0},
    };
    // Blanks around the text are trimmed, and a sign and a leading dot are allowed. Overflow
    // saturates to plus or minus max, and underflow gives 0. Commas, hex, lowercase inf, empty
    // text, a lone sign, a bare exponent and an inner blank are refused. v starts at -1, so a zero
    // case that left v untouched would fail.
    for (const Case& c : cases) {
        double v = -1;
        EXPECT_EQ(ParseXsdNumber(c.text, v), c.number) << c.text;
        if (c.number) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    double v = 0;
    // Only the exact spellings NaN, INF and -INF give special values; "inf" and "infinity" are
    // refused above. NaN is checked with isnan because it never compares equal.
    EXPECT_TRUE(ParseXsdNumber("NaN", v) && std::isnan(v));
    EXPECT_TRUE(ParseXsdNumber("-INF", v) && std::isinf(v) && v < 0);
    EXPECT_TRUE(ParseXsdNumber("INF", v) && std::isinf(v) && v > 0);
}

TEST(XmlaReader, RowsetsAndFaults) {
    const std::string rows =
        Envelope("<DiscoverResponse xmlns=\"urn:schemas-microsoft-com:xml-analysis\"><return>"
                 "<root xmlns=\"urn:schemas-microsoft-com:xml-analysis:rowset\"><xsd:schema "
                 "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><xsd:element name=\"row\"/></xsd:schema>"
                 "<row><CUBE_NAME>Sales &amp; &#x4E2D;</CUBE_NAME><X/></row><row><CUBE_NAME>B</CUBE_NAME></row>"
                 "</root></return></DiscoverResponse>");
    // The xsd:schema element beside the rows is no row, so two rows remain.
    Rowset r = ReadRowset(rows);
    ASSERT_EQ(r.size(), 2u);
    // &amp; and the character reference are decoded, and the reference comes back as UTF-8 bytes.
    EXPECT_EQ(r[0].Get("CUBE_NAME"), "Sales & \xE4\xB8\xAD");
    // An empty element still counts as a column, with an empty value.
    EXPECT_TRUE(r[0].Has("X"));
    // Row 1 has no X, so Get gives "" just as it does for the empty X of row 0.
    EXPECT_EQ(r[1].Get("X"), "");

    // A SOAP fault's message is its faultstring and its detail's Error Description, joined with ":
    // ".
    const std::string fault =
        Envelope("<S:Fault><faultcode>S:Server</faultcode><faultstring>Parse failed</faultstring><detail><Error "
                 "ErrorCode=\"3\" Description=\"Unknown member [X]\"/></detail></S:Fault>");
    EXPECT_EQ(ErrorOf([&] { ReadRowset(fault); }), "Parse failed: Unknown member [X]");
    // ErrorOf compares only the message. This checks that ReadDataSet throws the EXmlaFault type
    // itself.
    try {
        ReadDataSet(fault);
        FAIL();
    } catch (const EXmlaFault&) {}
}

TEST(XmlaReader, HostileAndBrokenAnswersAreRefused) {
    // Lowered limits let a few rows or members cross them without megabytes of input.
    ReadLimits small;
    small.maxRows = 2;
    small.maxTupleMembers = 3;
    const std::string row = "<row><A>1</A></row>";
    // This rowset has no envelope yet; the "rows" case wraps it with Envelope.
    const std::string rowset = "<DiscoverResponse xmlns=\"urn:schemas-microsoft-com:xml-analysis\"><return>"
                               "<root xmlns=\"urn:schemas-microsoft-com:xml-analysis:rowset\">" +
                               row + row + row + "</root></return></DiscoverResponse>";
    // Each case names itself, reads an answer that must be refused, and gives the exact message
    // expected. The "no body" case cuts the 17 characters of "<S:Body></S:Body>" out of an empty
    // envelope.
    struct Case {
        std::string what;
        std::function<void()> read;
        std::string message;
    } cases[] = {
        {"span",
         [] {
             // 3000 * 2000 = 6,000,000 cells, more than the 4,000,000 allowed. The answer is
             // refused from the axes alone, without any cell data.
             ReadDataSet(Result("<Axes>" + AxisXml(0, std::vector<std::vector<std::string>>(3000, {"[A].[x]"})) +
                                AxisXml(1, std::vector<std::vector<std::string>>(2000, {"[B].[y]"})) + "</Axes>"));
         },
         "sent a malformed answer: its axes span more than 4000000 cells (line 2)"},
        {"ordinal",
         [] {
             // The ordinal lies far outside the single cell that one position on one axis spans.
             ReadDataSet(Result("<Axes>" + AxisXml(0, {{"[A].[x]"}}) +
                                "</Axes><CellData><Cell "
                                "CellOrdinal=\"99999999999\"><Value>1</Value></Cell></CellData>"));
         },
         "sent a malformed answer: cell 99999999999 lies outside the axes, which span 1 cells (line 2)"},
        {"twice",
         [] {
             // Two cells with the same ordinal are refused. This message names no line.
             ReadDataSet(Result("<Axes>" + AxisXml(0, {{"[A].[x]"}, {"[A].[y]"}}) +
                                "</Axes><CellData>"
                                "<Cell CellOrdinal=\"1\"/><Cell CellOrdinal=\"1\"/></CellData>"));
         },
         "sent a malformed answer: cell 1 is given twice"},
        {"ragged",
         [] {
             // The first tuple fixes the axis at one member per tuple, so a second tuple of two
             // members is ragged.
             ReadDataSet(Result("<Axes>" + AxisXml(0, {{"[A].[x]"}, {"[A].[y]", "[B].[z]"}}) + "</Axes>"));
         },
         "sent a malformed answer: a tuple holds 2 members where the first held 1 (line 2)"},
        {"members",
         [&] {
             // Four distinct members cross small.maxTupleMembers of 3.
             ReadDataSet(
                 Result("<Axes>" + AxisXml(0, {{"[A].[w]"}, {"[A].[x]"}, {"[A].[y]"}, {"[A].[z]"}}) + "</Axes>"),
                 small);
         },
         "sent a malformed answer: its axes hold more than 3 members (line 2)"},
        {"rows", [&] { ReadRowset(Envelope(rowset), small); },
         "sent a malformed answer: it holds more than 2 rows (line 2)"},
        {"cells first", [] { ReadDataSet(Result("<CellData/>")); },
         "sent a malformed answer: its cells come before its axes (line 2)"},
        {"crossproduct", [] { ReadDataSet(Result("<Axes><Axis name=\"Axis0\"><CrossProduct/></Axis></Axes>")); },
         "sent a malformed answer: its axes are not in tuple format (line 2)"},
        {"third axis",
         [] {
             ReadDataSet(Result("<Axes>" + AxisXml(0, {{"[A].[x]"}}) + AxisXml(1, {{"[B].[x]"}}) +
                                AxisXml(2, {{"[C].[x]"}}) + "</Axes>"));
         },
         "sent a malformed answer: it has more than 2 axes (line 2)"},
        {"not a number",
         [] {
             ReadDataSet(Result("<Axes>" + AxisXml(0, {{"[A].[x]"}}) +
                                "</Axes><CellData><Cell "
                                "CellOrdinal=\"0\"><Value xsi:type=\"xsd:double\">lots</Value></Cell>"
                                "</CellData>"));
         },
         "sent a malformed answer: the cell value \"lots\" is not a number (line 2)"},
        {"level",
         [] {
             // The message calls the level number "not a whole number" when the text cannot be
             // read as the reader's level number.
             ReadDataSet(Result("<Axes><Axis name=\"Axis0\"><Tuples><Tuple><Member><UName>u</UName><LNum>"
                                "99999999999</LNum></Member></Tuple></Tuples></Axis></Axes>"));
         },
         "sent a malformed answer: the level number \"99999999999\" is not a whole number (line 2)"},
        {"not soap", [] { ReadRowset("<html><body>hello</body></html>"); },
         "sent a malformed answer: it is not a SOAP envelope (it starts with <html>) (line 1)"},
        {"no xml", [] { ReadRowset("PK\x03\x04 garbage"); }, "sent a malformed answer: Start tag expected. (line 1)"},
        {"no body", [] { ReadRowset(Envelope("").replace(Envelope("").find("<S:Body>"), 17, "")); },
         "sent a malformed answer: it has no SOAP body (line 2)"},
        {"undeclared entity",
         [] { ReadRowset(Envelope("<R xmlns=\"urn:schemas-microsoft-com:xml-analysis\">&bomb;</R>")); },
         "sent a malformed answer: Entity 'bomb' not declared. (line 2)"},
        {"trailing", [] { ReadRowset(Envelope("<R xmlns=\"urn:schemas-microsoft-com:xml-analysis\"/>") + "<more/>"); },
         "sent a malformed answer: Extra content at end of document. (line 2)"},
    };
    // Each case is labelled by its what, so a failure shows which one broke.
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.read), c.message) << c.what;
}

// Only the parts of an answer in XMLA's namespaces count: a rowset or a cell
// value in another namespace, or in none, is refused with the element named.
TEST(XmlaReader, ElementsCountOnlyInTheXmlaNamespaces) {
    // Wraps a given root in a DiscoverResponse and return in the XMLA namespace, so only the
    // root's namespace varies.
    const auto rowset = [](const std::string& root) {
        return Envelope("<DiscoverResponse xmlns=\"urn:schemas-microsoft-com:xml-analysis\"><return>" + root +
                        "</return></DiscoverResponse>");
    };
    // The start of a one-cell data set, left open inside its Cell; the value case adds a Value and
    // closes it.
    const std::string data = "<Axes>" + AxisXml(0, {{"[A].[x]"}}) + "</Axes><CellData><Cell CellOrdinal=\"0\">";
    struct Case {
        std::string what;
        std::function<void()> read;
        std::string element;
    } cases[] = {
        {"rowset of another namespace",
         [&] { ReadRowset(rowset("<root xmlns=\"urn:evil\"><row><CUBE_NAME>Fake</CUBE_NAME></row></root>")); },
         "the element <root> of the namespace \"urn:evil\""},
        {"rowset of no namespace",
         [&] { ReadRowset(rowset("<root xmlns=\"\"><row><CUBE_NAME>Fake</CUBE_NAME></row></root>")); },
         "the element <root> of no namespace"},
        {"row column of another namespace",
         [&] {
             ReadRowset(rowset("<root xmlns=\"urn:schemas-microsoft-com:xml-analysis:rowset\"><row>"
                               "<e:CUBE_NAME xmlns:e=\"urn:evil\">Fake</e:CUBE_NAME></row></root>"));
         },
         "the element <e:CUBE_NAME> of the namespace \"urn:evil\""},
        {"data set of another namespace",
         [&] {
             ReadDataSet(Envelope("<ExecuteResponse xmlns=\"urn:schemas-microsoft-com:xml-analysis\"><return>"
                                  "<root xmlns=\"urn:evil\"><Axes/></root></return></ExecuteResponse>"));
         },
         "the element <root> of the namespace \"urn:evil\""},
        {"response of another namespace",
         [&] {
             ReadRowset(Envelope("<DiscoverResponse xmlns=\"urn:evil\"><return><root "
                                 "xmlns=\"urn:schemas-microsoft-com:xml-analysis:rowset\"/></return>"
                                 "</DiscoverResponse>"));
         },
         "the element <DiscoverResponse> of the namespace \"urn:evil\""},
        {"value of another namespace",
         [&] { ReadDataSet(Result(data + "<x:Value xmlns:x=\"urn:other\">42</x:Value></Cell></CellData>")); },
         "the element <x:Value> of the namespace \"urn:other\""},
        {"member of no namespace",
         [&] {
             ReadDataSet(Result("<Axes><Axis name=\"Axis0\"><Tuples><Tuple><Member xmlns=\"\"><UName>u</UName>"
                                "</Member></Tuple></Tuples></Axis></Axes>"));
         },
         "the element <Member> of no namespace"},
    };
    // Every refusal names the element, with its prefix as written and its namespace or "no
    // namespace".
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf(c.read),
                  "sent a malformed answer: " + c.element + " is no part of an XMLA answer here (line 2)")
            << c.what;

    // The schema a result describes itself with and the server's messages in
    // their own namespace are no data and no error.
    const Rowset rows =
        ReadRowset(Envelope("<DiscoverResponse xmlns=\"urn:schemas-microsoft-com:xml-analysis\"><return>"
                            "<root xmlns=\"urn:schemas-microsoft-com:xml-analysis:rowset\"><xsd:schema "
                            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><xsd:element name=\"row\"/></xsd:schema>"
                            "<Exception xmlns=\"urn:schemas-microsoft-com:xml-analysis:exception\"/>"
                            "<row><CUBE_NAME>Sales</CUBE_NAME></row></root></return></DiscoverResponse>"));
    // The xsd:schema and the Exception element in the exception namespace are both passed over,
    // leaving one row.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Get("CUBE_NAME"), "Sales");
    // A Messages element in the exception namespace turns into an error carrying just the Error's
    // Description.
    EXPECT_EQ(ErrorOf([&] {
                  ReadDataSet(Result("<Messages xmlns=\"urn:schemas-microsoft-com:xml-analysis:exception\">"
                                     "<Error ErrorCode=\"1\" Description=\"Out of memory\"/></Messages>"));
              }),
              "Out of memory");
    // A root in the empty-result namespace reads as a data set with no axes, not as a refusal.
    const DataSet empty =
        ReadDataSet(Envelope("<ExecuteResponse xmlns=\"urn:schemas-microsoft-com:xml-analysis\"><return>"
                             "<root xmlns=\"urn:schemas-microsoft-com:xml-analysis:empty\"/></return>"
                             "</ExecuteResponse>"));
    EXPECT_TRUE(empty.axes.empty());
}

namespace {

// Wraps rows in the same DiscoverResponse and rowset root as the answers above.
std::string Rows(const std::string& rows) {
    return Envelope("<DiscoverResponse xmlns=\"urn:schemas-microsoft-com:xml-analysis\"><return>"
                    "<root xmlns=\"urn:schemas-microsoft-com:xml-analysis:rowset\">" +
                    rows + "</root></return></DiscoverResponse>");
}

// The answer in pieces of the given size, as a transfer hands it over.
AnswerSource InPieces(const std::string& body, size_t size) {
    // The source holds body by reference, so body must outlive every call. Each call hands over
    // the next size bytes, or fewer at the end. After the last byte it returns false. For example,
    // 10 bytes in pieces of 4 give 4, 4, 2 and then false.
    return [&body, size, at = size_t(0)](std::string& piece) mutable {
        if (at >= body.size()) return false;
        piece = body.substr(at, size);
        at += piece.size();
        return true;
    };
}

}  // namespace

// However an answer is cut into pieces, it reads as it does whole: pieces
// that end inside a tag, an entity, a UTF-8 character, a CDATA section or a
// comment, or right after the envelope.
TEST(XmlaReader, AnswersInPiecesReadAsWhole) {
    // The first answer packs a decoded entity, a character reference, CDATA ending in "]]]", a
    // comment holding "<row>", a processing instruction and attribute values with '>' and a quote.
    // The second has comments and an instruction after the envelope. The third has an element
    // after it. The fourth has an unclosed comment after it. The fifth is cut off after 120 bytes.
    const std::string answers[] = {
        Rows("<row><A>Sh\xC3\xB6p &amp; &#x4E2D; <![CDATA[<b>]]]></A><!-- a <row> - -->"
             "<?pi x?><row><A x='>' y=\"'\">2</A></row></row>"),
        Rows("<row><A>1</A></row>") + "\n<!-- after -->\n<?done?>\n",
        Rows("<row><A>1</A></row>") + "<more/>",
        Rows("<row><A>1</A></row>") + "<!-- not closed",
        Rows("<row><A>1</A></row>").substr(0, 120),
    };
    // The whole read is flattened to "key=value;" for each column, or to "error" if it throws. The
    // piece reads must match this exactly.
    for (const std::string& body : answers) {
        std::string whole;
        try {
            for (const Row& r : ReadRowset(body))
                for (const auto& [k, v] : r.columns) whole += k + "=" + v + ";";
        } catch (const EOlapError& e) {
            whole = "error";
        }
        // stretchBytes matches the piece size, so the reader takes in stretches as small as one
        // byte. This cuts inside every construct in the answers.
        for (size_t size : {1, 2, 3, 7, 64, 4096}) {
            ReadLimits stretches;
            stretches.stretchBytes = size;
            std::string pieces;
            try {
                for (const Row& r : ReadRowset(InPieces(body, size), stretches))
                    for (const auto& [k, v] : r.columns) pieces += k + "=" + v + ";";
            } catch (const EOlapError& e) {
                pieces = "error";
            }
            EXPECT_EQ(pieces, whole) << "pieces of " << size << ": " << body.substr(body.size() - 60);
        }
    }
    // With one-byte pieces, the answer with an element after the envelope fails with this specific
    // message, not only with some error.
    ReadLimits bytes;
    bytes.stretchBytes = 1;
    EXPECT_EQ(ErrorOf([&] { ReadRowset(InPieces(answers[2], 1), bytes); }),
              "sent a malformed answer: it goes on after the SOAP envelope (line 2)");
}

// Runs of megabytes are cut before the XML reader holds them, where the
// text would be cut anyway: the value read is what the first characters
// make, whatever the cut falls into. A tag that long is refused.
TEST(XmlaReader, LongRunsAreCutWhereTheirTextIsCut) {
    // Appends s until at least bytes are reached, so the result can overshoot by up to s.size() -
    // 1 bytes.
    const auto repeat = [](const std::string& s, size_t bytes) {
        std::string r;
        while (r.size() < bytes) r += s;
        return r;
    };
    // text as read: filler (as decoded) repeated, cut to kMaxElementText characters.
    const auto cut = [&](const std::string& decoded) {
        // 4 * kMaxElementText bytes hold at least kMaxElementText characters, since no UTF-8
        // character is longer than four bytes. left() counts UTF-16 units, which for these fillers
        // are one per character.
        return QString::fromStdString(repeat(decoded, 4 * kMaxElementText)).left(kMaxElementText).toStdString();
    };
    // 3 << 20 = 3,145,728 bytes. This is well over the text cut and over the 1 MB tag limit the
    // attribute case hits.
    const size_t big = 3 << 20;
    struct Case {
        std::string what;
        std::string row;
        std::string value;  // of A, or the error
    } cases[] = {
        {"entity at the cut", "<A>" + repeat("y\xC3\xA9&amp;z", big) + "</A>", cut("y\xC3\xA9&z")},
        {"character at the cut", "<A>" + repeat("\xE4\xB8\xAD", big) + "</A>", cut("\xE4\xB8\xAD")},
        {"cdata", "<A><![CDATA[" + repeat("y]", big) + "]]></A>", cut("y]")},
        {"comment", "<!--" + repeat("- ", big) + "--><A>1</A>", "1"},
        {"instruction", "<?pi " + repeat("?", big) + "?><A>1</A>", "1"},
        {"blanks", repeat(" ", big) + "<A>1</A>" + repeat(" ", big), "1"},
        {"attribute", "<A x=\"" + repeat("v", big) + "\">1</A>",
         "sent a malformed answer: a tag is longer than 1 MB (line 2)"},
    };
    for (const Case& c : cases) {
        const std::string body = Rows("<row>" + c.row + "</row>");
        std::string value;
        try {
            ReadLimits stretches;
            // 4093 is not a multiple of the fillers' lengths of 2, 3 and 9 bytes, so the piece
            // boundaries fall at varying places inside entities, characters and markers.
            stretches.stretchBytes = 4093;
            const Rowset rows = ReadRowset(InPieces(body, 4093), stretches);
            // Any row count other than one is shown as a count, so it cannot pass as a value.
            value = rows.size() == 1 ? rows[0].Get("A") : "rows: " + std::to_string(rows.size());
        } catch (const EOlapError& e) {
            value = e.what();
        }
        // Sizes are compared first, so a mismatch reports two short numbers.
        EXPECT_EQ(value.size(), c.value.size()) << c.what;
        // EXPECT_TRUE keeps a failure from printing megabytes; only the first 100 characters of
        // the value are shown.
        EXPECT_TRUE(value == c.value) << c.what << ": " << value.substr(0, 100);
    }
}
