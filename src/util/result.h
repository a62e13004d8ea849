#pragma once
// TError and TResult: how an operation that depends on the outside world (a file, a map, a font
// name, the user's Cancel) says that it could not be done, and why. Nothing is thrown and nothing
// goes through global state; the caller decides how to show the reason (a message box, a line on
// standard error, a warning beside a picture). Exceptions are left for programming errors.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace moravane {

// Why an operation failed, and where.
struct TError {
  enum class TKind {
    Failed,     // the outside world refused: a missing or damaged file, a full disk, ...
    Cancelled,  // the user stopped the work (Cancel, Ctrl+C); nothing is wrong with the input
  };

  TKind Kind = TKind::Failed;
  std::string Reason;        // what went wrong, without the file: "the file ends before its 16641 heights"
  std::string File;          // the file it concerns; empty when none
  std::int64_t Offset = -1;  // the byte of File where the problem lies; -1 when none
  std::int64_t Line = -1;    // the line of a text file (1-based); -1 when none
  std::int64_t Column = -1;  // the column of that line (1-based, in characters); -1 when none

  bool IsCancelled() const { return Kind == TKind::Cancelled; }

  // "FILE: REASON (byte N)", "FILE: REASON (line N, column M)" or just "REASON", for a message to
  // the user.
  std::string Message() const {
    std::string m = File.empty() ? Reason : File + ": " + Reason;
    if (Offset >= 0) m += " (byte " + std::to_string(Offset) + ")";
    if (Line >= 0)
      m += " (line " + std::to_string(Line) + (Column >= 0 ? ", column " + std::to_string(Column) : "") + ")";
    return m;
  }

  // The same error about another file (a reader of bytes learns its file's name from its caller).
  TError InFile(std::string file) && {
    if (File.empty()) File = std::move(file);
    return std::move(*this);
  }

  // An error of the outside world; an empty reason becomes "unknown error".
  static TError Failure(std::string reason, std::string file = {}, std::int64_t offset = -1) {
    TError e;
    e.Reason = reason.empty() ? "unknown error" : std::move(reason);
    e.File = std::move(file);
    e.Offset = offset;
    return e;
  }
  // The user stopped the work; reason says what was stopped ("drawing was cancelled").
  static TError Cancel(std::string reason, std::string file = {}) {
    TError e = Failure(std::move(reason), std::move(file));
    e.Kind = TKind::Cancelled;
    return e;
  }
};

// The value an operation made, or the error why it could not.
template <typename T>
class [[nodiscard]] TResult {
 public:
  // A success holding value.
  TResult(T value) : Value_(std::move(value)) {}  // NOLINT: implicit so that `return bitmap;` works
  // A failure (implicit so that `return TError::Failure(...)` works).
  TResult(TError error) : Error_(std::move(error)) {}  // NOLINT
  // A failure with a reason and no file.
  static TResult Fail(std::string reason) { return TResult(TError::Failure(std::move(reason))); }

  bool Ok() const { return Value_.has_value(); }
  explicit operator bool() const { return Ok(); }
  // The value; only valid when Ok().
  T& Value() & { return *Value_; }
  const T& Value() const& { return *Value_; }
  T&& Value() && { return std::move(*Value_); }
  // The error of a failure; a default error on success.
  const TError& Error() const { return Error_; }
  TError&& TakeError() { return std::move(Error_); }

 private:
  std::optional<T> Value_;
  TError Error_;
};

// The outcome of an operation that yields nothing but can fail (writing a file).
template <>
class [[nodiscard]] TResult<void> {
 public:
  TResult() = default;
  TResult(TError error) : Error_(std::move(error)) {}  // NOLINT
  static TResult Fail(std::string reason) { return TResult(TError::Failure(std::move(reason))); }

  bool Ok() const { return !Error_.has_value(); }
  explicit operator bool() const { return Ok(); }
  const TError& Error() const {
    static const TError none{};
    return Error_ ? *Error_ : none;
  }
  TError&& TakeError() { return std::move(*Error_); }

 private:
  std::optional<TError> Error_;
};

}  // namespace moravane
