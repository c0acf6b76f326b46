#include "tools/sandbox/SandboxSeeds.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>

namespace sandbox {

namespace {

std::vector<Seed>& seeds() {
    static std::vector<Seed> registered;
    return registered;
}

bool hasTable(SandboxDatabase& database, const std::string& name) {
    return !database.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1", {name}).empty();
}

}  // namespace

SeedRegistration::SeedRegistration(Seed seed) {
    for (const auto& existing : seeds()) {
        if (existing.name == seed.name)
            throw std::logic_error("sandbox: the seed " + seed.name + " is registered twice");
    }
    seeds().push_back(std::move(seed));
}

std::vector<Seed> registeredSeeds() {
    std::vector<Seed> ordered = seeds();
    std::sort(ordered.begin(), ordered.end(),
              [](const Seed& a, const Seed& b) { return std::tie(a.order, a.name) < std::tie(b.order, b.name); });
    return ordered;
}

void applySeeds(SandboxDatabase& database, const std::vector<Seed>& seeds, const DemoAccount& demoAccount) {
    database.execute("CREATE TABLE IF NOT EXISTS sandbox_seeds (name TEXT PRIMARY KEY)");
    SeedContext context{database, demoAccount};
    for (const Seed& seed : seeds) {
        database.transaction([&] {
            if (!database.query("SELECT name FROM sandbox_seeds WHERE name = ?1", {seed.name}).empty()) return;
            for (const auto& statement : seed.schema) database.execute(statement);
            if (seed.rows) seed.rows(context);
            database.execute("INSERT INTO sandbox_seeds (name) VALUES (?1)", {seed.name});
        });
    }
}

bool setAsideOutdatedDatabase(const std::filesystem::path& file) {
    if (!std::filesystem::exists(file)) return false;
    {
        SandboxDatabase database(file);
        const bool hasTables =
            !database.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'").empty();
        if (!hasTables || hasTable(database, "sandbox_seeds")) return false;
    }
    std::filesystem::path aside = file;
    aside += ".old";
    std::filesystem::rename(file, aside);
    return true;
}

}  // namespace sandbox
