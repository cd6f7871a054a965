#pragma once
// An axis of a server's answer held to the set it answers. A set spelt out
// member by member (names in braces, crossed with "*", as the program's
// views are written) is answered by those tuples, each once, in that order;
// a set the server computes (levels' members, children, the measures' first
// one) names no tuple twice unless its expression may repeat one. Anything
// else would put every later cell under another member.
#include "olap/mdx/Ast.h"
#include "olap/xmla/XmlaReader.h"

#include <string>

namespace cb::olap::xmla {

class CubeContext;

// Throws EOlapError (from the session, so naming the server) when axis
// (of the answer, answering set on our axis ourAxis: 0 columns, 1 rows)
// breaks the rule above, naming the tuple.
void CheckAxis(CubeContext& context, const mdx::Node& set, int ourAxis, const DataSet& answer, const AxisData& axis);

// Whether the set's expression may name a tuple twice (conservative: true
// for what is not known to name each once).
bool MayRepeat(const mdx::Node& set);

}  // namespace cb::olap::xmla
