// Input that arrives between two frames, kept until a frame has taken it: left-button presses
// (each one click, at the place it was made, however short) and typed characters (in the
// order typed). Plain values without the toolkit, so the rules are testable on their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct PointerPress {
  float x = 0, y = 0;  // window pixels, origin top left
};

// Presses in arrival order. The first waiting press is the click of the next frame that
// begins; the end of that frame retires it, and the next press (if any) becomes the click of
// the frame after. An end without a begin since the press arrived retires nothing, so no
// press is skipped or seen twice.
class PressLatch {
 public:
  static constexpr std::size_t kCapacity = 64;

  // False (and the press dropped) when kCapacity presses are already waiting.
  bool press(PointerPress where);
  void begin_frame();
  void end_frame();
  // The click of the frame under way (or of the next frame, between frames); null if none.
  const PointerPress* click() const;
  std::size_t waiting() const { return count_; }
  void clear();

 private:
  PointerPress waiting_[kCapacity];
  std::size_t head_ = 0, count_ = 0;
  bool seen_ = false;  // a frame has begun since the first waiting press was delivered
};

// Typed characters (bytes as the toolkit reports them, control codes too) in typing order,
// taken whole by the frame that reads them.
class TypedQueue {
 public:
  // Enough for a long description pasted in one burst between two frames.
  static constexpr std::size_t kCapacity = 1024;

  // False (and the byte dropped) when full.
  bool push(std::uint8_t byte);
  // Everything typed since the last take or clear, oldest first; the queue is then empty.
  std::string take();
  const std::string& pending() const { return bytes_; }
  void clear() { bytes_.clear(); }

 private:
  std::string bytes_;
};

// An action repeated while its control is held down: the press itself acts once (as a
// click); held kRepeatDelaySeconds, the control repeats every kRepeatIntervalSeconds.
inline constexpr float kRepeatDelaySeconds = 0.4f;
inline constexpr float kRepeatIntervalSeconds = 0.1f;

struct HoldRepeat {
  int control = -1;  // the control held at the last frame, -1 none
  float held_s = 0;  // seconds it has been held
};

// One frame: `held_control` is the control under the held pointer (-1 when the button is up
// or over no control); dt the frame's duration. Returns how many repeats fall in this frame.
// A different control, or none, starts the count again.
int hold_repeats(HoldRepeat& hold, int held_control, float dt);
