#include "app/core/cube/CubeConnection.h"

#include "olap/adomd/ConnectionString.h"
#include "olap/engine/NameFold.h"
#include "olap/engine/OlapError.h"
#include "olap/xmla/XmlaProvider.h"
#include "platform/rtl/Strings.h"

#include <cctype>
#include <cstring>

namespace cb::app {

using cb::olap::CubeDef;

namespace {
// In double quotes; a double quote inside is written twice.
std::string Quote(const std::string& value) {
    return cb::olap::QuoteConnectionStringValue(value);
}

// "http://user:secret@host" as "http://user:***@host": a password typed into
// an address is never shown or logged. The user name runs from "://" to a
// colon, the password from there to an '@'; neither holds a slash, a blank
// or a double quote, nor the user name an '@'.
std::string HidePasswords(const std::string& text) {
    auto ends = [](char c, const char* stops) {
        return (c != '\0' && std::strchr(stops, c) != nullptr) || std::isspace((unsigned char)c);
    };
    std::string out;
    size_t from = 0;
    for (size_t at = text.find("://"); at != std::string::npos; at = text.find("://", at + 3)) {
        size_t colon = at + 3;
        while (colon < text.size() && !ends(text[colon], "/:@\"")) ++colon;
        if (colon >= text.size() || text[colon] != ':') continue;
        size_t atSign = colon + 1;
        while (atSign < text.size() && !ends(text[atSign], "@/\"")) ++atSign;
        if (atSign >= text.size() || text[atSign] != '@') continue;
        out.append(text, from, colon + 1 - from).append("***@");
        from = atSign + 1;
        at = atSign + 1 - 3;
    }
    return out.append(text, from, std::string::npos);
}
}  // namespace

std::string ServerStopText(const std::exception& stop) {
    return HidePasswords(stop.what()) + "; the view stays as it was.";
}

std::string TCubeConnectionString::GetConnectionString() {
    std::string s;
    switch (ConnectionType) {
    case TConnectionType::ctLocalCubeFile:
        s = "Data Source=" + Quote(FileName) + ";Provider=MSOLAP.2;";
        break;
    case TConnectionType::ctAnalysisServer:
        s = "Data Source=" + Quote(ServerName) + ";Initial Catalog=" + Quote(Catalog) + ";Provider=MSOLAP.2;";
        break;
    default:
        break;
    }
    LastConnectionString = s;
    return s;
}

std::string TCubeConnectionString::GetDescription() const {
    switch (ConnectionType) {
    case TConnectionType::ctLocalCubeFile:
        return "Local Cube File: " + FileName;
    case TConnectionType::ctAnalysisServer:
        // For people: a password typed into the address is not shown.
        return "Analysis Server: " +
               (cb::rtl::Trim(ServerName).empty() ? std::string("localhost") : HidePasswords(ServerName));
    default:
        return "Unknown connection information";
    }
}

void TCubeConnectionString::SetFileName(const std::string& text) {
    std::string trimmed = cb::rtl::Trim(text);
    if (trimmed != FileName) FileName = trimmed;
}

TMSOLAPConnection::TMSOLAPConnection(TAppContext context)
    : FContext(context), FCatalog(std::make_unique<cb::olap::Catalog>()),
      FDescription(std::make_unique<TCubeConnectionString>()) {}

TMSOLAPConnection::TMSOLAPConnection(std::unique_ptr<TCubeConnectionString> description, TAppContext context)
    : FContext(context), FCatalog(std::make_unique<cb::olap::Catalog>()) {
    DisplayErrors = true;
    Connect(std::move(description));
    DisplayErrors = false;
}

TMSOLAPConnection::~TMSOLAPConnection() = default;

bool TMSOLAPConnection::Connect(std::unique_ptr<TCubeConnectionString> description) {
    FDescription = std::move(description);
    if (!FDescription) FDescription = std::make_unique<TCubeConnectionString>();
    const std::string cs = FDescription->GetConnectionString();
    try {
        FCatalog->SetActiveConnection(cs);
        Active = true;
        return true;
    } catch (const cb::olap::xmla::ERequestCancelled& e) {
        FContext.ShowInformation(ServerStopText(e));
        return false;
    } catch (const std::exception& e) {
        FContext.ShowError("Unable to connect using connection string" + (cs.empty() ? "" : " " + HidePasswords(cs)) +
                           " with error: " + HidePasswords(e.what()));
        return false;
    }
}

std::optional<cb::olap::Collection<CubeDef>> TMSOLAPConnection::GetCubeDefs() {
    try {
        return FCatalog->CubeDefs();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::shared_ptr<CubeDef> TMSOLAPConnection::GetCurrentCubeDef() {
    try {
        return FCatalog->CubeDefs().Item(CubeIndex);
    } catch (const std::exception&) {
        return nullptr;
    }
}

bool TMSOLAPConnection::SelectCubeByName(const std::string& name) {
    auto defs = GetCubeDefs();
    if (!defs) return false;
    // Cube names match as MDX matches them (as a query's FROM finds its
    // cube), without regard to case; a cube of the very spelling goes first.
    for (bool exact : {true, false}) {
        for (int i = 0; i < defs->Count(); ++i) {
            const std::string listed = defs->Item(i)->Name();
            if (exact ? listed == name : cb::olap::SameName(listed, name)) {
                CubeIndex = i;
                return true;
            }
        }
    }
    return false;
}

bool TMSOLAPConnection::SelectCube(const std::string& name) {
    return SelectCubeByName(name);
}

void TMSOLAPConnection::SelectListedCube(const std::string& name) {
    if (SelectCubeByName(name)) return;
    const std::string where = FDescription ? " of the " + FDescription->GetDescription() : std::string();
    const std::string catalog =
        FDescription && !FDescription->Catalog.empty() ? " in the catalog \"" + FDescription->Catalog + "\"" : "";
    throw cb::olap::EOlapError(
        HidePasswords("There is no cube \"" + name + "\"" + where + catalog + ": it was deleted or renamed."));
}

std::shared_ptr<cb::olap::Connection> TMSOLAPConnection::GetActiveConnection() const {
    try {
        return FCatalog->ActiveConnection();
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::string TMSOLAPConnection::GetConnectionString() const {
    return FDescription ? FDescription->GetConnectionString() : std::string();
}

std::string TMSOLAPConnection::GetFileName() const {
    return FDescription ? FDescription->FileName : std::string();
}

}  // namespace cb::app
