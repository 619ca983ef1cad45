// The compiled product configuration, the window icon and the platform folders.

#include <sodium.h>

#include <gtest/gtest.h>

#include "config/app_context.hpp"
#include "config/product_config.hpp"
#include "config/window_icon.hpp"
#include "lib/setup.hpp"
#include "platform/known_folders.hpp"

namespace tq::config {
namespace {

TEST(ProductConfig, HoldsTheProductAndItsOneWindow) {
  const auto product = product_config();
  EXPECT_EQ(product.product_name, "Tallyquill");
  EXPECT_EQ(product.version, "0.2.2");
  EXPECT_EQ(product.identifier, "com.tallyquill.app");
  const auto& window = product.main_window;
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.url, "index.html");
  EXPECT_EQ(window.title, "Tallyquill");
  // Comparing width and height as a pair puts both numbers in one failure message.
  EXPECT_EQ(std::pair(window.width, window.height), std::pair(1280, 800));
  EXPECT_EQ(std::pair(window.min_width, window.min_height), std::pair(1024, 640));
  EXPECT_TRUE(window.center);
  EXPECT_FALSE(window.drag_drop_enabled);

  // product_info() gives the version as an object, and its text() has to match the string in
  // product_config(). The running_version() check at the end of the folder test expects the same
  // text, so a version bump touches all three expectations.
  const auto info = product_info();
  EXPECT_EQ(info.version.text(), "0.2.2");
  EXPECT_EQ(info.authors, "Morvane");
  EXPECT_EQ(info.description, "Prints field data onto pre-printed bank cheques");
  EXPECT_EQ(info.package_name, "presswick");
}

TEST(UpdaterConfig, PubkeyIsA152CharacterBase64MinisignKey) {
  const auto updater = product_config().updater.to_json();
  EXPECT_EQ(updater["requireSignedVersion"], true);
  EXPECT_EQ(updater["windows"], (nlohmann::json{{"installMode", "passive"}}));
  EXPECT_FALSE(updater.contains("endpoints"));
  const std::string pubkey = updater["pubkey"];
  ASSERT_EQ(pubkey.size(), 152u);
  // Base64 turns four characters into at most three bytes, so 152 characters give at most 114. A
  // buffer as long as the text is therefore large enough, and length later trims it to what was
  // written.
  std::string decoded(pubkey.size(), '\0');
  std::size_t length = 0;
  // With no ignore set and no end pointer, a stray space, a line break or trailing text makes the
  // decoding fail instead of being skipped.
  ASSERT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(decoded.data()), decoded.size(), pubkey.c_str(),
                              pubkey.size(), nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL),
            0);
  decoded.resize(length);
  const auto newline = decoded.find('\n');
  ASSERT_NE(newline, std::string::npos);
  EXPECT_TRUE(decoded.starts_with("untrusted comment: minisign public key "));
  // The prefix has 39 characters, so with 16 more for the id the first line must end at index 55.
  EXPECT_EQ(newline, std::string("untrusted comment: minisign public key ").size() + 16) << "a 16-hex-digit key id";
  EXPECT_EQ(decoded.substr(newline + 1, 2), "RW") << "an Ed25519 minisign key line";
}

TEST(WindowIcon, Is32By32RgbaWithTransparentCorners) {
  const auto& icon = window_icon();
  EXPECT_EQ(icon.size(), 4096u);
  // Each pixel takes four bytes with alpha last, so 32 * 32 * 4 = 4096 and index 3 is the alpha of
  // the first pixel. The centre check below reads row 16, column 16: (16 * 32 + 16) * 4 + 3 =
  // 2115.
  EXPECT_EQ(icon[3], 0) << "top-left corner";
  EXPECT_EQ(icon[(16 * 32 + 16) * 4 + 3], 0xFF) << "centre";
  const auto options = main_window_options(build_app_context({}));
  EXPECT_EQ(options.icon.rgba.size(), 4096u);
  EXPECT_EQ(options.title, "Tallyquill");
  EXPECT_EQ(options.width, 1280);
}

TEST(KnownFolders, FollowXdgThenHome) {
  using Env = std::map<std::string, std::string>;
  // The inner lambda copies env because the folders object outlives this call's parameter. A name
  // missing from the map reads as an unset variable, so the real environment plays no part.
  auto folders = [](Env env) {
    return platform::XdgKnownFolders([env](const char* name) -> std::optional<std::string> {
      auto it = env.find(name);
      if (it == env.end()) return std::nullopt;
      return it->second;
    });
  };
  auto xdg = folders({{"XDG_CONFIG_HOME", "/c"}, {"XDG_CACHE_HOME", "/k"}, {"HOME", "/h"}});
  EXPECT_EQ(lib::app_data_dir(xdg), std::filesystem::path("/c/com.tallyquill.app"));
  EXPECT_EQ(lib::app_local_data_dir(xdg), std::filesystem::path("/k/com.tallyquill.app"));
  // A relative XDG path counts as unset, so the config folder falls back to HOME just like the
  // cache folder, whose variable is missing.
  auto home = folders({{"XDG_CONFIG_HOME", "relative"}, {"HOME", "/h"}});
  EXPECT_EQ(lib::app_data_dir(home), std::filesystem::path("/h/.config/com.tallyquill.app"));
  EXPECT_EQ(lib::app_local_data_dir(home), std::filesystem::path("/h/.cache/com.tallyquill.app"));
  auto nothing = folders({});
  EXPECT_EQ(lib::app_data_dir(nothing), std::nullopt);

  framework::StateRegistry state;
  framework::AppHandle app(state, nullptr);
  std::vector<std::shared_ptr<updates::UpdatesHost>> loops;
  // Recording the host instead of running a loop lets the test count the starts without a thread.
  auto start_loop = [&loops](std::shared_ptr<updates::UpdatesHost> host) { loops.push_back(std::move(host)); };
  // The failing call comes first and shares its registry with the good one, so anything it left
  // behind would show in the two checks that follow.
  EXPECT_EQ(lib::setup_app(app, nothing, {.start_update_loop = start_loop}).error(), "unknown path");
  EXPECT_EQ(state.get<updates::UpdatesHost>(), nullptr) << "nothing registered, no loop started";
  EXPECT_TRUE(loops.empty());
  EXPECT_TRUE(lib::setup_app(app, xdg, {.start_update_loop = start_loop}).has_value());
  auto updates = state.get<updates::UpdatesHost>();
  ASSERT_NE(updates, nullptr);
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_EQ(loops[0], updates) << "the loop runs on the registered host";
  EXPECT_EQ(updates->running_version(), "0.2.2");
  EXPECT_EQ(updates->snapshot(), updates::UpdateStatus{});
}

}  // namespace
}  // namespace tq::config
