#pragma once

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "backend.hpp"
#include "store.hpp"
#include "support/store_under_test.hpp"

namespace testsupport {

// One database of the store under test that several backends open, as the
// instances of a deployment (or one instance restarted) do.
class BackendOnDatabase : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    QUILLO_SKIP_WITHOUT_STORE(GetParam());
    if (GetParam() == "sqlite") {
      dir_ =
          std::filesystem::temp_directory_path() / ("quillo-shared-" + std::to_string(::getpid()) +
                                                    "-" + std::to_string(std::random_device{}()));
      std::filesystem::create_directories(dir_);
      location_ = (dir_ / "shared.db").string();
    } else {
      location_ = freshStore(GetParam(), {});
    }
  }
  void TearDown() override {
    instances_.clear();
    stores_.clear();
    if (!dir_.empty()) {
      std::filesystem::remove_all(dir_);
    }
  }

  // A new instance on the database: a store of its own and a backend on it.
  quillo::devserver::Backend& instance(quillo::devserver::BackendOptions options = {}) {
    options.password_iterations =
        options.password_iterations == 600000 ? 1000 : options.password_iterations;
    std::string error;
    stores_.push_back(quillo::devserver::Store::open(location_, error));
    EXPECT_TRUE(stores_.back()) << error;
    instances_.push_back(
        std::make_unique<quillo::devserver::Backend>(*stores_.back(), std::move(options)));
    return *instances_.back();
  }
  quillo::devserver::Store& storeOf(std::size_t i) { return *stores_.at(i); }

  struct Reply {
    int http;
    nlohmann::json body;
    std::string error() const { return body.value("error", std::string("none")); }
    nlohmann::json data() const { return body.value("data", nlohmann::json::object()); }
  };
  static Reply call(quillo::devserver::Backend& b, const std::string& name,
                    const nlohmann::json& body, const std::string& ticket = "") {
    auto r = b.handle(name, body.dump(), "application/json", ticket, false);
    return {r.http_status, nlohmann::json::parse(r.body)};
  }
  // A device player's ticket and id.
  static std::pair<std::string, std::string> device(quillo::devserver::Backend& b,
                                                    const std::string& id) {
    auto r =
        call(b, "LoginWithAndroidDeviceID", {{"AndroidDeviceId", id}, {"CreateAccount", true}});
    EXPECT_EQ(r.http, 200) << r.body.dump();
    return {r.data()["SessionTicket"], r.data()["PlayFabId"]};
  }
  // The value of one of the caller's statistics (0 when they have none).
  static int statistic(quillo::devserver::Backend& b, const std::string& ticket,
                       const std::string& name) {
    const auto data = call(b, "GetPlayerStatistics", {{"StatisticNames", {name}}}, ticket).data();
    for (const auto& s : data.value("Statistics", nlohmann::json::array())) {
      if (s["StatisticName"] == name) {
        return s["Value"].get<int>();
      }
    }
    return 0;
  }
  static nlohmann::json script(quillo::devserver::Backend& b, const std::string& ticket,
                               const std::string& function, const nlohmann::json& args) {
    auto r = call(b, "ExecuteCloudScript",
                  {{"FunctionName", function}, {"FunctionParameter", args}}, ticket);
    EXPECT_EQ(r.http, 200) << r.body.dump();
    return r.data().value("FunctionResult", nlohmann::json());
  }

  const std::string& location() const { return location_; }

 private:
  std::filesystem::path dir_;
  std::string location_;
  std::vector<std::unique_ptr<quillo::devserver::Store>> stores_;
  std::vector<std::unique_ptr<quillo::devserver::Backend>> instances_;
};

}  // namespace testsupport
