// The search for the end record, as a caller of the records sees it.
#include "platform/rtl/Streams.h"
#include "zip/ZipRecords.h"

#include <gtest/gtest.h>

using namespace cb::zip;

// A stream that holds no end record is answered with false, and the stream
// is left where it was, as every read of a record leaves it when it fails.
TEST(ZipEndRecord, ASearchThatFindsNoneLeavesTheStreamWhereItWas) {
    struct TCase {
        const char* Name;
        std::string Data;
        std::int64_t At;
    };
    const TCase cases[] = {
        {"one byte", "P", 1},
        {"21 bytes", std::string(21, 'P'), 7},
        {"no signature", std::string(500, 'P'), 10},
        {"a signature cut short at the end", std::string(480, 'x') + "PK\x05\x06" + std::string(10, '\0'), 480},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        cb::rtl::TStringStream stream(c.Data);
        stream.SetPosition(c.At);
        TEndCentral end;
        EXPECT_FALSE(end.Find(stream));
        EXPECT_EQ(stream.Position(), c.At);
    }
}
