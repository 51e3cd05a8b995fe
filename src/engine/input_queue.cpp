// Presses and typed characters waiting for a frame, and the repeat of a held control.
#include "engine/input_queue.h"

#include <cmath>

bool PressLatch::press(PointerPress where) {
  if (count_ == kCapacity) return false;
  waiting_[(head_ + count_) % kCapacity] = where;
  ++count_;
  return true;
}

void PressLatch::begin_frame() {
  if (count_ > 0) seen_ = true;
}

void PressLatch::end_frame() {
  if (count_ == 0 || !seen_) return;
  head_ = (head_ + 1) % kCapacity;
  --count_;
  seen_ = false;
}

const PointerPress* PressLatch::click() const { return count_ > 0 ? &waiting_[head_] : nullptr; }

void PressLatch::clear() {
  head_ = count_ = 0;
  seen_ = false;
}

bool TypedQueue::push(std::uint8_t byte) {
  if (bytes_.size() >= kCapacity) return false;
  bytes_.push_back(static_cast<char>(byte));
  return true;
}

std::string TypedQueue::take() {
  std::string taken;
  taken.swap(bytes_);
  return taken;
}

namespace {
// Repeats due within the first t seconds of a hold.
long repeats_within(float t) {
  if (t < kRepeatDelaySeconds) return 0;
  // The small allowance keeps a sum of frame times that is a hair short of a repeat's time
  // (0.1 added four times) from missing it.
  return static_cast<long>(std::floor((t - kRepeatDelaySeconds) / kRepeatIntervalSeconds + 1e-4)) + 1;
}
}  // namespace

int hold_repeats(HoldRepeat& hold, int held_control, float dt) {
  if (held_control < 0 || held_control != hold.control) {
    hold.control = held_control;
    hold.held_s = 0;
    return 0;
  }
  const float before = hold.held_s;
  hold.held_s += dt > 0 ? dt : 0;
  return static_cast<int>(repeats_within(hold.held_s) - repeats_within(before));
}
