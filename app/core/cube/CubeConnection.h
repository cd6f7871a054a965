#pragma once
// Where a cube lives (a local cube file or an analysis server with a
// catalog) and the open catalog connection to it.
#include "app/core/settings/AppContext.h"
#include "olap/adomd/Adomd.h"
#include "platform/rtl/ObjectRef.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace cb::app {

// What the user is told when a wait for an analysis server was stopped
// (ERequestCancelled): its message and that the view stays as it was.
std::string ServerStopText(const std::exception& stop);

// Where a TCubeConnectionString points; the numbers are those stored in the
// settings (LastCubeConnectionType).
enum class TConnectionType : uint8_t {
    ctNone = 0,
    ctLocalCubeFile = 1,
    ctAnalysisServer = 2
};

class TCubeConnectionString {
public:
    std::string Catalog;
    TConnectionType ConnectionType = TConnectionType::ctNone;
    std::string FileName;
    std::string LastConnectionString;
    std::string ServerName;

    // Builds the OLE DB connection string for the type and remembers it as
    // LastConnectionString; empty for a type that describes nothing.
    std::string GetConnectionString();
    // What it points at, for people (a password in a server's address is
    // shown as "***").
    std::string GetDescription() const;
    // Stores the file name trimmed of surrounding blanks.
    void SetFileName(const std::string& text);
};

// Abstract connection to a catalog of cubes.
// The main window owns the connection; the display manager holds it through
// a guard.
class TCubeConnection : public cb::rtl::TReferencedObject {
    // Freed, it goes at once, calls or none: its connection to the cube is closed.
    bool GoesAtOnce() const override { return true; }

public:
    TCubeConnection() = default;
    virtual ~TCubeConnection() = default;
    TCubeConnection(const TCubeConnection&) = delete;
    TCubeConnection& operator=(const TCubeConnection&) = delete;

    bool Active = false;
    bool AllowsDrilling = false;
    bool DisplayErrors = false;

    virtual bool Connect(std::unique_ptr<TCubeConnectionString> description) = 0;
    virtual std::optional<cb::olap::Collection<cb::olap::CubeDef>> GetCubeDefs() = 0;
    virtual std::shared_ptr<cb::olap::CubeDef> GetCurrentCubeDef() = 0;
    virtual bool SelectCubeByName(const std::string& name) = 0;
    virtual bool SelectCube(const std::string& name) = 0;
};

// The connection over the object model's catalog.
class TMSOLAPConnection : public TCubeConnection {
public:
    // The context's user interface is told of failed connects.
    explicit TMSOLAPConnection(TAppContext context = {});
    // Connects with the description (once; DisplayErrors is true meanwhile).
    // A failure is shown to the user and leaves Active false.
    explicit TMSOLAPConnection(std::unique_ptr<TCubeConnectionString> description, TAppContext context = {});
    ~TMSOLAPConnection() override;

    // Takes the description as the connection's own and opens the catalog
    // on its connection string. A failure is shown and answers false; so is
    // a server's answer the user stopped (as such, not as a failure).
    bool Connect(std::unique_ptr<TCubeConnectionString> description) override;
    // None when the catalog is not open.
    std::optional<cb::olap::Collection<cb::olap::CubeDef>> GetCubeDefs() override;
    std::shared_ptr<cb::olap::CubeDef> GetCurrentCubeDef() override;
    // The cube of that name, matched without regard to case as MDX matches
    // names (one of the very spelling first); an unknown name keeps the
    // current cube.
    bool SelectCubeByName(const std::string& name) override;
    bool SelectCube(const std::string& name) override;
    // Selects the cube of that name, or throws cb::olap::EOlapError saying
    // that the catalog no longer lists it (deleted or renamed since it was
    // opened): whoever asks for a cube by name tells it so, and works on no
    // other cube.
    void SelectListedCube(const std::string& name);

    // None when the catalog is not open.
    std::shared_ptr<cb::olap::Connection> GetActiveConnection() const;
    std::string GetConnectionString() const;
    std::string GetFileName() const;
    TCubeConnectionString* GetDescription() const { return FDescription.get(); }
    cb::olap::Catalog& GetCatalog() { return *FCatalog; }
    int CubeIndex = 0;

private:
    TAppContext FContext;
    std::unique_ptr<cb::olap::Catalog> FCatalog;
    std::unique_ptr<TCubeConnectionString> FDescription;
};

}  // namespace cb::app
