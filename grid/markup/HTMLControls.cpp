// Reading and rewriting in-cell control tags.
#include "grid/markup/HTMLControls.h"

#include "grid/markup/MarkupText.h"
#include "platform/rtl/Strings.h"

namespace cb::grid {

namespace {

// A value between the attribute's double quotes: its quotes, angle brackets
// and ampersands written as entities, so that it reads back whole.
std::string escapeValue(std::string_view v) {
    std::string out;
    out.reserve(v.size());
    for (char c : v) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

std::string unescapeValue(std::string_view v) {
    static const struct {
        std::string_view Entity;
        char Char;
    } kEntities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&amp;", '&'}};
    std::string out;
    out.reserve(v.size());
    for (size_t i = 0; i < v.size();) {
        bool done = false;
        for (const auto& e : kEntities)
            if (v.substr(i, e.Entity.size()) == e.Entity) {
                out += e.Char;
                i += e.Entity.size();
                done = true;
                break;
            }
        if (!done) out += v[i++];
    }
    return out;
}

// Value of name in tag: the name searched in the upper-cased text outside
// quoted values (a value may hold "TYPE=") and not as the end of another
// name ("PAID="), the value taken from the original.
std::string attribute(std::string_view tag, const std::string& upper, std::string_view name) {
    bool quoted = false;
    for (size_t i = 0; i < upper.size(); ++i) {
        if (upper[i] == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted || upper.compare(i, name.size(), name) != 0) continue;
        if (i > 0 && ((upper[i - 1] >= 'A' && upper[i - 1] <= 'Z') || (upper[i - 1] >= '0' && upper[i - 1] <= '9')))
            continue;  // the end of another name

        std::string_view v = HTMLAttribute(std::string_view(upper).substr(i), name);
        if (v.data() == nullptr || v.empty()) return {};
        return std::string(tag.substr(size_t(v.data() - upper.data()), v.size()));
    }
    return {};
}

}  // namespace

THTMLControlTag ParseHTMLControlTag(std::string_view tag) {
    THTMLControlTag t;
    const size_t skip = std::min<size_t>(tag.size(), tag.size() && tag[0] == '<' ? 8 : 7);
    tag.remove_prefix(skip);
    const std::string upper = cb::rtl::UpperCase(tag);
    t.Type = cb::rtl::UpperCase(attribute(tag, upper, "TYPE="));
    t.Width = attribute(tag, upper, "WIDTH=");
    t.ID = attribute(tag, upper, "ID=");
    t.Value = unescapeValue(attribute(tag, upper, "VALUE="));
    return t;
}

bool FindHTMLControl(std::string_view text, const std::string& id, THTMLControlTag& tag, size_t* open, size_t* close) {
    size_t from = 0;
    for (;;) {
        const size_t o = PosNoCase("<CONTROL ", text, from);
        if (o == std::string::npos) return false;
        const size_t c = text.find('>', o);
        if (c == std::string::npos) return false;
        THTMLControlTag t = ParseHTMLControlTag(text.substr(o, c - o));
        if (t.ID == id) {
            tag = std::move(t);
            if (open) *open = o;
            if (close) *close = c;
            return true;
        }
        from = o + 1;
    }
}

bool SetHTMLControlValue(std::string& text, const std::string& id, const std::string& value) {
    THTMLControlTag t;
    size_t open = 0;
    size_t close = 0;
    if (!FindHTMLControl(text, id, t, &open, &close)) return false;
    std::string tag = "CONTROL ID=\"";
    tag.append(id).append("\" VALUE=\"").append(escapeValue(value)).append("\" WIDTH=\"");
    tag.append(t.Width).append("\" TYPE=\"").append(t.Type).append("\">");
    text.replace(open + 1, close - open, tag);
    return true;
}

}  // namespace cb::grid
