#pragma once

#include <optional>
#include <string>
#include <utility>

namespace engine {

/// What can fail at run time (files, database, assets): a value or an error text.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    static Result Fail(std::string error) {
        Result r;
        r.error_ = std::move(error);
        return r;
    }

    bool Ok() const { return value_.has_value(); }
    explicit operator bool() const { return Ok(); }
    const T& Value() const { return *value_; }
    T& Value() { return *value_; }
    const std::string& Error() const { return error_; }

private:
    Result() = default;
    std::optional<T> value_;
    std::string error_;
};

/// A result without a value.
class [[nodiscard]] Status {
public:
    static Status Success() { return Status(); }
    static Status Fail(std::string error) {
        Status s;
        s.failed_ = true;
        s.error_ = std::move(error);
        return s;
    }
    bool Ok() const { return !failed_; }
    explicit operator bool() const { return Ok(); }
    const std::string& Error() const { return error_; }

private:
    bool failed_ = false;
    std::string error_;
};

}  // namespace engine
