/*
 * Starts and tracks the processes the XMLA tests talk to: the Java OLAP server in three variants,
 * a Python stub and any helper programs. Each one is started lazily, the first time a public
 * accessor asks for it. TServers is a gtest global environment whose Start methods record that a
 * start was tried and what error it gave, so a failed start is not retried and its reason reaches
 * every later caller. A server start checks Java and the jars, compiles the launcher once into a
 * hash-named folder, and builds a SQLite database and schema files in a temporary folder. It then
 * writes a datasources file and waits for the child's "PORT n" line. TearDown stops every child at
 * the end of the test program.
 */
#include "tests/xmla/XmlaTestServers.h"

#include "olap/xmla/XmlaProvider.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <list>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace cbtest::xmla {

const char* const kStubUser = "analyst";
const char* const kStubPassword = "s3cret";

namespace {

namespace fs = std::filesystem;

// The program registers its server client at start-up; so do the programs
// that run against these servers.
const bool kXmlaRegistered = (cb::olap::xmla::RegisterProvider(), true);

// The jars the test OLAP server runs on, from Debian's packages (scripts/setup).
const char* const kJars[] = {
    "mondrian.jar",         "olap4j.jar",
    "jetty9-server.jar",    "jetty9-servlet.jar",
    "jetty9-http.jar",      "jetty9-io.jar",
    "jetty9-util.jar",      "jetty9-security.jar",
    "servlet-api.jar",      "xerial-sqlite-jdbc.jar",
    "log4j-1.2.jar",        "commons-collections3.jar",
    "eigenbase-xom.jar",    "eigenbase-properties.jar",
    "eigenbase-resgen.jar", "commons-dbcp.jar",
    "commons-pool.jar",     "commons-logging.jar",
    "commons-vfs2.jar",     "commons-math.jar",
    "commons-io.jar",       "java-cup-0.11b-runtime.jar",
};
// Each jar name is appended to this by plain concatenation, so it must end with a slash.
const char* const kJarFolder = "/usr/share/java/";

// Escapes the four characters that would break XML element text or a double-quoted attribute, for
// example a&b becomes a&amp;b; apostrophes are left as they are.
std::string XmlText(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// True when the shell's command -v finds program, judged only by its exit status, with all output
// discarded.
bool OnPath(const std::string& program) {
    return runCommand("command -v " + program + " >/dev/null 2>&1") == 0;
}

// A child process whose stdin stays open until Stop (its signal to end
// when the test program dies) and whose first line of stdout says "PORT n".
class TChild {
public:
    // Starts argv; stderr goes to logFile. Returns the port, or 0 with
    // the reason in error.
    int Start(const std::vector<std::string>& argv, const std::string& logFile, int waitSeconds, std::string& error) {
        // out carries the child's stdout to us, and in carries our end to the child's stdin; the
        // child sees end-of-file on stdin only when in[1] is closed by Stop or by this process
        // dying.
        int out[2], in[2];
        if (::pipe(out) != 0 || ::pipe(in) != 0) {
            error = std::string("pipe: ") + std::strerror(errno);
            return 0;
        }
        // The child rewires stdout, stdin and stderr before exec; if exec fails it writes to the
        // log and exits with 127, so the parent reads end-of-file and reports that it ended before
        // it said its port.
        FPid = ::fork();
        if (FPid == 0) {
            ::dup2(out[1], 1);
            ::dup2(in[0], 0);
            // The log is truncated on each start; if it cannot be opened, stderr stays the test
            // program's own.
            int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (log >= 0) ::dup2(log, 2);
            ::close(out[0]);
            ::close(in[1]);
            // execvp needs a null-terminated char* array; the c_str pointers stay valid because
            // argv outlives the exec in the child.
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
            std::fprintf(stderr, "cannot run %s: %s\n", args[0], std::strerror(errno));
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(in[0]);
        // Keeping this write end open is what keeps the child running; only Stop closes it.
        FStdin = in[1];
        std::string line;
        // One deadline covers the whole wait, so several partial reads cannot stretch it: each
        // poll gets only the milliseconds left.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
        // Reads until any newline has arrived; bytes after the first line stay in line but sscanf
        // ignores them.
        while (line.find('\n') == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{out[0], POLLIN, 0};
            // A spent deadline, a poll timeout (0) and a poll error (-1) all end the wait with the
            // same message.
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                error = "it did not say its port within " + std::to_string(waitSeconds) + " seconds";
                break;
            }
            char buf[256];
            const ssize_t n = ::read(out[0], buf, sizeof buf);
            // 0 means the child closed its stdout, so no port line can follow.
            if (n <= 0) {
                error = "it ended before it said its port";
                break;
            }
            line.append(buf, static_cast<size_t>(n));
        }
        ::close(out[0]);
        int port = 0;
        // The line must start with the literal "PORT "; "PORT 8080\n" gives port 8080, while
        // "LISTENING 8080" puts the whole line into error.
        if (error.empty() && std::sscanf(line.c_str(), "PORT %d", &port) != 1) error = "it said \"" + line + "\"";
        // Any failure stops the child at once, and the 0 return tells the caller to read error.
        if (!error.empty()) {
            Stop();
            return 0;
        }
        return port;
    }
    // Closing stdin first gives the child its end-of-file, then SIGTERM and a blocking waitpid
    // make sure it is gone and reaped; resetting FPid to -1 makes further calls return at once, as
    // do calls on a child never started.
    void Stop() {
        if (FPid <= 0) return;
        ::close(FStdin);
        ::kill(FPid, SIGTERM);
        ::waitpid(FPid, nullptr, 0);
        FPid = -1;
    }

private:
    pid_t FPid = -1;
    int FStdin = -1;
};

// Keeps only the last 4000 bytes, prefixed with "...", so the end of a long server log fits in a
// failure message; an unreadable log gives an empty string instead of throwing over the real
// error.
std::string Log(const std::string& file) {
    try {
        std::string text = readFile(file);
        return text.size() > 4000 ? "..." + text.substr(text.size() - 4000) : text;
    } catch (...) {
        return {};
    }
}

// Compiles the launcher once into the build folder, under a name taken from
// its source and class path, so a changed launcher is compiled again.
std::string CompiledLauncher(const std::string& classPath, std::string& error) {
    const std::string source = std::string(CB_SOURCE_DIR) + "/tests/xmla/XmlaTestServer.java";
    std::string text = readFile(source) + classPath;
    // A 64-bit xor-then-multiply hash over the source text and class path names the folder, so
    // editing either yields a new folder; older folders are left in place.
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    const fs::path dir = fs::path(CB_XMLA_LAUNCHER_DIR) / hex;
    // The class file's presence marks a finished compile, because compiles go to a temporary
    // folder that is renamed into place whole.
    if (fs::exists(dir / "XmlaTestServer.class")) return dir.string();
    fs::create_directories(CB_XMLA_LAUNCHER_DIR);
    // mkdtemp rewrites the XXXXXX in the buffer itself, hence tmp.data() on a mutable string.
    std::string tmp = (fs::path(CB_XMLA_LAUNCHER_DIR) / "tmp-XXXXXX").string();
    if (!::mkdtemp(tmp.data())) {
        error = "cannot create a folder in " + std::string(CB_XMLA_LAUNCHER_DIR);
        return {};
    }
    std::string output;
    const int rc = runCommand("javac -nowarn -cp '" + classPath + "' -d '" + tmp + "' '" + source + "' 2>&1", &output);
    if (rc != 0) {
        fs::remove_all(tmp);
        error = "javac failed: " + output;
        return {};
    }
    std::error_code ec;
    // The rename fails when the folder already exists with content; the other run's identical
    // classes are then used and ours are deleted.
    fs::rename(tmp, dir, ec);  // another test run may have been quicker
    if (ec) fs::remove_all(tmp);
    return dir.string();
}

// The shop's database, with the statements of more after it.
void MakeDatabase(const std::string& file, const std::string& more = {}) {
    // sqlite3_exec runs every statement of the one string, so more can add tables or rows after
    // shop.sql; the message is copied before sqlite3_free, and the connection is closed before any
    // throw.
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot create " + file);
    char* message = nullptr;
    const std::string sql = readFile(std::string(CB_TEST_DATA_DIR) + "/xmla/shop.sql") + "\n" + more;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    std::string text = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error("shop.sql: " + text);
}

// A city added under France since the shop's server started.
const char* const kShopChange = "INSERT INTO customer VALUES (9, 'Europe', 'France', 'Nice');\n"
                                "INSERT INTO sales VALUES (9, 1, 1, 40.0, 10.0), (9, 2, 3, 12.5, 2.5);\n";

// The shop with a cube "Big" beside Sales: 6,100 cities, 61 under each of
// 100 countries, each with one fact but every hundredth (City 0000, City
// 0100, ...), which has no cells.
const char* const kBigData =
    "CREATE TABLE bigcustomer(id INTEGER PRIMARY KEY, country TEXT, city TEXT);\n"
    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 6099)\n"
    "INSERT INTO bigcustomer SELECT i, printf('Country %02d', i / 61), printf('City %04d', i) FROM n;\n"
    "CREATE TABLE bigsales(customer_id INTEGER, units INTEGER, revenue REAL);\n"
    "INSERT INTO bigsales SELECT id, 1 + id % 17, (id % 101) * 1.5 FROM bigcustomer WHERE id % 100 <> 0;\n";
// Inserted before the closing Schema tag of a copy of the shop schema. With uniqueMembers false on
// City, cities are named under their country; since country is id / 61, City 0060 falls under
// Country 00 and City 0061 under Country 01.
const char* const kBigCube = R"(<Cube name="Big">
    <Table name="bigsales"/>
    <Dimension name="Customer" foreignKey="customer_id">
      <Hierarchy hasAll="true" primaryKey="id">
        <Table name="bigcustomer"/>
        <Level name="Country" column="country" uniqueMembers="true"/>
        <Level name="City" column="city" uniqueMembers="false"/>
      </Hierarchy>
    </Dimension>
    <Measure name="Units" column="units" aggregator="sum" formatString="#,##0"/>
    <Measure name="Revenue" column="revenue" aggregator="sum" formatString="#,##0.00"/>
  </Cube>
)";

