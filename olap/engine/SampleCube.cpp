/*
 * Builds a sample sales cube that depends only on the seed and the fact count: a three-level
 * customer geography, a three-level product catalogue, three years of months, four sales channels,
 * four stored measures and two calculated ones. Cities get random names and random weights, and
 * products get random prices around their category's base price. Each fact then draws a city by
 * weight, a product leaning toward the end of the item list, a month leaning later and a channel
 * by fixed share. Its revenue, cost and units are derived from those draws.
 */
#include "olap/engine/SampleCube.h"

#include "olap/engine/CubeBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace cb::olap {

namespace {

// splitmix64: the same numbers on every platform.
class Rng {
public:
    explicit Rng(uint64_t seed) : FS(seed) {}
    uint64_t next() {
        // The state advances by a fixed step on each call, and the two multiply-xorshift rounds
        // mix it into the output.
        uint64_t z = (FS += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits and scales them into [0, 1), so the result never reaches 1.
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    // Truncates uniform() * n, giving 0 to n - 1; for n = 4 a draw of 0.99 gives 3.
    size_t below(size_t n) { return size_t(uniform() * double(n)); }

private:
    uint64_t FS;
};

struct Region {
    const char* name;
    std::vector<const char*> countries;
};

const std::vector<Region>& Regions() {
    static const std::vector<Region> kRegions = {
        {"Europe", {"France", "Germany", "Italy", "Spain", "Poland", "Sweden", "Netherlands", "Portugal"}},
        {"North America", {"United States", "Canada", "Mexico"}},
        {"South America", {"Brazil", "Argentina", "Chile", "Colombia", "Peru"}},
        {"Asia", {"Japan", "India", "China", "Korea", "Vietnam", "Thailand", "Indonesia"}},
        {"Africa", {"Egypt", "Kenya", "Nigeria", "Morocco"}},
        {"Oceania", {"Australia", "New Zealand", "Fiji"}},
    };
    return kRegions;
}

struct Category {
    const char* name;
    double basePrice;
    // Each subcategory with its product names, which become the leaves of the Product dimension.
    std::vector<std::pair<const char*, std::vector<const char*>>> subcategories;
};

const std::vector<Category>& Categories() {
    static const std::vector<Category> kCategories = {
        {"Bikes",
         900,
         {{"Mountain Bikes", {"Summit", "Ridge", "Canyon", "Boulder"}},
          {"Road Bikes", {"Sprint", "Aero", "Tempo", "Velo"}},
          {"Touring Bikes", {"Voyager", "Nomad", "Atlas"}}}},
        {"Components",
         120,
         {{"Wheels", {"Rim Pro", "Rim Lite", "Hub Set"}},
          {"Brakes", {"Disc Brake", "Rim Brake", "Brake Pads"}},
          {"Chains", {"Chain 9 Speed", "Chain 11 Speed"}},
          {"Saddles", {"Comfort Saddle", "Race Saddle", "Gel Saddle"}}}},
        {"Clothing",
         45,
         {{"Jerseys", {"Classic Jersey", "Team Jersey", "Thermal Jersey"}},
          {"Gloves", {"Summer Gloves", "Winter Gloves"}},
          {"Caps", {"Cycling Cap", "Sun Cap"}}}},
        {"Accessories",
         25,
         {{"Helmets", {"Urban Helmet", "Trail Helmet", "Kids Helmet"}},
          {"Lights", {"Front Light", "Rear Light", "Light Set"}},
          {"Bottles", {"Bottle 500 ml", "Bottle 750 ml", "Bottle Cage"}},
          {"Locks", {"Cable Lock", "U Lock"}}}},
    };
    return kCategories;
}

const std::array<const char*, 12> kMonths = {"January", "February", "March",     "April",   "May",      "June",
                                             "July",    "August",   "September", "October", "November", "December"};

// Joins a random first and second stem and adds "New " or "Old " one time in four: 24 × 20 = 480
// bare names, or 1440 distinct names with the prefixes.
std::string CityName(Rng& rng) {
    static const std::array<const char*, 24> kFirst = {"Val",  "Bren", "Cor", "Dun", "El",   "Fair", "Gran", "Hal",
                                                       "Iver", "Kal",  "Lor", "Mar", "Nor",  "Or",   "Port", "Ros",
                                                       "San",  "Tor",  "Ul",  "Ven", "West", "Yar",  "Zel",  "Ash"};
    static const std::array<const char*, 20> kSecond = {"mora",  "port",   "field",  "ton",     "wick", "haven", "burg",
                                                        "dale",  "mouth",  "ford",   "ria",     "vale", "stead", "holm",
                                                        "ville", "bridge", "cester", "minster", "gate", "bay"};
    std::string s = std::string(kFirst[rng.below(kFirst.size())]) + kSecond[rng.below(kSecond.size())];
    if (rng.below(4) == 0) s.insert(0, rng.below(2) ? "New " : "Old ");
    return s;
}

}  // namespace

std::unique_ptr<CubeData> MakeSampleCube(size_t facts, uint64_t seed) {
    Rng rng(seed);
    CubeBuilder b(kSampleCubeName);
    b.SetLastDataUpdate("2024-12-31 18:00:00");
    const int customer = b.AddDimension("Customer", {"Region", "Country", "City"});
    const int product = b.AddDimension("Product", {"Category", "Subcategory", "Product"});
    const int time = b.AddDimension("Time", {"Year", "Quarter", "Month"});
    const int channel = b.AddDimension("Channel", {"Channel"});
    b.AddMeasure("Revenue", Aggregation::Sum, "#,##0.00");
    b.AddMeasure("Cost", Aggregation::Sum, "#,##0.00");
    b.AddMeasure("Units", Aggregation::Sum, "#,##0");
    // Each fact gives this measure the value 1.
    b.AddMeasure("Orders", Aggregation::Count, "#,##0");
    b.AddCalculatedMember("Profit", "[Measures].[Revenue] - [Measures].[Cost]", "#,##0.00");
    b.AddCalculatedMember("Margin", "([Measures].[Revenue] - [Measures].[Cost]) / [Measures].[Revenue]", "0.0%");

    // 3000 cities spread over the countries, unique names within a country.
    std::vector<uint32_t> cities;
    std::vector<double> cityWeight;
    size_t countryCount = 0;
    for (const Region& r : Regions()) countryCount += r.countries.size();
    const size_t cityTotal = 3000;
    size_t made = 0, countryIndex = 0;
    for (const Region& r : Regions())
        for (const char* country : r.countries) {
            ++countryIndex;
            // Every country gets cityTotal / countryCount cities and the last one takes the rest,
            // so the total is exactly 3000; with 30 countries each gets 100, and the last gets
            // 3000 - 29 × 100 = 100.
            const size_t n = countryIndex == countryCount ? cityTotal - made : cityTotal / countryCount;
            std::set<std::string> names;
            // The quota n must stay within the 1440 names CityName can produce, or this loop never
            // ends.
            while (names.size() < n) {
                std::string name = CityName(rng);
                // A repeated name is drawn again, so a country never has two cities of one name,
                // and a weight is drawn only for a new city, which keeps cities and cityWeight
                // aligned.
                if (names.insert(name).second) {
                    cities.push_back(b.Leaf(customer, {r.name, country, name}));
                    // Weights lie in [0.2, 1.2), so one city is less than six times as likely as
                    // another.
                    cityWeight.push_back(0.2 + rng.uniform());
                }
            }
            made += n;
        }
    std::vector<double> cityCdf(cityWeight.size());
    double acc = 0;
    // After this loop cityCdf[i] is the total weight of cities 0 to i, and acc is the total
    // weight, which scales the draw below.
    for (size_t i = 0; i < cityWeight.size(); ++i) cityCdf[i] = acc += cityWeight[i];

    struct Item {
        uint32_t leaf;
        double price, costRatio;
    };
    std::vector<Item> items;
    // The price is the category base times a factor in [0.5, 1.5), rounded to cents (base 900 with
    // factor 1.2 gives 1080.00), and the cost ratio lies in [0.45, 0.75).
    for (const Category& c : Categories())
        for (const auto& [sub, names] : c.subcategories)
            for (const char* name : names)
                items.push_back({b.Leaf(product, {c.name, sub, name}),
                                 std::round(c.basePrice * (0.5 + rng.uniform()) * 100) / 100,
                                 0.45 + 0.3 * rng.uniform()});

    std::vector<uint32_t> months;
    // The quarter is "Q" followed by m / 3 + 1, so months 0 to 2 fall in Q1 and months 9 to 11 in
    // Q4.
    for (int year = 2022; year <= 2024; ++year)
        for (int m = 0; m < 12; ++m)
            months.push_back(b.Leaf(time, {std::to_string(year), std::string(1, 'Q').append(std::to_string(m / 3 + 1)),
                                           kMonths[size_t(m)]}));

    struct Channel {
        const char* name;
        double weight, discount;
    };
    // The weights sum to 1 and are each channel's share of the facts; the discount lowers revenue
    // but not cost.
    const std::array<Channel, 4> channelDefs = {
        {{"Online", 0.35, 0.05}, {"Retail Store", 0.4, 0.0}, {"Wholesale", 0.15, 0.18}, {"Partner", 0.1, 0.1}}};
    std::array<uint32_t, 4> channels{};
    for (size_t i = 0; i < channelDefs.size(); ++i) channels[i] = b.Leaf(channel, {channelDefs[i].name});

    uint32_t leaves[4];
    double values[4];
    for (size_t f = 0; f < facts; ++f) {
        const double u = rng.uniform() * acc;
        // Takes the first city whose running sum reaches u, so a city is picked in proportion to
        // its weight; the min keeps the index valid if rounding puts u past the last sum.
        const size_t city = size_t(std::lower_bound(cityCdf.begin(), cityCdf.end(), u) - cityCdf.begin());
        leaves[0] = cities[std::min(city, cities.size() - 1)];
        // Cheaper items sell more often.
        const Item& item = items[size_t(std::pow(rng.uniform(), 0.8) * double(items.size()))];
        leaves[1] = item.leaf;
        // Later months sell a little more.
        const size_t month = std::min(months.size() - 1, size_t(std::sqrt(rng.uniform()) * double(months.size())));
        leaves[2] = months[month];
        double cw = rng.uniform();
        size_t ch = 0;
        // Subtracts each channel's weight until cw falls below the next one, and the last channel
        // takes what is left; cw = 0.8 passes Online (0.45 left) and Retail Store (0.05 left),
        // then stops at Wholesale.
        while (ch + 1 < channelDefs.size() && cw >= channelDefs[ch].weight) {
            cw -= channelDefs[ch].weight;
            ++ch;
        }
        leaves[3] = channels[ch];
        // Items priced over 300 sell 1 to 3 units, the others 1 to 12.
        const double units = double(1 + rng.below(item.price > 300 ? 3 : 12));
        // Both amounts are rounded to cents; 2 units at 100.00 sold online give revenue 190.00.
        const double revenue = std::round(units * item.price * (1 - channelDefs[ch].discount) * 100) / 100;
        const double cost = std::round(units * item.price * item.costRatio * 100) / 100;
        values[0] = revenue;
        values[1] = cost;
        values[2] = units;
        values[3] = 1;
        // leaves and values follow the order in which the dimensions and measures were added.
        b.AddFact(leaves, values);
    }
    return b.Finish();
}

}  // namespace cb::olap
