#pragma once
// A provider over an analysis server: its catalog's cubes, SELECT statements
// sent to the server, and CREATE GLOBAL CUBE from a server's cube carried
// out here.
#include "olap/xmla/ServerCube.h"

#include <memory>
#include <string>

namespace cb::olap::xmla {

class ServerProvider : public Provider {
public:
    // Reads the catalog's cubes; throws EOlapError naming the server.
    ServerProvider(const std::string& server, const std::string& catalog);

    Collection<CubeDef> CubeDefs() override { return FCubeDefs; }
    std::shared_ptr<const CellsetResult> Execute(const std::string& statement) override;

    const std::shared_ptr<Session>& GetSession() const { return FSession; }
    // The cube of that name (case ignored, as MDX does); throws EOlapError.
    std::shared_ptr<ServerCubeDef> FindCube(const std::string& name) const;

private:
    std::shared_ptr<Session> FSession;
    Collection<CubeDef> FCubeDefs;
};

}  // namespace cb::olap::xmla