// Each server has a Tried flag, an error and an info; the flag is set before starting, so a failed
// start is not retried and its error is returned to every later caller; gtest owns this object for
// the whole test program.
class TServers : public ::testing::Environment {
public:
    void StartShop() {
        if (FShopTried) return;
        FShopTried = true;
        FShopError = Start(FShop, FShopInfo, "");
    }

    void StartChangedShop() {
        if (FChangedTried) return;
        FChangedTried = true;
        FChangedError = Start(FChanged, FChangedInfo, kShopChange);
    }

    void StartBig() {
        if (FBigTried) return;
        FBigTried = true;
        FBigError = Start(FBig, FBigInfo, kBigData, "big");
    }

    // Starts the shop's server, its database changed by the statements of
    // change (in a folder of its own, "changed" or sub, when there are
    // some; "big" adds the cube Big to the catalog Shop); the error.
    std::string Start(TChild& child, TShopServer& info, const std::string& change, const std::string& sub = "changed") {
        std::string failure;
        try {
            // The checks run cheapest first (tools, each jar, then the compile), so the message
            // names the first missing piece.
            if (!OnPath("java") || !OnPath("javac")) {
                failure = "Java is needed to run the test OLAP server, and java or javac is not installed "
                          "(scripts/setup installs openjdk-17-jdk-headless)";
                return failure;
            }
            std::string classPath;
            for (const char* jar : kJars) {
                const std::string path = std::string(kJarFolder) + jar;
                if (!fs::exists(path)) {
                    failure = "the test OLAP server needs " + path + ", which is missing (run scripts/setup)";
                    return failure;
                }
                // Every jar adds a trailing colon, so the launcher folder can be appended directly
                // later as classPath + launcher.
                classPath += path + ":";
            }
            std::string error;
            const std::string launcher = CompiledLauncher(classPath, error);
            if (launcher.empty()) {
                failure = "the test OLAP server's launcher did not compile: " + error;
                return failure;
            }
            // An empty change uses the root folder, and any other change uses sub, so the
            // "changed" and "big" servers never overwrite the plain shop's shop.db.
            const std::string folder = change.empty() ? Folder() : Folder() + "/" + sub;
            fs::create_directories(folder);
            const std::string db = folder + "/shop.db";
            MakeDatabase(db, change);
            const std::string data = std::string(CB_TEST_DATA_DIR) + "/xmla/";
            // "Shop Plus": the shop's cube with a calculated member of a
            // dimension, which the server lists in none of its levels.
            std::string plus = readFile(data + "shop-schema.xml");
            const std::string name = "<Schema name=\"Shop\">";
            // The shop schema must contain this exact opening tag and a Profit calculated member;
            // the new member is inserted just before Profit.
            plus.replace(plus.find(name), name.size(), "<Schema name=\"Shop Plus\">");
            plus.insert(plus.find("<CalculatedMember name=\"Profit\""),
                        "<CalculatedMember name=\"Old World\" dimension=\"Customer\" parent=\"[Customer].[All "
                        "Customers]\" formula=\"[Customer].[Europe] + [Customer].[Asia]\"/>\n    ");
            writeFile(folder + "/plus-schema.xml", plus);
            std::string shop = data + "shop-schema.xml";
            // Only "big" gets its own schema copy; the changed shop reads the shared
            // shop-schema.xml.
            if (sub == "big") {
                std::string schema = readFile(shop);
                schema.insert(schema.rfind("</Schema>"), std::string("  ") + kBigCube);
                // Sales as it is after its measure Orders was removed.
                const size_t orders = schema.find("<Measure name=\"Orders\"");
                // Erases from the Orders measure through the end of its line, newline included,
                // leaving the rest of Sales as it was.
                schema.erase(orders, schema.find('\n', orders) + 1 - orders);
                shop = folder + "/big-schema.xml";
                writeFile(shop, schema);
            }
            // All three catalogs share one data source and so one SQLite file; "Broken" always
            // reads the unmodified broken schema from the data folder.
            std::ostringstream ds;
            ds << "<?xml version=\"1.0\"?>\n<DataSources><DataSource>"
               << "<DataSourceName>Provider=Mondrian;DataSource=Shop;</DataSourceName>"
               << "<DataSourceDescription>Shop</DataSourceDescription><URL>http://127.0.0.1/xmla</URL>"
               << "<DataSourceInfo>"
               << XmlText("Provider=mondrian;Jdbc=\"jdbc:sqlite:" + db + "\";JdbcDrivers=org.sqlite.JDBC")
               << "</DataSourceInfo><ProviderName>Mondrian</ProviderName><ProviderType>MDP</ProviderType>"
               << "<AuthenticationMode>Unauthenticated</AuthenticationMode><Catalogs>"
               << "<Catalog name=\"Shop\"><Definition>" << XmlText("file:" + shop) << "</Definition></Catalog>"
               << "<Catalog name=\"Broken\"><Definition>" << XmlText("file:" + data + "broken-schema.xml")
               << "</Definition></Catalog>"
               << "<Catalog name=\"Shop Plus\"><Definition>" << XmlText("file:" + folder + "/plus-schema.xml")
               << "</Definition></Catalog></Catalogs></DataSource></DataSources>\n";
            writeFile(folder + "/datasources.xml", ds.str());
            // The JIT is held at tier 1, the serial collector is used and thread stacks are 2 MB;
            // the launcher folder ends the class path, and the server gets 90 seconds to print its
            // port.
            const int port =
                child.Start({"java", "-XX:TieredStopAtLevel=1", "-XX:+UseSerialGC", "-Xss2m", "-cp",
                             classPath + launcher, "XmlaTestServer", "file:" + folder + "/datasources.xml"},
                            folder + "/server.log", 90, error);
            if (!port) {
                failure = "the test OLAP server did not start: " + error + "\n" + Log(folder + "/server.log");
                return failure;
            }
            info.Address = "http://127.0.0.1:" + std::to_string(port) + "/xmla";
            info.Folder = folder;
            // The changed and big servers stop here, so their LocalCube stays empty; only the
            // plain shop also gets a local cube.
            if (!change.empty()) return {};
            // The same facts as a local cube.
            writeFile(folder + "/shop.cube", readFile(data + "shop.cube"));
            // If cubebuild fails, Address and Folder are already filled and the server keeps
            // running, but the returned error still fails every caller.
            info.LocalCube = folder + "/shop.cub";
            std::string output;
            if (runCommand(std::string("'") + CB_BIN_DIR + "/cubebuild' '" + folder + "/shop.cube' '" + info.LocalCube +
                               "' 2>&1",
                           &output) != 0)
                failure = "cubebuild failed on the shop's facts: " + output;
        } catch (const std::exception& e) {
            failure = std::string("the test OLAP server could not be set up: ") + e.what();
        }
        return failure;
    }

