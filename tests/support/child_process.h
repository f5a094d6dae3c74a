#pragma once

#include <functional>

namespace kelvodrum::testing {

// Runs the body in a forked child and gives its result (0 to 255) as the
// child's exit status, or -1 when the child did not exit normally. With
// asNobody, a child running as root first drops to the user "nobody", so that
// file permissions apply to it.
int runInChild(const std::function<int()>& body, bool asNobody = false);

}  // namespace kelvodrum::testing
