#pragma once
// The exception family.  Every failure of the class library is one of these; the
// message says what went wrong and where (property, class, component, stream offset),
// so that it can be shown to a person as it is.

#include <exception>
#include <string>

using String = std::string;

class Exception : public std::exception {
 public:
  explicit Exception(String Message) : FMessage(std::move(Message)) {}
  const String& Message() const { return FMessage; }
  void SetMessage(String Message) { FMessage = std::move(Message); }
  const char* what() const noexcept override { return FMessage.c_str(); }
  // The class name as the original reports it ("EReadError"); a String, as TObject's.
  virtual String ClassName() const { return "Exception"; }

 private:
  String FMessage;
};

// Name and Parent are a class and its base, which parentheses would not leave names.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define SX_DECLARE_EXCEPTION(Name, Parent)              \
  class Name : public Parent {                          \
   public:                                              \
    using Parent::Parent;                               \
    String ClassName() const override { return #Name; } \
  };
// NOLINTEND(bugprone-macro-parentheses)

// Silent exception: ends an operation without an error box.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
  using Exception::Exception;
  String ClassName() const override { return "EAbort"; }
};

SX_DECLARE_EXCEPTION(EConvertError, Exception)
SX_DECLARE_EXCEPTION(EStreamError, Exception)
SX_DECLARE_EXCEPTION(EFilerError, EStreamError)
SX_DECLARE_EXCEPTION(EReadError, EFilerError)
SX_DECLARE_EXCEPTION(EWriteError, EFilerError)
SX_DECLARE_EXCEPTION(EClassNotFound, EFilerError)
SX_DECLARE_EXCEPTION(EMethodNotFound, EFilerError)
SX_DECLARE_EXCEPTION(EResNotFound, Exception)
SX_DECLARE_EXCEPTION(EComponentError, Exception)
SX_DECLARE_EXCEPTION(EPropertyError, Exception)
SX_DECLARE_EXCEPTION(EInvalidOperation, Exception)
SX_DECLARE_EXCEPTION(EInvalidCast, Exception)
SX_DECLARE_EXCEPTION(EListError, Exception)
SX_DECLARE_EXCEPTION(EParserError, Exception)
SX_DECLARE_EXCEPTION(EOutOfResources, Exception)
// What an allocation failure (std::bad_alloc) is reported as.
SX_DECLARE_EXCEPTION(EOutOfMemory, Exception)

// Ends the current operation silently (raises EAbort).
[[noreturn]] void Abort();
