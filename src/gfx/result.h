#pragma once
// TResult: the outcome of an operation that can fail on outside input (a file, a font name): the
// value, or the reason it could not be made. Nothing is thrown and nothing goes through global
// error state; the caller decides how to show the reason.

#include <optional>
#include <string>
#include <utility>

namespace moravane {

template <typename T>
class [[nodiscard]] TResult {
 public:
  // A success holding value.
  TResult(T value) : Value_(std::move(value)) {}  // NOLINT: implicit so that `return bitmap;` works
  // A failure with a reason (never empty: an empty reason becomes "unknown error").
  static TResult Fail(std::string reason) {
    TResult r;
    r.Error_ = reason.empty() ? "unknown error" : std::move(reason);
    return r;
  }

  bool Ok() const { return Value_.has_value(); }
  explicit operator bool() const { return Ok(); }
  // The value; only valid when Ok().
  T& Value() & { return *Value_; }
  const T& Value() const& { return *Value_; }
  T&& Value() && { return std::move(*Value_); }
  // The reason of a failure; empty on success.
  const std::string& Error() const { return Error_; }

 private:
  TResult() = default;
  std::optional<T> Value_;
  std::string Error_;
};

// The outcome of an operation that yields nothing but can fail (writing a file).
template <>
class [[nodiscard]] TResult<void> {
 public:
  TResult() = default;
  static TResult Fail(std::string reason) {
    TResult r;
    r.Error_ = reason.empty() ? "unknown error" : std::move(reason);
    return r;
  }
  bool Ok() const { return Error_.empty(); }
  explicit operator bool() const { return Ok(); }
  const std::string& Error() const { return Error_; }

 private:
  std::string Error_;
};

}  // namespace moravane
