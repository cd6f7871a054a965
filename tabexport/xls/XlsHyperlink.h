#pragma once
// The records of a hyperlink cell.
#include <string>

namespace cb::tabexport {

class TBiffOut;
struct TxlsHyperlink;

// Why a workbook cannot hold the link whole (its records would pass
// 8,224 bytes); empty when it can. Place names the link in the message.
std::string HyperlinkTooLong(const TxlsHyperlink& link, const std::string& place);

// HLINK and, with a screen tip, HLINKTOOLTIP. Throws for a link
// HyperlinkTooLong refuses: a link is never written cut short.
void WriteHyperlink(TBiffOut& out, const TxlsHyperlink& link);

}  // namespace cb::tabexport
