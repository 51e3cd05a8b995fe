// Where the screens' buttons are, laid out once: the screens build their buttons from these
// tables, the tests click them, and PENNUZZO_DEBUG_OVERLAY outlines them. Screen units.
#pragma once

// A button's centre and half extents, as the Button constructor takes them.
struct WidgetRect {
  float x, y, half_width, half_height;
};

// The three tabs across the top of the list, the editor, the view and the quiz.
inline constexpr WidgetRect kTabRects[3] = {{87, 486, 75.5f, 15}, {243.5f, 486, 70.5f, 15}, {391.5f, 486, 67.75f, 15}};
// The top-right corner: the close button of the list and the quiz, and the delete (editor) or
// dismiss (view) button in the same place.
inline constexpr WidgetRect kCloseRect = {485.12f, 486, 15.5f, 15};

// Event list.
inline constexpr WidgetRect kAddRect = {447.12f, 436.5f, 20.5f, 20};
inline constexpr WidgetRect kListUpRect = {485, 389, 15, 15};
inline constexpr WidgetRect kListDownRect = {485, 40, 15, 15};
// Row r is the first row moved down by r pitches.
inline constexpr WidgetRect kFirstRowRect = {241.5f, 390, 225.5f, 15};
inline constexpr float kRowPitch = 32;

// Event editor and due-event view.
inline constexpr WidgetRect kConfirmRect = {476.62f, 436.5f, 20.5f, 20};
inline constexpr WidgetRect kNameAreaRect = {120, 220, 92, 15};  // hit areas over the background's fields
inline constexpr WidgetRect kDescriptionAreaRect = {256, 108, 225, 87};
inline constexpr WidgetRect kIntervalUpRect = {215, 365, 15, 15};
inline constexpr WidgetRect kIntervalDownRect = {215, 315, 15, 15};
// The view's snooze buttons, on the wood below the clock: 5, 10 and 30 minutes.
inline constexpr int kSnoozeMinutes[3] = {5, 10, 30};
inline constexpr WidgetRect kSnoozeRects[3] = {{306, 224, 32, 20}, {378, 224, 32, 20}, {450, 224, 32, 20}};

// Quiz.
inline constexpr WidgetRect kAnswerRects[4] = {
    {138, 113, 115, 27}, {374, 113, 115, 27}, {138, 51, 115, 27}, {374, 51, 115, 27}};

// Home scene: the menu column from the top, and the bubble in the thought cloud (which bobs
// by 3.5 sin(4 bt) around this place).
inline constexpr WidgetRect kMenuEntryRects[5] = {
    {44.5f, 465, 40, 40}, {44.5f, 360, 40, 40}, {44.5f, 255, 40, 40}, {44.5f, 150, 40, 40}, {44.5f, 45, 40, 40}};
inline constexpr WidgetRect kBubbleRect = {435, 440, 40, 40};
