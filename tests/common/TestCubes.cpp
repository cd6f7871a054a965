/*
 * Builds a small cube for tests that sell bikes, helmets and gloves across three countries. It is
 * two dimensions (Geography as Country then City, and Product as Category), five stored measures
 * and one calculated ratio, filled with eight fact rows. All facts go through CubeBuilder, and
 * Finish() hands over the finished data.
 */
#include "tests/common/TestCubes.h"

#include "olap/engine/CubeBuilder.h"

#include <cmath>
#include <limits>

namespace cb::olap {

// Tokyo and Gloves get leaves but no fact rows. Two rows share Boston and Bikes, so Sales there
// sum to 100 + 250 = 350 and Orders to 2. Some Seattle cells are NaN.
std::unique_ptr<CubeData> MakeTinyCube() {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    CubeBuilder b("Tiny");
    b.SetLastDataUpdate("2024-01-02 03:04:05");
    const int geo = b.AddDimension("Geography", {"Country", "City"});
    const int prod = b.AddDimension("Product", {"Category"});
    b.AddMeasure("Sales", Aggregation::Sum, "#,##0.00");
    b.AddMeasure("Quantity", Aggregation::Sum, "#,##0");
    b.AddMeasure("Orders", Aggregation::Count, "#,##0");
    b.AddMeasure("Low Price", Aggregation::Min, "#,##0.00");
    b.AddMeasure("High Price", Aggregation::Max, "#,##0.00");
    b.AddCalculatedMember("Average Sale", "[Measures].[Sales] / [Measures].[Orders]", "#,##0.00");

    const uint32_t boston = b.Leaf(geo, {"USA", "Boston"});
    const uint32_t seattle = b.Leaf(geo, {"USA", "Seattle"});
    const uint32_t paris = b.Leaf(geo, {"France", "Paris"});
    const uint32_t lyon = b.Leaf(geo, {"France", "Lyon"});
    b.Leaf(geo, {"Japan", "Tokyo"});
    const uint32_t bikes = b.Leaf(prod, {"Bikes"});
    const uint32_t helmets = b.Leaf(prod, {"Helmets"});
    b.Leaf(prod, {"Gloves"});

    // v holds one value per stored measure, in the order the measures were added: Sales, Quantity,
    // Orders, Low Price, High Price. The calculated member has no column.
    struct Row {
        uint32_t city, category;
        double v[5];
    };
    const Row rows[] = {
        {boston, bikes, {100, 1, 1, 100, 100}},
        {boston, bikes, {250, 2, 1, 125, 125}},
        {boston, helmets, {30, 3, 1, 10, 10}},
        {seattle, bikes, {400, kNaN, 1, 400, 400}},
        {seattle, helmets, {kNaN, 5, kNaN, kNaN, kNaN}},
        {paris, bikes, {300, 2, 1, 150, 150}},
        {paris, helmets, {20, 1, 1, 20, 20}},
        {lyon, helmets, {45, 3, 1, 15, 15}},
    };
    for (const Row& r : rows) {
        // The leaves are given in the order the dimensions were added: geography first, product
        // second.
        const uint32_t leaves[2] = {r.city, r.category};
        b.AddFact(leaves, r.v);
    }
    return b.Finish();
}

}  // namespace cb::olap
