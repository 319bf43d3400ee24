#pragma once
// ScopedValue: gives a variable a value for as long as it lives and puts the previous one
// back on every way out of the scope, the exceptional one included.  For a guard flag, a
// nesting depth, or the context a recursive call works in.  The class library uses it too.

#include <utility>

namespace platform {

template <class T>
class ScopedValue {
 public:
  ScopedValue(T& variable, T value) : variable_(variable), saved_(std::exchange(variable, std::move(value))) {}
  ~ScopedValue() { variable_ = std::move(saved_); }
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;

 private:
  T& variable_;
  T saved_;
};

// The value may be of another type than the variable (a literal, a derived pointer).
template <class T, class U>
ScopedValue(T&, U&&) -> ScopedValue<T>;

}  // namespace platform
