/*
 * Turns passwords into libsodium hash texts and checks typed words against what is stored.
 * CheckPassword sorts the stored text by its prefix: hashes go to the library, other text is
 * compared directly. Hashing and verifying both wait for SodiumReady.
 */
#include "config/PasswordHash.h"

#include <sodium.h>

#include <string>

namespace config {

namespace {
// The static runs sodium_init once, even with several threads; a failure is remembered, not
// retried.
bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}
}  // namespace

bool IsPasswordHash(std::string_view stored) {
    return stored.starts_with("$argon2id$") || stored.starts_with("$argon2i$");
}

// On false, `stored` keeps its old value.
bool MakeStoredPassword(std::string_view password, std::string& stored) {
    if (!SodiumReady()) return false;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        return false;
    }
    stored = out;
    sodium_memzero(out, sizeof out);
    return true;
}

bool CheckPassword(std::string_view typed, std::string_view stored) {
    // An empty stored password matches nothing, not even an empty typed one.
    if (typed.empty() || stored.empty()) return false;
    if (!IsPasswordHash(stored)) {
        // A plain stored word: exact comparison, in constant time for equal lengths.
        return typed.size() == stored.size() &&
               sodium_memcmp(typed.data(), stored.data(), typed.size()) == 0;
    }
    if (!SodiumReady() || stored.size() >= crypto_pwhash_STRBYTES) return false;
    const std::string hash(stored);  // the verifier wants a NUL-terminated text
    return crypto_pwhash_str_verify(hash.c_str(), typed.data(), typed.size()) == 0;
}

}  // namespace config
