#pragma once
// The gate every bookmark file carries: its application id and a 32-bit
// digest of the database password, kept in the SQLite header. Header-only so
// the build-time template tool shares it with the program.

#include <cstdint>
#include <string_view>

namespace tavlex_db {

// "TVLX" in the file header; any other value is a foreign database.
inline constexpr std::int32_t kBookmarkFileAppId = 0x54564C58; // 1414941784

// The database password a new installation ships with.
inline constexpr std::string_view kShippedDatabasePassword = "Tv7#kLq2!pZr9wXe4Mb";

// FNV-1a over the password's UTF-8 bytes, as the signed value PRAGMA user_version holds.
inline constexpr std::int32_t PasswordDigest(std::string_view password) {
    std::uint32_t h = 2166136261u;
    for (char c : password) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return static_cast<std::int32_t>(h);
}

static_assert(kShippedDatabasePassword.size() == 19);

} // namespace tavlex_db