    // Started with the absolute python3 path and a 30-second limit; its log goes to the root of
    // the temporary folder.
    void StartStub() {
        if (FStubTried) return;
        FStubTried = true;
        std::string error;
        const int port = FStub.Start({"/usr/bin/python3", std::string(CB_SOURCE_DIR) + "/tests/xmla/xmla_stub.py"},
                                     Folder() + "/stub.log", 30, error);
        if (!port)
            FStubError = "the XMLA stub did not start: " + error + "\n" + Log(Folder() + "/stub.log");
        else
            FStubPort = port;
    }

    // Created on first use and kept until the environment is destroyed; every database, log and
    // scratch folder lives under it.
    std::string Folder() {
        if (!FFolder) FFolder = std::make_unique<TempDir>();
        return FFolder->path().string();
    }

    // Stops every child, started or not, since Stop returns at once for children that never ran.
    void TearDown() override {
        FShop.Stop();
        FChanged.Stop();
        FBig.Stop();
        FStub.Stop();
        for (TChild& helper : FHelpers) helper.Stop();
    }

    // std::list keeps earlier helpers at fixed addresses while new ones are added, and a helper
    // whose start failed stays in the list already stopped.
    int StartHelper(const std::vector<std::string>& argv, const std::string& name, std::string& error) {
        FHelpers.emplace_back();
        return FHelpers.back().Start(argv, Folder() + "/" + name + ".log", 30, error);
    }

