#pragma once

namespace quillo::ads {

// Interstitials between levels, paced: of the moments a feature offers, the
// 2nd, 4th, 7th, 10th, 13th... show one (when one is loaded; otherwise one is
// asked for and the next moment tries again). Never while a drag is held or a
// dialog is up; a feature offers only moments between levels.
struct Interstitials {
  // A moment between levels; true when an interstitial was shown. Every
  // moment also asks for the next one ahead, so a due moment finds it loaded.
  static bool OfferMoment();
  // Asks the network for an interstitial when none is loaded or on its way.
  static void CacheAhead();
  // The pace's count; it starts again when the game goes to the background.
  static int step();
  static void ResetPace();
  // True for the counts that show (before the moment is counted).
  static bool Due(int step);
};

}  // namespace quillo::ads
