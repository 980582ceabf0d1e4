// The one way the editor reports bad input: a message naming the file, the key and the limit.
#pragma once

#include <stdexcept>
#include <string>

namespace brontavel::pack {

struct PackError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace brontavel::pack
