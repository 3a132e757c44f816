// The stored form of the browser start password: a salted one-way hash in the standard,
// self-describing Argon2id text form ("$argon2id$v=19$m=...,t=...,p=...$salt$hash"), made
// with libsodium's interactive limits. A non-empty stored text that is not in that form is
// taken as the password itself and compared exactly, letter case included, so documents
// written by hand keep working.
#pragma once

#include <string>
#include <string_view>

namespace config {

// Makes the stored form of a password. False only when hashing fails (out of memory).
bool MakeStoredPassword(std::string_view password, std::string& stored);

// Whether the typed password matches the stored form. An empty stored form or an empty
// typed password never matches.
bool CheckPassword(std::string_view typed, std::string_view stored);

// Whether the text is a stored hash rather than a plain password.
bool IsPasswordHash(std::string_view stored);

}  // namespace config
