#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/url_opener.hpp"

namespace testsupport {

// Records every address the game asks to open; can be told to fail.
class FakeUrlOpener : public platform::UrlOpener {
 public:
  Result open(std::string_view url) override {
    opened.emplace_back(url);
    if (fail) {
      return {false, "the fake was told to fail"};
    }
    return {true, {}};
  }

  std::vector<std::string> opened;
  bool fail = false;
};

// Installs a FakeUrlOpener for the scope and puts the previous opener back.
class ScopedFakeUrlOpener {
 public:
  ScopedFakeUrlOpener() {
    auto fake = std::make_unique<FakeUrlOpener>();
    fake_ = fake.get();
    previous_ = platform::UrlOpener::uninstall();
    platform::UrlOpener::install(std::move(fake));
  }
  ~ScopedFakeUrlOpener() { platform::UrlOpener::install(std::move(previous_)); }
  ScopedFakeUrlOpener(const ScopedFakeUrlOpener&) = delete;
  ScopedFakeUrlOpener& operator=(const ScopedFakeUrlOpener&) = delete;

  FakeUrlOpener& operator*() const { return *fake_; }
  FakeUrlOpener* operator->() const { return fake_; }

 private:
  FakeUrlOpener* fake_ = nullptr;
  std::unique_ptr<platform::UrlOpener> previous_;
};

}  // namespace testsupport
