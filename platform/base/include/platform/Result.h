// The result of an operation whose callers are ours: a value, or the reason it failed.
// Shaped like C++23's std::expected (has_value, value, error, operator*, an explicit bool),
// so it can be replaced by it once the toolchain has it. COM-shaped interfaces keep their
// HRESULTs and the registry its LSTATUS codes: those codes are the contract there.
//
// An Error carries a kind, for code that decides by it, and a short message in plain
// words for the program's log ("line 12, column 5: mismatched tag", "larger than 64 MiB").
// Messages never hold a secret (a password, its stored form): they may reach standard
// error. Context() prefixes a message as it travels up ("http://host/a.xml/: HTTP 404").
// A failure that is a server's HTTP answer also carries that answer's status, so a caller
// can tell "the server said no" from every other way a fetch fails without reading words.
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace platform {

enum class ErrorKind {
    NotFound,     // no such file, element, key or value
    TooLarge,     // past a size bound
    Network,      // a network fetch failed
    BadLocation,  // a location that cannot name what was asked for
    Malformed,    // text that does not parse (XML, a registry file)
    Invalid,      // parsed, but not what the format requires
    Io,           // reading or writing a file failed
    Refused,      // not allowed (rights, a read-only file, a hostile construct)
};

class Error {
public:
    Error(ErrorKind kind, std::string message) : kind_(kind), message_(std::move(message)) {}
    Error(ErrorKind kind, std::string message, int httpStatus)
        : kind_(kind), message_(std::move(message)), httpStatus_(httpStatus) {}

    ErrorKind Kind() const { return kind_; }
    const std::string& Message() const { return message_; }
    // The status of the HTTP answer that failed the operation (404, 503, ...); 0 when the
    // failure was not a server's answer.
    int HttpStatus() const { return httpStatus_; }

    // The same error with "prefix: " in front of its message.
    Error Context(std::string_view prefix) const& {
        return Error(kind_, std::string(prefix) + ": " + message_, httpStatus_);
    }
    Error Context(std::string_view prefix) && {
        message_.insert(0, std::string(prefix) + ": ");
        return std::move(*this);
    }

private:
    ErrorKind kind_;
    std::string message_;
    int httpStatus_ = 0;
};

// The failure side of a Result, as std::unexpected.
class Unexpected {
public:
    explicit Unexpected(Error error) : error_(std::move(error)) {}
    Unexpected(ErrorKind kind, std::string message) : error_(kind, std::move(message)) {}
    Error& error() & { return error_; }
    Error&& error() && { return std::move(error_); }

private:
    Error error_;
};

template <typename T>
class [[nodiscard]] Result {
public:
    static_assert(!std::is_reference_v<T>, "Result holds values");

    Result() requires std::is_default_constructible_v<T> : state_(std::in_place_index<0>) {}
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit
    Result(Unexpected failure)                                             // NOLINT: implicit
        : state_(std::in_place_index<1>, std::move(failure).error()) {}

    bool has_value() const { return state_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() & { return Checked(), std::get<0>(state_); }
    const T& value() const& { return Checked(), std::get<0>(state_); }
    T&& value() && { return Checked(), std::move(std::get<0>(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    template <typename U>
    T value_or(U&& fallback) const& {
        return has_value() ? std::get<0>(state_) : static_cast<T>(std::forward<U>(fallback));
    }

    const Error& error() const& {
        assert(!has_value());
        return std::get<1>(state_);
    }
    Error&& error() && {
        assert(!has_value());
        return std::move(std::get<1>(state_));
    }

private:
    void Checked() const { assert(has_value()); }
    std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Unexpected failure) : error_(std::move(failure).error()) {}  // NOLINT: implicit

    bool has_value() const { return !error_.has_value(); }
    explicit operator bool() const { return has_value(); }
    void value() const { assert(has_value()); }

    const Error& error() const& {
        assert(!has_value());
        return *error_;
    }
    Error&& error() && {
        assert(!has_value());
        return std::move(*error_);
    }

private:
    std::optional<Error> error_;
};

// A Result<void> that succeeded, for `return Ok();`.
inline Result<void> Ok() { return {}; }

}  // namespace platform
