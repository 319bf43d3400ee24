#pragma once
// What a program's classes accept from a form, as text a tool can read without linking
// them: for each class the property paths a form may set (published properties, those of
// nested persistent objects such as "Font.Height", and the data DefineProperties streams
// such as "Items.NodeData"), the published methods and fields, and the registered
// classes.  `sxres check` tests a .form file against it.
//
// One entry a line, fields separated by tabs:
//   class      <class> <parent or ->
//   prop       <class> <path> <event signature, or - for a value>
//   method     <class> <name> <signature>
//   field      <class> <field class>      a class a form of <class> may name
//   registered <class>
// Signatures are the C++ type's mangled name, equal for equal parameter lists.

#include <vector>

#include "classlib/rtl/Object.h"

class TClassCatalog {
 public:
  // Describes Roots (the program's form classes: not constructed), every registered
  // class and the classes of the roots' published fields.  Other component classes are
  // constructed without an owner, once, to learn what their DefineProperties streams.
  static String Describe(const std::vector<TClass>& Roots);
};
