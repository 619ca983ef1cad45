#pragma once
// A plain HTTP-style answer for the custom schemes (assets, command channel).

#include <string>
#include <vector>

#include "framework/command.hpp"

namespace tq::framework {

struct HttpResponse {
  int status = 200;
  std::vector<Header> headers;  // sent as given; the scheme sets no header of its own
  std::string body;
};

}  // namespace tq::framework
