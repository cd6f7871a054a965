#pragma once
// The servers of the XMLA tests, each started once per test program on first
// use, on 127.0.0.1 and a free port, and stopped by process id at the end:
// the test OLAP server over the shop's star schema (tests/data/xmla), and a
// stub that misbehaves in one way per path (xmla_stub.py).
#include <string>
#include <vector>

namespace cbtest::xmla {

struct TShopServer {
    std::string Address;    // http://127.0.0.1:<port>/xmla
    std::string LocalCube;  // the same facts as a local cube file (cubebuild)
    std::string Folder;     // where the data and the server's log are
};

// The running test OLAP server with catalogs "Shop" (cube "Sales"), "Shop
// Plus" (the same with a calculated member of its Customer dimension) and
// "Broken" (a schema naming a column its table lacks). A server that cannot
// start fails the calling test with the reason (Java missing, a jar
// missing, the server's own output).
const TShopServer& ShopServer();

// A second test OLAP server over the shop after a change: a city "Nice"
// (with facts) under France. Started on first use; failing like ShopServer.
const TShopServer& ChangedShopServer();

// A third one whose catalog Shop holds beside Sales the cube "Big": a
// Customer dimension of 100 countries with 61 cities each (6,100 cities,
// "[Customer].[Country 00].[City 0000]" ...), the measures Units and
// Revenue, one fact per city but for every hundredth city (City 0000, City
// 0100, ...). Its Sales has lost the measure Orders. Started on first use;
// failing like ShopServer.
const TShopServer& BigShopServer();

// The stub's address for a path ("/fault"); failing like ShopServer.
std::string StubAddress(const std::string& path);
// The stub's user name and password for "/login".
extern const char* const kStubUser;
extern const char* const kStubPassword;

// A loopback address where nothing listens.
std::string DownAddress();

// The folder of a fresh temporary copy of nothing (removed at exit).
std::string ScratchFolder();

// Starts a helper program of the tests (argv; its first line of output
// says "PORT n") once per call, stopped at the end of the test program;
// its standard error goes to name + ".log" in the servers' folder. The
// port; fails like ShopServer.
int StartHelper(const std::vector<std::string>& argv, const std::string& name);

}  // namespace cbtest::xmla
