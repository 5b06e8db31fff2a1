#pragma once

namespace quillo {

// The phone's back key (Escape on the desktop) as one press that one handler
// takes. Dialogs look at it in update, scene-level handlers in lateUpdate, so
// the top dialog always gets the first say and a press never both closes a
// dialog and acts on the scene beneath it. A full-screen overlay (an ad, the
// wait for one) holds the key: while it is held nothing beneath sees a press.
class BackKey {
 public:
  // True when the key went down this frame and no handler has taken it yet.
  static bool pending();
  // Takes this frame's press; returns false when there was none or it is taken.
  static bool take();
  // True when this frame's press has been taken.
  static bool takenThisFrame();
  // Forgets the press taken last (a new App starts counting frames again).
  static void reset();

  // While one lives, the press belongs to whoever holds it.
  class Hold {
   public:
    Hold();
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    // Takes this frame's press for the holder.
    bool take();
  };
  static bool held();
};

}  // namespace quillo
