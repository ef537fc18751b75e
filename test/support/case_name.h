#pragma once

// The cases of a parameterised test's table, each a struct with a `name`:
// CaseName, the last argument of INSTANTIATE_TEST_SUITE_P, names each test
// after its case, and cases::operator<< is how gtest then prints a case (in
// the test list and in failure messages). gtest looks for the operator in
// the namespace of the case's struct, so a file with such a table says
// `using cases::operator<<;` there. (A PrintTo template would be no more
// specialised than gtest's own, and ambiguous with it.)

#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace feldo {
namespace cases {

template <typename Case, typename = decltype(std::string_view(std::declval<const Case&>().name))>
std::ostream& operator<<(std::ostream& os, const Case& c) {
  return os << c.name;
}

}  // namespace cases

struct CaseName {
  template <typename ParamInfo>
  std::string operator()(const ParamInfo& info) const {
    return std::string(info.param.name);
  }
};

}  // namespace feldo
