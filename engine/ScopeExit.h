// Runs a piece of cleanup when the scope ends, whichever way it ends.
#pragma once

#include <utility>

namespace JFLFile {

template <class F>
class TScopeExit {
  public:
    explicit TScopeExit(F f) : f_(std::move(f)) {}
    ~TScopeExit() { f_(); }
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;

  private:
    F f_;
};

}  // namespace JFLFile
