#pragma once
// Checks a form's text against a program's class catalog (classlib/classes/ClassCatalog.h):
// every class it names is one the program can create there, every property it sets is
// one that class accepts, every event handler is a published method of the root class
// with the event's parameters.

#include <map>
#include <set>
#include <vector>

#include "classlib/rtl/Object.h"

class TReader;

class TFormCheck {
 public:
  // Raises EParserError on a catalog line it cannot read.
  explicit TFormCheck(const String& Catalog);

  struct TProblem {
    long long Line;  // 1-based
    String What;
  };
  // The problems of FormText in the text's order; empty when it fits.  Raises
  // EParserError (with line and column) on text that is no form at all.
  std::vector<TProblem> Check(const String& FormText) const;

 private:
  struct TClassEntry {
    std::map<String, String> Props;    // upper-case path -> event signature, "-" for values
    std::map<String, String> Methods;  // upper-case name -> signature
    std::map<String, String> Names;    // upper-case name -> name as declared
    std::set<String> Fields;           // upper-case classes
  };
  class TWalk;

  std::map<String, TClassEntry> FClasses;  // by upper-case name
  std::set<String> FRegistered;
};