    bool FShopTried = false, FStubTried = false, FChangedTried = false, FBigTried = false;
    std::string FShopError, FStubError, FChangedError, FBigError;
    TShopServer FShopInfo, FChangedInfo, FBigInfo;
    int FStubPort = 0;

private:
    TChild FShop, FStub, FChanged, FBig;
    std::list<TChild> FHelpers;
    std::unique_ptr<TempDir> FFolder;
};

// Registering during static initialisation hands ownership to gtest, which runs TearDown after the
// last test.
TServers* GServers = static_cast<TServers*>(::testing::AddGlobalTestEnvironment(new TServers));

}  // namespace

// ADD_FAILURE marks the calling test failed with the reason, and the throw ends that test's body;
// later calls repeat the saved error without retrying.
const TShopServer& ShopServer() {
    GServers->StartShop();
    if (!GServers->FShopError.empty()) {
        ADD_FAILURE() << GServers->FShopError;
        throw std::runtime_error(GServers->FShopError);
    }
    return GServers->FShopInfo;
}

const TShopServer& ChangedShopServer() {
    GServers->StartChangedShop();
    if (!GServers->FChangedError.empty()) {
        ADD_FAILURE() << GServers->FChangedError;
        throw std::runtime_error(GServers->FChangedError);
    }
    return GServers->FChangedInfo;
}

