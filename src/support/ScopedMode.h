// A mode switch set for the extent of a scope.
//
// Some passes run the editing primitives or the type computation in a mode
// other than the usual one (the deletion cascade suspended, integers read
// as booleans). A ScopedMode sets such a switch and puts back the value it
// found when the scope ends, on every path out of it, so that no pass
// leaves the switch as it set it, nor resets it to a value it assumed.
//
//   ScopedMode keep(recdel, 0);   // no deletion cascade until the scope ends
#ifndef KORVAL_SUPPORT_SCOPEDMODE_H
#define KORVAL_SUPPORT_SCOPEDMODE_H

template <class T>
class ScopedMode {
 public:
  ScopedMode(T& mode, T value) : mode_(mode), saved_(mode) { mode_ = value; }
  ~ScopedMode() { mode_ = saved_; }
  ScopedMode(const ScopedMode&) = delete;
  ScopedMode& operator=(const ScopedMode&) = delete;

 private:
  T& mode_;
  T saved_;
};

#endif
