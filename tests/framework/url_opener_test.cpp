/*
 * Tests opening web and store addresses: which strings count as an address, what the desktop
 * opener does in log-only mode, how the current opener is swapped, and which page the store
 * functions open. The opener is process-wide state reached through UrlOpener::current(). Tests
 * that replace it or change the static store settings put the old values back before they end.
 */
#include "platform/url_opener.hpp"

#include <gtest/gtest.h>

#include "support/log_capture.hpp"

namespace {

// The cases pin down the rule: a scheme that starts with a letter, a colon, something after it,
// and no spaces or line breaks. The mailto case shows that two slashes are not required, and
// "https:" fails because nothing follows the colon.
TEST(UrlOpener, AcceptsAddressesWithASchemeAndNothingElse) {
  struct Case {
    const char* url;
    bool ok;
  };
  for (const Case& c :
       {Case{"https://cafebazaar.ir/app/ir.quillo.wordgame", true},
        Case{"bazaar://details?id=ir.quillo", true}, Case{"mailto:a@b.c", true}, Case{"", false},
        Case{"no scheme here", false}, Case{"://x", false}, Case{"https://a b", false},
        Case{"https://a\nb", false}, Case{"1http://x", false}, Case{"https:", false}}) {
    EXPECT_EQ(platform::UrlOpener::looksLikeUrl(c.url), c.ok) << "'" << c.url << "'";
  }
}

TEST(UrlOpener, HeadlessOpenerOnlyLogs) {
  testsupport::LogCapture log;
  // In this mode a valid address is logged and reported as opened without starting a browser, so
  // the test can run on a machine without a desktop.
  platform::DesktopUrlOpener opener(/*log_only=*/true);
  auto r = opener.open("https://example.org/page");
  EXPECT_TRUE(r.opened);
  EXPECT_TRUE(log.contains("url: open https://example.org/page"));
  // Log-only mode still applies the address check: this text is refused with an error message
  // instead of being logged as a success.
  auto bad = opener.open("javascript alert(1)");
  EXPECT_FALSE(bad.opened);
  EXPECT_FALSE(bad.error.empty());
}

TEST(UrlOpener, InstallAndUninstall) {
  // uninstall() hands over ownership of the installed opener. It is kept and installed again at
  // the end, so later tests find the opener they expect.
  auto previous = platform::UrlOpener::uninstall();
  platform::UrlOpener& fallback = platform::UrlOpener::current();
  EXPECT_NE(dynamic_cast<platform::DesktopUrlOpener*>(&fallback), nullptr)
      << "the desktop opener stands in when none is installed";
  platform::UrlOpener::install(std::move(previous));
}

}  // namespace

#include "framework/rating.hpp"
#include "support/fake_url_opener.hpp"

namespace {

// The three base addresses are statics, so they are copied first and restored last. The checks
// between use EXPECT, which does not leave the test early, so the restore still runs after a
// failure.
TEST(MarketLinks, EachButtonOpensItsPageFromTheSettings) {
  testsupport::ScopedFakeUrlOpener opener;
  const std::string app = quillo::StoreLinkSettings::storePageAddress;
  const std::string dev = quillo::StoreLinkSettings::developerPageAddress;
  const std::string other = quillo::StoreLinkSettings::googlePlayAddress;
  // The identifier is appended directly to the base, with no separator added, so a base has to end
  // in a slash or in "id=".
  quillo::StoreLinkSettings::storePageAddress = "https://market.test/app/";
  quillo::StoreLinkSettings::developerPageAddress = "https://market.test/dev/";
  quillo::StoreLinkSettings::googlePlayAddress = "https://other.test/details?id=";
  quillo::CafeIntent::OpenAPP("ir.quillo.wordgame");
  quillo::CafeIntent::Like("ir.quillo.wordgame");
  quillo::CafeIntent::OpenDeveloperWeb("quillo");
  quillo::CafeIntent::RateGameGooglePlay("ir.quillo.wordgame");
  // Compares the full list in call order, so a missing, extra or swapped page fails. OpenAPP and
  // Like lead to the same store page.
  EXPECT_EQ((*opener).opened, (std::vector<std::string>{
                                  "https://market.test/app/ir.quillo.wordgame",
                                  "https://market.test/app/ir.quillo.wordgame",
                                  "https://market.test/dev/quillo",
                                  "https://other.test/details?id=ir.quillo.wordgame",
                              }));
  quillo::StoreLinkSettings::storePageAddress = app;
  quillo::StoreLinkSettings::developerPageAddress = dev;
  quillo::StoreLinkSettings::googlePlayAddress = other;
}

}  // namespace