const TShopServer& BigShopServer() {
    GServers->StartBig();
    if (!GServers->FBigError.empty()) {
        ADD_FAILURE() << GServers->FBigError;
        throw std::runtime_error(GServers->FBigError);
    }
    return GServers->FBigInfo;
}

std::string StubAddress(const std::string& path) {
    GServers->StartStub();
    if (!GServers->FStubError.empty()) {
        ADD_FAILURE() << GServers->FStubError;
        throw std::runtime_error(GServers->FStubError);
    }
    return "http://127.0.0.1:" + std::to_string(GServers->FStubPort) + path;
}

// Binding to port 0 makes the kernel pick a free loopback port; closing the socket frees it again,
// so connections there are refused unless another process takes the port in the meantime.
std::string DownAddress() {
    // A port just freed: nothing listens there.
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    const int port = ntohs(a.sin_port);
    ::close(s);
    return "http://127.0.0.1:" + std::to_string(port) + "/xmla";
}

// Each call starts a new helper process, even for a name used before; that helper's log replaces
// the earlier one.
int StartHelper(const std::vector<std::string>& argv, const std::string& name) {
    std::string error;
    const int port = GServers->StartHelper(argv, name, error);
    if (!port) {
        const std::string message = "the test helper " + name + " did not start: " + error + "\n" +
                                    Log(GServers->Folder() + "/" + name + ".log");
        ADD_FAILURE() << message;
        throw std::runtime_error(message);
    }
    return port;
}

// The static counter names folders scratch1, scratch2, and so on in call order, all under the
// shared temporary folder.
std::string ScratchFolder() {
    static int n = 0;
    const std::string dir = GServers->Folder() + "/scratch" + std::to_string(++n);
    fs::create_directories(dir);
    return dir;
}

}  // namespace cbtest::xmla
